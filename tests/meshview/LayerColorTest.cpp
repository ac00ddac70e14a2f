// Layer colours: the summary table, the layer's colours, and recolouring a layer.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include <zyn/test_control.h>

#include "MeshFixtures.h"

namespace {
// A container with layers 1 and 2 and a "COLOR" table; each sphere goes on a layer with a
// colour text (made a "COLOR" row) or none (null).
class LayerColor : public ::testing::Test {
protected:
    // Builds the model in a local container and imports it into m_qel. Spheres of radius 1 sit at
    // x = 3, 6, 9 and so on, so they never touch. Equal colour texts share one "COLOR" row, and a
    // text not yet in the table gets the index one past the table's maximum.
    void Build(std::initializer_list<std::pair<long, const char*>> spheres)
    {
        dovCZyn model;
        dovCZyn_Table* layers = model.AddTable(new dovCZyn_Table("LAYER"));
        dovCZyn_Table* colours = model.AddTable(new dovCZyn_Table("COLOR"));
        layers->AddAttribute(1, "One");
        layers->AddAttribute(2, "Two");
        double x = 0;
        for (auto [layer, colour] : spheres) {
            dovCZyn_Geometry* sphere = model.AddGeometry(new dovCZyn_Sphere({x += 3, 0, 0}, 1, 8));
            sphere->AddAttribute(layers->GetAttribute(layer));
            if (colour) {
                // Reusing the row found by its text is what lets later checks compare attribute
                // pointers to tell whether two spheres share a colour row.
                dovCZyn_Attribute* row = colours->FindValue(colour);
                sphere->AddAttribute(
                    row ? row : colours->AddAttribute(colours->GetMaximumIndex() + 1, colour));
            }
        }
        m_qel.ImportData(&model);
    }

    std::string Summary(long layer) const
    {
        const dovCZyn_Attribute* row = m_qel.GetTable("Zyn_INT_LAYER_COLOR")->GetAttribute(layer);
        return row ? row->GetValue() : "<none>";
    }

    // Reused across every Build of a test; a test that builds more than once must reset it first.
    TestQel m_qel;
};
}  // namespace

// Each case puts two spheres on layer 1. A component the two colours agree on is kept, and a
// component they differ on becomes -1. For example, alphas 128 and 64 give "9 9 9 -1". White and a
// null colour both count as not yet seen, so the other sphere's colour alone stands.
TEST_F(LayerColor, SummaryRowsTellUniformColoursAndAlphas)
{
    struct Case {
        const char* first;
        const char* second;
        const char* summary;
    } cases[] = {
        {"255 0 0 255", "255 0 0 255", "255 0 0 255"},
        {"255 0 0 255", "0 0 255 255", "-1 -1 -1 255"},
        {"255 255 255 255", "255 0 0 255", "255 0 0 255"},  // white counts as not yet seen
        {"255 255 255 255", "255 255 255 128", "255 255 255 128"},
        {"9 9 9 128", "9 9 9 64", "9 9 9 -1"},
        {nullptr, "0 255 0 255", "0 255 0 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        // Destroys and rebuilds the container in place so that each case imports into an empty one
        // rather than piling onto the previous case's poly data and tables.
        m_qel.~TestQel();
        new (&m_qel) TestQel;
        Build({{1, c.first}, {1, c.second}});
        EXPECT_EQ(Summary(1), c.summary);
        // Layer 2 holds no sphere in any case, yet it still gets an opaque white row.
        EXPECT_EQ(Summary(2), "255 255 255 255");
    }
}

// Building the summary table twice must leave exactly one table of that name, and it must be the
// last table.
TEST_F(LayerColor, SummaryTableIsRebuiltAndEmptyWithoutLayersOrColours)
{
    Build({{1, "1 2 3 4"}});
    m_qel.BuildLayerColorTable();
    m_qel.BuildLayerColorTable();
    int summaries = 0;
    for (long i = 0; i < m_qel.GetTableCount(); ++i)
        summaries += CString(m_qel.GetTable(i)->GetName()) == "Zyn_INT_LAYER_COLOR";
    EXPECT_EQ(summaries, 1);
    EXPECT_STREQ(m_qel.GetTable(m_qel.GetTableCount() - 1)->GetName(), "Zyn_INT_LAYER_COLOR");

    // A container with a LAYER table but no COLOR table gets an empty summary table.
    TestQel bare;
    bare.AddAttribute("LAYER", 1, "x");
    bare.BuildLayerColorTable();
    EXPECT_EQ(bare.GetTable("Zyn_INT_LAYER_COLOR")->GetAttributeCount(), 0);
}

// COLORREF keeps red in its low byte, so "255 0 0" gives 0x0000FF. Layer 2 mixes red and blue, so
// its colour is all ones while its agreeing alpha 255 stays. The absent layer 7 reads as opaque
// white, 0xFFFFFF.
TEST_F(LayerColor, LayerColourIsAColorrefOrAllOnesWhenMixed)
{
    Build({{1, "255 0 0 200"}, {2, "255 0 0 255"}, {2, "0 0 255 255"}});
    COLORREF colour = 0;
    int alpha = 0;
    m_qel.GetLayerColor(1, colour, alpha);
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(alpha, 200);
    m_qel.GetLayerColor(2, colour, alpha);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(alpha, 255);
    m_qel.GetLayerColor(7, colour, alpha);
    EXPECT_EQ(colour, 0xFFFFFFu);
    EXPECT_EQ(alpha, 255);
}

// Rows are listed once each, in the order the spheres first use them. The uncoloured sphere adds
// nothing, and layer 2's row is not included.
TEST_F(LayerColor, LayerColoursAreDistinctRowsInOrderOfFirstUse)
{
    Build(
        {{1, "0 0 255 255"}, {1, "255 0 0 255"}, {1, "0 0 255 255"}, {1, nullptr}, {2, "1 1 1 1"}});
    dovCArray<dovCZyn_Attribute*> colours;
    m_qel.GetLayerColors(1, &colours);
    ASSERT_EQ(colours.GetSize(), 2);
    EXPECT_STREQ(colours[0]->GetValue(), "0 0 255 255");
    EXPECT_STREQ(colours[1]->GetValue(), "255 0 0 255");
    // An absent layer does not clear the array, so it keeps the two rows from the previous call.
    m_qel.GetLayerColors(9, &colours);  // no such layer: unchanged
    EXPECT_EQ(colours.GetSize(), 2);
}

// Colour 0xFFFFFFFF leaves every RGB alone and applies only the alpha. Items 0 and 1 shared a row
// before and share its replacement after. The actor's opacity becomes 128 / 255 = 0.50196, while
// its colour stays white, so the components sum to 3.
TEST_F(LayerColor, SettingAlphaKeepsColoursAndSharesReplacementRows)
{
    Build({{1, "255 0 0 255"}, {1, "255 0 0 255"}, {1, "0 0 255 255"}, {2, "255 0 0 255"}});
    vtkNew<vtkPolyDataMapper> mapper;
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    m_qel.Item(0)->SetView(mapper, actor);

    m_qel.SetLayerColor(1, 0xFFFFFFFF, 128);
    EXPECT_EQ(valueOf(m_qel.Item(0), "COLOR"), "255 0 0 128");
    EXPECT_EQ(m_qel.Item(0)->GetAttribute("COLOR"), m_qel.Item(1)->GetAttribute("COLOR"));
    EXPECT_EQ(valueOf(m_qel.Item(2), "COLOR"), "0 0 255 128");
    EXPECT_EQ(valueOf(m_qel.Item(3), "COLOR"), "255 0 0 255");  // other layer
    EXPECT_NEAR(actor->GetProperty()->GetOpacity(), 0.502, 1e-3);
    double rgb[3];
    actor->GetProperty()->GetColor(rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3);  // untouched
    EXPECT_EQ(Summary(1), "-1 -1 -1 128");

    // Setting the colour reuses the row that already has the text.
    m_qel.SetLayerColor(1, RGB(255, 0, 0), -1);
    EXPECT_EQ(m_qel.Item(2)->GetAttribute("COLOR"), m_qel.Item(0)->GetAttribute("COLOR"));
    EXPECT_EQ(Summary(1), "255 0 0 128");
    actor->GetProperty()->GetColor(rgb);
    EXPECT_NEAR(rgb[0], 1, 1e-6);
    EXPECT_NEAR(rgb[2], 0, 1e-6);
    COLORREF colour = 0;
    int alpha = 0;
    m_qel.GetLayerColor(1, colour, alpha);
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(alpha, 128);
}

// Both uncoloured spheres receive one new row in the COLOR table, with alpha 255 when none is
// given.
TEST_F(LayerColor, UncolouredPolyDataGetAColourRowTheyShare)
{
    Build({{1, nullptr}, {1, nullptr}, {2, "1 2 3 4"}});
    m_qel.SetLayerColor(1, RGB(0, 255, 0), -1);
    dovCZyn_Attribute* colour = m_qel.Item(0)->GetAttribute("COLOR");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour, m_qel.Item(1)->GetAttribute("COLOR"));
    EXPECT_EQ(colour->GetTable(), m_qel.GetTable("COLOR"));
    EXPECT_STREQ(colour->GetValue(), "0 255 0 255");
    EXPECT_EQ(Summary(1), "0 255 0 255");
}

// Both calls do nothing: all-ones colour with alpha -1 asks for no change, and layer 5 has no
// geometry. In the other containers, a COLOR table is still made when the layer is absent, but no
// table at all is made without a LAYER table.
TEST_F(LayerColor, NothingHappensWithoutChangesLayersOrRow)
{
    Build({{1, "1 2 3 4"}});
    m_qel.SetLayerColor(1, 0xFFFFFFFF, -1);
    m_qel.SetLayerColor(5, RGB(1, 1, 1), 3);
    EXPECT_EQ(valueOf(m_qel.Item(0), "COLOR"), "1 2 3 4");

    TestQel noColours;
    noColours.AddAttribute("LAYER", 1, "x");
    noColours.SetLayerColor(2, RGB(1, 1, 1), 3);
    EXPECT_NE(noColours.GetTable("COLOR"), nullptr);  // made, though the layer is absent
    TestQel noLayers;
    noLayers.SetLayerColor(1, RGB(1, 1, 1), 3);
    EXPECT_EQ(noLayers.GetTableCount(), 0);
}

TEST_F(LayerColor, WalksSkipDesignRuleMarkersAmongTheReferrers)
{
    // Layer 1 is referred to by the wire, the extrusion and the rule's marker, which makes three
    // referrers. Only the first two are recoloured, and only the wire's red row is listed.
    auto model = makeSmallModel();  // its rule marker uses layer 1 like the wire and extrusion
    m_qel.ImportData(model.get());
    EXPECT_EQ(m_qel.GetTable("LAYER")->GetAttribute(1)->GetReferenceCount(), 3);
    EXPECT_EQ(Summary(1), "-1 -1 -1 255");  // red wire, then the uncoloured (white) extrusion
    dovCArray<dovCZyn_Attribute*> colours;
    m_qel.GetLayerColors(1, &colours);
    EXPECT_EQ(colours.GetSize(), 1);
    m_qel.SetLayerColor(1, RGB(0, 0, 0), 10);
    EXPECT_EQ(valueOf(m_qel.Item(0), "COLOR"), "0 0 0 10");
    EXPECT_EQ(valueOf(m_qel.Item(1), "COLOR"), "0 0 0 10");
    EXPECT_EQ(m_qel.GetDRCRule(0L)->GetMarker()->GetAttribute("COLOR"), nullptr);
}

// Item 1 carries a COLOR attribute that belongs to no table. Recolouring replaces it with a table
// row "1 2 3 99", and the uncoloured item 0 gets "255 255 255 99".
TEST_F(LayerColor, AColourOfItsOwnIsReplacedByARowAndFreed)
{
    Build({{1, nullptr}});
    dovCZyn_Table layers("LAYER");
    std::unique_ptr<dovCZyn_Sphere> sphere(new dovCZyn_Sphere({}, 1, 8));
    sphere->AddAttribute(layers.AddAttribute(1, "One"));
    sphere->AddAttribute(freeAttribute("COLOR", "1 2 3 4"));
    m_qel.AddPolyData(sphere.get());
    // Snapshot of live attributes, so the change counts only what SetLayerColor adds and frees.
    const long liveBefore = zynTestLiveAttributeCount();
    m_qel.SetLayerColor(1, 0xFFFFFFFF, 99);
    EXPECT_EQ(valueOf(m_qel.Item(1), "COLOR"), "1 2 3 99");
    EXPECT_EQ(m_qel.Item(1)->GetAttribute("COLOR")->GetTable(), m_qel.GetTable("COLOR"));
    EXPECT_EQ(valueOf(m_qel.Item(0), "COLOR"), "255 255 255 99");
    // Two rows added, the poly data's own colour deleted.
    EXPECT_EQ(zynTestLiveAttributeCount() - liveBefore, 1);
}
