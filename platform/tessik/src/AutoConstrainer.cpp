/*
 * Implements the auto-constraint manager on top of a dimension system and its engine. The manager
 * makes nodes of its own: each is an OwnedNode kept in m_owned, handed to the system as its
 * application pointer and answered through one static callback table. Bonds and relationships,
 * desired changes and rules all end up as such nodes. Bonds are queued in m_changes for get_bonds,
 * and rule nodes are dropped from that queue once they are kept. Each step that can be refused
 * first notes m_owned.size() and calls TakeBack to that count on failure, so a refused call leaves
 * the system as it found it. Rules are tried by solving once with a drag that stands for the
 * desired change and then undoing that solve. Finding reads the entities through the application's
 * callbacks and passes every relationship it finds to the relationship-found entry.
 */
#include "AutoConstrainer.h"

#include <Eigen/Geometry>

#include <algorithm>
#include <cmath>
#include <map>

namespace tessik {

namespace {

// ---- The callbacks the manager answers for its own nodes ------------------------------------

OwnedNode* O(void* app) { return static_cast<OwnedNode*>(app); }
// Copies an Eigen vector into a plain three-double array; the commas make it one expression.
void Put(double out[3], const Vec3& v) { out[0] = v.x(), out[1] = v.y(), out[2] = v.z(); }

// The Own functions answer the system's queries for the manager's own nodes: the application
// pointer of such a node is its OwnedNode, so each one casts and reads the stored geometry or bond
// data.
int OwnGeomType(void* n) { return O(n)->geom.type; }
void OwnLocation(double out[3], void* n) { Put(out, O(n)->geom.p); }
void OwnDirection(double out[3], void* n) { Put(out, O(n)->geom.d); }
double OwnRadius(void* n) { return O(n)->geom.r1; }
// The half angle is stored as an angle but answered as its sine and cosine; a half angle of pi/6
// gives s 0.5 and c about 0.866.
void OwnCone(void* n, double loc[3], double axis[3], double* r, double* s, double* c)
{
    Put(loc, O(n)->geom.p);
    Put(axis, O(n)->geom.d);
    *r = O(n)->geom.r1;
    *s = std::sin(O(n)->geom.half);
    *c = std::cos(O(n)->geom.half);
}
// The flag is always answered as 0 for the manager's tori.
void OwnTorus(void* n, double c[3], double axis[3], double* major, double* minor, int* flag)
{
    Put(c, O(n)->geom.p);
    Put(axis, O(n)->geom.d);
    *major = O(n)->geom.r1;
    *minor = O(n)->geom.r2;
    *flag = 0;
}
void OwnEllipse(void* n, double c[3], double axis[3], double major[3], double* r1, double* r2)
{
    Put(c, O(n)->geom.p);
    Put(axis, O(n)->geom.d);
    Put(major, O(n)->geom.u);
    *r1 = O(n)->geom.r1;
    *r2 = O(n)->geom.r2;
}
int OwnDType(void* b) { return O(b)->type; }
double OwnDValue(void* b) { return O(b)->value; }
int OwnRigid(void* b) { return O(b)->rigid ? 1 : 0; }
g_node* OwnAnglePlane(void* b) { return Handle<g_node>(O(b)->anglePlane); }
// Finds which of the bond's ends holds this geometry. It looks at no more than the three slots,
// and answers -1 for geometry that is not an end, such as the angle plane.
int EndIndex(OwnedNode* b, void* geometry)
{
    for (int i = 0; i < b->endCount && i < 3; ++i)
        if (b->ends[i] != nullptr && b->ends[i]->app == geometry)
            return i;
    return -1;
}
// A geometry that is not an end has no half space.
int OwnHalfSpace(void* b, void* g)
{
    const int i = EndIndex(O(b), g);
    return i >= 0 ? O(b)->halfSpace[i] : ZMR3_HALF_SPACE_NONE;
}
// Only the first two ends carry a radius kind; any other geometry answers the major radius.
int OwnRadiusKind(void* b, void* g)
{
    const int i = EndIndex(O(b), g);
    return i >= 0 && i < 2 ? O(b)->radiusKind[i] : ZMR3_MAJOR_RADIUS;
}
// Answers 0 and writes nothing to its outputs.
int OwnDistanceDirection(void*, double*, g_node**) { return 0; }

// Built once, on the first call, and shared by every owned node. Its address is what marks a node
// as the manager's (see OwnedByManager). Entries that are not set stay null from the
// value-initialised table.
const ZMR3_frustum_functions& OwnTable()
{
    static const ZMR3_frustum_functions table = [] {
        ZMR3_frustum_functions t{};
        t.entries[ZMR3_FR_GEOM_TYPE] = ZMR3_frustum_entry(&OwnGeomType);
        // One function serves every location query, because each geometry kind keeps its anchor
        // point in geom.p.
        for (int e : {ZMR3_FR_POINT_LOCATION, ZMR3_FR_LINE_LOCATION, ZMR3_FR_CIRCLE_CENTRE,
                      ZMR3_FR_PLANE_LOCATION, ZMR3_FR_CYLINDER_LOCATION, ZMR3_FR_SPHERE_CENTRE})
            t.entries[e] = ZMR3_frustum_entry(&OwnLocation);
        for (int e : {ZMR3_FR_LINE_DIRECTION, ZMR3_FR_CIRCLE_AXIS, ZMR3_FR_PLANE_NORMAL,
                      ZMR3_FR_CYLINDER_AXIS})
            t.entries[e] = ZMR3_frustum_entry(&OwnDirection);
        // Every radius query reads r1; a torus's minor radius is answered only through the torus
        // entry.
        for (int e : {ZMR3_FR_CIRCLE_RADIUS, ZMR3_FR_CYLINDER_RADIUS, ZMR3_FR_SPHERE_RADIUS})
            t.entries[e] = ZMR3_frustum_entry(&OwnRadius);
        t.entries[ZMR3_FR_CONE_DATA] = ZMR3_frustum_entry(&OwnCone);
        t.entries[ZMR3_FR_TORUS_DATA] = ZMR3_frustum_entry(&OwnTorus);
        t.entries[ZMR3_FR_ELLIPSE_DATA] = ZMR3_frustum_entry(&OwnEllipse);
        t.entries[ZMR3_FR_D_TYPE] = ZMR3_frustum_entry(&OwnDType);
        t.entries[ZMR3_FR_D_VALUE] = ZMR3_frustum_entry(&OwnDValue);
        t.entries[ZMR3_FR_RIGID] = ZMR3_frustum_entry(&OwnRigid);
        t.entries[ZMR3_FR_ANGLE_PLANE] = ZMR3_frustum_entry(&OwnAnglePlane);
        t.entries[ZMR3_FR_HALF_SPACE] = ZMR3_frustum_entry(&OwnHalfSpace);
        t.entries[ZMR3_FR_RADIUS_KIND] = ZMR3_frustum_entry(&OwnRadiusKind);
        t.entries[ZMR3_FR_DISTANCE_DIRECTION] = ZMR3_frustum_entry(&OwnDistanceDirection);
        return t;
    }();
    return table;
}

// What every reported bond record says of the bond itself.
template <class R>
void Head(const OwnedNode& bond, R& record)
{
    // Fills the fields that both record kinds share, with R being YSK_dnode_data_s or
    // YSK_single_end_bond_s; rigid is written as 0 or 1.
    record.type = bond.type;
    record.value = bond.value;
    record.rigid = bond.rigid ? 1 : 0;
    record.node = bond.node;
}

// A node belongs to the manager only while its answers point at OwnTable; null gives false.
bool OwnedByManager(const NodeRecord* node)
{
    return node != nullptr && node->answers == &OwnTable();
}

// Geometry ends of a dimension type.
int EndCountOf(int type)
{
    // Counts the geometry ends of a type: radius, length and half-angle kinds have one end,
    // midpoint and symmetric have two partners plus a third, and everything else has two.
    switch (type) {
        case ZMR3_RADIUS:
        case ZMR3_MAJOR_RADIUS:
        case ZMR3_MINOR_RADIUS:
        case ZMR3_CURVE_LENGTH:
        case ZMR3_HALF_ANGLE:
            return 1;
        case ZMR3_MIDPOINT:
        case ZMR3_SYMMETRIC:
            return 3;
        default:
            return 2;
    }
}

// A status counts as failing when it lies in the range from over-defined to bad geometry, or is
// not-reached. This depends on the numeric order of the status codes.
bool Failing(int dStatus)
{
    return (dStatus >= ZMR3_D_STATUS_OVER_DEFINED && dStatus <= ZMR3_D_STATUS_BAD_GEOMETRY) ||
           dStatus == ZMR3_D_STATUS_NOT_REACHED;
}

// Gives the shape that can be described to the application; -1 marks a kind that Describe does not
// describe as construction geometry.
int ShapeOf(int type)
{
    switch (type) {
        case ZMR3_G_POINT:
            return YSK_SHAPE_POINT;
        case ZMR3_G_LINE:
            return YSK_SHAPE_LINE;
        case ZMR3_G_CIRCLE:
            return YSK_SHAPE_CIRCLE;
        case ZMR3_G_PLANE:
            return YSK_SHAPE_PLANE;
        default:
            return -1;
    }
}

}  // namespace

// The engine comes from the system, or is null when there is no system. Watch runs the lambda when
// the system goes: it clears the pointers so that later calls answer NO_SYSTEM and the destructor
// erases nothing.
AutoConstrainer::AutoConstrainer(ZMR3_dimension_system* system)
    : m_system(system), m_engine(system != nullptr ? &system->engine() : nullptr)
{
    if (m_engine != nullptr)
        m_engine->Watch(this, [this] {
            m_engine = nullptr;
            m_system = nullptr;
            // Owned nodes lose their node records, so Erase and GetBonds skip them from then on.
            for (OwnedNode& owned : m_owned)
                owned.node = nullptr;
        });
    Initialise();
}

// Once the system has gone there is nothing to erase and no watch left to remove.
AutoConstrainer::~AutoConstrainer()
{
    if (m_engine == nullptr)
        return;
    // Nothing may ask for the manager's nodes once it is gone.
    for (OwnedNode& owned : m_owned)
        if (owned.node != nullptr && OwnedByManager(owned.node))
            Erase(&owned);
    // Unwatched after the erasing, so the watch callback does not fire during it.
    m_engine->Unwatch(this);
}

// A null file or options of 0 detaches the journal. Otherwise the YSK call and result bits are
// mapped to the engine's bits, and 0 digits become 17.
void AutoConstrainer::AttachJournal(YSK_file* file, int options, int digits)
{
    if (file == nullptr || options == 0) {
        m_journal.Attach(nullptr, 0, 17);
        return;
    }
    unsigned bits = 0;
    if (options & YSK_JOURNAL_CALLS)
        bits |= ZMR3_JOURNAL_CALLS;
    if (options & YSK_JOURNAL_RESULTS)
        bits |= ZMR3_JOURNAL_ANSWERS;
    m_journal.Attach(file, bits, digits == 0 ? 17 : digits);
}

void AutoConstrainer::Initialise()
{
    // Clears every offered combination of the three-level bool array; the element count is its
    // byte size over sizeof(bool). m_owned is left alone, so the nodes made so far stay in the
    // system.
    std::fill(&m_offered[0][0][0], &m_offered[0][0][0] + sizeof m_offered / sizeof(bool), false);
    m_change = Change::None;
    m_moved = nullptr;
    // Forgets the report list only; the bonds it named stay in m_owned and in the system.
    m_changes.clear();
}

// The nodes made so far stay: the rules and bonds hold through the solve that follows.
void AutoConstrainer::Reset() { Initialise(); }

// ---- Nodes ---------------------------------------------------------------------------------

OwnedNode* AutoConstrainer::NewOwned()
{
    // Appends a default record and returns it; callers fill it and then register it with the
    // system.
    m_owned.emplace_back();
    return &m_owned.back();
}

// Reads current geometry through whichever table answers the node, the manager's or the
// application's. A missing type entry gives type -1, and a set gives an empty Geom.
Geom AutoConstrainer::Read(const NodeRecord* node) const
{
    const ZMR3_frustum_functions& table = m_engine->TableOf(node);
    auto typeOf = reinterpret_cast<ZMR3_int_of_node_fn>(table.entries[ZMR3_FR_GEOM_TYPE]);
    const int type = typeOf ? typeOf(node->app) : -1;
    if (type == ZMR3_G_SET)
        return Geom{};
    return ReadGeometry(table, node->app, type);
}

// Makes construction geometry owned by the manager. The direction is normalised, so callers may
// pass a direction of any length. A fixed node is fixed in the system. With a set, the node is
// moved into it (through the engine for a feature), so it moves rigidly with the set. Construction
// geometry is not queued in m_changes; it is reported only as an end of a bond.
NodeRecord* AutoConstrainer::Construction(int type, const Vec3& p, const Vec3& d, bool fixed,
                                          NodeRecord* set, double radius)
{
    OwnedNode* owned = NewOwned();
    owned->geometry = true;
    owned->geom.type = type;
    owned->geom.p = p;
    owned->geom.d = d.normalized();
    owned->geom.r1 = radius;
    owned->shape = ShapeOf(type);
    g_node* handle = m_system->add_g(owned);
    owned->node = Rec(handle);
    owned->node->answers = &OwnTable();
    if (fixed)
        m_system->fix(handle);
    if (set != nullptr && set->kind == NodeKind::Feature)
        m_engine->MoveToFeature(owned->node, set);
    else if (set != nullptr)
        m_system->move_to_set(handle, Handle<g_node>(set));
    return owned->node;
}

// A fixed copy of the geometry as it stands now; a rule that ties a node to it keeps the node
// where it is.
NodeRecord* AutoConstrainer::CopyOf(const Geom& g)
{
    OwnedNode* owned = NewOwned();
    owned->geometry = true;
    owned->geom = g;
    owned->shape = ShapeOf(g.type);
    g_node* handle = m_system->add_g(owned);
    owned->node = Rec(handle);
    owned->node->answers = &OwnTable();
    m_system->fix(handle);
    return owned->node;
}

// Asks the dimension builder whether the system could solve this bond on the current geometry; no
// node is made. A missing or unusable end refuses. An angle plane becomes the third geometry of
// the spec.
bool AutoConstrainer::Supported(int type, const End* ends, int count,
                                const NodeRecord* anglePlane) const
{
    DimensionSpec spec;
    spec.type = type;
    spec.count = count;
    Geom start[3];
    for (int i = 0; i < count; ++i) {
        if (ends[i].node == nullptr)
            return false;
        start[i] = Read(ends[i].node);
        if (!IsUsable(start[i]))
            return false;
    }
    if (anglePlane != nullptr) {
        spec.anglePlane = true;
        spec.count = 3;
        start[2] = Read(anglePlane);
        if (!IsUsable(start[2]))
            return false;
    }
    return BuildDimension(spec, start).supported;
}

// The dimension's current value, or 0 when the builder gives no measure. The ends are not checked
// here, so callers run Supported first.
double AutoConstrainer::Measure(int type, const End* ends, int count) const
{
    DimensionSpec spec;
    spec.type = type;
    spec.count = count;
    Geom start[3];
    for (int i = 0; i < count; ++i)
        start[i] = Read(ends[i].node);
    const DimensionEquations eq = BuildDimension(spec, start);
    return eq.measure ? eq.measure(start) : 0.0;
}

// Records the ends, their Instances and their entities for later reporting. One end makes an
// r_node. Two ends make a d_node, and a third end is passed only for three-end types. Every bond
// is queued for get_bonds.
OwnedNode* AutoConstrainer::Bond(int type, const End* ends, int count, double value, bool rigid)
{
    OwnedNode* owned = NewOwned();
    owned->type = type;
    owned->value = value;
    owned->rigid = rigid;
    owned->endCount = count;
    for (int i = 0; i < count; ++i) {
        owned->ends[i] = ends[i].node;
        owned->endInstance[i] = ends[i].instance;
        owned->endEntity[i] = ends[i].entity;
    }
    g_node* g[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < count; ++i)
        g[i] = Handle<g_node>(ends[i].node);
    if (count == 1)
        owned->node = Rec(m_system->add_r(owned, g[0]));
    else
        owned->node = Rec(m_system->add_d(owned, g[0], g[1], count == 3 ? g[2] : nullptr));
    owned->node->answers = &OwnTable();
    m_changes.push_back(owned);
    return owned;
}

// The system call is skipped for a node the system has already dropped. The handle kind follows
// the record: geometry, one-end radius bond or d-node. Erase also takes the record out of the
// report list, so m_changes never names an erased bond.
void AutoConstrainer::Erase(OwnedNode* owned)
{
    if (owned->node != nullptr && m_engine->Live(owned->node)) {
        if (owned->geometry)
            m_system->erase(Handle<g_node>(owned->node));
        else if (owned->endCount == 1)
            m_system->erase(Handle<r_node>(owned->node));
        else
            m_system->erase(Handle<d_node>(owned->node));
    }
    owned->node = nullptr;
    m_changes.erase(std::remove(m_changes.begin(), m_changes.end(), owned), m_changes.end());
}

// Erases the nodes made after the first `before` ones.
void AutoConstrainer::TakeBack(size_t before)
{
    // Erases every node made since m_owned held `before` records, then drops those records.
    // Callers note `before` at the start of a step.
    for (size_t i = before; i < m_owned.size(); ++i)
        Erase(&m_owned[i]);
    m_owned.resize(before);
}

// ---- Relationships and bonds -----------------------------------------------------------------

bool AutoConstrainer::EndsOf(const YSK_dnode_data_s& record, int count, End* ends) const
{
    // Each end must name a live geometry node; the first one that does not refuses the record.
    // Instance and entity are copied as given.
    for (int i = 0; i < count; ++i) {
        ends[i].node = m_engine->LiveGNode(record.ends[i].node);
        ends[i].instance = record.ends[i].instance;
        ends[i].entity = record.ends[i].entity;
        if (ends[i].node == nullptr)
            return false;
    }
    return true;
}

// An angle with a third node uses that node as its angle plane, which must also be live. A bond is
// rigid only when its record says exactly 1, and the half space of each end is kept for reporting.
YSK_autocon_result AutoConstrainer::AddBond(const YSK_dnode_data_s& record)
{
    const int count = EndCountOf(record.type);
    End ends[3];
    if (!EndsOf(record, count, ends))
        return YSK_RESULT_BAD_ARGUMENT;
    NodeRecord* plane = nullptr;
    if (record.type == ZMR3_ANGLE && record.ends[2].node != nullptr) {
        plane = m_engine->LiveGNode(record.ends[2].node);
        if (plane == nullptr)
            return YSK_RESULT_BAD_ARGUMENT;
    }
    if (!Supported(record.type, ends, count, plane))
        return YSK_RESULT_UNSUPPORTED;
    OwnedNode* bond = Bond(record.type, ends, count, record.value, record.rigid == 1);
    bond->anglePlane = plane;
    for (int i = 0; i < count; ++i)
        bond->halfSpace[i] = record.ends[i].half_space;
    return YSK_RESULT_OK;
}

// A rigid bond of value 0 between two ends. The radius kind is set on both ends; the minor-radius
// equality passes ZMR3_MINOR_RADIUS here.
bool AutoConstrainer::Tie(int type, const End& a, const End& b, int radiusKind)
{
    const End ends[2] = {a, b};
    if (!Supported(type, ends, 2))
        return false;
    OwnedNode* bond = Bond(type, ends, 2, 0.0, true);
    bond->radiusKind[0] = bond->radiusKind[1] = radiusKind;
    return true;
}

// x on the plane: a plane, line, circle or point directly; an axis through a construction
// line on it, a centre through a construction point.
bool AutoConstrainer::OnPlane(const End& x, const End& plane)
{
    // Tries a direct coincidence first. Otherwise an axial geometry or a torus gets an unfixed
    // construction line on its axis, and a sphere gets a point at its centre. That construction is
    // made concentric with x and coincident with the plane, so it moves with x. Constructions left
    // behind by a failed tie are removed by the caller's TakeBack.
    const End ends[2] = {x, plane};
    if (Supported(ZMR3_COINCIDENT, ends, 2))
        return Tie(ZMR3_COINCIDENT, x, plane);
    const Geom g = Read(x.node);
    End core;
    if (IsAxialOnly(g.type) || g.type == ZMR3_G_TORUS)
        core.node = Construction(ZMR3_G_LINE, g.p, g.d, false, nullptr);
    else if (g.type == ZMR3_G_SPHERE)
        core.node = Construction(ZMR3_G_POINT, g.p, Vec3::UnitZ(), false, nullptr);
    else
        return false;
    return Tie(ZMR3_CONCENTRIC, x, core) && Tie(ZMR3_COINCIDENT, core, plane);
}

YSK_autocon_result AutoConstrainer::AddRelationship(const YSK_dnode_data_s& record)
{
    const int relation = record.relation;
    // Symmetric and co-planar-axis relationships have three ends, the third being the plane or
    // reference.
    const int count =
        relation == YSK_RELATION_SYMMETRIC || relation == YSK_RELATION_COPLAXIS ? 3 : 2;
    End ends[3];
    if (!EndsOf(record, count, ends))
        return YSK_RESULT_BAD_ARGUMENT;
    // Each relationship becomes the bonds that keep it. A refusal leaves what was made to
    // the caller, which takes back the whole call.
    bool ok = false;
    switch (relation) {
        case YSK_RELATION_COPLANAR:
            // Whichever end is a plane takes the other onto it. When neither end is a plane, the
            // from end is tried directly on the to end.
            ok = Read(ends[0].node).type == ZMR3_G_PLANE ? OnPlane(ends[1], ends[0])
                                                         : OnPlane(ends[0], ends[1]);
            break;
        case YSK_RELATION_CONCENTRIC:
        case YSK_RELATION_PARALLEL:
        case YSK_RELATION_PERPENDICULAR:
        case YSK_RELATION_TANGENT: {
            // Kept by the bond of the same name.
            const int type = relation == YSK_RELATION_CONCENTRIC ? ZMR3_CONCENTRIC
                             : relation == YSK_RELATION_PARALLEL ? ZMR3_PARALLEL
                             : relation == YSK_RELATION_TANGENT  ? ZMR3_TANGENT
                                                                 : ZMR3_PERPENDICULAR;
            ok = Tie(type, ends[0], ends[1]);
            break;
        }
        case YSK_RELATION_SYMMETRIC:
            // One rigid three-end symmetric bond keeps the relationship.
            ok = Supported(ZMR3_SYMMETRIC, ends, 3);
            if (ok)
                Bond(ZMR3_SYMMETRIC, ends, 3, 0.0, true);
            break;
        case YSK_RELATION_SIMILAR: {
            // Cones keep equal half angles. Other kinds keep equal radii, and a torus also keeps
            // equal minor radii through a second tie.
            const int type = Read(ends[0].node).type;
            if (type == ZMR3_G_CONE)
                ok = Tie(ZMR3_EQUAL_HALF_ANGLE, ends[0], ends[1]);
            else
                ok = Tie(ZMR3_EQUAL_RADIUS, ends[0], ends[1]) &&
                     (type != ZMR3_G_TORUS ||
                      Tie(ZMR3_EQUAL_RADIUS, ends[0], ends[1], ZMR3_MINOR_RADIUS));
            break;
        }
        case YSK_RELATION_COPLAXIS: {
            // The axis and its partner lie on the reference plane; a reference line gives the
            // plane through it and the axis, as construction geometry that moves with them.
            const Geom axis = Read(ends[0].node), ref = Read(ends[2].node);
            End plane = ends[2];
            if (ref.type == ZMR3_G_LINE) {
                // For a reference line, the plane's normal is the cross product of the two
                // directions. For parallel lines it comes from the offset instead: a reference
                // along x through the origin and an axis along x through (0,1,0) give the normal
                // (0,0,1). An axis lying on the line leaves no plane.
                Vec3 n = ref.d.cross(axis.d);
                if (n.norm() < 1e-12)
                    n = ref.d.cross(axis.p - ref.p);
                if (n.norm() < 1e-12)
                    return YSK_RESULT_UNSUPPORTED;
                plane = End{Construction(ZMR3_G_PLANE, ref.p, n, false, nullptr), nullptr, 0};
                ok = OnPlane(ends[2], plane);
            } else {
                ok = ref.type == ZMR3_G_PLANE;
            }
            // The reference, the axis and the partner all have to lie on the plane; a plane
            // reference is used as it stands.
            ok = ok && OnPlane(ends[0], plane) && OnPlane(ends[1], plane);
            break;
        }
        default:
            break;
    }
    return ok ? YSK_RESULT_OK : YSK_RESULT_UNSUPPORTED;
}

YSK_autocon_result AutoConstrainer::AddBonds(const YSK_dnode_data_s* relationships,
                                             int relationshipCount, const YSK_dnode_data_s* bonds,
                                             int bondCount)
{
    // Without a system nothing can be made. A negative count, or a null array with a positive
    // count, refuses the call.
    if (m_engine == nullptr)
        return YSK_RESULT_NO_SYSTEM;
    if (relationshipCount < 0 || bondCount < 0 ||
        (relationshipCount > 0 && relationships == nullptr) || (bondCount > 0 && bonds == nullptr))
        return YSK_RESULT_BAD_ARGUMENT;
    // All or nothing: what this call made goes again when one record is refused.
    const size_t before = m_owned.size();
    YSK_autocon_result result = YSK_RESULT_OK;
    // Bonds come before relationships, and the first refusal stops the loop, so the later records
    // are not tried.
    for (int i = 0; i < bondCount && result == YSK_RESULT_OK; ++i)
        result = AddBond(bonds[i]);
    for (int i = 0; i < relationshipCount && result == YSK_RESULT_OK; ++i)
        result = AddRelationship(relationships[i]);
    if (result != YSK_RESULT_OK)
        TakeBack(before);
    return result;
}

void AutoConstrainer::Describe(NodeRecord* node, void* instance, int entity,
                               YSK_dimension_end_s& end) const
{
    // The record is reset first. Construction geometry with a describable shape is sent as a
    // description (flag 1, kind construction) with no application pointer or entity. Other
    // geometry goes by its application pointer, with its Instance and entity.
    end = YSK_dimension_end_s{};
    end.node = Handle<g_node>(node);
    if (OwnedByManager(node) && O(node->app)->geometry && O(node->app)->shape >= 0) {
        const OwnedNode& g = *O(node->app);
        end.flag = 1;
        end.kind = YSK_END_CONSTRUCTION;
        end.shape = g.shape;
        Put(end.location, g.geom.p);
        Put(end.direction, g.geom.d);
        end.radius = g.geom.r1;
        return;
    }
    end.application = node->app;
    end.instance = instance;
    end.entity = entity;
    // An entity of 0 is asked from the application, if it gave the entry.
    if (entity == 0)
        if (auto f = Entry<YSK_entity_of_geometry_fn>(YSK_FR_ENTITY_OF_GEOMETRY))
            f(&end.entity, end.node, node->app);
}

void AutoConstrainer::Adopt(NodeRecord* node, void* application)
{
    // A null application pointer means the application took nothing, and a node the system has
    // dropped is skipped. Otherwise the handle kind chosen matches the node: geometry, radius
    // r_node, or d_node.
    if (application == nullptr || node == nullptr || !m_engine->Live(node))
        return;
    if (node->IsGNode())
        m_system->set_application_pointer(Handle<g_node>(node), application);
    else if (node->kind == NodeKind::Radius)
        m_system->set_application_pointer(Handle<r_node>(node), application);
    else
        m_system->set_application_pointer(Handle<d_node>(node), application);
}

void AutoConstrainer::ReportBond(OwnedNode& bond, void* client)
{
    // Marked before any callback. A bond is then offered once only, even when the entry is missing
    // or when the callback calls back into get_bonds.
    bond.reported = true;
    void* made = nullptr;
    if (bond.endCount == 1) {
        auto f = Entry<YSK_new_single_end_bond_fn>(YSK_FR_NEW_SINGLE_END_BOND);
        if (f == nullptr)
            return;
        YSK_single_end_bond_s record;
        Head(bond, record);
        Describe(bond.ends[0], bond.endInstance[0], bond.endEntity[0], record.end);
        record.end.half_space = bond.halfSpace[0];
        // Only construction ends are adopted; an end that is already the application's geometry
        // keeps its pointer.
        const bool construction = record.end.kind == YSK_END_CONSTRUCTION;
        void* geometry = nullptr;
        f(&record, client, &made, &geometry);
        if (construction)
            Adopt(bond.ends[0], geometry);
        Adopt(bond.node, made);
        return;
    }
    auto f = Entry<YSK_new_bond_fn>(YSK_FR_NEW_BOND);
    if (f == nullptr)
        return;
    YSK_dnode_data_s record;
    Head(bond, record);
    // The third slot carries the third end of a three-end type, or else the angle plane, which may
    // be null. The angle plane is described without an Instance or entity.
    NodeRecord* ends[3] = {bond.ends[0], bond.ends[1],
                           bond.endCount == 3 ? bond.ends[2] : bond.anglePlane};
    bool construction[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        if (ends[i] == nullptr)
            continue;
        Describe(ends[i], i < bond.endCount ? bond.endInstance[i] : nullptr,
                 i < bond.endCount ? bond.endEntity[i] : 0, record.ends[i]);
        record.ends[i].half_space = bond.halfSpace[i];
        construction[i] = record.ends[i].kind == YSK_END_CONSTRUCTION;
    }
    void* geometry[3] = {nullptr, nullptr, nullptr};
    f(&record, client, &made, &geometry[0], &geometry[1], &geometry[2]);
    for (int i = 0; i < 3; ++i)
        if (construction[i])
            Adopt(ends[i], geometry[i]);
    Adopt(bond.node, made);
}

// The application's bond record has no word for a minor radius, so an equal-radius bond on
// minor radii stays the manager's, as rule constraints do.
bool AutoConstrainer::HandedOver(const OwnedNode& bond)
{
    return !bond.rule && bond.radiusKind[0] == ZMR3_MAJOR_RADIUS &&
           bond.radiusKind[1] == ZMR3_MAJOR_RADIUS;
}

// Without a system nothing is reported. The list is not cleared here, so a bond stays listed but
// is skipped once it is marked reported.
YSK_autocon_result AutoConstrainer::GetBonds(void* client)
{
    if (m_engine == nullptr)
        return YSK_RESULT_NO_SYSTEM;
    // Copied: a callback may ask the manager for more.
    const std::vector<OwnedNode*> changes = m_changes;
    for (OwnedNode* bond : changes)
        if (bond->node != nullptr && !bond->reported && HandedOver(*bond))
            ReportBond(*bond, client);
    // The event comes after every bond of the call has been offered.
    if (auto f = Entry<YSK_event_fn>(YSK_FR_EVENT))
        f(YSK_EVENT_BONDS_REPORTED, client);
    return YSK_RESULT_OK;
}

// ---- Desired change ------------------------------------------------------------------------

bool AutoConstrainer::IsSet(const NodeRecord* node) const
{
    // A node that is not geometry counts as a set only when it is a feature; geometry counts when
    // its type entry answers G_SET.
    if (node->kind != NodeKind::Geometry)
        return node->kind == NodeKind::Feature;
    auto typeOf =
        reinterpret_cast<ZMR3_int_of_node_fn>(m_engine->TableOf(node).entries[ZMR3_FR_GEOM_TYPE]);
    return typeOf != nullptr && typeOf(node->app) == ZMR3_G_SET;
}

Vec3 AutoConstrainer::ReferencePoint(NodeRecord* node) const
{
    // Plain geometry gives its location, and any other node that is not a set gives the origin.
    if (!IsSet(node))
        return node->kind == NodeKind::Geometry ? Read(node).p : Vec3(Vec3::Zero());
    // A set: the mean of its members' locations, the members as the application lists them.
    Vec3 sum = Vec3::Zero();
    int n = 0;
    auto members = Entry<YSK_set_geometries_fn>(YSK_FR_SET_GEOMETRIES);
    auto find = Entry<YSK_find_g_node_fn>(YSK_FR_FIND_G_NODE);
    if (members != nullptr && find != nullptr) {
        // The application is asked twice, first for the count and then to fill arrays of that
        // size. Reading min(got, count) keeps a larger second answer inside the arrays. Members
        // with no live node are skipped.
        const int count = members(nullptr, nullptr, node->app);
        std::vector<int> tags(static_cast<size_t>(std::max(count, 0)));
        std::vector<void*> instances(tags.size());
        const int got = count > 0 ? members(tags.data(), instances.data(), node->app) : 0;
        // Members at (0,0,0) and (2,0,0) give the reference point (1,0,0).
        for (int i = 0; i < std::min(got, count); ++i)
            if (NodeRecord* g = m_engine->LiveGNode(
                    find(tags[static_cast<size_t>(i)], instances[static_cast<size_t>(i)]))) {
                sum += Read(g).p;
                ++n;
            }
    }
    // When the application names no members, the mean is taken over the live nodes placed in this
    // set or feature. The manager's own nodes are left out, so construction geometry added to the
    // set earlier does not shift the point.
    if (n == 0)
        for (const auto& other : m_engine->Nodes())
            if (other->alive && (other->set == node || other->feature == node) &&
                !OwnedByManager(other.get())) {
                sum += Read(other.get()).p;
                ++n;
            }
    return n > 0 ? Vec3(sum / n) : Vec3(Vec3::Zero());
}

// A fixed plane across the normal and a plane of the moved node on it, tied by a non-rigid
// distance the application drives. The moved node is a set, or a geometry on its own.
bool AutoConstrainer::AnimationDistance(NodeRecord* moved, const Vec3& point, const Vec3& normal)
{
    // The fixed plane goes through the reference point across the direction. For a set, the moved
    // plane is construction geometry inside the set; a single geometry is its own moved end.
    const bool isSet = IsSet(moved);
    End fixedEnd, movedEnd;
    fixedEnd.node = Construction(ZMR3_G_PLANE, point, normal, true, nullptr);
    movedEnd.node = isSet ? Construction(ZMR3_G_PLANE, point, normal, false, moved) : moved;
    const End ends[2] = {movedEnd, fixedEnd};
    if (!Supported(ZMR3_DISTANCE, ends, 2))
        return false;
    // Non-rigid at the distance measured now, so the bond holds at the start and the application
    // drives the change by changing its value. The positive half space is set on the fixed end,
    // which is index 1.
    OwnedNode* bond = Bond(ZMR3_DISTANCE, ends, 2, Measure(ZMR3_DISTANCE, ends, 2), false);
    bond->halfSpace[1] = ZMR3_HALF_SPACE_POSITIVE;
    return true;
}

YSK_autocon_result AutoConstrainer::AddDesired(Change kind, g_node* handle, const Vec3& point,
                                               const Vec3& direction)
{
    // A null system refuses. So do a dead node, a non-finite input, or a zero direction for any
    // change other than a general one. A general change builds nothing, but it is still recorded
    // as the change.
    if (m_engine == nullptr)
        return YSK_RESULT_NO_SYSTEM;
    NodeRecord* node = m_engine->LiveGNode(handle);
    if (node == nullptr || !point.allFinite() || !direction.allFinite() ||
        (kind != Change::General && direction.norm() < 1e-300))
        return YSK_RESULT_BAD_ARGUMENT;
    const Vec3 dir = kind == Change::General ? Vec3(Vec3::Zero()) : Vec3(direction.normalized());
    const size_t before = m_owned.size();
    bool ok = true;
    if (kind == Change::Translate) {
        ok = AnimationDistance(node, ReferencePoint(node), dir);
    } else if (kind == Change::PlanarTranslate) {
        // u and v are unit vectors across the normal and orthogonal to each other, for example in
        // the xy plane for a normal along z; one animation distance runs along each.
        const Vec3 u = dir.unitOrthogonal(), v = dir.cross(u);
        const Vec3 c = ReferencePoint(node);
        ok = AnimationDistance(node, c, u) && AnimationDistance(node, c, v);
    } else if (kind == Change::Rotate) {
        // The moved set turns about the axis: a line of the set stays on the fixed axis, and
        // a plane of the set through the axis keeps a non-rigid angle to a fixed one,
        // measured about the axis.
        const bool isSet = IsSet(node);
        End axisFixed, axisMoved, planeFixed, planeMoved, across;
        // By default the reference plane's normal is some unit vector across the axis.
        Vec3 w = dir.unitOrthogonal();
        // A loose plane is its own moved plane: the fixed one shares its turn about the axis,
        // so the angle starts at 0 as it does for a set.
        if (!isSet && node->kind == NodeKind::Geometry) {
            const Geom g = Read(node);
            // The plane normal's part across the axis: for an axis along z and a normal of
            // (1,0,1)/sqrt2 this gives w = (1,0,0). A normal along the axis leaves the default w.
            const Vec3 turned = g.d - g.d.dot(dir) * dir;
            if (g.type == ZMR3_G_PLANE && turned.norm() > 1e-9)
                w = turned.normalized();
        }
        // Three fixed constructions: the axis line, the reference plane through the axis point,
        // and the plane across the axis in which the angle is measured.
        axisFixed.node = Construction(ZMR3_G_LINE, point, dir, true, nullptr);
        planeFixed.node = Construction(ZMR3_G_PLANE, point, w, true, nullptr);
        across.node = Construction(ZMR3_G_PLANE, point, dir, true, nullptr);
        if (isSet) {
            // The set gets its own line and plane, and a rigid coincidence keeps that line on the
            // fixed axis.
            axisMoved.node = Construction(ZMR3_G_LINE, point, dir, false, node);
            planeMoved.node = Construction(ZMR3_G_PLANE, point, w, false, node);
            const End onAxis[2] = {axisMoved, axisFixed};
            ok = Supported(ZMR3_COINCIDENT, onAxis, 2);
            if (ok)
                Bond(ZMR3_COINCIDENT, onAxis, 2, 0.0, true);
        } else {
            // Loose geometry carries the angle itself, without a coincidence with the axis.
            planeMoved.node = node;
        }
        // Measured from the fixed plane to the moved one, so the value is the turn about the
        // axis direction.
        const End angle[2] = {planeFixed, planeMoved};
        ok = ok && Supported(ZMR3_ANGLE, angle, 2, across.node);
        if (ok) {
            OwnedNode* bond = Bond(ZMR3_ANGLE, angle, 2, 0.0, false);
            bond->anglePlane = across.node;
        }
    }
    // A refusal takes back every construction made here, and the earlier desired change stays in
    // force.
    if (!ok) {
        TakeBack(before);
        return YSK_RESULT_UNSUPPORTED;
    }
    // The new change replaces the one before it for later rule trials. The nodes of earlier
    // changes stay in the system.
    m_change = kind;
    m_moved = node;
    m_point = point;
    m_direction = dir;
    return YSK_RESULT_OK;
}

// ---- Rules ---------------------------------------------------------------------------------

bool AutoConstrainer::Held(const NodeRecord* node) const
{
    // Fixed on its own or through a fixed set.
    return node->fixed || (node->set != nullptr && node->set->fixed);
}

// Solves once with the rule's nodes in, trying the desired change when there is one; the
// rule stands when its nodes hold and the change is still reached.
bool AutoConstrainer::Trial(const std::vector<OwnedNode*>& made)
{
    // With a desired change, other than a general one, to try on a live node, the solve drags that
    // node a small step.
    std::vector<Engine::DragRequest> drags;
    if (m_moved != nullptr && m_engine->Live(m_moved) && m_change != Change::None &&
        m_change != Change::General) {
        // A translation step is 1e-4 times the engine's size. A planar translation moves along the
        // diagonal of the two in-plane axes, (u+v)/sqrt2.
        const double step = 1e-4 * m_engine->Size();
        Engine::DragRequest r;
        r.node = m_moved;
        if (m_change == Change::Rotate) {
            r.kind = ZMR3_DT_GENERAL;
            // A 0.01 rad turn about the axis through m_point; t = p - Rp keeps that point where it
            // is.
            r.motion.R = Eigen::AngleAxisd(1e-2, m_direction).toRotationMatrix();
            r.motion.t = m_point - r.motion.R * m_point;
        } else {
            r.kind = ZMR3_DT_TRANSLATION;
            Vec3 along = m_direction;
            if (m_change == Change::PlanarTranslate) {
                const Vec3 u = m_direction.unitOrthogonal();
                along = (u + m_direction.cross(u)).normalized();
            }
            r.motion.t = step * along;
        }
        drags.push_back(r);
    }
    int dragResult = ZMR3_DRAG_OK;
    // The drag result is asked for only when there is a drag, so without a desired change it stays
    // OK.
    m_engine->Evaluate(drags, {}, true, 0, drags.empty() ? nullptr : &dragResult);
    bool ok = dragResult == ZMR3_DRAG_OK;
    // Any bond the rule made that fails in this solve rejects the rule; construction geometry has
    // no status to check.
    for (OwnedNode* n : made)
        if (!n->geometry && Failing(n->node->status))
            ok = false;
    // Undone whatever the answer, so a trial never moves the model.
    m_engine->Undo();
    return ok;
}

YSK_autodefine_rule_return AutoConstrainer::ApplyRule(NodeRecord* node, int code,
                                                      const Vec3& direction1,
                                                      const Vec3& direction2)
{
    const Geom g = Read(node);
    if (!IsUsable(g))
        return YSK_RULE_NO_ANSWER;
    // Geometry without a direction cannot turn; several rules treat that as already kept.
    const bool directed = HasDirection(g.type);
    // Every node made for this rule, constructions included, is tried and then kept or taken back
    // together.
    const size_t before = m_owned.size();
    const End self{node, nullptr, 0};
    auto tie = [&](int type, NodeRecord* other) { return Tie(type, self, End{other, nullptr, 0}); };
    bool made = false;
    switch (code) {
        case YSK_RULE_DO_NOT_MOVE:
            if (Held(node))
                return YSK_RULE_ALREADY_HELD;
            {
                NodeRecord* copy = CopyOf(g);
                // Coincidence with a fixed copy, or concentricity when the system has no
                // coincidence for this type.
                made = tie(ZMR3_COINCIDENT, copy) || tie(ZMR3_CONCENTRIC, copy);
            }
            break;
        case YSK_RULE_DO_NOT_ROTATE:
            // Rotation is kept already when the node is fixed or has no direction to turn.
            if (Held(node) || !directed)
                return YSK_RULE_ALREADY_HELD;
            made = tie(ZMR3_PARALLEL, CopyOf(g));
            break;
        case YSK_RULE_RELATIVE_ANGLE: {
            if (!directed || direction1.norm() < 1e-300)
                return YSK_RULE_NO_ANSWER;
            // A plane keeps its normal's angle to the direction; others their own direction's.
            const Vec3 w = direction1.normalized();
            // The fixed reference passes through the geometry's location and is a plane for a
            // plane, a line otherwise.
            NodeRecord* reference = Construction(
                g.type == ZMR3_G_PLANE ? ZMR3_G_PLANE : ZMR3_G_LINE, g.p, w, true, nullptr);
            const End ends[2] = {self, End{reference, nullptr, 0}};
            made = Supported(ZMR3_ANGLE, ends, 2);
            if (made)
                Bond(ZMR3_ANGLE, ends, 2, std::atan2(g.d.cross(w).norm(), g.d.dot(w)), true);
            break;
        }
        case YSK_RULE_TRANSLATE_IN_DIR: {
            if (direction2.norm() < 1e-300)
                return YSK_RULE_NO_ANSWER;
            // What moves only along w: a plane not at all when w lies in it; an axis within the
            // plane it spans with w; a centre along the line through it.
            const Vec3 w = direction2.normalized();
            // The engine's angular resolution decides when two directions count as parallel or
            // perpendicular.
            const double turn = m_engine->AngularResolution();
            if (g.type == ZMR3_G_PLANE) {
                // A plane with w inside it does not change as it slides along w, so it stays on
                // its copy; otherwise it may only shift along its normal and stays parallel to its
                // copy.
                made = std::abs(g.d.dot(w)) <= turn ? tie(ZMR3_COINCIDENT, CopyOf(g))
                                                    : tie(ZMR3_PARALLEL, CopyOf(g));
            } else if (IsAxialOnly(g.type)) {
                const Vec3 n = g.d.cross(w);
                // An axis along w is held on a fixed line along itself. Any other axis stays
                // parallel to its copy and on the fixed plane that it spans with w.
                if (n.norm() <= turn)
                    made = tie(ZMR3_CONCENTRIC, Construction(ZMR3_G_LINE, g.p, g.d, true, nullptr));
                else
                    made = tie(ZMR3_PARALLEL, CopyOf(g)) &&
                           OnPlane(self, End{Construction(ZMR3_G_PLANE, g.p, n, true, nullptr),
                                             nullptr, 0});
            } else if (!directed || g.d.cross(w).norm() <= turn) {
                // A point-like geometry, or one whose direction is along w, stays on the fixed
                // line through it along w. Directed geometry across w makes nothing, which answers
                // NO_ANSWER.
                made = tie(ZMR3_CONCENTRIC, Construction(ZMR3_G_LINE, g.p, w, true, nullptr));
            }
            break;
        }
        case YSK_RULE_MINIMISE_TRANSLATION:
            // The system already applies its least change, so nothing is added.
            return YSK_RULE_ALREADY_HELD;
        case YSK_RULE_KEEP_RADIUS:
        case YSK_RULE_KEEP_MINOR_RADIUS:
        case YSK_RULE_KEEP_HALF_ANGLE: {
            // Radius rules keep the radius kind that fits the geometry: the major radius for a
            // torus and the plain radius otherwise.
            const int type = code == YSK_RULE_KEEP_HALF_ANGLE     ? ZMR3_HALF_ANGLE
                             : code == YSK_RULE_KEEP_MINOR_RADIUS ? ZMR3_MINOR_RADIUS
                             : g.type == ZMR3_G_TORUS             ? ZMR3_MAJOR_RADIUS
                                                                  : ZMR3_RADIUS;
            // The half angle fits only cones and the minor radius only tori. The radius rule fits
            // kinds with a positive ShapeCount other than cones.
            const bool fits = code == YSK_RULE_KEEP_HALF_ANGLE ? g.type == ZMR3_G_CONE
                              : code == YSK_RULE_KEEP_MINOR_RADIUS
                                  ? g.type == ZMR3_G_TORUS
                                  : ShapeCount(g.type) > 0 && g.type != ZMR3_G_CONE;
            if (!fits)
                return YSK_RULE_NO_ANSWER;
            // A geometry in a set or fixed keeps its shape already.
            if (Held(node) || node->set != nullptr)
                return YSK_RULE_ALREADY_HELD;
            // The bond keeps the size the geometry has now.
            made = Supported(type, &self, 1);
            if (made)
                Bond(type, &self, 1,
                     type == ZMR3_HALF_ANGLE     ? g.half
                     : type == ZMR3_MINOR_RADIUS ? g.r2
                                                 : g.r1,
                     true);
            break;
        }
        default:
            return YSK_RULE_NO_ANSWER;
    }
    std::vector<OwnedNode*> nodes;
    for (size_t i = before; i < m_owned.size(); ++i) {
        // Marked as rule nodes, so HandedOver never offers them to the application.
        m_owned[i].rule = true;
        nodes.push_back(&m_owned[i]);
    }
    // A kept rule leaves the report list, and the manager answers its nodes from then on.
    if (made && Trial(nodes)) {
        for (OwnedNode* n : nodes)
            m_changes.erase(std::remove(m_changes.begin(), m_changes.end(), n), m_changes.end());
        return YSK_RULE_APPLIED;
    }
    // A rule that was refused or made nothing takes back even the constructions it made.
    TakeBack(before);
    return YSK_RULE_NO_ANSWER;
}

YSK_autocon_result AutoConstrainer::Autodefine(YSK_autodefine_rule* rules, int count)
{
    if (m_engine == nullptr)
        return YSK_RESULT_NO_SYSTEM;
    if (count < 0 || (count > 0 && rules == nullptr))
        return YSK_RESULT_BAD_ARGUMENT;
    // Rules are tried in order, and each kept rule is in place when the next ones are tried. A
    // rule needs node_given 1, a live node and a code. The answer is written only through a given
    // pointer, and the call itself answers OK whatever the rules answer.
    for (int i = 0; i < count; ++i) {
        YSK_autodefine_rule& rule = rules[i];
        NodeRecord* node = rule.node_given == 1 ? m_engine->LiveGNode(rule.node) : nullptr;
        YSK_autodefine_rule_return answer = YSK_RULE_NO_ANSWER;
        if (node != nullptr && rule.code != nullptr)
            answer = ApplyRule(node, *rule.code,
                               Vec3(rule.direction1[0], rule.direction1[1], rule.direction1[2]),
                               Vec3(rule.direction2[0], rule.direction2[1], rule.direction2[2]));
        if (rule.answer != nullptr)
            *rule.answer = answer;
    }
    return YSK_RESULT_OK;
}

// ---- Finding ---------------------------------------------------------------------------------

int AutoConstrainer::SetOption(int relation, int from, int to, int offered)
{
    // Each index must lie within its enumeration; any non-zero offered value means offered.
    if (relation < 0 || relation >= YSK_OPTION_RELATION_COUNT || from < 0 ||
        from >= YSK_OPTION_GEOM_COUNT || to < 0 || to >= YSK_OPTION_GEOM_COUNT)
        return YSK_RESULT_BAD_ARGUMENT;
    m_offered[relation][from][to] = offered != 0;
    return YSK_RESULT_OK;
}

YSK_autocon_result AutoConstrainer::Find(double linear, double angular,
                                         const YSK_fr_option_s* options, const YSK_pointer_s* from,
                                         int fromCount, const YSK_pointer_s* to, int toCount,
                                         const YSK_pointer_s* third, int thirdCount,
                                         FindCounts& counts)
{
    // Counts are zeroed first, so they read 0 even when arguments are refused.
    counts = FindCounts{};
    auto badList = [](const YSK_pointer_s* list, int n) {
        return n < 0 || (n > 0 && list == nullptr);
    };
    // `!(x > 0.0)` refuses zero, negative and NaN tolerances alike.
    if (options == nullptr || badList(from, fromCount) || badList(to, toCount) ||
        badList(third, thirdCount) || badList(options->coplaxis, options->coplaxis_count) ||
        badList(options->symmetry_planes, options->symmetry_plane_count) || !(linear > 0.0) ||
        !(angular > 0.0))
        return YSK_RESULT_BAD_ARGUMENT;

    // Each Instance's placement is asked once per find.
    std::map<void*, Rigid> placements;
    auto transform = Entry<YSK_instance_transform_fn>(YSK_FR_INSTANCE_TRANSFORM);
    InstancePlacement placement = [&](const YSK_pointer_s& entry) {
        // Entities without an Instance, or without the transform entry, are placed at identity.
        if (entry.instance == nullptr || transform == nullptr)
            return Rigid();
        auto it = placements.find(entry.instance);
        if (it != placements.end())
            return it->second;
        // Starts as identity, so a callback that writes nothing leaves the entity unmoved. The top
        // 3x3 becomes the rotation and the last column the translation; the bottom row is not
        // read.
        double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        transform(entry, m);
        Rigid r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                r.R(i, j) = m[i][j];
            r.t(i) = m[i][3];
        }
        placements[entry.instance] = r;
        return r;
    };

    FindSettings settings;
    settings.linear = linear;
    settings.angular = angular;
    settings.pass = options->pass;
    settings.symmetryMatchExact = options->symmetry_match_exact != 0;
    settings.similarMatchAxes = options->similar_match_axes != 0;
    settings.offered = m_offered;
    std::vector<FindItem> fromItems, toItems, thirdItems;
    ItemReader reader(settings, placement);
    // The lists are read in this order and the first one that fails stops the others; a failure is
    // taken as a kernel refusal.
    const bool read = reader.Read(options->symmetry_planes, options->symmetry_plane_count,
                                  settings.symmetryPlanes) &&
                      reader.Read(options->coplaxis, options->coplaxis_count, settings.coplaxis) &&
                      reader.Read(from, fromCount, fromItems) &&
                      reader.Read(to, toCount, toItems) &&
                      reader.Read(third, thirdCount, thirdItems);
    if (!read)
        return YSK_RESULT_KERNEL_ERROR;
    // Only planes can be symmetry planes, and only planes or lines can be co-planar-axis
    // references; other entities are dropped without a refusal.
    settings.symmetryPlanes.erase(
        std::remove_if(settings.symmetryPlanes.begin(), settings.symmetryPlanes.end(),
                       [](const FindItem& i) { return i.shape != Shape::Plane; }),
        settings.symmetryPlanes.end());
    settings.coplaxis.erase(
        std::remove_if(
            settings.coplaxis.begin(), settings.coplaxis.end(),
            [](const FindItem& i) { return i.shape != Shape::Plane && i.shape != Shape::Line; }),
        settings.coplaxis.end());

    auto found = Entry<YSK_relationship_found_fn>(YSK_FR_RELATIONSHIP_FOUND);
    // Without the entry nothing is reported, though the counts are still computed. Each end
    // carries only its Instance and entity.
    auto report = [&](const FoundRelationship& r) {
        if (found == nullptr)
            return;
        YSK_dnode_data_s record;
        record.relation = r.relation;
        const FindItem* items[3] = {r.from, r.to, r.third};
        for (int i = 0; i < 3; ++i)
            if (items[i] != nullptr) {
                record.ends[i].instance = items[i]->instance;
                record.ends[i].entity = items[i]->entity;
            }
        found(&record);
    };
    FindRelationships(settings, fromItems, toItems, thirdItems, PairChoice::Binned, report, counts);
    return YSK_RESULT_OK;
}

}  // namespace tessik
