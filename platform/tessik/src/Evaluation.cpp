// One evaluation: read the model through the callbacks, build the unknowns and
// equations, solve each connected component, regenerate procedural features, answer.
#include "ComponentSolver.h"
#include "Engine.h"
#include "TestHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <numeric>
#include <set>
#include <unordered_map>
#include <utility>

namespace tessik {

namespace {

template <class F>
F Entry(const ZMR3_frustum_fn* entries, int index)
{
    return reinterpret_cast<F>(entries[index]);
}

Mat3 Skew(const Vec3& v)
{
    Mat3 m;
    m << 0, -v.z(), v.y(), v.z(), 0, -v.x(), -v.y(), v.x(), 0;
    return m;
}

Eigen::Matrix<double, 3, 2> Across(const Vec3& d)
{
    Vec3 a = std::abs(d.x()) < 0.9 ? Vec3::UnitX() : Vec3::UnitY();
    Vec3 e1 = d.cross(a).normalized();
    Vec3 e2 = d.cross(e1);
    Eigen::Matrix<double, 3, 2> m;
    m << e1, e2;
    return m;
}

Rigid FromMatrix(const double m[4][4])
{
    Rigid r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.R(i, j) = m[i][j];
        r.t[i] = m[i][3];
    }
    return r;
}

void ToMatrix(const Rigid& r, double m[4][4])
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = r.R(i, j);
        m[i][3] = r.t[i];
    }
    m[3][0] = m[3][1] = m[3][2] = 0.0;
    m[3][3] = 1.0;
}

bool IsRotation(const Mat3& R)
{
    return R.allFinite() && (R * R.transpose() - Mat3::Identity()).norm() < 1e-9 &&
           R.determinant() > 0.0;
}

double TurnOf(const Mat3& R) { return std::abs(Eigen::AngleAxisd(R).angle()); }

enum class UnitKind { Loose, Body, Relative, Pattern };

struct Unit {
    UnitKind kind = UnitKind::Loose;
    NodeRecord* node = nullptr;
    bool fixed = false;
    bool bad = false;
    bool regenerationFailed = false;
    int offset = 0;
    int nT = 0, nW = 0, nS = 0;
    // The motion last made from the unit's unknowns, with the unknowns it was made from: the
    // slopes are taken one unknown at a time, and every other unit a block reads stands where
    // it was, so its motion is taken back rather than made again. Forgotten when laid out.
    // Next to the counts it is checked by, as the walks over every unit take it back most.
    mutable bool motionKnown = false;
    mutable double motionFrom[6] = {};
    mutable Rigid motion;
    // At most three columns each: held in place, so a unit costs no allocation of its own.
    Eigen::Matrix<double, 3, Eigen::Dynamic, 0, 3, 3> T, W;
    Vec3 centre = Vec3::Zero();
    Rigid start;          // relative-transform nodes: the starting absolute transform
    double value0 = 0.0;  // pattern nodes
    const Geom* shapeOf = nullptr;
    std::vector<int> members;
    // The geometry of a loose unit read apart: such a unit keeps its one geometry here rather
    // than in a list of its own, as there may be very many of them.
    int apartMember = -1;
    int Dofs() const { return nT + nW + nS; }
    bool Moves() const { return !fixed && !bad && Dofs() > 0; }
};

// Whether the solve left every unknown of the unit at zero: the unit then stands exactly
// where it started, which is what most geometry outside any bond does.
bool Untouched(const Unit& u, const Eigen::VectorXd& x)
{
    for (int i = 0; i < u.Dofs(); ++i)
        if (x[u.offset + i] != 0.0)
            return false;
    return true;
}

struct EvalGeom {
    NodeRecord* node = nullptr;
    // What the geometry's unit is chosen by, taken from the node while it is read: the node
    // is not visited again for it.
    const NodeRecord* set = nullptr;
    const NodeRecord* feature = nullptr;  // its own, else that of the geometry it copies
    bool fixed = false;
    Geom start;
    Geom held;
    bool isHeld = false;
    bool bad = false;
    // -1 for geometry read apart while no lookup has named any: nothing moves it, so it has no
    // unit or unknowns, and a failed regeneration is kept here instead.
    int unit = -1;
    bool regenerationFailed = false;
};

struct Constraint {
    NodeRecord* owner = nullptr;  // null for drag targets and held nodes
    int index = 0;                // its place in the evaluation's list
    bool drag = false;
    bool reached = false;  // in the list of what a solve again has reached
    int status = 0;        // a status settled while building (unsupported, bad input)
    EquationBlock hard, soft;
    bool hasHard = false, hasSoft = false;
    std::vector<int> units;
    std::vector<int> geoms;           // geometries whose status follows this constraint
    std::function<double()> measure;  // for a value node
    // Its equations read only the directions of its geometries, so only the turns of their
    // units (a parallel or perpendicular).
    bool directionOnly = false;
    // ZMR3_COINCIDENT, ZMR3_PARALLEL or ZMR3_PERPENDICULAR for such a constraint between two
    // planes with no value, else 0: what the families of such constraints say is found from
    // these alone.
    int planePair = 0;
    // Implied by the others of the problem being solved, so left out of it (MarkImplied).
    bool implied = false;
    bool hardMet = true, softMet = true;
};

}  // namespace

struct Evaluation {
    explicit Evaluation(Engine& engine) : engine(engine) {}

    Engine& engine;
    std::vector<EvalGeom> geoms;
    std::unordered_map<const NodeRecord*, int> geomOf;  // the geometries before firstApart
    // Geometries from firstApart on are read apart; they are looked up only through a callback
    // that names one (a distance's direction, an angle's plane), so their table is made once
    // such a lookup first misses the other.
    size_t firstApart = 0;
    std::unordered_map<const NodeRecord*, int> apartOf;
    bool apartOfMade = false;
    std::vector<Unit> units;
    std::unordered_map<const NodeRecord*, int> unitOf;  // set, feature, RT and pattern nodes
    std::vector<std::unique_ptr<Constraint>> constraints;
    Eigen::VectorXd x;
    std::vector<double> fdStep;
    double modelScale = 1.0;
    // Planes are read through their points nearest it (NearAnchor).
    Vec3 anchor = Vec3::Zero();
    // The mean of the geometries' locations: loose planes turn about their points nearest it.
    Vec3 middle = Vec3::Zero();
    std::vector<char> componentFailed;  // per unit: its component was reverted
    BlockValues judged;                 // room for judging blocks one after another
    int iterations = 0;
    int components = 0;

    // ---- kept for the next evaluation ----
    // What an evaluation keeps when the application's answers stand: the nodes it was asked to
    // drag or hold (the reading depends on them), the constraints of the nodes themselves (the
    // drag and hold targets follow them), and the status each was built with.
    std::vector<const NodeRecord*> requested;
    size_t baseConstraints = 0;
    std::vector<int> built;
    // The connected parts of the nodes' own constraints. A drag or hold target names one unit,
    // so it never joins two parts: each evaluation solves the parts its targets fall in, and
    // every other part stands as it was solved without them, which is kept.
    struct Part {
        std::vector<int> units;                // moving units, ascending
        std::vector<Constraint*> constraints;  // those with equations, in order
        bool counted = false;                  // has constraints: a component of its own
        ComponentProblem problem;              // made when first solved; blocks per evaluation
        bool made = false;
        StartState atStart;     // of the part's own constraints, which lead its problem's blocks
        bool holdsFree = true;  // the unknowns and constraints hold the part's undriven outcome
        bool known = false;     // that outcome is kept below
        std::vector<double> x;
        std::vector<char> met;  // hard and soft, per constraint
        std::vector<int> status;
        char failed = 0;
        // What a drag of a few of its units reaches (see Reach), found when first driven.
        bool studied = false;
        // Per constraint, local: it holds where the part starts.
        std::vector<char> metAtStart;
        // The units of the constraints that do not hold where the part starts, ascending: every
        // solve of the part must move them as it moves what it drags.
        std::vector<int> unmetUnits;
        std::vector<char> turnsHeld;             // per unit: its turns are held (see Study)
        std::vector<std::vector<int>> touching;  // per unit: its constraints
        struct Reach {
            std::vector<int> units;                // ascending
            std::vector<Constraint*> constraints;  // those on them, in order
            ComponentProblem problem;
            bool made = false;
            StartState atStart;  // of the reach's constraints, which lead its problem's blocks
        };
        std::map<std::vector<int>, Reach> reaches;  // by the driven units
        // The unknowns the last solve may have left other than zero, and their units; all
        // when it solved the whole part.
        std::vector<int> moved;
        std::vector<int> movedUnits;
        bool movedAll = true;
        // The constraints whose state the last solve may have left other than met with no
        // status of its own; all when it solved the whole part.
        std::vector<Constraint*> judged;
        bool judgedAll = true;
        bool failedUnits = true;  // a unit of the part may have its component reverted
    };
    std::vector<Part> parts;
    std::vector<int> partOf;  // per unit: its part, -1 for a unit that does not move
    bool partsMade = false;
    std::vector<int> columns;
    std::vector<int> lastDriven;  // the parts the last evaluation's targets fell in

    // ---- what a solve again reached ----
    // A solve again changes the unknowns, failures and constraint states of what it reaches
    // alone, and every other answer stands as the last evaluation gave it: the answers are then
    // written for what it reached only (answerReached).
    bool answerReached = false;
    std::vector<char> unitReached;  // per unit
    std::vector<int> reachedUnits;
    std::vector<Constraint*> reachedConstraints;
    std::vector<int> reachedGeoms;  // geometries of the targets given up
    std::vector<char> geomSeen;     // per geometry, room for gathering them once
    // Per geometry: the constraints whose status marks it, ascending; the first one gives its
    // status (see MarkOf).
    std::vector<std::vector<int>> marksOf;
    // Per unit: the constraints on it whose value a v-node measures.
    std::unordered_map<int, std::vector<Constraint*>> measuredOn;
    bool measuredOnMade = false;

    void ReachUnit(int ui)
    {
        if (unitReached[static_cast<size_t>(ui)])
            return;
        unitReached[static_cast<size_t>(ui)] = 1;
        reachedUnits.push_back(ui);
    }
    void ReachConstraint(Constraint* c)
    {
        if (c->reached)
            return;
        c->reached = true;
        reachedConstraints.push_back(c);
    }
    void ReachPart(const Part& part)
    {
        for (int ui : part.units)
            ReachUnit(ui);
        for (Constraint* c : part.constraints)
            ReachConstraint(c);
    }
    void ForgetReached()
    {
        for (int ui : reachedUnits)
            unitReached[static_cast<size_t>(ui)] = 0;
        reachedUnits.clear();
        for (Constraint* c : reachedConstraints)
            c->reached = false;
        reachedConstraints.clear();
        reachedGeoms.clear();
    }

    // ---- state from the unknowns ----
    Rigid Motion(int ui) const
    {
        const Unit& u = units[static_cast<size_t>(ui)];
        if (u.Dofs() == 0 || u.bad)
            return Rigid();
        // Compared bit for bit: the motion is then exactly the one made before. A move alone
        // keeps the turn, whose rotation costs the most.
        const double* from = x.data() + u.offset;
        const size_t moveBytes = sizeof(double) * static_cast<size_t>(u.nT);
        const size_t turnBytes = sizeof(double) * static_cast<size_t>(u.nW);
        const bool sameTurn =
            u.motionKnown && std::memcmp(u.motionFrom + u.nT, from + u.nT, turnBytes) == 0;
        if (sameTurn && std::memcmp(u.motionFrom, from, moveBytes) == 0)
            return u.motion;
        Vec3 t = Vec3::Zero();
        for (int i = 0; i < u.nT; ++i)
            t += u.T.col(i) * x[u.offset + i];
        Rigid& m = u.motion;
        if (!sameTurn) {
            Vec3 w = Vec3::Zero();
            for (int i = 0; i < u.nW; ++i)
                w += u.W.col(i) * x[u.offset + u.nT + i];
            m.R = RotationOf(w);
        }
        m.t = u.centre + t - m.R * u.centre;
        std::memcpy(u.motionFrom, from, moveBytes + turnBytes);
        u.motionKnown = true;
        return m;
    }

    Rigid Absolute(int ui) const
    {
        const Unit& u = units[static_cast<size_t>(ui)];
        Rigid change = Motion(ui);
        // The turn and move act on the absolute transform itself.
        Rigid out;
        out.R = change.R * u.start.R;
        out.t = u.start.t + (change.t + change.R * u.centre - u.centre);
        return out;
    }

    double PatternValue(int ui) const
    {
        const Unit& u = units[static_cast<size_t>(ui)];
        return u.value0 + (u.Dofs() > 0 ? x[u.offset] : 0.0);
    }

    Geom Current(int gi) const
    {
        const EvalGeom& e = geoms[static_cast<size_t>(gi)];
        if (e.isHeld)
            return e.held;
        const Unit& u = units[static_cast<size_t>(e.unit)];
        Geom g = Transformed(e.start, Motion(e.unit));
        if (u.kind == UnitKind::Loose && u.nS > 0) {
            const int s = u.offset + u.nT + u.nW;
            if (g.type == ZMR3_G_CONE) {
                g.half += x[s];
            } else {
                g.r1 += x[s];
                if (u.nS > 1)
                    g.r2 += x[s + 1];
            }
        }
        return g;
    }

    // ---- building ----
    int AddUnit(UnitKind kind, NodeRecord* node)
    {
        return AddUnit(kind, node, node != nullptr && node->fixed);
    }

    int AddUnit(UnitKind kind, NodeRecord* node, bool fixed)
    {
        Unit u;
        u.kind = kind;
        u.node = node;
        u.fixed = fixed;
        units.push_back(u);
        const int index = static_cast<int>(units.size()) - 1;
        if (node != nullptr && kind != UnitKind::Loose)
            unitOf[node] = index;
        return index;
    }

    // requested: the nodes the evaluation's drags and holds name, in ascending order.
    void ReadNodes(const std::vector<const NodeRecord*>& requested)
    {
        geoms.reserve(engine.Nodes().size());
        units.reserve(engine.Nodes().size());
        geomOf.reserve(engine.Nodes().size());
        // Geometry that nothing refers to, in no set or feature and named by no request, is
        // read like any other but taken last, and has no unit until a lookup names it: the
        // solve then walks the geometry it moves without stepping over the rest, which an
        // application may hold in great numbers.
        std::vector<EvalGeom> apart;
        auto standsApart = [&requested](const NodeRecord* node) {
            return node->referrers == 0 && node->set == nullptr && node->feature == nullptr &&
                   node->original == nullptr && !node->procedural &&
                   !std::binary_search(requested.begin(), requested.end(), node);
        };
        for (auto& owned : engine.Nodes()) {
            NodeRecord* node = owned.get();
            if (!node->alive)
                continue;
            if (node->kind == NodeKind::Geometry) {
                const ZMR3_frustum_functions& zmr = engine.TableOf(node);
                auto typeOf = Entry<ZMR3_int_of_node_fn>(zmr.entries, ZMR3_FR_GEOM_TYPE);
                const int type = typeOf ? typeOf(node->app) : -1;
                if (type == ZMR3_G_SET) {
                    AddUnit(UnitKind::Body, node);
                    continue;
                }
                EvalGeom e;
                e.node = node;
                e.set = node->set;
                e.feature = node->feature;
                if (e.feature == nullptr && node->original != nullptr)
                    e.feature = node->original->feature;
                e.fixed = node->fixed;
                e.start = ReadGeometry(zmr, node->app, type);
                e.bad = !IsUsable(e.start);
                if (standsApart(node))
                    apart.push_back(e);
                else
                    geoms.push_back(e);
            } else if (node->kind == NodeKind::Feature) {
                AddUnit(UnitKind::Body, node);
            } else if (node->kind == NodeKind::RelativeTransform) {
                const int ui = AddUnit(UnitKind::Relative, node);
                double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
                if (auto f = reinterpret_cast<JUN_relative_transform_fn>(
                        engine.JunTable().entries[JUN_FR_RELATIVE_TRANSFORM]))
                    f(m, node->app);
                units[static_cast<size_t>(ui)].start = FromMatrix(m);
                units[static_cast<size_t>(ui)].bad =
                    !IsRotation(units[static_cast<size_t>(ui)].start.R) ||
                    !units[static_cast<size_t>(ui)].start.t.allFinite();
            } else if (node->kind == NodeKind::Pattern) {
                const int ui = AddUnit(UnitKind::Pattern, node);
                double value = 0.0;
                if (auto f = reinterpret_cast<JUN_pattern_value_fn>(
                        engine.JunTable().entries[JUN_FR_PATTERN_VALUE]))
                    f(&value, node->app);
                units[static_cast<size_t>(ui)].value0 = value;
                units[static_cast<size_t>(ui)].bad = !std::isfinite(value);
            }
        }
        firstApart = geoms.size();
        geoms.insert(geoms.end(), apart.begin(), apart.end());
        for (size_t gi = 0; gi < firstApart; ++gi)
            geomOf[geoms[gi].node] = static_cast<int>(gi);
        // Each geometry joins its set, else its procedural feature, else stands alone.
        for (size_t gi = 0; gi < firstApart; ++gi) {
            EvalGeom& e = geoms[gi];
            int ui = -1;
            if (e.set != nullptr && unitOf.count(e.set))
                ui = unitOf[e.set];
            else if (e.feature != nullptr && unitOf.count(e.feature))
                ui = unitOf[e.feature];
            if (ui < 0) {
                ui = AddUnit(UnitKind::Loose, e.node, e.fixed);
                units[static_cast<size_t>(ui)].bad = e.bad;
            } else {
                Unit& u = units[static_cast<size_t>(ui)];
                u.fixed = u.fixed || e.fixed;
                u.bad = u.bad || e.bad;
            }
            e.unit = ui;
            units[static_cast<size_t>(ui)].members.push_back(static_cast<int>(gi));
        }
        anchor = NearestToAll();
        for (EvalGeom& e : geoms)
            if (!e.bad)
                e.start = NearAnchor(e.start);
        int counted = 0;
        for (const EvalGeom& e : geoms) {
            if (e.bad)
                continue;
            modelScale = std::max(modelScale, e.start.p.cwiseAbs().maxCoeff());
            modelScale = std::max(modelScale, std::max(e.start.r1, e.start.r2));
            middle += e.start.p;
            ++counted;
        }
        if (counted > 0)
            middle /= counted;
    }

    // A plane may be told by any point of it, and parts designed elsewhere often tell their faces
    // by points thousands of the part's sizes away (the origin of the surface a face was cut
    // from). Every equation, weight and check would read the plane there: the rounding of its
    // residuals would grow with that distance, and a turn of its set would cost as though the set
    // were that large. A plane is read through its point nearest the anchor instead, a point among
    // the geometry that a few far points do not move. (An axis keeps its point: a distance to an
    // axis that is not parallel to its partner is measured there.)
    Geom NearAnchor(Geom g) const
    {
        if (g.type == ZMR3_G_PLANE)
            g.p = anchor - g.d * g.d.dot(anchor - g.p);
        return g;
    }

    // The point the least squares put nearest every plane, axis and centre of the usable
    // geometry, each told by where it lies only (a plane along its normal, an axis across it);
    // along a direction nothing tells, the median of their locations, which a few far points do
    // not move.
    Vec3 NearestToAll() const
    {
        Vec3 median = Vec3::Zero();
        std::vector<double> values;
        values.reserve(geoms.size());
        for (int axis = 0; axis < 3; ++axis) {
            values.clear();
            for (const EvalGeom& e : geoms)
                if (!e.bad)
                    values.push_back(e.start.p[axis]);
            if (values.empty())
                return median;
            const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
            std::nth_element(values.begin(), mid, values.end());
            median[axis] = *mid;
        }
        Mat3 a = Mat3::Zero();
        Vec3 b = Vec3::Zero();
        for (const EvalGeom& e : geoms) {
            if (e.bad)
                continue;
            const Geom& g = e.start;
            Mat3 tells = Mat3::Identity();
            if (g.type == ZMR3_G_PLANE)
                tells = g.d * g.d.transpose();
            else if (g.type == ZMR3_G_LINE || g.type == ZMR3_G_CYLINDER)
                tells -= g.d * g.d.transpose();
            a += tells;
            b += tells * (g.p - median);
        }
        // Directions told by less than a millionth of the geometry lean on the median.
        const double lean = 1e-6 * std::max(1.0, a.trace());
        a += lean * Mat3::Identity();
        const Vec3 off = a.ldlt().solve(b);
        return off.allFinite() ? Vec3(median + off) : median;
    }

    void LayOutUnknowns()
    {
        int offset = 0;
        for (Unit& u : units)
            LayOut(u, offset);
        x = Eigen::VectorXd::Zero(offset);
    }

    // Geometry apart is in no set or feature: each stands alone, in a loose unit of its own laid
    // out after all the others.
    void MakeApartUnits()
    {
        const int before = static_cast<int>(x.size());
        int offset = before;
        for (size_t gi = firstApart; gi < geoms.size(); ++gi) {
            EvalGeom& e = geoms[gi];
            Unit& u = units.emplace_back();
            u.node = e.node;
            u.fixed = e.fixed;
            u.bad = e.bad;
            u.apartMember = static_cast<int>(gi);
            e.unit = static_cast<int>(units.size()) - 1;
            LayOut(u, offset);
        }
        x.conservativeResize(offset);
        x.tail(offset - before).setZero();
    }

    // Places a unit's unknowns from offset on, and moves offset past them.
    void LayOut(Unit& u, int& offset)
    {
        u.motionKnown = false;
        u.offset = offset;
        if (u.bad) {
            u.fixed = true;
        }
        switch (u.kind) {
            case UnitKind::Loose: {
                const int first = u.members.empty() ? u.apartMember : u.members[0];
                const Geom& g = geoms[static_cast<size_t>(first)].start;
                // Any point of a plane may be given as its location, so a loose plane turns about
                // its point nearest the middle of the geometry instead: parallel planes turn about
                // one line square to them, so the distance between two of them changes by their
                // moves alone, never by turning both; and the point lies near the part, where a
                // turn moves the plane about as far as its cost says (about the origin, thousands
                // of units off, a turn by a hair would move it as far as a costlier move).
                u.centre =
                    g.type == ZMR3_G_PLANE ? Vec3(middle - g.d * g.d.dot(middle - g.p)) : g.p;
                u.shapeOf = &g;
                if (u.bad)
                    break;
                switch (g.type) {
                    case ZMR3_G_POINT:
                    case ZMR3_G_SPHERE:
                        u.T = Mat3::Identity();
                        break;
                    case ZMR3_G_LINE:
                    case ZMR3_G_CYLINDER:
                        u.T = Across(g.d);
                        u.W = Across(g.d);
                        break;
                    case ZMR3_G_PLANE:
                        u.T = g.d;
                        u.W = Across(g.d);
                        break;
                    case ZMR3_G_ELLIPSE:
                        u.T = Mat3::Identity();
                        u.W = Mat3::Identity();
                        break;
                    default:  // circle, cone, torus
                        u.T = Mat3::Identity();
                        u.W = Across(g.d);
                        break;
                }
                u.nT = static_cast<int>(u.T.cols());
                u.nW = static_cast<int>(u.W.cols());
                u.nS = ShapeCount(g.type);
                break;
            }
            case UnitKind::Body:
            case UnitKind::Relative: {
                u.T = Mat3::Identity();
                u.W = Mat3::Identity();
                u.nT = u.nW = 3;
                if (!u.members.empty()) {
                    Vec3 sum = Vec3::Zero();
                    for (int m : u.members)
                        sum += geoms[static_cast<size_t>(m)].start.p;
                    u.centre = sum / static_cast<double>(u.members.size());
                }
                if (u.kind == UnitKind::Relative)
                    u.centre = u.start.t;
                break;
            }
            case UnitKind::Pattern:
                u.nS = 1;
                break;
        }
        offset += u.Dofs();
        for (int i = 0; i < u.Dofs(); ++i) {
            const bool turn =
                (i >= u.nT && i < u.nT + u.nW) ||
                (u.kind == UnitKind::Pattern && u.node->patternType == JUN_PATTERN_ANGULAR) ||
                (u.kind == UnitKind::Loose && i >= u.nT + u.nW && u.shapeOf->type == ZMR3_G_CONE);
            fdStep.push_back(turn ? 1e-7 : 1e-7 * modelScale);
        }
    }

    // The weighting rule of the public header, as a metric on each unit's unknowns.
    Eigen::MatrixXd Metric(const Unit& u) const
    {
        const double size2 = engine.Size() * engine.Size();
        const int n = u.Dofs();
        Eigen::MatrixXd m = Eigen::MatrixXd::Zero(n, n);
        if (u.kind == UnitKind::Loose) {
            for (int i = 0; i < n; ++i) {
                const bool turn = (i >= u.nT && i < u.nT + u.nW) ||
                                  (i >= u.nT + u.nW && u.shapeOf->type == ZMR3_G_CONE);
                m(i, i) = turn ? size2 : 1.0;
            }
            return m;
        }
        if (u.kind == UnitKind::Pattern) {
            m(0, 0) = u.node->patternType == JUN_PATTERN_ANGULAR ? size2 : 1.0;
            return m;
        }
        if (u.kind == UnitKind::Relative || u.members.empty()) {
            m.diagonal() << 1, 1, 1, size2, size2, size2;
            return m;
        }
        for (int mi : u.members) {
            const Geom& g = geoms[static_cast<size_t>(mi)].start;
            Eigen::Matrix<double, 3, 6> ap;
            ap << Mat3::Identity(), -Skew(g.p - u.centre);
            Mat3 proj = Mat3::Identity();
            if (g.type == ZMR3_G_PLANE)
                proj = g.d * g.d.transpose();
            else if (g.type == ZMR3_G_LINE || g.type == ZMR3_G_CYLINDER)
                proj -= g.d * g.d.transpose();
            m += ap.transpose() * proj * ap;
            if (HasDirection(g.type)) {
                Eigen::Matrix<double, 3, 6> ad;
                ad << Mat3::Zero(), -Skew(g.d);
                m += size2 * ad.transpose() * ad;
            }
        }
        // Directions that move no member (a set of one plane sliding in itself) would cost
        // nothing; they are made as dear as the dearest direction, so they do not move.
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(m);
        Eigen::VectorXd values = eig.eigenvalues();
        const double top = std::max(values.maxCoeff(), 1.0);
        for (Eigen::Index i = 0; i < values.size(); ++i)
            if (values[i] < 1e-10 * top)
                values[i] = top;
        return eig.eigenvectors() * values.asDiagonal() * eig.eigenvectors().transpose();
    }

    // ---- constraints ----
    int UsableGeom(const NodeRecord* node)
    {
        auto it = geomOf.find(node);
        if (it == geomOf.end()) {
            if (!apartOfMade) {
                apartOf.reserve(geoms.size() - firstApart);
                for (size_t gi = firstApart; gi < geoms.size(); ++gi)
                    apartOf[geoms[gi].node] = static_cast<int>(gi);
                apartOfMade = true;
            }
            it = apartOf.find(node);
            if (it == apartOf.end())
                return -1;
            if (geoms[static_cast<size_t>(it->second)].unit < 0)
                MakeApartUnits();
        }
        return geoms[static_cast<size_t>(it->second)].bad ? -2 : it->second;
    }

    void Finish(Constraint& c)
    {
        c.units.reserve(c.units.size() + c.geoms.size());
        for (int gi : c.geoms)
            c.units.push_back(geoms[static_cast<size_t>(gi)].unit);
        std::sort(c.units.begin(), c.units.end());
        c.units.erase(std::unique(c.units.begin(), c.units.end()), c.units.end());
        std::vector<int> dofs;
        std::size_t count = 0;
        for (int ui : c.units)
            count += static_cast<std::size_t>(units[static_cast<size_t>(ui)].Dofs());
        dofs.reserve(count);
        for (int ui : c.units) {
            const Unit& u = units[static_cast<size_t>(ui)];
            for (int i = 0; i < u.Dofs(); ++i)
                dofs.push_back(u.offset + i);
        }
        // Only a block with equations is ever solved or judged: the others need no list.
        if (c.hasHard && c.hasSoft)
            c.hard.dofs = dofs;
        else if (c.hasHard)
            c.hard.dofs = std::move(dofs);
        if (c.hasSoft)
            c.soft.dofs = std::move(dofs);
        c.soft.soft = true;
    }

    Constraint& NewConstraint(NodeRecord* owner)
    {
        constraints.push_back(std::make_unique<Constraint>());
        constraints.back()->owner = owner;
        constraints.back()->index = static_cast<int>(constraints.size()) - 1;
        return *constraints.back();
    }

    // Geometry indices of a node list, or a failure status.
    int Collect(NodeRecord* const* nodes, int count, std::vector<int>& out)
    {
        out.reserve(out.size() + static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int gi = UsableGeom(nodes[i]);
            if (gi == -2)
                return ZMR3_D_STATUS_BAD_GEOMETRY;
            if (gi < 0)
                return ZMR3_D_STATUS_UNSUPPORTED;
            out.push_back(gi);
        }
        return 0;
    }

    // The geometries a dimension's equations read, at most three: held by value, so that the
    // equations carry no list of their own.
    struct GeomIndices {
        int index[3] = {-1, -1, -1};
        size_t count = 0;
    };

    static GeomIndices IndicesOf(const Constraint& c)
    {
        GeomIndices gs;
        gs.count = std::min<size_t>(c.geoms.size(), 3);
        for (size_t i = 0; i < gs.count; ++i)
            gs.index[i] = c.geoms[i];
        return gs;
    }

    void CurrentOf(const GeomIndices& gs, Geom* current) const
    {
        for (size_t i = 0; i < gs.count; ++i)
            current[i] = Current(gs.index[i]);
    }

    // How a dimension's value enters its equations: the measure less the value, as a length,
    // an angle, or an angle taken the shorter way round.
    enum class ValueKind { None, Length, Angle, Wrapped };

    static void ValueEquation(ValueKind kind, const GeomMeasure& measure, double v, const Geom* g,
                              Sink& k)
    {
        switch (kind) {
            case ValueKind::None:
                break;
            case ValueKind::Length:
                k.Len(measure(g) - v);
                break;
            case ValueKind::Angle:
                k.Ang(measure(g) - v);
                break;
            case ValueKind::Wrapped:
                k.Ang(std::remainder(measure(g) - v, 2 * M_PI));
                break;
        }
    }

    // The hard block holds the structure and, for a rigid dimension, the value; the soft block
    // the value of a dimension that is not rigid.
    void SetEquations(Constraint& c, GeomEquations structure, ValueKind kind, GeomMeasure measure,
                      double v, bool rigid)
    {
        const GeomIndices gs = IndicesOf(c);
        const ValueKind hardKind = rigid ? kind : ValueKind::None;
        if (structure || hardKind != ValueKind::None) {
            c.hasHard = true;
            if (hardKind == ValueKind::None)
                c.hard.evaluate = [this, gs, structure = std::move(structure)](
                                      std::vector<double>& values, std::vector<char>& a) {
                    Geom current[3];
                    CurrentOf(gs, current);
                    Sink sink(values, a);
                    structure(current, sink);
                };
            else
                c.hard.evaluate = [this, gs, structure = std::move(structure), hardKind,
                                   measure = std::move(measure),
                                   v](std::vector<double>& values, std::vector<char>& a) {
                    Geom current[3];
                    CurrentOf(gs, current);
                    Sink sink(values, a);
                    if (structure)
                        structure(current, sink);
                    ValueEquation(hardKind, measure, v, current, sink);
                };
        }
        if (!rigid && kind != ValueKind::None) {
            c.hasSoft = true;
            c.soft.evaluate = [this, gs, kind, measure = std::move(measure), v](
                                  std::vector<double>& values, std::vector<char>& a) {
                Geom current[3];
                CurrentOf(gs, current);
                Sink sink(values, a);
                ValueEquation(kind, measure, v, current, sink);
            };
        }
    }

    void AddTypedDimension(NodeRecord* d)
    {
        Constraint& c = NewConstraint(d);
        const ZMR3_frustum_fn* t = engine.TableOf(d).entries;
        auto typeFn = Entry<ZMR3_int_of_node_fn>(t, ZMR3_FR_D_TYPE);
        auto valueFn = Entry<ZMR3_double_of_node_fn>(t, ZMR3_FR_D_VALUE);
        auto rigidFn = Entry<ZMR3_int_of_node_fn>(t, ZMR3_FR_RIGID);
        DimensionSpec spec;
        spec.type = typeFn ? typeFn(d->app) : ZMR3_COINCIDENT;
        spec.value = valueFn ? valueFn(d->app) : 0.0;
        const bool rigid = rigidFn ? rigidFn(d->app) != 0 : true;
        const bool measuring = d->valueNode != nullptr && d->valueNode->alive;

        NodeRecord* nodes[3] = {d->geoms[0], d->geoms[1], d->geoms[2]};
        int count = d->geomCount;
        if (d->kind == NodeKind::Radius) {
            count = 1;
        } else if (count == 2 && spec.type == ZMR3_DISTANCE) {
            double dir[3] = {0, 0, 0};
            g_node* node = nullptr;
            auto f = Entry<ZMR3_distance_direction_fn>(t, ZMR3_FR_DISTANCE_DIRECTION);
            const int kind = f ? f(d->app, dir, &node) : 0;
            if (kind == 1) {
                spec.fixedDirection = true;
                spec.direction = Vec3(dir[0], dir[1], dir[2]);
                if (spec.direction.norm() < 1e-300 || !spec.direction.allFinite()) {
                    c.status = ZMR3_D_STATUS_BAD_GEOMETRY;
                    return;
                }
            } else if (kind == 2) {
                NodeRecord* g = engine.LiveGNode(node);
                if (g == nullptr) {
                    c.status = ZMR3_D_STATUS_UNSUPPORTED;
                    return;
                }
                spec.directionGeom = true;
                nodes[2] = g;
                count = 3;
            }
        } else if (count == 2 && spec.type == ZMR3_ANGLE) {
            auto f = Entry<ZMR3_g_node_of_bond_fn>(t, ZMR3_FR_ANGLE_PLANE);
            if (NodeRecord* plane = f ? engine.LiveGNode(f(d->app)) : nullptr) {
                spec.anglePlane = true;
                nodes[2] = plane;
                count = 3;
            }
        }
        spec.count = count;
        if (int status = Collect(nodes, count, c.geoms)) {
            c.status = status;
            return;
        }
        if ((spec.directionGeom || spec.anglePlane) &&
            !HasDirection(geoms[static_cast<size_t>(c.geoms[2])].start.type)) {
            c.status = ZMR3_D_STATUS_UNSUPPORTED;
            return;
        }
        if (auto f = Entry<ZMR3_int_of_bond_and_geom_fn>(t, ZMR3_FR_HALF_SPACE))
            for (int i = 0; i < std::min(count, 2); ++i)
                spec.halfSpace[i] = f(d->app, nodes[i]->app);
        if (spec.type == ZMR3_EQUAL_RADIUS)
            if (auto f = Entry<ZMR3_int_of_bond_and_geom_fn>(t, ZMR3_FR_RADIUS_KIND))
                for (int i = 0; i < std::min(count, 2); ++i)
                    spec.radiusKind[i] = f(d->app, nodes[i]->app);

        Geom start[3];
        for (int i = 0; i < count; ++i)
            start[i] = geoms[static_cast<size_t>(c.geoms[static_cast<size_t>(i)])].start;
        DimensionEquations eq = BuildDimension(spec, start);
        if (!eq.supported) {
            c.status = ZMR3_D_STATUS_UNSUPPORTED;
            return;
        }
        if (eq.measure && !measuring && !std::isfinite(spec.value)) {
            c.status = ZMR3_D_STATUS_BAD_VALUE;
            return;
        }
        if (eq.measure && !measuring && !eq.angular && !eq.signedValue && spec.value < 0.0) {
            c.status = ZMR3_D_STATUS_BAD_VALUE;
            return;
        }
        if (spec.type == ZMR3_HALF_ANGLE && !measuring &&
            (spec.value <= 0.0 || spec.value >= M_PI / 2)) {
            c.status = ZMR3_D_STATUS_BAD_VALUE;
            return;
        }
        ValueKind kind = ValueKind::None;
        if (eq.measure && !measuring)
            kind = eq.wrapped   ? ValueKind::Wrapped
                   : eq.angular ? ValueKind::Angle
                                : ValueKind::Length;
        if (measuring && eq.measure) {
            const GeomIndices gs = IndicesOf(c);
            c.measure = [this, gs, measure = eq.measure]() {
                Geom current[3];
                CurrentOf(gs, current);
                return measure(current);
            };
        }
        c.directionOnly = (spec.type == ZMR3_PARALLEL || spec.type == ZMR3_PERPENDICULAR) &&
                          count == 2 && kind == ValueKind::None;
        if ((c.directionOnly || (spec.type == ZMR3_COINCIDENT && count == 2 && !eq.measure)) &&
            start[0].type == ZMR3_G_PLANE && start[1].type == ZMR3_G_PLANE)
            c.planePair = spec.type;
        SetEquations(c, std::move(eq.structure), kind, std::move(eq.measure), spec.value, rigid);
        Finish(c);
    }

    void AddPatternSpacing(NodeRecord* r, int patternUnit)
    {
        Constraint& c = NewConstraint(r);
        const ZMR3_frustum_fn* t = engine.TableOf(r).entries;
        auto valueFn = Entry<ZMR3_double_of_node_fn>(t, ZMR3_FR_D_VALUE);
        auto rigidFn = Entry<ZMR3_int_of_node_fn>(t, ZMR3_FR_RIGID);
        const double v = valueFn ? valueFn(r->app) : 0.0;
        const bool rigid = rigidFn ? rigidFn(r->app) != 0 : true;
        const bool angular = r->geoms[0]->patternType == JUN_PATTERN_ANGULAR;
        c.units.push_back(patternUnit);
        if (units[static_cast<size_t>(patternUnit)].bad) {
            c.status = ZMR3_D_STATUS_BAD_GEOMETRY;
            return;
        }
        if (r->valueNode != nullptr && r->valueNode->alive) {
            c.measure = [this, patternUnit]() { return PatternValue(patternUnit); };
        } else {
            auto eval = [this, patternUnit, v, angular](std::vector<double>& out,
                                                        std::vector<char>& a) {
                Sink k(out, a);
                angular ? k.Ang(PatternValue(patternUnit) - v)
                        : k.Len(PatternValue(patternUnit) - v);
            };
            (rigid ? c.hard : c.soft).evaluate = eval;
            (rigid ? c.hasHard : c.hasSoft) = true;
        }
        Finish(c);
    }

    void AddRelativeConstraint(NodeRecord* d, int rtUnit)
    {
        Constraint& c = NewConstraint(d);
        auto flagFn = reinterpret_cast<JUN_rt_constraint_flag_fn>(
            engine.JunTable().entries[JUN_FR_RT_CONSTRAINT_FLAG]);
        const bool shape = flagFn ? flagFn(d->app) != 0 : false;
        if (int status = Collect(d->geoms, 2, c.geoms)) {
            c.status = status;
            return;
        }
        if (!CanMatch(geoms[static_cast<size_t>(c.geoms[0])].start,
                      geoms[static_cast<size_t>(c.geoms[1])].start)) {
            c.status = ZMR3_D_STATUS_UNSUPPORTED;
            return;
        }
        if (units[static_cast<size_t>(rtUnit)].bad) {
            c.status = ZMR3_D_STATUS_BAD_GEOMETRY;
            return;
        }
        c.units.push_back(rtUnit);
        const int a = c.geoms[0], b = c.geoms[1];
        c.hasHard = true;
        c.hard.evaluate = [this, a, b, rtUnit, shape](std::vector<double>& v,
                                                      std::vector<char>& f) {
            Sink k(v, f);
            MatchEquations(Current(b), Transformed(Current(a), Absolute(rtUnit)), shape, k);
        };
        Finish(c);
    }

    void AddPatternConstraint(NodeRecord* d, int patternUnit)
    {
        Constraint& c = NewConstraint(d);
        if (int status = Collect(d->geoms, 2, c.geoms)) {
            c.status = status;
            return;
        }
        const NodeRecord* pattern = d->geoms[2];
        const int ref = UsableGeom(pattern->reference);
        if (ref < 0 || units[static_cast<size_t>(patternUnit)].bad ||
            !HasDirection(geoms[static_cast<size_t>(ref)].start.type)) {
            c.status = ZMR3_D_STATUS_BAD_GEOMETRY;
            return;
        }
        if (!CanMatch(geoms[static_cast<size_t>(c.geoms[0])].start,
                      geoms[static_cast<size_t>(c.geoms[1])].start)) {
            c.status = ZMR3_D_STATUS_UNSUPPORTED;
            return;
        }
        auto stepsFn =
            reinterpret_cast<JUN_pattern_steps_fn>(engine.JunTable().entries[JUN_FR_PATTERN_STEPS]);
        const int steps = stepsFn ? stepsFn(d->app, d->geoms[0]->app, d->geoms[1]->app) : 0;
        const bool linear = pattern->patternType == JUN_PATTERN_LINEAR;
        const int a = c.geoms[0], b = c.geoms[1];
        c.units.push_back(patternUnit);
        c.units.push_back(geoms[static_cast<size_t>(ref)].unit);
        c.hasHard = true;
        c.hard.evaluate = [this, a, b, ref, steps, linear, patternUnit](std::vector<double>& v,
                                                                        std::vector<char>& f) {
            const Geom axis = Current(ref);
            const double amount = steps * PatternValue(patternUnit);
            Rigid m;
            if (linear) {
                m.t = amount * axis.d;
            } else {
                m.R = Eigen::AngleAxisd(-amount, axis.d).toRotationMatrix();
                m.t = axis.p - m.R * axis.p;
            }
            Sink k(v, f);
            MatchEquations(Current(b), Transformed(Current(a), m), true, k);
        };
        Finish(c);
    }

    void AddRelationship(NodeRecord* d)
    {
        Constraint& c = NewConstraint(d);
        NodeRecord* procedural = d->geoms[0];
        NodeRecord* other = d->geoms[1];
        const NodeRecord* feature = procedural->feature;
        if (feature == nullptr && procedural->original != nullptr)
            feature = procedural->original->feature;
        const int gi = UsableGeom(other);
        if (gi == -2) {
            c.status = ZMR3_D_STATUS_BAD_GEOMETRY;
            return;
        }
        if (feature == nullptr || !unitOf.count(feature) || gi < 0)
            return;
        const int fu = unitOf[feature];
        if (geoms[static_cast<size_t>(gi)].unit == fu)
            return;
        c.geoms.push_back(gi);
        c.units.push_back(fu);
        c.hasHard = true;
        c.hard.evaluate = [this, gi, fu](std::vector<double>& v, std::vector<char>& f) {
            // Once the application has remade the geometry, its answer settles the relationship.
            if (geoms[static_cast<size_t>(gi)].isHeld)
                return;
            Sink k(v, f);
            MatchEquations(Current(gi),
                           Transformed(geoms[static_cast<size_t>(gi)].start, Motion(fu)), false, k);
        };
        Finish(c);
    }

    void BuildConstraints()
    {
        for (auto& owned : engine.Nodes()) {
            NodeRecord* d = owned.get();
            if (!d->alive)
                continue;
            if (d->kind == NodeKind::Relationship) {
                AddRelationship(d);
            } else if (d->kind == NodeKind::Radius) {
                NodeRecord* target = d->geoms[0];
                if (target->kind == NodeKind::Pattern && unitOf.count(target))
                    AddPatternSpacing(d, unitOf[target]);
                else
                    AddTypedDimension(d);
            } else if (d->kind == NodeKind::Dimension) {
                NodeRecord* third = d->geomCount == 3 ? d->geoms[2] : nullptr;
                if (third != nullptr && third->kind == NodeKind::RelativeTransform &&
                    unitOf.count(third))
                    AddRelativeConstraint(d, unitOf[third]);
                else if (third != nullptr && third->kind == NodeKind::Pattern &&
                         unitOf.count(third))
                    AddPatternConstraint(d, unitOf[third]);
                else
                    AddTypedDimension(d);
            }
        }
    }

    // A unit follows a rigid motion: the change of a set or feature, or the new absolute
    // transform of a relative-transform node.
    void UnitTarget(Constraint& c, int ui, const Rigid& motion, bool asHard)
    {
        const Unit& u = units[static_cast<size_t>(ui)];
        const bool relative = u.kind == UnitKind::Relative;
        const Rigid target = relative ? Compose(motion, u.start) : motion;
        auto eval = [this, ui, relative, target](std::vector<double>& v, std::vector<char>& f) {
            const Rigid now = relative ? Absolute(ui) : Motion(ui);
            const Vec3 c = units[static_cast<size_t>(ui)].centre;
            Sink k(v, f);
            k.AngVec(RotationVectorOf(target.R.transpose() * now.R));
            k.LenVec(now.Apply(c) - target.Apply(c));
        };
        c.units.push_back(ui);
        (asHard ? c.hard : c.soft).evaluate = eval;
        (asHard ? c.hasHard : c.hasSoft) = true;
        Finish(c);
    }

    bool AddDrag(const Engine::DragRequest& r, bool exact)
    {
        Constraint& c = NewConstraint(nullptr);
        c.drag = true;
        if (r.node == nullptr)
            return false;
        if (unitOf.count(r.node)) {
            const int ui = unitOf[r.node];
            if (r.kind == ZMR3_DT_RADIUS ||
                units[static_cast<size_t>(ui)].kind == UnitKind::Pattern)
                return false;
            UnitTarget(c, ui, r.motion, exact);
            return true;
        }
        const int gi = UsableGeom(r.node);
        if (gi < 0)
            return false;
        c.geoms.push_back(gi);
        const Geom start = geoms[static_cast<size_t>(gi)].start;
        std::function<void(std::vector<double>&, std::vector<char>&)> eval;
        if (r.kind == ZMR3_DT_RADIUS) {
            if (ShapeCount(start.type) == 0 || start.type == ZMR3_G_CONE || !(r.radius > 0.0))
                return false;
            const double radius = r.radius;
            eval = [this, gi, radius](std::vector<double>& v, std::vector<char>& f) {
                Sink(v, f).Len(Current(gi).r1 - radius);
            };
        } else {
            const Geom target = Transformed(start, r.motion);
            eval = [this, gi, target](std::vector<double>& v, std::vector<char>& f) {
                Sink k(v, f);
                MatchEquations(Current(gi), target, false, k);
            };
        }
        (exact ? c.hard : c.soft).evaluate = eval;
        (exact ? c.hasHard : c.hasSoft) = true;
        Finish(c);
        return true;
    }

    void AddHeld(NodeRecord* node)
    {
        Constraint& c = NewConstraint(nullptr);
        c.drag = true;
        if (unitOf.count(node)) {
            UnitTarget(c, unitOf[node], Rigid(), true);
            return;
        }
        const int gi = UsableGeom(node);
        if (gi < 0)
            return;
        c.geoms.push_back(gi);
        const Geom start = geoms[static_cast<size_t>(gi)].start;
        c.hasHard = true;
        c.hard.evaluate = [this, gi, start](std::vector<double>& v, std::vector<char>& f) {
            Sink k(v, f);
            MatchEquations(Current(gi), start, true, k);
        };
        Finish(c);
    }

    // ---- solving ----
    int Find(std::vector<int>& parent, int i)
    {
        while (parent[static_cast<size_t>(i)] != i)
            i = parent[static_cast<size_t>(i)] =
                parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        return i;
    }

    // Adds the members' freedoms to the problem, each scaled by its unit's metric so that the
    // solve measures every freedom alike.
    void AddUnits(ComponentProblem& p, const std::vector<int>& members)
    {
        std::vector<Eigen::Triplet<double>> scale;
        for (int member : members) {
            const Unit& u = units[static_cast<size_t>(member)];
            const int base = static_cast<int>(p.dofs.size());
            Eigen::LLT<Eigen::MatrixXd> llt(Metric(u));
            const Eigen::MatrixXd s =
                llt.matrixU().solve(Eigen::MatrixXd::Identity(u.Dofs(), u.Dofs()));
            for (int i = 0; i < u.Dofs(); ++i) {
                p.dofs.push_back(u.offset + i);
                p.steps.push_back(fdStep[static_cast<size_t>(u.offset + i)]);
                for (int j = 0; j < u.Dofs(); ++j)
                    if (s(i, j) != 0.0)
                        scale.emplace_back(base + i, base + j, s(i, j));
            }
        }
        const Eigen::Index n = static_cast<Eigen::Index>(p.dofs.size());
        p.scale.resize(n, n);
        p.scale.setFromTriplets(scale.begin(), scale.end());
    }

    // Puts the units a constraint moves into one set: they are solved together.
    void JoinMovingUnits(const Constraint& c, std::vector<int>& parent)
    {
        int first = -1;
        for (int ui : c.units) {
            if (!units[static_cast<size_t>(ui)].Moves())
                continue;
            if (first < 0)
                first = ui;
            else
                parent[static_cast<size_t>(Find(parent, ui))] = Find(parent, first);
        }
    }

    void SolveAll(int maxIterations)
    {
        const double lt = engine.Resolution() * 1e-2;
        const double at = engine.AngularResolution() * 1e-2;
        std::vector<int> parent(units.size());
        std::iota(parent.begin(), parent.end(), 0);
        for (auto& c : constraints)
            JoinMovingUnits(*c, parent);
        std::unordered_map<int, std::vector<Constraint*>> byComponent;
        for (auto& c : constraints) {
            c->hardMet = c->softMet = true;
            if (c->status != 0 || (!c->hasHard && !c->hasSoft))
                continue;
            int root = -1;
            for (int ui : c->units)
                if (units[static_cast<size_t>(ui)].Moves())
                    root = Find(parent, ui);
            if (root < 0) {
                // Nothing here can move: the equations hold or they contradict the fixed geometry.
                c->hardMet = !c->hasHard || BlockMet(c->hard, lt * 100, at * 100, judged);
                c->softMet = !c->hasSoft || BlockMet(c->soft, lt * 100, at * 100, judged);
                continue;
            }
            byComponent[root].push_back(c.get());
        }
        componentFailed.assign(units.size(), 0);
        // Each component's moving units in ascending order, gathered in one pass: a component
        // is laid out in time of its own size however many others there are.
        std::unordered_map<int, std::vector<int>> unitsOf;
        for (size_t ui = 0; ui < units.size(); ++ui) {
            if (!units[ui].Moves())
                continue;
            const auto component = byComponent.find(Find(parent, static_cast<int>(ui)));
            if (component != byComponent.end())
                unitsOf[component->first].push_back(static_cast<int>(ui));
        }
        std::vector<int> columns(static_cast<size_t>(x.size()), -1);
        for (auto& entry : byComponent) {
            ++components;
            ComponentProblem p;
            p.lengthTolerance = lt;
            p.angleTolerance = at;
            p.judgedLength = lt * 100;
            p.judgedAngle = at * 100;
            p.columns = &columns;
            if (maxIterations > 0)
                p.maxIterations = maxIterations;
            const std::vector<int>& memberUnits = unitsOf[entry.first];
            AddUnits(p, memberUnits);
            const Eigen::Index n = static_cast<Eigen::Index>(p.dofs.size());
            AddBlocks(p, entry.second);
            Eigen::VectorXd before(n);
            for (Eigen::Index i = 0; i < n; ++i)
                before[i] = x[p.dofs[static_cast<size_t>(i)]];
            const ComponentOutcome out = SolveComponent(p, x, engine.MemoryFor(p.dofs.front()));
            if (out.metAtStart)
                continue;  // a satisfied component is left exactly as it is
            iterations += out.iterations;
            bool hardMet = true;
            size_t block = 0;
            for (Constraint* c : entry.second)
                hardMet = TakeJudgement(*c, p, out, block) && hardMet;
            if (!hardMet) {
                // No partial moves: a component that fails keeps its starting state.
                for (Eigen::Index i = 0; i < n; ++i)
                    x[p.dofs[static_cast<size_t>(i)]] = before[i];
                const int status =
                    out.stalled ? ZMR3_D_STATUS_OVER_DEFINED : ZMR3_D_STATUS_NOT_CONVERGED;
                for (Constraint* c : entry.second)
                    if (!out.stalled || !c->hardMet)
                        c->status = c->status ? c->status : status;
                for (int ui : memberUnits)
                    componentFailed[static_cast<size_t>(ui)] = out.stalled ? 2 : 4;
            }
        }
        SnapSmallChanges();
    }

    // Changes below the resolution are no changes.
    void SnapSmallChanges()
    {
        for (size_t ui = 0; ui < units.size(); ++ui)
            SnapSmallChange(ui);
    }

    void SnapSmallChange(size_t ui)
    {
        Unit& u = units[ui];
        if (!u.Moves() || u.kind == UnitKind::Pattern || Untouched(u, x))
            return;
        const Rigid m = Motion(static_cast<int>(ui));
        // A loose unit's geometry is its one member, so its location speaks for a unit read
        // apart, which lists no members.
        const Vec3& at = u.kind == UnitKind::Loose && u.shapeOf ? u.shapeOf->p : u.centre;
        bool small = TurnOf(m.R) <= engine.AngularResolution() &&
                     (m.Apply(at) - at).norm() <= engine.Resolution();
        for (int mi : u.members)
            small = small && (m.Apply(geoms[static_cast<size_t>(mi)].start.p) -
                              geoms[static_cast<size_t>(mi)].start.p)
                                     .norm() <= engine.Resolution();
        if (!small)
            return;
        for (int i = 0; i < u.nT + u.nW; ++i)
            x[u.offset + i] = 0.0;
        // A loose unit's own size below the resolution too leaves it untouched, and no step
        // after this one need put it back.
        if (u.kind != UnitKind::Loose || u.nS == 0)
            return;
        const int s = u.offset + u.nT + u.nW;
        const int first = u.members.empty() ? u.apartMember : u.members.front();
        const bool cone = first >= 0 && geoms[static_cast<size_t>(first)].start.type == ZMR3_G_CONE;
        bool sizeSmall = true;
        for (int i = 0; i < u.nS; ++i)
            sizeSmall = sizeSmall && std::abs(x[s + i]) <=
                                         (cone ? engine.AngularResolution() : engine.Resolution());
        if (sizeSmall)
            for (int i = 0; i < u.nS; ++i)
                x[s + i] = 0.0;
    }

    // ---- solving again with the same nodes ----
    // Parts are found as SolveAll finds components, from the nodes' own constraints alone:
    // those that cannot move are judged here once, as nothing they read ever moves.
    void MakeParts()
    {
        const double lt = engine.Resolution() * 1e-2;
        const double at = engine.AngularResolution() * 1e-2;
        std::vector<int> parent(units.size());
        std::iota(parent.begin(), parent.end(), 0);
        for (size_t ci = 0; ci < baseConstraints; ++ci)
            JoinMovingUnits(*constraints[ci], parent);
        partOf.assign(units.size(), -1);
        std::vector<int> partOfRoot(units.size(), -1);
        for (size_t ui = 0; ui < units.size(); ++ui) {
            if (!units[ui].Moves())
                continue;
            int& part = partOfRoot[static_cast<size_t>(Find(parent, static_cast<int>(ui)))];
            if (part < 0) {
                part = static_cast<int>(parts.size());
                parts.emplace_back();
            }
            partOf[ui] = part;
            parts[static_cast<size_t>(part)].units.push_back(static_cast<int>(ui));
        }
        for (size_t ci = 0; ci < baseConstraints; ++ci) {
            Constraint* c = constraints[ci].get();
            if (built[ci] != 0 || (!c->hasHard && !c->hasSoft))
                continue;
            int part = -1;
            for (int ui : c->units)
                if (units[static_cast<size_t>(ui)].Moves())
                    part = partOf[static_cast<size_t>(ui)];
            if (part < 0) {
                c->hardMet = !c->hasHard || BlockMet(c->hard, lt * 100, at * 100, judged);
                c->softMet = !c->hasSoft || BlockMet(c->soft, lt * 100, at * 100, judged);
                continue;
            }
            parts[static_cast<size_t>(part)].constraints.push_back(c);
            parts[static_cast<size_t>(part)].counted = true;
        }
        for (Part& part : parts) {
            part.failedUnits = false;
            for (int ui : part.units)
                part.failedUnits =
                    part.failedUnits || componentFailed[static_cast<size_t>(ui)] != 0;
        }
        columns.assign(static_cast<size_t>(x.size()), -1);
        unitReached.assign(units.size(), 0);
        partsMade = true;
    }

    void MakeProblem(Part& part)
    {
        ComponentProblem& p = part.problem;
        p.lengthTolerance = engine.Resolution() * 1e-2;
        p.angleTolerance = engine.AngularResolution() * 1e-2;
        p.judgedLength = p.lengthTolerance * 100;
        p.judgedAngle = p.angleTolerance * 100;
        p.columns = &columns;
        AddUnits(p, part.units);
        part.made = true;
    }

    // Coincidences, parallels and perpendiculars between planes say the same thing many times
    // over where they are held between whole families (every pair of a part's parallel planes,
    // every plane of one family upright to every plane of another, every pair of faces on one
    // plane): their count grows as the square of the planes while what they say, a few planes
    // and rigid directions, does not. Planes stand on one plane once a tree of their
    // coincidences holds, a family's normals stand parallel once a tree of its parallels and
    // coincidences does, and two families stand upright once one pair of them does; each of
    // these reads nothing but the planes, so every other one then holds exactly as well. Only
    // the trees and one upright pair per two families are solved; the rest are implied, left
    // out, and judged once the solve ends.
    static void MarkImplied(const std::vector<Constraint*>& constraints)
    {
        std::unordered_map<int, int> onePlane, oneDirection;
        const auto find = [](std::unordered_map<int, int>& parent, int g) {
            auto it = parent.find(g);
            if (it == parent.end())
                return parent[g] = g;
            int root = g;
            while (parent[root] != root)
                root = parent[root];
            while (parent[g] != root) {
                const int next = parent[g];
                parent[g] = root;
                g = next;
            }
            return root;
        };
        const auto pairOf = [](const Constraint& c, int type) {
            return c.planePair == type && c.status == 0 && c.hasHard && !c.hasSoft &&
                   c.geoms.size() == 2;
        };
        // Joins the two planes' classes in the partition; whether they were apart.
        const auto join = [&find](std::unordered_map<int, int>& parent, const Constraint& c) {
            const int a = find(parent, c.geoms[0]), b = find(parent, c.geoms[1]);
            if (a == b)
                return false;
            parent[b] = a;
            return true;
        };
        for (Constraint* c : constraints)
            c->implied = false;
        for (Constraint* c : constraints)
            if (pairOf(*c, ZMR3_COINCIDENT)) {
                c->implied = !join(onePlane, *c);
                join(oneDirection, *c);
            }
        for (Constraint* c : constraints)
            if (pairOf(*c, ZMR3_PARALLEL))
                c->implied = !join(oneDirection, *c);
        std::set<std::pair<int, int>> upright;
        for (Constraint* c : constraints) {
            if (!pairOf(*c, ZMR3_PERPENDICULAR))
                continue;
            const int a = find(oneDirection, c->geoms[0]), b = find(oneDirection, c->geoms[1]);
            // Upright within one family contradicts the family: it is solved, and fails.
            if (a != b && !upright.emplace(std::min(a, b), std::max(a, b)).second)
                c->implied = true;
        }
    }

    static void AddBlocks(ComponentProblem& p, const std::vector<Constraint*>& constraints)
    {
        MarkImplied(constraints);
        for (Constraint* c : constraints) {
            if (c->implied)
                continue;
            if (c->hasHard)
                p.blocks.push_back(&c->hard);
            if (c->hasSoft)
                p.blocks.push_back(&c->soft);
        }
    }

    // The blocks of a part's or a reach's own constraints lead, the targets' follow: the own
    // ones stay from one solve to the next while the evaluation is kept, and keep what they give
    // where the solve starts.
    static void SetBlocks(ComponentProblem& p, const std::vector<Constraint*>& own,
                          const std::vector<Constraint*>& targets, StartState& atStart)
    {
        p.blocks.clear();
        AddBlocks(p, own);
        p.keptBlocks = p.blocks.size();
        p.start = &atStart;
        AddBlocks(p, targets);
    }

    // A constraint's state after its component's solve, from the solve's judgement of its
    // blocks at the resolution (the iterations aim a hundred times closer); block: the place of
    // its first block among the problem's, moved past its blocks. An implied constraint is judged
    // where the solve left the unknowns. Whether its hard block is met.
    bool TakeJudgement(Constraint& c, const ComponentProblem& p, const ComponentOutcome& out,
                       size_t& block)
    {
        if (c.implied) {
            c.hardMet = BlockMet(c.hard, p.judgedLength > 0.0 ? p.judgedLength : p.lengthTolerance,
                                 p.judgedAngle > 0.0 ? p.judgedAngle : p.angleTolerance, judged);
            return c.hardMet;
        }
        c.hardMet = !c.hasHard || out.blockMet[block++];
        c.softMet = !c.hasSoft || out.blockMet[block++];
        return c.hardMet;
    }

    // Solves one part from where it started, with the targets on it, as SolveAll solves a
    // component.
    void SolvePart(Part& part, const std::vector<Constraint*>& targets, int maxIterations)
    {
        if (!part.made)
            MakeProblem(part);
        ReachPart(part);
        for (Constraint* c : targets)
            ReachConstraint(c);
        part.judgedAll = true;
        part.failedUnits = false;
        ComponentProblem& p = part.problem;
        p.maxIterations = maxIterations > 0 ? maxIterations : ComponentProblem().maxIterations;
        for (size_t i = 0; i < part.constraints.size() + targets.size(); ++i) {
            Constraint* c = i < part.constraints.size() ? part.constraints[i]
                                                        : targets[i - part.constraints.size()];
            c->hardMet = c->softMet = true;
            if (i < part.constraints.size())
                c->status = 0;
        }
        SetBlocks(p, part.constraints, targets, part.atStart);
        for (int dof : p.dofs)
            x[dof] = 0.0;
        part.movedAll = true;
        for (int ui : part.units)
            componentFailed[static_cast<size_t>(ui)] = 0;
        ++components;
        const ComponentOutcome out = SolveComponent(p, x, engine.MemoryFor(p.dofs.front()));
        if (out.metAtStart)
            return;
        iterations += out.iterations;
        bool hardMet = true;
        size_t block = 0;
        for (size_t i = 0; i < part.constraints.size() + targets.size(); ++i) {
            Constraint* c = i < part.constraints.size() ? part.constraints[i]
                                                        : targets[i - part.constraints.size()];
            hardMet = TakeJudgement(*c, p, out, block) && hardMet;
        }
        if (!hardMet) {
            for (int dof : p.dofs)
                x[dof] = 0.0;
            const int status =
                out.stalled ? ZMR3_D_STATUS_OVER_DEFINED : ZMR3_D_STATUS_NOT_CONVERGED;
            for (size_t i = 0; i < part.constraints.size() + targets.size(); ++i) {
                Constraint* c = i < part.constraints.size() ? part.constraints[i]
                                                            : targets[i - part.constraints.size()];
                if (!out.stalled || !c->hardMet)
                    c->status = c->status ? c->status : status;
            }
            for (int ui : part.units)
                componentFailed[static_cast<size_t>(ui)] = out.stalled ? 2 : 4;
            part.failedUnits = true;
        }
        for (int ui : part.units)
            SnapSmallChange(static_cast<size_t>(ui));
    }

    // ---- what a drag reaches ----
    // A part is often held together through directions alone: a face parallel to a fixed one
    // whose turns it therefore holds, and every hole upright to that face. A parallel or
    // perpendicular that holds where the part starts and leaves a unit's turns no freedom once
    // its partner's are held holds them where they are: any change that keeps it met keeps them.
    // Such held turns join nothing, so a drag reaches only the units tied to the dragged ones
    // through the rest; the part's solve moves nothing else (the weights are separate per
    // unit, and what is not reached stands met), and that solve is made on the reach alone.
    // A constraint that does not hold where the part starts (a value the application set that
    // the model never took, as when the update of a value edit failed) must be met by every
    // solve of the part: its units are reached as the dragged ones are, and only they and what
    // they tie move besides what is dragged.
    static int LocalOf(const Part& part, int ui)
    {
        const auto it = std::lower_bound(part.units.begin(), part.units.end(), ui);
        return it != part.units.end() && *it == ui ? static_cast<int>(it - part.units.begin()) : -1;
    }

    void ZeroUnits(const std::vector<int>& list)
    {
        for (int ui : list) {
            const Unit& u = units[static_cast<size_t>(ui)];
            for (int i = 0; i < u.Dofs(); ++i)
                x[u.offset + i] = 0.0;
        }
    }

    // Whether the turns of unit ui leave the block no freedom: its residuals change with each
    // of them independently.
    bool HoldsTurns(const Constraint& c, int ui)
    {
        const Unit& u = units[static_cast<size_t>(ui)];
        if (u.nW == 0)
            return false;
        std::vector<double> base, moved;
        std::vector<char> angular;
        c.hard.evaluate(base, angular);
        Eigen::MatrixXd j(static_cast<Eigen::Index>(base.size()), u.nW);
        for (int i = 0; i < u.nW; ++i) {
            const int dof = u.offset + u.nT + i;
            const double h = fdStep[static_cast<size_t>(dof)];
            moved.clear();
            angular.clear();
            x[dof] = h;
            c.hard.evaluate(moved, angular);
            x[dof] = 0.0;
            if (moved.size() != base.size())
                return false;
            for (size_t r = 0; r < base.size(); ++r)
                j(static_cast<Eigen::Index>(r), i) = (moved[r] - base[r]) / h;
        }
        if (j.rows() < j.cols() || !j.allFinite())
            return false;
        const Eigen::VectorXd values = Eigen::JacobiSVD<Eigen::MatrixXd>(j).singularValues();
        return values.size() == u.nW && values.maxCoeff() > 0.0 &&
               values.minCoeff() > 1e-6 * values.maxCoeff();
    }

    // Judges once where the part starts, and which units' turns are held; the part's unknowns
    // are left where it starts.
    void Study(Part& part)
    {
        ZeroUnits(part.units);
        for (int ui : part.units)
            ReachUnit(ui);
        part.moved.clear();
        part.movedAll = false;
        Judge(part);
    }

    // Studies the part with its unknowns kept as they are: what it judges reads only where the
    // part starts, so it answers the same before the part is solved again as at that solve.
    void StudyAhead(Part& part)
    {
        std::vector<double> kept;
        for (int ui : part.units) {
            const Unit& u = units[static_cast<size_t>(ui)];
            for (int i = 0; i < u.Dofs(); ++i)
                kept.push_back(x[u.offset + i]);
        }
        ZeroUnits(part.units);
        Judge(part);
        size_t k = 0;
        for (int ui : part.units) {
            const Unit& u = units[static_cast<size_t>(ui)];
            for (int i = 0; i < u.Dofs(); ++i)
                x[u.offset + i] = kept[k++];
        }
    }

    // Study's judgement, with the part's unknowns at zero.
    void Judge(Part& part)
    {
        const double lt = engine.Resolution() * 1e-2;
        const double at = engine.AngularResolution() * 1e-2;
        part.studied = true;
        part.metAtStart.assign(part.constraints.size(), 1);
        part.unmetUnits.clear();
        for (size_t ci = 0; ci < part.constraints.size(); ++ci) {
            const Constraint* c = part.constraints[ci];
            if ((!c->hasHard || BlockMet(c->hard, lt, at, judged)) &&
                (!c->hasSoft || BlockMet(c->soft, lt, at, judged)))
                continue;
            part.metAtStart[ci] = 0;
            for (int ui : c->units)
                if (LocalOf(part, ui) >= 0)
                    part.unmetUnits.push_back(ui);
        }
        std::sort(part.unmetUnits.begin(), part.unmetUnits.end());
        part.unmetUnits.erase(std::unique(part.unmetUnits.begin(), part.unmetUnits.end()),
                              part.unmetUnits.end());
        part.touching.assign(part.units.size(), {});
        part.turnsHeld.assign(part.units.size(), 0);
        for (size_t ci = 0; ci < part.constraints.size(); ++ci)
            for (int ui : part.constraints[ci]->units) {
                const int local = LocalOf(part, ui);
                if (local >= 0 &&
                    (part.touching[static_cast<size_t>(local)].empty() ||
                     part.touching[static_cast<size_t>(local)].back() != static_cast<int>(ci)))
                    part.touching[static_cast<size_t>(local)].push_back(static_cast<int>(ci));
            }
        // From the units that cannot move, each held unit holds the next, through directions
        // that hold where the part starts.
        const auto holds = [&part](size_t ci) {
            return part.constraints[ci]->directionOnly && part.metAtStart[ci];
        };
        std::vector<int> queue;
        for (size_t ci = 0; ci < part.constraints.size(); ++ci)
            if (holds(ci))
                queue.push_back(static_cast<int>(ci));
        while (!queue.empty()) {
            const Constraint& c = *part.constraints[static_cast<size_t>(queue.back())];
            queue.pop_back();
            int free = -1, count = 0;
            for (int ui : c.units) {
                const int local = LocalOf(part, ui);
                if (local >= 0 && !part.turnsHeld[static_cast<size_t>(local)] && free != local)
                    free = local, ++count;
            }
            if (count != 1 || !HoldsTurns(c, part.units[static_cast<size_t>(free)]))
                continue;
            part.turnsHeld[static_cast<size_t>(free)] = 1;
            for (int ci : part.touching[static_cast<size_t>(free)])
                if (holds(static_cast<size_t>(ci)))
                    queue.push_back(ci);
        }
    }

    // The units a drag of the driven ones reaches, with the constraints on them; the units of
    // the constraints that do not hold where the part starts are reached as the driven ones.
    Part::Reach& ReachOf(Part& part, const std::vector<int>& driven)
    {
        Part::Reach& reach = part.reaches[driven];
        if (reach.made)
            return reach;
        std::vector<char> in(part.units.size(), 0);
        std::vector<int> queue;
        for (const std::vector<int>* seeds : {&driven, &std::as_const(part.unmetUnits)})
            for (int ui : *seeds) {
                const int local = LocalOf(part, ui);
                if (local >= 0 && !in[static_cast<size_t>(local)])
                    in[static_cast<size_t>(local)] = 1, queue.push_back(local);
            }
        while (!queue.empty()) {
            const int local = queue.back();
            queue.pop_back();
            for (int ci : part.touching[static_cast<size_t>(local)]) {
                const Constraint& c = *part.constraints[static_cast<size_t>(ci)];
                // Held turns tie nothing together.
                auto joins = [&](int other) {
                    return !c.directionOnly || !part.turnsHeld[static_cast<size_t>(other)];
                };
                if (!joins(local))
                    continue;
                for (int ui : c.units) {
                    const int other = LocalOf(part, ui);
                    if (other >= 0 && !in[static_cast<size_t>(other)] && joins(other))
                        in[static_cast<size_t>(other)] = 1, queue.push_back(other);
                }
            }
        }
        // The constraints on the reach come from its units' own lists: a drag's reach is small
        // beside its part, which need not be walked for them.
        std::vector<int> on;
        for (size_t local = 0; local < in.size(); ++local)
            if (in[local]) {
                reach.units.push_back(part.units[local]);
                const std::vector<int>& touching = part.touching[local];
                on.insert(on.end(), touching.begin(), touching.end());
            }
        std::sort(on.begin(), on.end());
        on.erase(std::unique(on.begin(), on.end()), on.end());
        for (int ci : on)
            reach.constraints.push_back(part.constraints[static_cast<size_t>(ci)]);
        reach.made = true;
        return reach;
    }

    // Solves a driven part on what its targets reach; false, with nothing decided, when the
    // reach cannot meet its constraints (the whole part is then solved, and says why).
    bool SolveReached(Part& part, const std::vector<Constraint*>& targets, int maxIterations)
    {
        const double lt = engine.Resolution() * 1e-2;
        const double at = engine.AngularResolution() * 1e-2;
        if (!part.studied)
            Study(part);
        std::vector<int> driven;
        for (const Constraint* c : targets)
            for (int ui : c->units)
                if (units[static_cast<size_t>(ui)].Moves())
                    driven.push_back(ui);
        std::sort(driven.begin(), driven.end());
        driven.erase(std::unique(driven.begin(), driven.end()), driven.end());
        Part::Reach& reach = ReachOf(part, driven);
        if (reach.problem.dofs.empty() && !reach.units.empty()) {
            Part sub;
            sub.units = reach.units;
            MakeProblem(sub);
            reach.problem = std::move(sub.problem);
        }
        if (part.movedAll) {
            ZeroUnits(part.units);
            for (int ui : part.units)
                ReachUnit(ui);
        } else {
            for (int dof : part.moved)
                x[dof] = 0.0;
            for (int ui : part.movedUnits)
                ReachUnit(ui);
        }
        ComponentProblem& p = reach.problem;
        p.maxIterations = maxIterations > 0 ? maxIterations : ComponentProblem().maxIterations;
        // Every constraint off the reach stands met, as the part started: only those the last
        // solve judged can stand otherwise.
        for (Constraint* c : part.judgedAll ? part.constraints : part.judged) {
            c->hardMet = c->softMet = true;
            c->status = 0;
            ReachConstraint(c);
        }
        // Those on the reach are judged again, whatever state an earlier answer left them in.
        for (Constraint* c : reach.constraints)
            c->status = 0;
        part.judged = reach.constraints;
        part.judgedAll = false;
        std::vector<Constraint*> judgedHere = reach.constraints;
        judgedHere.insert(judgedHere.end(), targets.begin(), targets.end());
        for (Constraint* c : judgedHere) {
            c->hardMet = c->softMet = true;
            ReachConstraint(c);
        }
        SetBlocks(p, reach.constraints, targets, reach.atStart);
        if (part.failedUnits)
            for (int ui : part.units) {
                componentFailed[static_cast<size_t>(ui)] = 0;
                ReachUnit(ui);
            }
        part.failedUnits = false;
        for (int ui : reach.units)
            ReachUnit(ui);
        ++components;
        part.moved.clear();
        part.movedUnits.clear();
        part.movedAll = false;
        if (p.dofs.empty()) {
            bool satisfied = true;
            for (const EquationBlock* b : p.blocks)
                satisfied = satisfied && BlockMet(*b, lt, at, judged);
            return satisfied;
        }
        const ComponentOutcome out = SolveComponent(p, x, engine.MemoryFor(p.dofs.front()));
        if (out.metAtStart)
            return true;
        iterations += out.iterations;
        part.moved = p.dofs;
        part.movedUnits = reach.units;
        bool hardMet = true;
        size_t block = 0;
        for (Constraint* c : judgedHere)
            hardMet = TakeJudgement(*c, p, out, block) && hardMet;
        if (!hardMet) {
            iterations -= out.iterations;
            --components;
            return false;
        }
        for (int ui : reach.units)
            SnapSmallChange(static_cast<size_t>(ui));
        return true;
    }

    // Puts back the part's outcome without targets, solving it the first time it is needed.
    void Settle(Part& part, int maxIterations)
    {
        ReachPart(part);
        part.judgedAll = true;
        if (!part.counted) {
            part.failedUnits = false;
            // No constraint of its own: the part stands where it started.
            for (int ui : part.units) {
                const Unit& u = units[static_cast<size_t>(ui)];
                for (int i = 0; i < u.Dofs(); ++i)
                    x[u.offset + i] = 0.0;
                componentFailed[static_cast<size_t>(ui)] = 0;
            }
        } else if (part.known) {
            const ComponentProblem& p = part.problem;
            for (size_t i = 0; i < p.dofs.size(); ++i)
                x[p.dofs[i]] = part.x[i];
            for (size_t i = 0; i < part.constraints.size(); ++i) {
                part.constraints[i]->hardMet = part.met[2 * i] != 0;
                part.constraints[i]->softMet = part.met[2 * i + 1] != 0;
                part.constraints[i]->status = part.status[i];
            }
            for (int ui : part.units)
                componentFailed[static_cast<size_t>(ui)] = part.failed;
            part.failedUnits = part.failed != 0;
            ++components;
        } else {
            SolvePart(part, {}, maxIterations);
            const ComponentProblem& p = part.problem;
            part.x.resize(p.dofs.size());
            for (size_t i = 0; i < p.dofs.size(); ++i)
                part.x[i] = x[p.dofs[i]];
            part.met.resize(2 * part.constraints.size());
            part.status.resize(part.constraints.size());
            for (size_t i = 0; i < part.constraints.size(); ++i) {
                part.met[2 * i] = part.constraints[i]->hardMet;
                part.met[2 * i + 1] = part.constraints[i]->softMet;
                part.status[i] = part.constraints[i]->status;
            }
            part.failed =
                part.units.empty() ? 0 : componentFailed[static_cast<size_t>(part.units.front())];
            part.known = true;
        }
        part.holdsFree = true;
        part.movedAll = true;
    }

    // The part a target falls in; -1 when it moves nothing. False when a target spans more
    // than one part, which the parts cannot tell.
    bool PartOfTarget(const Constraint& c, int& part) const
    {
        part = -1;
        for (int ui : c.units) {
            if (static_cast<size_t>(ui) >= partOf.size())
                return false;
            if (!units[static_cast<size_t>(ui)].Moves())
                continue;
            const int p = partOf[static_cast<size_t>(ui)];
            if (part >= 0 && p != part)
                return false;
            part = p;
        }
        return true;
    }

    bool HasFeatures() const
    {
        for (const Unit& u : units)
            if (u.node != nullptr && u.node->kind == NodeKind::Feature)
                return true;
        return false;
    }

    // Finds the parts and those the reading's own targets fell in; false when a target spans
    // more than one part, and the evaluation is then not to be used again.
    bool FindParts()
    {
        MakeParts();
        // The reading's own evaluation solved the parts its targets fell in with them.
        for (size_t ci = baseConstraints; ci < constraints.size(); ++ci) {
            int part = -1;
            if (!PartOfTarget(*constraints[ci], part))
                return false;
            if (part >= 0)
                lastDriven.push_back(part);
        }
        std::sort(lastDriven.begin(), lastDriven.end());
        lastDriven.erase(std::unique(lastDriven.begin(), lastDriven.end()), lastDriven.end());
        return true;
    }

    // Readies a drag's later steps once its first evaluation is answered: the parts are found
    // and the dragged ones studied now, so that each later step solves only what it reaches
    // and none pays for judging its whole part. False as FindParts.
    bool ReadyLaterSteps()
    {
        if (!FindParts())
            return false;
        // The whole solve's room stays for the next evaluation: where that one solves the whole
        // part again (the first later step of some drags), it finds the layout of the same
        // system there instead of laying it out anew; otherwise the room is let go when the
        // evaluation after it starts, as any room not used.
        for (int part : lastDriven) {
            Part& driven = parts[static_cast<size_t>(part)];
            StudyAhead(driven);
            NarrowToWhatTheSolveLeft(driven);
        }
        MakeMeasuredOn();
        return true;
    }

    // The whole solve just answered left most of a driven part where it started: its unknowns
    // at zero, its constraints met and satisfied, no unit failed. The first later step puts
    // back only what it left otherwise, as every later step does after the one before, instead
    // of the whole part.
    void NarrowToWhatTheSolveLeft(Part& part)
    {
        part.moved.clear();
        part.movedUnits.clear();
        bool failed = false;
        for (int ui : part.units) {
            const Unit& u = units[static_cast<size_t>(ui)];
            failed = failed || componentFailed[static_cast<size_t>(ui)] != 0;
            if (Untouched(u, x))
                continue;
            part.movedUnits.push_back(ui);
            for (int i = 0; i < u.Dofs(); ++i)
                part.moved.push_back(u.offset + i);
        }
        part.movedAll = false;
        part.failedUnits = failed;
        part.judged.clear();
        for (Constraint* c : part.constraints)
            if (!c->hardMet || !c->softMet || c->status != ZMR3_D_STATUS_SATISFIED)
                part.judged.push_back(c);
        part.judgedAll = false;
    }

    // Solves the kept reading again for new targets and answers; false when it cannot, and the
    // evaluation is then not to be used again.
    // reachedOnly: the nodes hold the answers of the last evaluation, and only what the solve
    // reaches is answered again.
    bool SolveWith(const std::vector<Engine::DragRequest>& drags,
                   const std::vector<NodeRecord*>& held, bool exact, int maxIterations,
                   bool reachedOnly)
    {
        if (!partsMade && !FindParts())
            return false;
        ForgetReached();
        // The targets given up no longer mark their geometries.
        for (size_t ci = baseConstraints; ci < constraints.size(); ++ci)
            for (int gi : constraints[ci]->geoms) {
                std::vector<int>& marks = marksOf[static_cast<size_t>(gi)];
                marks.erase(std::remove(marks.begin(), marks.end(), static_cast<int>(ci)),
                            marks.end());
                reachedGeoms.push_back(gi);
            }
        constraints.resize(baseConstraints);
        bool badDrag = false;
        for (const Engine::DragRequest& r : drags)
            badDrag = !AddDrag(r, exact) || badDrag;
        for (NodeRecord* node : held)
            AddHeld(node);
        if (badDrag || units.size() != partOf.size() || !SolveAgain(maxIterations))
            return false;
        answerReached = reachedOnly;
        if (answerReached)
            AnswerReached();
        else
            Answer();
        return true;
    }

    // An evaluation with the same nodes and answers: the targets of the last one give way to
    // these, the parts they fall in are solved again, the parts the last targets fell in take
    // back their outcome without them, and every other part stands as it is. False (nothing
    // changed) when the targets cannot be placed in the parts.
    bool SolveAgain(int maxIterations)
    {
        const double lt = engine.Resolution() * 1e-2;
        const double at = engine.AngularResolution() * 1e-2;
        std::vector<std::pair<int, Constraint*>> targets;
        for (size_t ci = baseConstraints; ci < constraints.size(); ++ci) {
            Constraint* c = constraints[ci].get();
            int part = -1;
            if (!PartOfTarget(*c, part))
                return false;
            ReachConstraint(c);
            c->hardMet = c->softMet = true;
            if (c->status != 0 || (!c->hasHard && !c->hasSoft))
                continue;
            if (part < 0) {
                c->hardMet = !c->hasHard || BlockMet(c->hard, lt * 100, at * 100, judged);
                c->softMet = !c->hasSoft || BlockMet(c->soft, lt * 100, at * 100, judged);
                continue;
            }
            targets.emplace_back(part, c);
        }
        components = 0;
        iterations = 0;
        componentFailed.resize(units.size(), 0);
        for (int part : lastDriven)
            parts[static_cast<size_t>(part)].holdsFree = false;
        std::stable_sort(targets.begin(), targets.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> driven;
        for (size_t i = 0; i < targets.size();) {
            const int part = targets[i].first;
            std::vector<Constraint*> on;
            for (; i < targets.size() && targets[i].first == part; ++i)
                on.push_back(targets[i].second);
            if (!SolveReached(parts[static_cast<size_t>(part)], on, maxIterations)) {
                CountWholePartSolvedAgain();
                SolvePart(parts[static_cast<size_t>(part)], on, maxIterations);
            }
            parts[static_cast<size_t>(part)].holdsFree = false;
            driven.push_back(part);
        }
        for (int part : lastDriven)
            if (!parts[static_cast<size_t>(part)].holdsFree &&
                !std::binary_search(driven.begin(), driven.end(), part))
                Settle(parts[static_cast<size_t>(part)], maxIterations);
        lastDriven = std::move(driven);
        return true;
    }

    // ---- procedural features ----
    bool Regenerate()
    {
        auto regenerate =
            reinterpret_cast<KEV_regenerate_fn>(engine.KevTable().entries[KEV_FR_REGENERATE]);
        if (regenerate == nullptr)
            return false;
        bool any = false;
        for (Unit& u : units) {
            if (u.node == nullptr || u.node->kind != NodeKind::Feature)
                continue;
            any = true;
            if (regenerate(u.node->app) == KEV_REGENERATION_FAILED)
                u.regenerationFailed = true;
        }
        if (!any)
            return false;
        // Geometry the application answers differently after regenerating (the feature's
        // own geometry, its copies, the faces it offsets or the dependents it remade)
        // stands as answered, and the rest is solved against it; geometry answered as
        // before keeps its solved state.
        bool changed = false;
        for (size_t gi = 0; gi < geoms.size(); ++gi) {
            EvalGeom& e = geoms[gi];
            Unit* u = e.unit >= 0 ? &units[static_cast<size_t>(e.unit)] : nullptr;
            bool& failed = u ? u->regenerationFailed : e.regenerationFailed;
            if (e.bad || failed)
                continue;
            const Geom& before = e.start;
            const Geom again =
                NearAnchor(ReadGeometry(engine.TableOf(e.node), e.node->app, e.start.type));
            if (!IsUsable(again)) {
                failed = true;
                continue;
            }
            const bool differs = (again.p - before.p).norm() > engine.Resolution() ||
                                 (again.d - before.d).norm() > engine.AngularResolution() ||
                                 std::abs(again.r1 - before.r1) > engine.Resolution() ||
                                 std::abs(again.r2 - before.r2) > engine.Resolution() ||
                                 std::abs(again.half - before.half) > engine.AngularResolution();
            if (differs) {
                e.held = again;
                e.isHeld = true;
                if (u)
                    u->fixed = true;
                changed = true;
            }
        }
        return changed;
    }

    // ---- answers ----
    void AnswerGeometry(EvalGeom& e)
    {
        NodeRecord* node = e.node;
        const Unit* u = e.unit >= 0 ? &units[static_cast<size_t>(e.unit)] : nullptr;
        // Geometry without a unit never moves, and the evaluation began by clearing every
        // answer: there is nothing to write, and its node need not be visited.
        if (!u && !e.isHeld)
            return;
        if (!e.isHeld && Untouched(*u, x)) {
            node->changeMask = 0;
            node->firstValue = node->secondValue = 0.0;
            return;
        }
        Rigid m;
        double d1 = 0.0, d2 = 0.0;
        const Geom now = Current(static_cast<int>(&e - geoms.data()));
        if (e.isHeld)
            m = ChangeBetween(e.start, e.held);
        else
            m = Motion(e.unit);
        if (e.start.type == ZMR3_G_CONE)
            d1 = now.half - e.start.half;
        else
            d1 = now.r1 - e.start.r1, d2 = now.r2 - e.start.r2;
        int mask = 0;
        const Vec3 probe = !u || u->kind == UnitKind::Loose || e.isHeld ? e.start.p : u->centre;
        if (TurnOf(m.R) > engine.AngularResolution() ||
            (m.Apply(probe) - probe).norm() > engine.Resolution() ||
            (m.Apply(e.start.p) - e.start.p).norm() > engine.Resolution())
            mask |= ZMR3_CHANGE_RIGID;
        if (e.start.type == ZMR3_G_CONE) {
            if (std::abs(d1) > engine.AngularResolution())
                mask |= ZMR3_CHANGE_HALF_ANGLE;
        } else {
            if (ShapeCount(e.start.type) >= 1 && std::abs(d1) > engine.Resolution())
                mask |= ZMR3_CHANGE_RADIUS;
            if (ShapeCount(e.start.type) >= 2 && std::abs(d2) > engine.Resolution())
                mask |= ZMR3_CHANGE_MINOR_RADIUS;
        }
        node->changeMask = mask;
        if (mask != 0)
            engine.NoteMoved(node);
        if (mask & ZMR3_CHANGE_RIGID)
            ToMatrix(m, node->change);
        node->firstValue = mask & (ZMR3_CHANGE_RADIUS | ZMR3_CHANGE_HALF_ANGLE) ? d1 : 0.0;
        node->secondValue = mask & ZMR3_CHANGE_MINOR_RADIUS ? d2 : 0.0;
    }

    // The answer of a set, feature, relative-transform or pattern node.
    void AnswerUnit(size_t ui)
    {
        Unit& u = units[ui];
        NodeRecord* node = u.node;
        if (node == nullptr || u.kind == UnitKind::Loose)
            return;
        if (u.kind == UnitKind::Pattern) {
            node->measuredValue = PatternValue(static_cast<int>(ui));
            node->hasValue = true;
            return;
        }
        const Rigid m = u.kind == UnitKind::Relative ? Absolute(static_cast<int>(ui))
                                                     : Motion(static_cast<int>(ui));
        const Rigid change = u.kind == UnitKind::Relative ? Compose(m, Inverse(u.start)) : m;
        const bool moved = TurnOf(change.R) > engine.AngularResolution() ||
                           (change.Apply(u.centre) - u.centre).norm() > engine.Resolution();
        node->changeMask = moved ? ZMR3_CHANGE_RIGID : 0;
        if (moved) {
            engine.NoteMoved(node);
            ToMatrix(m, node->change);
        }
    }

    static bool Measured(const Constraint& c)
    {
        return c.owner != nullptr && c.owner->valueNode != nullptr && c.measure;
    }
    static void AnswerValue(const Constraint& c)
    {
        c.owner->valueNode->measuredValue = c.measure();
        c.owner->valueNode->hasValue = true;
    }

    void Answer()
    {
        for (EvalGeom& e : geoms)
            if (!e.bad)
                AnswerGeometry(e);
        for (size_t ui = 0; ui < units.size(); ++ui)
            AnswerUnit(ui);
        for (auto& c : constraints)
            if (Measured(*c))
                AnswerValue(*c);
    }

    // Per unit, the constraints on it whose value a v-node measures; made once, when a drag's
    // later steps are readied or first answered.
    void MakeMeasuredOn()
    {
        if (measuredOnMade)
            return;
        for (size_t ci = 0; ci < baseConstraints; ++ci)
            if (Measured(*constraints[ci]))
                for (int ui : constraints[ci]->units)
                    measuredOn[ui].push_back(constraints[ci].get());
        measuredOnMade = true;
    }

    // Answers the units a solve again reached, their geometries and the values measured on
    // them; what it did not reach keeps the answer it has.
    void AnswerReached()
    {
        MakeMeasuredOn();
        std::vector<const Constraint*> values;
        for (int ui : reachedUnits) {
            const Unit& u = units[static_cast<size_t>(ui)];
            for (int gi : u.members)
                if (!geoms[static_cast<size_t>(gi)].bad)
                    AnswerGeometry(geoms[static_cast<size_t>(gi)]);
            if (u.apartMember >= 0 && !geoms[static_cast<size_t>(u.apartMember)].bad)
                AnswerGeometry(geoms[static_cast<size_t>(u.apartMember)]);
            AnswerUnit(static_cast<size_t>(ui));
            const auto on = measuredOn.find(ui);
            if (on != measuredOn.end())
                values.insert(values.end(), on->second.begin(), on->second.end());
        }
        for (const Constraint* c : values)
            AnswerValue(*c);
    }

    // The geometry status a failed constraint marks its geometries with, 0 for none: a
    // failing one-geometry dimension (r-nodes are never listed with the d-nodes) tells its own
    // failure, and any over-defined constraint tells that. A geometry standing solved or fixed
    // takes the mark of the first constraint in order that marks it.
    static int MarkOf(const Constraint& c)
    {
        if (c.owner != nullptr && c.owner->kind == NodeKind::Radius) {
            switch (c.status) {
                case ZMR3_D_STATUS_OVER_DEFINED:
                    return ZMR3_G_STATUS_OVER_DEFINED;
                case ZMR3_D_STATUS_UNSUPPORTED:
                    return ZMR3_G_STATUS_UNSUPPORTED_DIMENSION;
                case ZMR3_D_STATUS_NOT_CONVERGED:
                    return ZMR3_G_STATUS_NOT_CONVERGED;
                case ZMR3_D_STATUS_BAD_VALUE:
                    return ZMR3_G_STATUS_BAD_VALUE;
                default:
                    break;
            }
        }
        return c.status == ZMR3_D_STATUS_OVER_DEFINED ? ZMR3_G_STATUS_OVER_DEFINED : 0;
    }

    // The status of a geometry before any constraint marks it.
    int GeometryStatus(const EvalGeom& e) const
    {
        // Geometry without a unit is in no component, and only its own fixing holds it.
        const Unit* u = e.unit >= 0 ? &units[static_cast<size_t>(e.unit)] : nullptr;
        int s = e.node->fixed || (u && u->fixed) ? ZMR3_G_STATUS_FIXED : ZMR3_G_STATUS_SOLVED;
        if (e.isHeld)
            s = ZMR3_G_STATUS_SOLVED;
        if (u && componentFailed[static_cast<size_t>(e.unit)] == 4)
            s = ZMR3_G_STATUS_NOT_CONVERGED;
        if (u ? u->regenerationFailed : e.regenerationFailed)
            s = ZMR3_G_STATUS_REGENERATION_FAILED;
        if (e.bad)
            s = ZMR3_G_STATUS_BAD_GEOMETRY;
        return s;
    }

    void AnswerGeometryStatus(size_t gi)
    {
        int s = GeometryStatus(geoms[gi]);
        const std::vector<int>& marks = marksOf[gi];
        if ((s == ZMR3_G_STATUS_SOLVED || s == ZMR3_G_STATUS_FIXED) && !marks.empty())
            s = MarkOf(*constraints[static_cast<size_t>(marks.front())]);
        engine.SetStatus(geoms[gi].node, s);
    }

    void AnswerUnitStatus(size_t ui)
    {
        const Unit& u = units[ui];
        if (u.node == nullptr || u.kind == UnitKind::Loose)
            return;
        int s = u.node->fixed ? ZMR3_G_STATUS_FIXED : ZMR3_G_STATUS_SOLVED;
        if (componentFailed[ui] == 4)
            s = ZMR3_G_STATUS_NOT_CONVERGED;
        if (u.regenerationFailed)
            s = ZMR3_G_STATUS_REGENERATION_FAILED;
        if (u.bad && u.members.empty())
            s = ZMR3_G_STATUS_BAD_GEOMETRY;
        engine.SetStatus(u.node, s);
    }

    void AnswerConstraintStatus(Constraint& c)
    {
        int s = c.status;
        if (s == 0)
            s = !c.hardMet
                    ? ZMR3_D_STATUS_OVER_DEFINED
                    : (!c.softMet && !c.drag ? ZMR3_D_STATUS_NOT_REACHED : ZMR3_D_STATUS_SATISFIED);
        c.status = s;
        if (c.owner != nullptr)
            engine.SetStatus(c.owner, s);
    }

    void Statuses()
    {
        if (answerReached) {
            StatusesReached();
            return;
        }
        marksOf.assign(geoms.size(), {});
        for (size_t ui = 0; ui < units.size(); ++ui)
            AnswerUnitStatus(ui);
        for (auto& c : constraints) {
            AnswerConstraintStatus(*c);
            if (MarkOf(*c) != 0)
                for (int gi : c->geoms) {
                    std::vector<int>& marks = marksOf[static_cast<size_t>(gi)];
                    if (marks.empty() || marks.back() != c->index)
                        marks.push_back(c->index);
                }
        }
        for (size_t gi = 0; gi < geoms.size(); ++gi)
            AnswerGeometryStatus(gi);
    }

    // The statuses of what a solve again reached: its units and their geometries, its
    // constraints, and the geometries these and the targets given up mark.
    void StatusesReached()
    {
        geomSeen.resize(geoms.size(), 0);
        std::vector<int> marked;
        auto see = [&](int gi) {
            if (!geomSeen[static_cast<size_t>(gi)])
                geomSeen[static_cast<size_t>(gi)] = 1, marked.push_back(gi);
        };
        for (int gi : reachedGeoms)
            see(gi);
        for (int ui : reachedUnits) {
            const Unit& u = units[static_cast<size_t>(ui)];
            for (int gi : u.members)
                see(gi);
            if (u.apartMember >= 0)
                see(u.apartMember);
            AnswerUnitStatus(static_cast<size_t>(ui));
        }
        for (Constraint* c : reachedConstraints) {
            AnswerConstraintStatus(*c);
            const bool marks = MarkOf(*c) != 0;
            for (int gi : c->geoms) {
                std::vector<int>& list = marksOf[static_cast<size_t>(gi)];
                const auto at = std::lower_bound(list.begin(), list.end(), c->index);
                const bool listed = at != list.end() && *at == c->index;
                if (marks && !listed)
                    list.insert(at, c->index);
                else if (!marks && listed)
                    list.erase(at);
                see(gi);
            }
        }
        for (int gi : marked) {
            AnswerGeometryStatus(static_cast<size_t>(gi));
            geomSeen[static_cast<size_t>(gi)] = 0;
        }
        ForgetReached();
    }
};

void Engine::ApplyForcedStatuses()
{
    // Only a test forces a status; the evaluation after one answers every node again, as the
    // forced status stands over what the solve answered.
    if (!AnyForcedStatuses())
        return;
    m_answerAll = true;
    for (auto& node : m_nodes) {
        int status = 0;
        if (!node->alive)
            continue;
        if (node->IsGNode() && ForcedGStatus(node->app, status))
            SetStatus(node.get(), status);
        else if ((node->IsDNode() || node->kind == NodeKind::Radius) &&
                 ForcedDStatus(node->app, status))
            SetStatus(node.get(), status);
    }
    UseUpForcedStatuses();
}

ZMR3_solve_type Engine::Evaluate(const std::vector<DragRequest>& drags,
                                 const std::vector<NodeRecord*>& held, bool exact,
                                 int maxIterations, int* dragResult, bool keep)
{
    if (TakeFailedEvaluation())
        throw std::bad_alloc();
    const bool answersStand = m_answersStand;
    m_answersStand = false;
    m_evaluated = true;
    LetGoUnusedMemory();
    std::shared_ptr<Evaluation> kept = std::move(m_kept);
    int forced = 0;
    if (dragResult != nullptr && TakeForcedDragResult(forced)) {
        ClearAnswers();
        m_hidden = false;
        *dragResult = forced;
        for (auto& node : m_nodes)
            if (node->alive && (node->IsDNode() || node->kind == NodeKind::Radius))
                SetStatus(node.get(), ZMR3_D_STATUS_SATISFIED);
        ApplyForcedStatuses();
        return forced == 0 ? ZMR3_SOLVED : ZMR3_NOT_SOLVED;
    }
    std::vector<const NodeRecord*> requested(held.begin(), held.end());
    for (const DragRequest& r : drags)
        requested.push_back(r.node);
    std::sort(requested.begin(), requested.end());
    // The nodes and the application's answers are those the kept evaluation read: it is solved
    // again with the new targets instead of reading everything anew.
    if (keep && kept != nullptr && answersStand && m_changes == m_keptChanges &&
        kept->requested == requested) {
        // The nodes hold the kept evaluation's answers, hidden or not: unless a status was
        // forced over them, the solve again answers only what it reaches.
        const bool all = m_answerAll;
        if (all)
            ClearAnswers();
        else
            CompactMoved();
        if (kept->SolveWith(drags, held, exact, maxIterations, !all)) {
            m_hidden = false;
            m_kept = std::move(kept);
            return Conclude(*m_kept, dragResult);
        }
    }
    kept.reset();
    HoldUsedMemory(false);
    ClearAnswers();
    m_hidden = false;
    auto ev = std::make_shared<Evaluation>(*this);
    ev->requested = requested;
    ev->ReadNodes(requested);
    ev->LayOutUnknowns();
    ev->BuildConstraints();
    ev->baseConstraints = ev->constraints.size();
    ev->built.reserve(ev->baseConstraints);
    for (const auto& c : ev->constraints)
        ev->built.push_back(c->status);
    bool badDrag = false;
    for (const DragRequest& r : drags)
        badDrag = !ev->AddDrag(r, exact) || badDrag;
    for (NodeRecord* node : held)
        ev->AddHeld(node);
    if (badDrag) {
        // A drag that names nothing movable moves nothing.
        ev->constraints.erase(std::remove_if(ev->constraints.begin(), ev->constraints.end(),
                                             [](const auto& c) { return c->drag; }),
                              ev->constraints.end());
        ev->componentFailed.assign(ev->units.size(), 0);
        ev->Statuses();
        if (dragResult != nullptr)
            *dragResult = ZMR3_DRAG_BAD_INPUT;
        ApplyForcedStatuses();
        return ZMR3_NOT_SOLVED;
    }
    ev->SolveAll(maxIterations);
    ev->Answer();
    bool regenerated = false;
    if (ev->Regenerate()) {
        regenerated = true;
        ev->SolveAll(maxIterations);
        ev->Answer();
    }
    // Procedural features answer anew after every solve, and a journal summary counts every
    // component's iterations: an evaluation with either is not kept.
    const bool keeps = keep && !regenerated && !ev->HasFeatures() && !m_journal.Summaries();
    const ZMR3_solve_type solved = Conclude(*ev, dragResult);
    // A drag goes on from here: its later steps are readied now, once this one is answered.
    if (keeps && (drags.empty() || ev->ReadyLaterSteps())) {
        m_kept = ev;
        m_keptChanges = m_changes;
        HoldUsedMemory(true);
    }
    return solved;
}

void Engine::LetGoUnusedMemory()
{
    for (auto kept = m_memories.begin(); kept != m_memories.end();) {
        if (kept->second.used || kept->second.held)
            (kept++)->second.used = false;
        else
            kept = m_memories.erase(kept);
    }
}

void Engine::HoldUsedMemory(bool kept)
{
    for (auto& memory : m_memories)
        memory.second.held = kept && memory.second.used;
}

ZMR3_solve_type Engine::Conclude(Evaluation& ev, int* dragResult)
{
    ev.Statuses();
    if (dragResult != nullptr) {
        *dragResult = ZMR3_DRAG_OK;
        // The targets follow the nodes' own constraints.
        for (size_t ci = ev.baseConstraints; ci < ev.constraints.size(); ++ci) {
            const Constraint& c = *ev.constraints[ci];
            if (c.drag && c.hasHard && !c.hardMet)
                *dragResult = ZMR3_DRAG_NOT_REACHED;
        }
    }
    ApplyForcedStatuses();
    if (m_journal.Summaries()) {
        std::ostringstream line;
        line << "ZMR3::evaluation components " << ev.components << " iterations " << ev.iterations;
        m_journal.WriteLine(line.str());
    }
    bool failed = false;
    for (NodeRecord* node : ProblemNodes()) {
        if (node->IsGNode())
            failed = failed || (node->status >= 2 && node->status <= 7);
        else if (node->kind != NodeKind::Value)
            failed = failed || (node->status >= 1 && node->status <= 5) || node->status == 9;
    }
    return failed ? ZMR3_NOT_SOLVED : ZMR3_SOLVED;
}

}  // namespace tessik
