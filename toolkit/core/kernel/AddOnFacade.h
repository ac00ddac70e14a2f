#pragma once
// The toolkit's thin wrappers of the add-on's queries of its own objects (features, shell
// partners) and of its debug report. Like the kernel facade they copy add-on arrays into the
// caller's vectors (appending), free them at once and never report or throw: a failing call
// gives 0, false or nothing appended. Every change the add-on makes, of bodies or of its own
// objects (stored relations, features, the steps it keeps), goes through a row of the Model
// wrappers (model/transaction/ModelWrappers.cpp) instead.

#include "core/enums/Enums.h"

#include "core/kernel/KernelRecords.h"

#include <vector>

namespace QEL {

// The add-on's answer when there is nothing to do: relations already stored, nothing to restore.
constexpr int AddOnStatusNothingToDo = 18502;

void StartAddOnDebugReport(const char* fileName);
void StopAddOnDebugReport();
// -1 when the add-on names no channel.
int GetAddOnReportChannel();
bool IsBodyPasteTool(int body, const IsPasteToolBlock* options);

// An add-on track record for a scope, freed when the scope ends (or at Free); freeing it again
// does nothing.
class AddOnTracking {
public:
    AddOnTracking() = default;
    AddOnTracking(const AddOnTracking&) = delete;
    AddOnTracking& operator=(const AddOnTracking&) = delete;
    ~AddOnTracking() { Free(); }
    AddOnTrackResults* Get() { return &m_record.Get(); }
    void Free();

private:
    KernelRecord<AddOnTrackResults> m_record;
};

// Features.
int GetFeatureIdentifier(int feature);
bool IsFeatureDormant(int feature);
bool IsFeatureComplete(int feature);
// The topologies and the add-on's parallel label list.
bool GetFeatureTopologies(int feature, std::vector<int>* topologies, std::vector<int>* second);
// True also for a feature without topology.
bool IsFeatureAllFaces(int feature);
bool GetFeatureUnders(int feature, std::vector<int>* first, std::vector<int>* second);
// The flag; the entities the add-on names are appended in either case.
bool IsFeaturePristine(int feature, std::vector<int>* entities);
// False without asking for anything but a face, edge or vertex.
bool GetTopologyFeatures(int topology, std::vector<int>* features);
bool HasTopologyFeatures(int topology);
bool GetDependentFeatures(int entity, std::vector<int>* features);
// The part's features with the add-on identifier.
bool FindPartFeatures(int part, int identifier, std::vector<int>* features);
// The add-on's own answers with its error code (0 success), for callers that tell a failed
// question from a negative answer. The pristine question appends what the add-on names in
// either case.
int AskFeatureIdentifier(int feature, int* identifier);
int AskFeatureDormant(int feature, bool* dormant);
int AskFeatureComplete(int feature, bool* complete);
int AskFeaturePristine(int feature, bool* pristine, std::vector<int>* entities);

// Shell partners. The thickness is 0 when the face has none (false).
bool FindShellPartners(int face, std::vector<int>* partners, double* thickness);
// The face's side of its wall (its first partner's partners, or the face alone) and the other
// side; any output may be null. False when either side cannot be asked.
bool FindShellCluster(int face, std::vector<int>* sideFaces, std::vector<int>* partnerFaces,
                      double* thickness);
// Whether the face's partners are those of a wall a hollow made and recorded, rather than faces
// that merely lie across a thin wall.
bool IsHollowedWall(int face);

}  // namespace QEL
