#pragma once
// The transaction around every change the toolkit makes to kernel bodies. A static wrapper
// makes one Model on its stack for one kernel or add-on call: it marks the partitions the call
// touches, collects the references by entity (and, unless the call's track records will name what
// it touched, tags their entities with the reference-tracking attribute, whose callbacks report
// what the add-on does to them), runs the call
// inside an optional add-on debug report, then either rolls back or turns the track records
// into change records for the application and moves the references onto the entities that
// replaced theirs. The wrappers answer the kernel's or add-on's error code (0 success).

#include "core/objects/EntityComparison.h"

#include "core/enums/Enums.h"
#include "core/kernel/KernelRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace QEL {

class Interaction;
class Reference;
class ReferenceTrackingRecord;
class TrackingManager;
// How one add-on call is wrapped (model/transaction/ModelWrappers.cpp).
struct AddOnCallRow;

// The add-on call succeeded but the references could not all be followed.
constexpr int ModelErrorTrackingFailed = 18018;
// The same for replacing faces with a sheet, whose tracking result stays with the caller.
constexpr int ModelErrorSheetTrackingFailed = 18030;
// The partitions the call would touch could not be marked, so it was not made: without a mark
// a failure could not be undone.
constexpr int ModelErrorNotMarked = 18019;

class QEL_API Model {
public:
    // Becomes the current Model.
    Model(Interaction* interaction, bool rollBackOnError);
    // Frees the records, switches the tracking callbacks off and leaves no current Model. Marks
    // and tracking attributes are the wrappers' to remove.
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The Model whose call is running; null between calls.
    static Model* GetCurrent();

    // The wrappers. Each takes the call's own arguments, then whether a failed call is rolled
    // back; without it the marks of a call that did not succeed in full go to marksOut (which
    // may be null with rollBackOnError).
    static int GeomTransform(Interaction* interaction, int geometry, int transform,
                             GeomTransformOptions* options, int* results,
                             unsigned char* resultFlags, bool rollBackOnError,
                             std::vector<int>* marksOut);
    // GeomTransform in place, with the kernel options the update pass moves geometry with.
    static int GeomTransformInPlace(Interaction* interaction, int geometry, int transform,
                                    int* results, unsigned char* resultFlags, bool rollBackOnError,
                                    std::vector<int>* marksOut);
    // A section of the body by the plane brought into the body's frame by the transform: the
    // plane is copied (*planeCopy, the caller's to delete), the body sectioned in its own
    // partition, and *section is the one section body made. pairs gets, per track record,
    // input k with product k, the copied plane's own left out. False on any failure.
    static bool SectionBodyByPlane(Interaction* interaction, int body, int plane, int transform,
                                   int* planeCopy, int* section,
                                   std::vector<std::pair<int, int>>* pairs);
    static int BodyMakeSection(Interaction* interaction, int nBodies, int* bodies, int nSurfaces,
                               int* surfaces, const BodyMakeSectionOptions* options,
                               KernelTrackResults* tracking, BodyMakeSectionResults* results,
                               bool rollBackOnError, std::vector<int>* marksOut);
    static int FaceCut(Interaction* interaction, int nFaces, int* faces, CutBlock* options,
                       int* result, AddOnTrackResults* tracking, bool rollBackOnError,
                       std::vector<int>* marksOut);
    // The cut of a feature's faces into the sheet its procedure regenerates them from: a step of
    // the update, which follows the references and reports the changes, so this cut does
    // neither; its track records are the caller's.
    static int FaceCutForProcedure(Interaction* interaction, int nFaces, int* faces,
                                   CutBlock* options, int* result, AddOnTrackResults* tracking,
                                   bool rollBackOnError, std::vector<int>* marksOut);
    static int FaceCopy(Interaction* interaction, int nFaces, int* faces, CopyBlock* options,
                        int* result, AddOnTrackResults* tracking, bool rollBackOnError,
                        std::vector<int>* marksOut);
    static int BodyPaste(Interaction* interaction, int target, int tool, int extra,
                         PasteBlock* options, AddOnTrackResults* tracking, bool rollBackOnError,
                         std::vector<int>* marksOut);
    static int FaceChange(Interaction* interaction, int nFaces, int* faces, int* changeIndices,
                          int nChanges, FaceChangeRecord* changes, double tolerance,
                          FaceChangeBlock* options, AddOnTrackResults* tracking,
                          bool rollBackOnError, std::vector<int>* marksOut);
    static int FaceDelete(Interaction* interaction, int nFaces, int* faces,
                          DeleteFacesBlock* options, AddOnTrackResults* tracking,
                          bool rollBackOnError, std::vector<int>* marksOut);
    static int FaceReorderBlends(Interaction* interaction, int nFaces, int* faces, int nOthers,
                                 int* others, ReorderBlendsBlock* options,
                                 AddOnTrackResults* tracking, bool rollBackOnError,
                                 std::vector<int>* marksOut);
    static int BodyHollow(Interaction* interaction, int body, double first, double second,
                          double third, HollowBlock* options, AddOnTrackResults* tracking,
                          bool rollBackOnError, std::vector<int>* marksOut);
    static int ReplaceFaceWithSheet(Interaction* interaction, int nFaces, int* faces, int sheet,
                                    const ReplaceWithSheetBlock* options,
                                    AddOnTrackResults* tracking, bool rollBackOnError,
                                    std::vector<int>* marksOut);
    // The bodies' lumps joined into the first body (*body), the others deleted; and a body's
    // lumps split into bodies of their own (*bodies, the add-on's array, the body itself first).
    // Their entities stay their own, so no reference moves and no change is recorded.
    static int BodyRejoin(Interaction* interaction, int nBodies, int* bodies, int* body,
                          bool rollBackOnError, std::vector<int>* marksOut);
    static int BodyDisjoin(Interaction* interaction, int body, const char* options, int* nBodies,
                           int** bodies, bool rollBackOnError, std::vector<int>* marksOut);

    // The add-on's changes of its own objects, which touch no body's topology: no mark, no
    // tracking, and a failure answered as the add-on gives it. The stored relations of a body
    // (result set to ResultTypeFail, and the first status returned, for an answer the status
    // cannot express) and a face's shell relations, each inside its debug report:
    static ExtractBodyPersistentDataStatus ExtractBodyRelations(
        int body, const ExtractRelationsBlock* options, ResultType* result);
    static RestoreBodyPersistentDataStatus RestoreBodyRelations(
        int body, const RestoreRelationsBlock* options, ResultType* result);
    static bool RemoveFaceShellRelations(int face, const RemoveShellRelationsBlock* options);
    // Features (false, or the add-on's error code, when it refused):
    static int MakeFeature(int nTopologies, const int* topologies, const int* labels, int canonical,
                           int identifier, const MakeFeatureBlock* options, int* feature);
    static bool SetFeatureIdentifier(int feature, int identifier);
    static bool SetFeatureDormant(int feature, bool dormant);
    static bool DeleteFeature(int feature);
    // Tells the add-on an edit's steps have ended, so that what it kept for the next step goes
    // with the edit rather than with a later edit's step.
    static void EndAddOnSteps();

    // The add-on debug report "<directory><operation>_<number>.xml", written only while its
    // switch is on; the add-on queries of other parts of the toolkit use them too.
    static void StartDebugReport(const char* operationName);
    static void StopDebugReport();
    // The report name of the add-on query that the exported surface makes without a wrapper.
    static constexpr const char* s_isPasteToolReport = "HXR_BODY_is_paste_tool";

    // Test hooks on a constructed Model.
    int TestCreatePMarks(int n, int* entities);
    void TestRollPartitions();
    void TestRemovePMarks();
    bool TestHandleBQError(int error);
    bool TestHandleHXRError(int error);

    // Used by the records and the tracking callbacks.
    Interaction* GetInteraction() const { return m_interaction; }
    // The references the Model collected on the entity; false when none.
    bool GetReferencesOfEntity(int tag, std::vector<Reference*>& out) const;
    // Finds or makes "ORV/QEL_REFERENCE_TRACKING", registers its callbacks and switches the four
    // that report on.
    int DefineTrackingAttribute();
    void AddCallbackRecord(ReferenceTrackingRecord* record) { m_callbackRecords.push_back(record); }
    const std::vector<ReferenceTrackingRecord*>& GetCallbackRecords() const
    {
        return m_callbackRecords;
    }
    const std::vector<ReferenceTrackingRecord*>& GetReferenceRecords() const
    {
        return m_referenceRecords;
    }
    const std::vector<int>& GetPartitionMarks() const { return m_partitionMarks; }

    static void OnTrackingAttribSplit(int entity, int attribute, int otherAttribute, int other);
    static void OnTrackingAttribMerge(int entity, int attribute, int otherAttribute, int other);
    static void OnTrackingAttribDelete(int entity, int attribute, int otherAttribute, int other);
    static void OnTrackingAttribCopy(int entity, int attribute, int otherAttribute, int other);

private:
    // Marks the partitions of the entities, ascending; false (no marks kept) when one has no
    // partition or cannot be marked. With standingMarkServes, a partition that stands at a mark
    // (unchanged since it was made) is rolled back to that mark, which stays its maker's, rather
    // than marked again.
    bool MakePartitionMark(int n, const int* entities, bool standingMarkServes = false);
    bool RollBackToMark();
    bool DeletePartitionMarks();
    bool CollectReferences();
    // Tags the referenced topology of the changed bodies (the owning bodies of the entities;
    // every body when none are given): only their entities can split, merge or go.
    bool TagReferencedEntities(const std::vector<int>& changed);
    bool RemoveTrackingAttributes();
    // The check after the call: rolls back or runs the post-operation pass.
    bool HandleError(int error, bool keepCreatedVertices, bool keepDeletedVertices);
    bool HandleKernelError(int error);
    // Reports every face and edge the call created, changed or deleted.
    bool RecordPartitionChanges(bool keepCreated, bool keepDeleted);
    bool RecordTrackResults(const AddOnTrackResults* tracking);
    bool CollectReferenceRecordsFromTrackingData();
    bool CollectReferenceGroupChanges();
    bool ReportMergedCallbackRecords();
    bool ReportReferenceRecords();
    bool ApplyReferenceRecords();
    bool TrackPasteChanges();
    bool RemovePastedReferenceGroups(int target, int tool);
    void ReportUpdateData(size_t firstRecord);
    TrackingManager* GetTrackingManager() const;
    // What all the add-on wrappers share around their call, on a Model of its own. The entities
    // are those the call works on: the first one's partition is marked, a call that tags
    // references tags those on their bodies, and a paste's are its target and its tool.
    static int RunAddOnCall(const AddOnCallRow& row, Interaction* interaction, bool rollBackOnError,
                            const std::vector<int>& entities, AddOnTrackResults* tracking,
                            std::vector<int>* marksOut, const std::function<int()>& invoke);
    // The same for a call that changes only the add-on's own objects: the call alone, inside its
    // debug report where its row asks for one.
    static int RunAddOnObjectCall(const AddOnCallRow& row, const std::function<int()>& invoke);
    bool RunPasses(const AddOnCallRow& row, const std::vector<int>& entities,
                   AddOnTrackResults* tracking);
    // Without roll-back: the marks of a call that did not succeed in full go to the caller, those
    // of a successful one are deleted.
    void HandOutMarks(bool succeeded, std::vector<int>* marksOut);

    Interaction* m_interaction;
    int m_trackingAttDef = 0;
    std::set<int> m_taggedBodies;
    // The collected references by the entity each is on: sorted by entity, an entity's
    // references in tag order. One array sorted once, rather than a tree of lists, shared with
    // the interaction (which keeps it for the next call while its references stay as they are):
    // changes of the references during the call do not reach it.
    using EntityReference = std::pair<int, Reference*>;
    std::shared_ptr<const std::vector<EntityReference>> m_referencesByEntity;
    using ReferenceIterator = std::vector<EntityReference>::const_iterator;
    using ReferenceRange = std::pair<ReferenceIterator, ReferenceIterator>;
    // The collected references on an entity, as a range of m_referencesByEntity. The second form
    // searches from `from` on, where the range of an entity of a lower tag ended: a pass over
    // entities in tag order meets each entity's references a little further on.
    ReferenceRange ReferencesOn(int tag) const;
    ReferenceRange ReferencesOn(int tag, ReferenceIterator from) const;
    const std::vector<EntityReference>& CollectedReferences() const;
    std::vector<int> m_partitionMarks;
    // The marks of others that the partitions stood at, to roll back to and leave in place.
    std::vector<int> m_standingMarks;
    std::vector<int> m_markedPartitions;
    bool m_rollBackOnError;
    std::vector<ReferenceTrackingRecord*> m_callbackRecords;
    std::vector<ReferenceTrackingRecord*> m_referenceRecords;
    // The track records of the call, when the entities it touched are read from them rather
    // than from the tracking attribute's callbacks.
    const AddOnTrackResults* m_touchedBy = nullptr;
    std::vector<int> m_deletedVertices;
    std::vector<int> m_createdVertices;
};

}  // namespace QEL
