// Taking one blend off locally against healing the whole body over it: the same faces, the same
// volume and a valid body wherever the local path applies, and the local path declining where
// it does not (the whole-body path then takes the blend off as before).
#include "engine/BlendOps.h"
#include "engine/FaceDelete.h"
#include "engine/FaceRegion.h"
#include "engine/LocalBlendRemoval.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "fixtures/FixtureShapes.h"
#include "hxr_test.h"
#include "tests/platform/hxr/engine/SampleSolids.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_TEdge.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Torus.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <ostream>
#include <utility>
#include <vector>

namespace hxr::engine {
namespace {

// The first face of the body on a surface of the kind with the radius, or its first curved
// face when the radius is 0.
TopoDS_Shape BlendOf(const TopoDS_Shape& body, GeomAbs_SurfaceType kind, double radius)
{
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        BRepAdaptor_Surface surface(TopoDS::Face(it.Current()), false);
        if (surface.GetType() != kind)
            continue;
        const double r =
            kind == GeomAbs_Torus ? surface.Torus().MinorRadius() : surface.Cylinder().Radius();
        if (radius == 0.0 || std::fabs(r - radius) < 1e-9)
            return it.Current();
    }
    return TopoDS_Shape();
}

// The volume integrated to a small error: two shapes bounded alike whose faces carry different
// parameter curves differ more than that under the plain measure.
double PreciseVolume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, 1e-9, Standard_True);
    return props.Mass();
}

struct LocalCase {
    const char* name;
    std::function<TopoDS_Shape()> body;
    GeomAbs_SurfaceType kind;
    double radius;
    bool local;  // whether the local path takes it
};

// How many curves the body's edges carry, in space and on surfaces: a removal reads the body it
// is given and leaves them as they were.
int CurvesOnEdges(const TopoDS_Shape& body)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(body, TopAbs_EDGE, edges);
    int count = 0;
    for (int i = 1; i <= edges.Extent(); ++i)
        count += Handle(BRep_TEdge)::DownCast(edges(i).TShape())->Curves().Extent();
    return count;
}

void PrintTo(const LocalCase& c, std::ostream* os) { *os << c.name; }

class LocalBlendRemovalTest : public testing::TestWithParam<LocalCase> {};

TEST_P(LocalBlendRemovalTest, GivesTheWholeBodyResult)
{
    const LocalCase& c = GetParam();
    const TopoDS_Shape body = c.body();
    const TopoDS_Shape blend = BlendOf(body, c.kind, c.radius);
    ASSERT_FALSE(blend.IsNull());

    TopoDS_Shape healed;
    BRepTools_History healing;
    Why why;
    ASSERT_EQ(RemoveFacesByHealing(body, {blend}, healed, healing, why), ErrorNone) << why;

    TopoDS_Shape local;
    BRepTools_History history;
    Why declined;
    const int curves = CurvesOnEdges(body);
    ASSERT_EQ(RemoveBlendLocallyChecked(body, {blend}, local, history, declined),
              c.local ? LocalRemoval::Done : LocalRemoval::NotLocal)
        << declined;
    EXPECT_EQ(CurvesOnEdges(body), curves);
    // A decline says why, so that the fall-back can be explained.
    EXPECT_EQ(declined.empty(), c.local) << declined;
    if (c.local) {
        EXPECT_TRUE(BRepCheck_Analyzer(local).IsValid());
        EXPECT_EQ(CountOf(local, TopAbs_FACE), CountOf(healed, TopAbs_FACE));
        EXPECT_NEAR(PreciseVolume(local), PreciseVolume(healed), 1e-6 * VolumeOf(healed));
        EXPECT_EQ(CountOf(local, TopAbs_FACE), CountOf(body, TopAbs_FACE) - 1);
        EXPECT_TRUE(history.IsRemoved(blend));
    }
    // The delete gives the same body whichever way it went.
    const Result deleted = DeleteFaces(body, {blend});
    ASSERT_TRUE(deleted.ok) << deleted.detail;
    EXPECT_NEAR(PreciseVolume(deleted.shape), PreciseVolume(healed), 1e-6 * VolumeOf(healed));
    EXPECT_EQ(CountOf(deleted.shape, TopAbs_FACE), CountOf(healed, TopAbs_FACE));
}

// An adjacency that keeps every face's box, as a body's record does once its faces were boxed.
class BoxingNeighbours : public ShapeNeighbours {
public:
    explicit BoxingNeighbours(const TopoDS_Shape& body) : ShapeNeighbours(body)
    {
        for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
            Bnd_Box box;
            BRepBndLib::Add(it.Current(), box, false);
            m_boxes.emplace_back(it.Current(), box);
        }
    }
    bool FacesNear(const Bnd_Box& box, std::vector<TopoDS_Shape>& near) const override
    {
        for (const auto& [face, own] : m_boxes)
            if (!own.IsOut(box))
                near.push_back(face);
        return true;
    }

private:
    std::vector<std::pair<TopoDS_Shape, Bnd_Box>> m_boxes;
};

// Looked for among the faces beside the blend alone, and near its room among the faces whose
// kept boxes reach it, the removal comes out as over the whole body: the same outcome, the same
// faces rebuilt into faces of the same shape.
TEST_P(LocalBlendRemovalTest, FacesBesideTheBlendGiveTheWholeBodyRemoval)
{
    const LocalCase& c = GetParam();
    const TopoDS_Shape body = c.body();
    const TopoDS_Shape blend = BlendOf(body, c.kind, c.radius);
    ASSERT_FALSE(blend.IsNull());
    std::vector<NeighbourFace> around;
    ASSERT_TRUE(ShapeNeighbours(body).Around({TopoDS::Face(blend)}, around));
    BRep_Builder builder;
    TopoDS_Compound beside;
    builder.MakeCompound(beside);
    for (const NeighbourFace& face : around)
        builder.Add(beside, face.face);
    ASSERT_LT(CountOf(beside, TopAbs_FACE), CountOf(body, TopAbs_FACE));

    TopoDS_Shape whole, near;
    BRepTools_History wholeHistory, nearHistory;
    Why wholeWhy, nearWhy;
    const LocalRemoval expected =
        RemoveBlendLocallyChecked(body, {blend}, whole, wholeHistory, wholeWhy);
    const BoxingNeighbours neighbours(body);
    ASSERT_EQ(RemoveBlendLocallyChecked(body, {blend}, near, nearHistory, nearWhy,
                                        BlendSurroundings{beside, &neighbours, {}}),
              expected)
        << nearWhy;
    if (expected != LocalRemoval::Done)
        return;
    EXPECT_EQ(CountOf(near, TopAbs_FACE), CountOf(whole, TopAbs_FACE));
    EXPECT_EQ(CountOf(near, TopAbs_EDGE), CountOf(whole, TopAbs_EDGE));
    EXPECT_NEAR(PreciseVolume(near), PreciseVolume(whole), 1e-9 * VolumeOf(whole));
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Shape& face = it.Current();
        ASSERT_EQ(nearHistory.IsRemoved(face), wholeHistory.IsRemoved(face));
        const TopTools_ListOfShape& a = nearHistory.Modified(face);
        const TopTools_ListOfShape& b = wholeHistory.Modified(face);
        ASSERT_EQ(a.Extent(), b.Extent());
        if (a.IsEmpty())
            continue;
        GProp_GProps pa, pb;
        BRepGProp::SurfaceProperties(a.First(), pa);
        BRepGProp::SurfaceProperties(b.First(), pb);
        EXPECT_NEAR(pa.Mass(), pb.Mass(), 1e-9 * std::max(1.0, pb.Mass()));
        EXPECT_LE(pa.CentreOfMass().Distance(pb.CentreOfMass()), 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LocalBlendRemovalTest,
    testing::Values(
        LocalCase{"BlendedBlock", [] { return fixtures::BlendedBlock(2.0); }, GeomAbs_Cylinder, 0.0,
                  true},
        LocalCase{"OppositeBlends", [] { return fixtures::OppositeBlendBlock(2.0, 3.0); },
                  GeomAbs_Cylinder, 3.0, true},
        // The blends of a chain meet tangent at their corners: no sharp corner to grow to.
        LocalCase{"BlendChain", [] { return brennik::shapes::BlockWithBlendChain(2.0); },
                  GeomAbs_Cylinder, 0.0, false},
        LocalCase{"RealPartBossRim", [] { return brennik::shapes::RealPart(2); }, GeomAbs_Torus,
                  2.0, true},
        LocalCase{"RealPartOuterBlend", [] { return brennik::shapes::RealPart(2); },
                  GeomAbs_Cylinder, 5.0, true},
        // A blend round a boss cut flat on one side starts and ends on the flat: the flat is
        // met at both corners, and its edge with the boss's top runs from one corner to the
        // other, growing at both ends.
        LocalCase{"BlendEndingOnOneFace", [] { return SampleSolid("Motor-c.brep", 8); },
                  GeomAbs_Torus, 1.0, true},
        // Blends round a cylinder whose seam lies elsewhere than where the sharp circle's own
        // parameters start: the circle is laid on the cylinder whole turns away from its wire.
        LocalCase{"RingRoundShiftedSeam", [] { return SampleSolid("MODERN_Cooker_1.brep", 2); },
                  GeomAbs_Torus, 0.0, true}),
    [](const testing::TestParamInfo<LocalCase>& info) { return info.param.name; });

// The edge of the shape whose middle lies at the point, or a null edge.
TopoDS_Edge EdgeAt(const TopoDS_Shape& shape, const gp_Pnt& point)
{
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
        const double middle = 0.5 * (curve.FirstParameter() + curve.LastParameter());
        if (curve.Value(middle).Distance(point) < 1e-6)
            return TopoDS::Edge(it.Current());
    }
    return TopoDS_Edge();
}

// Block(10, 20, 30) with its vertical edge at (10, 0) rounded by 4, and then the top edge along
// y = 0 blended by 2: the blend runs on tangent over the rounded edge (a torus) and along x = 10,
// a chain of cylinder, torus and cylinder ending on the faces x = 0 and y = 20.
TopoDS_Shape BlockWithTangentBlendChain()
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    BRepFilletAPI_MakeFillet rounded(block);
    rounded.Add(4.0, EdgeAt(block, gp_Pnt(10.0, 0.0, 15.0)));
    rounded.Build();
    if (!rounded.IsDone())
        return TopoDS_Shape();
    BRepFilletAPI_MakeFillet blended(rounded.Shape());
    blended.Add(2.0, EdgeAt(rounded.Shape(), gp_Pnt(3.0, 0.0, 30.0)));
    blended.Build();
    return blended.IsDone() ? blended.Shape() : TopoDS_Shape();
}

// Block(10, width, 30) with the edges along x at the top (both) and the bottom (y = 0) blended
// by the radius: three blends that meet no other, the two at the top sharing the top face as a
// support, the two at y = 0 that face, and all three the ends x = 0 and x = 10. Turned about
// the z axis by the angle, so that the boxes round the blends may overlap where they keep apart.
TopoDS_Shape BlockWithBlendsApart(double width, double radius, double turn = 0.0)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(10.0, width, 30.0).Shape();
    BRepFilletAPI_MakeFillet blended(block);
    for (const gp_Pnt& middle :
         {gp_Pnt(5.0, 0.0, 30.0), gp_Pnt(5.0, width, 30.0), gp_Pnt(5.0, 0.0, 0.0)})
        blended.Add(radius, EdgeAt(block, middle));
    blended.Build();
    if (!blended.IsDone())
        return TopoDS_Shape();
    gp_Trsf turning;
    turning.SetRotation(gp::OZ(), turn);
    return BRepBuilderAPI_Transform(blended.Shape(), turning, true).Shape();
}

// The faces of the body's blends of the radius, and its spheres (corner patches).
std::vector<TopoDS_Shape> BlendsOf(const TopoDS_Shape& body, double radius)
{
    std::vector<TopoDS_Shape> blends;
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        BRepAdaptor_Surface surface(TopoDS::Face(it.Current()), false);
        const GeomAbs_SurfaceType kind = surface.GetType();
        if ((kind == GeomAbs_Cylinder && std::fabs(surface.Cylinder().Radius() - radius) < 1e-9) ||
            (kind == GeomAbs_Torus && std::fabs(surface.Torus().MinorRadius() - radius) < 1e-9) ||
            kind == GeomAbs_Sphere)
            blends.push_back(it.Current());
    }
    return blends;
}

struct ChainCase {
    const char* name;
    std::function<TopoDS_Shape()> body;
    double radius;  // the chain is every blend of this radius, with any corner patch
    size_t count;   // of faces in it
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class LocalChainRemovalTest : public testing::TestWithParam<ChainCase> {};

// A chain of blends taken off together gives what healing the body over the same faces gives:
// a valid solid of the same volume that keeps, changes and removes the same faces.
TEST_P(LocalChainRemovalTest, GivesTheWholeBodyResult)
{
    const ChainCase& c = GetParam();
    const TopoDS_Shape body = c.body();
    ASSERT_FALSE(body.IsNull());
    const std::vector<TopoDS_Shape> chain = BlendsOf(body, c.radius);
    ASSERT_EQ(chain.size(), c.count);

    TopoDS_Shape healed;
    BRepTools_History healing;
    Why why;
    ASSERT_EQ(RemoveFacesByHealing(body, chain, healed, healing, why), ErrorNone) << why;

    TopoDS_Shape local;
    BRepTools_History history;
    ASSERT_EQ(RemoveBlendLocallyChecked(body, chain, local, history, why), LocalRemoval::Done)
        << why;
    EXPECT_TRUE(BRepCheck_Analyzer(local).IsValid());
    EXPECT_EQ(CountOf(local, TopAbs_SOLID), 1);
    EXPECT_EQ(CountOf(local, TopAbs_FACE), CountOf(healed, TopAbs_FACE));
    EXPECT_NEAR(PreciseVolume(local), PreciseVolume(healed), 1e-9 * VolumeOf(healed));
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Shape& face = it.Current();
        EXPECT_EQ(history.IsRemoved(face), healing.IsRemoved(face));
        // A face the healing rebuilds unchanged may still be named modified by it; one the
        // local path changes the healing changes too.
        if (!history.Modified(face).IsEmpty()) {
            EXPECT_FALSE(healing.Modified(face).IsEmpty());
        }
    }

    // The delete takes the chain off the same way.
    const Result deleted = DeleteFaces(body, chain);
    ASSERT_TRUE(deleted.ok) << deleted.detail;
    EXPECT_NEAR(PreciseVolume(deleted.shape), PreciseVolume(healed), 1e-9 * VolumeOf(healed));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LocalChainRemovalTest,
    testing::Values(
        // Blends meeting at sharp corners along an ellipse: the vertical edges under the corners
        // grow up to the top.
        ChainCase{"MiteredChain", [] { return brennik::shapes::BlockWithBlendChain(2.0); }, 2.0, 3},
        // Blends meeting tangent, a torus over the rounded edge between two cylinders: the
        // edges between the rounded edge and its planes grow up to the top.
        ChainCase{"TangentChainWithTorus", BlockWithTangentBlendChain, 2.0, 3},
        // Three blends meeting at a sphere: the patch closes up into the block's corner, where
        // the three supports meet.
        ChainCase{"CornerPatch", [] { return brennik::shapes::BlockWithBlendedCorner(2.0); }, 2.0,
                  4},
        // Blends apart on supports and ends they share: each room is clear of the others.
        ChainCase{"BlendsApart", [] { return BlockWithBlendsApart(20.0, 2.0); }, 2.0, 3},
        // The same on a slab whose top keeps a strip narrower than a blend between its blends:
        // the rooms on the ends come close, yet do not meet.
        ChainCase{"BlendsApartOnASlab", [] { return BlockWithBlendsApart(4.0, 1.8); }, 1.8, 3},
        // Turned, the boxes round the blends at the top overlap: their rooms are measured.
        ChainCase{"BlendsApartOnATurnedSlab",
                  [] { return BlockWithBlendsApart(4.0, 1.8, 0.25 * M_PI); }, 1.8, 3}),
    [](const testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

// The chains of a part: its cylinder and torus faces grouped by the edges they share.
std::vector<std::vector<TopoDS_Shape>> ChainsOf(const TopoDS_Shape& body)
{
    std::vector<TopoDS_Shape> curved;
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        const GeomAbs_SurfaceType kind =
            BRepAdaptor_Surface(TopoDS::Face(it.Current()), false).GetType();
        if (kind == GeomAbs_Cylinder || kind == GeomAbs_Torus)
            curved.push_back(it.Current());
    }
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    const auto indexOf = [&](const TopoDS_Shape& face) {
        for (size_t i = 0; i < curved.size(); ++i)
            if (curved[i].IsSame(face))
                return static_cast<int>(i);
        return -1;
    };
    std::vector<int> group(curved.size(), -1);
    std::vector<std::vector<TopoDS_Shape>> chains;
    for (size_t seed = 0; seed < curved.size(); ++seed) {
        if (group[seed] >= 0)
            continue;
        chains.emplace_back();
        std::vector<int> pending{static_cast<int>(seed)};
        group[seed] = static_cast<int>(chains.size()) - 1;
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            chains.back().push_back(curved[at]);
            for (TopExp_Explorer e(curved[at], TopAbs_EDGE); e.More(); e.Next()) {
                for (TopTools_ListOfShape::Iterator f(edgeFaces.FindFromKey(e.Current())); f.More();
                     f.Next()) {
                    const int other = indexOf(f.Value());
                    if (other >= 0 && group[other] < 0) {
                        group[other] = group[seed];
                        pending.push_back(other);
                    }
                }
            }
        }
    }
    return chains;
}

// Every chain of a part designed elsewhere that comes off locally comes off as the library's
// healing of the same faces takes it off: a valid solid of the same volume and faces.
TEST(LocalChainRemoval, ChainsOfASamplePartComeOffAsTheHealingTakesThem)
{
    // A cooker's part, one of whose chains of blends comes off locally.
    const TopoDS_Shape body = SampleSolid("MODERN_Cooker_1.brep", 2);
    ASSERT_FALSE(body.IsNull());
    int compared = 0;
    for (const std::vector<TopoDS_Shape>& chain : ChainsOf(body)) {
        if (chain.size() < 2)
            continue;
        TopoDS_Shape local;
        BRepTools_History history;
        Why why;
        if (RemoveBlendLocallyChecked(body, chain, local, history, why) != LocalRemoval::Done)
            continue;
        TopoDS_Shape healed;
        BRepTools_History healing;
        ASSERT_EQ(RemoveFacesByHealing(body, chain, healed, healing, why), ErrorNone) << why;
        EXPECT_TRUE(BRepCheck_Analyzer(local).IsValid());
        EXPECT_EQ(CountOf(local, TopAbs_FACE), CountOf(healed, TopAbs_FACE));
        EXPECT_NEAR(PreciseVolume(local), PreciseVolume(healed), 1e-9 * VolumeOf(healed));
        ++compared;
    }
    EXPECT_GE(compared, 1);
}

// Part of a chain does not come off locally: the blends left meet the faces it would rebuild
// along curves, which cannot grow to its corners. Nor does a corner patch without its blends,
// which closes up to no sharp edge.
TEST(LocalChainRemoval, PartOfAChainOrAPatchAloneIsLeftToTheWholeBody)
{
    const TopoDS_Shape tangent = BlockWithTangentBlendChain();
    const std::vector<TopoDS_Shape> chain = BlendsOf(tangent, 2.0);
    ASSERT_EQ(chain.size(), 3u);
    const TopoDS_Shape corner = brennik::shapes::BlockWithBlendedCorner(2.0);
    std::vector<TopoDS_Shape> patch;
    for (TopExp_Explorer it(corner, TopAbs_FACE); it.More(); it.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(it.Current()), false).GetType() == GeomAbs_Sphere)
            patch.push_back(it.Current());
    ASSERT_EQ(patch.size(), 1u);
    const std::pair<TopoDS_Shape, std::vector<TopoDS_Shape>> cases[] = {
        {tangent, {chain[0], chain[1]}}, {tangent, {chain[1]}}, {corner, patch}};
    for (const auto& [body, faces] : cases) {
        TopoDS_Shape shape;
        BRepTools_History history;
        Why why;
        EXPECT_EQ(RemoveBlendLocallyChecked(body, faces, shape, history, why),
                  LocalRemoval::NotLocal);
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(shape.IsNull());
    }
}

// Each blend of a part whose room another face of the body comes near stays for the whole-body
// path, however far the rest of that face or the room's other parts lie: two blends of an exhaust
// hood's part have rooms that a face beside them reaches, among faces whose boxes reach the rooms
// and stay clear of them. Two more, whose rooms on the sheet's edge faces, laid between the
// blend's arc and the sharp corner, no face reaches, come off locally as the healing takes them
// off: a valid solid of the same faces and volume.
TEST(LocalBlendRemovalNearFaces, AFaceNearTheRoomKeepsTheBlendForTheWholeBody)
{
    const TopoDS_Shape body = SampleSolid("MODERN_Exhaust_1.brep", 0);
    ASSERT_FALSE(body.IsNull());
    int declined = 0, local = 0;
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        BlendInfo info;
        Why why;
        if (!IdentifyBlend(body, it.Current(), {}, info, why))
            continue;
        TopoDS_Shape shape;
        BRepTools_History history;
        const LocalRemoval outcome =
            RemoveBlendLocallyChecked(body, {it.Current()}, shape, history, why);
        declined += why.reason == Reason::ReasonFaceNearRoom ? 1 : 0;
        if (outcome != LocalRemoval::Done)
            continue;
        ++local;
        TopoDS_Shape healed;
        BRepTools_History healing;
        ASSERT_EQ(RemoveFacesByHealing(body, {it.Current()}, healed, healing, why), ErrorNone)
            << why;
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
        EXPECT_EQ(CountOf(shape, TopAbs_FACE), CountOf(healed, TopAbs_FACE));
        EXPECT_NEAR(PreciseVolume(shape), PreciseVolume(healed), 1e-9 * VolumeOf(healed));
    }
    EXPECT_EQ(declined, 2);
    EXPECT_EQ(local, 2);
}

// The tangent chain's block with a fin standing out of the rounded edge at the turn (degrees,
// from its end at x = 10 towards its end at y = 0), its top the given height below the rounded
// edge's top blend (the torus, whose edge along the rounded edge is the arc at z = 28).
TopoDS_Shape TangentChainWithFin(double turn, double below)
{
    const TopoDS_Shape body = BlockWithTangentBlendChain();
    if (body.IsNull())
        return body;
    const TopoDS_Shape fin =
        BRepPrimAPI_MakeBox(gp_Pnt(3.5, -0.25, 10.0), gp_Pnt(6.0, 0.25, 28.0 - below)).Shape();
    gp_Trsf placing;
    placing.SetRotation(gp_Ax1(gp::Origin(), gp::DZ()), -turn * M_PI / 180.0);
    placing.SetTranslationPart(gp_Vec(6.0, 4.0, 0.0));
    BRepAlgoAPI_Fuse fused(body, BRepBuilderAPI_Transform(fin, placing, true).Shape());
    return fused.IsDone() ? fused.Shape() : TopoDS_Shape();
}

// The room a blend round a rounded edge leaves on that edge is the band of its cylinder between
// the blend's arc and the sharp arc, the whole way round the corner: a fin standing out of the
// rounded edge whose top lies just under the band, near either end of the corner's turn, keeps
// the chain for the whole-body path; the same fin a little lower is clear of it.
TEST(LocalBlendRemovalNearFaces, AFinUnderARoundCornersRoomKeepsTheChain)
{
    const struct {
        double turn, below;
        bool near;
    } cases[] = {{20.0, 5e-5, true}, {70.0, 5e-5, true}, {20.0, 1e-2, false}, {70.0, 1e-2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << ", below " << c.below);
        const TopoDS_Shape body = TangentChainWithFin(c.turn, c.below);
        ASSERT_FALSE(body.IsNull());
        ASSERT_TRUE(BRepCheck_Analyzer(body).IsValid());
        const std::vector<TopoDS_Shape> chain = BlendsOf(body, 2.0);
        ASSERT_EQ(chain.size(), 3u);
        TopoDS_Shape shape;
        BRepTools_History history;
        Why why;
        const LocalRemoval outcome = RemoveBlendLocallyChecked(body, chain, shape, history, why);
        if (c.near) {
            EXPECT_EQ(outcome, LocalRemoval::NotLocal);
            EXPECT_EQ(why.reason, Reason::ReasonFaceNearRoom) << why;
        } else {
            EXPECT_EQ(outcome, LocalRemoval::Done) << why;
        }
    }
}

// Blends that do not meet, taken off together, stay for the whole-body path where one's room
// reaches the other or its room: the inner and outer blends of one bend of an exhaust hood's
// sheet, each kept alone by the other's nearness, stay together too.
TEST(LocalBlendRemovalNearFaces, BlendsApartWhoseRoomsMayMeetStayForTheWholeBody)
{
    const TopoDS_Shape body = SampleSolid("MODERN_Exhaust_1.brep", 0);
    ASSERT_FALSE(body.IsNull());
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next())
        faces.push_back(it.Current());
    ASSERT_EQ(faces.size(), 14u);
    for (const std::vector<int>& bend : {std::vector<int>{2, 8}, std::vector<int>{3, 12}}) {
        TopoDS_Shape shape;
        BRepTools_History history;
        Why why;
        EXPECT_EQ(
            RemoveBlendLocallyChecked(body, {faces[bend[0]], faces[bend[1]]}, shape, history, why),
            LocalRemoval::NotLocal);
        EXPECT_FALSE(why.empty());
    }
}

// The sample sink's part and its faces, numbered as the body holds them.
struct SinkPart {
    SinkPart() : body(SampleSolid("MODERN_Sink_1.brep", 0))
    {
        if (!body.IsNull())
            TopExp::MapShapes(body, TopAbs_FACE, faces);
    }
    // The faces of the given indices, in that order.
    std::vector<TopoDS_Shape> Faces(const std::vector<int>& indices) const
    {
        std::vector<TopoDS_Shape> picked;
        for (const int index : indices)
            picked.push_back(faces(index));
        return picked;
    }
    TopoDS_Shape body;
    TopTools_IndexedMapOfShape faces;
};

// Removals on the sink's part, its 144 faces as read.
class SinkBlendRemoval : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(all.Extent(), 144); }

    const SinkPart sink;
    const TopoDS_Shape& body = sink.body;
    const TopTools_IndexedMapOfShape& all = sink.faces;
};
class LocalBlendRemovalInTurn : public SinkBlendRemoval {};
class LocalBlendRemovalOverhang : public SinkBlendRemoval {};

// The faces grouped by the vertices they share, each group in the order its faces were reached
// from its first, the groups in the order of their first faces.
std::vector<std::vector<TopoDS_Shape>> GroupsBySharedVertices(std::vector<TopoDS_Shape> left)
{
    std::vector<std::vector<TopoDS_Shape>> groups;
    while (!left.empty()) {
        TopTools_IndexedMapOfShape reached;
        TopExp::MapShapes(left.front(), TopAbs_VERTEX, reached);
        groups.emplace_back(1, left.front());
        left.erase(left.begin());
        for (bool grew = true; grew;) {
            grew = false;
            for (auto face = left.begin(); face != left.end();) {
                bool meets = false;
                for (TopExp_Explorer v(*face, TopAbs_VERTEX); v.More() && !meets; v.Next())
                    meets = reached.Contains(v.Current());
                if (!meets) {
                    ++face;
                    continue;
                }
                TopExp::MapShapes(*face, TopAbs_VERTEX, reached);
                groups.back().push_back(*face);
                face = left.erase(face);
                grew = true;
            }
        }
    }
    return groups;
}

// Groups of blends apart on a sink's part, taken off together for a drag of the face between
// them: the local path declines them together, one group's room coming near the other's blend,
// and the healing of the whole body leaves a face of the gap in place. Taken off in turn, each on
// the body the other left, they come off: a valid solid of one shell that loses every face asked
// and keeps every other (or its image), the group that comes off first as the healing takes it
// off alone.
TEST_F(LocalBlendRemovalInTurn, GroupsKeptBackByOneAnotherComeOffInTurn)
{
    const std::vector<TopoDS_Shape> faces =
        sink.Faces({133, 86, 88, 84, 90, 85, 91, 87, 89, 139, 138, 140, 137, 141, 136, 135, 134});

    TopoDS_Shape together;
    BRepTools_History history;
    Why why;
    ASSERT_EQ(RemoveBlendLocallyChecked(body, faces, together, history, why),
              LocalRemoval::NotLocal);
    EXPECT_EQ(why.reason, Reason::ReasonFaceNearRoom) << why;

    TopoDS_Shape local;
    ASSERT_EQ(RemoveBlendGroupsInTurn(body, faces, local, history), LocalRemoval::Done);
    EXPECT_TRUE(BRepCheck_Analyzer(local).IsValid());
    EXPECT_EQ(CountOf(local, TopAbs_SOLID), 1);
    EXPECT_EQ(CountOf(local, TopAbs_FACE), 144 - static_cast<int>(faces.size()));
    for (const TopoDS_Shape& face : faces)
        EXPECT_TRUE(history.IsRemoved(face));
    TopTools_IndexedMapOfShape kept;
    TopExp::MapShapes(local, TopAbs_FACE, kept);
    for (int i = 1; i <= all.Extent(); ++i) {
        if (history.IsRemoved(all(i)))
            continue;
        const TopTools_ListOfShape& images = history.Modified(all(i));
        EXPECT_TRUE(images.IsEmpty() ? kept.Contains(all(i)) : kept.Contains(images.First()));
    }

    // The healing of both groups at once leaves a face in place. The group of the first face, whose
    // room is clear, comes off alone as the healing takes it off alone: the same faces and volume.
    // The other two, one kept back by the other's blend, come off together, as one, as they come
    // off in turn (the healing of them leaves a face in place too).
    TopoDS_Shape healed;
    BRepTools_History healing;
    EXPECT_NE(RemoveFacesByHealing(body, faces, healed, healing, why), ErrorNone);
    const std::vector<TopoDS_Shape> first = GroupsBySharedVertices(faces).front();
    std::vector<TopoDS_Shape> second;
    std::copy_if(faces.begin(), faces.end(), std::back_inserter(second),
                 [&](const TopoDS_Shape& face) {
                     return std::none_of(first.begin(), first.end(),
                                         [&](const TopoDS_Shape& f) { return f.IsSame(face); });
                 });
    TopoDS_Shape off;
    ASSERT_EQ(RemoveBlendLocallyChecked(body, first, off, history, why), LocalRemoval::Done) << why;
    ASSERT_EQ(RemoveFacesByHealing(body, first, healed, healing, why), ErrorNone) << why;
    EXPECT_EQ(CountOf(off, TopAbs_FACE), CountOf(healed, TopAbs_FACE));
    EXPECT_NEAR(PreciseVolume(off), PreciseVolume(healed), 1e-9 * VolumeOf(healed));

    TopoDS_Shape asOne, inTurn;
    ASSERT_EQ(RemoveBlendLocallyChecked(body, second, asOne, history, why), LocalRemoval::Done)
        << why;
    ASSERT_EQ(RemoveBlendGroupsInTurn(body, second, inTurn, healing), LocalRemoval::Done);
    EXPECT_TRUE(BRepCheck_Analyzer(asOne).IsValid());
    EXPECT_EQ(CountOf(asOne, TopAbs_FACE), CountOf(inTurn, TopAbs_FACE));
    EXPECT_NEAR(PreciseVolume(asOne), PreciseVolume(inTurn), 1e-9 * VolumeOf(inTurn));
}

// A sink's two chains of blends beside a drag's face, one kept back by what the other changes (its
// room meets a face the other rebuilds), and the healing of the whole body takes them off only
// with one chain before the other. Taken off together, as one, they come off locally in either
// order: a valid solid of one shell without the faces asked, the same in both orders, as they come
// off in turn, and the healing's faces and volume where the healing takes them off.
TEST_F(LocalBlendRemovalInTurn, ChainsKeptBackByEachOtherComeOffTogether)
{
    const std::vector<TopoDS_Shape> faces =
        sink.Faces({48, 87, 85, 89, 84,  91,  86,  90,  88,  9,   11,  7,   13,  6,
                    12, 8,  10, 44, 120, 139, 138, 140, 137, 141, 136, 135, 134, 122});
    const std::vector<std::vector<TopoDS_Shape>> groups = GroupsBySharedVertices(faces);
    ASSERT_EQ(groups.size(), 2u);
    int keptBack = 0;
    for (const std::vector<TopoDS_Shape>& group : groups) {
        TopoDS_Shape shape;
        BRepTools_History history;
        Why why;
        if (RemoveBlendLocallyChecked(body, group, shape, history, why) == LocalRemoval::Done)
            continue;
        ++keptBack;
        EXPECT_EQ(why.reason, Reason::ReasonFaceNearRoom) << why;
    }
    EXPECT_EQ(keptBack, 1);
    TopoDS_Shape inTurn;
    BRepTools_History inTurnHistory;
    ASSERT_EQ(RemoveBlendGroupsInTurn(body, faces, inTurn, inTurnHistory), LocalRemoval::Done);

    std::vector<TopoDS_Shape> swapped = groups[1];
    swapped.insert(swapped.end(), groups[0].begin(), groups[0].end());
    std::vector<TopoDS_Shape> made;
    int healed = 0;
    for (const std::vector<TopoDS_Shape>& order : {faces, swapped}) {
        TopoDS_Shape local;
        BRepTools_History history;
        Why why;
        ASSERT_EQ(RemoveBlendLocallyChecked(body, order, local, history, why), LocalRemoval::Done)
            << why;
        EXPECT_TRUE(BRepCheck_Analyzer(local).IsValid());
        EXPECT_EQ(CountOf(local, TopAbs_SOLID), 1);
        EXPECT_EQ(CountOf(local, TopAbs_FACE), 144 - static_cast<int>(faces.size()));
        for (const TopoDS_Shape& face : order)
            EXPECT_TRUE(history.IsRemoved(face));
        made.push_back(local);

        TopoDS_Shape heal;
        BRepTools_History healing;
        if (RemoveFacesByHealing(body, order, heal, healing, why) != ErrorNone)
            continue;
        ++healed;
        EXPECT_EQ(CountOf(local, TopAbs_FACE), CountOf(heal, TopAbs_FACE));
        EXPECT_NEAR(PreciseVolume(local), PreciseVolume(heal), 1e-9 * VolumeOf(heal));
    }
    EXPECT_EQ(healed, 1);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NEAR(PreciseVolume(made[0]), PreciseVolume(made[1]), 1e-12 * VolumeOf(made[0]));
    EXPECT_EQ(CountOf(inTurn, TopAbs_FACE), CountOf(made[0], TopAbs_FACE));
    EXPECT_NEAR(PreciseVolume(inTurn), PreciseVolume(made[0]), 1e-9 * VolumeOf(made[0]));
}

// The chain of blends round a sink's rim, its corner rounds down the walls and the patches where
// they meet: a post standing on the rim's top reaches out over the rim's blend, its underside a
// sliver of the top's plane facing down between two pieces of the blend's edge along the top.
// The sliver closes up as the top grows under the post, the post's foot a loop of the top's own,
// and the walls of a hole near a rounded corner stay clear of the room the corner leaves: the
// chain comes off locally as the healing takes it off, a valid solid of the same faces and volume
// without the sliver; the post keeps every face.
TEST_F(LocalBlendRemovalOverhang, ARimChainUnderAPostComesOffAsTheHealingTakesIt)
{
    const std::vector<TopoDS_Shape> faces = sink.Faces({63, 20, 22, 18, 21, 17, 19, 16, 14, 59});
    const TopoDS_Shape& sliver = all(51);
    const TopoDS_Shape& post = all(15);

    TopoDS_Shape local, healed;
    BRepTools_History history, healing;
    Why why;
    ASSERT_EQ(RemoveBlendLocallyChecked(body, faces, local, history, why), LocalRemoval::Done)
        << why;
    ASSERT_EQ(RemoveFacesByHealing(body, faces, healed, healing, why), ErrorNone) << why;
    EXPECT_TRUE(BRepCheck_Analyzer(local).IsValid());
    EXPECT_EQ(CountOf(local, TopAbs_SOLID), 1);
    EXPECT_EQ(CountOf(local, TopAbs_FACE), CountOf(healed, TopAbs_FACE));
    EXPECT_NEAR(PreciseVolume(local), PreciseVolume(healed), 1e-9 * VolumeOf(healed));
    EXPECT_TRUE(history.IsRemoved(sliver));
    TopTools_IndexedMapOfShape kept;
    TopExp::MapShapes(local, TopAbs_FACE, kept);
    EXPECT_TRUE(kept.Contains(post));

    // A caller that goes on to change the sliver keeps it, and the chain stays. The sliver closes
    // up all the same once the chain is gone, whichever way it comes off: the removal is refused
    // for it, with no healing made.
    BlendSurroundings changingSliver;
    changingSliver.changing = {sliver};
    TopoDS_Shape whole;
    const Reason closes = Reason::ReasonFaceToChangeOverhangs;
    EXPECT_EQ(RemoveBlendLocallyChecked(body, faces, whole, history, why, changingSliver),
              LocalRemoval::NotLocal);
    EXPECT_EQ(why.reason, closes) << why;
    const int healings = hxr::test::HealingsMadeHere();
    EXPECT_EQ(RemoveFaces(body, faces, whole, history, why, true, nullptr, {}, changingSliver),
              ErrorTopologyChangeNeeded);
    EXPECT_EQ(why.reason, closes) << why;
    EXPECT_EQ(hxr::test::HealingsMadeHere(), healings);
}

// The rim's chain and a chain round the sink's bowl, taken off together for a drag: a face that
// neither takes off nor rebuilds (the bowl's outer round) comes near the bowl chain's room, so
// that chain declines on every body the rim's removal leaves too. The removal of both names no
// tries in turn (the rim comes off alone, the bowl's chain does not after it).
TEST_F(LocalBlendRemovalInTurn, AGroupKeptBackByAFaceNoGroupChangesIsNotTriedInTurn)
{
    const std::vector<TopoDS_Shape> faces =
        sink.Faces({63, 20, 22, 18, 21, 17, 19, 16, 14, 59, 48, 87, 85, 89,
                    84, 91, 86, 90, 88, 9,  11, 7,  13, 6,  12, 8,  10, 44});
    TopoDS_Shape shape;
    BRepTools_History history;
    Why why;
    ASSERT_EQ(RemoveBlendLocallyChecked(body, faces, shape, history, why), LocalRemoval::NotLocal);
    EXPECT_EQ(why.reason, Reason::ReasonSharpEdgeBeyondBody) << why;
    EXPECT_FALSE(DeclinedForRoom(why));
    const std::vector<std::vector<TopoDS_Shape>> groups = GroupsBySharedVertices(faces);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(RemoveBlendLocallyChecked(body, groups[0], shape, history, why), LocalRemoval::Done)
        << why;
    EXPECT_EQ(RemoveBlendGroupsInTurn(body, faces, shape, history), LocalRemoval::NotLocal);

    // The bowl's chain rounds the inside of a wall whose outside is rounded about the same axes:
    // the sharp edges it leaves lie out past the outer rounds, which any removal of it would cut.
    // The removal for a change is refused so, with no healing made; the healing fails there too.
    const int healings = hxr::test::HealingsMadeHere();
    EXPECT_EQ(RemoveFaces(body, faces, shape, history, why), ErrorTopologyChangeNeeded);
    EXPECT_EQ(why.reason, Reason::ReasonSharpEdgeBeyondBody) << why;
    EXPECT_EQ(hxr::test::HealingsMadeHere(), healings);
    EXPECT_NE(RemoveFacesByHealing(body, faces, shape, history, why), ErrorNone);
}

// A small rib on the sink's floor, its top edges rounded and each end rounded over its whole width.
// It narrows from one end to the other, so its sides meet only far past the narrow end, and behind
// the wide one, whose round turns more than half a turn: the healing leaves that round in place.
// The removal of the rib's blends, as a drag of a face of the rib asks it, is refused as the
// healing would refuse it, with no healing made.
TEST_F(SinkBlendRemoval, ARibsEndTurningPastHalfATurnIsRefusedWithoutHealing)
{
    const std::vector<TopoDS_Shape> faces = sink.Faces({96, 124, 125, 127, 126, 94});
    const TopoDS_Shape& wideEnd = all(94);
    EXPECT_TRUE(HealingLeavesABlend(body, faces));

    const int healings = hxr::test::HealingsMadeHere();
    TopoDS_Shape shape;
    BRepTools_History history;
    Why why;
    EXPECT_EQ(RemoveFaces(body, faces, shape, history, why), ErrorUnsupported);
    EXPECT_EQ(why.reason, Reason::ReasonFaceNotHealedOver) << why;
    EXPECT_EQ(hxr::test::HealingsMadeHere(), healings);
    // The healing of the wide end's round alone leaves it in place.
    EXPECT_EQ(RemoveFacesByHealing(body, {wideEnd}, shape, history, why), ErrorUnsupported);
    EXPECT_EQ(why.reason, Reason::ReasonFaceNotHealedOver) << why;
}

// What the removal of groups apart together finds keeping each group back holds for the group
// alone: the three groups of drags on a sink's part, some of them clear. Each group named kept
// back declines alone on the body, and the removal in turn told so comes out as it does untold:
// the same faces and volume. The bowl's chain, the rim's chain and a third group, kept back only by
// one another's faces, are taken off as one and decline so too, the top rebuilt for both chains:
// the decline still names what keeps each group back apart, and in turn all three come off.
TEST_F(LocalBlendRemovalInTurn, GroupsFoundKeptBackTogetherDeclineAlone)
{
    const struct {
        std::vector<int> faces;
        std::vector<bool> keptBack;
        LocalRemoval inTurn;
    } cases[] = {
        {{133, 86, 88, 84, 90, 85, 91, 87, 89, 139, 138, 140, 137, 141, 136, 135, 134},
         {false, true, false},
         LocalRemoval::Done},
        {{48,  87,  85,  89,  84,  91,  86,  90,  88,  9,  11, 7,  13, 6,  12, 8,  10, 44, 120,
          139, 138, 140, 137, 141, 136, 135, 134, 122, 63, 20, 22, 18, 21, 17, 19, 16, 14, 59},
         {true, false, false},
         LocalRemoval::Done},
    };
    for (const auto& c : cases) {
        const std::vector<TopoDS_Shape> faces = sink.Faces(c.faces);
        TopoDS_Shape shape;
        BRepTools_History history;
        Why why;
        std::vector<bool> keptBack;
        ASSERT_EQ(RemoveBlendLocallyChecked(body, faces, shape, history, why, BlendSurroundings(),
                                            &keptBack),
                  LocalRemoval::NotLocal);
        EXPECT_EQ(why.reason, Reason::ReasonFaceNearRoom) << why;
        EXPECT_EQ(keptBack, c.keptBack);

        const std::vector<std::vector<TopoDS_Shape>> groups = GroupsBySharedVertices(faces);
        ASSERT_EQ(groups.size(), keptBack.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            if (!keptBack[g])
                continue;
            const std::vector<TopoDS_Shape>& group = groups[g];
            EXPECT_EQ(RemoveBlendLocallyChecked(body, group, shape, history, why),
                      LocalRemoval::NotLocal)
                << "group " << g;
            EXPECT_EQ(why.reason, Reason::ReasonFaceNearRoom) << why;
        }

        TopoDS_Shape told, untold;
        BRepTools_History toldHistory, untoldHistory;
        EXPECT_EQ(RemoveBlendGroupsInTurn(body, faces, told, toldHistory, keptBack), c.inTurn);
        EXPECT_EQ(RemoveBlendGroupsInTurn(body, faces, untold, untoldHistory), c.inTurn);
        if (c.inTurn != LocalRemoval::Done)
            continue;
        EXPECT_EQ(CountOf(told, TopAbs_FACE), CountOf(untold, TopAbs_FACE));
        EXPECT_NEAR(PreciseVolume(told), PreciseVolume(untold), 1e-12 * VolumeOf(untold));
    }
}

// The bounds that keep a face off a box before the nearest points are searched for (in closed form
// on a cylinder or a torus, by its pieces' poles on a spline surface): never off a box any point of
// which comes within the gap of the face (measured by the library), and off boxes the face's own
// box overlaps but its surface keeps away from: in the hole of a torus, across the axis from the
// angles a face spans, beyond its end.
struct FaceBoundCase {
    const char* name;
    TopoDS_Face face;
    std::vector<Bnd_Box> farBoxes;  // boxes the bounds keep off
};

// Numbers strewn over [0, 1], the same ones on every run, and points strewn over a shape's box
// grown by `margin` on every side.
class Strewn {
public:
    Strewn(const TopoDS_Shape& shape, double margin, unsigned seed) : m_seed(seed)
    {
        Bnd_Box box;
        BRepBndLib::Add(shape, box, false);
        box.Get(m_low[0], m_low[1], m_low[2], m_high[0], m_high[1], m_high[2]);
        for (int k = 0; k < 3; ++k) {
            m_low[k] -= margin;
            m_high[k] += margin;
        }
    }
    double Next()
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return ((m_seed >> 8) & 0xffff) / 65535.0;
    }
    gp_Pnt Point()
    {
        return gp_Pnt(m_low[0] + Next() * (m_high[0] - m_low[0]),
                      m_low[1] + Next() * (m_high[1] - m_low[1]),
                      m_low[2] + Next() * (m_high[2] - m_low[2]));
    }

private:
    unsigned m_seed;
    double m_low[3], m_high[3];
};

Bnd_Box BoxAround(const gp_Pnt& centre, double half)
{
    Bnd_Box box;
    box.Update(centre.X() - half, centre.Y() - half, centre.Z() - half, centre.X() + half,
               centre.Y() + half, centre.Z() + half);
    return box;
}

double DistanceBetween(const TopoDS_Shape& one, const TopoDS_Shape& other)
{
    BRepExtrema_DistShapeShape measure(one, other);
    return measure.IsDone() ? measure.Value() : -1.0;
}

// How far a shape lies from every point of a box, as the library measures it.
double DistanceToBox(const TopoDS_Shape& shape, const Bnd_Box& box)
{
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return DistanceBetween(shape,
                           BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape());
}

// The gap the bounds of faces and edges are asked about.
constexpr double kBoundsGap = 1e-3;

// A shape's bounds keep off each box far from it, and every box they keep off of those strewn
// round it (some kept off) lies farther than the gap from it, as the library measures it.
void ExpectKeptOffOnlyApart(const TopoDS_Shape& shape, const std::vector<Bnd_Box>& far,
                            const std::vector<Bnd_Box>& strewn,
                            const std::function<bool(const Bnd_Box&)>& keepsOff)
{
    for (const Bnd_Box& box : far)
        EXPECT_TRUE(keepsOff(box));
    int keptOff = 0;
    for (size_t i = 0; i < strewn.size(); ++i) {
        if (!keepsOff(strewn[i]))
            continue;
        ++keptOff;
        EXPECT_GT(DistanceToBox(shape, strewn[i]), kBoundsGap) << "box " << i;
    }
    EXPECT_GT(keptOff, 0);
}

TEST(LocalBlendRemovalBounds, FacesKeepOffOnlyBoxesTheyKeepAwayFrom)
{
    // Tilted frames, so that the bounds are taken in the surface's own frame, not the world's.
    const gp_Ax3 frame(gp_Pnt(1.0, -2.0, 0.5), gp_Dir(0.3, 0.2, 1.0), gp_Dir(1.0, 0.0, -0.3));
    const gp_Torus torus(frame, 5.0, 1.5);
    const gp_Cylinder cylinder(frame, 2.0);
    const gp_Cone cone(frame, 0.5, 3.0);
    const auto at = [&](double x, double y, double z) {
        return frame.Location().Translated(gp_Vec(frame.XDirection()) * x +
                                           gp_Vec(frame.YDirection()) * y +
                                           gp_Vec(frame.Direction()) * z);
    };
    const Handle(Geom_Surface) onTorus = new Geom_ToroidalSurface(torus);
    const Handle(Geom_Surface) quarter = GeomConvert::SurfaceToBSplineSurface(
        new Geom_RectangularTrimmedSurface(onTorus, -0.6, 0.97, -M_PI / 2.0, M_PI / 2.0));
    const Handle(Geom_Surface) whole = GeomConvert::SurfaceToBSplineSurface(onTorus);
    const std::vector<FaceBoundCase> cases = {
        {"outer quarter of a torus, as a spline",
         BRepBuilderAPI_MakeFace(quarter, 1e-7),
         {BoxAround(at(0.0, 0.0, 0.0), 1.0), BoxAround(at(-5.0, 0.0, 0.0), 0.5)}},
        {"a whole torus, as a spline", BRepBuilderAPI_MakeFace(whole, 1e-7), {}},
        // The outer half of a torus's tube, a quarter turn crossing the seam: nothing in the hole
        // or across the axis comes near it.
        {"outer quarter of a torus",
         BRepBuilderAPI_MakeFace(torus, 2.0 * M_PI - 0.6, 2.0 * M_PI + 0.97, -M_PI / 2.0,
                                 M_PI / 2.0),
         {BoxAround(at(0.0, 0.0, 0.0), 1.0), BoxAround(at(-5.0, 0.0, 0.0), 0.5),
          BoxAround(at(6.0, 0.0, 2.5), 0.3)}},
        {"inner tube of a torus, all the way round",
         BRepBuilderAPI_MakeFace(torus, 0.0, 2.0 * M_PI, M_PI / 2.0, 3.0 * M_PI / 2.0),
         {BoxAround(at(0.0, 0.0, 0.0), 1.0), BoxAround(at(5.0, 0.0, 0.0), 0.4)}},
        {"a third of a cylinder",
         BRepBuilderAPI_MakeFace(cylinder, 0.2, 0.2 + 2.0 * M_PI / 3.0, -1.0, 3.0),
         {BoxAround(at(-2.0, 0.0, 1.0), 0.5), BoxAround(at(0.0, 0.0, 1.0), 0.5),
          BoxAround(at(2.0, 0.5, 4.0), 0.4)}},
        // A third of a cone's band, widening upwards: nothing on its axis or across it comes
        // near it.
        {"a third of a cone",
         BRepBuilderAPI_MakeFace(cone, 0.3, 0.3 + 2.0 * M_PI / 3.0, -1.0, 2.0),
         {BoxAround(at(0.0, 0.0, 0.5), 1.0), BoxAround(at(-3.2, -0.5, 0.5), 0.4)}},
        {"a rectangle of a plane",
         BRepBuilderAPI_MakeFace(gp_Pln(frame), -2.0, 2.0, -1.0, 3.0),
         {BoxAround(at(0.0, 0.0, 1.0), 0.5), BoxAround(at(5.0, 5.0, -2.0), 0.5)}},
    };
    for (const FaceBoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.face.IsNull());
        // Boxes strewn over and round the face's own box, some through the face, some just off
        // it.
        Strewn strewn(c.face, 1.0, 12345);
        std::vector<Bnd_Box> boxes;
        for (int i = 0; i < 60; ++i) {
            const gp_Pnt centre = strewn.Point();
            boxes.push_back(BoxAround(centre, 0.05 + strewn.Next() * 0.8));
        }
        ExpectKeptOffOnlyApart(c.face, c.farBoxes, boxes, [&](const Bnd_Box& box) {
            return FaceKeepsOffBox(c.face, box, kBoundsGap);
        });
    }
}

// An edge is kept off by the boxes round its pieces, which follow it where its one box reaches over
// what it keeps away from: the middle of an arc of more than half a turn, the corners of a slanted
// segment's box, the inside of a spline curve's bend. Boxes laid on the edge and just off it, all
// along it: none kept off lies within the gap of it, so no piece leaves a stretch of it uncovered.
TEST(LocalBlendRemovalBounds, EdgesKeepOffOnlyBoxesTheyKeepAwayFrom)
{
    const gp_Ax2 frame(gp_Pnt(1.0, -2.0, 0.5), gp_Dir(0.3, 0.2, 1.0), gp_Dir(1.0, 0.0, -0.3));
    TColgp_Array1OfPnt bend(1, 5);
    bend(1) = gp_Pnt(0.0, 0.0, 0.0);
    bend(2) = gp_Pnt(2.0, 3.0, 0.5);
    bend(3) = gp_Pnt(4.0, 4.0, 1.0);
    bend(4) = gp_Pnt(6.0, 3.0, 0.5);
    bend(5) = gp_Pnt(8.0, 0.0, 0.0);
    const GeomAPI_PointsToBSpline spline(bend);
    ASSERT_TRUE(spline.IsDone());
    const struct {
        const char* name;
        TopoDS_Edge edge;
        std::vector<Bnd_Box> farBoxes;
    } cases[] = {
        {"three quarters of a circle",
         BRepBuilderAPI_MakeEdge(gp_Circ(frame, 3.0), 0.2, 0.2 + 1.5 * M_PI),
         {BoxAround(frame.Location(), 0.5)}},
        {"a slanted segment",
         BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(4, 4, 4)),
         {BoxAround(gp_Pnt(4.0, 0.0, 0.0), 0.3), BoxAround(gp_Pnt(0.0, 4.0, 4.0), 0.3)}},
        {"a bent spline curve",
         BRepBuilderAPI_MakeEdge(spline.Curve()),
         {BoxAround(gp_Pnt(4.0, 1.0, 0.5), 0.4)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.edge.IsNull());
        const BRepAdaptor_Curve curve(c.edge);
        Strewn strewn(c.edge, 0.0, 4321);
        std::vector<Bnd_Box> boxes;
        for (int i = 0; i < 200; ++i) {
            const double t = curve.FirstParameter() +
                             strewn.Next() * (curve.LastParameter() - curve.FirstParameter());
            const gp_Vec off(strewn.Next() - 0.5, strewn.Next() - 0.5, strewn.Next() - 0.5);
            boxes.push_back(BoxAround(curve.Value(t).Translated(off * (i % 2) * 1.2),
                                      0.02 + strewn.Next() * 0.2));
        }
        ExpectKeptOffOnlyApart(c.edge, c.farBoxes, boxes, [&](const Bnd_Box& box) {
            return EdgeKeepsOffBox(c.edge, box, kBoundsGap);
        });
    }
}

// A square face of the plane through the point with the normal, of half side `half`.
TopoDS_Face SquareOn(const gp_Pnt& point, const gp_Dir& normal, double half)
{
    return BRepBuilderAPI_MakeFace(gp_Pln(point, normal), -half, half, -half, half);
}

// The edges and vertices of a face, as one shape.
TopoDS_Shape BoundaryOf(const TopoDS_Face& face)
{
    TopoDS_Compound boundary;
    BRep_Builder builder;
    builder.MakeCompound(boundary);
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        builder.Add(boundary, e.Current());
    return boundary;
}

TEST(LocalBlendRemovalBounds, APlaneComesNearOnlyAtEdgesWhereNoNormalOfTheFaceRunsAlongIts)
{
    const gp_Ax3 frame(gp_Pnt(1.0, -2.0, 0.5), gp_Dir(0.3, 0.2, 1.0), gp_Dir(1.0, 0.0, -0.3));
    const std::vector<std::pair<const char*, TopoDS_Face>> faces = {
        {"outer quarter of a torus, across the seam",
         BRepBuilderAPI_MakeFace(gp_Torus(frame, 5.0, 1.5), 2.0 * M_PI - 0.6, 2.0 * M_PI + 0.97,
                                 -M_PI / 2.0, M_PI / 2.0)},
        {"a band of a torus's tube",
         BRepBuilderAPI_MakeFace(gp_Torus(frame, 5.0, 1.5), 0.5, 2.0, 0.3, 1.2)},
        {"a third of a cylinder",
         BRepBuilderAPI_MakeFace(gp_Cylinder(frame, 2.0), 0.2, 0.2 + 2.0 * M_PI / 3.0, -1.0, 3.0)},
        {"a whole band of a cylinder",
         BRepBuilderAPI_MakeFace(gp_Cylinder(frame, 2.0), 0.0, 2.0 * M_PI, -1.0, 3.0)},
    };
    int shownAtEdges = 0;
    for (const auto& named : faces) {
        const char* name = named.first;
        const TopoDS_Face& face = named.second;
        SCOPED_TRACE(name);
        ASSERT_FALSE(face.IsNull());
        // Planes facing the face off it at points of its parameters' box: within the face, the
        // two come nearest within both (along a ruling of a cylinder, the plane's edges too); at
        // the box's sides, where the face's edges run, they come nearest at those edges.
        const BRepAdaptor_Surface surface(face);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        int shown = 0;
        const auto facingAt = [&](double s, double t) {
            gp_Pnt point;
            gp_Vec du, dv;
            surface.D1(u0 + s * (u1 - u0), v0 + t * (v1 - v0), point, du, dv);
            const gp_Dir normal(du.Crossed(dv));
            return SquareOn(point.Translated(gp_Vec(normal) * 0.5), normal, 0.3);
        };
        // Each plane shown to come near the face only at edges is as near it as the nearer of
        // their boundaries is.
        const auto nearAtEdges = [&](const TopoDS_Face& plane) {
            ++shown;
            return std::fabs(DistanceBetween(plane, face) -
                             std::min(DistanceBetween(BoundaryOf(plane), face),
                                      DistanceBetween(plane, BoundaryOf(face)))) <= 1e-6;
        };
        for (const double s : {0.2, 0.5, 0.8}) {
            for (const double t : {0.2, 0.5, 0.8}) {
                const TopoDS_Face facing = facingAt(s, t);
                EXPECT_FALSE(FacesNearOnlyAtEdges(facing, face)) << s << " " << t;
                EXPECT_FALSE(FacesNearOnlyAtEdges(face, facing)) << s << " " << t;
            }
        }
        for (const auto& [s, t] : {std::pair{0.0, 0.5}, {1.0, 0.5}, {0.5, 0.0}, {0.5, 1.0}}) {
            const TopoDS_Face facing = facingAt(s, t);
            if (FacesNearOnlyAtEdges(facing, face)) {
                ++shownAtEdges;
                EXPECT_TRUE(nearAtEdges(facing)) << s << " " << t;
            }
        }
        // Planes strewn over and round the face, some through it.
        Strewn strewn(face, 0.0, 4321);
        for (int i = 0; i < 30; ++i) {
            const gp_Pnt point = strewn.Point();
            const gp_Vec towards(strewn.Next() - 0.5, strewn.Next() - 0.5, strewn.Next() - 0.5);
            if (towards.Magnitude() < 1e-3)
                continue;
            const TopoDS_Face plane = SquareOn(point, gp_Dir(towards), 0.5 + 2.0 * strewn.Next());
            if (FacesNearOnlyAtEdges(plane, face)) {
                EXPECT_TRUE(nearAtEdges(plane)) << "plane " << i;
            }
        }
        EXPECT_GT(shown, 0);
    }
    EXPECT_GT(shownAtEdges, 0);
}

}  // namespace
}  // namespace hxr::engine
