// The checks on faces that an offset or a shell-thickness edit would move, and the debug checks
// that a shelled face or body still keeps its wall.

#include "model/transaction/ModellingOperations.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Position.h"
#include "core/maths/Vec.h"
#include "core/objects/Interaction.h"
#include "model/references/Reference.h"
#include "model/relations/Relation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace QEL {

namespace {

constexpr double s_linearTolerance = 1e-8;

bool IsListed(const std::vector<int>& faces, int face)
{
    return std::find(faces.begin(), faces.end(), face) != faces.end();
}

// Every face lies on the first one's surface, in the same sense.
bool ShareOrientedSurface(const std::vector<int>& faces)
{
    bool firstSense = true;
    const int first = GetOrientedGeometry(faces.front(), &firstSense);
    for (size_t i = 1; i < faces.size(); ++i) {
        bool sense = true;
        if (GetOrientedGeometry(faces[i], &sense) != first || sense != firstSense)
            return false;
    }
    return true;
}

// The interaction's reference without instance on the face, and whether this call made it.
Reference* ReferenceForCheck(Interaction* interaction, int face, bool& made)
{
    std::vector<Reference*> found;
    interaction->FindReferencesOnEntity(face, nullptr, found);
    made = found.empty();
    return made ? Reference::Create(interaction, face, nullptr) : found.front();
}

// A relation of the type between the two references; true when it could be made and the
// test passes. The relation goes again either way.
template <typename Test>
bool RelationHolds(Interaction* interaction, RelationType type, Reference* first, Reference* second,
                   Test test)
{
    Relation* relation = Relation::CreateBinary(interaction, type, first, second);
    if (!relation)
        return false;
    const bool holds = relation->IsGeometricallySatisfied() && test(*relation);
    relation->Destroy();
    return holds;
}

// What a pair's closed form tells of its wall before any relation is made.
enum class PairVerdict { Holds, Broken, Unsure };

// Directions this near parallel, and axes or centres this near one another, are taken as one: far
// below the tolerance at which the distance measure itself takes shapes as coaxial.
constexpr double s_sameAxis = 1e-12;
// A gap this near the wall holds for certain, one this far from it is broken for certain; one in
// between is measured by a relation, whose rounding the closed form does not follow.
constexpr double s_surelyHolds = 1e-9;
constexpr double s_surelyBroken = 1e-7;

struct PairSurface {
    int surfaceClass = 0;
    Vec location;
    Vec axis;
    double radius = 0.0;
};

bool ReadPairSurface(int face, PairSurface& surface)
{
    Position location, axis;
    surface.surfaceClass = GetStandardGeometry(face, nullptr, nullptr, &location, &axis,
                                               &surface.radius, nullptr, nullptr);
    surface.location = Vec(location.x, location.y, location.z);
    surface.axis = Vec(axis.x, axis.y, axis.z);
    const double length = surface.axis.Length();
    if (surface.surfaceClass == 0 || !(length > 0.0))
        return false;
    surface.axis = surface.axis * (1.0 / length);
    return true;
}

// The wall of two parallel planes, two coaxial cylinders or two concentric spheres measured as the
// distance relation measures it (the planes' gap, the radii's difference), which then holds with
// any concentric relation the pair needs; any other pair, or a gap too near the tolerance to tell,
// is left to the relations.
PairVerdict JudgeAnalyticPair(int face, int partner, double thickness)
{
    PairSurface a, b;
    if (!ReadPairSurface(face, a) || !ReadPairSurface(partner, b) ||
        a.surfaceClass != b.surfaceClass)
        return PairVerdict::Unsure;
    const Vec between = b.location - a.location;
    double gap = 0.0;
    switch (a.surfaceClass) {
        case KernelClassPlane:
            if (Cross(a.axis, b.axis).Length() > s_sameAxis)
                return PairVerdict::Unsure;
            gap = std::fabs(Dot(b.axis, between));
            break;
        case KernelClassCylinder:
            if (Cross(a.axis, b.axis).Length() > s_sameAxis ||
                Cross(between, a.axis).Length() > s_sameAxis)
                return PairVerdict::Unsure;
            gap = std::fabs(a.radius - b.radius);
            break;
        case KernelClassSphere:
            if (between.Length() > s_sameAxis)
                return PairVerdict::Unsure;
            gap = std::fabs(a.radius - b.radius);
            break;
        default:
            return PairVerdict::Unsure;
    }
    const double off = std::fabs(gap - thickness);
    if (off <= s_surelyHolds)
        return PairVerdict::Holds;
    return off > s_surelyBroken ? PairVerdict::Broken : PairVerdict::Unsure;
}

}  // namespace

bool FaceHasRelationOfType(Interaction* interaction, int face, RelationType type)
{
    for (Relation* relation : interaction->GetRelations()) {
        if (!relation || relation->GetType() != type)
            continue;
        for (Reference* reference : relation->GetReferences())
            if (reference && reference->GetEntityTag() == face)
                return true;
    }
    return false;
}

bool FaceReferencedByFeature(int face, Interaction* interaction)
{
    std::vector<Reference*> references;
    Reference::FindInteractionReferences(interaction, face, references, false);
    for (Reference* reference : references)
        if (reference && reference->GetFeatureCount() > 0)
            return true;
    return false;
}

bool FindMultiFaceShellSide(int face, std::vector<int>& side, double& thickness)
{
    std::vector<int> found;
    if (!FindShellCluster(face, &found, nullptr, &thickness) || found.size() < 2)
        return false;
    side = found;
    return true;
}

ResultType CheckFacesToOffset(Interaction* interaction, const std::vector<int>& faces)
{
    for (int face : faces) {
        if (FaceHasRelationOfType(interaction, face, RelationTypeFixed))
            return ResultTypeFaceToOffsetHasFixedRelation;
        if (FaceHasRelationOfType(interaction, face, RelationTypeRadius) ||
            FaceHasRelationOfType(interaction, face, RelationTypeMinorRadius))
            return ResultTypeFaceToOffsetHasRadiusRelation;
        if (FaceReferencedByFeature(face, interaction))
            return ResultTypeFaceToOffsetReferencedByFeature;
        // Moving one face of a wall side alone would tear it from its neighbours on that side.
        std::vector<int> side;
        double thickness = 0.0;
        if (FindMultiFaceShellSide(face, side, thickness))
            for (int other : side)
                if (other != face && !IsListed(faces, other))
                    return ResultTypeFaceToOffsetHasConflictNeighborPartnerFace;
    }
    return ResultTypeOk;
}

bool CheckShellFacePair(Interaction* interaction, int face, int partner, double thickness)
{
    const int surfaceClass = GetGeometryClassOfTopology(face);
    if (surfaceClass != KernelClassPlane && surfaceClass != KernelClassCylinder &&
        surfaceClass != KernelClassCone && surfaceClass != KernelClassSphere)
        return true;
    const PairVerdict verdict = JudgeAnalyticPair(face, partner, thickness);
    if (verdict != PairVerdict::Unsure)
        return verdict == PairVerdict::Holds;
    bool madeFirst = false;
    bool madeSecond = false;
    Reference* first = ReferenceForCheck(interaction, face, madeFirst);
    Reference* second = ReferenceForCheck(interaction, partner, madeSecond);
    bool passed =
        first && second &&
        RelationHolds(interaction, RelationTypeDistance, first, second,
                      [&](const Relation& relation) {
                          return std::fabs(relation.GetValue() - thickness) <= s_linearTolerance;
                      });
    if (passed && surfaceClass != KernelClassPlane)
        passed = RelationHolds(interaction, RelationTypeConcentric, first, second,
                               [](const Relation&) { return true; });
    // A reference that was on the face before the check belongs to someone else: it stays.
    if (madeFirst && first && first->GetObjectCount() == 0)
        first->Destroy();
    if (madeSecond && second && second != first && second->GetObjectCount() == 0)
        second->Destroy();
    return passed;
}

namespace {

// The face's wall: each partner one thickness away (a pair in `checked` was measured from its
// other face already and is not measured again), and each side on one surface.
bool CheckShelledFaceOnce(Interaction* interaction, int face,
                          std::set<std::pair<int, int>>* checked)
{
    std::vector<int> side;
    std::vector<int> partners;
    double thickness = 0.0;
    if (!FindShellCluster(face, &side, &partners, &thickness))
        return true;
    if (thickness < s_linearTolerance)
        return false;
    for (int partner : partners) {
        if (checked && !checked->emplace(std::min(face, partner), std::max(face, partner)).second)
            continue;
        if (!CheckShellFacePair(interaction, face, partner, thickness))
            return false;
    }
    if (partners.size() > 1 && !ShareOrientedSurface(partners))
        return false;
    return side.size() < 2 || ShareOrientedSurface(side);
}

}  // namespace

bool CheckShelledFace(Interaction* interaction, int face)
{
    return CheckShelledFaceOnce(interaction, face, nullptr);
}

bool CheckShelledBody(Interaction* interaction, int body)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    std::set<std::pair<int, int>> checked;
    for (int face : faces)
        if (!CheckShelledFaceOnce(interaction, face, &checked))
            return false;
    return true;
}

}  // namespace QEL
