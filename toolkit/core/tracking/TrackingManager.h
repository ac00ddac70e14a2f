#pragma once
// The change records of one interaction: it makes, indexes and clears them.

#include "core/objects/Entity.h"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace QEL {

class Interaction;
class TrackingData;

class QEL_API TrackingManager : public Entity {
public:
    static TrackingManager* Create(Interaction* interaction);
    // Clears the data, then deletes the manager.
    void Destroy();
    // Frees the containers and the cleared records only.
    ~TrackingManager() override;

    Interaction* GetInteraction() const { return m_interaction; }
    // Drops every record and empties the lists; the records' tags are deleted and the records
    // kept to be made again.
    void ClearData();
    // A record ClearData dropped, to be made again, or null.
    TrackingData* TakeClearedRecord();
    // The pointer an application item holds, or null; not checked against the records.
    TrackingData* GetTrackingDataFromTag(int tag) const;
    // The same, but null unless the pointer is one of this manager's records.
    TrackingData* FindTrackingDataFromTag(int tag) const;
    bool IsTrackingData(const void* pointer) const;

    // Run around every exported call, the end hook for tracked calls only. The begin hook
    // drops the previous call's data when asked to and, for a tracked call, sets a mark that
    // the end hook collects from. A call nested inside a tracked call leaves both to it. The
    // call frame begins a call only on an interaction it has just found registered.
    void BeginCall(bool clearData, bool track);
    void EndCall();
    // One toolkit record per tagged model object created, changed or deleted since the
    // call's mark; option objects and other scratch objects are left out.
    void CollectChanges();
    bool IsTrackingThisCall() const { return m_trackingThisCall; }
    int GetCallMark() const { return m_callMark; }
    void RegisterOldTag(int tag, TrackingData* data)
    {
        m_oldTagRegistrations.emplace_back(tag, data);
    }
    // The record that last registered the tag as an old tag, or null.
    TrackingData* FindDataByOldTag(int tag) const;

    void AddBrennikLabelData(TrackingData* data);
    void AddBrennikMapData(TrackingData* data);
    void AddQELData(TrackingData* data);
    void AddQELUpdateData(TrackingData* data);
    const std::vector<TrackingData*>& GetBrennikLabelData() const { return m_labelData; }
    const std::vector<TrackingData*>& GetBrennikMapData() const { return m_mapData; }
    const std::vector<TrackingData*>& GetQELData() const { return m_qelData; }
    const std::vector<TrackingData*>& GetQELUpdateData() const { return m_qelUpdateData; }

    // While one lives, the records made are made with the partition its maker made current (0:
    // none known), so their tags are made there without asking which partition is current.
    class InCurrentPartition {
    public:
        InCurrentPartition(TrackingManager* manager, int partition)
            : m_manager(manager), m_previous(manager ? manager->m_currentPartition : 0)
        {
            if (m_manager)
                m_manager->m_currentPartition = partition;
        }
        ~InCurrentPartition()
        {
            if (m_manager)
                m_manager->m_currentPartition = m_previous;
        }
        InCurrentPartition(const InCurrentPartition&) = delete;
        InCurrentPartition& operator=(const InCurrentPartition&) = delete;

    private:
        TrackingManager* m_manager;
        int m_previous;
    };
    int GetCurrentPartition() const { return m_currentPartition; }

    // Runs `make`, whose records wait for their tags and get them together, in one kernel call,
    // once it returns: a drag step makes thousands, each otherwise a call of its own. `make`
    // makes no other tag, so each record gets the tag it would have got at once, and reads no
    // record's tag. Run within another, the tags are left to that one; left by an exception
    // (the call given up), the records keep none. The manager may be null.
    template <class Make>
    static void TagTogether(TrackingManager* manager, Make&& make)
    {
        WaitingTags waiting(manager);
        make();
        waiting.MakeTags();
    }
    bool AreTagsWaiting() const { return m_tagsWait; }

    void SetTrackChanges(bool on) { m_trackChanges = on; }
    bool GetTrackChanges() const { return m_trackChanges; }
    void SetMergeCallbackData(bool on) { m_mergeCallbackData = on; }
    bool GetMergeCallbackData() const { return m_mergeCallbackData; }
    void SetReportUpdateData(bool on) { m_reportUpdateData = on; }
    bool GetReportUpdateData() const { return m_reportUpdateData; }

private:
    // The records made while one lives wait for their tags until MakeTags; no kernel call is
    // made on the way out, which an exception may be taking.
    class QEL_API WaitingTags {
    public:
        explicit WaitingTags(TrackingManager* manager);
        ~WaitingTags();
        WaitingTags(const WaitingTags&) = delete;
        WaitingTags& operator=(const WaitingTags&) = delete;
        void MakeTags();

    private:
        TrackingManager* m_manager;  // null when there is none, or another makes the tags
    };

    explicit TrackingManager(Interaction* interaction);
    void Add(std::vector<TrackingData*>& list, TrackingData* data);

    Interaction* m_interaction;
    // Every record once, in the order made: a drag step makes thousands and clears them at the
    // next call, so they are appended and walked rather than kept sorted.
    std::vector<TrackingData*> m_allData;
    std::vector<TrackingData*> m_labelData;
    std::vector<TrackingData*> m_mapData;
    std::vector<TrackingData*> m_qelData;
    std::vector<TrackingData*> m_qelUpdateData;
    // Records of earlier calls, no longer reported (their tags are gone), kept up to a bound:
    // each call of a drag drops the records the previous one made and makes as many again.
    std::vector<TrackingData*> m_cleared;
    // The old tags in the order registered, and their index up to the registrations it has taken
    // in: a drag step registers thousands, and a record that looks one up is seldom made, so the
    // index is brought up to date only when asked.
    std::vector<std::pair<int, TrackingData*>> m_oldTagRegistrations;
    mutable std::unordered_map<int, TrackingData*> m_dataByOldTag;
    mutable std::size_t m_oldTagsIndexed = 0;
    bool m_trackChanges = true;
    bool m_mergeCallbackData = false;
    bool m_reportUpdateData = false;
    bool m_trackingThisCall = false;
    int m_callMark = 0;
    int m_callDepth = 0;
    int m_currentPartition = 0;
    // Whether records wait for their tags, and the first in m_allData that waits.
    bool m_tagsWait = false;
    std::size_t m_tagsWaitFrom = 0;
};

}  // namespace QEL
