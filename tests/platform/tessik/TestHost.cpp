/*
 * Builds a small test application around the dimension system manager. Geometry and Bond objects
 * are owned here and registered with the system, each passing its own address as application data.
 * The callback functions in the unnamed namespace receive that pointer back as void* and cast it
 * to answer the system's queries. The constructor installs these callbacks, and the Add, Dim and
 * related builders register nodes. Solve then runs a full evaluation from the initial state, and
 * Apply copies the solved rigid moves and radius and angle increments back into the plain
 * geometry.
 */
#include "TestHost.h"

namespace tessik_host {

namespace {

// The void* these callbacks receive is the host object passed at registration: Add, Keep-based
// builders and Adopt pass a Geometry, while Dim, Radius and Adopt(Bond) pass a Bond, so the casts
// hold only for pointers registered by this host.
Geometry* G(void* app) { return static_cast<Geometry*>(app); }
Bond* B(void* app) { return static_cast<Bond*>(app); }
void Put(double out[3], V v) { out[0] = v[0], out[1] = v[1], out[2] = v[2]; }

int GeomType(void* n) { return G(n)->type; }
void Location(double out[3], void* n) { Put(out, G(n)->p); }
void Direction(double out[3], void* n) { Put(out, G(n)->d); }
double Radius1(void* n) { return G(n)->r1; }
// The half angle goes through std::sin and std::cos, so Cone's half argument is in radians; the
// system gets its sine and cosine rather than the angle itself.
void ConeData(void* n, double loc[3], double axis[3], double* r, double* s, double* c)
{
    Put(loc, G(n)->p);
    Put(axis, G(n)->d);
    *r = G(n)->r1;
    *s = std::sin(G(n)->half);
    *c = std::cos(G(n)->half);
}
// The flag is always reported as 0, whatever the geometry holds.
void TorusData(void* n, double c[3], double axis[3], double* major, double* minor, int* flag)
{
    Put(c, G(n)->p);
    Put(axis, G(n)->d);
    *major = G(n)->r1;
    *minor = G(n)->r2;
    *flag = 0;
}
int DType(void* b) { return B(b)->type; }
double DValue(void* b) { return B(b)->value; }
int Rigid(void* b) { return B(b)->rigid ? 1 : 0; }
g_node* AnglePlane(void* b) { return B(b)->anglePlane ? B(b)->anglePlane->node : nullptr; }
// Picks the bond's first entry when g is end a and the second when g is end b; a geometry that is
// neither gets 0, and if a and b are the same, the first entry wins.
int HalfSpace(void* b, void* g)
{
    return B(b)->a == G(g) ? B(b)->halfSpace[0] : B(b)->b == G(g) ? B(b)->halfSpace[1] : 0;
}
// Chooses per end as HalfSpace does, falling back to ZMR3_MAJOR_RADIUS for a geometry that is not
// one of the bond's ends.
int RadiusKind(void* b, void* g)
{
    return B(b)->a == G(g)   ? B(b)->radiusKind[0]
           : B(b)->b == G(g) ? B(b)->radiusKind[1]
                             : ZMR3_MAJOR_RADIUS;
}
// Kind 1 writes only dir and kind 2 writes only node, so kind 2 needs a registered directionGeom;
// kind 0 writes neither output and just returns 0.
int DistanceDirection(void* b, double dir[3], g_node** node)
{
    if (B(b)->directionKind == 1)
        Put(dir, B(b)->direction);
    if (B(b)->directionKind == 2)
        *node = B(b)->directionGeom->node;
    return B(b)->directionKind;
}
void ReadRelativeTransform(double out[4][4], void* n)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] = G(n)->m[i][j];
}
// The sign follows the order asked: with steps 3, asking (a, b) gives 3, asking (b, a) gives -3,
// and any pair not matching the bond's ends gives 0.
int PatternSteps(void* b, void* ga, void* gb)
{
    if (B(b)->a == G(ga) && B(b)->b == G(gb))
        return B(b)->steps;
    if (B(b)->a == G(gb) && B(b)->b == G(ga))
        return -B(b)->steps;
    return 0;
}
int RTFlag(void* b) { return B(b)->flag ? 1 : 0; }
// Always reports success after writing the stored value.
int PatternValue(double* out, void* n)
{
    *out = G(n)->patternValue;
    return 1;
}
// The optional hook runs before the status is read, so a test can move geometry or change
// regeneration from inside the regeneration call; the default status is KEV_REGENERATED.
int Regenerate(void* n)
{
    if (G(n)->onRegenerate)
        G(n)->onRegenerate();
    return G(n)->regeneration;
}

// What every geometry with an axis fills alike: where it is, its unit axis and first radius.
Geometry Axial(int type, V p, V axis, double r1 = 0.0)
{
    // The axis is scaled to unit length before storing, e.g. (0, 0, 2) becomes (0, 0, 1); only r1
    // of the radii is set here.
    Geometry g;
    g.type = type;
    g.p = p;
    g.d = Unit(axis);
    g.r1 = r1;
    return g;
}

}  // namespace

// Each of the three tables is first filled by enquire, then only the listed entries are
// overwritten, then the table is registered back, so entries this host does not set keep whatever
// enquire returned.
Host::Host() : m_system(std::make_unique<WOF_dimension_system_manager>(nullptr, 1e-8, 1000.0))
{
    ZMR3_frustum_functions z;
    m_system->dimension_system()->enquire_frustum_functions(&z);
    z.entries[ZMR3_FR_GEOM_TYPE] = ZMR3_frustum_entry(&GeomType);
    // Several entry numbers share one callback, so one reader of p, d or r1 answers each of them.
    for (int e : {1, 2, 4, 8, 9, 12})
        z.entries[e] = ZMR3_frustum_entry(&Location);
    for (int e : {3, 5, 7, 10})
        z.entries[e] = ZMR3_frustum_entry(&Direction);
    for (int e : {6, 11, 13})
        z.entries[e] = ZMR3_frustum_entry(&Radius1);
    z.entries[ZMR3_FR_CONE_DATA] = ZMR3_frustum_entry(&ConeData);
    z.entries[ZMR3_FR_TORUS_DATA] = ZMR3_frustum_entry(&TorusData);
    z.entries[ZMR3_FR_D_TYPE] = ZMR3_frustum_entry(&DType);
    z.entries[ZMR3_FR_D_VALUE] = ZMR3_frustum_entry(&DValue);
    z.entries[ZMR3_FR_RIGID] = ZMR3_frustum_entry(&Rigid);
    z.entries[ZMR3_FR_ANGLE_PLANE] = ZMR3_frustum_entry(&AnglePlane);
    z.entries[ZMR3_FR_HALF_SPACE] = ZMR3_frustum_entry(&HalfSpace);
    z.entries[ZMR3_FR_RADIUS_KIND] = ZMR3_frustum_entry(&RadiusKind);
    z.entries[ZMR3_FR_DISTANCE_DIRECTION] = ZMR3_frustum_entry(&DistanceDirection);
    m_system->register_frustum_functions(&z);

    JUN_frustum_functions j;
    m_system->extended_dimension_system()->enquire_frustum_functions(&j);
    j.entries[JUN_FR_RELATIVE_TRANSFORM] = ZMR3_frustum_entry(&ReadRelativeTransform);
    j.entries[JUN_FR_PATTERN_STEPS] = ZMR3_frustum_entry(&PatternSteps);
    j.entries[JUN_FR_RT_CONSTRAINT_FLAG] = ZMR3_frustum_entry(&RTFlag);
    j.entries[JUN_FR_PATTERN_VALUE] = ZMR3_frustum_entry(&PatternValue);
    m_system->extended_dimension_system()->register_frustum_functions(&j);

    KEV_frustum_functions k;
    m_system->procedural_feature_manager()->enquire_frustum_functions(&k);
    k.entries[KEV_FR_REGENERATE] = ZMR3_frustum_entry(&Regenerate);
    m_system->procedural_feature_manager()->register_frustum_functions(&k);
}

Host::~Host() = default;

// Holding each Geometry through unique_ptr keeps its address fixed while the vector grows, so the
// pointers handed to the system stay valid for the Host's lifetime.
Geometry* Host::Keep(std::unique_ptr<Geometry> g)
{
    m_geoms.push_back(std::move(g));
    return m_geoms.back().get();
}

Geometry* Host::Add(const Geometry& g)
{
    // The caller's value is copied, so later edits to the argument do not reach the registered
    // geometry; the kept copy's own address becomes the application data.
    Geometry* kept = Keep(std::make_unique<Geometry>(g));
    kept->node = m_system->add_g(kept);
    return kept;
}

// Stores without registering: the node must already be in g, as when the auto-constraint manager
// made it.
Geometry* Host::Adopt(const Geometry& g) { return Keep(std::make_unique<Geometry>(g)); }

Bond* Host::Adopt(const Bond& b)
{
    m_bonds.push_back(std::make_unique<Bond>(b));
    return m_bonds.back().get();
}

Geometry* Host::Point(V p)
{
    Geometry g;
    g.type = ZMR3_G_POINT;
    g.p = p;
    return Add(g);
}

Geometry* Host::Line(V p, V d) { return Add(Axial(ZMR3_G_LINE, p, d)); }

Geometry* Host::Plane(V p, V n) { return Add(Axial(ZMR3_G_PLANE, p, n)); }

Geometry* Host::Circle(V c, V axis, double r) { return Add(Axial(ZMR3_G_CIRCLE, c, axis, r)); }

Geometry* Host::Cylinder(V p, V axis, double r) { return Add(Axial(ZMR3_G_CYLINDER, p, axis, r)); }

Geometry* Host::Sphere(V c, double r)
{
    Geometry g;
    g.type = ZMR3_G_SPHERE;
    g.p = c;
    g.r1 = r;
    return Add(g);
}

Geometry* Host::Cone(V p, V axis, double r, double half)
{
    Geometry g = Axial(ZMR3_G_CONE, p, axis, r);
    g.half = half;
    return Add(g);
}

Geometry* Host::Torus(V c, V axis, double major, double minor)
{
    Geometry g = Axial(ZMR3_G_TORUS, c, axis, major);
    g.r2 = minor;
    return Add(g);
}

Geometry* Host::Set(const std::vector<Geometry*>& members)
{
    Geometry g;
    g.type = ZMR3_G_SET;
    // The set is registered before members are moved in, and each member must already have a node.
    Geometry* set = Add(g);
    for (Geometry* m : members)
        m_system->move_to_set(m->node, set->node);
    return set;
}

Geometry* Host::RelativeTransform(const double m[4][4])
{
    auto g = std::make_unique<Geometry>();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            g->m[i][j] = m[i][j];
    Geometry* kept = Keep(std::move(g));
    kept->node = m_system->extended_dimension_system()->add_relative_transform(kept);
    return kept;
}

Geometry* Host::Pattern(Geometry* reference, JUN_pattern_type type, double value)
{
    auto g = std::make_unique<Geometry>();
    g->patternValue = value;
    Geometry* kept = Keep(std::move(g));
    // reference must already be registered, since its node is passed to add_pattern.
    kept->node = m_system->extended_dimension_system()->add_pattern(kept, reference->node, type);
    return kept;
}

Geometry* Host::Feature(const std::vector<Geometry*>& members)
{
    Geometry* kept = Keep(std::make_unique<Geometry>());
    // The feature is registered before its members are moved into it, as with Set.
    kept->node = m_system->procedural_feature_manager()->add_procedural_feature(
        kept, KEV_SOLVE_BY_REGENERATION);
    for (Geometry* m : members)
        m_system->procedural_feature_manager()->move_to_feature(m->node, kept->node);
    return kept;
}

Bond* Host::Dim(int type, Geometry* a, Geometry* b, double value, Geometry* c)
{
    m_bonds.push_back(std::make_unique<Bond>());
    Bond* bond = m_bonds.back().get();
    bond->type = type;
    bond->value = value;
    bond->a = a;
    bond->b = b;
    // The optional third geometry is passed as a null node when absent; PatternConstraint and
    // RTConstraint use it to attach the pattern or transform.
    bond->node = m_system->add_d(bond, a->node, b->node, c ? c->node : nullptr);
    return bond;
}

Bond* Host::Radius(int type, Geometry* g, double value)
{
    m_bonds.push_back(std::make_unique<Bond>());
    Bond* bond = m_bonds.back().get();
    bond->type = type;
    bond->value = value;
    bond->a = g;
    // Only rnode is set here and node stays null; Measure and Status(Bond*) choose the node by
    // testing rnode.
    bond->rnode = m_system->add_r(bond, g->node);
    return bond;
}

Bond* Host::PatternConstraint(Geometry* pattern, Geometry* a, Geometry* b, int steps)
{
    Bond* bond = Dim(ZMR3_COINCIDENT, a, b, 0.0, pattern);
    bond->steps = steps;
    return bond;
}

Bond* Host::RTConstraint(Geometry* rt, Geometry* a, Geometry* b, bool flag)
{
    Bond* bond = Dim(ZMR3_COINCIDENT, a, b, 0.0, rt);
    bond->flag = flag;
    return bond;
}

Bond* Host::Spacing(Geometry* pattern, double value, bool rigid)
{
    Bond* bond = Radius(ZMR3_COINCIDENT, pattern, value);
    bond->rigid = rigid;
    return bond;
}

v_node* Host::Measure(Bond* bond)
{
    bond->vnode =
        bond->rnode ? m_system->add_v(bond, bond->rnode) : m_system->add_v(bond, bond->node);
    return bond->vnode;
}

// Undoing to the initial state first makes every call solve from the original model rather than
// from the previous solve's result.
ZMR3_solve_type Host::Solve()
{
    m_system->undo_evaluation(ZMR3_UNDO_TO_INITIAL);
    return m_system->re_evaluate(0, ZMR3_EVALUATE_FULL);
}

int Host::Changed(Geometry* g)
{
    double m[4][4];
    // The matrix is discarded and the radius outputs are not requested; only the change mask is
    // returned.
    return m_system->transform(g->node, m, nullptr, nullptr);
}

void Host::Apply()
{
    for (auto& g : m_geoms) {
        // Sets are skipped, and so is any adopted geometry that arrived without a node.
        if (g->type == ZMR3_G_SET || g->node == nullptr)
            continue;
        double m[4][4];
        double first = 0.0, second = 0.0;
        const int mask = m_system->transform(g->node, m, &first, &second);
        if (mask & ZMR3_CHANGE_RIGID) {
            // Rotates by the upper-left 3x3 block; p also gets the translation column, while d and
            // u are directions and are only rotated. For example, a quarter turn about z with
            // translation (0, 0, 5) moves p = (1, 0, 0) to (0, 1, 5).
            auto rot = [&](V v) {
                return V{m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
                         m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
                         m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
            };
            g->p = rot(g->p) + V{m[0][3], m[1][3], m[2][3]};
            g->d = rot(g->d);
            g->u = rot(g->u);
        }
        if (mask & ZMR3_CHANGE_RADIUS)
            g->r1 += first;
        if (mask & ZMR3_CHANGE_MINOR_RADIUS)
            g->r2 += second;
        if (mask & ZMR3_CHANGE_HALF_ANGLE)
            g->half += first;
    }
}

}  // namespace tessik_host
