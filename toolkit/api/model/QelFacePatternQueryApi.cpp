/*
 * Exposes face patterns through journalled API calls: counting and indexing the interaction's
 * patterns of each kind, reading occurrence data, counts, spacings, flags and direction or axis
 * references, and editing spacings through the solver. PatternKind binds each pattern class to its
 * tag kind name and tag cast, and PatternArg hands both to the call frame, so each lambda receives
 * a pattern already typed as the kind it works on. The shared templates CountOfKind, PatternAt,
 * ReadPattern, ReadReference and EditSpacing hold most bodies, and most exported functions only
 * choose the kind, their own s_ row and the member to read or edit. Indexed access rebuilds the
 * filtered list on every call, so an index counts patterns of one kind in creation order and stays
 * meaningful only while that set is unchanged.
 */
#include "api/model/QelFacePatternQueryApi.h"

#include "api/ApiCallRows.h"
#include "api/model/FacePatternCasts.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/TagCasts.h"
#include "core/maths/Xform.h"
#include "core/objects/Interaction.h"
#include "model/patterns/FacePattern.h"
#include "model/references/Reference.h"
#include "update/edits/SolverDrivenEdits.h"

namespace QEL {

namespace {

// The reads leave the tracking data alone and stay out of a minimised journal; the spacing
// edits collect the changes of their update.
constexpr unsigned s_query = ApiCallQuery;
constexpr unsigned s_tracked = ApiCallTracked;

// The primary template is declared but never defined, so only the four kinds specialised below can
// be used; any other T fails to compile where PatternKind<T> is named.
template <typename T>
struct PatternKind;
template <>
struct PatternKind<FacePattern> {
    // The kind name serves twice: PatternArg gives it to the argument, and PatternAt gives it to
    // ReturnsTag for the tag it hands back.
    static constexpr const char* s_tagKind = "FacePatternTag";
    static FacePattern* Find(Interaction* interaction, int tag)
    {
        return CastTagToFacePattern(interaction, tag);
    }
};
template <>
struct PatternKind<UserDefinedFacePattern> {
    static constexpr const char* s_tagKind = "UserDefinedFacePatternTag";
    static UserDefinedFacePattern* Find(Interaction* interaction, int tag)
    {
        return CastTagToUserDefinedFacePattern(interaction, tag);
    }
};
template <>
struct PatternKind<RectangularFacePattern> {
    static constexpr const char* s_tagKind = "RectangularFacePatternTag";
    static RectangularFacePattern* Find(Interaction* interaction, int tag)
    {
        return CastTagToRectangularFacePattern(interaction, tag);
    }
};
template <>
struct PatternKind<CircularFacePattern> {
    static constexpr const char* s_tagKind = "CircularFacePatternTag";
    static CircularFacePattern* Find(Interaction* interaction, int tag)
    {
        return CastTagToCircularFacePattern(interaction, tag);
    }
};

// The pattern argument of a call on patterns of kind T. The effect reads the pattern, so a tag
// naming no pattern of the kind is refused whether checks are on or not.
template <typename T>
ObjectArg<T> PatternArg(int tag)
{
    // Brace order is the argument's journal name, the tag, the tag kind name, then the finder that
    // turns the tag into a T*.
    return {{"pattern"}, tag, PatternKind<T>::s_tagKind, &PatternKind<T>::Find};
}

// The interaction's patterns of kind T, in creation order.
template <typename T>
std::vector<T*> PatternsOfKind(Interaction* interaction)
{
    std::vector<T*> found;
    // dynamic_cast keeps every pattern when T is FacePattern and only the matching subclass
    // otherwise. With patterns [rectangular, circular, rectangular],
    // PatternsOfKind<RectangularFacePattern> gives the first and third, so rectangular index 1 is
    // the third pattern overall.
    for (FacePattern* pattern : interaction->GetFacePatterns())
        if (T* typed = dynamic_cast<T*>(pattern))
            found.push_back(typed);
    return found;
}

template <typename T>
int CountOfKind(const ApiCallProperties& call, int interaction, ResultType* result)
{
    return Call<int>(call, interaction, result).Run([](Interaction* target, ResultType&) {
        // The count is the size of the filtered list, narrowed to the int the API returns.
        return static_cast<int>(PatternsOfKind<T>(target).size());
    });
}

template <typename T>
int PatternAt(const ApiCallProperties& call, int interaction, int index, ResultType* result)
{
    // The index is taken as a plain int, not checked against the list here; the lambda does the
    // range check itself.
    return Call<int>(call, interaction, result, IntArg(index, "index"))
        .ReturnsTag(PatternKind<T>::s_tagKind)
        .Run([](Interaction* target, ResultType& status, int position) {
            const std::vector<T*> patterns = PatternsOfKind<T>(target);
            // The bounds test runs before the vector is indexed, so a negative or too large index
            // never reads past the list. With two circular patterns, indices 0 and 1 find a
            // pattern, while -1 and 2 give null.
            T* found = position >= 0 && position < static_cast<int>(patterns.size())
                           ? patterns[position]
                           : nullptr;
            // A null pattern goes to TagOrFail as well, which decides the tag returned and the
            // status.
            return TagOrFail(found, status);
        });
}

// A value read from a pattern of kind T.
template <typename T, typename Value, typename Read>
Value ReadPattern(const ApiCallProperties& call, int interaction, int pattern, ResultType* result,
                  Read read, Value start = Value())
{
    // start goes to StartsWith. The X and Y count calls pass the start value from their
    // STARTING_AT row (1); every other caller takes the value-initialised Value, which is 0, 0.0
    // or false.
    return Call<Value>(call, interaction, result, PatternArg<T>(pattern))
        .StartsWith(start)
        .Run([read](Interaction*, ResultType&, T* found) {
            // The cast lets read return any type convertible to Value, so one template serves the
            // int, double and bool readers.
            return static_cast<Value>(read(found));
        });
}

// A direction or axis reference of a pattern, 0 when it has none.
template <typename T, typename Read>
int ReadReference(const ApiCallProperties& call, int interaction, int pattern, ResultType* result,
                  Read read)
{
    return Call<int>(call, interaction, result, PatternArg<T>(pattern))
        .ReturnsTag("ReferenceTag")
        .Run([read](Interaction*, ResultType&, T* found) {
            Reference* reference = read(found);
            // A pattern without the reference yields tag 0, and status stays as the frame left it,
            // so a missing reference is not a failure.
            return reference ? reference->GetTag() : 0;
        });
}

// A spacing edit through one update. Only an applied update is a success: a solve or apply
// that failed has left the model as it was, and saying ResultTypeOk would hide that.
template <typename T, typename Edit>
UpdateStatus EditSpacing(const ApiCallProperties& call, int interaction, int pattern,
                         double spacing, ResultType* result, Reference* (T::*needed)() const,
                         Edit edit)
{
    // The steps run in a fixed order: first a running solver operation is refused, then a pattern
    // lacking the reference that needed returns, and only then is the edit made. In both refused
    // cases the edit function is not called.
    return Call<UpdateStatus>(call, interaction, result, PatternArg<T>(pattern),
                              DoubleArg(spacing, "spacing"))
        .Run([needed, edit](Interaction* target, ResultType& status, T* found, double value) {
            // An active solver operation gives ResultTypeDragActive rather than ResultTypeFail, so
            // a caller can tell a busy solver from a pattern that cannot be edited.
            if (target->GetCurrentSolverOperation()) {
                status = ResultTypeDragActive;
                return UpdateUnknown;
            }
            // needed is a member pointer to a reference getter. For X spacing it is
            // GetXDirectionReference, so a rectangular pattern with no X direction reference fails
            // with UpdateUnknown.
            if (!(found->*needed)()) {
                status = ResultTypeFail;
                return UpdateUnknown;
            }
            const UpdateStatus update = edit(target, found, value);
            // Any update status other than UpdateApplied is passed back as it is, together with
            // ResultTypeFail.
            if (update != UpdateApplied)
                status = ResultTypeFail;
            return update;
        });
}

}  // namespace

// Each exported function passes the row named s_ plus its own name as the first argument of the
// template it calls; s_query marks these reads.
QEL_API_REPLAYABLE_CALL(GetUserDefinedFacePatternCount, s_query);
int GetUserDefinedFacePatternCount(int interaction, ResultType* result)
{
    // The count covers only user-defined patterns, not every face pattern in the interaction.
    return CountOfKind<UserDefinedFacePattern>(s_GetUserDefinedFacePatternCount, interaction,
                                               result);
}

QEL_API_REPLAYABLE_CALL(GetUserDefinedFacePattern, s_query);
int GetUserDefinedFacePattern(int interaction, int index, ResultType* result)
{
    // index counts user-defined patterns only, in creation order, from 0 to one less than
    // GetUserDefinedFacePatternCount.
    return PatternAt<UserDefinedFacePattern>(s_GetUserDefinedFacePattern, interaction, index,
                                             result);
}

QEL_API_REPLAYABLE_CALL(GetRectangularFacePatternCount, s_query);
int GetRectangularFacePatternCount(int interaction, ResultType* result)
{
    // Rectangular patterns only; use this count as the bound for the index of
    // GetRectangularFacePattern.
    return CountOfKind<RectangularFacePattern>(s_GetRectangularFacePatternCount, interaction,
                                               result);
}

QEL_API_REPLAYABLE_CALL(GetRectangularFacePattern, s_query);
int GetRectangularFacePattern(int interaction, int index, ResultType* result)
{
    // index runs over rectangular patterns only, so it is not the position among all face
    // patterns.
    return PatternAt<RectangularFacePattern>(s_GetRectangularFacePattern, interaction, index,
                                             result);
}

QEL_API_REPLAYABLE_CALL(GetCircularFacePatternCount, s_query);
int GetCircularFacePatternCount(int interaction, ResultType* result)
{
    // Circular patterns only.
    return CountOfKind<CircularFacePattern>(s_GetCircularFacePatternCount, interaction, result);
}

QEL_API_REPLAYABLE_CALL(GetCircularFacePattern, s_query);
int GetCircularFacePattern(int interaction, int index, ResultType* result)
{
    // index runs over circular patterns only, from 0 to one less than GetCircularFacePatternCount.
    return PatternAt<CircularFacePattern>(s_GetCircularFacePattern, interaction, index, result);
}

QEL_API_REPLAYABLE_CALL(FacePatternGetOccurrenceCount, s_query);
int FacePatternGetOccurrenceCount(int interaction, int pattern, ResultType* result)
{
    // PatternArg<FacePattern> resolves through CastTagToFacePattern, so this read is offered for a
    // pattern of any kind.
    return ReadPattern<FacePattern, int>(
        s_FacePatternGetOccurrenceCount, interaction, pattern, result,
        [](FacePattern* found) { return found->GetOccurrenceCount(); });
}

QEL_API_REPLAYABLE_CALL(FacePatternGetOccurrence, s_query);
void FacePatternGetOccurrence(int interaction, int pattern, int index, Array<int>& occurrence,
                              ResultType* result)
{
    // The pattern decides which occurrence indices are valid, and this call does no range check of
    // its own.
    Call(s_FacePatternGetOccurrence, interaction, result, PatternArg<FacePattern>(pattern),
         IntArg(index, "index"), TagsOutput(occurrence, "occurrence"))
        .Run([](Interaction*, ResultType& status, FacePattern* found, int position,
                Array<int>& tags) {
            std::vector<Reference*> references;
            // When the pattern rejects the index, the status is ResultTypeBadArgument and the
            // output array is left exactly as it was passed in.
            if (!found->GetOccurrence(position, references)) {
                status = ResultTypeBadArgument;
                return;
            }
            // Tags are appended to what the array already holds, not written over it. An array
            // holding 2 tags with 3 references is reserved to 5 and ends with 5 entries. A null
            // reference adds 0, so positions still match the occurrence.
            tags.Reserve(tags.GetSize() + static_cast<int>(references.size()));
            for (Reference* reference : references)
                tags.Add(reference ? reference->GetTag() : 0);
        });
}

// The flag changes how the solver treats the pattern and is recorded for rollback: a change,
// journalled as one, so that a minimised journal still replays it.
QEL_API_REPLAYABLE_CALL(FacePatternSetRigidOccurrences, 0);
void FacePatternSetRigidOccurrences(int interaction, int pattern, bool rigidOccurrences,
                                    ResultType* result)
{
    // The lambda never sets status, so once the pattern argument is accepted the call reports
    // success.
    Call(s_FacePatternSetRigidOccurrences, interaction, result, PatternArg<FacePattern>(pattern),
         BoolArg(rigidOccurrences, "rigidOccurrences"))
        .Run([](Interaction*, ResultType&, FacePattern* found, bool rigid) {
            found->SetRigidOccurrences(rigid);
        });
}

QEL_API_REPLAYABLE_CALL(FacePatternGetRigidOccurrences, s_query);
bool FacePatternGetRigidOccurrences(int interaction, int pattern, ResultType* result)
{
    // Readable for a pattern of any kind, as with the occurrence count.
    return ReadPattern<FacePattern, bool>(
        s_FacePatternGetRigidOccurrences, interaction, pattern, result,
        [](FacePattern* found) { return found->GetRigidOccurrences(); });
}

QEL_API_REPLAYABLE_CALL(UserDefinedFacePatternDivorceOccurrence, 0);
void UserDefinedFacePatternDivorceOccurrence(int interaction, int pattern, int index,
                                             ResultType* result)
{
    // The pattern checks the index itself, and its ResultType becomes the call's status as it is.
    Call(s_UserDefinedFacePatternDivorceOccurrence, interaction, result,
         PatternArg<UserDefinedFacePattern>(pattern), IntArg(index, "index"))
        .Run([](Interaction*, ResultType& status, UserDefinedFacePattern* found, int position) {
            status = found->DivorceOccurrence(position);
        });
}

QEL_API_REPLAYABLE_CALL(UserDefinedFacePatternGetTransform, ApiCallDuringUpdate);
void UserDefinedFacePatternGetTransform(int interaction, int pattern, int fromIndex, int toIndex,
                                        double (*transform)[4], ResultType* result)
{
    // Both indices are occurrence indices of the same user-defined pattern; the matrix is
    // relative, taking occurrence fromIndex to occurrence toIndex.
    Call(s_UserDefinedFacePatternGetTransform, interaction, result,
         PatternArg<UserDefinedFacePattern>(pattern), IntArg(fromIndex, "fromIndex"),
         IntArg(toIndex, "toIndex"), TransformOutput(transform, "transform"))
        .Run([](Interaction*, ResultType& status, UserDefinedFacePattern* found, int from, int to,
                double(*matrix)[4]) {
            Xform relative;
            // Each index is checked before the transform is asked for. Any failure gives
            // ResultTypeBadArgument and leaves the caller's matrix unwritten.
            if (!found->IsOccurrenceIndex(from) || !found->IsOccurrenceIndex(to) ||
                !found->GetRelativeTransform(from, to, relative)) {
                status = ResultTypeBadArgument;
                return;
            }
            // The matrix is written only on success, as four rows of four doubles.
            relative.Get4x4(matrix);
        });
}

// The STARTING_AT row also declares s_RectangularFacePatternGetXCountStart, which is passed as the
// read's start value below.
QEL_API_REPLAYABLE_CALL_STARTING_AT(RectangularFacePatternGetXCount, s_query, 1);
int RectangularFacePatternGetXCount(int interaction, int pattern, ResultType* result)
{
    return ReadPattern<RectangularFacePattern, int>(
        s_RectangularFacePatternGetXCount, interaction, pattern, result,
        [](RectangularFacePattern* found) { return found->GetXCount(); },
        s_RectangularFacePatternGetXCountStart);
}

QEL_API_REPLAYABLE_CALL_STARTING_AT(RectangularFacePatternGetYCount, s_query, 1);
int RectangularFacePatternGetYCount(int interaction, int pattern, ResultType* result)
{
    return ReadPattern<RectangularFacePattern, int>(
        s_RectangularFacePatternGetYCount, interaction, pattern, result,
        [](RectangularFacePattern* found) { return found->GetYCount(); },
        s_RectangularFacePatternGetYCountStart);
}

// Spacing is read as stored on the pattern; there is no solver check on a read.
QEL_API_REPLAYABLE_CALL(RectangularFacePatternGetXSpacing, s_query);
double RectangularFacePatternGetXSpacing(int interaction, int pattern, ResultType* result)
{
    return ReadPattern<RectangularFacePattern, double>(
        s_RectangularFacePatternGetXSpacing, interaction, pattern, result,
        [](RectangularFacePattern* found) { return found->GetXSpacing(); });
}

QEL_API_REPLAYABLE_CALL(RectangularFacePatternGetYSpacing, s_query);
double RectangularFacePatternGetYSpacing(int interaction, int pattern, ResultType* result)
{
    return ReadPattern<RectangularFacePattern, double>(
        s_RectangularFacePatternGetYSpacing, interaction, pattern, result,
        [](RectangularFacePattern* found) { return found->GetYSpacing(); });
}

// Returns 0 when the pattern has no X direction reference; that same missing reference makes
// RectangularFacePatternEditXSpacing fail.
QEL_API_REPLAYABLE_CALL(RectangularFacePatternGetXDirectionReference, s_query);
int RectangularFacePatternGetXDirectionReference(int interaction, int pattern, ResultType* result)
{
    return ReadReference<RectangularFacePattern>(
        s_RectangularFacePatternGetXDirectionReference, interaction, pattern, result,
        [](RectangularFacePattern* found) { return found->GetXDirectionReference(); });
}

QEL_API_REPLAYABLE_CALL(RectangularFacePatternGetYDirectionReference, s_query);
int RectangularFacePatternGetYDirectionReference(int interaction, int pattern, ResultType* result)
{
    return ReadReference<RectangularFacePattern>(
        s_RectangularFacePatternGetYDirectionReference, interaction, pattern, result,
        [](RectangularFacePattern* found) { return found->GetYDirectionReference(); });
}

// s_tracked, as the edits collect the changes of their update.
QEL_API_REPLAYABLE_CALL(RectangularFacePatternEditXSpacing, s_tracked);
UpdateStatus RectangularFacePatternEditXSpacing(int interaction, int pattern, double spacing,
                                                ResultType* result)
{
    // The X direction reference must exist before the solver edit runs.
    return EditSpacing<RectangularFacePattern>(
        s_RectangularFacePatternEditXSpacing, interaction, pattern, spacing, result,
        &RectangularFacePattern::GetXDirectionReference,
        [](Interaction* target, RectangularFacePattern* found, double value) {
            return EditRectangularPatternXSpacing(target, found, value);
        });
}

QEL_API_REPLAYABLE_CALL(RectangularFacePatternEditYSpacing, s_tracked);
UpdateStatus RectangularFacePatternEditYSpacing(int interaction, int pattern, double spacing,
                                                ResultType* result)
{
    // The Y direction reference is required here, mirroring the X edit.
    return EditSpacing<RectangularFacePattern>(
        s_RectangularFacePatternEditYSpacing, interaction, pattern, spacing, result,
        &RectangularFacePattern::GetYDirectionReference,
        [](Interaction* target, RectangularFacePattern* found, double value) {
            return EditRectangularPatternYSpacing(target, found, value);
        });
}

QEL_API_REPLAYABLE_CALL(CircularFacePatternGetSpacing, s_query);
double CircularFacePatternGetSpacing(int interaction, int pattern, ResultType* result)
{
    return ReadPattern<CircularFacePattern, double>(
        s_CircularFacePatternGetSpacing, interaction, pattern, result,
        [](CircularFacePattern* found) { return found->GetSpacing(); });
}

// Returns 0 when there is no axis; CircularFacePatternEditSpacing requires this axis reference.
QEL_API_REPLAYABLE_CALL(CircularFacePatternGetAxisReference, s_query);
int CircularFacePatternGetAxisReference(int interaction, int pattern, ResultType* result)
{
    return ReadReference<CircularFacePattern>(
        s_CircularFacePatternGetAxisReference, interaction, pattern, result,
        [](CircularFacePattern* found) { return found->GetAxisReference(); });
}

QEL_API_REPLAYABLE_CALL(CircularFacePatternGetIsClosed, s_query);
bool CircularFacePatternGetIsClosed(int interaction, int pattern, ResultType* result)
{
    return ReadPattern<CircularFacePattern, bool>(
        s_CircularFacePatternGetIsClosed, interaction, pattern, result,
        [](CircularFacePattern* found) { return found->GetIsClosed(); });
}

QEL_API_REPLAYABLE_CALL(CircularFacePatternEditSpacing, s_tracked);
UpdateStatus CircularFacePatternEditSpacing(int interaction, int pattern, double spacing,
                                            ResultType* result)
{
    // A circular pattern without an axis reference fails before EditCircularPatternSpacing runs.
    return EditSpacing<CircularFacePattern>(
        s_CircularFacePatternEditSpacing, interaction, pattern, spacing, result,
        &CircularFacePattern::GetAxisReference,
        [](Interaction* target, CircularFacePattern* found, double value) {
            return EditCircularPatternSpacing(target, found, value);
        });
}

}  // namespace QEL
