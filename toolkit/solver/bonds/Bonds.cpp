/*
 * Defines the bond nodes that join solver geometries in the dimension system. Each bond adds its
 * geometries before itself and keeps the node it gets in m_handle, which stops a second add and is
 * cleared on removal. TypedBond chooses add_r or add_d from its geometry count and type, and uses
 * IsRNodeType to cast m_handle back. Pattern and relative-transform bonds pass their pattern or
 * transform node as a third node; procedural relationships go through the manager's procedural
 * feature manager.
 */
#include "solver/bonds/Bonds.h"

#include "core/enums/EnumNames.h"
#include "core/support/TextUtils.h"
#include "solver/bonds/BondStore.h"

#include <algorithm>
#include <cmath>

namespace QEL {

// ---- Bond ------------------------------------------------------------------------------------

BondGeometries::BondGeometries(const std::vector<GeometryBase*>& geometries)
    : m_count(geometries.size())
{
    // Up to kHeld geometries are copied into the inline array; only a longer list is kept in the
    // vector.
    if (m_count > kHeld)
        m_more = geometries;
    else
        std::copy(geometries.begin(), geometries.end(), m_held);
}

BondGeometries::BondGeometries(GeometryBase* first, GeometryBase* second)
    : m_held{first, second, nullptr}, m_count(2)
{
}

Bond::Bond(BondStore* solver, const std::vector<GeometryBase*>& geometries)
    : Node(solver), m_bondStore(solver), m_geometries(geometries)
{
}

Bond::Bond(BondStore* solver, GeometryBase* first, GeometryBase* second)
    : Node(solver), m_bondStore(solver), m_geometries(first, second)
{
}

GeometryBase* Bond::GetGeom(int index) const
{
    // An index outside 0 to GetGeomCount()-1, negative included, yields null instead of reading
    // past the list.
    return index >= 0 && index < GetGeomCount() ? m_geometries[static_cast<size_t>(index)]
                                                : nullptr;
}

int Bond::GetGeoms(std::vector<GeometryBase*>* geometries) const
{
    // A null pointer is allowed and just returns the count.
    if (geometries)
        geometries->assign(m_geometries.begin(), m_geometries.end());
    return GetGeomCount();
}

void Bond::AddGeometries()
{
    // Null geometries are skipped; each present one is added before the bond, so its node can be
    // read when the bond is joined to it.
    for (GeometryBase* geometry : m_geometries)
        if (geometry)
            geometry->AddToZMR();
}

void Bond::RemoveDNode()
{
    if (!m_handle)
        return;
    System()->erase(static_cast<d_node*>(m_handle));
    // Clearing the handle makes a second call do nothing.
    m_handle = nullptr;
}

int Bond::DNodeStatus() { return m_handle ? System()->status(static_cast<d_node*>(m_handle)) : 0; }

// ---- TypedBond --------------------------------------------------------------------------------

TypedBond::TypedBond(BondStore* solver, ZMR3_d_type type, GeometryBase* first, GeometryBase* second,
                     double value)
    : Bond(solver, first, second), m_type(type), m_value(value)
{
    // Only equal-radius bonds get one flag per geometry; for other types the list stays empty, so
    // SetEqualRadiusMinorRadiusForGeom refuses every index.
    if (type == ZMR3_EQUAL_RADIUS)
        m_equalRadiusMinor.assign(m_geometries.size(), false);
}

TypedBond::TypedBond(BondStore* solver, ZMR3_d_type type,
                     const std::vector<GeometryBase*>& geometries, double value, void* existing)
    : Bond(solver, geometries), m_type(type), m_value(value)
{
    if (type == ZMR3_EQUAL_RADIUS)
        m_equalRadiusMinor.assign(m_geometries.size(), false);
    // An existing node is adopted rather than added: the handle is taken over and the node's
    // application pointer is set to this bond, cast as r_node or d_node by type, so AddToZMR will
    // not add it again.
    if (existing) {
        m_handle = existing;
        if (IsRNodeType())
            System()->set_application_pointer(static_cast<r_node*>(existing), this);
        else
            System()->set_application_pointer(static_cast<d_node*>(existing), this);
    }
}

TypedBond* TypedBond::CreateTypedBond(BondStore* solver, ZMR3_d_type type,
                                      const std::vector<GeometryBase*>& geometries, double value,
                                      void* existing)
{
    return new TypedBond(solver, type, geometries, value, existing);
}

TypedBond* TypedBond::CreateBinary(BondStore* solver, ZMR3_d_type type, GeometryBase* first,
                                   GeometryBase* second, double value)
{
    // The pair goes into the bond itself, without a list made for the call.
    return new TypedBond(solver, type, first, second, value);
}

bool TypedBond::IsRNodeType() const
{
    // These four types hold their handle as an r_node, every other type as a d_node; RemoveFromZMR
    // and GetStatus cast m_handle by this.
    return m_type == ZMR3_RADIUS || m_type == ZMR3_MAJOR_RADIUS || m_type == ZMR3_MINOR_RADIUS ||
           m_type == ZMR3_HALF_ANGLE;
}

void TypedBond::AddToZMR()
{
    if (m_handle)
        return;
    // Geometries are added even while adding is delayed, so only the bond's own node waits; the
    // handle stays null, which lets a later AddToZMR from BondStore::AddDelayedBonds go on.
    AddGeometries();
    if (m_bondStore->GetDelayAddDCalls())
        return;
    auto node = [this](int i) { return m_geometries[static_cast<size_t>(i)]->GetGNode(); };
    // One geometry gives an r_node and two a d_node. With three, a distance or angle passes only
    // the first two nodes and a symmetric bond passes all three; any other type with three, or any
    // other count, leaves the handle null.
    switch (m_geometries.size()) {
        case 1:
            m_handle = System()->add_r(this, node(0));
            break;
        case 2:
            m_handle = System()->add_d(this, node(0), node(1));
            break;
        case 3:
            if (m_type == ZMR3_DISTANCE || m_type == ZMR3_ANGLE)
                m_handle = System()->add_d(this, node(0), node(1));
            else if (m_type == ZMR3_SYMMETRIC)
                m_handle = System()->add_d(this, node(0), node(1), node(2));
            break;
        default:
            break;
    }
}

void TypedBond::RemoveFromZMR()
{
    if (!m_handle)
        return;
    if (IsRNodeType())
        System()->erase(static_cast<r_node*>(m_handle));
    else
        System()->erase(static_cast<d_node*>(m_handle));
    // Resetting lets AddToZMR add the bond again and makes a repeated call do nothing.
    m_handle = nullptr;
}

int TypedBond::GetStatus()
{
    if (!m_handle)
        return 0;
    return IsRNodeType() ? System()->status(static_cast<r_node*>(m_handle))
                         : System()->status(static_cast<d_node*>(m_handle));
}

std::string TypedBond::ToString()
{
    // Only the valued types get their value appended, with %g: 10.0 prints as 10 and 0.0000001 as
    // 1e-07.
    std::string text = DTypeToString(m_type);
    switch (m_type) {
        case ZMR3_DISTANCE:
        case ZMR3_ANGLE:
        case ZMR3_HALF_ANGLE:
        case ZMR3_RADIUS:
        case ZMR3_MAJOR_RADIUS:
        case ZMR3_MINOR_RADIUS:
        case ZMR3_CURVE_LENGTH:
            text += FormatString(" %g", m_value);
            break;
        default:
            break;
    }
    // Pads to at least 30 characters, left-justified; longer text is kept whole.
    return FormatString("%-30s", text.c_str());
}

bool TypedBond::SetValue(double value)
{
    // The answer is marked changed only when the value really differs; the call always succeeds.
    if (value != m_value)
        NoteAnswerChange();
    return m_value = value, true;
}
bool TypedBond::GetType(ZMR3_d_type& type) { return type = m_type, true; }
bool TypedBond::GetValue(double& value) { return value = m_value, true; }
bool TypedBond::SetRigid(bool rigid)
{
    if (rigid != m_rigid)
        NoteAnswerChange();
    return m_rigid = rigid, true;
}
bool TypedBond::GetRigid(bool& rigid) { return rigid = m_rigid, true; }

int TypedBond::IndexOf(GeometryBase* geometry) const
{
    const auto it = std::find(m_geometries.begin(), m_geometries.end(), geometry);
    // For a geometry listed twice the first match wins; an absent one gives -1.
    return it == m_geometries.end() ? -1 : static_cast<int>(it - m_geometries.begin());
}

bool TypedBond::SetHalfSpaceForGeom(int index, ZMR3_half_space halfSpace)
{
    if (index < 0 || index >= GetGeomCount())
        return false;
    // The half-space list is made on first use with every entry NONE, so bonds that never set one
    // carry no list.
    if (m_halfSpaces.empty())
        m_halfSpaces.assign(m_geometries.size(), ZMR3_HALF_SPACE_NONE);
    m_halfSpaces[static_cast<size_t>(index)] = halfSpace;
    NoteAnswerChange();
    return true;
}

bool TypedBond::GetHalfSpaceForGeom(int index, ZMR3_half_space& halfSpace) const
{
    halfSpace = ZMR3_HALF_SPACE_NONE;
    if (index < 0 || index >= GetGeomCount())
        return false;
    // A valid index with no list yet still succeeds and reports NONE.
    if (!m_halfSpaces.empty())
        halfSpace = m_halfSpaces[static_cast<size_t>(index)];
    return true;
}

bool TypedBond::GetHalfSpaceForGeom(GeometryBase* geometry, ZMR3_half_space& halfSpace) const
{
    halfSpace = ZMR3_HALF_SPACE_NONE;
    const int index = IndexOf(geometry);
    // An absent geometry returns false with halfSpace left NONE.
    return index >= 0 && GetHalfSpaceForGeom(index, halfSpace);
}

bool TypedBond::SetEqualRadiusMinorRadiusForGeom(int index)
{
    if (index < 0 || index >= static_cast<int>(m_equalRadiusMinor.size()))
        return false;
    m_equalRadiusMinor[static_cast<size_t>(index)] = true;
    NoteAnswerChange();
    return true;
}

bool TypedBond::GetEqualRadiusMinorRadiusForGeom(int index) const
{
    return index >= 0 && index < static_cast<int>(m_equalRadiusMinor.size()) &&
           m_equalRadiusMinor[static_cast<size_t>(index)];
}

bool TypedBond::GetEqualRadiusMinorRadiusForGeom(GeometryBase* geometry) const
{
    // IndexOf's -1 fails the bounds check, so an absent geometry reads as false.
    return GetEqualRadiusMinorRadiusForGeom(IndexOf(geometry));
}

// ---- DirectedDistanceBond and PlanarAngleBond ----------------------------------------------

DirectedDistanceBond* DirectedDistanceBond::CreateDirectedDistanceBond(
    BondStore* solver, ZMR3_d_type type, const std::vector<GeometryBase*>& geometries, double value)
{
    return new DirectedDistanceBond(solver, type, geometries, value, nullptr);
}

bool DirectedDistanceBond::GetDirection(double direction[3]) const
{
    // Returns false, leaving the array untouched, until SetDirection has stored a direction.
    if (!m_hasDirection)
        return false;
    std::copy(m_direction, m_direction + 3, direction);
    return true;
}

void DirectedDistanceBond::SetDirection(const double direction[3])
{
    std::copy(direction, direction + 3, m_direction);
    m_hasDirection = true;
    NoteAnswerChange();
}

GeometryBase* DirectedDistanceBond::GetDirectionGeom() const
{
    // Null unless the bond has exactly three geometries.
    return GetGeomCount() == 3 ? m_geometries[2] : nullptr;
}

PlanarAngleBond* PlanarAngleBond::CreatePlanarAngleBond(
    BondStore* solver, ZMR3_d_type type, const std::vector<GeometryBase*>& geometries, double value,
    void* existing)
{
    return new PlanarAngleBond(solver, type, geometries, value, existing);
}

GeometryBase* PlanarAngleBond::GetPlaneGeom() const
{
    return GetGeomCount() == 3 ? m_geometries[2] : nullptr;
}

double PlanarAngleBond::MeasureAngle(const std::vector<GeometryBase*>& geometries)
{
    Dir d0, d1, n;
    // Needs three non-null geometries; otherwise, or when any of them gives no direction, the
    // angle is 0.
    if (geometries.size() < 3 || !geometries[0] || !geometries[1] || !geometries[2])
        return 0.0;
    auto take = [](GeometryBase* g, Dir& d) {
        // A normal is tried first, then a direction, then an axis; the first that succeeds fills
        // d.
        return g->GetNormal(d) || g->GetDirection(d) || g->GetAxis(d);
    };
    if (!take(geometries[0], d0) || !take(geometries[1], d1) || !take(geometries[2], n))
        return 0.0;
    const Vec c = Cross(d0, d1);
    const double s = c.Length();
    const double k = Dot(d0, d1);
    // asin of the cross length alone cannot tell an angle from its supplement, so the dot's sign
    // picks asin for 0 to π/2 and acos beyond, each argument clamped against rounding. For
    // d0=(1,0,0), d1=(0,1,0): s=1, k=0, giving π/2.
    double angle = k >= 0.0 ? std::asin(std::min(1.0, s)) : std::acos(std::max(-1.0, k));
    // When the cross product points against the plane normal, the angle is taken the other way
    // round as 2π minus it, so the result spans 0 to 2π; with n=(0,0,-1) the example above gives
    // 3π/2.
    if (Dot(c, n) < 0.0)
        angle = 6.283185307179586 - angle;
    return angle;
}

// ---- Pattern, relative-transform and procedural bonds ----------------------------------------

PatternSpacing::PatternSpacing(BondStore* solver, PatternNode* pattern, double value)
    : Bond(solver, {}), m_pattern(pattern), m_value(value)
{
}

void PatternSpacing::AddToZMR()
{
    // Without a pattern there is nothing to attach to, and the bond stays unadded.
    if (m_handle || !m_pattern)
        return;
    // The pattern is added first so its node can be passed to add_r.
    m_pattern->AddToZMR();
    m_handle = System()->add_r(this, m_pattern->GetGNode());
}

void PatternSpacing::RemoveFromZMR()
{
    if (!m_handle)
        return;
    System()->erase(static_cast<r_node*>(m_handle));
    m_handle = nullptr;
}

int PatternSpacing::GetStatus()
{
    return m_handle ? System()->status(static_cast<r_node*>(m_handle)) : 0;
}
bool PatternSpacing::SetValue(double value)
{
    if (value != m_value)
        NoteAnswerChange();
    return m_value = value, true;
}
bool PatternSpacing::GetValue(double& value) { return value = m_value, true; }
bool PatternSpacing::SetRigid(bool rigid)
{
    if (rigid != m_rigid)
        NoteAnswerChange();
    return m_rigid = rigid, true;
}
bool PatternSpacing::GetRigid(bool& rigid) { return rigid = m_rigid, true; }

PatternConstraint::PatternConstraint(BondStore* solver, PatternNode* pattern, int steps,
                                     const std::vector<GeometryBase*>& geometries)
    : Bond(solver, geometries), m_pattern(pattern), m_steps(steps)
{
}

PatternConstraint* PatternConstraint::CreatePatternConstraint(
    BondStore* solver, PatternNode* pattern, int steps,
    const std::vector<GeometryBase*>& geometries)
{
    // Only a pair makes a constraint; any other count returns null, and AddToZMR relies on this
    // when it reads the first two geometries.
    return geometries.size() == 2 ? new PatternConstraint(solver, pattern, steps, geometries)
                                  : nullptr;
}

void PatternConstraint::AddToZMR()
{
    if (m_handle)
        return;
    AddGeometries();
    // A null pattern, like a null transform below, passes a null third node.
    m_handle = System()->add_d(this, m_geometries[0]->GetGNode(), m_geometries[1]->GetGNode(),
                               m_pattern ? m_pattern->GetGNode() : nullptr);
}

RTConstraint::RTConstraint(BondStore* solver, RTNode* transform,
                           const std::vector<GeometryBase*>& geometries, bool flag)
    : Bond(solver, geometries), m_transform(transform), m_flag(flag)
{
}

RTConstraint* RTConstraint::CreateRTConstraint(BondStore* solver, RTNode* transform,
                                               const std::vector<GeometryBase*>& geometries,
                                               bool flag)
{
    return geometries.size() == 2 ? new RTConstraint(solver, transform, geometries, flag) : nullptr;
}

void RTConstraint::AddToZMR()
{
    if (m_handle)
        return;
    AddGeometries();
    m_handle = System()->add_d(this, m_geometries[0]->GetGNode(), m_geometries[1]->GetGNode(),
                               m_transform ? m_transform->GetGNode() : nullptr);
}

ProceduralRelationship* ProceduralRelationship::CreateProceduralRelationship(BondStore* solver,
                                                                             GeometryBase* first,
                                                                             GeometryBase* second)
{
    return new ProceduralRelationship(solver, first, second);
}

void ProceduralRelationship::AddToZMR()
{
    if (m_handle)
        return;
    // The first geometry is taken if it is procedural, else the second, so either order works when
    // exactly one of the pair is procedural.
    GeometryBase* procedural =
        m_geometries[0]->IsProceduralGNode() ? m_geometries[0] : m_geometries[1];
    GeometryBase* other = procedural == m_geometries[0] ? m_geometries[1] : m_geometries[0];
    // The node is made by the manager's procedural feature manager rather than by add_d, with the
    // procedural geometry's node passed first.
    m_handle = m_solver->GetManager()->procedural_feature_manager()->add_procedural_relationship(
        this, procedural->GetGNode(), other->GetGNode());
}

}  // namespace QEL
