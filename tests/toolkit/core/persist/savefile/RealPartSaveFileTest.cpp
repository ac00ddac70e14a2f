// Parts from other systems, as an application has them, saved and loaded back with nothing
// else done: every one compares equal, whatever surfaces and curves it carries.
#include "tests/toolkit/core/persist/savefile/SaveFileFixture.h"

#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/brennik/fixtures/SharedParts.h"

#include <cstdio>

namespace QEL {
namespace testing {
namespace {

class RealPartSaveFileTest : public SaveFileTest {
protected:
    // A fresh interaction seeing the body alone, saved, loaded back and compared.
    ResultType RoundTrip(int body)
    {
        for (Interaction* interaction : {m_interaction, m_loaded})
            if (interaction)
                interaction->Destroy();
        m_loaded = nullptr;
        m_interaction = new Interaction(CreateTypeLive);
        Instance::Create(m_interaction, body, nullptr);
        return SaveLoadCompare();
    }

    template <class Parts, class Name, class Load>
    void RoundTripEach(const Parts& parts, Name name, Load load)
    {
        int equal = 0;
        for (const auto& part : parts) {
            SCOPED_TRACE(name(part));
            const int body = load(part);
            ASSERT_NE(body, 0);
            const ResultType result = RoundTrip(body);
            EXPECT_EQ(result, ResultTypeOk);
            equal += result == ResultTypeOk ? 1 : 0;
        }
        std::printf("%d of %zu parts saved and loaded back equal\n", equal, parts.size());
    }
};

TEST_F(RealPartSaveFileTest, SamplePartsLoadBackEqual)
{
    // The one sample part the library's own check calls invalid is never received, so it is
    // never saved either.
    std::vector<brennik::testing::SamplePart> parts;
    for (const brennik::testing::SamplePart& part : brennik::testing::SampleParts())
        if (std::string(part.file) != "Top.brep")
            parts.push_back(part);
    RoundTripEach(
        parts,
        [](const brennik::testing::SamplePart& part) {
            return brennik::testing::SamplePartName(part);
        },
        brennik::testing::LoadSamplePart);
}

TEST_F(RealPartSaveFileTest, SharedPartsLoadBackEqual)
{
    const std::vector<brennik::testing::SharedPart> parts = brennik::testing::SharedParts();
    if (parts.empty())
        GTEST_SKIP() << "no converted parts in " << brennik::testing::SharedPartsFolder();
    RoundTripEach(
        parts, [](const brennik::testing::SharedPart& part) { return part.name; },
        brennik::testing::LoadSharedPart);
}

// A part that tells its planes by points far along them, scaled to other units: those points lie
// tens of millions of units out, and the file of it still reads back.
TEST_F(RealPartSaveFileTest, APartScaledFarOutLoadsBackEqual)
{
    const std::vector<brennik::testing::SamplePart> parts = {{"CrankArm.brep", 1, 49}};
    RoundTripEach(
        parts,
        [](const brennik::testing::SamplePart& part) {
            return brennik::testing::SamplePartName(part) + "_large";
        },
        [](const brennik::testing::SamplePart& part) {
            return brennik::build::VariantOfBody(brennik::testing::LoadSamplePart(part),
                                                 brennik::build::PartVariantLarge);
        });
}

}  // namespace
}  // namespace testing
}  // namespace QEL
