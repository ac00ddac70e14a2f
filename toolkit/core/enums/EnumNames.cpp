/*
 * Maps the toolkit's enumerations to their value names and back, for the journal and its replay.
 * Each type's table is built once from its enumerator list and closed by a row with a null name.
 * That row carries the value a failed parse returns. ToString and NameOfNumber walk a table by
 * value. FromString matches names without regard to case, and puts the type name in front when the
 * table's names carry it. kParsers lets replay reach a parser from a type name through FindParser,
 * IsEnumTypeName and EnumFromString.
 */
#include "core/enums/EnumNames.h"

#include "core/support/TextUtils.h"

#include <cstring>

namespace QEL {

namespace {

// One row of a table. A null name marks the end, and that row's value is the parse default.
struct EnumEntry {
    int value;
    const char* name;
};

// The number argument is dropped. Each row's value is the enumerator itself, so the table follows
// the enum's own definition.
#define QEL_ENUM_ENTRY(name, number) {name, #name},

// A table of an enumeration's values and names from its one list, closed by the parse default.
#define QEL_DEFINE_TABLE(Type, parseDefault)                              \
    const EnumEntry* Type##Table()                                        \
    {                                                                     \
        static const EnumEntry table[] = {                                \
            QEL_ENUM_LIST_##Type(QEL_ENUM_ENTRY){parseDefault, nullptr}}; \
        return table;                                                     \
    }

// The second argument is the parse default. For example, an unknown name parsed as a ResultType
// gives 2, and an unknown RelationType name gives 17.
QEL_DEFINE_TABLE(ResultType, 2)
QEL_DEFINE_TABLE(ShellType, 1)
QEL_DEFINE_TABLE(ShellLocalFaceType, 0)
QEL_DEFINE_TABLE(BlendIdentifyType, 0)
QEL_DEFINE_TABLE(StepFaceType, 0)
QEL_DEFINE_TABLE(TaperMethodType, 1)
QEL_DEFINE_TABLE(TaperLaminarEdgeType, 1)
QEL_DEFINE_TABLE(ReplaceEdgesUseType, 1)
QEL_DEFINE_TABLE(ReplaceMergeType, 1)
QEL_DEFINE_TABLE(UpdateStatus, 0)
QEL_DEFINE_TABLE(ExtractBodyPersistentDataStatus, 1)
QEL_DEFINE_TABLE(RestoreBodyPersistentDataStatus, 1)
QEL_DEFINE_TABLE(TrackingDataType, 0)
QEL_DEFINE_TABLE(PasteType, 0)
QEL_DEFINE_TABLE(InvalidityType, 2)
QEL_DEFINE_TABLE(ObjectType, 0)
QEL_DEFINE_TABLE(FeatureType, 1)
QEL_DEFINE_TABLE(ReferenceBehaviour, 1)
QEL_DEFINE_TABLE(RelationType, 17)
QEL_DEFINE_TABLE(RelationSubtype, 0)
QEL_DEFINE_TABLE(FeatureProcedureType, 0)
QEL_DEFINE_TABLE(FindGeometryType, 0)
QEL_DEFINE_TABLE(FindRelationType, 0)
QEL_DEFINE_TABLE(PreviewMode, 0)
QEL_DEFINE_TABLE(SolutionDataMode, 0)
QEL_DEFINE_TABLE(ReplayStatus, 3)
QEL_DEFINE_TABLE(RuleState, 0)
QEL_DEFINE_TABLE(RuleType, 0)
QEL_DEFINE_TABLE(FoundDataType, 0)
QEL_DEFINE_TABLE(FoundDataState, 0)
QEL_DEFINE_TABLE(OperationType, 0)
const char* NameOfValue(const EnumEntry* table, int value)
{
    // The walk stops at the null-named end row, so the default never names a value. If two rows
    // share a value, the first one wins.
    for (; table->name; ++table)
        if (table->value == value)
            return table->name;
    // An unknown value gives an empty name, never a null pointer.
    return "";
}

int ParseValueName(const EnumEntry* table, const char* typeName, const char* name)
{
    // A null name is parsed as an empty one, so it falls through to the default.
    if (!name)
        name = "";
    // The bare rest of a name is accepted only where the value names carry the type name.
    const int typeLength = static_cast<int>(std::strlen(typeName));
    // Worked example: if the first name in the table starts with "ResultType", then "ok" becomes
    // "ResultTypeok". That matches "ResultTypeOk" because case is ignored. "resulttypeok" already
    // starts with the type name, so it is left as it is.
    std::string wanted = name;
    if (!IsEqualNoCaseN(name, typeName, typeLength) &&
        IsEqualNoCaseN(table->name, typeName, typeLength))
        wanted = std::string(typeName) + name;
    // The first row whose whole name matches without regard to case gives the value.
    for (; table->name; ++table)
        if (IsEqualNoCase(table->name, wanted.c_str()))
            return table->value;
    // After a miss the loop has stopped on the end row, so this returns the table's parse default.
    return table->value;
}

}  // namespace

// NameOfNumber takes an unused pointer of the enum type only to pick the right table by overload.
// This lets code that holds a plain int get the name for a chosen type.
#define QEL_DEFINE_TO_STRING(Type)                                                       \
    const char* Type##ToString(Type value) { return NameOfValue(Type##Table(), value); } \
    const char* NameOfNumber(const Type*, int number) { return NameOfValue(Type##Table(), number); }

// The int from ParseValueName is cast back to the enum type. That int is either a row's value or
// the parse default.
#define QEL_DEFINE_PARSER(Type)                                               \
    const char* Type##EnumName() { return #Type; }                            \
    Type Type##FromString(const char* name)                                   \
    {                                                                         \
        return static_cast<Type>(ParseValueName(Type##Table(), #Type, name)); \
    }

// This is only a std::string overload that forwards to the C-string parser.
#define QEL_DEFINE_STRING_PARSER(Type) \
    Type Type##FromString(const std::string& name) { return Type##FromString(name.c_str()); }

// Every listed type gets ToString and NameOfNumber. All of them except ReplayStatus get a C-string
// parser, which kParsers needs. The std::string overload is made only from BlendIdentifyType
// onward.
QEL_DEFINE_TO_STRING(ResultType)
QEL_DEFINE_PARSER(ResultType)
QEL_DEFINE_TO_STRING(ShellType)
QEL_DEFINE_PARSER(ShellType)
QEL_DEFINE_TO_STRING(ShellLocalFaceType)
QEL_DEFINE_PARSER(ShellLocalFaceType)
QEL_DEFINE_TO_STRING(BlendIdentifyType)
QEL_DEFINE_PARSER(BlendIdentifyType)
QEL_DEFINE_STRING_PARSER(BlendIdentifyType)
QEL_DEFINE_TO_STRING(StepFaceType)
QEL_DEFINE_PARSER(StepFaceType)
QEL_DEFINE_STRING_PARSER(StepFaceType)
QEL_DEFINE_TO_STRING(TaperMethodType)
QEL_DEFINE_PARSER(TaperMethodType)
QEL_DEFINE_STRING_PARSER(TaperMethodType)
QEL_DEFINE_TO_STRING(TaperLaminarEdgeType)
QEL_DEFINE_PARSER(TaperLaminarEdgeType)
QEL_DEFINE_STRING_PARSER(TaperLaminarEdgeType)
QEL_DEFINE_TO_STRING(ReplaceEdgesUseType)
QEL_DEFINE_PARSER(ReplaceEdgesUseType)
QEL_DEFINE_STRING_PARSER(ReplaceEdgesUseType)
QEL_DEFINE_TO_STRING(ReplaceMergeType)
QEL_DEFINE_PARSER(ReplaceMergeType)
QEL_DEFINE_STRING_PARSER(ReplaceMergeType)
QEL_DEFINE_TO_STRING(UpdateStatus)
QEL_DEFINE_PARSER(UpdateStatus)
QEL_DEFINE_STRING_PARSER(UpdateStatus)
QEL_DEFINE_TO_STRING(ExtractBodyPersistentDataStatus)
QEL_DEFINE_PARSER(ExtractBodyPersistentDataStatus)
QEL_DEFINE_STRING_PARSER(ExtractBodyPersistentDataStatus)
QEL_DEFINE_TO_STRING(RestoreBodyPersistentDataStatus)
QEL_DEFINE_PARSER(RestoreBodyPersistentDataStatus)
QEL_DEFINE_STRING_PARSER(RestoreBodyPersistentDataStatus)
QEL_DEFINE_TO_STRING(TrackingDataType)
QEL_DEFINE_PARSER(TrackingDataType)
QEL_DEFINE_STRING_PARSER(TrackingDataType)
QEL_DEFINE_TO_STRING(PasteType)
QEL_DEFINE_PARSER(PasteType)
QEL_DEFINE_STRING_PARSER(PasteType)
QEL_DEFINE_TO_STRING(InvalidityType)
QEL_DEFINE_PARSER(InvalidityType)
QEL_DEFINE_STRING_PARSER(InvalidityType)
QEL_DEFINE_TO_STRING(ObjectType)
QEL_DEFINE_PARSER(ObjectType)
QEL_DEFINE_STRING_PARSER(ObjectType)
QEL_DEFINE_TO_STRING(FeatureType)
QEL_DEFINE_PARSER(FeatureType)
QEL_DEFINE_STRING_PARSER(FeatureType)
QEL_DEFINE_TO_STRING(ReferenceBehaviour)
QEL_DEFINE_PARSER(ReferenceBehaviour)
QEL_DEFINE_STRING_PARSER(ReferenceBehaviour)
QEL_DEFINE_TO_STRING(RelationType)
QEL_DEFINE_PARSER(RelationType)
QEL_DEFINE_STRING_PARSER(RelationType)
QEL_DEFINE_TO_STRING(RelationSubtype)
QEL_DEFINE_PARSER(RelationSubtype)
QEL_DEFINE_STRING_PARSER(RelationSubtype)
QEL_DEFINE_TO_STRING(FeatureProcedureType)
QEL_DEFINE_PARSER(FeatureProcedureType)
QEL_DEFINE_STRING_PARSER(FeatureProcedureType)
QEL_DEFINE_TO_STRING(FindGeometryType)
QEL_DEFINE_PARSER(FindGeometryType)
QEL_DEFINE_STRING_PARSER(FindGeometryType)
QEL_DEFINE_TO_STRING(FindRelationType)
QEL_DEFINE_PARSER(FindRelationType)
QEL_DEFINE_STRING_PARSER(FindRelationType)
QEL_DEFINE_TO_STRING(PreviewMode)
QEL_DEFINE_PARSER(PreviewMode)
QEL_DEFINE_STRING_PARSER(PreviewMode)
QEL_DEFINE_TO_STRING(SolutionDataMode)
QEL_DEFINE_PARSER(SolutionDataMode)
QEL_DEFINE_STRING_PARSER(SolutionDataMode)
QEL_DEFINE_TO_STRING(ReplayStatus)
QEL_DEFINE_TO_STRING(RuleState)
QEL_DEFINE_PARSER(RuleState)
QEL_DEFINE_STRING_PARSER(RuleState)
QEL_DEFINE_TO_STRING(RuleType)
QEL_DEFINE_PARSER(RuleType)
QEL_DEFINE_STRING_PARSER(RuleType)
QEL_DEFINE_TO_STRING(FoundDataType)
QEL_DEFINE_PARSER(FoundDataType)
QEL_DEFINE_STRING_PARSER(FoundDataType)
QEL_DEFINE_TO_STRING(FoundDataState)
QEL_DEFINE_PARSER(FoundDataState)
QEL_DEFINE_STRING_PARSER(FoundDataState)
QEL_DEFINE_TO_STRING(OperationType)
QEL_DEFINE_PARSER(OperationType)
QEL_DEFINE_STRING_PARSER(OperationType)

namespace {

// The parser returns int, so one array can hold every enumeration's parser.
struct EnumParser {
    const char* typeName;
    int (*parse)(const char* name);
};

// Each captureless lambda converts to the plain function pointer parse, and it widens the enum
// result to int.
#define QEL_PARSER_ENTRY(Type)                                                \
    {                                                                         \
#Type, [](const char* name) -> int { return Type##FromString(name); } \
    }

// In the order in which the journal replay looks type names up.
const EnumParser kParsers[] = {
    QEL_PARSER_ENTRY(ResultType),
    QEL_PARSER_ENTRY(ShellType),
    QEL_PARSER_ENTRY(ShellLocalFaceType),
    QEL_PARSER_ENTRY(BlendIdentifyType),
    QEL_PARSER_ENTRY(StepFaceType),
    QEL_PARSER_ENTRY(TaperMethodType),
    QEL_PARSER_ENTRY(TaperLaminarEdgeType),
    QEL_PARSER_ENTRY(ReplaceEdgesUseType),
    QEL_PARSER_ENTRY(ReplaceMergeType),
    QEL_PARSER_ENTRY(UpdateStatus),
    QEL_PARSER_ENTRY(ExtractBodyPersistentDataStatus),
    QEL_PARSER_ENTRY(RestoreBodyPersistentDataStatus),
    QEL_PARSER_ENTRY(TrackingDataType),
    QEL_PARSER_ENTRY(PasteType),
    QEL_PARSER_ENTRY(InvalidityType),
    QEL_PARSER_ENTRY(ObjectType),
    QEL_PARSER_ENTRY(FeatureType),
    QEL_PARSER_ENTRY(ReferenceBehaviour),
    QEL_PARSER_ENTRY(RelationType),
    QEL_PARSER_ENTRY(RelationSubtype),
    QEL_PARSER_ENTRY(FeatureProcedureType),
    QEL_PARSER_ENTRY(FindGeometryType),
    QEL_PARSER_ENTRY(FindRelationType),
    QEL_PARSER_ENTRY(PreviewMode),
    QEL_PARSER_ENTRY(SolutionDataMode),
    QEL_PARSER_ENTRY(RuleType),
    QEL_PARSER_ENTRY(RuleState),
    QEL_PARSER_ENTRY(FoundDataType),
    QEL_PARSER_ENTRY(FoundDataState),
    QEL_PARSER_ENTRY(OperationType),
};

// Type names are compared exactly and with case, unlike value names. An unknown type gives
// nullptr.
const EnumParser* FindParser(const std::string& typeName)
{
    for (const EnumParser& parser : kParsers)
        if (typeName == parser.typeName)
            return &parser;
    return nullptr;
}

}  // namespace

bool IsEnumTypeName(const std::string& typeName) { return FindParser(typeName) != nullptr; }

// False means only that the type name is unknown. An unknown value name still returns true, with
// value set to that type's parse default, so a miss cannot be told from a real default here.
bool EnumFromString(const std::string& typeName, const std::string& valueName, int& value)
{
    const EnumParser* parser = FindParser(typeName);
    if (!parser)
        return false;
    value = parser->parse(valueName.c_str());
    return true;
}

}  // namespace QEL
