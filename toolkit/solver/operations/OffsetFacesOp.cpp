#include "solver/operations/OffsetFacesOp.h"

#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/objects/Interaction.h"
#include "model/transaction/FaceChangeBuilder.h"
#include "solver/Solver.h"

#include <algorithm>

namespace QEL {

OffsetFacesOp::OffsetFacesOp(Interaction* interaction, const std::vector<int>& faces, Kind kind)
    : SolverEvaluate(interaction), m_faces(faces), m_offsets(faces.size(), 0.0), m_kind(kind)
{
    for (int face : m_faces) {
        // An offset keeps the thickness of a wall a hollow made, its far side following the
        // face. Faces that merely lie across a thin wall (a plate's two sides, a part made
        // thin elsewhere) are no such wall: carrying the far side along would move the plate
        // instead of the face, adding or taking away what its ends gain or lose, or nothing.
        if (m_kind == KindOffsetValues && !IsHollowedWall(face))
            continue;
        std::vector<int> side, partners;
        double thickness = 0.0;
        if (!m_shellClusters.ContainsFace(face, nullptr) &&
            FindShellCluster(face, &side, &partners, &thickness) && !partners.empty())
            m_shellClusters.AddClusterData(ShellClusterData(side, partners, thickness));
    }
    UpdatePartnerOffsets();
    StartOffsetChangeBlock(m_block.Get());
}

OffsetFacesOp::~OffsetFacesOp() { DeleteOffsetSurfaces(); }

OffsetFacesOp* OffsetFacesOp::Of(SolverOperation* operation)
{
    const OperationType kind = operation ? operation->GetOperationType() : OperationTypeNone;
    return kind == OperationTypeDragOffsetFaces || kind == OperationTypeDragShellThickness
               ? static_cast<OffsetFacesOp*>(operation)
               : nullptr;
}

int OffsetFacesOp::AddToSolver(Solver* solver)
{
    SolverEntry entry(*this);
    solver->AddOffsetFacesOp(this);
    // The adaptive-lift group and the relations, as any value edit.
    return SolverEvaluate::AddToSolver(solver);
}

int OffsetFacesOp::Solve(Solver* solver)
{
    // Each solve regenerates the surfaces from the faces; those of the last one go first.
    DeleteOffsetSurfaces();
    m_result = ResultTypeOk;
    PushDragValues(solver);
    solver->SolveSystem();
    return m_result;
}

bool OffsetFacesOp::SetOffsetValues(const std::vector<double>& values)
{
    if (values.size() != m_faces.size())
        return false;
    m_offsets = values;
    UpdatePartnerOffsets();
    return true;
}

int OffsetFacesOp::SetDragValue(double value)
{
    for (size_t i = 0; i < m_faces.size(); ++i) {
        if (m_kind == KindOffsetValues) {
            m_offsets[i] = value;
        } else if (const ShellClusterData* cluster =
                       m_shellClusters.GetClusterForFace(m_faces[i])) {
            const double change = value - cluster->GetThickness();
            m_offsets[i] = m_kind == KindShellBothSides ? change * 0.5 : change;
        }
    }
    UpdatePartnerOffsets();
    return ResultTypeOk;
}

void OffsetFacesOp::UpdatePartnerOffsets()
{
    m_partnerOffsets.clear();
    for (size_t i = 0; i < m_faces.size(); ++i) {
        const ShellClusterData* cluster = m_shellClusters.GetClusterForFace(m_faces[i]);
        if (!cluster)
            continue;
        const double value = m_kind == KindShellOneSide     ? 0.0
                             : m_kind == KindShellBothSides ? m_offsets[i]
                                                            : -m_offsets[i];
        for (int partner : cluster->GetSide2())
            m_partnerOffsets.emplace(partner, value);
    }
}

double OffsetFacesOp::GetShellThickness(int face)
{
    const ShellClusterData* cluster = m_shellClusters.GetClusterForFace(face);
    return cluster ? cluster->GetThickness() : 0.0;
}

void OffsetFacesOp::ResetDragValues()
{
    DeleteOffsetSurfaces();
    std::fill(m_offsets.begin(), m_offsets.end(), 0.0);
    UpdatePartnerOffsets();
    m_result = 0;
    SolverEvaluate::ResetDragValues();
}

void OffsetFacesOp::GetChangedFaces(std::set<int>& forcedBlendFaces, std::set<int>& neverBlendFaces)
{
    forcedBlendFaces.clear();
    neverBlendFaces.insert(m_faces.begin(), m_faces.end());
    for (const auto& partner : m_partnerOffsets)
        neverBlendFaces.insert(partner.first);
}

void OffsetFacesOp::AddOwnFaceChanges(FaceChangeBuilder& builder, int body,
                                      const std::map<int, SolvedFaceChange>&)
{
    // Faces offset by their own values take the walls found for them (those a hollow made)
    // with them; a shell thickened from both sides offsets its far side as well.
    static const std::map<int, double> s_none;
    builder.AddOffsetOperationChanges(
        m_faces, m_offsets, m_kind == KindOffsetValues ? &m_shellClusters : nullptr,
        m_kind == KindShellBothSides ? m_partnerOffsets : s_none, m_block.Get(), body);
}

void OffsetFacesOp::GetConfigureSeeds(SeedList& seeds)
{
    for (int face : m_faces)
        seeds.emplace_back(face, nullptr);
    for (const auto& partner : m_partnerOffsets)
        seeds.emplace_back(partner.first, nullptr);
    SolverEvaluate::GetConfigureSeeds(seeds);
}

int OffsetFacesOp::OffsetFace(NodeStore& store, int face, double distance)
{
    std::list<Geometry*> geometries;
    if (!store.FindGeometry(m_interaction, face, geometries))
        return 0;
    int copy = 0;
    int offset = 0;
    const int error = OffsetFaceSurface(face, distance, &copy, &offset);
    if (copy)
        m_offsetSurfaces.insert(copy);
    if (error)
        return error;
    for (Geometry* geometry : geometries)
        geometry->SetAltGeom(offset);
    return 0;
}

std::vector<int> OffsetFacesOp::GetOffsetFaces() const
{
    std::vector<int> faces = m_faces;
    for (const auto& partner : GetPartnerOffsets())
        faces.push_back(partner.first);
    return faces;
}

bool OffsetFacesOp::MakeOffsetSurfaces(NodeStore& store)
{
    if (m_faces.empty())
        return true;
    int error = 0;
    {
        // The surfaces are made in the interaction's own partition; whatever partition was
        // current before (not merely the faces' one) is current again afterwards.
        CurrentPartitionScope partition(m_interaction->GetQELPartition());
        for (size_t i = 0; i < m_faces.size() && !error; ++i)
            error = OffsetFace(store, m_faces[i], m_offsets[i]);
        if (!error && m_kind != KindShellOneSide)
            // A partner's offset already carries its sign: negating it again for a two-sided
            // thickness edit would carry the whole wall along instead of thickening it.
            for (const auto& partner : m_partnerOffsets) {
                error = OffsetFace(store, partner.first, partner.second);
                if (error)
                    break;
            }
    }
    if (!error)
        return true;
    m_result = ResultTypeOffsetFaceCausedSelfIntersection;
    return false;
}

void OffsetFacesOp::DeleteOffsetSurfaces()
{
    for (int surface : m_offsetSurfaces)
        DeleteEntity(surface);
    m_offsetSurfaces.clear();
}

}  // namespace QEL
