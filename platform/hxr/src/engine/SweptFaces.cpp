#include "engine/SweptFaces.h"

#include "SessionStores.h"
#include "engine/BoxGrid.h"
#include "engine/EngineResult.h"
#include "engine/KeptByShape.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <memory>
#include <optional>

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
    const Bnd_Box& Box(int i)
    {
        std::optional<Bnd_Box>& box = m_boxes[i - 1];
        if (!box) {
            box.emplace();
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
// the face lies, and each inner wire that runs round one circle on the face's plane, found by the
// boxes of their discs. Nothing of the face lies inside such a disc.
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
    // hole: then no point of a face in that box lies over the face.
    bool Holds(const Bnd_Box& box) const
    {
        if (!m_grid || box.IsVoid() || box.IsOpen())
            return false;
        double low[3], high[3];
        box.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
        for (int i : m_grid->Near(box)) {
            const gp_Circ& circle = m_circles[i];
            const gp_Dir& normal = circle.Axis().Direction();
            bool inside = true;
            for (int corner = 0; corner < 8 && inside; ++corner) {
                const gp_Vec off(gp_Pnt((corner & 1) ? high[0] : low[0],
                                        (corner & 2) ? high[1] : low[1],
                                        (corner & 4) ? high[2] : low[2])
                                     .XYZ() -
                                 circle.Location().XYZ());
                const gp_Vec across = off - gp_Vec(normal) * off.Dot(gp_Vec(normal));
                inside = across.Magnitude() < circle.Radius() - Precision::Confusion();
            }
            if (inside)
                return true;
        }
        return false;
    }

private:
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
    std::vector<gp_Circ> m_circles;
    std::unique_ptr<BoxGrid> m_grid;
};

// The outline and round holes of a face moved along its normal, kept for a drag's later steps:
// finding a face's outer boundary walks all its wires.
RoundHoles& HolesOf(const TopoDS_Face& face)
{
    thread_local brennik::SessionKept<KeptByShape<std::shared_ptr<RoundHoles>, 4>> t_kept;
    return *t_kept.Get().Of(face, [](const TopoDS_Shape& shape) {
        return std::make_shared<RoundHoles>(TopoDS::Face(shape));
    });
}

// Less than this much area in common is a touch along edges or at points.
constexpr double kLeastArea = 1e-8;

// Whether the kept face has an area in the prism; false with `judged` unset where the meeting
// could not be made.
bool HasAreaIn(const TopoDS_Shape& face, const TopoDS_Shape& prism, bool& judged)
{
    BRepAlgoAPI_Common common(face, prism);
    judged = common.IsDone() && !common.HasErrors();
    if (!judged)
        return false;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(common.Shape(), props);
    return props.Mass() > kLeastArea;
}

int Refuse(const char* why, const TopoDS_Shape& at, std::string& detail, TopoDS_Shape& stoppedAt)
{
    detail = why;
    stoppedAt = at;
    return ErrorInvalidResult;
}

}  // namespace

int CheckSweptFaces(const TopoDS_Shape& body, const std::vector<SweptFace>& swept,
                    const std::function<bool(const TopoDS_Shape&)>& kept, std::string& detail,
                    TopoDS_Shape& stoppedAt)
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
        // boss's bore above a plate's top): it has no point over the face.
        RoundHoles& holes = HolesOf(moved.face);
        Bnd_Box reach = holes.Outline();
        reach.Add(reach.Transformed(shift));
        TopoDS_Shape prism;
        for (int i = 1; i <= boxes.Count(); ++i) {
            if (i == index || !kept(boxes.Face(i)))
                continue;
            const Bnd_Box& box = boxes.Box(i);
            if (box.IsOut(reach) || holes.Holds(box))
                continue;
            if (prism.IsNull()) {
                BRepPrimAPI_MakePrism made(moved.face, moved.motion);
                if (!made.IsDone() || made.Shape().IsNull())
                    return Refuse("the region a moved face passes through could not be made",
                                  moved.face, detail, stoppedAt);
                prism = made.Shape();
            }
            bool judged = false;
            const bool runsInto = HasAreaIn(boxes.Face(i), prism, judged);
            if (!judged)
                return Refuse(
                    "it could not be told whether a moved face runs into a face it "
                    "does not meet",
                    boxes.Face(i), detail, stoppedAt);
            if (runsInto)
                return Refuse("a moved face would run into a face it does not meet", boxes.Face(i),
                              detail, stoppedAt);
        }
    }
    return ErrorNone;
}

}  // namespace hxr::engine
