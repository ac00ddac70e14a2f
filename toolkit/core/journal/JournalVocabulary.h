/*
 * Holds the element and attribute names of the journal's XML as compile-time text constants in
 * JournalName. The journal writer uses them for its root, the AllowMultipleInteractions element
 * with its value attribute, and each Interaction record with its tag attribute.
 */
#pragma once
// The journal's element and attribute names. The replay reader keeps its own copy of these
// texts, so a name is changed only together with the reader.

namespace QEL {
namespace JournalName {

// The writer passes this name to XMLIO when a journal opens, so every journal document carries it
// as its root.
constexpr const char* Root = "QELJournal";
constexpr const char* Index = "index";
constexpr const char* ReturnValue = "ReturnValue";
constexpr const char* Element = "Element";
constexpr const char* Value = "value";
constexpr const char* Type = "type";
// Tag and TagType differ only in case, and a match on one never matches the other.
constexpr const char* Tag = "tag";
constexpr const char* TagType = "Tag";
constexpr const char* Length = "length";
constexpr const char* PriorLength = "priorLength";
constexpr const char* DoubleArray = "DoubleArray";
constexpr const char* TagArray = "TagArray";
constexpr const char* IntegerArray = "IntegerArray";
constexpr const char* TagArrayArray = "TagArrayArray";
constexpr const char* DoubleBuffer = "double[]";
constexpr const char* Transform = "Transform";
constexpr const char* TransformArray = "TransformArray";
constexpr const char* String = "String";
constexpr const char* Id = "id";
constexpr const char* FeatureId = "featureId";
constexpr const char* ArgType = "argType";
constexpr const char* Input = "input";
constexpr const char* Output = "output";
constexpr const char* ForceFailure = "forceFailure";
constexpr const char* IsNull = "isNull";
constexpr const char* Double = "double";
constexpr const char* Int = "int";
constexpr const char* Bool = "bool";
constexpr const char* Position = "Position";
constexpr const char* PositionArray = "PositionArray";
constexpr const char* Information = "Information";
constexpr const char* Time = "time";
constexpr const char* BodyIndex = "bodyIndex";
constexpr const char* Interaction = "Interaction";
// OpenJournal writes this element, with Value set to "true", only when several interactions are
// allowed at the moment the journal opens.
constexpr const char* AllowMultipleInteractions = "AllowMultipleInteractions";
constexpr const char* Function = "Function";
constexpr const char* Argument = "Argument";
constexpr const char* Name = "name";
constexpr const char* Result = "result";

}  // namespace JournalName
}  // namespace QEL
