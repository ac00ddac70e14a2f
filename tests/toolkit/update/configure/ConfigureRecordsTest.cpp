// The configure's records: one face pattern and one rule per type and key, which rules the
// auto-constraint manager is given, and its answers landing in the rules.
#include "ConfigureFixture.h"

namespace QEL {
namespace testing {
namespace {

TEST(ConfigureFoundDataArrayTest, KeepsOnePatternRecordAndMapsOnlyRelaxedShellFaces)
{
    ConfigureFoundDataArray records(nullptr);
    Object* pattern = reinterpret_cast<Object*>(0x10);
    // A second face-pattern record for the same pattern object is refused with -1, even with a
    // different last argument, so the final count is 3, not 4.
    EXPECT_EQ(records.Add(ConfigureFoundData(ConfigureFoundDataFacePattern, pattern, false, 0)), 0);
    EXPECT_EQ(records.Add(ConfigureFoundData(ConfigureFoundDataFacePattern, pattern, false, 3)),
              -1);

    const ShellClusterData active({11, 12}, {21}, 1.0);
    const ShellClusterData relaxed({31}, {41, 42}, 1.0);
    // Shell-cluster records take the next indices, 1 and 2. The third constructor argument is
    // false for the active cluster and true for the relaxed one.
    EXPECT_EQ(
        records.Add(ConfigureFoundData(ConfigureFoundDataShellCluster, active, false, false, 0)),
        1);
    EXPECT_EQ(
        records.Add(ConfigureFoundData(ConfigureFoundDataShellCluster, relaxed, true, false, 0)),
        2);
    // No face of the active cluster maps to a record, whether on its side (11) or its partner side
    // (21).
    EXPECT_EQ(records.FindShellRecordOfFace(11), nullptr);
    EXPECT_EQ(records.FindShellRecordOfFace(21), nullptr);
    // Every face of the relaxed cluster, its side face 31 and partners 41 and 42, maps to the
    // record at index 2.
    for (int face : {31, 41, 42})
        EXPECT_EQ(records.FindShellRecordOfFace(face), &records.GetRecords()[2]) << face;
    EXPECT_EQ(records.GetCount(), 3);
}

TEST(ConfigureRuleArrayTest, HoldsOneRulePerTypeAndKeyAndCountsOnlyRulesForTheManager)
{
    ConfigureRuleArray rules;
    int index = -1;
    EXPECT_TRUE(
        rules.AddRule(ConfigureRule({7, nullptr}, RuleTypeRelativeAngle, Vec(1, 0, 0)), index));
    EXPECT_EQ(index, 0);
    // A second rule with the same key and type is refused. `index` reports the existing rule 0,
    // and that rule keeps the first rule's direction.
    EXPECT_FALSE(
        rules.AddRule(ConfigureRule({7, nullptr}, RuleTypeRelativeAngle, Vec(0, 1, 0)), index));
    EXPECT_EQ(index, 0);
    EXPECT_LT(Distance(rules.GetRule(0)->GetDirection(), Vec(1, 0, 0)), 1e-12);
    // Same key but another type counts as a new rule.
    EXPECT_TRUE(rules.AddRule(ConfigureRule({7, nullptr}, RuleTypeDoNotMove, Vec()), index));
    EXPECT_EQ(index, 1);

    // A rule from the application that was not found this time is not counted for the manager.
    ConfigureRule unreached({8, nullptr}, RuleTypeKeepRadius, Vec());
    unreached.SetFromApplication(true);
    unreached.SetFound(false);
    rules.AddRule(unreached, index);
    rules.AddRule(ConfigureRule({9, nullptr}, RuleTypeTreatAsBlend, Vec()), index);
    // The blend rule on key 9 is not counted either, so only rules 0 and 1 count, giving 2.
    EXPECT_EQ(rules.GetNumRulesToApplyInYSK(), 2);
    // Marking rule 0 applied drops the count to 1; finding rule 2 again raises it back to 2.
    rules.MarkAppliedInYSK(0);
    EXPECT_EQ(rules.GetNumRulesToApplyInYSK(), 1);
    rules.GetRule(2)->SetFound(true);
    EXPECT_EQ(rules.GetNumRulesToApplyInYSK(), 2);

    // A rule the manager has not answered has no answer and is not applied.
    EXPECT_EQ(rules.GetRule(1)->GetRuleReturnValue(), YSK_RULE_NO_ANSWER);
    EXPECT_FALSE(rules.GetRule(1)->IsApplied());
    // Four rules exist, so 4 is one past the last index; it and -1 both give nullptr.
    EXPECT_EQ(rules.GetRule(4), nullptr);
    EXPECT_EQ(rules.GetRule(-1), nullptr);
}

TEST_F(ConfigureTest, TheManagersAnswersLandInTheRules)
{
    const int block = brennik::build::Block(10, 20, 30);
    const int side = BlockFace(block, 1, 0, 0);
    ConfigureRuleArray rules;
    int index = -1;
    rules.AddRule(ConfigureRule({side, nullptr}, RuleTypeDoNotMove, Vec()), index);
    rules.AddRule(ConfigureRule({side, nullptr}, RuleTypeTreatAsBlend, Vec()), index);
    UpdateStatus status = UpdateApplied;
    // The manager's answer for the do-not-move rule is written back into that rule.
    ASSERT_TRUE(AutodefineRules(&rules, Ysk(), &status));
    EXPECT_NE(status, UpdateSolveFailed);
    EXPECT_TRUE(rules.GetRule(0)->IsApplied());
    EXPECT_TRUE(rules.GetRule(0)->GetPassedToYSK());
    // The blend marker is never the manager's.
    EXPECT_EQ(rules.GetRule(1)->GetRuleReturnValue(), YSK_RULE_NO_ANSWER);
    EXPECT_FALSE(rules.GetRule(1)->GetPassedToYSK());
}

}  // namespace
}  // namespace testing
}  // namespace QEL
