// Rebuilding wires when their wire model changes.
#include <gtest/gtest.h>

#include <zyn/test_control.h>

#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>

#include "MeshFixtures.h"

namespace {
using Path = std::vector<dovCZyn_3DPoint>;

// A container holding one wire from S = (0, 0, 0) to E = (100, 0, 0), radius 1, 8 sides,
// following wire model index 1 (radius 1), with ID 42 and layer row 1; and a design rule.
class WireModelUpdate : public ::testing::Test {
protected:
    // The model is a local that ends with SetUp. The tests reach its layer table, wire model and
    // design rule only through what ImportData put into m_qel.
    void SetUp() override
    {
        dovCZyn model;
        dovCZyn_Table* layers = model.AddTable(new dovCZyn_Table("LAYER"));
        layers->AddAttribute(1, "Top");
        model.AddWireModel(new dovCZyn_WireModel(1, "standard", 1, 1));
        model.AddDRCRule(new dovCZyn_DRCRule(1, 1, "rule"));
        dovCZyn_Geometry* wire = model.AddGeometry(makeWire(1, 8, {{0, 0, 0}, {100, 0, 0}}));
        wire->AddAttribute(layers->GetAttribute(1));
        wire->AddAttribute(freeAttribute("ID", "42"));
        wire->AddAttribute(freeAttribute("WIRE_MODEL", "1"));
        m_qel.ImportData(&model);
    }

    // Adds a further wire with its own path, radius, side count and ID, carrying layer row 1 and
    // wire model 1. It returns the poly data the container made for it, which Last gives as the
    // one just added.
    dovCQelPolyData* AddWire(std::initializer_list<dovCZyn_3DPoint> path, double radius, long sides,
                             const char* id)
    {
        dovCZyn_Table layers("LAYER");
        std::unique_ptr<dovCZyn_Wire> wire(makeWire(radius, sides, path));
        wire->AddAttribute(layers.AddAttribute(1, "Top"));
        wire->AddAttribute(freeAttribute("ID", id));
        wire->AddAttribute(freeAttribute("WIRE_MODEL", "1"));
        m_qel.AddPolyData(wire.get());
        return m_qel.Last();
    }

    // The container's first wire model, the one SetUp imported with index 1 and radius 1.
    dovCZyn_WireModel* Model() { return m_qel.GetWireModel(0); }

    // Compares the ring centres, the path points the tube was built around, with the expected
    // points to within 1e-6. ASSERT_EQ on the count stops the check before indexing past the
    // shorter list.
    static void ExpectPath(vtkPolyData* wire, const Path& expected)
    {
        const auto centres = ringCentres(wire);
        ASSERT_EQ(centres.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(centres[i].m_x, expected[i].m_x, 1e-6) << "point " << i;
            EXPECT_NEAR(centres[i].m_y, expected[i].m_y, 1e-6) << "point " << i;
            EXPECT_NEAR(centres[i].m_z, expected[i].m_z, 1e-6) << "point " << i;
        }
    }

    TestQel m_qel;
};
}  // namespace

// One step with a horizontal LENGTH of 10 and a vertical LENGTH of 5 adds the point (10, 0, 5)
// between S and E. The rebuilt wire replaces the old one in the same slot. It keeps the end
// points, ID lookup and update word 2. The layer row and the wire model each keep exactly one
// referrer, now the rebuilt wire. Indexes 1 and -1 name no wire model and return 0.
TEST_F(WireModelUpdate, StepsRebuildTheWireAndItKeepsEverythingElse)
{
    dovCQelPolyData* old = m_qel.Item(0);
    old->SetUpdate(2, 1);
    dovCZyn_Attribute* layer = m_qel.GetTable("LAYER")->GetAttribute(1);
    const std::string endPoints = valueOf(old, "Zyn_INT_END_POINTS");
    Model()->AddStep(dovCZyn_WMStep(DOV_Zyn_WM_LENGTH, 10, DOV_Zyn_WM_LENGTH, 5));

    ASSERT_EQ(m_qel.UpdateWireModel(0), 1);
    ASSERT_EQ(m_qel.GetPolyDataCount(), 1);
    dovCQelPolyData* rebuilt = m_qel.Item(0);
    ASSERT_NE(rebuilt, nullptr);
    ExpectPath(rebuilt, {{0, 0, 0}, {10, 0, 5}, {100, 0, 0}});
    EXPECT_EQ(rebuilt->GetObjectType(), DOV_Zyn_OBJ_WIRE);
    EXPECT_EQ(valueOf(rebuilt, "Zyn_INT_VERTEX_COUNT"), "3");
    EXPECT_EQ(valueOf(rebuilt, "Zyn_INT_END_POINTS"), endPoints);
    EXPECT_EQ(rebuilt->GetAttribute("LAYER"), layer);
    EXPECT_EQ(layer->GetReferenceCount(), 1);
    EXPECT_EQ(layer->GetReference(0), static_cast<dovCZyn_Referrer*>(rebuilt));
    EXPECT_EQ(m_qel.GetPolyDataByID(42), rebuilt);
    EXPECT_EQ(Model()->GetReferenceCount(), 1);
    EXPECT_EQ(Model()->GetReference(0), static_cast<dovCZyn_Referrer*>(rebuilt));
    EXPECT_EQ(rebuilt->GetUpdate(), 2);
    EXPECT_EQ(m_qel.GetDRCRule(0L)->GetCurrent(), 0);
    EXPECT_EQ(m_qel.UpdateWireModel(1), 0);
    EXPECT_EQ(m_qel.UpdateWireModel(-1), 0);
}

// The expected points follow from S = (0, 0, 0) and E = (100, 0, 20). A horizontal LENGTH of 10
// gives x = 10, and a RATIO of 0.2 of the 100 span gives x = 20. A vertical LENGTH of 5 gives z =
// 5, a RATIO of 0.5 of the 20 rise gives z = 10, and an ANGLE of 45 at x = 10 gives z = 10 tan 45
// = 10. A horizontal ANGLE of 45 turns a height of 10 into x = 10. Two angles, a zero angle, or an
// unknown horizontal kind add no point. An unknown vertical kind leaves z at 0.
TEST_F(WireModelUpdate, EachStepKindMovesThePathPoint)
{
    // From S = (0, 0, 0) to E = (100, 0, 20): span 100 along x, height difference 20.
    struct Case {
        DOV_Zyn_WM_STEP hk;
        double h;
        DOV_Zyn_WM_STEP vk;
        double v;
        Path path;
    } cases[] = {
        {DOV_Zyn_WM_LENGTH, 10, DOV_Zyn_WM_LENGTH, 5, {{0, 0, 0}, {10, 0, 5}, {100, 0, 20}}},
        {DOV_Zyn_WM_LENGTH, 10, DOV_Zyn_WM_RATIO, 0.5, {{0, 0, 0}, {10, 0, 10}, {100, 0, 20}}},
        {DOV_Zyn_WM_LENGTH, 10, DOV_Zyn_WM_ANGLE, 45, {{0, 0, 0}, {10, 0, 10}, {100, 0, 20}}},
        {DOV_Zyn_WM_RATIO, 0.2, DOV_Zyn_WM_LENGTH, 5, {{0, 0, 0}, {20, 0, 5}, {100, 0, 20}}},
        {DOV_Zyn_WM_RATIO, 0.2, DOV_Zyn_WM_RATIO, 0.5, {{0, 0, 0}, {20, 0, 10}, {100, 0, 20}}},
        {DOV_Zyn_WM_RATIO, 0.1, DOV_Zyn_WM_ANGLE, 45, {{0, 0, 0}, {10, 0, 10}, {100, 0, 20}}},
        {DOV_Zyn_WM_ANGLE, 45, DOV_Zyn_WM_LENGTH, 10, {{0, 0, 0}, {10, 0, 10}, {100, 0, 20}}},
        {DOV_Zyn_WM_ANGLE, 45, DOV_Zyn_WM_RATIO, 0.5, {{0, 0, 0}, {10, 0, 10}, {100, 0, 20}}},
        {DOV_Zyn_WM_ANGLE, 45, DOV_Zyn_WM_ANGLE, 10, {{0, 0, 0}, {100, 0, 20}}},  // no move
        {DOV_Zyn_WM_ANGLE, 0, DOV_Zyn_WM_LENGTH, 10, {{0, 0, 0}, {100, 0, 20}}},  // flat: no move
        {DOV_Zyn_WM_LENGTH,
         10,
         static_cast<DOV_Zyn_WM_STEP>(9),
         5,
         {{0, 0, 0}, {10, 0, 0}, {100, 0, 20}}},
        {static_cast<DOV_Zyn_WM_STEP>(9), 10, DOV_Zyn_WM_LENGTH, 5, {{0, 0, 0}, {100, 0, 20}}},
        // Within the wire's diameter of the last point: no point.
        {DOV_Zyn_WM_LENGTH, 1, DOV_Zyn_WM_LENGTH, 1, {{0, 0, 0}, {100, 0, 20}}},
    };
    // Each case builds a fresh container and wire model, so no case sees an earlier case's steps.
    // The point in the last case, (1, 0, 1), is about 1.41 from S, inside the diameter of 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hk << " " << c.h << " " << c.vk << " " << c.v);
        TestQel qel;
        dovCZyn_WireModel model(1, "m", 1, 1);
        model.AddStep(dovCZyn_WMStep(c.hk, c.h, c.vk, c.v));
        qel.AddWireModel(&model);
        std::unique_ptr<dovCZyn_Wire> wire(makeWire(1, 8, {{0, 0, 0}, {100, 0, 20}}));
        wire->AddAttribute(freeAttribute("WIRE_MODEL", "1"));
        qel.AddPolyData(wire.get());
        ASSERT_EQ(qel.UpdateWireModel(0), 1);
        ExpectPath(qel.GetPolyData(0), c.path);
    }
}

// The empty step is a switch: steps after it are measured back from E, so LENGTH 10 and 5 give
// (90, 0, 5) and the wire has 4 vertices. After SetDirection(2), the rebuild starts from E, and
// the same steps give the mirrored path.
TEST_F(WireModelUpdate, SwitchStepsBuildFromTheEndAndReversedModelsSwapEnds)
{
    Model()->AddStep(dovCZyn_WMStep(DOV_Zyn_WM_LENGTH, 10, DOV_Zyn_WM_LENGTH, 5));
    Model()->AddStep(dovCZyn_WMStep());
    Model()->AddStep(dovCZyn_WMStep(DOV_Zyn_WM_LENGTH, 10, DOV_Zyn_WM_LENGTH, 5));
    ASSERT_EQ(m_qel.UpdateWireModel(0), 1);
    ExpectPath(m_qel.GetPolyData(0), {{0, 0, 0}, {10, 0, 5}, {90, 0, 5}, {100, 0, 0}});
    EXPECT_EQ(valueOf(m_qel.Item(0), "Zyn_INT_VERTEX_COUNT"), "4");

    Model()->SetDirection(2);
    ASSERT_EQ(m_qel.UpdateWireModel(0), 1);
    ExpectPath(m_qel.GetPolyData(0), {{100, 0, 0}, {90, 0, 5}, {10, 0, 5}, {0, 0, 0}});
}

// A horizontal LENGTH of 99.5 puts a point at (99.5, 0, 0), leaving a last leg of 0.5, shorter
// than the radius of 1. The update still returns 1, but the old poly data stays in place with its
// attributes, ID lookup and wire-model reference unchanged.
TEST_F(WireModelUpdate, APathWithALegShorterThanTheRadiusLeavesTheOldWire)
{
    dovCQelPolyData* old = m_qel.Item(0);
    const long attributes = old->GetAttributeCount();
    Model()->AddStep(dovCZyn_WMStep(DOV_Zyn_WM_LENGTH, 99.5, DOV_Zyn_WM_LENGTH, 0));
    ASSERT_EQ(m_qel.UpdateWireModel(0), 1);
    EXPECT_EQ(m_qel.Item(0), old);
    EXPECT_EQ(old->GetAttributeCount(), attributes);
    EXPECT_EQ(m_qel.GetPolyDataByID(42), old);
    EXPECT_EQ(Model()->GetReference(0), static_cast<dovCZyn_Referrer*>(old));
    ExpectPath(old, {{0, 0, 0}, {100, 0, 0}});
}

// A spec row is a point kind, a direction word and numbers. In the accepted rows, 5-point carries
// four numbers and 4-point two. A wrong count, an empty string or an unknown kind is refused and
// leaves the stored row as it was. Without a WIRE_MODEL table nothing is stored. For a row no wire
// uses yet, the text is stored and no wire is rebuilt.
TEST_F(WireModelUpdate, SpecRowsAreCheckedStoredAndRebuildTheirWires)
{
    dovCZyn_Table* table = new dovCZyn_Table("WIRE_MODEL");
    EXPECT_EQ(m_qel.UpdateWireModel(1, "4-point FORWARD 10 50"), 0);  // no table yet
    m_qel.AddTable(table);
    // A new index only stores the row.
    EXPECT_EQ(m_qel.UpdateWireModel(1, "5-point FORWARD 10 30 20 40"), 1);
    EXPECT_STREQ(table->GetAttribute(1)->GetValue(), "5-point FORWARD 10 30 20 40");
    ExpectPath(m_qel.GetPolyData(0), {{0, 0, 0}, {100, 0, 0}});

    struct Refused {
        const char* spec;
    } refused[] = {
        {"5-point FORWARD 10 30 20"}, {"4-point FORWARD 10"}, {""}, {"weird FORWARD 1 2 3"}};
    for (const Refused& r : refused) {
        EXPECT_EQ(m_qel.UpdateWireModel(1, r.spec), 0) << r.spec;
        EXPECT_STREQ(table->GetAttribute(1)->GetValue(), "5-point FORWARD 10 30 20 40");
    }
    table->AddAttribute(2, "4-point FORWARD");
    EXPECT_EQ(m_qel.UpdateWireModel(2, "4-point FORWARD 10 50"), 0);  // the old row is short
    EXPECT_STREQ(table->GetAttribute(2)->GetValue(), "4-point FORWARD");

    // The wire uses row 1 from now on.
    m_qel.Item(0)->AddAttribute(table->GetAttribute(1));
    ASSERT_EQ(m_qel.UpdateWireModel(1, "5-point FORWARD 10 30 20 40"), 1);
    // With S = (0, 0, 0) and E = (100, 0, 0), the row 10 30 20 40 gives the points at z = 10 above
    // S, then (20, 0, 30), then x = 20 + 40 = 60 at the same height.
    ExpectPath(m_qel.GetPolyData(0),
               {{0, 0, 0}, {0, 0, 10}, {20, 0, 30}, {60, 0, 30}, {100, 0, 0}});
    EXPECT_EQ(valueOf(m_qel.Item(0), "Zyn_INT_VERTEX_COUNT"), "5");
    EXPECT_EQ(m_qel.GetPolyDataByID(42), m_qel.Item(0));

    ASSERT_EQ(m_qel.UpdateWireModel(1, "4-point FORWARD 20 30"), 1);
    ExpectPath(m_qel.GetPolyData(0), {{0, 0, 0}, {0, 0, 20}, {30, 0, 20}, {100, 0, 0}});
    EXPECT_EQ(valueOf(m_qel.Item(0), "Zyn_INT_VERTEX_COUNT"), "4");
    // Turning the direction word to REVERSE swaps start and end; keeping it does not.
    ASSERT_EQ(m_qel.UpdateWireModel(1, "4-point REVERSE 20 30"), 1);
    // REVERSE builds from E instead: 20 up to (100, 0, 20), then 30 back to x = 70.
    ExpectPath(m_qel.GetPolyData(0), {{100, 0, 0}, {100, 0, 20}, {70, 0, 20}, {0, 0, 0}});
    ASSERT_EQ(m_qel.UpdateWireModel(1, "4-point REVERSE 20 30"), 1);
    ExpectPath(m_qel.GetPolyData(0), {{100, 0, 0}, {100, 0, 20}, {70, 0, 20}, {0, 0, 0}});
    // A single referrer after three rebuilds shows each rebuilt wire took the old one's place on
    // the row instead of adding to it.
    EXPECT_EQ(table->GetAttribute(1)->GetReferenceCount(), 1);
}

// Once the rule is added, the row has 2 referrers: the wire and one that came with the rule. The
// rebuild still returns 1, and the wire gets the 20 30 path from S.
TEST_F(WireModelUpdate, SpecRebuildSkipsReferrersThatAreNotPolyData)
{
    dovCZyn_Table* table = new dovCZyn_Table("WIRE_MODEL");
    m_qel.AddTable(table);
    table->AddAttribute(1, "4-point FORWARD 10 50");
    // A design rule whose marker uses the row, as imported rule markers do.
    dovCZyn_DRCRule rule(2, 1, "marked");
    auto* marker = new dovCZyn_Sphere({}, 1, 8);
    marker->AddAttribute(table->GetAttribute(1));
    rule.SetMarker(marker);
    m_qel.AddDRCRule(&rule);
    rule.SetMarker(nullptr);
    m_qel.Item(0)->AddAttribute(table->GetAttribute(1));
    EXPECT_EQ(table->GetAttribute(1)->GetReferenceCount(), 2);
    ASSERT_EQ(m_qel.UpdateWireModel(1, "4-point FORWARD 20 30"), 1);
    ExpectPath(m_qel.GetPolyData(0), {{0, 0, 0}, {0, 0, 20}, {30, 0, 20}, {100, 0, 0}});
}

// Index 3 names no wire model and returns 0. The copy takes the source's name, direction, radius
// and steps, while index 1 is kept and the model's update word becomes 8. With the flag at 0, only
// wires whose radius label matched the old radius of 1 are relabelled, to "1.50", with update 2.
// Wire 43 keeps "2.00" and update 0 until the flag is 1. Copying a model onto itself keeps its one
// step.
TEST_F(WireModelUpdate, SetWireModelRelabelsRadiiAllOrOnlyThoseOfTheOldRadius)
{
    AddWire({{0, 0, 50}, {100, 0, 50}}, 2, 8, "43");  // a radius of its own
    dovCZyn_WireModel source(9, "thick", 2, 1.5);
    source.AddStep(dovCZyn_WMStep(DOV_Zyn_WM_LENGTH, 10, DOV_Zyn_WM_LENGTH, 5));
    EXPECT_EQ(m_qel.SetWireModel(3, &source, 1), 0);

    ASSERT_EQ(m_qel.SetWireModel(0, &source, 0), 1);
    EXPECT_STREQ(Model()->GetName(), "thick");
    EXPECT_EQ(Model()->GetDirection(), 2);
    EXPECT_EQ(Model()->GetRadius(), 1.5);
    EXPECT_EQ(Model()->GetStepCount(), 1);
    EXPECT_EQ(Model()->GetIndex(), 1);
    EXPECT_EQ(Model()->GetUpdate(), 8);
    EXPECT_EQ(valueOf(m_qel.Item(0), "Zyn_INT_RADIUS"), "1.50");
    EXPECT_EQ(m_qel.Item(0)->GetUpdate(), 2);
    EXPECT_EQ(valueOf(m_qel.Item(1), "Zyn_INT_RADIUS"), "2.00");
    EXPECT_EQ(m_qel.Item(1)->GetUpdate(), 0);

    ASSERT_EQ(m_qel.SetWireModel(0, &source, 1), 1);
    EXPECT_EQ(valueOf(m_qel.Item(1), "Zyn_INT_RADIUS"), "1.50");
    EXPECT_EQ(m_qel.Item(1)->GetUpdate(), 2);
    ASSERT_EQ(m_qel.SetWireModel(0, Model(), 1), 1);  // onto itself: steps survive
    EXPECT_EQ(Model()->GetStepCount(), 1);
}

// Wires with 5 or 7 sides at the model radius of 1 are not counted, so an odd ring still measures
// radius 1. The radius-2 and radius-1.25 wires make the count 2. Index 5 names no wire model and
// gives 0.
TEST_F(WireModelUpdate, SpecialWiresAreThoseWhoseRingRadiusDiffersFromTheModel)
{
    EXPECT_EQ(m_qel.GetSpecialWireCount(0), 0);
    EXPECT_EQ(m_qel.GetSpecialWireCount(5), 0);
    AddWire({{0, 10, 0}, {100, 10, 0}}, 1, 5, "44");  // odd sides, model radius
    AddWire({{0, 20, 0}, {100, 20, 0}}, 1, 7, "45");
    EXPECT_EQ(m_qel.GetSpecialWireCount(0), 0);
    AddWire({{0, 30, 0}, {100, 30, 0}}, 2, 6, "46");
    AddWire({{0, 40, 0}, {100, 40, 0}}, 1.25, 9, "47");
    EXPECT_EQ(m_qel.GetSpecialWireCount(0), 2);
}

// SetView links the item to a mapper and actor. After the rebuild, the mapper's input is the new
// poly data, and the rebuilt item holds the same mapper and actor.
TEST_F(WireModelUpdate, AShownWireIsSwappedIntoItsMapper)
{
    vtkNew<vtkPolyDataMapper> mapper;
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    mapper->SetInputData(m_qel.GetPolyData(0));
    m_qel.Item(0)->SetView(mapper, actor);
    Model()->AddStep(dovCZyn_WMStep(DOV_Zyn_WM_LENGTH, 10, DOV_Zyn_WM_LENGTH, 5));
    ASSERT_EQ(m_qel.UpdateWireModel(0), 1);
    EXPECT_EQ(mapper->GetInput(), m_qel.GetPolyData(0));
    EXPECT_EQ(m_qel.Item(0)->GetMapper(), mapper.Get());
    EXPECT_EQ(m_qel.Item(0)->GetActor(), actor.Get());
}
