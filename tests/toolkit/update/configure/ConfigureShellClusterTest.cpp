// Walls the add-on pairs on a part designed elsewhere: a face whose partner stands in a wall of
// its own as well keeps its own side, and a pairing the part's geometry does not bear out (a
// thickness other than the faces' distance, faces facing one way) is no wall the configure
// holds; so a held drag of any face still applies.
#include "tests/toolkit/api/edits/ImportedPartEdits.h"
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "core/kernel/AddOnFacade.h"

#include <algorithm>
#include <string>

namespace QEL {
namespace testing {
namespace {

class ConfigureShellClusterTest : public ApiTest {};

// Whether some face's partner stands in another wall too, so that the partner's own partners
// are not the face's side.
bool HasPartnerInTwoWalls(const ImportedPart& part)
{
    for (int face : part.faces) {
        std::vector<int> partners, partnersOfPartner;
        double thickness = 0.0;
        if (FindShellPartners(face, &partners, &thickness) && !partners.empty() &&
            FindShellPartners(partners.front(), &partnersOfPartner, nullptr) &&
            std::find(partnersOfPartner.begin(), partnersOfPartner.end(), face) ==
                partnersOfPartner.end())
            return true;
    }
    return false;
}

struct WallCase {
    brennik::testing::SamplePart part;
    int applied;  // held planar drags that apply
};

// The sink's smallest solid and the cooker's body each have a face paired both with a wall
// above it and with a step beside it.
TEST_F(ConfigureShellClusterTest, HeldDragsApplyWherePairedWallsAreNone)
{
    const WallCase cases[] = {
        {{"MODERN_Sink_1.brep", 2, 12}, 12},
        {{"MODERN_Cooker_1.brep", 0, 20}, 17},
    };
    for (const WallCase& wall : cases) {
        const int tag = NewInteraction();
        ImportedPart part(tag, wall.part);
        ASSERT_NE(part.body, 0);
        ASSERT_GT(part.FindRelations(), 0);
        ASSERT_TRUE(HasPartnerInTwoWalls(part)) << wall.part.file;
        int applied = 0;
        for (int face : part.PlanarFaces(part.faces.size())) {
            const ImportedDrag drag = part.Drag(face);
            const std::string what = std::string(wall.part.file) + " face " + std::to_string(face);
            applied += drag.outcome == "applied";
            EXPECT_NE(drag.outcome, "UpdateSolveFailed") << what;
            EXPECT_TRUE(drag.movedAsAsked) << what << " moved by " << drag.movedBy;
            EXPECT_TRUE(drag.relationsHeld) << what;
            EXPECT_TRUE(drag.restored) << what;
        }
        EXPECT_GE(applied, wall.applied) << wall.part.file;
        DestroyAllInteractions();
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
