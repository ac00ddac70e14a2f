// The callback tables through which the dimension system reads the toolkit's nodes. Every
// node is its handle's application pointer, so each callback answers from the node itself;
// an output the node does not supply is written as zeros.
#include "solver/Solver.h"

#include "core/kernel/KernelFacade.h"
#include "core/support/Timer.h"

#include <cmath>

namespace QEL {

namespace {

// Every application pointer the Solver hands over is a Node.
GeometryBase* AsGeometry(void* node)
{
    // A null handle gives null without touching a Node; any other handle is cast straight to Node,
    // so this holds only while every application pointer handed over is one.
    return node ? static_cast<Node*>(node)->AsGeometry() : nullptr;
}
Bond* AsBond(void* node) { return node ? static_cast<Node*>(node)->AsBond() : nullptr; }
// Two steps: a node that is no bond and a bond that is no typed bond both come back null, so the
// callbacks below need only one null check.
TypedBond* AsTypedBond(void* node)
{
    Bond* bond = AsBond(node);
    return bond ? bond->AsTypedBond() : nullptr;
}

// Dir values are passed here too, so points and directions reach the dimension system in the same
// x, y, z order.
void Put(double out[3], const Vec& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Fixed answers for table entries the toolkit does not model; which entries get which answer is
// set in RegisterZMRFrustum, and none of them is timed.
void FrustumDoNothing() {}
int FrustumReturnZero() { return 0; }
int FrustumReturnThree() { return 3; }

void FrustumZeroTwoDoubles(double* a, double* b)
{
    *a = 0.0;
    *b = 0.0;
}

void FrustumZeroTwoInts(void*, int* a, int* b)
{
    *a = 0;
    *b = 0;
}

// The type is returned only when the node is a GNode and its getter succeeds; a null handle, a
// node that is no GNode or a refused getter all give 0.
int FrustumGetGeomType(void* node)
{
    ZMR3_g_type type = ZMR3_G_POINT;
    GNode* g = node ? static_cast<Node*>(node)->AsGNode() : nullptr;
    return g && g->GetGeomType(type) ? type : 0;
}

// One instantiation per getter, chosen at compile time in RegisterZMRFrustum. The getter's result
// is not checked: when it fails, v is written out as it was constructed.
template <bool (GeometryBase::*Getter)(Vec&)>
void FrustumGetPoint(double out[3], void* node)
{
    Vec v;
    GeometryBase* g = AsGeometry(node);
    if (g)
        (g->*Getter)(v);
    Put(out, v);
}

template <bool (GeometryBase::*Getter)(Dir&)>
void FrustumGetDir(double out[3], void* node)
{
    // Built with explicit zero components, so a missing geometry or failed getter writes a zero
    // direction.
    Dir d(0.0, 0.0, 0.0, true);
    GeometryBase* g = AsGeometry(node);
    if (g)
        (g->*Getter)(d);
    Put(out, d);
}

// 0.0 unless the geometry's GetRadius writes a value.
double FrustumGetRadius(void* node)
{
    double radius = 0.0;
    if (GeometryBase* g = AsGeometry(node))
        g->GetRadius(radius);
    return radius;
}

// The radius goes straight from GetConeData into the caller's pointer. The half angle is handed
// over as sine and cosine: a half angle of 0.5236 rad (30 degrees) gives 0.5 and about 0.866.
// Without a cone the pair is 0 and 1, the values of a zero half angle.
void FrustumGetConeData(void* node, double location[3], double axis[3], double* radius,
                        double* sine, double* cosine)
{
    Vec l;
    Dir a(0.0, 0.0, 0.0, true);
    double half = 0.0;
    GeometryBase* g = AsGeometry(node);
    const bool cone = g && g->GetConeData(l, a, *radius, half);
    Put(location, l);
    Put(axis, a);
    *sine = cone ? std::sin(half) : 0.0;
    *cosine = cone ? std::cos(half) : 1.0;
}

// The flag output is always 0; the centre, axis and radii come from GetTorusData when there is a
// geometry.
void FrustumGetTorusData(void* node, double centre[3], double axis[3], double* major, double* minor,
                         int* flag)
{
    Vec c;
    Dir a(0.0, 0.0, 0.0, true);
    double r1 = 0.0, r2 = 0.0;
    if (GeometryBase* g = AsGeometry(node))
        g->GetTorusData(c, a, r1, r2);
    Put(centre, c);
    Put(axis, a);
    *major = r1;
    *minor = r2;
    *flag = 0;
}

void FrustumGetEllipseData(void* node, double centre[3], double axis[3], double majorDirection[3],
                           double* major, double* minor)
{
    Vec c;
    Dir a(0.0, 0.0, 0.0, true), m(0.0, 0.0, 0.0, true);
    double r1 = 0.0, r2 = 0.0;
    if (GeometryBase* g = AsGeometry(node))
        g->GetEllipseData(c, a, m, r1, r2);
    Put(centre, c);
    Put(axis, a);
    Put(majorDirection, m);
    *major = r1;
    *minor = r2;
}

// Null bonds and refused getters fall back to ZMR3_COINCIDENT, so the checks below for ZMR3_ANGLE
// or ZMR3_DISTANCE turn such a bond away.
int BondType(Bond* bond)
{
    ZMR3_d_type type = ZMR3_COINCIDENT;
    return bond && bond->GetType(type) ? type : ZMR3_COINCIDENT;
}

int FrustumGetDType(void* node) { return BondType(AsBond(node)); }

double FrustumGetDValue(void* node)
{
    double value = 0.0;
    if (Bond* bond = AsBond(node))
        bond->GetValue(value);
    return value;
}

// A plane is given only when the bond is both of angle type and a PlanarAngleBond that has a plane
// geometry; every other case answers null.
g_node* FrustumGetAnglePlane(void* node)
{
    Bond* bond = AsBond(node);
    PlanarAngleBond* angle = dynamic_cast<PlanarAngleBond*>(bond);
    if (BondType(bond) != ZMR3_ANGLE || !angle || !angle->GetPlaneGeom())
        return nullptr;
    return angle->GetPlaneGeom()->GetGNode();
}

// The geometry handle is resolved as well, so the bond reports the side for that one geometry;
// ZMR3_HALF_SPACE_NONE when the bond is not typed.
int FrustumGetHalfSpace(void* node, void* geometry)
{
    ZMR3_half_space side = ZMR3_HALF_SPACE_NONE;
    if (TypedBond* bond = AsTypedBond(node))
        bond->GetHalfSpaceForGeom(AsGeometry(geometry), side);
    return side;
}

// Minor radius only when the typed bond says so for this geometry; every other case, null or
// untyped bonds included, is taken as major radius.
int FrustumGetRadiusKind(void* node, void* geometry)
{
    TypedBond* bond = AsTypedBond(node);
    return bond && bond->GetEqualRadiusMinorRadiusForGeom(AsGeometry(geometry)) ? ZMR3_MINOR_RADIUS
                                                                                : ZMR3_MAJOR_RADIUS;
}

// 1 only when the getter succeeds and reports rigid.
int FrustumGetRigid(void* node)
{
    bool rigid = false;
    Bond* bond = AsBond(node);
    return bond && bond->GetRigid(rigid) && rigid ? 1 : 0;
}

// Three answers: 0 when the bond is not a directed distance, 1 when the direction was written into
// direction, and 2 when the direction comes from a third geometry, whose g_node is written to
// *geometry (null when there is none).
int FrustumGetDistanceDirection(void* node, double direction[3], g_node** geometry)
{
    Bond* bond = AsBond(node);
    DirectedDistanceBond* directed = bond ? bond->AsDirectedDistance() : nullptr;
    if (BondType(bond) != ZMR3_DISTANCE || !directed)
        return 0;
    if (directed->GetDirection(direction))
        return 1;
    GeometryBase* third = directed->GetDirectionGeom();
    *geometry = third ? third->GetGNode() : nullptr;
    return 2;
}

// When there is no geometry or the kernel refuses, none of the six outputs is written.
void FrustumGetSurfaceParameters(int* uPeriodic, double* uLow, double* uHigh, int* vPeriodic,
                                 double* vLow, double* vHigh, void* node)
{
    GeometryBase* g = AsGeometry(node);
    double uRange[2], vRange[2];
    bool uCycles = false, vCycles = false;
    if (!g || !GetSurfaceParameters(g->GetFrustumGeomTag(), uRange, &uCycles, vRange, &vCycles))
        return;
    *uLow = uRange[0];
    *uHigh = uRange[1];
    *uPeriodic = uCycles ? 1 : 0;
    *vLow = vRange[0];
    *vHigh = vRange[1];
    *vPeriodic = vCycles ? 1 : 0;
}

// The kernel fills six vectors. By the copies below they are the point, du, duu, dv, duv and dvv,
// in that order. A null output pointer is skipped, and the function returns before writing
// anything when the kernel refuses.
void FrustumEvaluateSurface(double* p, double* du, double* dv, double* duu, double* duv,
                            double* dvv, void* node, double u, double v)
{
    GeometryBase* g = AsGeometry(node);
    double vectors[6][3];
    if (!g || !EvaluateSurface(g->GetFrustumGeomTag(), u, v, vectors))
        return;
    auto copy = [&vectors](double* out, int index) {
        if (out)
            for (int i = 0; i < 3; ++i)
                out[i] = vectors[index][i];
    };
    // Only the point is carried through the geometry's transform, in place in vectors[0], so it
    // must be transformed before it is copied.
    if (p) {
        g->GetXform()->TransformPoint(vectors[0]);
        copy(p, 0);
    }
    // The derivatives stay in the body's own frame, as the kernel gives them.
    copy(du, 1);
    copy(dv, 3);
    copy(duu, 2);
    copy(duv, 4);
    copy(dvv, 5);
}

// ---- JUN ----

void FrustumGetRelativeTransform(double out[4][4], void* node)
{
    // Only an RTNode answers; for any other node the caller's matrix is left as it was.
    if (RTNode* rt = dynamic_cast<RTNode*>(static_cast<Node*>(node)))
        rt->GetXform().Get4x4(out);
}

// The step count is signed by the order of the two geometries. If the constraint's steps are 3,
// the pair (geometry 0, geometry 1) gives 3 and (geometry 1, geometry 0) gives -3. Any pair that
// does not match gives 0, as does a bond that is not a PatternConstraint.
int FrustumGetPatternSteps(void* node, void* a, void* b)
{
    PatternConstraint* constraint = dynamic_cast<PatternConstraint*>(AsBond(node));
    if (!constraint)
        return 0;
    GeometryBase* first = constraint->GetGeom(0);
    GeometryBase* second = constraint->GetGeom(1);
    if (first == AsGeometry(a) && second == AsGeometry(b))
        return constraint->GetSteps();
    if (first == AsGeometry(b) && second == AsGeometry(a))
        return -constraint->GetSteps();
    return 0;
}

int FrustumGetRTConstraintFlag(void* node)
{
    RTConstraint* constraint = dynamic_cast<RTConstraint*>(AsBond(node));
    return constraint && constraint->GetFlag() ? 1 : 0;
}

// The start value is written only for a PatternNode; the result is 1 either way.
int FrustumGetPatternValue(double* out, void* node)
{
    if (PatternNode* pattern = dynamic_cast<PatternNode*>(static_cast<Node*>(node)))
        *out = pattern->GetStartValue();
    return 1;
}

// ---- KEV ----

int FrustumRegenerateProceduralObject(void* node)
{
    // A node that is no procedural object is reported as regenerated, so the feature manager goes
    // on with it.
    SolverProceduralObject* object =
        dynamic_cast<SolverProceduralObject*>(static_cast<Node*>(node));
    if (!object)
        return KEV_REGENERATED;
    const int regenerated = object->Regenerate();
    // What the geometries read before may have changed in the kernel.
    NodeStore* solver = object->GetSolver();
    // When the owning store is in the middle of a kernel reading, that reading is started again so
    // later reads see the regenerated state.
    if (solver && solver->GetKernelReading() != 0)
        solver->BeginKernelReading();
    return regenerated;
}

template <class Table>
void SetEntry(Table& table, int index, ZMR3_frustum_fn f)
{
    table.entries[index] = f;
}

}  // namespace

// The table is first filled with the dimension system's current entries, so every index not set
// below keeps the entry it already had. Only the entries that read nodes are wrapped in
// TimedCallback; the fixed answers are set unwrapped. The Solver constructor calls this before it
// sets up any journal.
void Solver::RegisterZMRFrustum()
{
    ZMR3_dimension_system* system = GetManager()->dimension_system();
    ZMR3_frustum_functions table;
    system->enquire_frustum_functions(&table);
    // Assigns one callback to every index in the list, so several entries can share one reader.
    auto put = [&table](std::initializer_list<int> entries, ZMR3_frustum_fn f) {
        for (int e : entries)
            SetEntry(table, e, f);
    };
    put({0}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetGeomType>::Call));
    put({1, 2, 4, 8, 9, 12},
        ZMR3_frustum_entry(&TimedCallback<&FrustumGetPoint<&GeometryBase::GetLocation>>::Call));
    put({3}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetDir<&GeometryBase::GetDirection>>::Call));
    put({5, 10}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetDir<&GeometryBase::GetAxis>>::Call));
    put({6, 11, 13}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetRadius>::Call));
    put({7}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetDir<&GeometryBase::GetNormal>>::Call));
    put({14}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetConeData>::Call));
    put({15}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetTorusData>::Call));
    put({16}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetEllipseData>::Call));
    put({18}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetDType>::Call));
    put({19}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetDValue>::Call));
    put({21}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetAnglePlane>::Call));
    put({22, 25}, ZMR3_frustum_entry(&FrustumReturnZero));
    put({24}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetHalfSpace>::Call));
    put({26}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetRadiusKind>::Call));
    put({27, 34, 38, 39, 40, 41, 42, 43, 60, 61, 68, 71, 76, 77},
        ZMR3_frustum_entry(&FrustumDoNothing));
    put({29}, ZMR3_frustum_entry(&FrustumReturnThree));
    put({33}, ZMR3_frustum_entry(&FrustumZeroTwoDoubles));
    put({36}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetRigid>::Call));
    put({37}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetDistanceDirection>::Call));
    put({57}, ZMR3_frustum_entry(&TimedCallback<&FrustumGetSurfaceParameters>::Call));
    put({58}, ZMR3_frustum_entry(&TimedCallback<&FrustumEvaluateSurface>::Call));
    put({59}, ZMR3_frustum_entry(&FrustumZeroTwoInts));
    system->register_frustum_functions(&table);
}

// The same read, overwrite and register order for the extended system, with only the four pattern
// and relative-transform entries replaced.
void Solver::RegisterJUNFrustum()
{
    JUN_extended_dimension_system* system = GetManager()->extended_dimension_system();
    JUN_frustum_functions table;
    system->enquire_frustum_functions(&table);
    SetEntry(table, JUN_FR_RELATIVE_TRANSFORM,
             ZMR3_frustum_entry(&TimedCallback<&FrustumGetRelativeTransform>::Call));
    SetEntry(table, JUN_FR_PATTERN_STEPS,
             ZMR3_frustum_entry(&TimedCallback<&FrustumGetPatternSteps>::Call));
    SetEntry(table, JUN_FR_RT_CONSTRAINT_FLAG,
             ZMR3_frustum_entry(&TimedCallback<&FrustumGetRTConstraintFlag>::Call));
    SetEntry(table, JUN_FR_PATTERN_VALUE,
             ZMR3_frustum_entry(&TimedCallback<&FrustumGetPatternValue>::Call));
    system->register_frustum_functions(&table);
}

// Same order for the procedural feature manager: regeneration goes to the Solver's objects, and
// the reserved entry answers zero through a timed wrapper.
void Solver::RegisterKEVFrustum()
{
    KEV_procedural_feature_manager* manager = GetManager()->procedural_feature_manager();
    KEV_frustum_functions table;
    manager->enquire_frustum_functions(&table);
    SetEntry(table, KEV_FR_REGENERATE,
             ZMR3_frustum_entry(&TimedCallback<&FrustumRegenerateProceduralObject>::Call));
    SetEntry(table, KEV_FR_RESERVED, ZMR3_frustum_entry(&TimedCallback<&FrustumReturnZero>::Call));
    manager->register_frustum_functions(&table);
}

}  // namespace QEL
