/*
 * Builds the arrays for one face-change call to the add-on. Each Add method accepts a face at most
 * once through AddRecord, which appends matching entries to m_faces, m_changeIndices, m_changes
 * and m_owned, and then fills the record and its option block for one change kind. The composite
 * adds send a solved face through its blend chain, then its shell cluster, then its own change,
 * and the solver entry ends by re-blending dependent chains. Apply has GetChangeRecords point each
 * record at its owned option block and edge list, then passes the arrays to Model::FaceChange and
 * times the call.
 */
#include "model/transaction/FaceChangeBuilder.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/maths/Tolerance.h"
#include "core/objects/Interaction.h"
#include "core/objects/SolutionChangeData.h"
#include "core/support/Timer.h"
#include "model/operations/ReblendChain.h"
#include "model/operations/ShellClusterData.h"
#include "model/transaction/Model.h"
#include "model/transaction/ReplaceOptions.h"
#include "model/transaction/TaperOptions.h"

#include <brennik.h>
#include <hxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QEL {

// Zero-filled in AddRecord, so only the member of the record's kind is set and the others stay
// zero. Each is held through a unique_ptr, so its address does not move when m_owned grows.
union FaceChangeBuilder::ChangeOptions {
    HXR_FACE_change_offset_o_s offset;
    HXR_FACE_change_taper_o_s taper;
    HXR_FACE_change_transform_o_s transform;
    HXR_FACE_change_surface_o_s surface;
    HXR_FACE_change_reblend_o_s reblend;
};

namespace {

// Shared by every builder: Apply sets it to -1.0 before the call and to the elapsed seconds after
// it.
double s_faceChangeTime = -1.0;

// Upper bound on a cone's new half angle when its solved change also moves it.
constexpr double s_halfPi = 1.5707963267948966;

// Identity matrix, zero value changes and mask 0. Given to AddSolvedChange it adds nothing,
// because every class branch returns when the mask is 0. Used where a face should only bring in
// its chain or shell partners.
const SolvedFaceChange s_noChange{};

// Any value outside the three cases, such as the 0 passed for unselected faces, gives
// HXR_STEP_FACE_off.
int StepFaceToken(int stepFaceType)
{
    switch (stepFaceType) {
        case StepFaceOnAllEdges:
            return HXR_STEP_FACE_all_edges;
        case StepFaceOnSmoothEdges:
            return HXR_STEP_FACE_smooth_edges;
        case StepFaceOnIfNotCoincident:
            return HXR_STEP_FACE_if_not_coincident;
        default:
            return HXR_STEP_FACE_off;
    }
}

// Makes a surface from the face's present standard form with some fields replaced, moved by
// the transform when one is given; the partition switch keeps the new surface with the face.
template <typename Form, typename Ask, typename Create, typename Change>
int MakeChangedSurface(int face, int transform, bool* sense, Ask ask, Create create, Change change)
{
    int surface = 0;
    bool orientation = true;
    // Any kernel failure returns 0, and callers then add no surface change for the face.
    if (BQ_FACE_ask_oriented_surf(face, &surface, &orientation) != BQ_ERROR_no_errors)
        return 0;
    Form form;
    if (ask(surface, &form) != BQ_ERROR_no_errors)
        return 0;
    // Written once both asks have succeeded. Callers only use it when a surface is returned.
    if (sense)
        *sense = orientation;
    change(form);
    const PartitionGuard guard(face);
    int made = 0;
    if (create(&form, &made) != BQ_ERROR_no_errors)
        return 0;
    // The new surface is moved in place. The transform call's result is not read, so the surface
    // is returned either way.
    if (transform != 0) {
        const BQ_GEOM_transform_o_t options = {1, 0.0, BQ_GEOM_transform_in_place, true, true};
        int result = 0;
        unsigned char exact = 0;
        BQ_GEOM_transform_2(1, &made, transform, &options, &result, &exact);
    }
    return made;
}

// A solve that splits a value among faces leaves its rounding on the frame of each plane it
// moves: a turn of ~1e-14 and a slide within the plane of ~1e-13. A plane's new place is the plane
// alone, so such a frame is handed on as the translation along the normal it stands for; the
// add-on carries a plane so moved exactly along its still neighbours, where the rounding would
// send every edge and vertex of the face to be intersected again. The bounds are a tenth of the
// toolkit's angular and linear tolerances: a turn or slide beyond them is a real motion of the
// face (and of what it carries) and is handed on as solved.
constexpr double s_roundingTurn = 1e-12;
// Compared with the length of the origin's displacement that lies within the plane, in model
// units.
constexpr double s_roundingSlide = 1e-9;

// The solved change of a planar face with its frame made the translation along the plane's normal
// by the distance between the old and the new plane; false (the change kept) for any other face,
// for a real turn or slide, and for a frame that turns nothing, which is a translation as asked
// (a drag's) and carried as such.
bool MoveAlongNormal(int face, SolvedFaceChange& change)
{
    // A reference, so the rewrite below changes the caller's copy.
    double(&matrix)[4][4] = change.m_transform;
    // turn is the largest deviation of the 3x3 part from identity.
    double turn = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            turn = std::max(turn, std::abs(matrix[i][j] - (i == j ? 1.0 : 0.0)));
    // A turn of exactly 0 is a pure translation and is kept as asked. A turn above 1e-12 is real.
    // Only a turn in (0, 1e-12] goes on.
    if (turn == 0.0 || turn > s_roundingTurn)
        return false;
    Position origin;
    Position axis;
    if (GetStandardGeometry(face, nullptr, nullptr, &origin, &axis, nullptr, nullptr, nullptr) !=
        KernelClassPlane)
        return false;
    const double point[3] = {origin.x, origin.y, origin.z};
    const double normal[3] = {axis.x, axis.y, axis.z};
    double move[3];
    // move is M·p − p = (R − I)·p + t, the displacement of the plane's origin point.
    for (int i = 0; i < 3; ++i) {
        move[i] = matrix[i][3];
        for (int j = 0; j < 3; ++j)
            move[i] += (matrix[i][j] - (i == j ? 1.0 : 0.0)) * point[j];
    }
    // distance is the component of move along the plane axis. slide is the length of what is left,
    // which lies within the plane.
    const double distance = move[0] * normal[0] + move[1] * normal[1] + move[2] * normal[2];
    double slide = 0.0;
    for (int i = 0; i < 3; ++i)
        slide += (move[i] - distance * normal[i]) * (move[i] - distance * normal[i]);
    slide = std::sqrt(slide);
    if (slide > s_roundingSlide)
        return false;
    // Example: plane axis (0,0,1), origin 0, translation column (1e-13, 0, 0.5) and a turn of
    // 1e-14. Then distance is 0.5 and slide is 1e-13, so the matrix becomes a pure translation (0,
    // 0, 0.5).
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            matrix[i][j] = i == j ? 1.0 : 0.0;
        matrix[i][3] = distance * normal[i];
    }
    return true;
}

}  // namespace

double GetLastFaceChangeTime() { return s_faceChangeTime; }

// Puts the value back to its state before any call.
void ResetFaceChangeTime() { s_faceChangeTime = -1.0; }

int MakeTransformFromMatrix(const SolvedFaceChange& change)
{
    BQ_TRANSF_sf_t form;
    // The whole 4x4 matrix, including its last row, is copied into the kernel form.
    std::memcpy(form.matrix, change.m_transform, sizeof form.matrix);
    int transform = 0;
    return BQ_TRANSF_create(&form, &transform) == BQ_ERROR_no_errors ? transform : 0;
}

int ComposeTransforms(int first, int second)
{
    int composed = 0;
    return BQ_TRANSF_transform(first, second, &composed) == BQ_ERROR_no_errors ? composed : 0;
}

int MakeConeSurface(int face, double halfAngle, int transform, bool* sense)
{
    return MakeChangedSurface<BQ_CONE_sf_t>(
        face, transform, sense, BQ_CONE_ask, BQ_CONE_create,
        [halfAngle](BQ_CONE_sf_t& form) { form.half_angle = halfAngle; });
}

int MakeTorusSurface(int face, double majorRadius, double minorRadius, int transform, bool* sense)
{
    return MakeChangedSurface<BQ_TORUS_sf_t>(face, transform, sense, BQ_TORUS_ask, BQ_TORUS_create,
                                             [=](BQ_TORUS_sf_t& form) {
                                                 form.major_radius = majorRadius;
                                                 form.minor_radius = minorRadius;
                                             });
}

// The builder does not own these pointers. Null chains or clusters turn off chain and shell
// handling. A null interaction gives a 1e-6 tolerance and no step-face setting.
FaceChangeBuilder::FaceChangeBuilder(Interaction* interaction, bool recordSolutionData,
                                     SolutionChangeData* solutionData,
                                     ReblendChainArray* reblendChains,
                                     ShellClusterDataArray* shellClusters, int stepFaceType)
    : m_reblendChains(reblendChains),
      m_shellClusters(shellClusters),
      m_recordSolutionData(recordSolutionData),
      m_solutionData(solutionData),
      m_stepFaceType(stepFaceType),
      m_interaction(interaction)
{
}

// Frees the owned option blocks with m_owned.
FaceChangeBuilder::~FaceChangeBuilder() = default;

HXR_FACE_change_s* FaceChangeBuilder::AddRecord(int face, OwnedParts** parts)
{
    // Inserting into m_handledFaces is what makes a face's first change final. A repeated face
    // returns null.
    if (!m_handledFaces.insert(face).second)
        return nullptr;
    // Face i uses change i, so the faces and changes correspond one to one.
    m_changeIndices.push_back(static_cast<int>(m_faces.size()));
    m_faces.push_back(face);
    HXR_FACE_change_s record;
    std::memset(&record, 0, sizeof record);
    m_changes.push_back(record);
    m_owned.push_back(OwnedParts{std::make_unique<ChangeOptions>(), {}});
    // memset clears the bytes of every union member, not just the first one.
    std::memset(m_owned.back().options.get(), 0, sizeof(ChangeOptions));
    *parts = &m_owned.back();
    return &m_changes.back();
}

const std::vector<HXR_FACE_change_s>& FaceChangeBuilder::GetChangeRecords()
{
    // The pointers are set here, just before the call. An empty edge list becomes null.
    for (size_t i = 0; i < m_changes.size(); ++i) {
        m_changes[i].options = m_owned[i].options.get();
        m_changes[i].edges = m_owned[i].edges.empty() ? nullptr : m_owned[i].edges.data();
    }
    return m_changes;
}

void FaceChangeBuilder::AddReblendChange(int face, double radius)
{
    // The IsHandled check comes first, so AddRecord below never returns null. A face that is not
    // an entity adds nothing.
    if (IsHandled(face) || !IsEntity(face))
        return;
    OwnedParts* parts = nullptr;
    HXR_FACE_change_s* record = AddRecord(face, &parts);
    if (m_recordSolutionData && m_solutionData)
        m_solutionData->SetEntityReblend(face, radius);
    // Exposed through GetReblendedFaces.
    m_reblendedFaces.push_back(face);
    record->change = HXR_CHANGE_reblend;
    parts->options->reblend = HXR_FACE_change_reblend_o_s{1, radius, HXR_REBLEND_default};
}

void FaceChangeBuilder::AddOffsetChange(int face, double distance,
                                        const HXR_FACE_change_offset_o_s* block)
{
    OwnedParts* parts = nullptr;
    HXR_FACE_change_s* record = AddRecord(face, &parts);
    if (!record)
        return;
    record->change = HXR_CHANGE_offset;
    record->offset = distance;
    // With no block the default is version 1 with a second word of 0.
    parts->options->offset = block ? *block : HXR_FACE_change_offset_o_s{1, 0};
}

void FaceChangeBuilder::AddPartnerOffsetChange(int face, int referenceFace, double thickness)
{
    // The reference face goes in the block's second word. Example: thickness 2 offsets the face by
    // −2 with referenceFace carried in the block.
    const HXR_FACE_change_offset_o_s block{1, referenceFace};
    AddOffsetChange(face, -thickness, &block);
}

void FaceChangeBuilder::AddTransformChange(int face, int transform, int stepFaceType)
{
    OwnedParts* parts = nullptr;
    HXR_FACE_change_s* record = AddRecord(face, &parts);
    if (!record)
        return;
    record->change = HXR_CHANGE_transform;
    record->transform = transform;
    // A version 2 block with a zero vector and the step-face token.
    parts->options->transform =
        HXR_FACE_change_transform_o_s{2, {0, 0, 0}, StepFaceToken(stepFaceType)};
}

void FaceChangeBuilder::AddSurfaceChange(int face, int surface, bool sense,
                                         const HXR_FACE_change_surface_o_s* block)
{
    OwnedParts* parts = nullptr;
    HXR_FACE_change_s* record = AddRecord(face, &parts);
    if (!record)
        return;
    record->change = HXR_CHANGE_replace_surface;
    record->surface = surface;
    record->sense = sense;
    // With no block the default is version 1 with HXR_MERGE_no.
    parts->options->surface = block ? *block : HXR_FACE_change_surface_o_s{1, HXR_MERGE_no};
}

void FaceChangeBuilder::AddTaperChange(int face, const double direction[3], double angle,
                                       const std::vector<int>& edges,
                                       const HXR_FACE_change_taper_o_s* block)
{
    OwnedParts* parts = nullptr;
    HXR_FACE_change_s* record = AddRecord(face, &parts);
    if (!record)
        return;
    record->change = HXR_CHANGE_taper;
    std::memcpy(record->direction, direction, sizeof record->direction);
    record->angle = angle;
    record->n_edges = static_cast<int>(edges.size());
    // A copy held in the owned parts. Its data pointer is set in GetChangeRecords.
    parts->edges = edges;
    parts->options->taper =
        block ? *block
              : HXR_FACE_change_taper_o_s{
                    1, nullptr, 0, nullptr, 0, HXR_TAPER_METHOD_curve, HXR_LAMINAR_EDGE_normal};
}

void FaceChangeBuilder::AddSolvedChange(int face, const SolvedFaceChange& change)
{
    if (IsHandled(face))
        return;
    const bool record = m_recordSolutionData && m_solutionData;
    const int mask = change.m_mask;
    // Taken only when the mask is exactly the transform bit.
    if (mask == SolvedChangeTransform) {
        SolvedFaceChange moved = change;
        // Works on a copy. exact is true when a near-plane frame was rewritten as a move along the
        // normal.
        const bool exact = MoveAlongNormal(face, moved);
        const int transform = MakeTransformFromMatrix(moved);
        const bool selected = m_interaction && m_interaction->IsEntitySelected(face);
        // Only a selected face gets the builder's step-face type.
        AddTransformChange(face, transform, selected ? m_stepFaceType : 0);
        // The application reads the motion as solved.
        if (record)
            m_solutionData->SetEntityTransform(
                face, Xform(exact ? MakeTransformFromMatrix(change) : transform));
        return;
    }
    double radius = 0.0;
    double halfAngle = 0.0;
    double minorRadius = 0.0;
    const int surfaceClass = GetGeometryClassOfTopology(face);
    switch (surfaceClass) {
        case KernelClassCylinder:
        case KernelClassSphere: {
            // Only a radius change, with or without a transform, is accepted. Any other mask adds
            // nothing.
            if (mask != SolvedChangeRadius && mask != (SolvedChangeRadius | SolvedChangeTransform))
                return;
            const int scale = CreateRadiusScaleTransform(face, change.m_firstValueChange);
            int transform = scale;
            if (mask != SolvedChangeRadius) {
                const int solved = MakeTransformFromMatrix(change);
                // The radius scale comes first, then the solved motion.
                transform = ComposeTransforms(scale, solved);
                if (record)
                    m_solutionData->SetEntityTransform(face, Xform(solved));
            }
            AddTransformChange(face, transform, 0);
            if (record) {
                GetStandardGeometry(face, nullptr, nullptr, nullptr, nullptr, &radius, nullptr,
                                    nullptr);
                // Example: radius 5 and a change of 0.5 record 5.5.
                m_solutionData->SetEntityRadius(face, radius + change.m_firstValueChange);
            }
            return;
        }
        case KernelClassCone: {
            if (mask != SolvedChangeHalfAngle &&
                mask != (SolvedChangeHalfAngle | SolvedChangeTransform))
                return;
            GetStandardGeometry(face, nullptr, nullptr, nullptr, nullptr, nullptr, &halfAngle,
                                nullptr);
            // Example: 0.5 plus a change of 0.1 gives 0.6.
            const double newHalfAngle = halfAngle + change.m_firstValueChange;
            int transform = 0;
            if (mask != SolvedChangeHalfAngle) {
                transform = MakeTransformFromMatrix(change);
                if (record)
                    m_solutionData->SetEntityTransform(face, Xform(transform));
            }
            // Recorded before the range check, so the application sees the half angle even when no
            // change is added.
            if (record)
                m_solutionData->SetEntityHalfAngle(face, newHalfAngle);
            const bool moved = mask != SolvedChangeHalfAngle;
            // A negative angle is always refused. With a transform, the angle must also lie
            // strictly between 0 and pi/2.
            if (newHalfAngle < 0.0 || (moved && !(newHalfAngle > 0.0 && newHalfAngle < s_halfPi)))
                return;
            bool sense = true;
            if (const int cone = MakeConeSurface(face, newHalfAngle, transform, &sense))
                AddSurfaceChange(face, cone, sense, nullptr);
            return;
        }
        case KernelClassTorus: {
            GetStandardGeometry(face, nullptr, nullptr, nullptr, nullptr, &radius, nullptr,
                                &minorRadius);
            // The half-angle bit plays no part here. Any one of the other three bits is enough.
            if (!(mask & (SolvedChangeTransform | SolvedChangeRadius | SolvedChangeMinorRadius)))
                return;
            const int transform =
                (mask & SolvedChangeTransform) ? MakeTransformFromMatrix(change) : 0;
            // The radii are the present values plus the changes. Example: major 10, minor 2 and a
            // radius change of 1 give 11 and 2.
            if (mask & SolvedChangeRadius)
                radius += change.m_firstValueChange;
            if (mask & SolvedChangeMinorRadius)
                minorRadius += change.m_secondValueChange;
            if (record) {
                if (transform != 0)
                    m_solutionData->SetEntityTransform(face, Xform(transform));
                if (mask & SolvedChangeRadius)
                    m_solutionData->SetEntityRadius(face, radius);
                if (mask & SolvedChangeMinorRadius)
                    m_solutionData->SetEntityMinorRadius(face, minorRadius);
            }
            bool sense = true;
            if (const int torus = MakeTorusSurface(face, radius, minorRadius, transform, &sense))
                AddSurfaceChange(face, torus, sense, nullptr);
            return;
        }
        default:
            // Planes and other classes add nothing unless the change is a pure transform, which
            // was handled above.
            return;
    }
}

bool FaceChangeBuilder::AddShellPartnerChanges(int face, const SolvedFaceChange& change,
                                               bool skipOwnSide)
{
    if (IsHandled(face))
        return true;
    ShellClusterData cluster;
    if (!m_shellClusters || !m_shellClusters->ContainsFace(face, &cluster))
        return false;
    const std::vector<int>& side1 = cluster.GetSide1();
    // A face not found on side 1 is taken to be on side 2.
    const bool onFirst = std::find(side1.begin(), side1.end(), face) != side1.end();
    const std::vector<int>& own = onFirst ? cluster.GetSide1() : cluster.GetSide2();
    const std::vector<int>& partners = onFirst ? cluster.GetSide2() : cluster.GetSide1();
    if (!skipOwnSide)
        for (int f : own)
            AddSolvedChange(f, change);
    // The partners' offsets refer to the first face of the own side, or to 0 when that side is
    // empty.
    const int reference = own.empty() ? 0 : own.front();
    for (int g : partners)
        AddPartnerOffsetChange(g, reference, cluster.GetThickness());
    // False when the face's own change added nothing or was skipped, so the caller goes on to its
    // own change.
    return IsHandled(face);
}

bool FaceChangeBuilder::AddReblendChain(int face, const SolvedFaceChange& change)
{
    if (IsHandled(face))
        return true;
    ReblendChain chain;
    if (!m_reblendChains || !m_reblendChains->ContainsTagAsBlend(face, chain))
        return false;
    double radius = 0.0;
    // The first value change is preferred, then the second. Example: chain radius 3 and a first
    // change of 0.5 give 3.5.
    if (!IsNearlyZero(change.m_firstValueChange))
        radius = chain.GetRadius() + change.m_firstValueChange;
    else if (!IsNearlyZero(change.m_secondValueChange))
        radius = chain.GetRadius() + change.m_secondValueChange;
    // A radius equal to the chain's within tolerance, or no change at all, passes 0.0.
    if (IsEqualWithinTolerance(radius, chain.GetRadius()))
        radius = 0.0;
    for (int blend : chain.GetFaceArray()) {
        // Shell partners of each blend follow before the blend itself is re-blended. Faces already
        // handled are skipped.
        AddShellPartnerChanges(blend, change, true);
        AddReblendChange(blend, radius);
    }
    return IsHandled(face);
}

void FaceChangeBuilder::AddDependentReblends()
{
    if (!m_reblendChains)
        return;
    std::vector<ReblendChain> chains;
    // Chains that depend on non-offset faces are gathered first, then those of offset faces.
    // m_changes[i] belongs to m_faces[i].
    for (bool offsets : {false, true})
        for (size_t i = 0; i < m_faces.size(); ++i)
            if ((m_changes[i].change == HXR_CHANGE_offset) == offsets)
                m_reblendChains->ContainsTagAsBlendDependent(m_faces[i], chains);
    for (const ReblendChain& chain : chains)
        for (int blend : chain.GetFaceArray()) {
            AddShellPartnerChanges(blend, s_noChange, true);
            AddReblendChange(blend, 0.0);
        }
}

void FaceChangeBuilder::CollectReblendChains(const std::vector<int>& faces)
{
    if (!m_reblendChains)
        return;
    for (int face : faces) {
        // Only faces not yet a blend in any chain get a chain of their own, with radius 0.0.
        if (m_reblendChains->ContainsTagAsBlend(face))
            continue;
        std::vector<int> added;
        m_reblendChains->AddChain(ReblendChain({face}, 0.0), added);
    }
}

void FaceChangeBuilder::CollectShellClusters(const std::vector<int>& faces)
{
    if (!m_shellClusters)
        return;
    for (int face : faces) {
        if (m_shellClusters->ContainsFace(face, nullptr))
            continue;
        std::vector<int> side;
        std::vector<int> partners;
        double thickness = 0.0;
        if (!FindShellCluster(face, &side, &partners, &thickness) || partners.empty())
            continue;
        // A cluster whose partner is itself among the faces is not added, because that partner has
        // its own request.
        const bool partnerListed = std::any_of(partners.begin(), partners.end(), [&faces](int p) {
            return std::find(faces.begin(), faces.end(), p) != faces.end();
        });
        if (!partnerListed)
            m_shellClusters->AddClusterData(ShellClusterData(side, partners, thickness));
    }
}

// Replace and taper: the reblend faces' chains and, with maintain shell, the shells of the
// reblend faces and of the faces; the faces' own changes; then the chains re-blended.
void FaceChangeBuilder::AddOwnChangesAmongChainsAndShells(const std::vector<int>& faces,
                                                          const std::vector<int>& reblendFaces,
                                                          bool maintainShell,
                                                          const std::function<void(size_t)>& addOwn)
{
    // Chains and clusters are collected before any add, so the lookups below find them.
    CollectReblendChains(reblendFaces);
    if (maintainShell) {
        CollectShellClusters(reblendFaces);
        CollectShellClusters(faces);
    }
    // Only the partners are added here, because the faces themselves get their own changes next.
    for (int face : faces)
        AddShellPartnerChanges(face, s_noChange, true);
    for (size_t i = 0; i < faces.size(); ++i)
        addOwn(i);
    // Runs last, so a face that already has its own change keeps it.
    for (int blend : reblendFaces)
        AddReblendChain(blend, s_noChange);
}

bool FaceChangeBuilder::AddReplaceFacesChanges(const std::vector<int>& faces,
                                               const std::vector<int>& surfaces,
                                               const std::vector<int>& senses,
                                               const ReplaceOptions* options)
{
    HXR_FACE_change_surface_o_s merge;
    // options must not be null. surfaces and senses must be at least as long as faces.
    options->GetMergeOptionBlock(merge);
    AddOwnChangesAmongChainsAndShells(
        faces, options->GetReblendFaces(), options->GetMaintainShell(),
        [&](size_t i) { AddSurfaceChange(faces[i], surfaces[i], senses[i] != 0, &merge); });
    return true;
}

bool FaceChangeBuilder::AddTaperFacesChanges(const std::vector<int>& faces,
                                             const double direction[3], double angle,
                                             const std::vector<std::vector<int>>& edgeLists,
                                             TaperOptions* options)
{
    HXR_FACE_change_taper_o_s taper;
    // options must not be null. edgeLists must be at least as long as faces.
    options->GetOptionBlock(taper);
    AddOwnChangesAmongChainsAndShells(
        faces, options->GetReblendFaces(), options->GetMaintainShell(),
        [&](size_t i) { AddTaperChange(faces[i], direction, angle, edgeLists[i], &taper); });
    return true;
}

void FaceChangeBuilder::AddSolvedFaceByRule(int face, const SolvedFaceChange& change)
{
    // Chain first, then shell, then the face's own change. Each step is skipped once an earlier
    // one has handled the face.
    if (!AddReblendChain(face, change) && !AddShellPartnerChanges(face, change, false))
        AddSolvedChange(face, change);
}

bool FaceChangeBuilder::AddSolverChanges(const SolvedFaceChangeMap& changes)
{
    // Reserves room for the solved faces plus every cluster face and every chain face with its
    // dependents.
    size_t room = changes.size();
    if (m_shellClusters)
        room += static_cast<size_t>(m_shellClusters->GetFaceCount());
    if (m_reblendChains)
        room += static_cast<size_t>(m_reblendChains->GetFaceAndDependentCount());
    m_faces.reserve(room);
    m_changeIndices.reserve(room);
    m_changes.reserve(room);
    m_owned.reserve(room);
    for (const auto& solved : changes)
        AddSolvedFaceByRule(solved.first, solved.second);
    // Run after every solved face, so dependent chains cannot take a face from its solved change.
    AddDependentReblends();
    return true;
}

bool FaceChangeBuilder::AddBlendRadiusChanges(const std::vector<int>& faces, double radius,
                                              int body)
{
    for (int face : faces) {
        // Faces owned by another body are skipped.
        if (GetOwningBody(face) != body)
            continue;
        AddShellPartnerChanges(face, s_noChange, true);
        AddReblendChange(face, radius);
    }
    return true;
}

bool FaceChangeBuilder::AddOffsetOperationChanges(const std::vector<int>& faces,
                                                  const std::vector<double>& offsets,
                                                  const ShellClusterDataArray* followingWalls,
                                                  const std::map<int, double>& partnerOffsets,
                                                  const HXR_FACE_change_offset_o_s& block, int body)
{
    // Stops at the shorter of the two lists.
    for (size_t i = 0; i < faces.size() && i < offsets.size(); ++i) {
        if (GetOwningBody(faces[i]) != body)
            continue;
        if (followingWalls && followingWalls->ContainsFace(faces[i], nullptr))
            AddShellPartnerChanges(faces[i], s_noChange, true);
        AddOffsetChange(faces[i], offsets[i], &block);
    }
    // Partner offsets come after the faces, so a partner already handled keeps its first change.
    for (const auto& partner : partnerOffsets)
        if (GetOwningBody(partner.first) == body)
            AddOffsetChange(partner.first, partner.second, &block);
    return true;
}

bool FaceChangeBuilder::AddSeedChanges(const std::vector<std::pair<int, Instance*>>& seeds,
                                       const SolvedFaceChangeMap& changes)
{
    for (const auto& seed : seeds) {
        // Seeds that are not faces, and seeds with no solved change, add nothing.
        if (!IsFace(seed.first))
            continue;
        const auto solved = changes.find(seed.first);
        if (solved != changes.end())
            AddSolvedFaceByRule(solved->first, solved->second);
    }
    return true;
}

int FaceChangeBuilder::Apply(const HXR_FACE_change_o_s* block)
{
    // Returns 0 without a call, and the stored time stays as it was.
    if (m_faces.empty())
        return 0;
    HXR_FACE_change_o_s options;
    if (block)
        options = *block;
    else
        ResetFaceChangeOptionBlock(options);
    // Stays at -1.0 for the duration of the call.
    s_faceChangeTime = -1.0;
    const Timer timer;
    HXR_ENTITY_track_r_s tracking = {0, nullptr};
    // Sets each record's option block and edge pointers before the arrays are passed on.
    GetChangeRecords();
    const double tolerance = m_interaction ? m_interaction->GetModellingTolerance() : 1e-6;
    // The face count and the change count are equal, because AddRecord appends to both lists
    // together.
    const int error =
        Model::FaceChange(m_interaction, static_cast<int>(m_faces.size()), m_faces.data(),
                          m_changeIndices.data(), static_cast<int>(m_changes.size()),
                          m_changes.data(), tolerance, &options, &tracking, true, nullptr);
    s_faceChangeTime = timer.GetElapsedSeconds();
    // A failed call leaves the record to the transaction, which has freed it already or never
    // filled it; freeing an emptied record again is harmless, so it is freed on every path.
    HXR_ENTITY_track_r_f(&tracking);
    return error;
}

}  // namespace QEL
