// A change beside blends that came off locally and then failed is tried again on the body healed
// over wherever the healing could come out otherwise. Only a refusal at a vertex whose faces and
// edges the local removal left as they were is taken as it stands, with no healing; a healing
// that would join faces beside the blends is still made, and the change refused for the join.
#include "engine/BlendOps.h"
#include "engine/FaceChange.h"
#include "engine/ShapeChecks.h"
#include "hxr_test.h"
#include "tests/platform/hxr/engine/SampleSolids.h"

#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hxr::engine {
namespace {

// The offset of a plane by `step` with every blend along its edges made again, as a drag asks.
std::vector<FaceChange> OffsetBesideBlends(const TopoDS_Shape& body, const TopoDS_Shape& face,
                                           double step)
{
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    std::vector<FaceChange> changes(1);
    changes[0].face = face;
    changes[0].distance = step;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        for (TopTools_ListOfShape::Iterator n(edgeFaces.FindFromKey(e.Current())); n.More();
             n.Next()) {
            BlendInfo info;
            std::string why;
            const bool listed = std::any_of(changes.begin(), changes.end(), [&](const auto& c) {
                return c.face.IsSame(n.Value());
            });
            if (listed || !IdentifyBlend(body, n.Value(), {}, info, why))
                continue;
            FaceChange reblend;
            reblend.face = n.Value();
            reblend.kind = FaceChangeKind::FaceChangeReblend;
            changes.push_back(reblend);
        }
    }
    return changes;
}

// A nut's blends come off locally beside its planes, and the move then fails at a vertex; healing
// the body over instead joins the two halves of a cone beside them, which is why the move is
// refused, and that healing is made to find it.
TEST(FaceChangeRetry, AHealingThatWouldJoinFacesIsStillMadeAndRefusesTheMove)
{
    const TopoDS_Shape body = SampleSolid("Pump_Nut.brep", 0);
    ASSERT_FALSE(body.IsNull());
    const double step = 1e-2 * SmallestExtent(body);
    int refused = 0;
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(f.Current()), false).GetType() != GeomAbs_Plane)
            continue;
        const std::vector<FaceChange> changes = OffsetBesideBlends(body, f.Current(), step);
        if (changes.size() == 1)
            continue;
        const int healings = hxr::test::HealingsMadeHere();
        const Result result = ChangeFaces(body, changes);
        ASSERT_FALSE(result.ok);
        EXPECT_EQ(result.error, ErrorTopologyChangeNeeded);
        EXPECT_EQ(result.detail.rfind("faces beside the blends made again were joined into one", 0),
                  0u)
            << result.detail;
        EXPECT_EQ(hxr::test::HealingsMadeHere() - healings, 1);
        ++refused;
    }
    EXPECT_GE(refused, 1);
}

}  // namespace
}  // namespace hxr::engine
