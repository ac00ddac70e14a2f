/*
 * Turns the add-on's C-style queries about features, topologies and shell partners into plain
 * return values. Each wrapper declares the add-on's out-parameters locally and makes one call.
 * Most of them fold the error code into false, 0 or nothing appended, while the Ask functions hand
 * the code back. The add-on's lists arrive in KernelArray holders, whose Count and Slot pass the
 * count and buffer addresses, and AppendAnswer copies them into the caller's vector.
 * FindShellCluster builds on FindShellPartners by asking a second time from the first partner.
 */
#include "core/kernel/AddOnFacade.h"

#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"

#include <hxr.h>

#include <algorithm>

namespace QEL {

namespace {

// Appends a list the add-on handed out and frees it; true when the add-on answered 0.
bool AppendAnswer(int error, KernelArray<int>& found, std::vector<int>* out)
{
    // On any nonzero code nothing is appended, whatever found holds.
    if (error != 0)
        return false;
    // A null out lets a caller ask only for success, or for just one of two parallel lists.
    if (out)
        found.AppendTo(*out);
    return true;
}

}  // namespace

void StartAddOnDebugReport(const char* fileName)
{
    const HXR_DEBUG_report_start_o_s options{1, true};
    HXR_DEBUG_report_start(fileName, &options);
}

void StopAddOnDebugReport()
{
    const HXR_DEBUG_report_stop_o_s options{1};
    HXR_DEBUG_report_stop(&options);
}

int GetAddOnReportChannel()
{
    int channel = -1;
    // The call's return code is ignored, so channel keeps -1 unless the add-on writes one.
    HXR_REPORT_identify(&channel);
    return channel;
}

bool IsBodyPasteTool(int body, const HXR_BODY_is_paste_tool_o_s* options)
{
    bool isTool = false;
    // isTool starts false, and the result is false both for a failed call and for a "no" answer.
    return HXR_BODY_is_paste_tool(body, options, &isTool) == 0 && isTool;
}

int GetFeatureIdentifier(int feature)
{
    int identifier = 0;
    // 0 stands for both a failure and an identifier of 0. AskFeatureIdentifier is there for
    // callers who must tell these apart.
    return HXR_FEAT_ask_identifier(feature, &identifier) == 0 ? identifier : 0;
}

bool IsFeatureDormant(int feature)
{
    bool dormant = false;
    return HXR_FEAT_is_dormant(feature, &dormant) == 0 && dormant;
}

bool IsFeatureComplete(int feature)
{
    bool complete = false;
    return HXR_FEAT_is_complete(feature, &complete) == 0 && complete;
}

bool GetFeatureTopologies(int feature, std::vector<int>* topologies, std::vector<int>* second)
{
    KernelArray<int> found;
    KernelArray<int> labels;
    // The add-on returns one count for the two parallel arrays, so the labels holder takes the
    // topology count. For example, 3 topologies give 3 labels copied.
    const int error = HXR_FEAT_ask_topols(feature, found.Count(), found.Slot(), labels.Slot());
    *labels.Count() = found.Size();
    // The same error is tested for both lists, so on failure neither output grows.
    return AppendAnswer(error, found, topologies) && AppendAnswer(error, labels, second);
}

bool IsFeatureAllFaces(int feature)
{
    std::vector<int> topologies;
    // The call's result is ignored: a failed query leaves topologies empty, and the loop then
    // answers true, just as it does for a feature with no topology.
    GetFeatureTopologies(feature, &topologies, nullptr);
    for (int topology : topologies)
        if (!IsEntityOfClass(topology, KernelClassFace))
            return false;
    return true;
}

bool GetFeatureUnders(int feature, std::vector<int>* first, std::vector<int>* second)
{
    KernelArray<int> unders;
    KernelArray<int> labels;
    const int error = HXR_FEAT_ask_unders(feature, unders.Count(), unders.Slot(), labels.Slot());
    *labels.Count() = unders.Size();
    return AppendAnswer(error, unders, first) && AppendAnswer(error, labels, second);
}

bool IsFeaturePristine(int feature, std::vector<int>* entities)
{
    bool pristine = false;
    KernelArray<int> found;
    const int error = HXR_FEAT_is_pristine(feature, &pristine, found.Count(), found.Slot());
    // Entities are appended only when the error is 0. The flag is returned either way and stays
    // false if the call never set it.
    AppendAnswer(error, found, entities);
    return pristine;
}

bool GetTopologyFeatures(int topology, std::vector<int>* features)
{
    // The class check comes first, so other tags give false without any add-on call and leave
    // features unchanged.
    if (!IsFaceEdgeOrVertex(topology))
        return false;
    KernelArray<int> found;
    return AppendAnswer(HXR_TOPOL_ask_feats(topology, found.Count(), found.Slot()), found,
                        features);
}

bool HasTopologyFeatures(int topology)
{
    std::vector<int> features;
    // A failed query and a topology with no features both read as false.
    GetTopologyFeatures(topology, &features);
    return !features.empty();
}

bool GetDependentFeatures(int entity, std::vector<int>* features)
{
    KernelArray<int> found;
    return AppendAnswer(HXR_ENTITY_ask_dependent_feats(entity, found.Count(), found.Slot()), found,
                        features);
}

bool FindPartFeatures(int part, int identifier, std::vector<int>* features)
{
    // The identifier goes in the options block, so only the part's features carrying it come back.
    const HXR_PART_find_feats_o_s options{1, identifier};
    KernelArray<int> found;
    return AppendAnswer(HXR_PART_find_feats(part, &options, found.Count(), found.Slot()), found,
                        features);
}

int AskFeatureIdentifier(int feature, int* identifier)
{
    return HXR_FEAT_ask_identifier(feature, identifier);
}

int AskFeatureDormant(int feature, bool* dormant) { return HXR_FEAT_is_dormant(feature, dormant); }

int AskFeatureComplete(int feature, bool* complete)
{
    return HXR_FEAT_is_complete(feature, complete);
}

int AskFeaturePristine(int feature, bool* pristine, std::vector<int>* entities)
{
    KernelArray<int> found;
    const int error = HXR_FEAT_is_pristine(feature, pristine, found.Count(), found.Slot());
    // Unlike AppendAnswer, this appends whatever found holds even when the call failed. entities
    // must not be null.
    found.AppendTo(*entities);
    return error;
}

bool FindShellPartners(int face, std::vector<int>* partners, double* thickness)
{
    // kind starts as none, so both a failed call and a face with no shell kind report false.
    int kind = HXR_SHELL_KIND_none;
    double wall = 0.0;
    KernelArray<int> found;
    const int error = HXR_FACE_find_shell_partners(face, &kind, found.Count(), found.Slot(), &wall);
    // On false, partners is untouched and thickness becomes 0.
    const bool has = error == 0 && kind != HXR_SHELL_KIND_none;
    if (has && partners)
        found.AppendTo(*partners);
    if (thickness)
        *thickness = has ? wall : 0.0;
    return has;
}

bool IsHollowedWall(int face)
{
    int kind = HXR_SHELL_KIND_none;
    double wall = 0.0;
    KernelArray<int> found;
    // Only the hollowed kind counts. The partners found here are discarded.
    return HXR_FACE_find_shell_partners(face, &kind, found.Count(), found.Slot(), &wall) == 0 &&
           kind == HXR_SHELL_KIND_hollowed;
}

bool FindShellCluster(int face, std::vector<int>* sideFaces, std::vector<int>* partnerFaces,
                      double* thickness)
{
    // Thickness is cleared first so every false return leaves it at 0.
    if (thickness)
        *thickness = 0.0;
    std::vector<int> partners;
    double wall = 0.0;
    if (!FindShellPartners(face, &partners, &wall))
        return false;
    std::vector<int> side;
    // A face that has a shell kind but no partners forms its own side. For example, if face 10 has
    // partners {20, 21} and 20's partners are {10, 11}, the side is {10, 11}; had 20 answered
    // {30}, the side would become {10}.
    if (partners.empty())
        side.push_back(face);
    else if (!FindShellPartners(partners.front(), &side, nullptr))
        // Without the face's own side the cluster is unknown; half an answer would let a shell
        // edit move only one wall.
        return false;
    // A partner that stands in a wall of its own as well (a floor under a step and a wall
    // beside it) answers the partners of that other wall: they are not this face's side.
    if (std::find(side.begin(), side.end(), face) == side.end())
        side.assign(1, face);
    // Outputs are written only on success, so a false return leaves the caller's vectors as they
    // were.
    if (sideFaces)
        *sideFaces = side;
    if (partnerFaces)
        *partnerFaces = partners;
    if (thickness)
        *thickness = wall;
    return true;
}

// Both Free and the destructor pass the record to the add-on's free call.
void AddOnTracking::Free() { HXR_ENTITY_track_r_f(&m_record.Get()); }

}  // namespace QEL
