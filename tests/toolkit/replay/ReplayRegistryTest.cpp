// The replay registry and the unpackers: exported calls registered at load under their
// exact names, replayed from recorded values with outputs and return values captured.
#include "core/frame/ApiCallTable.h"
#include "replay/ReplayRegistry.h"
#include "replay/ReplayUnpackers.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace QEL {

// Stand-ins for exported calls, with the signatures of real ones.
namespace {
int s_calls = 0;
int s_lastInteraction = 0;
}  // namespace

// Writes every output from the seed face and sets a failing result while returning true, so a test
// can tell each output and the return value apart: with interaction 7 and seed face 11, sameSide
// ends as {11, 12}, otherSide as {111} and the thickness as 2.5.
bool ReplayProbeFindClusterOfShell(int interaction, int seedFace, Array<int>& sameSide,
                                   Array<int>& otherSide, double* thickness, ResultType* result)
{
    // SetUp zeroes this count before each test, so a test that expects a refusal or a missed name
    // can check that no probe ran.
    ++s_calls;
    s_lastInteraction = interaction;
    // Emptied first so each array holds only what this call adds, whatever it held on entry.
    sameSide.RemoveAll();
    sameSide.Add(seedFace);
    sameSide.Add(seedFace + 1);
    otherSide.RemoveAll();
    otherSide.Add(seedFace + 100);
    if (thickness != nullptr)
        *thickness = 2.5;
    // A failing result next to a true return shows that the result output is captured apart from
    // the return value.
    if (result != nullptr)
        *result = ResultTypeFail;
    return true;
}

// Stores the interaction negated when exact is false, so a test can see that both arguments
// arrived: replaying (3, false) leaves -3.
void ReplayProbeSetExactDragging(int interaction, bool exact, ResultType* result)
{
    ++s_calls;
    s_lastInteraction = exact ? interaction : -interaction;
    if (result != nullptr)
        *result = ResultTypeOk;
}

// Its only parameter is the result pointer, so its recorded list must hold exactly one value; an
// empty list is refused.
void ReplayProbeReset(ResultType* result)
{
    ++s_calls;
    if (result != nullptr)
        *result = ResultTypeOk;
}

UpdateStatus ReplayProbeDragStep(int interaction, double* position, ResultType* result)
{
    ++s_calls;
    s_lastInteraction = interaction;
    if (result != nullptr)
        *result = ResultTypeOk;
    // Only the third double behind the pointer decides: a triple (1, 2, 3) gives UpdateApplied,
    // while a single recorded 3 sits at position[0] and gives UpdateSolveFailed.
    return position != nullptr && position[2] == 3 ? UpdateApplied : UpdateSolveFailed;
}

namespace {
// Non-zero entries, so a returned pointer's contents can be checked; only the first three, 1, 2
// and 3, come back, as a double triple.
double s_profile[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 1}};
}  // namespace

double* ReplayProbeGetProfileXform(int, int feature, ResultType*)
{
    ++s_calls;
    // Feature 0 returns null, so both ways of storing a pointer result can be tested.
    return feature != 0 ? &s_profile[0][0] : nullptr;
}

const char* ReplayProbeGetIdentifier(int, int relation, ResultType*)
{
    ++s_calls;
    // Relation 0 returns a null string, so a null string result can be told from a stored one.
    return relation != 0 ? "hinge" : nullptr;
}

// Writes only through the pointers it is given; when hasRadius, radius and hasMinor arrive null,
// only minor receives its value, 1.
bool ReplayProbePreviewRadius(int, int, bool* hasRadius, double* radius, bool* hasMinor,
                              double* minor, ResultType*)
{
    ++s_calls;
    if (hasRadius != nullptr)
        *hasRadius = true;
    if (radius != nullptr)
        *radius = 4;
    if (hasMinor != nullptr)
        *hasMinor = false;
    if (minor != nullptr)
        *minor = 1;
    return true;
}

void ReplayProbeGetTransform(int, int, double matrix[4][4], ResultType*)
{
    ++s_calls;
    // There is no null check, so the recorded transform must arrive as a real 4x4 buffer; the test
    // looks for 42 at [0][3].
    matrix[0][3] = 42;
}

// Each registration files the adapter under the function's exact name; the check against the call
// table skips names that begin with ReplayProbe.
QEL_REGISTER_REPLAY_FUNCTION(ReplayProbeFindClusterOfShell);
QEL_REGISTER_REPLAY_FUNCTION(ReplayProbeSetExactDragging);
QEL_REGISTER_REPLAY_FUNCTION(ReplayProbeReset);
QEL_REGISTER_REPLAY_FUNCTION(ReplayProbeDragStep);
QEL_REGISTER_REPLAY_FUNCTION(ReplayProbeGetProfileXform);
QEL_REGISTER_REPLAY_FUNCTION(ReplayProbeGetIdentifier);
QEL_REGISTER_REPLAY_FUNCTION(ReplayProbePreviewRadius);
QEL_REGISTER_REPLAY_FUNCTION(ReplayProbeGetTransform);

namespace {

// Input unless told otherwise; Output turns the value into an output.
ReplayValue Int(int value, ReplayDirection direction = ReplayDirectionInput)
{
    ReplayValue v;
    v.SetInt(value).SetDirection(direction);
    return v;
}

ReplayValue Output(ReplayValue value)
{
    // The kind stays, so the adapter still knows which buffer type to pass for the output.
    value.Clear();  // as the engine empties a recorded output before the call
    value.SetDirection(ReplayDirectionOutput);
    return value;
}

ReplayValue Null(ReplayValueKind kind)
{
    ReplayValue v;
    // The kind is kept so the type check still passes while the adapter passes a null pointer.
    v.SetKind(kind);
    v.SetNull(true);
    return v;
}

ReplayValue Triple(double x, double y, double z)
{
    const double values[3] = {x, y, z};
    return ReplayValue().SetDoubleTriple(values);
}

// Matches the six parameters of ReplayProbeFindClusterOfShell: two input ints, outputs for both
// tag arrays, the thickness as a double triple and the result as an int.
std::vector<ReplayValue> FindClusterArguments()
{
    return {Int(7),
            Int(11),
            Output(ReplayValue().SetTagArray(Array<int>())),
            Output(ReplayValue().SetTagArray(Array<int>())),
            Output(Triple(0, 0, 0)),
            Output(Int(0))};
}

class ReplayRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { s_calls = 0; }

    // Calls the named function and expects the recorded list to be refused with the text.
    void ExpectRefused(const char* name, std::vector<ReplayValue> arguments,
                       const std::string& text)
    {
        // Kept so the test can show that a refusal leaves the recorded values untouched.
        std::vector<ReplayValue> before = arguments;
        ReplayValue returnValue;
        try {
            CallReplayFunction(name, arguments, &returnValue);
            // Reached only when nothing is thrown; an exception other than std::invalid_argument
            // escapes and fails the test.
            ADD_FAILURE() << name << ": no exception, expected " << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), text) << name;
        }
        // A count of zero proves the list was refused before the probe ran.
        EXPECT_EQ(s_calls, 0) << name;
        EXPECT_EQ(arguments, before) << name;
    }
};

TEST_F(ReplayRegistryTest, RegisteredFunctionReplaysWithOutputsAndReturnValue)
{
    std::vector<ReplayValue> arguments = FindClusterArguments();
    ReplayValue returnValue;
    ASSERT_TRUE(CallReplayFunction("ReplayProbeFindClusterOfShell", arguments, &returnValue));
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(s_lastInteraction, 7);
    EXPECT_EQ(GetArrayVector(arguments[2].GetTagArray()), (std::vector<int>{11, 12}));
    EXPECT_EQ(arguments[2].GetKind(), ReplayValueKindTagArray);
    EXPECT_EQ(arguments[2].GetDirection(), ReplayDirectionOutput);
    EXPECT_EQ(GetArrayVector(arguments[3].GetTagArray()), (std::vector<int>{111}));
    // The thickness is read back through the double pointer of the triple it was recorded in.
    EXPECT_EQ(arguments[4].GetDoublePointer()[0], 2.5);
    EXPECT_EQ(arguments[5].GetInt(), ResultTypeFail);
    EXPECT_EQ(returnValue.GetKind(), ReplayValueKindBool);
    EXPECT_TRUE(returnValue.GetBool());
    // Unlike the arguments, the return value carries no direction.
    EXPECT_EQ(returnValue.GetDirection(), ReplayDirectionUnset);
}

TEST_F(ReplayRegistryTest, OnlyTheExactNameFindsTheFunction)
{
    // Changed case, a trailing space, a prefix and an unknown name all miss, so the lookup matches
    // only exact names.
    for (const char* name : {"replayprobefindclusterofshell", "ReplayProbeFindClusterOfShell ",
                             "ReplayProbe", "NoSuchCall"}) {
        std::vector<ReplayValue> arguments = FindClusterArguments();
        const std::vector<ReplayValue> before = arguments;
        // Preset so the test can show that a miss leaves the return value alone.
        ReplayValue returnValue = ReplayValue().SetString("untouched");
        EXPECT_FALSE(CallReplayFunction(name, arguments, &returnValue)) << name;
        EXPECT_EQ(arguments, before) << name;
        EXPECT_EQ(returnValue, ReplayValue().SetString("untouched")) << name;
    }
    EXPECT_EQ(s_calls, 0);
}

TEST_F(ReplayRegistryTest, RecordedValuesThatDoNotFitAreRefusedBeforeTheCall)
{
    std::vector<ReplayValue> shorter = FindClusterArguments();
    // One value short of six, and below one value over; both are refused on the count.
    shorter.pop_back();
    ExpectRefused("ReplayProbeFindClusterOfShell", shorter, "Unexpected number of arguments");
    std::vector<ReplayValue> longer = FindClusterArguments();
    longer.push_back(Int(0));
    ExpectRefused("ReplayProbeFindClusterOfShell", longer, "Unexpected number of arguments");
    // The second parameter is a bool, so an int recorded there is refused on its type.
    ExpectRefused("ReplayProbeSetExactDragging", {Int(1), Int(1), Int(0)},
                  "Replay argument not expected type");
    // The second parameter is a double pointer, so an int there is refused.
    ExpectRefused("ReplayProbeDragStep", {Int(1), Int(1), Int(0)},
                  "Expected double* replay argument");
    ExpectRefused("ReplayProbeReset", {}, "Unexpected number of arguments");
}

TEST_F(ReplayRegistryTest, NullRecordedPointersPassNullPointers)
{
    // Null values of the right kinds for the three flag and radius pointers and for the result;
    // only the minor slot carries a buffer.
    std::vector<ReplayValue> arguments = {Int(1),
                                          Int(2),
                                          Null(ReplayValueKindBool),
                                          Null(ReplayValueKindDoubleTriple),
                                          Null(ReplayValueKindBool),
                                          Output(Triple(0, 0, 0)),
                                          Null(ReplayValueKindInt)};
    ReplayValue returnValue;
    ASSERT_TRUE(CallReplayFunction("ReplayProbePreviewRadius", arguments, &returnValue));
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(arguments[5].GetDoublePointer()[0], 1);
    EXPECT_TRUE(arguments[2].IsNull());

    // The result pointer itself may be null.
    std::vector<ReplayValue> reset = {Null(ReplayValueKindInt)};
    ASSERT_TRUE(CallReplayFunction("ReplayProbeReset", reset, &returnValue));
    EXPECT_EQ(s_calls, 2);
    // A call with no return value leaves the kind as None.
    EXPECT_EQ(returnValue.GetKind(), ReplayValueKindNone);
}

TEST_F(ReplayRegistryTest, DoublePointerTakesASingleDoubleOrATriple)
{
    ReplayValue returnValue;
    std::vector<ReplayValue> triple = {Int(1), Triple(1, 2, 3), Int(0)};
    ASSERT_TRUE(CallReplayFunction("ReplayProbeDragStep", triple, &returnValue));
    EXPECT_EQ(returnValue.GetKind(),
              ReplayValueKindInt);  // an enumeration result travels as an int
    EXPECT_EQ(returnValue.GetInt(), UpdateApplied);
    std::vector<ReplayValue> single = {Int(1), ReplayValue().SetDouble(3), Int(0)};
    ASSERT_TRUE(CallReplayFunction("ReplayProbeDragStep", single, &returnValue));
    EXPECT_EQ(returnValue.GetInt(), UpdateSolveFailed);  // the two doubles behind it are zero
}

TEST_F(ReplayRegistryTest, PointerResultsAreStoredAsValuesOrNullValues)
{
    ReplayValue returnValue;
    // Feature 5 is non-zero, so the probe returns the fixed matrix.
    std::vector<ReplayValue> arguments = {Int(1), Int(5), Int(0)};
    ASSERT_TRUE(CallReplayFunction("ReplayProbeGetProfileXform", arguments, &returnValue));
    EXPECT_EQ(returnValue, Triple(1, 2, 3));
    // Feature 0 gives a null pointer, stored as a null value that keeps the double triple kind.
    arguments = {Int(1), Int(0), Int(0)};
    ASSERT_TRUE(CallReplayFunction("ReplayProbeGetProfileXform", arguments, &returnValue));
    EXPECT_EQ(returnValue.GetKind(), ReplayValueKindDoubleTriple);
    EXPECT_TRUE(returnValue.IsNull());

    arguments = {Int(1), Int(3), Int(0)};
    ASSERT_TRUE(CallReplayFunction("ReplayProbeGetIdentifier", arguments, &returnValue));
    EXPECT_STREQ(returnValue.GetString(), "hinge");
    // A null string keeps the string kind and reads back as nullptr.
    arguments = {Int(1), Int(0), Int(0)};
    ASSERT_TRUE(CallReplayFunction("ReplayProbeGetIdentifier", arguments, &returnValue));
    EXPECT_EQ(returnValue.GetKind(), ReplayValueKindString);
    EXPECT_EQ(returnValue.GetString(), nullptr);
}

TEST_F(ReplayRegistryTest, TransformOutputsLandInTheRecordedValue)
{
    // Every other entry must stay as recorded; the probe changes only [0][3].
    double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::vector<ReplayValue> arguments = {Int(1), Int(2), ReplayValue().SetTransform(identity),
                                          Int(0)};
    // Preset to show that the call with no return value resets the kind to None.
    ReplayValue returnValue = ReplayValue().SetInt(9);
    ASSERT_TRUE(CallReplayFunction("ReplayProbeGetTransform", arguments, &returnValue));
    EXPECT_EQ(arguments[2].GetTransform()[0][3], 42);
    EXPECT_EQ(returnValue.GetKind(), ReplayValueKindNone);
}

// The registry and the call table agree in both directions, whichever calls are built in: every
// registered name is a live exported call marked replayable, and every such call is registered.
TEST_F(ReplayRegistryTest, RegisteredNamesAreExactlyTheLiveReplayableCalls)
{
    std::set<std::string> replayable, live;
    for (const ApiCallEntry& entry : GetApiCalls()) {
        live.insert(entry.properties->name);
        if (entry.properties->IsReplayable())
            replayable.insert(entry.properties->name);
    }
    // Stops both loops below from passing on an empty table.
    ASSERT_FALSE(replayable.empty());
    for (const auto& entry : GetReplayFunctionRegistry()) {
        if (entry.first.rfind("ReplayProbe", 0) == 0)
            continue;  // this file's stand-ins
        if (entry.first == "SystemReset")
            continue;  // runs without the call frame, so it has no row
        EXPECT_TRUE(replayable.count(entry.first))
            << entry.first
            << (live.count(entry.first) ? " is a call not marked replayable"
                                        : " is no exported call");
    }
    // This direction catches a call marked replayable that was never registered.
    for (const std::string& name : replayable)
        EXPECT_TRUE(GetReplayFunctionRegistry().count(name))
            << name << " is marked replayable but has no adapter";
}

TEST_F(ReplayRegistryTest, RegisteringANameAgainReplacesItsAdapter)
{
    size_t count = GetReplayFunctionRegistry().size();
    // The name stays and its adapter is replaced, so the registry does not grow.
    RegisterReplayFunction("ReplayProbeReset", &ReplayAdapterFor<&ReplayProbeSetExactDragging>);
    EXPECT_EQ(GetReplayFunctionRegistry().size(), count);
    // The list now has to fit ReplayProbeSetExactDragging's signature of int, bool and result.
    std::vector<ReplayValue> arguments = {Int(3), ReplayValue().SetBool(false), Int(0)};
    // A null return value pointer is accepted.
    EXPECT_TRUE(CallReplayFunction("ReplayProbeReset", arguments, nullptr));
    // -3 shows the new adapter ran, with exact false.
    EXPECT_EQ(s_lastInteraction, -3);
    // Puts the original adapter back so later tests and the check against the call table find
    // ReplayProbeReset as it was.
    RegisterReplayFunction("ReplayProbeReset", &ReplayAdapterFor<&ReplayProbeReset>);
}

}  // namespace
}  // namespace QEL
