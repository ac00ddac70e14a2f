// Replacing faces again and again in one body, as the steps of a drag do: a shell made for an
// earlier step is brought up to date instead of made anew once nothing else holds it, so each
// result must hold exactly the faces a fresh build would, in the same places, and no shape a
// caller still holds may change.
#include "engine/ReshapeRebuild.h"
#include "engine/ShellReuse.h"
#include "fixtures/EngineFixtures.h"

#include <gtest/gtest.h>
#include <hxr_test.h>
#include <BRepBuilderAPI_Copy.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <initializer_list>
#include <utility>
#include <vector>

namespace hxr::engine {
namespace {

using fixtures::Box;
using fixtures::FacesOf;
using fixtures::HolePlate;
using fixtures::PlanarFace;

TopoDS_Shape ShellOf(const TopoDS_Shape& body)
{
    return TopExp_Explorer(body, TopAbs_SHELL).Current();
}

TopoDS_Face CopyOf(const TopoDS_Shape& face)
{
    return TopoDS::Face(BRepBuilderAPI_Copy(face).Shape());
}

// The body's faces, in its order, with the pairs' first faces replaced by their second.
std::vector<TopoDS_Shape> Expected(const TopoDS_Shape& body,
                                   const std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>& pairs)
{
    std::vector<TopoDS_Shape> faces = FacesOf(body);
    for (TopoDS_Shape& face : faces)
        for (const auto& pair : pairs)
            if (face.IsSame(pair.first))
                face = pair.second;
    return faces;
}

TopoDS_Shape Replaced(const TopoDS_Shape& body,
                      const std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>& pairs)
{
    TopTools_DataMapOfShapeShape map;
    for (const auto& pair : pairs)
        map.Bind(pair.first, pair.second);
    return ReplaceFaces(body, map);
}

void ExpectFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces)
{
    const std::vector<TopoDS_Shape> held = FacesOf(body);
    ASSERT_EQ(held.size(), faces.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_TRUE(held[i].IsEqual(faces[i])) << "face " << i;
}

// A reused shell carries the flags of one made anew.
void ExpectSameFlags(const TopoDS_Shape& reused, const TopoDS_Shape& made)
{
    const TopoDS_Shape a = ShellOf(reused);
    const TopoDS_Shape b = ShellOf(made);
    EXPECT_EQ(a.Free(), b.Free());
    EXPECT_EQ(a.Modified(), b.Modified());
    EXPECT_EQ(a.Checked(), b.Checked());
    EXPECT_EQ(a.Closed(), b.Closed());
    EXPECT_EQ(a.Orientable(), b.Orientable());
    EXPECT_EQ(a.Locked(), b.Locked());
    EXPECT_EQ(a.Convex(), b.Convex());
    EXPECT_EQ(a.Orientation(), b.Orientation());
}

// Steps that start again from the same body: a shell is reused only once its result is let go,
// and a result still held keeps its faces through later steps.
TEST(ShellReuse, StepsFromOneBodyReuseOnlyShellsNothingHolds)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const TopoDS_Face side = PlanarFace(block, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0));
    const auto blockFaces = FacesOf(block);

    TopoDS_Shape first = Replaced(block, {{top, CopyOf(top)}});
    const auto firstFaces = FacesOf(first);
    const TopoDS_TShape* firstShell = ShellOf(first).TShape().get();
    const auto secondPairs = std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>{
        {top, CopyOf(top)}, {side, CopyOf(side)}};
    const TopoDS_Shape second = Replaced(block, secondPairs);
    ExpectFaces(second, Expected(block, secondPairs));
    ExpectFaces(first, firstFaces);
    EXPECT_NE(ShellOf(second).TShape().get(), firstShell);

    // The first result let go: its shell takes the next step's faces, side put back as it was.
    first = TopoDS_Shape();
    const auto thirdPairs = std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>{{top, CopyOf(top)}};
    const TopoDS_Shape third = Replaced(block, thirdPairs);
    ExpectFaces(third, Expected(block, thirdPairs));
    EXPECT_EQ(ShellOf(third).TShape().get(), firstShell);
    ExpectSameFlags(third, second);
    ExpectFaces(second, Expected(block, secondPairs));

    // A face where the kept shells do not differ: made anew, and right.
    const TopoDS_Face bottom = PlanarFace(block, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
    const auto fourthPairs =
        std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>{{bottom, CopyOf(bottom)}};
    const TopoDS_Shape fourth = Replaced(block, fourthPairs);
    ExpectFaces(fourth, Expected(block, fourthPairs));
    ExpectFaces(third, Expected(block, thirdPairs));
    ExpectFaces(block, blockFaces);
}

// Steps that each start from the last result: the shell the last result was made from is reused
// once nothing holds it, and the last result keeps its faces.
TEST(ShellReuse, StepsFromTheLastResultReuseTheShellItWasMadeFrom)
{
    TopoDS_Shape start = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(start, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const TopoDS_TShape* startShell = ShellOf(start).TShape().get();
    const TopoDS_Face one = CopyOf(top);
    const TopoDS_Shape first = Replaced(start, {{top, one}});
    const auto firstFaces = FacesOf(first);

    // The body it started from still held: made anew.
    const TopoDS_Face two = CopyOf(top);
    TopoDS_Shape second = Replaced(first, {{one, two}});
    ExpectFaces(second, Expected(first, {{one, two}}));
    EXPECT_NE(ShellOf(second).TShape().get(), startShell);

    // Let go of it: its shell takes the step's faces.
    const TopoDS_Face three = CopyOf(top);
    start = TopoDS_Shape();
    const TopoDS_Shape third = Replaced(first, {{one, three}});
    ExpectFaces(third, Expected(first, {{one, three}}));
    EXPECT_EQ(ShellOf(third).TShape().get(), startShell);
    ExpectFaces(second, Expected(first, {{one, two}}));
    ExpectFaces(first, firstFaces);
}

// The case below for a block `size` wide and `height` high, from the origin.
void ExpectCopiedAtTheKeptPlaces(const TopoDS_Shape& block, double size, double height)
{
    SCOPED_TRACE(FacesOf(block).size());
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, height));
    const TopoDS_Face side = PlanarFace(block, gp_Dir(1, 0, 0), gp_Pnt(size, 0, 0));
    using Pairs = std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>;
    const Pairs firstPairs{{top, CopyOf(top)}, {side, CopyOf(side)}};
    TopoDS_Shape first = Replaced(block, firstPairs);
    // The spare kept with the first result takes the next step while that result is held.
    const Pairs sparedPairs{{top, CopyOf(top)}, {side, CopyOf(side)}};
    const TopoDS_Shape spared = Replaced(block, sparedPairs);
    ExpectFaces(spared, Expected(block, sparedPairs));
    ExpectSameFlags(spared, first);

    // Both held: the shell is copied.
    const Pairs secondPairs{{side, CopyOf(side)}};
    TopoDS_Shape second = Replaced(block, secondPairs);
    ExpectFaces(second, Expected(block, secondPairs));
    ExpectSameFlags(second, first);
    ExpectFaces(first, Expected(block, firstPairs));
    brennik::ChildSlots places;
    ASSERT_TRUE(KeptShellSlots(ShellOf(block).TShape(), ShellOf(second).TShape(), places));
    ASSERT_EQ(places.size(), 1u);
    EXPECT_TRUE(places[0].second.Value().IsEqual(secondPairs[0].second));

    // The copy let go while the first is held: the copy takes the next side.
    const TopoDS_TShape* copied = ShellOf(second).TShape().get();
    second = TopoDS_Shape();
    const Pairs thirdPairs{{side, CopyOf(side)}};
    const TopoDS_Shape third = Replaced(block, thirdPairs);
    EXPECT_EQ(ShellOf(third).TShape().get(), copied);
    ExpectFaces(third, Expected(block, thirdPairs));
    ExpectFaces(first, Expected(block, firstPairs));
    ExpectFaces(spared, Expected(block, sparedPairs));
}

// A step while the last results are still held copies the shell at the kept places: a kept place
// whose face this step leaves keeps the body's own, and the copy is kept at the places it differs,
// so a later step that finds it let go refills it right there. A block, and a plate whose shell of
// 262 faces is large enough to be laid in blocks of its own.
TEST(ShellReuse, AStepWhileTheLastResultIsHeldCopiesItsFacesAtTheKeptPlaces)
{
    struct Case {
        TopoDS_Shape block;
        double size, height;
    } cases[] = {{Box(10, 10, 10), 10, 10}, {HolePlate(16, 64, 2, 1.0), 64, 2}};
    for (const Case& c : cases)
        ExpectCopiedAtTheKeptPlaces(c.block, c.size, c.height);
}

// The steps of a drag, each from the body it started from while the body the step before made is
// still held: from the second on, the kept shell and the spare kept beside it take turns, none
// made anew, and every result holds the faces a fresh build would.
TEST(ShellReuse, StepsWhileTheLastResultIsHeldTakeTurnsWithTheSpare)
{
    ForgetKeptShells();
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const auto blockFaces = FacesOf(block);
    using Pairs = std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>;
    Pairs pairs{{top, CopyOf(top)}};
    TopoDS_Shape last = Replaced(block, pairs);
    const TopoDS_TShape* firstShell = ShellOf(last).TShape().get();
    const TopoDS_TShape* shells[2] = {nullptr, firstShell};
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const Pairs lastPairs = pairs;
        pairs = Pairs{{top, CopyOf(top)}};
        TopoDS_Shape next = Replaced(block, pairs);
        ExpectFaces(next, Expected(block, pairs));
        ExpectFaces(last, Expected(block, lastPairs));
        const TopoDS_TShape* shell = ShellOf(next).TShape().get();
        EXPECT_NE(shell, ShellOf(last).TShape().get());
        if (step == 0)
            shells[0] = shell;
        else
            EXPECT_EQ(shell, shells[step % 2]);
        last = next;
    }
    EXPECT_EQ(hxr::test::KeptShellPairs(), 1);
    ExpectFaces(block, blockFaces);
}

// The shells kept when the steps end: forgetting them frees the faces only they held, and the
// next step builds its shell anew, right.
TEST(ShellReuse, ForgettingTheKeptShellsFreesWhatOnlyTheyHeld)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const TopoDS_Face one = CopyOf(top);
    TopoDS_Shape first = Replaced(block, {{top, one}});
    first = TopoDS_Shape();
    ASSERT_TRUE(InKeptShellAlone(one.TShape()));
    const int held = one.TShape()->GetRefCount();

    ForgetKeptShells();
    EXPECT_EQ(hxr::test::KeptShellPairs(), 0);
    EXPECT_FALSE(InKeptShellAlone(one.TShape()));
    EXPECT_EQ(one.TShape()->GetRefCount(), held - 2)
        << "the kept shell or its spare still holds the face";

    const auto pairs = std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>{{top, CopyOf(top)}};
    const TopoDS_Shape second = Replaced(block, pairs);
    ExpectFaces(second, Expected(block, pairs));
    EXPECT_EQ(hxr::test::KeptShellPairs(), 1);
}

}  // namespace
}  // namespace hxr::engine
