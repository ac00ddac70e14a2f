// Face patterns: occurrence bookkeeping, collapse when a defining reference goes, divorcing
// occurrences, relative transforms, validity and the file form.
#include "PatternFixture.h"

#include "model/patterns/FacePattern.h"

#include <cmath>

namespace QEL {
namespace testing {
namespace {

// Pi to a double's precision, used for the expected spacings.
const double s_pi = 3.141592653589793;

class FacePatternTest : public PatternTest {
protected:
    void SetUp() override
    {
        PatternTest::SetUp();
        // All six faces of the fixture's block become references; the tests index them 0 to 5.
        m_faces = FaceReferences(m_block);
        ASSERT_EQ(m_faces.size(), 6u);
        // A line along z through the origin, the axis each circular pattern here turns about.
        m_axis = LineReference(0, 0, 0, 0, 0, 1);
    }
    // The one-face list holding face i, the shape of every occurrence in these tests.
    std::vector<Reference*> One(int i) { return {m_faces[i]}; }
    // A circular pattern of four occurrences, one face each.
    CircularFacePattern* FourAboutTheAxis()
    {
        std::vector<Reference*> seed = One(0);
        // Occurrence 0 is the seed; the loop fills occurrences 1 to 3 with faces 1 to 3.
        CircularFacePattern* pattern =
            CircularFacePattern::CreateClosed(m_interaction, seed, 4, m_axis);
        for (int i = 1; i < 4; ++i) {
            std::vector<Reference*> occurrence = One(i);
            pattern->SetOccurrence(occurrence, i);
        }
        return pattern;
    }

    std::vector<Reference*> m_faces;
    Reference* m_axis = nullptr;
};

Vec Moved(const Xform& xform, Vec p)
{
    xform.TransformPoint(p);
    return p;
}

void ExpectNear(const Vec& a, const Vec& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

TEST_F(FacePatternTest, ClosedPatternSpacingIsAFullTurnOverTheCount)
{
    const struct {
        int count;
        double spacing;
    } cases[] = {{6, 1.0471975511965976}, {4, s_pi / 2}, {1, 0.0}, {0, 0.0}};
    for (const auto& c : cases) {
        std::vector<Reference*> seed = One(0);
        CircularFacePattern* pattern =
            CircularFacePattern::CreateClosed(m_interaction, seed, c.count, m_axis);
        // Exact equality, so the spacing must match to the last bit.
        EXPECT_EQ(pattern->GetSpacing(), c.spacing) << c.count;
        EXPECT_TRUE(pattern->GetIsClosed());
        EXPECT_EQ(pattern->GetOccurrenceCount(), c.count < 1 ? 0 : c.count);
    }
}

TEST_F(FacePatternTest, OccurrencesLinkTheirReferencesAndEmptyWhenOnlyNulls)
{
    CircularFacePattern* pattern = FourAboutTheAxis();
    // Both an occurrence's face and the axis count this pattern among their face patterns.
    EXPECT_EQ(m_faces[1]->GetFacePatternCount(), 1);
    EXPECT_EQ(m_axis->GetFacePatternCount(), 1);
    std::vector<Reference*> nulls = {nullptr, nullptr};
    // A list of only nulls is accepted, makes the occurrence empty and unlinks the face it held.
    EXPECT_TRUE(pattern->SetOccurrence(nulls, 1));
    EXPECT_TRUE(pattern->IsOccurrenceEmpty(1));
    EXPECT_EQ(m_faces[1]->GetFacePatternCount(), 0);
    std::vector<Reference*> none;
    EXPECT_TRUE(pattern->SetOccurrence(none, 2));
    EXPECT_TRUE(pattern->IsOccurrenceEmpty(2));
    // With four occurrences only indices 0 to 3 are accepted.
    EXPECT_FALSE(pattern->SetOccurrence(none, 4));
    EXPECT_FALSE(pattern->SetOccurrence(none, -1));

    // position starts at 7 so the check below shows that a miss writes -1 into it.
    int position = 7;
    std::vector<Reference*> corresponding;
    EXPECT_FALSE(pattern->GetCorrespondingReferences(m_faces[5]->GetEntityTag(), &position,
                                                     corresponding, true));
    EXPECT_EQ(position, -1);
    // For face 3 the answer lists one reference per occurrence, null where an occurrence was
    // emptied above: faces 0 and 3 with nulls at 1 and 2.
    EXPECT_TRUE(pattern->GetCorrespondingReferences(m_faces[3]->GetEntityTag(), &position,
                                                    corresponding, true));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(corresponding, (std::vector<Reference*>{m_faces[0], nullptr, nullptr, m_faces[3]}));
    EXPECT_TRUE(IsValid(pattern));
}

TEST_F(FacePatternTest, RemovingTheAxisLeavesTheFirstOccurrence)
{
    CircularFacePattern* pattern = FourAboutTheAxis();
    // Losing the axis collapses the pattern to its first occurrence: spacing 0, no axis, faces 1
    // to 3 unlinked and face 0 kept.
    m_axis->Destroy();
    EXPECT_EQ(pattern->GetOccurrenceCount(), 1);
    EXPECT_EQ(pattern->GetSpacing(), 0.0);
    EXPECT_EQ(pattern->GetAxisReference(), nullptr);
    EXPECT_EQ(m_faces[0]->GetFacePatternCount(), 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(m_faces[i]->GetFacePatternCount(), 0) << i;
    // Without an axis the spacing can no longer be set.
    EXPECT_FALSE(pattern->SetSpacing(1.0));
    EXPECT_TRUE(IsValid(pattern));
}

TEST_F(FacePatternTest, RemovingADirectionKeepsTheFirstColumnOrRow)
{
    Reference* xDir = LineReference(0, 0, 0, 1, 0, 0);
    Reference* yDir = LineReference(0, 0, 0, 0, 1, 0);
    std::vector<Reference*> seed = One(0);
    // A grid 3 wide and 2 high, spaced 5 along x and 7 along y.
    RectangularFacePattern* grid =
        RectangularFacePattern::Create(m_interaction, seed, 3, 2, 5.0, 7.0, xDir, yDir);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Occurrence numbers run along x first: cell (x, y) is x + 3y, so (2, 1) is 5, and
            // cell number n holds face n.
            std::vector<Reference*> cell = One(grid->GetOccurrenceNum(x, y));
            grid->SetOccurrence(cell, x, y);
        }
    // Indices past either count give -1, and setting such a cell is refused.
    EXPECT_EQ(grid->GetOccurrenceNum(3, 0), -1);
    EXPECT_EQ(grid->GetOccurrenceNum(0, 2), -1);
    std::vector<Reference*> outside = One(0);
    EXPECT_FALSE(grid->SetOccurrence(outside, 0, 2));

    Xform step;
    // From occurrence 1 at (1, 0) to occurrence 5 at (2, 1) is one step on each axis, moving the
    // origin to (5, 7, 0).
    ASSERT_TRUE(grid->GetRelativeTransform(1, 5, step));
    ExpectNear(Moved(step, Vec(0, 0, 0)), Vec(5.0, 7.0, 0));

    // Losing the x direction keeps the first column, cells (0, 0) and (0, 1) holding faces 0 and
    // 3; x count drops to 1 with zero spacing and face 1 is unlinked.
    xDir->Destroy();
    EXPECT_EQ(grid->GetXCount(), 1);
    EXPECT_EQ(grid->GetXSpacing(), 0.0);
    ASSERT_EQ(grid->GetOccurrenceCount(), 2);
    EXPECT_EQ(grid->GetOccurrences()[0], One(0));
    EXPECT_EQ(grid->GetOccurrences()[1], One(3));
    EXPECT_EQ(m_faces[1]->GetFacePatternCount(), 0);
    // Losing y too leaves only the seed cell.
    yDir->Destroy();
    EXPECT_EQ(grid->GetOccurrenceCount(), 1);
    EXPECT_EQ(grid->GetYCount(), 1);
    EXPECT_TRUE(IsValid(grid));

    std::vector<Reference*> first = One(0);
    // An x count of 0 with no x direction becomes a single column: count 1 and spacing 0 despite
    // the 4 given.
    RectangularFacePattern* column = RectangularFacePattern::Create(
        m_interaction, first, 0, 3, 4.0, 1.0, nullptr, LineReference(0, 0, 0, 0, 1, 0));
    EXPECT_EQ(column->GetXCount(), 1);
    EXPECT_EQ(column->GetXSpacing(), 0.0);
    EXPECT_EQ(column->GetOccurrenceCount(), 3);
}

TEST_F(FacePatternTest, CircularRelativeTransformTurnsAboutTheAxisAndNeedsOne)
{
    CircularFacePattern* pattern = FourAboutTheAxis();
    Xform turn;
    ASSERT_TRUE(pattern->GetRelativeTransform(0, 1, turn));
    // A quarter turn about z: (1, 0, 3) goes to (0, 1, 3), its height unchanged.
    ExpectNear(Moved(turn, Vec(1, 0, 3)), Vec(0, 1, 3));
    // From occurrence 3 to 1 is two steps, a half turn, sending (1, 0, 0) to (-1, 0, 0).
    ASSERT_TRUE(pattern->GetRelativeTransform(3, 1, turn));
    ExpectNear(Moved(turn, Vec(1, 0, 0)), Vec(-1, 0, 0));
    // Index 4 is outside the four occurrences.
    EXPECT_FALSE(pattern->GetRelativeTransform(0, 4, turn));

    std::vector<Reference*> seed = One(0);
    CircularFacePattern* axisless =
        CircularFacePattern::CreateOpen(m_interaction, seed, 2, 0.5, nullptr);
    // With no axis there is nothing to turn about, so no transform is given.
    EXPECT_FALSE(axisless->GetRelativeTransform(0, 1, turn));
}

class UserDefinedPatternTest : public FacePatternTest {
protected:
    void SetUp() override
    {
        FacePatternTest::SetUp();
        // T1 moves by 10 along x; T2 turns about the vertical line through (1, 2, 0).
        m_t1.SetToTranslation(Vec(10, 0, 0));
        m_t2.SetRotationAboutAxis(Vec(1, 2, 0), Vec(0, 0, 1), 1.0, 0.0);
        std::vector<Reference*> seed = One(0);
        m_pattern = UserDefinedFacePattern::Create(m_interaction, seed);
        std::vector<Reference*> second = One(1);
        std::vector<Reference*> third = One(2);
        // Occurrences 1 and 2 are placed by T1 and T2 relative to the seed.
        ASSERT_TRUE(m_pattern->AddOccurrence(second, m_t1));
        ASSERT_TRUE(m_pattern->AddOccurrence(third, m_t2));
    }
    Xform m_t1;
    Xform m_t2;
    UserDefinedFacePattern* m_pattern = nullptr;
};

TEST_F(UserDefinedPatternTest, LosingTheSeedRebasesTheRestOnTheNextOccurrence)
{
    m_faces[0]->Destroy();
    ASSERT_EQ(m_pattern->GetOccurrenceCount(), 2);
    EXPECT_TRUE(m_pattern->GetOccurrenceXform(0)->IsIdentity());
    // The third copy is now placed relative to the second: T2 after the inverse of T1.
    const Vec p(3, 4, 5);
    ExpectNear(Moved(*m_pattern->GetOccurrenceXform(1), p),
               Moved(m_t2, Moved(m_t1.GetInverse(), p)));
    // T1's inverse takes (10, 0, 0) to the origin, so the rebased transform sends it where T2
    // sends the origin.
    ExpectNear(Moved(*m_pattern->GetOccurrenceXform(1), Vec(10, 0, 0)), Moved(m_t2, Vec(0, 0, 0)));
    // The old second occurrence, face 1, is now the first.
    EXPECT_EQ(*m_pattern->GetOccurrenceRefs(0), One(1));
    // Only two occurrences remain, so index 2 gives no transform.
    EXPECT_EQ(m_pattern->GetOccurrenceXform(2), nullptr);
    EXPECT_TRUE(IsValid(m_pattern));
}

TEST_F(UserDefinedPatternTest, DivorceAndAddRefuseWhatDoesNotFit)
{
    // With three occurrences, 3 and -1 are out of range.
    EXPECT_EQ(m_pattern->DivorceOccurrence(3), ResultTypeBadArgument);
    EXPECT_EQ(m_pattern->DivorceOccurrence(-1), ResultTypeBadArgument);
    std::vector<Reference*> two = {m_faces[3], m_faces[4]};
    // The seed holds one face, so an occurrence of two faces is refused and the count stays 3.
    EXPECT_FALSE(m_pattern->AddOccurrence(two, m_t1));
    EXPECT_EQ(m_pattern->GetOccurrenceCount(), 3);
    EXPECT_EQ(m_pattern->DivorceOccurrence(1), ResultTypeOk);
    EXPECT_EQ(m_faces[1]->GetFacePatternCount(), 0);
    Xform relative;
    // After occurrence 1 is divorced, the former third one is at index 1 and still sits at T2 from
    // the seed.
    ASSERT_TRUE(m_pattern->GetRelativeTransform(0, 1, relative));
    EXPECT_TRUE(AreXformsEqual(relative, m_t2));
}

TEST_F(UserDefinedPatternTest, RollbackTakesBackADivorce)
{
    const int mark = m_interaction->CreateMark();
    ASSERT_EQ(m_pattern->DivorceOccurrence(0), ResultTypeOk);
    // Rolling back restores the divorced seed, with the second occurrence placed by T1 as before.
    m_interaction->RollToMark(mark);
    ASSERT_EQ(m_pattern->GetOccurrenceCount(), 3);
    EXPECT_TRUE(AreXformsEqual(*m_pattern->GetOccurrenceXform(1), m_t1));
}

TEST_F(FacePatternTest, SpoiltPatternsReportTheirBadPointers)
{
    // Circular patterns have spoiled kinds 0 and 1, rectangular ones 0 to 2; circular kind 2 gives
    // null.
    std::vector<FacePattern*> spoilt = {CircularFacePattern::CreateInvalid(m_interaction, 0),
                                        CircularFacePattern::CreateInvalid(m_interaction, 1),
                                        RectangularFacePattern::CreateInvalid(m_interaction, 0),
                                        RectangularFacePattern::CreateInvalid(m_interaction, 1),
                                        RectangularFacePattern::CreateInvalid(m_interaction, 2),
                                        UserDefinedFacePattern::CreateInvalid(m_interaction)};
    EXPECT_EQ(CircularFacePattern::CreateInvalid(m_interaction, 2), nullptr);
    for (FacePattern* pattern : spoilt) {
        std::vector<TaggedEntity*> bad;
        std::vector<InvalidityType> codes;
        // Each spoiled pattern reports exactly one BadPointer code.
        EXPECT_FALSE(pattern->CheckValidity(bad, codes));
        EXPECT_EQ(codes, std::vector<InvalidityType>{InvalidityTypeBadPointer});
    }
    for (FacePattern* pattern : spoilt) {
        // Each class has its own DestroyInvalid, so the pattern's dynamic type picks which one is
        // called.
        if (auto* circular = dynamic_cast<CircularFacePattern*>(pattern))
            circular->DestroyInvalid();
        else if (auto* grid = dynamic_cast<RectangularFacePattern*>(pattern))
            grid->DestroyInvalid();
        else
            static_cast<UserDefinedFacePattern*>(pattern)->DestroyInvalid();
    }
}

// ---- File form ---------------------------------------------------------------------------

class FacePatternFileTest : public UserDefinedPatternTest {};

TEST_F(FacePatternFileTest, EveryKindLoadsBackEqual)
{
    // Three patterns are saved: this rigid circular one, the two-cell grid below and the fixture's
    // user-defined one.
    FourAboutTheAxis()->SetRigidOccurrences(true);
    // The seed's second entry is null, so a seed with a null slot is written and read too.
    std::vector<Reference*> seed = {m_faces[0], nullptr};
    RectangularFacePattern::Create(m_interaction, seed, 2, 1, 2.5, 0.0,
                                   LineReference(0, 0, 0, 1, 0, 0), nullptr);
    EXPECT_TRUE(RoundTripsEqual());
    ASSERT_NE(m_loaded, nullptr);
    EXPECT_EQ(m_loaded->GetFacePatterns().size(), 3u);
    // A change of one transform is seen by the comparison.
    m_pattern->SetOccurrenceXform(2, m_t1);
    ResultType result = ResultTypeUnknown;
    EXPECT_FALSE(m_interaction->Compare(m_loaded, false, &result));
}

TEST_F(FacePatternFileTest, PatternCollapsedByItsAxisLoadsBackEqual)
{
    FourAboutTheAxis();
    // The pattern collapsed to one occurrence with no axis must save and load as it stands.
    m_axis->Destroy();
    EXPECT_TRUE(RoundTripsEqual());
}

// Inserts the text before the first occurrence of what after the element of the class.
std::string InsertIn(std::string text, const char* element, const char* what, const char* insert)
{
    // If element is absent the first find gives npos and the second finds nothing from there, so
    // the text comes back unchanged; likewise when what is absent.
    const size_t at = text.find(what, text.find(element));
    if (at != std::string::npos)
        text.insert(at, insert);
    return text;
}

TEST_F(FacePatternFileTest, BrokenElementsFailTheLoad)
{
    FourAboutTheAxis();
    // Each case edits a fresh copy of the same saved text, so the cases stay independent.
    const std::string saved = SavedText();
    auto replaced = [&saved](const char* from, const char* to) {
        std::string text = saved;
        ReplaceFirst(text, from, to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"negative count", replaced("occcurrenceCount=\"3\"", "occcurrenceCount=\"-1\"")},
        {"huge count", replaced("occurrenceCount=\"4\"", "occurrenceCount=\"2000000000\"")},
        {"more occurrences claimed than held",
         replaced("occurrenceCount=\"4\"", "occurrenceCount=\"5\"")},
        {"several copies without their axis", replaced("axisRef=\"id", "axisRef=\"null\" was=\"")},
        {"an axis that is no reference", replaced("axisRef=\"id", "axisRef=\"id1000")},
        {"a seed longer than its copies",
         InsertIn(saved, "<UserDefinedFacePattern", "<OccRef", "<OccRef referenceRef=\"null\"/>")},
    };
    for (const auto& c : cases) {
        // Every broken text must make the load return null.
        EXPECT_EQ(Load(c.text), nullptr) << c.what;
        m_loaded = nullptr;
    }
}

TEST_F(FacePatternFileTest, GridWithAnUnreadableFirstCellFailsWhole)
{
    std::vector<Reference*> seed = One(0);
    RectangularFacePattern* grid = RectangularFacePattern::Create(
        m_interaction, seed, 2, 1, 1.0, 0.0, LineReference(0, 0, 0, 1, 0, 0), nullptr);
    std::vector<Reference*> second = One(1);
    grid->SetOccurrence(second, 1, 0);
    std::string text = SavedText();
    const size_t at = text.find("xIndex=\"0\"", text.find("<RectangularFacePattern"));
    ASSERT_NE(at, std::string::npos);
    // The first cell's xIndex="0" (ten characters) becomes 9, outside a grid two wide, and the
    // whole load fails rather than dropping that cell.
    text.replace(at, 10, "xIndex=\"9\"");
    EXPECT_EQ(Load(text), nullptr);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
