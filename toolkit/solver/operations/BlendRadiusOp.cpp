/*
 * Implements the blend-radius value edit. The constructor expands the given faces into the blends
 * the kernel finds around them and sets a start radius: either the one given or the first blend's
 * own. During configure, AddBlendChain hands each listed blend once, with its under faces, to the
 * Solver together with the radius and the radius bond. m_radius carries the drag value across
 * configures, while DropSolverPointers and ResetDragValues drop m_radiusBond and m_handledFaces.
 */
#include "solver/operations/BlendRadiusOp.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "model/transaction/FaceChangeBuilder.h"
#include "solver/Solver.h"
#include "solver/bonds/Bonds.h"

#include <algorithm>

namespace QEL {

namespace {

// The kernel's identification of the minimal blend chain through a face.
const int s_minimalChain = 22241;

}  // namespace

BlendRadiusOp::BlendRadiusOp(Interaction* interaction, const std::vector<int>& faces,
                             const double* radius)
    : SolverEvaluate(interaction)
{
    m_blendRadius = true;
    SetBlendFaces(faces);
    // The given radius is copied, so the caller's value need not outlive the edit.
    if (radius)
        m_radius.reset(new double(*radius));
    else
        TakeRadiusFromFaces();
}

BlendRadiusOp* BlendRadiusOp::Of(SolverOperation* operation)
{
    // Only operations that report OperationTypeDragBlendRadius are cast; the type code stands in
    // for a dynamic cast.
    return operation && operation->GetOperationType() == OperationTypeDragBlendRadius
               ? static_cast<BlendRadiusOp*>(operation)
               : nullptr;
}

void BlendRadiusOp::SetBlendFaces(const std::vector<int>& faces)
{
    const double tolerance = m_interaction->GetModellingTolerance();
    for (int face : faces) {
        std::vector<int> blends;
        IdentifyBlendFacesOfFace(face, s_minimalChain, tolerance, true, &blends);
        // The linear search keeps first-found order. For example, faces A and B that both find
        // blend X add X once, at A's place.
        for (int blend : blends)
            if (std::find(m_blendFaces.begin(), m_blendFaces.end(), blend) == m_blendFaces.end())
                m_blendFaces.push_back(blend);
    }
}

void BlendRadiusOp::TakeRadiusFromFaces()
{
    if (m_blendFaces.empty())
        return;
    double radius = -1.0;
    IdentifyBlendFace(m_blendFaces.front(), m_interaction->GetModellingTolerance(), true, &radius);
    // Writes into an existing radius rather than reallocating it.
    if (!m_radius)
        m_radius.reset(new double(radius));
    else
        *m_radius = radius;
}

void BlendRadiusOp::AddBlendChain(Solver* solver, int face, std::vector<int>& underFaces,
                                  std::set<std::pair<int, Instance*>>& fixedKeys)
{
    // Faces outside the edit's blends, or already handed over in this configure, are ignored, so a
    // chain met twice is added once.
    if (m_handledFaces.count(face) ||
        std::find(m_blendFaces.begin(), m_blendFaces.end(), face) == m_blendFaces.end())
        return;
    std::vector<int> chain{face};
    std::vector<int> unders;
    GetBlendUnderFaces(face, m_interaction->GetModellingTolerance(), &unders);
    chain.insert(chain.end(), unders.begin(), unders.end());
    solver->AddBlendRadiusOpData(m_interaction, chain, m_radius ? *m_radius : 0.0, m_radiusBond);
    // chain[0] is the blend itself; only the faces after it are under faces, fixed as body-level
    // keys with a null Instance.
    for (size_t i = 1; i < chain.size(); ++i) {
        underFaces.push_back(chain[i]);
        fixedKeys.insert({chain[i], nullptr});
    }
    m_handledFaces.insert(face);
}

int BlendRadiusOp::AddToSolver(Solver* solver)
{
    // entry stays in scope until the base AddToSolver returns.
    SolverEntry entry(*this);
    return SolverEvaluate::AddToSolver(solver);
}

void BlendRadiusOp::DropSolverPointers()
{
    // What an earlier Solver made died with it: a radius step must not write a freed bond,
    // and every chain must be handed to this Solver again.
    SolverEvaluate::DropSolverPointers();
    m_radiusBond = nullptr;
    m_handledFaces.clear();
}

void BlendRadiusOp::GetChangedFaces(std::set<int>& forcedBlendFaces, std::set<int>& neverBlendFaces)
{
    forcedBlendFaces.insert(m_blendFaces.begin(), m_blendFaces.end());
    // Cleared rather than appended to, so any faces the caller put there are discarded.
    neverBlendFaces.clear();
}

int BlendRadiusOp::SetDragValue(double value)
{
    // The radius is kept even before configure; once a radius bond exists, it takes the new value
    // at once.
    if (!m_radius)
        m_radius.reset(new double(value));
    else
        *m_radius = value;
    if (m_radiusBond)
        m_radiusBond->SetValue(value);
    return ResultTypeOk;
}

int BlendRadiusOp::GetDragValue(double& value)
{
    // value is zeroed first, so it is defined on failure.
    value = 0.0;
    if (!m_radius)
        return ResultTypeFail;
    value = *m_radius;
    return ResultTypeOk;
}

void BlendRadiusOp::AddOwnFaceChanges(FaceChangeBuilder& builder, int body,
                                      const std::map<int, SolvedFaceChange>&)
{
    builder.AddBlendRadiusChanges(GetFaces(), HasRadius() ? GetRadius() : 0.0, body);
}

void BlendRadiusOp::GetConfigureSeeds(SeedList& seeds)
{
    // Blends are seeded at body level, ahead of the base operation's seeds.
    for (int face : m_blendFaces)
        seeds.emplace_back(face, nullptr);
    SolverEvaluate::GetConfigureSeeds(seeds);
}

void BlendRadiusOp::ResetDragValues()
{
    // Rereading the faces' radius undoes any dragged value; dropping the bond and the handled
    // blends makes the next configure hand every chain over again.
    TakeRadiusFromFaces();
    m_radiusBond = nullptr;
    m_handledFaces.clear();
    SolverEvaluate::ResetDragValues();
}

}  // namespace QEL
