// Every refusal of the add-on names its reason as a value: over parts designed elsewhere (the
// geometry library's sample parts), the calls a drag and a delete make on each planar face, beside
// its blends and alone, and calls the call layer refuses on its own, each refusal the debug report
// writes gives an enumerated reason, none a reason known only as text. The reasons met are printed
// as a table by count.
#include "DependentBlends.h"
#include "WiredTestBase.h"
#include "hxr_test.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/hxr/ReportedReason.h"

#include <BRepAdaptor_Surface.hxx>
#include <TopoDS.hxx>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using hxr::testing::DependentBlends;

// A few parts: blends that run on into free-form faces, plain walls; a few planar faces tried on
// each, so that every run of the suite stays short.
const char* const kParts[] = {"Motor_c_2", "mal_vis_0", "solid_0"};
constexpr size_t kFacesPerPart = 2;

class RefusalReasonsTest : public WiredTest {
protected:
    void TearDown() override
    {
        std::remove(m_report.c_str());
        WiredTest::TearDown();
    }

    // Runs `call` with the debug report kept; a refusal is counted by its reason, and one whose
    // reason is no value is listed.
    template <class Call>
    void Refused(const std::string& what, Call call)
    {
        const HXR_DEBUG_report_start_o_s start{1, true};
        HXR_DEBUG_report_start(m_report.c_str(), &start);
        const int code = call();
        const HXR_DEBUG_report_stop_o_s stop{1};
        HXR_DEBUG_report_stop(&stop);
        if (code == HXR_ERROR_none)
            return;
        const std::string why = hxr::testing::ReportedWhy(m_report);
        EXPECT_FALSE(hxr::testing::UntypedReason(why))
            << what << " refused with " << code << ": \"" << hxr::testing::ReportedReason(m_report)
            << "\" (" << why << ")";
        const std::vector<std::string> names = hxr::testing::ReasonNames(why);
        ++m_table[names.empty() ? "(none)" : names.front()];
    }

    // Moves the face by `step`, its dependent blends made again when there are any.
    int Move(int face, double step) { return MoveBesideBlends(face, DependentBlends(face), step); }

    int Delete(int face)
    {
        const HXR_FACE_delete_o_s options{1};
        const int code = HXR_FACE_delete(1, &face, &options, &m_tracking);
        HXR_ENTITY_track_r_f(&m_tracking);
        return code;
    }

    const std::string m_report = "/tmp/qel-refusal-reasons-" + std::to_string(getpid()) + ".xml";
    std::map<std::string, int> m_table;
};

TEST_F(RefusalReasonsTest, EveryRefusalOnSamplePartsNamesItsReason)
{
    int tried = 0;
    for (const char* name : kParts) {
        SCOPED_TRACE(name);
        brennik::test::RestartSession();
        const int body = brennik::testing::LoadSamplePartNamed(name);
        if (body == 0)
            continue;
        int partition = 0, mark = 0;
        BQ_ENTITY_ask_partition(body, &partition);
        BQ_PARTITION_make_pmark(partition, &mark);
        const double extent = hxr::engine::SmallestExtent(brennik::store::ShapeOf(body));
        size_t planes = 0;
        for (int face : Faces(body)) {
            if (planes == kFacesPerPart)
                break;
            const TopoDS_Face shape = TopoDS::Face(brennik::store::ShapeOf(face));
            if (BRepAdaptor_Surface(shape).GetType() != GeomAbs_Plane)
                continue;
            ++planes;
            const std::string at = std::string(name) + " face " + std::to_string(face);
            // Outwards a little, inwards past the part's thickness, and the face taken off: each
            // call is rolled back before the next.
            for (const double step : {0.01 * extent, -0.6 * extent}) {
                Refused(at + " moved by " + std::to_string(step), [&] { return Move(face, step); });
                BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
            }
            Refused(at + " deleted", [&] { return Delete(face); });
            BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            tried += 3;
        }
        // Refusals of the call layer's own: an option record of another version, a body given
        // where a face is asked for.
        const HXR_FACE_delete_o_s badVersion{7};
        const int face = Faces(body).front();
        Refused(std::string(name) + " bad options",
                [&] { return HXR_FACE_delete(1, &face, &badVersion, &m_tracking); });
        Refused(std::string(name) + " a body as a face",
                [&] { return HXR_FACE_delete(1, &body, nullptr, &m_tracking); });
    }
    if (tried == 0)
        GTEST_SKIP() << "no sample part could be read";
    int refused = 0;
    std::printf("refusals by reason over %d calls on sample parts:\n", tried);
    for (const auto& [reason, count] : m_table) {
        std::printf("  %-32s %d\n", reason.c_str(), count);
        refused += count;
    }
    // The call layer's own refusals are met on every part read.
    EXPECT_GE(refused, 2);
}

}  // namespace
