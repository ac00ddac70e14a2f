/*
 * Argument checks for the exported calls, each turning one test on a tag, an array, a number or
 * the interaction into a result through Verdict, so most answer only ResultTypeOk or
 * ResultTypeBadArgument. Checks of tags look them up in the interaction's own finders or cast
 * helpers. Checks of kernel entities ask the kernel facade. The face pattern checks are layered:
 * the rectangular and circular entries call CheckFacePatternOccurrencesArgument. That function
 * walks the occurrences through CheckFacePatternOccurrence, with one body and one list of surface
 * classes shared across them. The body it finds is then handed to CheckArgPatternDirection.
 */
#include "core/frame/ArgumentChecks.h"

#include "core/frame/ModellingOptionClasses.h"
#include "core/frame/TagCasts.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Tolerance.h"
#include "core/objects/Interaction.h"
#include "core/objects/ReferenceQueries.h"
#include "core/objects/TagManager.h"
#include "core/tracking/TrackingManager.h"

#include <algorithm>

namespace QEL {

namespace {

// The one mapping from a test to a result: true gives ResultTypeOk, false gives
// ResultTypeBadArgument.
ResultType Verdict(bool acceptable) { return acceptable ? ResultTypeOk : ResultTypeBadArgument; }

// Inclusive at both ends: with low 1 and high 3, the values 1, 2 and 3 pass while 0 and 4 are
// refused.
ResultType CheckRange(int value, int low, int high)
{
    return Verdict(value >= low && value <= high);
}

// Every element passes the test; an empty array passes.
template <typename Test>
bool AllOf(const Array<int>& tags, Test test)
{
    // std::all_of is true on an empty range, which is why an empty array passes every AllOf check
    // below.
    const std::vector<int>& values = GetArrayVector(tags);
    return std::all_of(values.begin(), values.end(), test);
}

// A face, edge or vertex, or else a point, line or plane.
bool IsTopologyOrFreeGeometry(int tag)
{
    return IsFaceEdgeOrVertex(tag) || IsPointLineOrPlane(tag);
}

// Every tag a reference whose kernel entity is of one of the classes.
ResultType CheckReferencedClasses(const Array<int>& tags, Interaction* interaction, int classCode,
                                  int otherClassCode)
{
    // A null interaction is refused here, before the lambda captures it and uses it for every tag.
    if (!interaction)
        return ResultTypeBadArgument;
    return Verdict(AllOf(tags, [interaction, classCode, otherClassCode](int tag) {
        // A tag that does not cast to a reference fails its element, and with it the whole array.
        Reference* reference = CastTagToReference(interaction, tag);
        if (!reference)
            return false;
        // The class of the reference's kernel entity. The plane-only check passes the same code
        // twice, so only one class matches.
        const int entityClass = GetEntityClass(GetReferenceEntityTag(reference));
        return entityClass == classCode || entityClass == otherClassCode;
    }));
}

// Whether the rest of a group, after its first tag, passes the test.
template <typename Test>
bool RestOfGroupPasses(const std::vector<int>& group, Test test)
{
    // Starts at begin() + 1, so the group must not be empty; a group of one tag passes.
    return std::all_of(group.begin() + 1, group.end(), test);
}

bool IsValidGeometryGroup(const std::vector<int>& group, Interaction* interaction)
{
    // Refusing the empty group here also keeps the begin() + 1 in RestOfGroupPasses in range.
    if (group.empty())
        return false;
    // The first tag decides the group's form. {body, face, edge} passes when the body is an
    // instance or a kernel body. {0, point} passes as free geometry, but {0} alone is refused for
    // size.
    const int first = group.front();
    // A placed or bare body, then the entities on it that relations are to be found among.
    if (interaction->FindInstanceFromTag(first) || GetEntityClass(first) == KernelClassBody)
        return RestOfGroupPasses(group, IsTopologyOrFreeGeometry);
    // No body: free geometry alone, at least one of it.
    return first == 0 && group.size() >= 2 && RestOfGroupPasses(group, IsPointLineOrPlane);
}

}  // namespace

// Goes to the registry itself, so unlike the checks below it needs no interaction pointer.
ResultType CheckArgInteractionTag(int tag)
{
    return Verdict(TagManager::FindInteractionFromTag(tag));
}

ResultType CheckArgObjectTag(int tag, Interaction* interaction)
{
    // Tag 0 is refused before any search, and the interaction's own tag counts as an object.
    return Verdict(interaction && tag != 0 &&
                   (tag == interaction->GetTag() || interaction->FindTaggedEntityFromTag(tag)));
}

ResultType CheckArgTagIsObject(int tag, Interaction* interaction)
{
    return Verdict(FindObjectFromTag(interaction, tag) != nullptr);
}

ResultType CheckArgReferenceTag(int tag, Interaction* interaction)
{
    return Verdict(interaction && interaction->FindReferenceFromTag(tag));
}

ResultType CheckArgReferenceHasInstance(int tag, Interaction* interaction, bool expectNoInstance)
{
    // An unknown tag or a null interaction leaves reference null, which is refused whichever way
    // expectNoInstance points.
    Reference* reference = interaction ? interaction->FindReferenceFromTag(tag) : nullptr;
    // With expectNoInstance true, the reference must have no instance; with it false, the
    // reference must have one.
    return Verdict(reference && (GetReferenceInstance(reference) == nullptr) == expectNoInstance);
}

ResultType CheckArgReferenceArray(const Array<int>& tags, Interaction* interaction)
{
    // With a live interaction, an empty array passes.
    return Verdict(interaction && AllOf(tags, [interaction](int tag) {
                       return interaction->FindReferenceFromTag(tag) != nullptr;
                   }));
}

ResultType CheckArgReferencesOnSameInstance(int tag1, int tag2, Interaction* interaction)
{
    if (!interaction)
        return ResultTypeBadArgument;
    Reference* first = interaction->FindReferenceFromTag(tag1);
    Reference* second = interaction->FindReferenceFromTag(tag2);
    // A tag that finds no reference makes the pair pass. Only two found references on different
    // instances are refused.
    return Verdict(!first || !second ||
                   GetReferenceInstance(first) == GetReferenceInstance(second));
}

ResultType CheckArgInstanceTag(int tag, Interaction* interaction)
{
    return Verdict(interaction && interaction->FindInstanceFromTag(tag));
}

ResultType CheckArgRelationTag(int tag, Interaction* interaction)
{
    return Verdict(interaction && interaction->FindRelationFromTag(tag));
}

ResultType CheckArgFeatureTag(int tag, Interaction* interaction)
{
    return Verdict(interaction && interaction->FindFeatureFromTag(tag));
}

ResultType CheckArgMappingDataTag(int tag, Interaction* interaction)
{
    return Verdict(interaction && interaction->FindMappingDataFromTag(tag));
}

ResultType CheckArgMarkTag(int tag, Interaction* interaction)
{
    return Verdict(interaction && interaction->GetMarkByTag(tag));
}

ResultType CheckArgTagIsTrackingData(int tag, Interaction* interaction)
{
    // Tracking data is looked up in the interaction's tracking manager; a null interaction or a
    // null manager refuses.
    TrackingManager* manager = interaction ? interaction->GetTrackingManager() : nullptr;
    return Verdict(manager && manager->FindTrackingDataFromTag(tag));
}

ResultType CheckArgTagIsFeatureProcedureData(int tag, Interaction* interaction)
{
    return Verdict(CastTagToFeatureProcedureData(interaction, tag));
}

ResultType CheckArgTagIsFeature(int tag, Interaction* interaction)
{
    return Verdict(CastTagTo<Feature>(interaction, tag));
}

ResultType CheckArgTagIsReference(int tag, Interaction* interaction)
{
    return Verdict(CastTagToReference(interaction, tag));
}

ResultType CheckArgTagsAreReferences(const Array<int>& tags, Interaction* interaction)
{
    return Verdict(interaction && AllOf(tags, [interaction](int tag) {
                       return CastTagToReference(interaction, tag) != nullptr;
                   }));
}

ResultType CheckArgTagIsFoundData(int tag, Interaction* interaction)
{
    return Verdict(CastTagToFoundData(interaction, tag));
}

ResultType CheckArgTagIsMakeFeatureOptions(int tag, Interaction* interaction)
{
    return Verdict(CastTagToMakeFeatureOptions(interaction, tag));
}

// Defines one CheckArgTagIs<Class> for each class the QEL_MODELLING_OPTION_CLASSES list names,
// each a Verdict on CastTagTo<Class>.
#define QEL_DEFINE_OPTION_CHECK(Class)                                 \
    ResultType CheckArgTagIs##Class(int tag, Interaction* interaction) \
    {                                                                  \
        return Verdict(CastTagTo##Class(interaction, tag));            \
    }
QEL_MODELLING_OPTION_CLASSES(QEL_DEFINE_OPTION_CHECK)
#undef QEL_DEFINE_OPTION_CHECK

ResultType CheckArgKernelEntityTag(int tag) { return Verdict(IsEntity(tag)); }

// The same entity rule that IsValidGeometryGroup applies to the rest of a group.
ResultType CheckArgReferenceEntityTag(int tag) { return Verdict(IsTopologyOrFreeGeometry(tag)); }

// Every tag must be a face, edge or vertex; an empty array passes.
ResultType CheckArgTopolArray(const Array<int>& tags)
{
    return Verdict(AllOf(tags, IsFaceEdgeOrVertex));
}

ResultType CheckArgFaceArray(const Array<int>& tags) { return Verdict(AllOf(tags, IsFace)); }

ResultType CheckArgGeomArray(const Array<int>& tags)
{
    // Asked of live entities only, so that a stray tag makes no kernel error report.
    return Verdict(AllOf(tags, [](int tag) { return IsEntity(tag) && IsGeometry(tag); }));
}

ResultType CheckArgPartitionTag(int tag) { return Verdict(IsPartition(tag)); }

// IsEntity is asked first, as in CheckArgGeomArray, so the class is read only from a live entity.
ResultType CheckArgBodyTag(int tag)
{
    return Verdict(IsEntity(tag) && GetEntityClass(tag) == KernelClassBody);
}

ResultType CheckArgPointer(const void* pointer) { return Verdict(pointer != nullptr); }

// Only the pointer and the length are judged: null or a length below 1 is refused, and the values
// themselves are not read.
ResultType CheckArgDoubleArray(const double* values, int length)
{
    return Verdict(values != nullptr && length >= 1);
}

// Accepts every value, NaN and infinities included.
ResultType CheckArgDouble(double) { return ResultTypeOk; }

// Accepts every value.
ResultType CheckArgInt(int) { return ResultTypeOk; }

// Written so that a NaN, which compares false, is refused too.
ResultType CheckArgPositiveLength(double value) { return Verdict(value > s_linearTolerance); }

// The sizes must match exactly: a count of 3 needs exactly three transforms.
ResultType CheckArgTransformCount(const Array<Double4x4>& transforms, int count)
{
    return Verdict(transforms.GetSize() == count);
}

ResultType CheckArgPositionArrayNotEmpty(const Array<Position>& positions)
{
    return Verdict(positions.GetSize() > 0);
}

// Accepts every number from the first named bound to the last, inclusive.
ResultType CheckArgBlendIdentifyType(int value)
{
    return CheckRange(value, BlendIdentifyTypeAllWithinBody,
                      BlendIdentifyTypeEqualRadiusWithinBody);
}

ResultType CheckArgStepFaceType(int value)
{
    return CheckRange(value, StepFaceOff, StepFaceOnIfNotCoincident);
}

ResultType CheckArgTaperMethodType(int value)
{
    return CheckRange(value, TaperMethodTypeCurve, TaperMethodTypeNormal);
}

ResultType CheckArgTaperLaminarEdgeType(int value)
{
    return CheckRange(value, TaperLaminarEdgeTypeNormal, TaperLaminarEdgeTypeDraw);
}

// Passes 1, 2 and 3 only.
ResultType CheckArgEnumIn1To3(int value) { return CheckRange(value, 1, 3); }

// Passes 0, 1 and 2 only.
ResultType CheckArgEnumIn0To2(int value) { return CheckRange(value, 0, 2); }

ResultType CheckArgSolutionDataMode(int value)
{
    return CheckRange(value, SolutionDataModeOff, SolutionDataModeOn);
}

ResultType CheckArgReferenceBehaviour(int referenceTag, ReferenceBehaviour behaviour,
                                      Interaction* interaction)
{
    // Modelling is accepted without looking at the reference, even when its tag finds none.
    if (behaviour == ReferenceBehaviourModelling)
        return ResultTypeOk;
    // A number outside the enumeration would otherwise be stored as a behaviour.
    if (behaviour != ReferenceBehaviourPositioning)
        return ResultTypeBadArgument;
    // Positioning needs a reference that the interaction knows.
    Reference* reference = interaction ? interaction->FindReferenceFromTag(referenceTag) : nullptr;
    if (!reference)
        return ResultTypeBadArgument;
    const int entity = GetReferenceEntityTag(reference);
    // A live entity that is on no instance and owned by no body gets
    // ResultTypeInvalidReferenceBehaviour, not a bad argument. An entity that is not live passes.
    if (IsEntity(entity) && !GetReferenceInstance(reference) && GetOwningBody(entity) == 0)
        return ResultTypeInvalidReferenceBehaviour;
    return ResultTypeOk;
}

ResultType CheckArgTagsArePlaneReferences(const Array<int>& tags, Interaction* interaction)
{
    // Passing the plane code twice limits the class test to planes.
    return CheckReferencedClasses(tags, interaction, KernelClassPlane, KernelClassPlane);
}

ResultType CheckArgTagsArePlaneOrLineReferences(const Array<int>& tags, Interaction* interaction)
{
    return CheckReferencedClasses(tags, interaction, KernelClassPlane, KernelClassLine);
}

ResultType CheckArgSectionPlaneReference(int tag, Interaction* interaction)
{
    Reference* reference = interaction ? interaction->FindReferenceFromTag(tag) : nullptr;
    // The entity must first be a point, line or plane; only the class that GetStandardGeometry
    // returns is used after that.
    if (!reference || !IsPointLineOrPlane(GetReferenceEntityTag(reference)))
        return ResultTypeBadArgument;
    return Verdict(GetStandardGeometry(GetReferenceEntityTag(reference), nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr) == KernelClassPlane);
}

ResultType CheckArgPatternDirection(Interaction* interaction, int count, int tag, int patternBody)
{
    // A count below 2 has no direction, so the tag must be 0; a count of 1 with any tag is
    // refused.
    if (count < 2)
        return Verdict(tag == 0);
    Reference* reference = CastTagToReference(interaction, tag);
    // A direction must be a reference not on an instance, whose entity is a line on the pattern's
    // body.
    return Verdict(reference && !GetReferenceInstance(reference) &&
                   GetOwningBody(GetReferenceEntityTag(reference)) == patternBody &&
                   GetEntityClass(GetReferenceEntityTag(reference)) == KernelClassLine);
}

ResultType CheckFacePatternOccurrence(const Array<int>& occurrence, Interaction* interaction,
                                      int& body, std::vector<int>& classes, bool anyCount,
                                      bool allowNull)
{
    // body and classes come in from the caller and carry over from one occurrence to the next.
    const std::vector<int>& tags = GetArrayVector(occurrence);
    bool named = false;
    for (size_t position = 0; position < tags.size(); ++position) {
        // A null tag is skipped when allowed and leaves its class slot untouched.
        if (tags[position] == 0) {
            if (!allowNull)
                return ResultTypeBadArgument;
            continue;
        }
        Reference* reference = CastTagToReference(interaction, tags[position]);
        if (!reference || GetReferenceInstance(reference))
            return ResultTypeBadArgument;
        const int face = GetReferenceEntityTag(reference);
        // A tag that is not a face gets body 0 and is refused on the next line.
        const int faceBody = GetEntityClass(face) == KernelClassFace ? GetBodyOfTopology(face) : 0;
        // The first named face fixes body; every later face, in this occurrence or a later one,
        // must lie on that same body.
        if (faceBody == 0 || (body != 0 && faceBody != body))
            return ResultTypeBadArgument;
        // A face that a procedural feature rebuilds cannot be held in step by a pattern too.
        if (IsReferenceEntityUsedByNonSimpleFeature(interaction, face))
            return ResultTypeBadArgument;
        // Corresponding faces carry one kind of analytic surface in every copy.
        const int surfaceClass = GetStandardGeometry(face, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr);
        // New slots start at 0, meaning no class seen yet. For occurrences {f1, 0} then {f3, f4},
        // slot 1 is first set by f4.
        if (classes.size() <= position)
            classes.resize(position + 1, 0);
        if (classes[position] == 0)
            classes[position] = surfaceClass;
        else if (classes[position] != surfaceClass)
            return ResultTypeBadArgument;
        body = faceBody;
        named = true;
    }
    // An occurrence made only of null tags passes only when anyCount is set.
    return Verdict(named || anyCount);
}

ResultType CheckFacePatternOccurrencesArgument(const Array<Array<int>>& occurrences,
                                               Interaction* interaction, int& body, bool anyCount,
                                               bool allowNull)
{
    // Reset so that a refused call never hands back a body from an earlier use.
    body = 0;
    const std::vector<Array<int>>& list = GetArrayVector(occurrences);
    if (list.empty() || !interaction)
        return ResultTypeBadArgument;
    // The expected size is taken from the first occurrence, or with anyCount from the first one
    // that is not empty. With sizes {0, 2, 2} and anyCount, 2 is expected. Without anyCount, 0 is
    // expected and the later 2s are refused.
    int expected = list[0].GetSize();
    if (anyCount)
        for (const Array<int>& occurrence : list)
            if (occurrence.GetSize() > 0) {
                expected = occurrence.GetSize();
                break;
            }
    std::vector<int> classes;
    for (const Array<int>& occurrence : list) {
        // Empty occurrences are skipped whether or not anyCount is set.
        if (occurrence.GetSize() == 0)
            continue;
        if (occurrence.GetSize() != expected ||
            CheckFacePatternOccurrence(occurrence, interaction, body, classes, anyCount,
                                       allowNull) != ResultTypeOk) {
            // Cleared again so that a refusal leaves body at 0.
            body = 0;
            return ResultTypeBadArgument;
        }
    }
    // At least one named face across all the occurrences is needed to fix a body.
    return Verdict(body != 0);
}

ResultType CheckRectangularFacePatternArguments(Interaction* interaction,
                                                const Array<Array<int>>& occurrences, int xCount,
                                                int yCount, double, double, int xDirection,
                                                int yDirection)
{
    int body = 0;
    // The product is taken in long long so that large counts do not overflow int; a 3 by 2 grid
    // needs exactly 6 occurrences. The two unnamed doubles are not checked.
    if (occurrences.GetSize() == 0 ||
        CheckFacePatternOccurrencesArgument(occurrences, interaction, body, true, true) !=
            ResultTypeOk ||
        body == 0 || xCount < 1 || yCount < 1 ||
        static_cast<long long>(occurrences.GetSize()) != static_cast<long long>(xCount) * yCount)
        return ResultTypeBadArgument;
    // A failing x direction is answered before y is looked at.
    const ResultType x = CheckArgPatternDirection(interaction, xCount, xDirection, body);
    return x != ResultTypeOk ? x : CheckArgPatternDirection(interaction, yCount, yDirection, body);
}

ResultType CheckCircularFacePatternArguments(Interaction* interaction,
                                             const Array<Array<int>>& occurrences, int axis, double)
{
    int body = 0;
    if (occurrences.GetSize() == 0 ||
        CheckFacePatternOccurrencesArgument(occurrences, interaction, body, true, true) !=
            ResultTypeOk ||
        body == 0)
        return ResultTypeBadArgument;
    // The number of occurrences serves as the count, so a single occurrence needs axis 0.
    return CheckArgPatternDirection(interaction, occurrences.GetSize(), axis, body);
}

ResultType CheckArgTagIsSection(int tag, Interaction* interaction)
{
    return Verdict(CastTagToSection(interaction, tag) != nullptr);
}

ResultType CheckArgTagIsVirtualVertex(int tag, Interaction* interaction)
{
    return Verdict(CastTagToVirtualVertex(interaction, tag) != nullptr);
}

ResultType CheckDragRotateAxisArgument(int axisTag, Interaction* interaction)
{
    Reference* axis = interaction ? interaction->FindReferenceFromTag(axisTag) : nullptr;
    if (!axis)
        return ResultTypeBadArgument;
    // The axis entity must be a line, a circle or a cylinder.
    const int axisClass = GetStandardGeometry(GetReferenceEntityTag(axis), nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr);
    if (axisClass != KernelClassLine && axisClass != KernelClassCircle &&
        axisClass != KernelClassCylinder)
        return ResultTypeBadArgument;
    const std::vector<Reference*>& selection = interaction->GetSelectedReferences();
    // With nothing selected the axis passes. Otherwise the selection together with the axis must
    // be a selectable combination.
    return Verdict(selection.empty() || IsSelectableReferenceCombination(selection, axis));
}

ResultType CheckArgSectionGeometryArrays(const Array<int>& first, const Array<int>& second)
{
    // Both arrays must hold only topology; empty arrays pass that test but are refused by the size
    // test below.
    if (CheckArgTopolArray(first) != ResultTypeOk || CheckArgTopolArray(second) != ResultTypeOk)
        return ResultTypeBadArgument;
    return Verdict(first.GetSize() > 0 && first.GetSize() == second.GetSize());
}

ResultType CheckArgGeometryGroups(const Array<Array<int>>& groups, Interaction* interaction)
{
    if (!interaction)
        return ResultTypeBadArgument;
    // Each group is judged by IsValidGeometryGroup; an empty list of groups passes.
    for (const Array<int>& group : GetArrayVector(groups))
        if (!IsValidGeometryGroup(GetArrayVector(group), interaction))
            return ResultTypeBadArgument;
    return ResultTypeOk;
}

// Answers a bool, not a ResultType.
bool IsArrayNonEmpty(const Array<int>& tags) { return tags.GetSize() > 0; }

bool IsArrayEmpty(const Array<int>& tags) { return tags.GetSize() == 0; }

}  // namespace QEL
