// The Model transaction through the add-on layer on real bodies: marks, roll-back, what a
// successful call leaves behind, and how references follow splits and deletions.
#include "ModelFixture.h"

#include "core/journal/DebugJournalSwitches.h"
#include "core/kernel/AddOnFacade.h"
#include "core/maths/Xform.h"
#include "model/transaction/FeatureFaceChanges.h"

#include <brennik.h>
#include <hxr.h>
#include <hxr_test.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace QEL {
namespace testing {
namespace {

// An offset of one face along its normal.
struct Offset {
    explicit Offset(double distance)
    {
        change.change = HXR_CHANGE_offset;
        change.offset = distance;
    }
    int Run(Interaction* interaction, int face, bool rollBackOnError, std::vector<int>* marksOut,
            HXR_ENTITY_track_r_s* tracking)
    {
        int index = 0;
        return Model::FaceChange(interaction, 1, &face, &index, 1, &change, 1e-6, nullptr, tracking,
                                 rollBackOnError, marksOut);
    }
    HXR_FACE_change_s change{};
};

TEST_F(ModelTest, EmptyFaceListMakesNoMarkAndNoCall)
{
    const int marks = CountPartitionMarks(m_block);
    int sheet = -1;
    HXR_ENTITY_track_r_s tracking{};
    EXPECT_EQ(Model::FaceCut(m_interaction, 0, nullptr, nullptr, &sheet, &tracking, true, nullptr),
              0);
    EXPECT_EQ(sheet, -1);
    EXPECT_EQ(CountPartitionMarks(m_block), marks);
    EXPECT_EQ(CountTrackingData(), 0u);
}

TEST_F(ModelTest, MarkingFailureIsReportedWithoutCallingTheAddOn)
{
    std::set<int> before;
    GetBodyFaces(m_block, before);
    brennik::test::FailNextCall("BQ_PARTITION_make_pmark", BQ_ERROR_bad_tag);
    int sheet = -1;
    HXR_ENTITY_track_r_s tracking{};
    EXPECT_EQ(Model::FaceCut(m_interaction, 1, &m_top, nullptr, &sheet, &tracking, true, nullptr),
              ModelErrorNotMarked);
    EXPECT_EQ(sheet, -1) << "the add-on was not called";
    std::set<int> after;
    GetBodyFaces(m_block, after);
    EXPECT_EQ(after, before);
}

TEST_F(ModelTest, FailedCallRolledBackLeavesBodiesEqualAndNoTrackingData)
{
    int witness = 0;
    ASSERT_EQ(BQ_ENTITY_copy(m_block, &witness), BQ_ERROR_no_errors);
    Reference* reference = Reference::Create(m_interaction, m_top, nullptr);
    const int marks = CountPartitionMarks(m_block);
    HXR_ENTITY_track_r_s tracking{};
    // Through the bottom: the top would turn inside out.
    const int error = Offset(-40.0).Run(m_interaction, m_top, true, nullptr, &tracking);
    EXPECT_NE(error, 0);
    EXPECT_TRUE(BodiesEqual(m_block, witness));
    EXPECT_EQ(CountTrackingData(), 0u);
    EXPECT_EQ(CountTrackingAttributes(m_block), 0);
    EXPECT_EQ(CountPartitionMarks(m_block), marks);
    EXPECT_EQ(reference->GetEntityTag(), m_top);
    EXPECT_TRUE(IsValid(reference));
}

TEST_F(ModelTest, FailedCallWithoutRollBackHandsItsMarksToTheCaller)
{
    HXR_ENTITY_track_r_s tracking{};
    std::vector<int> marks;
    EXPECT_NE(Offset(-40.0).Run(m_interaction, m_top, false, &marks, &tracking), 0);
    ASSERT_EQ(marks.size(), 1u);
    int partition = 0;
    EXPECT_EQ(BQ_PMARK_ask_partition(marks[0], &partition), BQ_ERROR_no_errors);
    EXPECT_EQ(partition, GetEntityPartition(m_block));
    int failed = 0;
    int* failedMarks = nullptr;
    EXPECT_EQ(BQ_PMARK_delete(1, marks.data(), &failed, &failedMarks), BQ_ERROR_no_errors);
    BQ_MEMORY_free(failedMarks);
}

// The calls whose rows run no pass: the cut of a feature's faces for its procedure, a rejoin
// and a disjoin. One that fails ends with the add-on's code, every body as it was, no mark left
// and nothing recorded; the cut makes no sheet and pairs nothing. Where the partition stands at a
// mark already, that mark serves: none is made, and the mark stays its maker's.
TEST_F(ModelTest, AFailedCallWithoutPassesEndsWithItsCodeAndLeavesTheBodiesAsTheyWere)
{
    const int other = brennik::build::Block(5.0, 5.0, 5.0);
    std::vector<int> faces{m_top};
    int sheet = -1;
    bool paired = false;
    const CutPairRecord pair = [&](int, const int*, int, const int*) { paired = true; };
    int bodies[] = {m_block, other};
    int joined = -1;
    int nPieces = -1;
    int* pieces = nullptr;
    struct Case {
        const char* call;
        std::function<int()> run;
    };
    const Case cases[] = {
        {"HXR_FACE_cut",
         [&] {
             return CutFacesIntoSheet(m_interaction, faces, m_interaction->GetQELPartition(), pair,
                                      &sheet);
         }},
        {"HXR_BODY_rejoin",
         [&] { return Model::BodyRejoin(m_interaction, 2, bodies, &joined, true, nullptr); }},
        {"HXR_BODY_disjoin",
         [&] {
             return Model::BodyDisjoin(m_interaction, m_block, nullptr, &nPieces, &pieces, true,
                                       nullptr);
         }},
    };
    const int partition = GetEntityPartition(m_block);
    for (const bool standing : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.call) + (standing ? " at a standing mark" : ""));
            int witness = 0;
            int otherWitness = 0;
            ASSERT_EQ(BQ_ENTITY_copy(m_block, &witness), BQ_ERROR_no_errors);
            ASSERT_EQ(BQ_ENTITY_copy(other, &otherWitness), BQ_ERROR_no_errors);
            const int mark = standing ? MakePartitionMark(partition) : 0;
            const int marks = CountPartitionMarks(m_block);
            hxr::test::FailNextCall(c.call, HXR_ERROR_algorithm_failed);
            EXPECT_EQ(c.run(), HXR_ERROR_algorithm_failed);
            EXPECT_TRUE(BodiesEqual(m_block, witness));
            EXPECT_TRUE(BodiesEqual(other, otherWitness));
            EXPECT_EQ(CountPartitionMarks(m_block), marks);
            EXPECT_EQ(CountTrackingData(), 0u);
            if (standing) {
                int at = 0;
                bool atMark = false;
                EXPECT_EQ(BQ_PARTITION_ask_pmark(partition, &at, &atMark), BQ_ERROR_no_errors);
                EXPECT_TRUE(atMark);
                EXPECT_EQ(at, mark);
                DeletePartitionMark(mark);
            }
            const int witnesses[] = {witness, otherWitness};
            BQ_ENTITY_delete(2, witnesses);
        }
    EXPECT_EQ(sheet, 0);
    EXPECT_FALSE(paired);
    EXPECT_EQ(joined, 0);
    EXPECT_EQ(nPieces, 0);
    EXPECT_EQ(pieces, nullptr);
}

// The cut for a procedure is a step of the update, which follows the references and reports the
// changes itself: the cut pairs the faces with the sheet's, and neither moves a reference nor
// records a change, even while changes are tracked.
TEST_F(ModelTest, TheCutForAProcedurePairsItsFacesAndRecordsNothing)
{
    const int body = brennik::build::BlockWithBlend();
    const int blend = FaceOfClass(body, KernelClassCylinder);
    Reference* reference = Reference::Create(m_interaction, blend, nullptr);
    const int marks = CountPartitionMarks(body);
    std::vector<std::pair<std::vector<int>, std::vector<int>>> pairs;
    const CutPairRecord pair = [&](int nSources, const int* sources, int nProducts,
                                   const int* products) {
        pairs.emplace_back(std::vector<int>(sources, sources + nSources),
                           std::vector<int>(products, products + nProducts));
    };
    int sheet = 0;
    ASSERT_EQ(
        CutFacesIntoSheet(m_interaction, {blend}, m_interaction->GetQELPartition(), pair, &sheet),
        0);
    ASSERT_NE(sheet, 0);
    std::set<int> sheetFaces;
    GetBodyFaces(sheet, sheetFaces);
    ASSERT_EQ(sheetFaces.size(), 1u);
    // The blend with the sheet's face, among its edges' and vertices' pairs.
    const auto facePair =
        std::make_pair(std::vector<int>{blend}, std::vector<int>{*sheetFaces.begin()});
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), facePair), pairs.end());
    EXPECT_EQ(reference->GetEntityTag(), blend);
    EXPECT_EQ(CountTrackingData(), 0u);
    EXPECT_EQ(CountPartitionMarks(body), marks);
    EXPECT_EQ(CountTrackingAttributes(body), 0);
}

TEST_F(ModelTest, SuccessLeavesNoTrackingAttributesOrMarksBehind)
{
    for (bool rollBackOnError : {true, false}) {
        SCOPED_TRACE(rollBackOnError ? "with roll-back" : "without roll-back");
        Reference* top = Reference::Create(m_interaction, m_top, nullptr);
        Reference* side = Reference::Create(m_interaction, FaceAt(m_block, 1, 0, 0, 10), nullptr);
        const int marks = CountPartitionMarks(m_block);
        HXR_ENTITY_track_r_s tracking{};
        std::vector<int> handedOut;
        ASSERT_EQ(Offset(1.0).Run(m_interaction, m_top, rollBackOnError, &handedOut, &tracking), 0);
        HXR_ENTITY_track_r_f(&tracking);
        EXPECT_TRUE(handedOut.empty());
        EXPECT_EQ(CountPartitionMarks(m_block), marks);
        EXPECT_EQ(CountTrackingAttributes(m_block), 0);
        // Offsetting changes faces but regroups nothing: both references stay where they were.
        EXPECT_EQ(top->GetEntityTag(), m_top);
        EXPECT_TRUE(IsValid(top));
        EXPECT_TRUE(IsValid(side));
        // The post-operation pass reports the changed top face.
        bool topModified = false;
        for (TrackingData* data : Manager().GetBrennikMapData())
            topModified |= data->IsFromPartitionPass() &&
                           data->GetType() == TrackingDataTypeModify &&
                           data->GetNewTags() == std::vector<int>{m_top};
        EXPECT_TRUE(topModified);
        Manager().ClearData();
    }
}

TEST_F(ModelTest, ThePostOperationPassReportsOnlyWhileChangesAreTracked)
{
    // With change tracking switched off nobody reads the pass's records, so none are made; the
    // call itself and what it leaves behind are the same.
    for (bool track : {true, false}) {
        SCOPED_TRACE(track ? "tracking" : "not tracking");
        m_interaction->SetTrackChanges(track);
        Manager().ClearData();
        const int marks = CountPartitionMarks(m_block);
        HXR_ENTITY_track_r_s tracking{};
        ASSERT_EQ(Offset(1.0).Run(m_interaction, m_top, true, nullptr, &tracking), 0);
        HXR_ENTITY_track_r_f(&tracking);
        size_t fromPass = 0;
        for (TrackingData* data : Manager().GetBrennikMapData())
            fromPass += data->IsFromPartitionPass() ? 1 : 0;
        EXPECT_EQ(fromPass > 0, track);
        EXPECT_EQ(CountPartitionMarks(m_block), marks);
        EXPECT_EQ(CountTrackingAttributes(m_block), 0);
    }
    m_interaction->SetTrackChanges(true);
}

TEST_F(ModelTest, SplitGivesASplitRecordAndTheReferenceKeepsItsOwnFace)
{
    Reference* reference = Reference::Create(m_interaction, m_top, nullptr);
    // A slot across the top splits it in two.
    const int slot = brennik::build::Block(2, 22, 6);
    Xform place;
    place.SetToTranslation(Vec(4, -1, 25));
    const int transform = place.CreateKernelTransf();
    HXR_BODY_paste_o_s subtract{4, HXR_PASTE_subtract, false, HXR_PASTE_OPTION_default,
                                HXR_PASTE_no_reblend};
    HXR_ENTITY_track_r_s tracking{};
    ASSERT_EQ(Model::BodyPaste(m_interaction, m_block, slot, transform, &subtract, &tracking, true,
                               nullptr),
              0);
    HXR_ENTITY_track_r_f(&tracking);
    TrackingData* split = MapDataOf(TrackingDataTypeSplit, m_top);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->GetNewTags().size(), 2u);
    EXPECT_EQ(reference->GetEntityTag(), m_top);
    // The kernel put the new piece into the reference's group; the split took it out again.
    EXPECT_EQ(GroupMembers(reference), std::vector<int>{m_top});
    EXPECT_TRUE(IsValid(reference));
    EXPECT_EQ(CountTrackingAttributes(m_block), 0);
}

TEST_F(ModelTest, DeletedFaceDestroysItsReferences)
{
    const int body = brennik::build::BlockWithBlend();
    int blend = FaceOfClass(body, KernelClassCylinder);
    ASSERT_NE(blend, 0);
    Instance* instance = Instance::Create(m_interaction, body, nullptr);
    Reference::Create(m_interaction, blend, instance);
    Reference::Create(m_interaction, blend, nullptr);
    Reference* kept = Reference::Create(m_interaction, FaceAt(body, 0, 0, -1, 0), instance);
    ASSERT_EQ(m_interaction->CountReferences(), 3);
    HXR_ENTITY_track_r_s tracking{};
    ASSERT_EQ(Model::FaceDelete(m_interaction, 1, &blend, nullptr, &tracking, true, nullptr), 0);
    HXR_ENTITY_track_r_f(&tracking);
    EXPECT_EQ(m_interaction->CountReferences(), 1);
    EXPECT_EQ(instance->GetReferenceCount(), 1);
    EXPECT_TRUE(IsValid(kept));
    EXPECT_NE(MapDataOf(TrackingDataTypeDelete, blend), nullptr);
    EXPECT_EQ(CountTrackingAttributes(body), 0);
}

// A change tags only the references of the body it changes: the face it takes away is reported
// gone, the same face of a like body beside it is reported in no way and keeps its reference,
// and neither body keeps a tracking attribute.
TEST_F(ModelTest, AChangeTracksTheReferencesOfTheBodyItChanges)
{
    struct Case {
        const char* what;
        int (*make)();
        int (*face)(int body);
        int (*run)(Interaction* interaction, int body, int face, HXR_ENTITY_track_r_s* tracking);
    };
    const Case cases[] = {
        {"face delete", [] { return brennik::build::BlockWithBlend(); },
         [](int body) { return FaceOfClass(body, KernelClassCylinder); },
         [](Interaction* interaction, int, int face, HXR_ENTITY_track_r_s* tracking) {
             return Model::FaceDelete(interaction, 1, &face, nullptr, tracking, true, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manager().ClearData();
        const int changed = c.make(), beside = c.make();
        const int face = c.face(changed), besideFace = c.face(beside);
        Reference::Create(m_interaction, face, nullptr);
        Reference* kept = Reference::Create(m_interaction, besideFace, nullptr);
        ASSERT_NE(kept, nullptr);
        HXR_ENTITY_track_r_s tracking{};
        ASSERT_EQ(c.run(m_interaction, changed, face, &tracking), 0);
        HXR_ENTITY_track_r_f(&tracking);
        EXPECT_NE(MapDataOf(TrackingDataTypeDelete, face), nullptr);
        for (TrackingData* data : Manager().GetBrennikMapData())
            for (int tag : data->GetOldTags())
                EXPECT_NE(tag, besideFace);
        EXPECT_TRUE(IsValid(kept));
        EXPECT_EQ(kept->GetEntityTag(), besideFace);
        EXPECT_EQ(CountTrackingAttributes(changed), 0);
        EXPECT_EQ(CountTrackingAttributes(beside), 0);
    }
}

// Every face, edge and vertex of a body referenced through ten instances and without: a change
// that takes some of them away finds the references of each entity it touched among the many
// on entities it did not, and destroys exactly those on entities gone.
TEST_F(ModelTest, AChangeFindsTheReferencesOfEachEntityItTouchedAmongMany)
{
    const int body = brennik::build::BlockWithBlend();
    int blend = FaceOfClass(body, KernelClassCylinder);
    ASSERT_NE(blend, 0);
    std::set<int> faces;
    GetBodyFaces(body, faces);
    std::set<int> entities(faces.begin(), faces.end());
    for (int face : faces) {
        std::vector<int> around;
        GetFaceEdgesAndVertices(face, &around);
        entities.insert(around.begin(), around.end());
    }
    std::vector<Instance*> instances(10, nullptr);
    for (size_t i = 1; i < instances.size(); ++i)
        instances[i] = Instance::Create(m_interaction, body, nullptr);
    for (int entity : entities)
        for (Instance* instance : instances)
            ASSERT_NE(Reference::Create(m_interaction, entity, instance), nullptr);
    HXR_ENTITY_track_r_s tracking{};
    ASSERT_EQ(Model::FaceDelete(m_interaction, 1, &blend, nullptr, &tracking, true, nullptr), 0);
    HXR_ENTITY_track_r_f(&tracking);
    const auto alive = std::count_if(entities.begin(), entities.end(), IsEntity);
    ASSERT_LT(alive, static_cast<long>(entities.size()));
    EXPECT_EQ(m_interaction->CountReferences(), alive * static_cast<long>(instances.size()));
    std::set<Reference*, TaggedEntityPtrLessThan> all;
    m_interaction->GetAllReferences(all);
    for (Reference* reference : all) {
        EXPECT_TRUE(IsEntity(reference->GetEntityTag()));
        EXPECT_TRUE(IsValid(reference));
    }
}

TEST_F(ModelTest, MergeWithTwoSurvivorsFailsTrackingOnceAndFreesTheResultOnce)
{
    Reference* reference = Reference::Create(m_interaction, m_top, nullptr);
    // A stale merge record naming the referenced face with two survivors: no survivor to move to.
    TrackingData* stale = TrackingData::CreateBrennikMapData(&Manager(), TrackingDataTypeMerge);
    stale->AddOldTag(m_top);
    stale->AddNewTag(FaceAt(m_block, 1, 0, 0, 10));
    stale->AddNewTag(FaceAt(m_block, -1, 0, 0, 0));
    int side = FaceAt(m_block, 0, 1, 0, 20);
    int sheet = 0;
    HXR_ENTITY_track_r_s tracking{};
    EXPECT_EQ(Model::FaceCopy(m_interaction, 1, &side, nullptr, &sheet, &tracking, true, nullptr),
              ModelErrorTrackingFailed);
    // Freed by the transaction and emptied, so the caller's own free does nothing more.
    EXPECT_EQ(tracking.n_track_records, 0);
    EXPECT_EQ(tracking.track_records, nullptr);
    EXPECT_EQ(HXR_ENTITY_track_r_f(&tracking), 0);
    EXPECT_EQ(reference->GetEntityTag(), m_top);
    EXPECT_NE(sheet, 0) << "the add-on's change stays";
}

// A folder of its own as the temporary directory that debug reports go to, for the test's
// scope: the names of the files written there, and on the way out the folder gone and the
// directory as it was.
class ReportFolder {
public:
    explicit ReportFolder(const std::string& name)
        : m_folder(std::filesystem::temp_directory_path() /
                   (name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
        const char* previous = std::getenv("QEL_TEMP");
        m_hadPrevious = previous != nullptr;
        m_previous = previous ? previous : "";
        setenv("QEL_TEMP", m_folder.c_str(), 1);
    }
    ~ReportFolder()
    {
        if (m_hadPrevious)
            setenv("QEL_TEMP", m_previous.c_str(), 1);
        else
            unsetenv("QEL_TEMP");
        std::filesystem::remove_all(m_folder);
    }
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path m_folder;
    bool m_hadPrevious = false;
    std::string m_previous;
};

TEST_F(ModelTest, DebugReportsAreNumberedFilesInTheTemporaryDirectory)
{
    const ReportFolder folder("qel_model_reports");

    DebugJournalSwitch& reports = GetAddOnReportSwitch();
    reports.Start("run_");
    const int body = brennik::build::BlockWithBlend();
    int blend = FaceOfClass(body, KernelClassCylinder);
    int face = FaceAt(m_block, 1, 0, 0, 10);
    int sheet = 0;
    HXR_ENTITY_track_r_s tracking{};
    EXPECT_EQ(Model::FaceCut(m_interaction, 1, &blend, nullptr, &sheet, &tracking, true, nullptr),
              0);
    HXR_ENTITY_track_r_f(&tracking);
    EXPECT_EQ(Model::FaceCopy(m_interaction, 1, &face, nullptr, &sheet, &tracking, true, nullptr),
              0);
    HXR_ENTITY_track_r_f(&tracking);
    reports.Stop();
    EXPECT_EQ(Model::FaceCopy(m_interaction, 1, &face, nullptr, &sheet, &tracking, true, nullptr),
              0);
    HXR_ENTITY_track_r_f(&tracking);

    EXPECT_EQ(folder.Names(),
              (std::set<std::string>{"run_HXR_FACE_cut_0001.xml", "run_HXR_FACE_copy_0002.xml"}))
        << "no report while the switch is off";
    EXPECT_EQ(reports.GetNumber(), 1);
}

TEST_F(ModelTest, TheAddOnsOwnObjectsChangeWithoutMarksInsideTheirReportsAlone)
{
    const ReportFolder folder("qel_model_object_reports");
    DebugJournalSwitch& reports = GetAddOnReportSwitch();
    reports.Start("own_");
    const int marks = CountPartitionMarks(m_block);

    int faces[] = {FaceAt(m_block, -1, 0, 0, 0), FaceAt(m_block, 1, 0, 0, 10)};
    int feature = 0;
    ASSERT_EQ(Model::MakeFeature(2, faces, faces, 0, 7, nullptr, &feature), 0);
    EXPECT_FALSE(Model::SetFeatureDormant(m_block, true)) << "a body is no feature";
    EXPECT_TRUE(Model::SetFeatureDormant(feature, true));
    EXPECT_TRUE(IsFeatureDormant(feature));
    EXPECT_TRUE(Model::SetFeatureIdentifier(feature, 9));
    EXPECT_EQ(GetFeatureIdentifier(feature), 9);
    EXPECT_TRUE(Model::DeleteFeature(feature));
    EXPECT_FALSE(Model::DeleteFeature(feature));

    ResultType result = ResultTypeFail;
    const HXR_BODY_restore_relations_o_s restore{1};
    EXPECT_EQ(Model::RestoreBodyRelations(m_block, &restore, &result),
              RestoreBodyPersistentDataNothingToRestore);
    EXPECT_EQ(result, ResultTypeOk);
    const HXR_BODY_extract_relations_o_s store{2, true};
    EXPECT_EQ(Model::ExtractBodyRelations(m_block, &store, &result),
              ExtractBodyPersistentDataStored);
    EXPECT_EQ(Model::ExtractBodyRelations(m_block, &store, &result),
              ExtractBodyPersistentDataAlreadyStored);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(Model::ExtractBodyRelations(0, &store, &result), ExtractBodyPersistentDataStored);
    EXPECT_EQ(result, ResultTypeFail);
    reports.Stop();

    EXPECT_EQ(CountPartitionMarks(m_block), marks);
    // Only the stored relations' calls are reported; the feature calls run bare.
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"own_HXR_BODY_restore_relations_0001.xml",
                                                     "own_HXR_BODY_extract_relations_0002.xml",
                                                     "own_HXR_BODY_extract_relations_0003.xml",
                                                     "own_HXR_BODY_extract_relations_0004.xml"}));
}

}  // namespace
}  // namespace testing
}  // namespace QEL
