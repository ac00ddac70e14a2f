#include "engine/SweptFaces.h"

#include "SessionStores.h"
#include "engine/BoxGrid.h"
#include "engine/CallLimit.h"
#include "engine/EngineResult.h"
#include "engine/FaceRegion.h"
#include "engine/KeptByShape.h"
#include "engine/ShapeChecks.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

namespace hxr::engine {
namespace {

// The body's faces with their boxes, each boxed when first asked for: a drag's steps ask for the
// faces its change keeps alone, and its later steps for the same ones again.
class FaceBoxes {
public:
    explicit FaceBoxes(const TopoDS_Shape& body)
    {
        TopExp::MapShapes(body, TopAbs_FACE, m_faces);
        m_boxes.resize(m_faces.Extent());
    }

    int Count() const { return m_faces.Extent(); }
    const TopoDS_Shape& Face(int i) const { return m_faces(i); }
    int IndexOf(const TopoDS_Shape& face) const { return m_faces.FindIndex(face); }
    // The box of face i from its geometry, taken from those the body keeps where it keeps it
    // (the first step of a drag finds every face's box made by the search for walls already).
    const Bnd_Box& Box(int i, const FaceNeighbours* neighbours)
    {
        std::optional<Bnd_Box>& box = m_boxes[i - 1];
        if (!box) {
            box.emplace();
            if (neighbours == nullptr || !neighbours->KeptFaceBox(m_faces(i), *box))
                BRepBndLib::Add(m_faces(i), *box, false);
        }
        return *box;
    }

private:
    TopTools_IndexedMapOfShape m_faces;
    std::vector<std::optional<Bnd_Box>> m_boxes;
};

std::shared_ptr<FaceBoxes> BoxesOf(const TopoDS_Shape& body)
{
    thread_local brennik::SessionKept<KeptByShape<std::shared_ptr<FaceBoxes>, 2>> t_kept;
    return t_kept.Get().Of(
        body, [](const TopoDS_Shape& shape) { return std::make_shared<FaceBoxes>(shape); });
}

// The outline and the round holes of a planar face: the box of its outer boundary, within which
// the face lies, the circle that boundary runs round where it is one (a disc's or a ring's), and
// each inner wire that runs round one circle on the face's plane, found by the boxes of their
// discs. Nothing of the face lies inside such a hole's disc, nor outside a round outline's.
class RoundHoles {
public:
    explicit RoundHoles(const TopoDS_Face& face)
    {
        const TopoDS_Wire outer = BRepTools::OuterWire(face);
        BRepBndLib::Add(outer.IsNull() ? TopoDS_Shape(face) : TopoDS_Shape(outer), m_outline,
                        false);
        const BRepAdaptor_Surface surface(face, false);
        if (surface.GetType() != GeomAbs_Plane)
            return;
        gp_Circ round;
        if (!outer.IsNull() && OneCircle(outer, surface.Plane(), round))
            m_round = round;
        std::vector<Bnd_Box> boxes;
        for (TopoDS_Iterator w(face); w.More(); w.Next()) {
            if (w.Value().ShapeType() != TopAbs_WIRE || w.Value().IsSame(outer))
                continue;
            gp_Circ circle;
            if (!OneCircle(w.Value(), surface.Plane(), circle))
                continue;
            Bnd_Box box;
            const double r = circle.Radius();
            box.Add(circle.Location().Translated(gp_Vec(-r, -r, -r)));
            box.Add(circle.Location().Translated(gp_Vec(r, r, r)));
            m_circles.push_back(circle);
            boxes.push_back(box);
        }
        m_grid = std::make_unique<BoxGrid>(std::move(boxes));
    }

    const Bnd_Box& Outline() const { return m_outline; }

    // Whether every point of the box lies, seen along the plane's normal, strictly inside one
    // hole or strictly outside a round outline: then no point of a face in that box lies over the
    // face.
    bool Holds(const Bnd_Box& box) const
    {
        if (box.IsVoid() || box.IsOpen())
            return false;
        const Corners corners = CornersOf(box);
        if (m_round && Beyond(corners, *m_round))
            return true;
        if (!m_grid)
            return false;
        for (int i : m_grid->Near(box)) {
            const gp_Circ& circle = m_circles[i];
            const bool inside = std::all_of(corners.begin(), corners.end(), [&](const gp_Pnt& p) {
                return Across(p, circle).Magnitude() < circle.Radius() - Precision::Confusion();
            });
            if (inside)
                return true;
        }
        return false;
    }

private:
    using Corners = std::array<gp_Pnt, 8>;

    // The box's eight corners.
    static Corners CornersOf(const Bnd_Box& box)
    {
        double low[3], high[3];
        box.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
        Corners corners;
        for (int i = 0; i < 8; ++i)
            corners[i] = gp_Pnt((i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1],
                                (i & 4) ? high[2] : low[2]);
        return corners;
    }

    // The point seen along the circle's axis: its offset from the axis, square to it.
    static gp_Vec Across(const gp_Pnt& point, const gp_Circ& circle)
    {
        const gp_Vec off(point.XYZ() - circle.Location().XYZ());
        const gp_Vec normal(circle.Axis().Direction());
        return off - normal * off.Dot(normal);
    }

    // Whether the box of the corners, seen along the circle's axis, lies wholly outside the
    // circle's disc: the rectangle round the corners' offsets in the circle's plane holds all of
    // it, and its point nearest the centre lies beyond the radius.
    static bool Beyond(const Corners& corners, const gp_Circ& circle)
    {
        const gp_Vec x(circle.XAxis().Direction()), y(circle.YAxis().Direction());
        constexpr double kFar = std::numeric_limits<double>::infinity();
        double low[2] = {kFar, kFar}, high[2] = {-kFar, -kFar};
        for (const gp_Pnt& corner : corners) {
            const gp_Vec across = Across(corner, circle);
            const double at[2] = {across.Dot(x), across.Dot(y)};
            for (int k = 0; k < 2; ++k)
                low[k] = std::min(low[k], at[k]), high[k] = std::max(high[k], at[k]);
        }
        const double nearX = std::max({low[0], -high[0], 0.0});
        const double nearY = std::max({low[1], -high[1], 0.0});
        return std::hypot(nearX, nearY) > circle.Radius() + Precision::Confusion();
    }

    // Whether each edge of the wire lies on one circle about an axis along the plane's normal.
    static bool OneCircle(const TopoDS_Shape& wire, const gp_Pln& plane, gp_Circ& circle)
    {
        bool found = false;
        for (TopoDS_Iterator e(wire); e.More(); e.Next()) {
            const BRepAdaptor_Curve curve(TopoDS::Edge(e.Value()));
            if (curve.GetType() != GeomAbs_Circle)
                return false;
            const gp_Circ made = curve.Circle();
            if (!made.Axis().IsParallel(plane.Axis(), Precision::Angular()))
                return false;
            if (found && (made.Location().Distance(circle.Location()) > Precision::Confusion() ||
                          std::abs(made.Radius() - circle.Radius()) > Precision::Confusion()))
                return false;
            circle = made;
            found = true;
        }
        return found;
    }

    Bnd_Box m_outline;
    std::optional<gp_Circ> m_round;
    std::vector<gp_Circ> m_circles;
    std::unique_ptr<BoxGrid> m_grid;
};

// Less than this much area in common is a touch along edges or at points.
constexpr double kLeastArea = 1e-8;

// The common of a kept face with a prism, null where it could not be made (or was stopped).
TopoDS_Shape CommonOf(const TopoDS_Shape& face, const TopoDS_Shape& prism, const TopoDS_Shape& body)
{
    BRepAlgoAPI_Common common(face, prism, LongStep(body));
    if (!common.IsDone() || common.HasErrors())
        return TopoDS_Shape();
    return common.Shape();
}

// The prism a moved face sweeps over a motion, null where it could not be made.
TopoDS_Shape PrismOf(const TopoDS_Face& face, const gp_Vec& motion)
{
    BRepPrimAPI_MakePrism made(face, motion);
    if (!made.IsDone() || made.Shape().IsNull())
        return TopoDS_Shape();
    return made.Shape();
}

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// How far a kept face lets a moved face go one way along its normal: up to `at` it has no area
// in the face's prism, found over a prism reaching `reach`. Unknown while `reach` is negative;
// `stepByStep` where the reaching prism could not be met, so each step is judged on its own.
struct Clearance {
    double reach = -1.0;
    double at = kUnbounded;
    bool stepByStep = false;
};

// A planar face a drag moves along its normal, within the body it moves it in: its outline and
// round holes, and how far each kept face near its path lets it go each way. A face's parts in a
// prism reaching past a step are those in the step's own prism and the ones beyond it, so what
// one step finds of the faces its prism meets serves every shorter step, and the drag's later
// steps meet the library's algorithms only where they reach further than its earlier ones or
// come near a face they would run into.
class MovedFace {
public:
    MovedFace(const TopoDS_Face& face, const TopoDS_Shape& body) : m_body(body), m_holes(face)
    {
        const BRepAdaptor_Surface surface(face, false);
        m_plane = surface.Plane();
    }

    const TopoDS_Shape& Body() const { return m_body; }
    const RoundHoles& Holes() const { return m_holes; }
    const gp_Pln& Plane() const { return m_plane; }
    Clearance& Of(int face, const gp_Vec& motion)
    {
        const bool along = motion.Dot(gp_Vec(m_plane.Axis().Direction())) > 0.0;
        return m_clearances[along ? 0 : 1][face];
    }

private:
    TopoDS_Shape m_body;
    RoundHoles m_holes;
    gp_Pln m_plane;
    std::unordered_map<int, Clearance> m_clearances[2];
};

// The moved face's record in that body, kept for a drag's later steps: finding a face's outer
// boundary walks all its wires, and what its steps found of the faces near its path holds while
// the drag changes the same body.
MovedFace& MovedFaceOf(const TopoDS_Face& face, const TopoDS_Shape& body)
{
    thread_local brennik::SessionKept<KeptByShape<std::shared_ptr<MovedFace>, 16>> t_kept;
    return *t_kept.Get().Of(
        face,
        [&body](const TopoDS_Shape& shape) {
            return std::make_shared<MovedFace>(TopoDS::Face(shape), body);
        },
        [&body](const std::shared_ptr<MovedFace>& kept) { return kept->Body().IsEqual(body); });
}

// The least height above the plane, along `up`, of the parts of a common that have an area, or
// unbounded where none has: nothing of the face is nearer along the motion. A box in the motion's
// frame holds the parts with their tolerances, so its floor is never above them.
double LeastHeight(const TopoDS_Shape& common, const gp_Pln& plane, const gp_Dir& up)
{
    gp_Trsf toFrame;
    toFrame.SetTransformation(gp_Ax3(plane.Location(), up));
    double least = kUnbounded;
    for (TopExp_Explorer piece(common, TopAbs_FACE); piece.More(); piece.Next()) {
        if (AreaOf(piece.Current()) <= kLeastArea)
            continue;
        Bnd_Box box;
        BRepBndLib::AddOptimal(piece.Current().Moved(TopLoc_Location(toFrame)), box, false, true);
        if (!box.IsVoid())
            least = std::min(least, box.CornerMin().Z());
    }
    return least;
}

// How far the moved face surely goes clear of a kept face without asking the library: a plane
// parallel to it is not met short of its distance along the motion, less the faces' tolerances
// (within which the library takes them to touch), one in the face's own plane shares no area
// with it in a valid body and one behind the motion is never met; of a face on any other surface
// nothing is known so.
double ParallelClearance(const TopoDS_Shape& face, const TopoDS_Face& moved, const gp_Pln& plane,
                         const gp_Vec& motion)
{
    const BRepAdaptor_Surface surface(TopoDS::Face(face), false);
    if (surface.GetType() != GeomAbs_Plane ||
        !surface.Plane().Axis().IsParallel(plane.Axis(), Precision::Angular()))
        return 0.0;
    const double ahead =
        gp_Vec(plane.Location(), surface.Plane().Location()).Dot(motion.Normalized());
    const double touch = BRep_Tool::Tolerance(TopoDS::Face(face)) + BRep_Tool::Tolerance(moved);
    return ahead <= touch ? kUnbounded : ahead - touch - Precision::Confusion();
}

// A step that comes within this share of its distance, and this much more, of how far a kept face
// lets the moved face go is judged by its own prism: the clearance found is a floor, not the exact
// height of the meeting.
constexpr double kNearShare = 1e-6;

// How far, as a share of the step that first meets a kept face, its clearance is looked for.
constexpr double kReachShare = 2.25;

int Refuse(Reason why, const TopoDS_Shape& at, Why& detail, TopoDS_Shape& stoppedAt)
{
    detail = Why(why).At(at);
    stoppedAt = at;
    return ErrorInvalidResult;
}

// The checks of one step of one moved face, with the prisms it needs made once.
class StepCheck {
public:
    StepCheck(const SweptFace& moved, MovedFace& record, const TopoDS_Shape& body)
        : m_moved(moved), m_record(record), m_body(body)
    {
    }

    // ErrorNone where the kept face is clear of the step's path.
    int Judge(const TopoDS_Shape& face, int index, Why& detail, TopoDS_Shape& stoppedAt)
    {
        const double distance = m_moved.motion.Magnitude();
        if (distance < ParallelClearance(face, m_moved.face, m_record.Plane(), m_moved.motion))
            return ErrorNone;
        Clearance& clearance = m_record.Of(index, m_moved.motion);
        if (!clearance.stepByStep && clearance.reach < distance)
            Find(face, clearance);
        const bool found = !clearance.stepByStep && clearance.reach >= distance;
        if (found && distance + kNearShare * (1.0 + distance) < clearance.at)
            return ErrorNone;
        return JudgeStep(face, detail, stoppedAt);
    }

private:
    // How far the face lets the moved face go, over a prism reaching somewhat more than twice the
    // step: a drag's later steps mostly stay within twice its first, and the margin keeps a step
    // of just that from falling past the prism's end by a rounding.
    void Find(const TopoDS_Shape& face, Clearance& clearance)
    {
        const double reach = kReachShare * m_moved.motion.Magnitude();
        if (m_reaching.IsNull() && !m_reachingFailed) {
            m_reaching = PrismOf(m_moved.face, m_moved.motion * kReachShare);
            m_reachingFailed = m_reaching.IsNull();
        }
        const TopoDS_Shape common =
            m_reaching.IsNull() ? TopoDS_Shape() : CommonOf(face, m_reaching, m_body);
        // A meeting stopped by the call's limit says nothing of the face: the step's own check
        // stops too, and a later step looks again.
        if (common.IsNull()) {
            clearance.stepByStep = !PastLimit();
            return;
        }
        clearance.reach = reach;
        clearance.at = LeastHeight(common, m_record.Plane(), gp_Dir(m_moved.motion));
    }

    // Whether the face has an area in the step's own prism.
    int JudgeStep(const TopoDS_Shape& face, Why& detail, TopoDS_Shape& stoppedAt)
    {
        if (m_prism.IsNull()) {
            m_prism = PrismOf(m_moved.face, m_moved.motion);
            if (m_prism.IsNull())
                return Refuse(Reason::ReasonSweptRegionNotMade, m_moved.face, detail, stoppedAt);
        }
        const TopoDS_Shape common = CommonOf(face, m_prism, m_body);
        if (common.IsNull())
            return Refuse(Reason::ReasonMovedFaceRunUntold, face, detail, stoppedAt);
        if (AreaOf(common) > kLeastArea)
            return Refuse(Reason::ReasonMovedFaceRunsInto, face, detail, stoppedAt);
        return ErrorNone;
    }

    const SweptFace& m_moved;
    MovedFace& m_record;
    const TopoDS_Shape& m_body;
    TopoDS_Shape m_prism, m_reaching;
    bool m_reachingFailed = false;
};

}  // namespace

int CheckSweptFaces(const TopoDS_Shape& body, const std::vector<SweptFace>& swept,
                    const std::function<bool(const TopoDS_Shape&)>& kept, Why& detail,
                    TopoDS_Shape& stoppedAt, const FaceNeighbours* neighbours)
{
    if (swept.empty())
        return ErrorNone;
    const std::shared_ptr<FaceBoxes> held = BoxesOf(body);
    FaceBoxes& boxes = *held;
    for (const SweptFace& moved : swept) {
        const int index = boxes.IndexOf(moved.face);
        if (index == 0 || kept(moved.face))
            continue;
        gp_Trsf shift;
        shift.SetTranslation(moved.motion);
        // Along its normal, a face passes nothing that stands within one of its round holes (a
        // boss's bore above a plate's top) or beside its round outline (the posts around a ring):
        // it has no point over the face.
        MovedFace& record = MovedFaceOf(moved.face, body);
        const RoundHoles& holes = record.Holes();
        Bnd_Box reach = holes.Outline();
        reach.Add(reach.Transformed(shift));
        StepCheck step(moved, record, body);
        for (int i = 1; i <= boxes.Count(); ++i) {
            if (i == index || !kept(boxes.Face(i)))
                continue;
            // The boxes of spline faces are made as they are first asked for, each over its
            // surface's poles: on a large part of them the call's limit is asked between faces.
            if (PastLimit()) {
                detail = Reason::ReasonCheckPastLimit;
                return ErrorAlgorithmFailed;
            }
            const Bnd_Box& box = boxes.Box(i, neighbours);
            if (box.IsOut(reach) || holes.Holds(box))
                continue;
            if (step.Judge(boxes.Face(i), i, detail, stoppedAt) != ErrorNone)
                return ErrorInvalidResult;
        }
    }
    return ErrorNone;
}

}  // namespace hxr::engine
