/*
 * Creates the Solver's grouping nodes and adds each to the dimension system through AddToZMR,
 * which returns early once the node has a handle. A Set keeps its member set and each geometry's
 * set field in step, and Mirror repeats every membership change in the dimension system once the
 * Set has a handle. RTNode counts its holders. Pattern and procedural nodes are registered through
 * the extended dimension system and the procedural-feature manager of the Solver's manager.
 */
#include "solver/nodes/SolverObjects.h"

#include "core/kernel/KernelFacade.h"
#include "solver/nodes/NodeStore.h"

namespace QEL {

Set::Set(NodeStore* solver) : GNode(solver) {}

Set* Set::CreateSet(NodeStore* solver)
{
    Set* set = new Set(solver);
    // The Set joins the dimension system before the Solver takes ownership of it.
    set->AddToZMR();
    solver->AddSet(set);
    return set;
}

void Set::AddToZMR()
{
    if (m_handle)
        return;
    m_handle = System()->add_g(this);
    // Members are added by their makers before they join; only their membership is new here.
    for (GeometryBase* member : m_members)
        Mirror(member, GetGNode());
}

void Set::Mirror(GeometryBase* g, g_node* set)
{
    // Acts only when both this Set and g have nodes in the dimension system; a Set that is not in
    // it yet catches up in AddToZMR.
    if (m_handle && g->GetGNode())
        System()->move_to_set(g->GetGNode(), set);
}

void Set::AddGeometry(GeometryBase* g)
{
    if (!g || m_members.count(g))
        return;
    // Leaving the former Set first keeps each geometry in one Set's members, and that Set clears
    // g's set field before this one writes it.
    if (g->GetSet())
        g->GetSet()->RemoveGeometry(g);
    m_members.insert(g);
    Mirror(g, GetGNode());
    g->SetSet(this);
}

void Set::RemoveGeometry(GeometryBase* g)
{
    if (!g || !m_members.count(g))
        return;
    Mirror(g, nullptr);
    m_members.erase(g);
    g->SetSet(nullptr);
}

void Set::UnionGeometry(GeometryBase* g)
{
    if (!g)
        return;
    // Read before AddGeometry replaces g's set field. Example: g and h in S; g joins here, then
    // UnionSets moves h, leaving S empty. When g is already here, both steps do nothing.
    Set* former = g->GetSet();
    AddGeometry(g);
    if (former)
        UnionSets(former);
}

void Set::UnionSets(Set* other)
{
    if (!other || other == this)
        return;
    // Copied because each AddGeometry erases the member from other->m_members, which would break
    // iterating over it directly.
    const Members members = other->m_members;
    for (GeometryBase* member : members)
        AddGeometry(member);
}

bool Set::MakeOrientation(int first, int second, std::pair<GeometryBase*, GeometryBase*>& lines)
{
    const int entities[2] = {first, second};
    Dir directions[2];
    for (int i = 0; i < 2; ++i) {
        int classCode = 0, curve = 0;
        Position axis;
        if (!Geometry::FindConstrainableGeomClassFromEntity(entities[i], classCode, curve) ||
            classCode != KernelClassLine ||
            !ReadGeometryStandardForm(curve, KernelClassLine, nullptr, &axis, nullptr, nullptr,
                                      nullptr))
            return false;
        directions[i] = MakeDir(Vec(axis.x, axis.y, axis.z));
    }
    // Parallel lines cannot fix an orientation, so nothing is made.
    if (directions[0].IsParallel(directions[1]))
        return false;
    Geometry* a = Geometry::CreateGeometry(m_solver, first, nullptr);
    // The second line is made only after the first; if it fails, the first is deleted so nothing
    // is left behind.
    Geometry* b = a ? Geometry::CreateGeometry(m_solver, second, nullptr) : nullptr;
    if (!b) {
        delete a;
        return false;
    }
    // The Solver keeps them: they stand for no key of its geometry map.
    m_solver->AddConstruction(a);
    m_solver->AddConstruction(b);
    AddGeometry(a);
    AddGeometry(b);
    lines = std::make_pair(a, b);
    return true;
}

// The comma expression stores ZMR3_G_SET and returns true.
bool Set::GetGeomType(ZMR3_g_type& type) { return type = ZMR3_G_SET, true; }

RTNode::RTNode(NodeStore* solver, const Xform& xform) : GNode(solver), m_xform(xform) {}

int RTNode::Release()
{
    // The count goes into a local first because the object may be deleted before the return.
    const int count = --m_useCount;
    if (count == 0)
        delete this;
    return count;
}

void RTNode::AddToZMR()
{
    if (!m_handle)
        m_handle =
            m_solver->GetManager()->extended_dimension_system()->add_relative_transform(this);
}

PatternNode::PatternNode(NodeStore* solver, GeometryBase* reference, JUN_pattern_type type,
                         double value)
    : GNode(solver), m_reference(reference), m_type(type), m_value(value)
{
}

void PatternNode::AddToZMR()
{
    if (m_handle || !m_reference)
        return;
    // The reference needs its own node before the pattern can be added on it.
    m_reference->AddToZMR();
    m_handle = m_solver->GetManager()->extended_dimension_system()->add_pattern(
        this, m_reference->GetGNode(), m_type);
}

double PatternNode::GetValue()
{
    double value = 0.0;
    if (m_handle && m_solver->GetManager()->extended_dimension_system()->enquire_pattern_value(
                        GetGNode(), &value))
        return value;
    return 0.0;
}

void SolverProceduralObject::AddToZMR()
{
    if (!m_handle)
        m_handle = m_solver->GetManager()->procedural_feature_manager()->add_procedural_feature(
            this, KEV_SOLVE_BY_REGENERATION);
}

void SolverProceduralObject::AddProceduralGeometry(GeometryBase* g)
{
    if (!g || !g->IsProceduralGNode())
        return;
    // g needs its node before it can be moved into this object's feature.
    g->AddToZMR();
    m_solver->GetManager()->procedural_feature_manager()->move_to_feature(g->GetGNode(),
                                                                          GetGNode());
    m_proceduralGeometry.insert(g);
}

GeometryBase* SolverProceduralObject::GetOrMakeProceduralGeometry(int entity, Instance* instance)
{
    if (Geometry* found = m_solver->FindGeometry(GeometryKey(entity, instance)))
        return found;
    // Only body-level keys of entities listed as procedural get new geometry; a geometry found
    // above is returned even when it is not procedural.
    if (instance || !m_proceduralEntities.count(entity))
        return nullptr;
    ProceduralGeometry* g =
        ProceduralGeometry::CreateProceduralGeometry(m_solver, entity, nullptr, this);
    if (!g)
        return nullptr;
    g->AddToZMR();
    AddProceduralGeometry(g);
    return g;
}

SolverOffset* SolverOffset::CreateSolverOffset(NodeStore* solver, OffsetSurfaces* operation)
{
    return new SolverOffset(solver, operation);
}

int SolverOffset::Regenerate()
{
    // An offset without an operation counts as regenerated.
    return !m_operation || m_operation->MakeOffsetSurfaces(*m_solver) ? KEV_REGENERATED
                                                                      : KEV_REGENERATION_FAILED;
}

}  // namespace QEL
