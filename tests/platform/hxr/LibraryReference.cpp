#include "tests/platform/hxr/LibraryReference.h"

#include "BodyStore.h"
#include "engine/BlendOps.h"
#include "engine/CallLimit.h"
#include "engine/ShapeChecks.h"
#include "hxr_test.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Check.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepAlgo_Image.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Cylinder.hxx>

#include <cmath>
#include <ctime>
#include <functional>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace hxr {
namespace reference {
namespace {

std::vector<TopoDS_Shape> Shapes(const std::vector<int>& tags)
{
    std::vector<TopoDS_Shape> shapes;
    for (int tag : tags)
        shapes.push_back(brennik::store::ShapeOf(tag));
    return shapes;
}

// Faces of the body in the library's order, with their tags.
std::vector<std::pair<int, TopoDS_Face>> TaggedFaces(int body, const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    std::vector<std::pair<int, TopoDS_Face>> out;
    for (int i = 1; i <= faces.Extent(); ++i)
        out.emplace_back(brennik::store::TagOf(body, faces(i)), TopoDS::Face(faces(i)));
    return out;
}

// The library is held to the limit the add-on's calls get on the shape, so that both sides are
// compared on what each makes in the same time.
class Limit : public Message_ProgressIndicator {
public:
    explicit Limit(const TopoDS_Shape& shape)
    {
        int faces = 0;
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
            ++faces;
        m_seconds = engine::LimitForFaces(faces);
    }
    Standard_Boolean UserBreak() override { return ThreadSeconds() - m_start > m_seconds; }

protected:
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

private:
    double m_start = ThreadSeconds();
    double m_seconds = 0.0;
};

double LimitFor(const TopoDS_Shape& shape)
{
    int faces = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        ++faces;
    return engine::LimitForFaces(faces);
}

// Whether the library's run on the shape ends within the limit, and ends well. Its healing can
// run without end and be stopped by nothing, and its offset can crash on a part, so it is tried
// first in a child of this test process, killed at the limit; only the run that follows here,
// after a trial that ended well, is timed as the library's.
bool EndsInTime(const TopoDS_Shape& shape, const std::function<void()>& run)
{
    const pid_t child = fork();
    if (child < 0)
        return true;
    if (child == 0) {
        for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            std::signal(signal, SIG_DFL);
        try {
            run();
        } catch (...) {
        }
        _exit(0);
    }
    clockid_t clock;
    const bool timed = clock_getcpuclockid(child, &clock) == 0;
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status);
        timespec used{};
        if (timed && clock_gettime(clock, &used) == 0 &&
            static_cast<double>(used.tv_sec) + 1e-9 * static_cast<double>(used.tv_nsec) >
                LimitFor(shape)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        usleep(2000);
    }
}

}  // namespace

struct MadeShape {
    TopoDS_Shape shape;
};

namespace {

double FineVolumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, 1e-9);
    return props.Mass();
}

void Judge(const TopoDS_Shape& shape, LibraryOutcome& outcome)
{
    outcome.made = !shape.IsNull();
    if (!outcome.made)
        return;
    outcome.shape = std::make_shared<const MadeShape>(MadeShape{shape});
    bool solid = false;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next())
        solid = true;
    outcome.valid = solid && BRepCheck_Analyzer(shape).IsValid();
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    outcome.volume = props.Mass();
}

bool Defeatured(const TopoDS_Shape& shape, const std::vector<TopoDS_Shape>& faces,
                BRepAlgoAPI_Defeaturing& algo)
{
    algo.SetShape(shape);
    for (const TopoDS_Shape& face : faces)
        algo.AddFaceToRemove(face);
    algo.SetRunParallel(false);
    algo.SetToFillHistory(true);
    Handle(Limit) limit = new Limit(shape);
    algo.Build(limit->Start());
    if (!algo.IsDone() || algo.HasErrors() || algo.Shape().IsNull())
        return false;
    // A feature the library cannot take off is left in place with a warning and the shape
    // handed back as it was: that is no removal.
    TopTools_IndexedMapOfShape kept;
    TopExp::MapShapes(algo.Shape(), TopAbs_FACE, kept);
    for (const TopoDS_Shape& face : faces) {
        if (kept.Contains(face))
            return false;
    }
    return true;
}

// The blend taken off and made again at the radius, on this process's shape.
LibraryOutcome ReblendHere(const TopoDS_Shape& shape, int blend, double radius)
{
    LibraryOutcome outcome;
    const double start = ThreadSeconds();
    try {
        engine::BlendInfo info;
        engine::Why why;
        if (!engine::IdentifyBlend(shape, brennik::store::ShapeOf(blend), {}, info, why))
            return outcome;
        BRepAlgoAPI_Defeaturing algo;
        if (!Defeatured(shape, {info.face}, algo)) {
            outcome.seconds = ThreadSeconds() - start;
            return outcome;
        }
        const TopoDS_Shape removed = algo.Shape();
        // The edges where what became of the two supports meet.
        TopTools_IndexedMapOfShape first;
        const auto images = [&](const TopoDS_Shape& face) {
            TopTools_ListOfShape list = algo.Modified(face);
            if (list.IsEmpty() && !algo.IsDeleted(face))
                list.Append(face);
            return list;
        };
        const TopTools_ListOfShape firstImages = images(info.supports[0]);
        const TopTools_ListOfShape secondImages = images(info.supports[1]);
        for (TopTools_ListOfShape::Iterator it(firstImages); it.More(); it.Next())
            TopExp::MapShapes(it.Value(), TopAbs_EDGE, first);
        BRepFilletAPI_MakeFillet fillet(removed);
        int edges = 0;
        TopTools_IndexedMapOfShape added;
        for (TopTools_ListOfShape::Iterator it(secondImages); it.More(); it.Next()) {
            for (TopExp_Explorer e(it.Value(), TopAbs_EDGE); e.More(); e.Next()) {
                if (first.Contains(e.Current()) && added.Add(e.Current())) {
                    fillet.Add(radius, TopoDS::Edge(e.Current()));
                    ++edges;
                }
            }
        }
        // The library's blending runs on along every edge tangent to one it is given: a blend
        // that would spread beyond the edges the blend replaced re-makes blends nobody asked
        // for, which is no new radius of this blend.
        int contoured = 0;
        for (int contour = 1; contour <= fillet.NbContours(); ++contour)
            contoured += fillet.NbEdges(contour);
        if (edges == 0 || contoured != edges) {
            outcome.seconds = ThreadSeconds() - start;
            return outcome;
        }
        fillet.Build();
        outcome.seconds = ThreadSeconds() - start;
        if (fillet.IsDone())
            Judge(fillet.Shape(), outcome);
    } catch (const Standard_Failure&) {
        outcome.seconds = ThreadSeconds() - start;
    }
    return outcome;
}

}  // namespace

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // The add-on's steps made in its helper process are the work of the call that made them;
    // the trials of EndsInTime, in children of this process, are no one's.
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec) +
           hxr::test::SecondsSpentApart();
}

std::vector<int> BlendFaces(int body, std::vector<double>* radii)
{
    const TopoDS_Shape shape = brennik::store::ShapeOf(body);
    std::vector<int> blends;
    for (const auto& [tag, face] : TaggedFaces(body, shape)) {
        engine::BlendInfo info;
        engine::Why why;
        if (!engine::IdentifyBlend(shape, face, {}, info, why))
            continue;
        blends.push_back(tag);
        if (radii != nullptr)
            radii->push_back(info.radius);
    }
    return blends;
}

std::vector<std::vector<int>> HoleFaces(int body)
{
    const TopoDS_Shape shape = brennik::store::ShapeOf(body);
    struct Wall {
        int tag;
        TopoDS_Face face;
        gp_Cylinder cylinder;
        double angle;
        bool taken = false;
    };
    std::vector<Wall> walls;
    for (const auto& [tag, face] : TaggedFaces(body, shape)) {
        BRepAdaptor_Surface surface(face);
        if (surface.GetType() != GeomAbs_Cylinder)
            continue;
        double u1, u2, v1, v2;
        BRepTools::UVBounds(face, u1, u2, v1, v2);
        BRepLProp_SLProps props(surface, 0.5 * (u1 + u2), 0.5 * (v1 + v2), 1, 1e-9);
        if (!props.IsNormalDefined())
            continue;
        gp_Dir normal = props.Normal();
        if (face.Orientation() == TopAbs_REVERSED)
            normal.Reverse();
        const gp_Cylinder cylinder = surface.Cylinder();
        const gp_Ax1 axis = cylinder.Axis();
        const gp_Vec along(axis.Direction());
        gp_Vec radial(axis.Location(), props.Value());
        radial -= along * radial.Dot(along);
        // A hole's wall faces its axis: the material lies outside it.
        if (radial.Magnitude() < 1e-9 || gp_Vec(normal).Dot(radial) >= 0.0)
            continue;
        walls.push_back({tag, face, cylinder, u2 - u1});
    }
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    const auto sameCylinder = [](const gp_Cylinder& a, const gp_Cylinder& b) {
        return std::fabs(a.Radius() - b.Radius()) <= 1e-6 * std::max(1.0, a.Radius()) &&
               a.Axis().IsCoaxial(b.Axis(), 1e-6, 1e-6 * std::max(1.0, a.Radius()));
    };
    std::vector<std::vector<int>> holes;
    for (size_t i = 0; i < walls.size(); ++i) {
        if (walls[i].taken)
            continue;
        std::vector<size_t> group{i};
        walls[i].taken = true;
        for (size_t g = 0; g < group.size(); ++g) {
            for (TopExp_Explorer e(walls[group[g]].face, TopAbs_EDGE); e.More(); e.Next()) {
                for (TopTools_ListOfShape::Iterator f(edgeFaces.FindFromKey(e.Current())); f.More();
                     f.Next()) {
                    for (size_t j = 0; j < walls.size(); ++j) {
                        if (!walls[j].taken && walls[j].face.IsSame(f.Value()) &&
                            sameCylinder(walls[i].cylinder, walls[j].cylinder)) {
                            walls[j].taken = true;
                            group.push_back(j);
                        }
                    }
                }
            }
        }
        double angle = 0.0;
        std::vector<int> tags;
        for (size_t g : group) {
            angle += walls[g].angle;
            tags.push_back(walls[g].tag);
        }
        if (std::fabs(angle - 2.0 * M_PI) <= 1e-6)
            holes.push_back(tags);
    }
    return holes;
}

LibraryOutcome Defeature(int body, const std::vector<int>& faces)
{
    LibraryOutcome outcome;
    const TopoDS_Shape shape = brennik::store::ShapeOf(body);
    const auto run = [&] {
        BRepAlgoAPI_Defeaturing algo;
        Defeatured(shape, Shapes(faces), algo);
    };
    if (!EndsInTime(shape, run)) {
        outcome.seconds = LimitFor(shape);
        return outcome;
    }
    const double start = ThreadSeconds();
    try {
        BRepAlgoAPI_Defeaturing algo;
        const bool done = Defeatured(shape, Shapes(faces), algo);
        outcome.seconds = ThreadSeconds() - start;
        if (done)
            Judge(algo.Shape(), outcome);
    } catch (const Standard_Failure&) {
        outcome.seconds = ThreadSeconds() - start;
    }
    return outcome;
}

LibraryOutcome Reblend(int body, int blend, double radius)
{
    const TopoDS_Shape shape = brennik::store::ShapeOf(body);
    if (!EndsInTime(shape, [&] { ReblendHere(shape, blend, radius); })) {
        LibraryOutcome outcome;
        outcome.seconds = LimitFor(shape);
        return outcome;
    }
    return ReblendHere(shape, blend, radius);
}

LibraryOutcome OffsetFace(int body, int face, double distance)
{
    LibraryOutcome outcome;
    const TopoDS_Shape shape = brennik::store::ShapeOf(body);
    const TopoDS_Shape one = brennik::store::ShapeOf(face);
    if (shape.IsNull() || one.IsNull() || one.ShapeType() != TopAbs_FACE)
        return outcome;
    // Its intersections can run without end on some parts (a scaled copy of one was seen to),
    // looking at no progress range: what it does not make within the limit it does not make.
    const auto run = [&] {
        BRepOffset_MakeOffset offset;
        offset.Initialize(shape, 0.0, 1e-7, BRepOffset_Skin, false, false, GeomAbs_Intersection);
        offset.SetOffsetOnFace(TopoDS::Face(one), distance);
        offset.MakeOffsetShape();
    };
    if (!EndsInTime(shape, run)) {
        outcome.seconds = LimitFor(shape);
        return outcome;
    }
    const double start = ThreadSeconds();
    try {
        BRepOffset_MakeOffset offset;
        offset.Initialize(shape, 0.0, 1e-7, BRepOffset_Skin, false, false, GeomAbs_Intersection);
        offset.SetOffsetOnFace(TopoDS::Face(one), distance);
        offset.MakeOffsetShape();
        outcome.seconds = ThreadSeconds() - start;
        // Judged as the face offset corpus judges it: a valid shape of some volume.
        outcome.made = offset.IsDone() && !offset.Shape().IsNull();
        if (outcome.made) {
            outcome.shape = std::make_shared<const MadeShape>(MadeShape{offset.Shape()});
            outcome.volume = engine::VolumeOf(offset.Shape());
            outcome.valid = outcome.volume > 0.0 && BRepCheck_Analyzer(offset.Shape()).IsValid();
            // A face is moved where the middle of it lies off its image's surface by a share of
            // the distance (a face the offset left lies on its own surface still), and lost where
            // no image of it is a face of the shape made.
            const BRepAlgo_Image& images = offset.OffsetFacesFromShapes();
            TopTools_IndexedMapOfShape made;
            TopExp::MapShapes(offset.Shape(), TopAbs_FACE, made);
            outcome.movedFaces = 0;
            for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
                const TopoDS_Face& each = TopoDS::Face(it.Current());
                TopoDS_Face image;
                for (TopTools_ListOfShape::Iterator i(images.Image(each)); i.More(); i.Next())
                    if (image.IsNull() && made.Contains(i.Value()))
                        image = TopoDS::Face(i.Value());
                if (image.IsNull()) {
                    ++outcome.movedFaces;
                    continue;
                }
                double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
                BRepTools::UVBounds(each, u1, u2, v1, v2);
                const gp_Pnt middle =
                    BRep_Tool::Surface(each)->Value(0.5 * (u1 + u2), 0.5 * (v1 + v2));
                GeomAPI_ProjectPointOnSurf onImage(middle, BRep_Tool::Surface(image));
                if (onImage.NbPoints() == 0 || onImage.LowerDistance() > 1e-3 * std::abs(distance))
                    ++outcome.movedFaces;
            }
        }
    } catch (const Standard_Failure&) {
        outcome.seconds = ThreadSeconds() - start;
    }
    return outcome;
}

double BlendRadius(int face)
{
    const TopoDS_Shape shape = brennik::store::ShapeOf(face);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
        return 0.0;
    BRepAdaptor_Surface surface(TopoDS::Face(shape), false);
    if (surface.GetType() == GeomAbs_Cylinder)
        return surface.Cylinder().Radius();
    if (surface.GetType() == GeomAbs_Torus)
        return surface.Torus().MinorRadius();
    return 0.0;
}

double FineVolume(const LibraryOutcome& outcome)
{
    return outcome.shape ? FineVolumeOf(outcome.shape->shape) : 0.0;
}

double FineVolume(int body) { return FineVolumeOf(brennik::store::ShapeOf(body)); }

namespace {

bool PassesFullCheck(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    try {
        return BRepAlgoAPI_Check(shape, true, true).IsValid();
    } catch (const Standard_Failure&) {
        return false;
    }
}

}  // namespace

bool PassesFullCheck(const LibraryOutcome& outcome)
{
    return outcome.shape && PassesFullCheck(outcome.shape->shape);
}

bool PassesFullCheck(int body) { return PassesFullCheck(brennik::store::ShapeOf(body)); }

bool ValidSolid(int body, double* volume)
{
    LibraryOutcome outcome;
    Judge(brennik::store::ShapeOf(body), outcome);
    if (volume != nullptr)
        *volume = outcome.volume;
    return outcome.valid;
}

}  // namespace reference
}  // namespace hxr
