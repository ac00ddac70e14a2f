// The poly-data class with attributes, and the factory creators.
#include <gtest/gtest.h>

#include <dovCQelRenderLargeImage.h>
#include <zyn/dovCZyn_Table.h>
#include <zyn/test_control.h>

#include <memory>

#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkSmartPointer.h>
#include <vtkVersionMacros.h>

#include "MeshFixtures.h"

// Each creator is checked by the class name it reports. The poly data also counts as a vtkPolyData
// and reports the plain object type, and the large-image renderer counts as a vtkRenderLargeImage.
// Take adopts the reference that New hands back, so each smart pointer is its object's only owner
// and frees it at the end of the test.
TEST(PolyData, FactoryCreatorsMakeTheLibraryClasses)
{
    vtkSmartPointer<dovCQelPolyData> polyData =
        vtkSmartPointer<dovCQelPolyData>::Take(dovCQelPolyData::New());
    EXPECT_STREQ(polyData->GetClassName(), "dovCQelPolyData");
    EXPECT_TRUE(polyData->IsA("vtkPolyData"));
    EXPECT_EQ(polyData->GetObjectType(), DOV_Zyn_OBJ_OBJECT);
    auto collection =
        vtkSmartPointer<dovCQelPolyDataCollection>::Take(dovCQelPolyDataCollection::New());
    EXPECT_STREQ(collection->GetClassName(), "dovCQelPolyDataCollection");
    auto large = vtkSmartPointer<dovCQelRenderLargeImage>::Take(dovCQelRenderLargeImage::New());
    EXPECT_STREQ(large->GetClassName(), "dovCQelRenderLargeImage");
    EXPECT_TRUE(large->IsA("vtkRenderLargeImage"));
}

namespace {
// Differs from its base only in its class name, so a test can tell from GetClassName whether the
// factory override below made an object.
class TracedPolyData : public dovCQelPolyData {
public:
    static TracedPolyData* New();
    vtkTypeMacro(TracedPolyData, dovCQelPolyData);
};
vtkStandardNewMacro(TracedPolyData);

// Answers requests for dovCQelPolyData with a TracedPolyData. New builds it with plain new, so it
// calls InitializeObjectBase itself, as vtkStandardNewMacro does for the other classes.
class TracedFactory : public vtkObjectFactory {
public:
    static TracedFactory* New()
    {
        auto* factory = new TracedFactory;
        factory->InitializeObjectBase();
        return factory;
    }
    vtkTypeMacro(TracedFactory, vtkObjectFactory);
    const char* GetVTKSourceVersion() override { return VTK_SOURCE_VERSION; }
    const char* GetDescription() override { return "traced poly data"; }

protected:
    TracedFactory()
    {
        // The override is registered enabled (flag 1); the lambda makes each replacement object.
        RegisterOverride("dovCQelPolyData", "TracedPolyData", "traced", 1,
                         [] { return static_cast<vtkObject*>(TracedPolyData::New()); });
    }
};
}  // namespace

// The override holds only while the factory is registered. The poly data that AddPolyData makes in
// that window comes back as a TracedPolyData. A New after UnRegisterFactory gives the plain class
// again, so registering does not leave lasting state behind.
TEST(PolyData, FactoryOverridesAreHonoured)
{
    vtkNew<TracedFactory> factory;
    vtkObjectFactory::RegisterFactory(factory);
    TestQel qel;
    std::unique_ptr<dovCZyn_Sphere> sphere(new dovCZyn_Sphere({}, 1, 8));
    qel.AddPolyData(sphere.get());
    // Unregistering before the checks lets the second New below test that the override has been
    // withdrawn.
    vtkObjectFactory::UnRegisterFactory(factory);
    EXPECT_STREQ(qel.GetPolyData(0)->GetClassName(), "TracedPolyData");
    auto plain = vtkSmartPointer<dovCQelPolyData>::Take(dovCQelPolyData::New());
    EXPECT_STREQ(plain->GetClassName(), "dovCQelPolyData");
}

// SetUpdate(flags, add) returns the new word. The five cases trace the rule. With add 1, a zero
// flags clears the word (2 becomes 0), and other flags are OR-ed in (8 with 2 gives 10; 2 with 2
// stays 2). With add 0, the flags toggle (2 with 2 gives 0; 0 with 2 gives 2). The setup call
// SetUpdate(start, 1) therefore leaves 0 when start is 0.
TEST(PolyData, UpdateWordOrsTogglesAndClears)
{
    struct Case {
        long start, flags;
        int add;
        long expected;
    } cases[] = {{2, 0, 1, 0}, {2, 2, 1, 2}, {2, 2, 0, 0}, {0, 2, 0, 2}, {8, 2, 1, 10}};
    for (const Case& c : cases) {
        auto polyData = vtkSmartPointer<dovCQelPolyData>::Take(dovCQelPolyData::New());
        polyData->SetUpdate(c.start, 1);
        EXPECT_EQ(polyData->SetUpdate(c.flags, c.add), c.expected);
        EXPECT_EQ(polyData->GetUpdate(), c.expected);
    }
}

// Attributes are listed in the order they were added, and EnumAttribute gives null outside 0 to
// count minus 1. The name lookup does not match the lower-case "layer". GetAttributeIndex gives
// the table row index held under that table name (4 for Top), and 0 when there is none. Adding a
// table attribute makes the poly data one of its referrers.
TEST(PolyData, AttributesKeepOrderAndReferrers)
{
    dovCZyn_Table layers("LAYER");
    dovCZyn_Attribute* top = layers.AddAttribute(4, "Top");
    dovCZyn_Attribute* bottom = layers.AddAttribute(0, "Bottom");
    auto polyData = vtkSmartPointer<dovCQelPolyData>::Take(dovCQelPolyData::New());
    dovCZyn_Attribute* id = freeAttribute("ID", "1");
    polyData->AddAttribute(id);
    polyData->AddAttribute(top);
    EXPECT_EQ(polyData->EnumAttribute(1), top);
    EXPECT_EQ(polyData->EnumAttribute(2), nullptr);
    EXPECT_EQ(polyData->EnumAttribute(-1), nullptr);
    EXPECT_EQ(polyData->GetAttribute("layer"), nullptr);
    EXPECT_EQ(polyData->GetAttributeIndex("LAYER"), 4);
    EXPECT_EQ(polyData->GetAttributeIndex("ABSENT"), 0);
    EXPECT_EQ(top->GetReferenceCount(), 1);

    polyData->ReplaceAttribute(bottom, nullptr);  // not held: no effect, no reference removed
    EXPECT_EQ(polyData->GetAttributeCount(), 2);
    // Replacing keeps the slot (position 1) and moves the reference from top to bottom. Bottom's
    // row index is 0, the same answer an absent table gives, so GetAttributeIndex cannot tell the
    // two apart.
    polyData->ReplaceAttribute(top, bottom);
    EXPECT_EQ(polyData->EnumAttribute(1), bottom);
    EXPECT_EQ(top->GetReferenceCount(), 0);
    EXPECT_EQ(bottom->GetReferenceCount(), 1);
    EXPECT_EQ(polyData->GetAttributeIndex("LAYER"), 0);
    // Replacing with null removes the entry, and later entries move down one place: bottom goes
    // from 1 to 0. The removed free attribute is no longer the poly data's to delete.
    polyData->ReplaceAttribute(id, nullptr);
    EXPECT_EQ(polyData->EnumAttribute(0), bottom);
    delete id;  // detached: no longer the poly data's
    // Removing a table attribute drops its referrer count to zero. The table still holds it, so it
    // can be read afterwards.
    polyData->ReplaceAttribute(bottom, nullptr);
    EXPECT_EQ(bottom->GetReferenceCount(), 0);
}

// With no colour attribute, GetColor gives all four channels at 255, checked here as a sum of
// 1020. The first COLOR attribute wins over the later one. Its three numbers set r, g and b, and
// alpha stays 255.
TEST(PolyData, ColourIsTheFirstColourAttributeOrWhite)
{
    auto polyData = vtkSmartPointer<dovCQelPolyData>::Take(dovCQelPolyData::New());
    int r = 0, g = 0, b = 0, a = 0;
    polyData->GetColor(r, g, b, a);
    EXPECT_EQ(r + g + b + a, 4 * 255);
    polyData->AddAttribute(freeAttribute("COLOR", "10 20 30"));
    polyData->AddAttribute(freeAttribute("COLOR", "1 1 1 1"));
    polyData->GetColor(r, g, b, a);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(a, 255);
}

// zynTestLiveAttributeCount counts attributes alive in the test run. The two free attributes raise
// it by 2; top already existed before liveBefore was read. Destroying the poly data brings the
// count back, while the table's Top attribute lives on with its value.
TEST(PolyData, DeletingItDeletesOwnedAttributesOnly)
{
    dovCZyn_Table layers("LAYER");
    dovCZyn_Attribute* top = layers.AddAttribute(1, "Top");
    const long liveBefore = zynTestLiveAttributeCount();
    {
        auto polyData = vtkSmartPointer<dovCQelPolyData>::Take(dovCQelPolyData::New());
        polyData->AddAttribute(freeAttribute("ID", "1"));
        polyData->AddAttribute(freeAttribute("NAME", "x"));
        polyData->AddAttribute(top);
        EXPECT_EQ(zynTestLiveAttributeCount() - liveBefore, 2);
        // Detaching top first leaves only the two free attributes on the poly data when it is
        // destroyed.
        polyData->ReplaceAttribute(top, nullptr);
    }
    EXPECT_EQ(zynTestLiveAttributeCount(), liveBefore);
    EXPECT_STREQ(top->GetValue(), "Top");
}
