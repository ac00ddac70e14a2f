// Checks of blend faces before their radius changes, and blend finding.
#include "model/transaction/ModellingOperations.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/maths/Tolerance.h"
#include "core/objects/Interaction.h"

#include <algorithm>
#include <cmath>

namespace QEL {

namespace {

bool Contains(const std::vector<int>& list, int tag)
{
    return std::find(list.begin(), list.end(), tag) != list.end();
}

// The radius the chain or chains found so far share: the first sets it, any that differs by
// more than the linear tolerance makes it -1.0.
void MergeRadius(double found, bool first, double* radius)
{
    // With chains of radius 2.0 then 2.0 the radius stays 2.0; a third of 3.0 makes it -1.0, and
    // later chains of 2.0 cannot bring it back, since they are compared against -1.0.
    if (first)
        *radius = found;
    else if (std::fabs(found - *radius) > 1e-8)
        *radius = -1.0;
}

// MaxChain and IncMinChain pick their own kernel chain kinds; every other type falls back to
// excluding corners.
int IdentifyKind(BlendIdentifyType type)
{
    switch (type) {
        case BlendIdentifyTypeMaxChain:
            return KernelBlendChainMaximal;
        case BlendIdentifyTypeIncMinChain:
            return KernelBlendChainIncludingCorners;
        default:
            return KernelBlendChainExcludingCorners;
    }
}

bool FindChainBlends(int seed, BlendIdentifyType type, double tolerance, double* radius,
                     std::set<int>* found)
{
    // The seed must itself be a blend; its radius starts the comparison, and each set found is
    // merged against it, so a set of another radius leaves -1.0.
    if (!IdentifyBlendFace(seed, tolerance, true, radius))
        return false;
    std::vector<BlendSet> sets;
    // Finding no sets counts as failure, even though the seed is a blend.
    if (!IdentifyBlendSets(seed, IdentifyKind(type), tolerance, &sets) || sets.empty())
        return false;
    for (const BlendSet& set : sets) {
        MergeRadius(set.radius, false, radius);
        found->insert(set.faces.begin(), set.faces.end());
    }
    return true;
}

// In the kernel's order.
std::vector<int> BodyFacesOf(int face)
{
    // A face with no body gives an empty list.
    std::vector<int> faces;
    const int body = GetBodyOfTopology(face);
    if (body != 0)
        GetBodyFaceList(body, &faces);
    return faces;
}

}  // namespace

ResultType CheckBlendRadiusFaces(Interaction* interaction, const std::vector<int>& faces)
{
    // Every listed face must be a blend, else the whole check is a bad argument; a face whose
    // shell cluster cannot be found, or has no partners, passes.
    for (int face : faces) {
        double radius = 0.0;
        if (!IdentifyBlendFace(face, interaction->GetModellingTolerance(), true, &radius))
            return ResultTypeBadArgument;
        std::vector<int> side;
        std::vector<int> partners;
        if (!FindShellCluster(face, &side, &partners, nullptr) || partners.empty())
            continue;
        // The check fails when a partner face is itself listed, or when the face's side has more
        // faces and one besides it is missing from the list: faces {A} with side {A, B} fails,
        // while {A, B} passes.
        const bool partnerListed = std::any_of(partners.begin(), partners.end(),
                                               [&faces](int p) { return Contains(faces, p); });
        const bool sideMissing =
            side.size() > 1 && std::any_of(side.begin(), side.end(),
                                           [&](int f) { return f != face && !Contains(faces, f); });
        if (partnerListed || sideMissing)
            return ResultTypeFoundBlendFaceShellPartnerFace;
    }
    return ResultTypeOk;
}

bool DoFindBlends(int seed, BlendIdentifyType type, double tolerance, double* radius,
                  std::set<int>* found)
{
    *radius = -1.0;
    // Every blend face of the body not already found seeds a maximal chain; the chains' radii
    // merge, so the radius ends as their common value or -1.0, and success needs at least one face
    // found.
    if (type == BlendIdentifyTypeAllWithinBody) {
        bool first = true;
        for (int face : BodyFacesOf(seed)) {
            if (found->count(face) || !IdentifyBlendFace(face, tolerance, true, nullptr))
                continue;
            double chainRadius = -1.0;
            DoFindBlends(face, BlendIdentifyTypeMaxChain, tolerance, &chainRadius, found);
            MergeRadius(chainRadius, first, radius);
            first = false;
        }
        return !found->empty();
    }
    // The seed's maximal chain is found first, then each other blend face of the body whose own
    // radius matches the seed's adds its chain; a chainRadius that is not positive fails the
    // search, and on success it becomes the radius.
    if (type == BlendIdentifyTypeEqualRadiusWithinBody) {
        double seedRadius = 0.0;
        if (!IdentifyBlendFace(seed, tolerance, true, &seedRadius))
            return false;
        double chainRadius = -1.0;
        DoFindBlends(seed, BlendIdentifyTypeMaxChain, tolerance, &chainRadius, found);
        for (int face : BodyFacesOf(seed)) {
            if (!(chainRadius > 0.0))
                return false;
            double faceRadius = 0.0;
            if (face != seed && !found->count(face) &&
                IdentifyBlendFace(face, tolerance, true, &faceRadius) &&
                std::fabs(faceRadius - seedRadius) <= 1e-8)
                DoFindBlends(face, BlendIdentifyTypeMaxChain, tolerance, &chainRadius, found);
        }
        if (!(chainRadius > 0.0) || found->empty())
            return false;
        *radius = chainRadius;
        return true;
    }
    return FindChainBlends(seed, type, tolerance, radius, found);
}

}  // namespace QEL
