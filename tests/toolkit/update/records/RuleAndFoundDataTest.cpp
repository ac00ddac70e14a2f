// Rules and found data: a rule a reference already holds is found again, both save and load
// as their own elements and compare by their own fields, and rollback restores them with the
// found flag of the latest configure left alone.
#include "tests/toolkit/core/persist/savefile/SaveFileFixture.h"

#include "core/rollback/RollbackAction.h"
#include "core/xml/XMLTreeNode.h"
#include "model/relations/Relation.h"
#include "solver/configure/ConfigureFoundData.h"
#include "update/configure/ConfigureRule.h"
#include "update/records/FoundData.h"
#include "update/records/ReferenceRules.h"
#include "update/records/Rule.h"

#include <functional>

namespace QEL {
namespace testing {
namespace {

class RuleAndFoundDataTest : public SaveFileTest {
protected:
    // Each test starts with one reference per block face and a fixed unary relation on the first
    // face. Rules hang on m_faces[1] and later, and found data links to m_relation.
    void SetUp() override
    {
        // The base setup runs first, because the loop and the relation below use m_interaction and
        // m_block.
        SaveFileTest::SetUp();
        // References keep the order Faces returns. The tests index m_faces up to 4, so the block
        // needs at least five faces.
        for (int face : Faces(m_block))
            m_faces.push_back(Reference::Create(m_interaction, face, nullptr));
        m_relation = Relation::CreateUnary(m_interaction, RelationTypeFixed, m_faces[0]);
        // A fatal failure in SetUp stops the test body from running with a null m_relation.
        ASSERT_NE(m_relation, nullptr);
    }

    // The interaction's saved text.
    std::string SavedText()
    {
        // Every call writes the same path, so the text is always that of the interaction at the
        // moment of the call.
        const std::string path = PathOf("text.xml");
        // A failed save is only a non-fatal failure, and the file is read regardless.
        EXPECT_TRUE(m_interaction->SaveToFile(path.c_str()));
        return ReadFile(path);
    }

    // The attribute of the element of that name and id in the saved text; null when absent.
    static std::string AttributeOf(const std::string& text, const char* element, int id,
                                   const char* attribute)
    {
        // The element is matched only with id as its first attribute. For element "Rule" and id 7
        // the search is for <Rule id="id7".
        const size_t at =
            text.find("<" + std::string(element) + " id=\"id" + std::to_string(id) + "\"");
        // Missing elements and missing attributes return distinct marker strings, so a row can
        // expect either one and tell it from an empty value.
        if (at == std::string::npos)
            return "<no element>";
        // The search is cut off at the first '>', so only the start tag is searched and attributes
        // of later elements are never matched.
        const std::string head = text.substr(at, text.find('>', at) - at);
        // The leading space and the =" stop a name from matching the end of a longer one. For
        // example, " type=\"" never matches inside subtype="...".
        const std::string key = std::string(" ") + attribute + "=\"";
        const size_t value = head.find(key);
        if (value == std::string::npos)
            return "<absent>";
        // The value runs from after the opening quote to the next quote, so yDir="0.6" yields 0.6.
        const size_t start = value + key.size();
        return head.substr(start, head.find('"', start) - start);
    }

    // This holds one reference per face of m_block, in the order Faces returns them.
    std::vector<Reference*> m_faces;
    // This is the fixed relation on m_faces[0]. Found-data tests link records to it, and
    // destroying it is part of some tests.
    Relation* m_relation = nullptr;
};

TEST_F(RuleAndFoundDataTest, CreateFindsTheRuleTheReferenceHoldsWithTheSameTypeAndDirection)
{
    // Taken with the checks below, the last two arguments are the found-in-last-configure flag and
    // then the application-defined flag: false and true here.
    Rule* rule = Rule::Create(m_interaction, m_faces[1], RuleTypeTranslateInDir, RuleStateApply,
                              Vec(0, 0, 1), false, true);
    // The state is changed after creation, so the check below shows that the second Create does
    // not reset it.
    rule->SetState(RuleStateRelax);
    // The z direction differs by 1e-9, and the state and both flags differ. The same rule still
    // comes back and keeps its own state and flags.
    EXPECT_EQ(Rule::Create(m_interaction, m_faces[1], RuleTypeTranslateInDir, RuleStateApply,
                           Vec(0, 0, 1 + 1e-9), true, false),
              rule);
    EXPECT_EQ(rule->GetState(), RuleStateRelax);
    EXPECT_FALSE(rule->GetFoundInLastConfigure());
    EXPECT_TRUE(rule->GetApplicationDefined());
    // A direction of (0,1,0) against (0,0,1), or a different type on the same reference, makes a
    // new rule. That gives the count of 3 below.
    Rule* turned = Rule::Create(m_interaction, m_faces[1], RuleTypeTranslateInDir, RuleStateApply,
                                Vec(0, 1, 0), false, false);
    Rule* otherType = Rule::Create(m_interaction, m_faces[1], RuleTypeDoNotMove, RuleStateApply,
                                   Vec(0, 0, 1), false, false);
    EXPECT_NE(turned, rule);
    EXPECT_NE(otherType, rule);
    EXPECT_EQ(GetReferenceRuleCount(m_faces[1]), 3);
    EXPECT_EQ(m_interaction->GetRules().size(), 3u);

    // The rule outlives its reference, with its fields and no reference.
    m_faces[1]->Destroy();
    // Destroying the reference clears the rule's link, but the rule keeps its type and stays in
    // the interaction's list.
    EXPECT_EQ(rule->GetReference(), nullptr);
    EXPECT_EQ(rule->GetRuleType(), RuleTypeTranslateInDir);
    EXPECT_EQ(m_interaction->GetRules().size(), 3u);
}

TEST_F(RuleAndFoundDataTest, RelationAndItsFoundDataPointAtEachOtherUntilEitherGoes)
{
    // Creation links both ways: the relation points to the record and the record points to the
    // relation.
    FoundData* found = FoundData::Create(m_interaction, FoundDataTypeRelation, FoundDataStateApply,
                                         m_relation, 2, true);
    EXPECT_EQ(m_relation->GetFoundData(), found);
    EXPECT_EQ(found->GetQELObject(), m_relation);
    // A second record of the same relation takes the link; the first one lets go of it.
    FoundData* again = FoundData::Create(m_interaction, FoundDataTypeRelation, FoundDataStateApply,
                                         m_relation, 3, true);
    EXPECT_EQ(m_relation->GetFoundData(), again);
    EXPECT_EQ(found->GetQELObject(), nullptr);
    // Destroying the record that already lost the link leaves the relation's link to the newer
    // record untouched.
    found->Destroy();
    EXPECT_EQ(m_relation->GetFoundData(), again);
    // Destroying the linked record clears the relation's link.
    again->Destroy();
    EXPECT_EQ(m_relation->GetFoundData(), nullptr);

    // A record outlives its relation, with no object.
    FoundData* last = FoundData::Create(m_interaction, FoundDataTypeRelation, FoundDataStateRelax,
                                        m_relation, 1, false);
    // Destroying the relation clears the record's object, but the record keeps its state.
    m_relation->Destroy();
    EXPECT_EQ(last->GetQELObject(), nullptr);
    EXPECT_EQ(last->GetState(), FoundDataStateRelax);
}

// Every field that is saved comes back, absent values are left out of the file, and the loaded
// links are made again.
TEST_F(RuleAndFoundDataTest, SaveAndLoadBackEqual)
{
    // Direction (0,0.6,0.8) has length 1. Its y is checked in the saved text and its z after the
    // load.
    Rule* directed = Rule::Create(m_interaction, m_faces[1], RuleTypeTranslateInDir, RuleStateRelax,
                                  Vec(0, 0.6, 0.8), true, false);
    // The flag is set after creation, so the saved wasApplied attribute shows that the setter's
    // value is written.
    directed->SetAppliedInLastConfigure(true);
    // With a zero direction, the xDir attribute is expected to be left out of the file entirely.
    Rule* plain = Rule::Create(m_interaction, m_faces[2], RuleTypeKeepRadius, RuleStateApply, Vec(),
                               false, true);
    Rule* orphan = Rule::Create(m_interaction, m_faces[3], RuleTypeDoNotRotate, RuleStateApply,
                                Vec(), false, false);
    // With its reference destroyed, orphan is saved with referenceRef="null".
    m_faces[3]->Destroy();
    FoundData* relation = FoundData::Create(m_interaction, FoundDataTypeRelation,
                                            FoundDataStateRelax, m_relation, 2, true);
    // The cluster has two faces on one side and one on the other, with thickness 10.0. These are
    // checked as sizes 2 and 1 and thickness 10.0 after the load.
    const ShellClusterData cluster({Faces(m_block)[0], Faces(m_block)[1]}, {Faces(m_block)[2]},
                                   10.0);
    FoundData* shell = FoundData::Create(m_interaction, FoundDataTypeShell, FoundDataStateApply,
                                         cluster, 4, false);
    Relation* gone = Relation::CreateUnary(m_interaction, RelationTypeFixed, m_faces[4]);
    FoundData* withoutRelation = FoundData::Create(m_interaction, FoundDataTypeRelation,
                                                   FoundDataStateApply, gone, 1, false);
    // The relation goes after its record is made, so that record is saved without an objectRef
    // attribute.
    gone->Destroy();

    const std::string text = SavedText();
    // Each row gives the element, the entity id, the attribute name and either the value or a
    // marker from AttributeOf.
    const struct {
        const char* element;
        int id;
        const char* attribute;
        std::string expected;
    } attributes[] = {
        {"Rule", directed->GetEntityId(), "type", "RuleTypeTranslateInDir"},
        {"Rule", directed->GetEntityId(), "state", "RuleStateRelax"},
        {"Rule", directed->GetEntityId(), "referenceRef",
         "id" + std::to_string(m_faces[1]->GetEntityId())},
        {"Rule", directed->GetEntityId(), "yDir", "0.6"},
        {"Rule", directed->GetEntityId(), "wasApplied", "true"},
        {"Rule", plain->GetEntityId(), "xDir", "<absent>"},
        {"Rule", plain->GetEntityId(), "appDefined", "true"},
        {"Rule", orphan->GetEntityId(), "referenceRef", "null"},
        {"FoundData", relation->GetEntityId(), "objectRef",
         "id" + std::to_string(m_relation->GetEntityId())},
        {"FoundData", relation->GetEntityId(), "foundLevel", "2"},
        {"FoundData", shell->GetEntityId(), "type", "FoundDataTypeShell"},
        {"FoundData", withoutRelation->GetEntityId(), "objectRef", "<absent>"},
    };
    // The streamed element and attribute names show which row failed.
    for (const auto& a : attributes)
        EXPECT_EQ(AttributeOf(text, a.element, a.id, a.attribute), a.expected)
            << a.element << " " << a.attribute;

    EXPECT_EQ(SaveLoadCompare(), ResultTypeOk);
    ASSERT_NE(m_loaded, nullptr);
    // Three of each: the orphan rule and the record without a relation are loaded as well.
    ASSERT_EQ(m_loaded->GetRules().size(), 3u);
    ASSERT_EQ(m_loaded->GetFoundData().size(), 3u);
    // Loaded entities are found by the original's entity id, so the checks rely on ids surviving
    // the load.
    auto loaded = [&](TaggedEntity* original) {
        return m_loaded->FindTaggedEntityById(original->GetEntityId());
    };
    auto* loadedDirected = dynamic_cast<Rule*>(loaded(directed));
    ASSERT_NE(loadedDirected, nullptr);
    EXPECT_DOUBLE_EQ(loadedDirected->GetDirection().z, 0.8);
    // The loaded reference holds exactly one rule, so the link is rebuilt from both the rule and
    // the reference.
    EXPECT_EQ(GetReferenceRuleCount(loadedDirected->GetReference()), 1);
    EXPECT_EQ(dynamic_cast<Rule*>(loaded(orphan))->GetReference(), nullptr);
    auto* loadedRelation = dynamic_cast<Relation*>(loaded(m_relation));
    ASSERT_NE(loadedRelation, nullptr);
    // The loaded relation points back at the loaded record, not at the original one.
    EXPECT_EQ(loadedRelation->GetFoundData(), loaded(relation));
    EXPECT_EQ(dynamic_cast<FoundData*>(loaded(withoutRelation))->GetQELObject(), nullptr);
    Array<int> side1, side2;
    double thickness = 0.0;
    dynamic_cast<FoundData*>(loaded(shell))->GetShellData(side1, side2, thickness);
    EXPECT_EQ(side1.GetSize(), 2);
    EXPECT_EQ(side2.GetSize(), 1);
    EXPECT_DOUBLE_EQ(thickness, 10.0);
}

// Each compared field of a loaded rule or found data, changed and put back, is an object
// difference from either side; the level and the thickness are not compared.
TEST_F(RuleAndFoundDataTest, AChangedRuleOrFoundDataDiffers)
{
    // The code takes found data 0 as the relation record and found data 1 as the shell record
    // after the load. The assert on the shell's type guards that order.
    Rule::Create(m_interaction, m_faces[1], RuleTypeTranslateInDir, RuleStateApply, Vec(1, 0, 0),
                 false, false);
    FoundData::Create(m_interaction, FoundDataTypeRelation, FoundDataStateApply, m_relation, 2,
                      false);
    const ShellClusterData cluster({Faces(m_block)[0]}, {Faces(m_block)[1]}, 10.0);
    FoundData::Create(m_interaction, FoundDataTypeShell, FoundDataStateApply, cluster, 1, false);
    ASSERT_EQ(SaveLoadCompare(), ResultTypeOk);
    Rule* rule = m_loaded->GetRules()[0];
    FoundData* relation = m_loaded->GetFoundData()[0];
    FoundData* shell = m_loaded->GetFoundData()[1];
    ASSERT_EQ(shell->GetFoundDataType(), FoundDataTypeShell);

    // Each case changes one field on the loaded side, says whether a difference is expected, and
    // then puts the field back. The level case expects no difference.
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        bool differs;
    } cases[] = {
        {"rule state", [&] { rule->SetState(RuleStateRelax); },
         [&] { rule->SetState(RuleStateApply); }, true},
        {"rule found", [&] { rule->SetFoundInLastConfigure(true); },
         [&] { rule->SetFoundInLastConfigure(false); }, true},
        {"rule applied", [&] { rule->SetAppliedInLastConfigure(true); },
         [&] { rule->SetAppliedInLastConfigure(false); }, true},
        {"found data state", [&] { relation->SetState(FoundDataStateRelax); },
         [&] { relation->SetState(FoundDataStateApply); }, true},
        {"found data flag", [&] { relation->SetFoundInLastConfigure(true); },
         [&] { relation->SetFoundInLastConfigure(false); }, true},
        {"found data level", [&] { relation->SetFoundLevel(7); },
         [&] { relation->SetFoundLevel(2); }, false},
    };
    // Each change is compared in both directions, so a field compared from only one side would
    // fail here.
    for (const auto& c : cases) {
        c.change();
        for (auto sides :
             {std::make_pair(m_interaction, m_loaded), std::make_pair(m_loaded, m_interaction)}) {
            ResultType result = ResultTypeUnknown;
            // Compare returns true for equal, so the expected return is the negation of differs.
            // The result is ObjectDiffers only when they differ.
            EXPECT_EQ(sides.first->Compare(sides.second, false, &result), !c.differs) << c.what;
            EXPECT_EQ(result, c.differs ? ResultTypeObjectDiffers : ResultTypeOk) << c.what;
        }
        // Undoing each change must bring back equality before the next case, so one case cannot
        // carry over into another.
        c.undo();
        EXPECT_TRUE(m_interaction->Compare(m_loaded, false, nullptr)) << c.what << " undone";
    }
    // Clearing the loaded record's object link, which no undo follows, must also be reported as a
    // difference.
    relation->ClearQELObject();
    ResultType result = ResultTypeUnknown;
    EXPECT_FALSE(m_interaction->Compare(m_loaded, false, &result));
    EXPECT_EQ(result, ResultTypeObjectDiffers) << "found data without its relation";
}

TEST_F(RuleAndFoundDataTest, RollbackRestoresAllButTheLatestFoundFlag)
{
    FoundData* found = FoundData::Create(m_interaction, FoundDataTypeRelation, FoundDataStateApply,
                                         m_relation, 2, false);
    Rule* rule = Rule::Create(m_interaction, m_faces[1], RuleTypeKeepRadius, RuleStateApply, Vec(),
                              false, false);
    // The mark is taken after creation, so only the setters below can record changes.
    const int mark = m_interaction->CreateMark();
    std::map<RollableEntity*, RollbackAction*> changes;
    // These setters pass the values already held.
    found->SetState(FoundDataStateApply);
    rule->SetFoundInLastConfigure(false);
    m_interaction->GetChangesAfterMark(mark, changes);
    // Found data's state and the rule's found flag record nothing when the value is unchanged.
    EXPECT_TRUE(changes.empty()) << "unchanged values record nothing";
    // The rule's state setter records a change even though the value does not change.
    rule->SetState(RuleStateApply);
    m_interaction->GetChangesAfterMark(mark, changes);
    EXPECT_EQ(changes.count(rule), 1u) << "a rule's state is recorded even when unchanged";

    found->SetState(FoundDataStateRelax);
    found->SetFoundLevel(5);
    found->SetFoundInLastConfigure(true);
    found->ClearQELObject();
    rule->SetState(RuleStateRelax);
    rule->SetFoundInLastConfigure(true);
    // Rolling back undoes the state, level, object link and rule flag set since the mark.
    m_interaction->RollToMark(mark);
    EXPECT_EQ(found->GetState(), FoundDataStateApply);
    EXPECT_EQ(found->GetFoundLevel(), 2);
    EXPECT_EQ(found->GetQELObject(), m_relation);
    // The found data's flag keeps the true set after the mark. The rule's flag, below, goes back
    // to false.
    EXPECT_TRUE(found->GetFoundInLastConfigure());
    EXPECT_EQ(rule->GetState(), RuleStateApply);
    EXPECT_FALSE(rule->GetFoundInLastConfigure());
}

// A rule or found data naming what the interaction does not hold fails the load, which
// leaves nothing behind.
TEST_F(RuleAndFoundDataTest, UnresolvedLinksFailTheLoad)
{
    // The text is saved once, and each case edits its own copy of it.
    Rule::Create(m_interaction, m_faces[1], RuleTypeKeepRadius, RuleStateApply, Vec(), false,
                 false);
    FoundData::Create(m_interaction, FoundDataTypeRelation, FoundDataStateApply, m_relation, 2,
                      false);
    const std::string saved = SavedText();
    const std::string relationId = "id" + std::to_string(m_relation->GetEntityId());
    // The first case points the rule's reference at the relation's id, an entity of another kind.
    // The second points the found data at id99999, which the test takes as unheld.
    const struct {
        const char* what;
        std::string from, to;
    } cases[] = {
        {"rule on a relation",
         "referenceRef=\"id" + std::to_string(m_faces[1]->GetEntityId()) + "\"",
         "referenceRef=\"" + relationId + "\""},
        {"found data on nothing", "objectRef=\"" + relationId + "\"", "objectRef=\"id99999\""},
    };
    // The kernel entity count taken before the loads must be unchanged after each failed load, and
    // only the fixture's interaction may remain.
    const int before = CountKernelEntities();
    for (const auto& c : cases) {
        std::string text = saved;
        // This assert fails the test if the attribute to replace is not in the text, which would
        // otherwise let the case load unedited text.
        ASSERT_NE(text.find(c.from), std::string::npos) << c.what << "\n" << text;
        ReplaceAll(text, c.from, c.to);
        XMLData data;
        // A failed load is expected to return null.
        EXPECT_EQ(LoadText(text, data), nullptr) << c.what;
        EXPECT_EQ(CountKernelEntities(), before) << c.what;
        EXPECT_EQ(TagManager::GetInteractionCount(), 1) << c.what;
    }
}

// What a configure leaves behind: a rule on its key's reference, a found relation and a found
// shell cluster, each saved, loaded and compared equal; nothing for a record of another kind
// or a key no reference can be had on.
TEST_F(RuleAndFoundDataTest, RulesAndFoundDataOfAConfigureSaveAndLoadBackEqual)
{
    // Face tags serve as keys: faces[2] for the rule and faces[0] and faces[1] for the shell
    // cluster.
    const std::vector<int> faces = Faces(m_block);
    // The rule is built from a configure rule keyed on faces[2]. The test expects it to land on a
    // reference whose entity tag is faces[2].
    Rule* rule = Rule::CreateFromConfigureRule(
        m_interaction, ConfigureRule({faces[2], nullptr}, RuleTypeRelativeAngle, Vec(0, 0, 1)));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetReference()->GetEntityTag(), faces[2]);
    EXPECT_EQ(rule->GetState(), RuleStateRelax);  // the manager did not apply it
    EXPECT_FALSE(rule->GetAppliedInLastConfigure());
    // A rule made this way is marked as found in the last configure but not applied.
    EXPECT_TRUE(rule->GetFoundInLastConfigure());

    FoundData* relation = FoundData::CreateFromConfigureFoundData(
        m_interaction, ConfigureFoundData(ConfigureFoundDataRelation, m_relation, false, 2));
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(relation->GetFoundLevel(), 2);
    // A relation record made from a configure links the relation to itself, just as Create does.
    EXPECT_EQ(m_relation->GetFoundData(), relation);
    FoundData* shell = FoundData::CreateFromConfigureFoundData(
        m_interaction,
        ConfigureFoundData(ConfigureFoundDataShellCluster,
                           ShellClusterData({faces[0]}, {faces[1]}, 2.0), false, false, 1));
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetFoundDataType(), FoundDataTypeShell);

    // The counts are taken now so the checks below can show that the two refused creations added
    // nothing.
    const size_t rules = m_interaction->GetRules().size();
    const size_t found = m_interaction->GetFoundData().size();
    // A tipping point record is of a kind these calls do not keep, so the result is null.
    EXPECT_EQ(FoundData::CreateFromConfigureFoundData(
                  m_interaction, ConfigureFoundData(ConfigureFoundDataTippingPoint,
                                                    TippingPointData(1, 2, false), false, 0)),
              nullptr);
    // Key 0 has no reference to be had, so the result is null.
    EXPECT_EQ(Rule::CreateFromConfigureRule(m_interaction,
                                            ConfigureRule({0, nullptr}, RuleTypeDoNotMove, Vec())),
              nullptr);
    EXPECT_EQ(m_interaction->GetRules().size(), rules);
    EXPECT_EQ(m_interaction->GetFoundData().size(), found);

    // The configure-made rule and found data must survive a save, a load and a compare.
    EXPECT_EQ(SaveLoadCompare(), ResultTypeOk);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
