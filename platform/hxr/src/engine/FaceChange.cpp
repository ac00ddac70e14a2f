#include "engine/FaceChange.h"

#include "SessionStores.h"
#include "engine/AskedChange.h"
#include "engine/BlendOps.h"
#include "engine/CallLimit.h"
#include "engine/ChangedSurfaces.h"
#include "engine/ChildWalk.h"
#include "engine/DragSteps.h"
#include "engine/FaceDelete.h"
#include "engine/FaceRegion.h"
#include "engine/FaceSurfaceModification.h"
#include "engine/HistoryRecorder.h"
#include "engine/KeptByShape.h"
#include "engine/KeptMarks.h"
#include "engine/ReshapeRebuild.h"
#include "engine/ShapeChecks.h"
#include "engine/SweptFaces.h"
#include "engine/UnstoppableSteps.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepTools.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_DataMap.hxx>
#include <NCollection_IncAllocator.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Mat.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace hxr::engine {
namespace {

using Kind = FaceChangeKind;

// Faces whose normals differ by less than this along an edge meet smoothly there.
constexpr double kSmoothAngle = 1e-3;

bool IsSurfaceChange(Kind kind)
{
    return kind == Kind::FaceChangeOffset || kind == Kind::FaceChangeTransform ||
           kind == Kind::FaceChangeSurface;
}

// The one face that `face` of the original body has become in `shape`.
bool CurrentFace(const BRepTools_History& history, const TopoDS_Shape& shape,
                 const TopoDS_Shape& face, TopoDS_Face& current)
{
    // Nothing done yet: the face is the body's own, as the requests were checked to be.
    if (!history.HasModified() && !history.HasGenerated() && !history.HasRemoved()) {
        current = TopoDS::Face(face);
        return true;
    }
    // Each image as the shape holds it: an image the history gives in another orientation would
    // turn the face's outward normal round, and an offset along it would go the wrong way.
    std::vector<TopoDS_Shape> images;
    for (const TopoDS_Shape& image : ImagesOf(history, face)) {
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            if (it.Current().IsSame(image)) {
                images.push_back(it.Current());
                break;
            }
        }
    }
    if (images.size() != 1)
        return false;
    current = TopoDS::Face(images.front());
    return true;
}

int CheckRequests(const TopoDS_Shape& body, const std::vector<FaceChange>& changes, Why& detail)
{
    std::vector<TopoDS_Shape> faces;
    for (const FaceChange& change : changes) {
        for (const TopoDS_Shape& face : faces) {
            if (face.IsSame(change.face)) {
                detail = Reason::ReasonFaceNamedTwice;
                return ErrorBadArgument;
            }
        }
        faces.push_back(change.face);
        if (change.kind == Kind::FaceChangeSurface && change.surface.IsNull()) {
            detail = Reason::ReasonSurfaceChangeWithoutSurface;
            return ErrorBadArgument;
        }
        if (change.kind == Kind::FaceChangeTaper &&
            (std::abs(change.taperAngle) >= M_PI / 2 || std::abs(change.taperAngle) < 1e-12)) {
            detail = Reason::ReasonBadTaperAngle;
            return ErrorBadArgument;
        }
        if (change.kind == Kind::FaceChangeReblend && change.radius < 0.0) {
            detail = Reason::ReasonNegativeBlendRadius;
            return ErrorBadArgument;
        }
        if (!change.referenceFace.IsNull()) {
            if (change.kind != Kind::FaceChangeOffset ||
                change.referenceFace.ShapeType() != TopAbs_FACE ||
                !ContainsSubShape(body, change.referenceFace) ||
                change.referenceFace.IsSame(change.face)) {
                detail = Reason::ReasonBadReferenceFace;
                return ErrorBadArgument;
            }
        }
        for (const TopoDS_Shape& edge : change.taperEdges) {
            if (!ContainsSubShape(body, edge) || edge.ShapeType() != TopAbs_EDGE) {
                detail = Reason::ReasonHingeNotEdgeOfBody;
                return ErrorBadArgument;
            }
        }
    }
    // Faces that only get new surfaces are looked for in the body while their region is
    // gathered, in the one walk over the body's faces that the change makes.
    const bool surfacesOnly =
        std::all_of(changes.begin(), changes.end(),
                    [](const FaceChange& change) { return IsSurfaceChange(change.kind); });
    if (surfacesOnly && !faces.empty()) {
        for (const TopoDS_Shape& face : faces) {
            if (face.IsNull() || face.ShapeType() != TopAbs_FACE) {
                detail = Reason::ReasonNotAFaceOfBody;
                return ErrorBadArgument;
            }
        }
        return ErrorNone;
    }
    return AllFacesOfBody(body, faces, detail) ? ErrorNone : ErrorBadArgument;
}

// A surface's normal at its point nearest to `near`.
bool NormalNear(const Handle(Geom_Surface) & surface, const gp_Pnt& near, gp_Vec& normal)
{
    GeomAPI_ProjectPointOnSurf projection(near, surface);
    if (projection.NbPoints() == 0)
        return false;
    double u = 0.0, v = 0.0;
    projection.LowerDistanceParameters(u, v);
    gp_Pnt point;
    gp_Vec du, dv;
    surface->D1(u, v, point, du, dv);
    normal = du.Crossed(dv);
    return normal.Magnitude() >= 1e-12;
}

// The surface of an offset measured from a reference face: the reference's new surface (the
// one asked of it in this change, else its present one) moved by the distance along the
// reference's outward normal, oriented for the face so that its normal keeps pointing out of
// the body where the face's does.
int SurfaceFromReference(const TopoDS_Face& face, const TopoDS_Face& reference,
                         const Handle(Geom_Surface) & referenceSurface, double distance,
                         Handle(Geom_Surface) & surface, Why& detail)
{
    // A face without bounds on the reference's new surface, facing as the reference does.
    TopoDS_Face moved;
    BRep_Builder().MakeFace(moved, referenceSurface, Precision::Confusion());
    moved.Orientation(reference.Orientation());
    Handle(Geom_Surface) target;
    const int error = OffsetSurface(moved, distance, target, detail);
    if (error != ErrorNone)
        return error;
    // The face's outward normal at the middle of its parameter box, against the target's
    // normal at the point of the target nearest to it.
    double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
    BRepTools::UVBounds(face, u1, u2, v1, v2);
    const Handle(Geom_Surface) present = BRep_Tool::Surface(face);
    gp_Pnt onFace;
    gp_Vec du, dv, targetNormal;
    present->D1(0.5 * (u1 + u2), 0.5 * (v1 + v2), onFace, du, dv);
    gp_Vec outward = du.Crossed(dv);
    if (outward.Magnitude() < 1e-12 || !NormalNear(target, onFace, targetNormal)) {
        detail = Reason::ReasonFaceNotOnReferenceOffset;
        return ErrorAlgorithmFailed;
    }
    if (face.Orientation() == TopAbs_REVERSED)
        outward.Reverse();
    surface = OrientedReplacement(face, target, targetNormal.Dot(outward) > 0.0);
    return ErrorNone;
}

// The face of the body rebuilt from its region face after the change: the wires the region
// left out stay as they were, the others are the region face's rebuilt ones.
TopoDS_Face Reassembled(const TopoDS_Face& face, const TopoDS_Face& part,
                        const TopoDS_Face& rebuilt)
{
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    if (part.IsEqual(forward))
        return TopoDS::Face(rebuilt.Oriented(face.Orientation()));
    TopTools_MapOfShape inPart;
    for (TopoDS_Iterator w(part); w.More(); w.Next())
        inPart.Add(w.Value());
    TopoDS_Face made = TopoDS::Face(rebuilt.EmptyCopied());
    BRep_Builder builder;
    for (TopoDS_Iterator w(forward); w.More(); w.Next())
        if (!inPart.Contains(w.Value()))
            builder.Add(made, w.Value());
    for (TopoDS_Iterator w(rebuilt); w.More(); w.Next())
        builder.Add(made, w.Value());
    return TopoDS::Face(made.Oriented(face.Orientation()));
}

// Where the entities a step of the change replaced are noted, when the history is kept at all:
// with nothing done before, the step is the whole history and goes into it straight, else it is
// gathered apart and composed with what was done before once it is complete.
class StepHistory {
public:
    StepHistory(BRepTools_History& history, bool first, bool keep)
        : m_history(history), m_first(first), m_keep(keep)
    {
    }
    void AddModified(const TopoDS_Shape& source, const TopoDS_Shape& image)
    {
        if (m_keep)
            (m_first ? m_history : m_step).AddModified(source, image);
    }
    void Close(const TopoDS_Shape& body)
    {
        if (m_keep && !m_first)
            m_history = ComposeHistories(body, m_history, m_step);
    }

private:
    BRepTools_History& m_history;
    BRepTools_History m_step;
    const bool m_first;
    const bool m_keep;
};

// The new surfaces with their neighbours re-intersected, in one modification. Offsets
// measured from a reference face come last, when the reference's new surface is known.
// `replaced` gets each entity the modification replaced and what replaced it (faces, then
// edges, then vertices), for a history that names those alone; `rebuiltWires` each face
// rebuilt in part, by the wires made anew in it. `history` is brought up to date only when
// `keepHistory` says that the caller reads it afterwards. `refusedAt` gets the vertex of the
// shape that found no place, `unmet` the edge whose faces no longer meet and then those faces,
// when that refuses the change.
int ChangeSurfaces(const TopoDS_Shape& body, const std::vector<FaceChange>& changes,
                   TopoDS_Shape& shape, BRepTools_History& history, bool keepHistory,
                   std::vector<Handle(Geom_Surface)>& requested, std::vector<Replacement>& replaced,
                   RebuiltWires& rebuiltWires, const FaceNeighbours* neighbours, Why& detail,
                   TopoDS_Shape& refusedAt, std::vector<TopoDS_Shape>& unmet)
{
    // The faces to change as they are in the shape, before their region is known.
    std::vector<std::pair<TopoDS_Face, size_t>> targets;
    std::vector<gp_Trsf> motions(changes.size());
    std::vector<bool> rigid(changes.size(), false), sameParameters(changes.size(), false);
    bool any = false;
    std::vector<size_t> order;
    for (size_t i = 0; i < changes.size(); ++i)
        if (changes[i].referenceFace.IsNull())
            order.push_back(i);
    for (size_t i = 0; i < changes.size(); ++i)
        if (!changes[i].referenceFace.IsNull())
            order.push_back(i);
    for (size_t i : order) {
        const FaceChange& change = changes[i];
        if (!IsSurfaceChange(change.kind))
            continue;
        TopoDS_Face face;
        if (!CurrentFace(history, shape, change.face, face)) {
            detail = Reason::ReasonFaceToChangeLostToBlends;
            return ErrorTopologyChangeNeeded;
        }
        Handle(Geom_Surface) surface;
        if (!change.referenceFace.IsNull()) {
            TopoDS_Face reference;
            if (!CurrentFace(history, shape, change.referenceFace, reference)) {
                detail = Reason::ReasonReferenceFaceLostToBlends;
                return ErrorTopologyChangeNeeded;
            }
            Handle(Geom_Surface) referenceSurface = BRep_Tool::Surface(reference);
            for (size_t j = 0; j < changes.size(); ++j) {
                if (!changes[j].face.IsSame(change.referenceFace))
                    continue;
                if (!IsSurfaceChange(changes[j].kind) || !changes[j].referenceFace.IsNull()) {
                    detail = Reason::ReasonReferenceFaceChangedItself;
                    return ErrorUnsupported;
                }
                referenceSurface = requested[j];
            }
            const int error = SurfaceFromReference(face, reference, referenceSurface,
                                                   change.distance, surface, detail);
            if (error != ErrorNone)
                return error;
        } else if (change.kind == Kind::FaceChangeOffset) {
            const int error = OffsetSurface(face, change.distance, surface, detail);
            if (error != ErrorNone)
                return error;
            sameParameters[i] = true;
        } else if (change.kind == Kind::FaceChangeTransform) {
            surface = MovedSurface(face, change.motion);
            rigid[i] = sameParameters[i] = true;
            motions[i] = change.motion;
        } else {
            surface = OrientedReplacement(face, change.surface, change.outwardSense);
        }
        requested[i] = surface;
        targets.emplace_back(face, i);
        any = true;
    }
    if (!any)
        return ErrorNone;
    TopTools_MapOfShape changed;
    for (const auto& target : targets)
        changed.Add(target.first);
    // With nothing done before (no blends taken off), the shape is the body, whose adjacency the
    // caller may know.
    const bool first = !history.HasModified() && !history.HasGenerated() && !history.HasRemoved();
    StepHistory step(history, first, keepHistory);
    const std::shared_ptr<const Region> found =
        KeptRegionAround(shape, changed, first ? neighbours : nullptr);
    const Region& region = *found;
    if (region.strangers) {
        detail = Reason::ReasonNotAFaceOfBody;
        return ErrorBadArgument;
    }
    auto prepared = [&](const TopoDS_Shape& input, Handle(FaceSurfaceModification) & modification) {
        modification = new FaceSurfaceModification(input);
        if (input.IsSame(region.compound))
            modification->KeepReach(region.reach);
        for (const auto& [face, i] : targets) {
            modification->SetSurface(TopoDS::Face(face.Oriented(TopAbs_FORWARD)), requested[i],
                                     rigid[i] ? &motions[i] : nullptr, sameParameters[i]);
            if (changes[i].kind == Kind::FaceChangeOffset && changes[i].referenceFace.IsNull())
                modification->SetOffset(TopoDS::Face(face.Oriented(TopAbs_FORWARD)),
                                        changes[i].distance);
        }
        const int error = modification->Prepare(detail);
        refusedAt = modification->RefusedVertex();
        unmet = modification->UnmetEdge();
        return error;
    };
    // The region holds every face around what the change moves: the rebuild of what moved alone
    // needs no more, and the modifier is left what that rebuild does not make.
    Handle(FaceSurfaceModification) modification;
    int error = prepared(region.compound, modification);
    if (error != ErrorNone)
        return error;
    ReshapeProducts products;
    if (RebuildReshaped(shape, region.faces, *modification, products)) {
        for (const auto& [source, image] : products.replaced)
            step.AddModified(source, image);
        step.Close(body);
        replaced.insert(replaced.end(), std::make_move_iterator(products.replaced.begin()),
                        std::make_move_iterator(products.replaced.end()));
        rebuiltWires = products.rebuiltWires;
        shape = products.shape;
        return ErrorNone;
    }
    const TopoDS_Shape input = region.whole ? shape : TopoDS_Shape(region.compound);
    if (region.whole && (error = prepared(input, modification)) != ErrorNone)
        return error;
    // The modifier walks every entity of what it is given: keeping their marks costs no more.
    const KeptMarks marks(input);
    BRepTools_Modifier modifier(input, modification);
    if (!modifier.IsDone() || modification->HasFailed()) {
        detail = Reason::ReasonChangedFacesNotRebuilt;
        return ErrorAlgorithmFailed;
    }
    // With nothing done before, the step names only entities of the body and is the whole
    // history: composing it would walk every entity of the body for nothing.
    if (region.whole) {
        // A small body: each replacement is named as the result holds it, turned as it is there.
        const TopoDS_Shape result = modifier.ModifiedShape(shape);
        for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
            TopTools_IndexedMapOfShape map, made;
            TopExp::MapShapes(shape, type, map);
            TopExp::MapShapes(result, type, made);
            for (int i = 1; i <= map.Extent(); ++i) {
                const TopoDS_Shape& modified = modifier.ModifiedShape(map(i));
                if (modified.IsSame(map(i)))
                    continue;
                step.AddModified(map(i), modified);
                const int index = made.FindIndex(modified);
                replaced.emplace_back(map(i), index > 0 ? made(index) : modified);
            }
        }
        step.Close(body);
        shape = result;
        return ErrorNone;
    }
    // The modifier copies every edge and vertex of a face it rebuilds. One away from the changed
    // faces (none of their edges or vertices, no end on them) is not changed, and it may bound a
    // face outside the region: the original takes its copy's place, so that every face around it
    // shares it again.
    BRepTools_ReShape restore;
    TopTools_MapOfShape restored;
    for (TopAbs_ShapeEnum type : {TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(region.compound, type, map);
        for (int i = 1; i <= map.Extent(); ++i) {
            const TopoDS_Shape& entity = map(i);
            const TopoDS_Shape& copy = modifier.ModifiedShape(entity);
            if (copy.IsSame(entity) || region.edges.Contains(entity) ||
                region.vertices.Contains(entity))
                continue;
            bool away = true;
            for (TopoDS_Iterator v(entity); v.More() && away; v.Next())
                away = !region.vertices.Contains(v.Value());
            if (!away)
                continue;
            restore.Replace(copy.Oriented(TopAbs_FORWARD), entity.Oriented(TopAbs_FORWARD));
            restored.Add(entity);
        }
    }
    TopTools_DataMapOfShapeShape madeFaces;
    for (const auto& [face, part] : region.faces) {
        TopoDS_Face rebuilt = TopoDS::Face(modifier.ModifiedShape(part));
        if (rebuilt.IsSame(part))
            continue;
        if (!restored.IsEmpty())
            rebuilt = TopoDS::Face(restore.Apply(rebuilt, TopAbs_VERTEX));
        const TopoDS_Face made = Reassembled(face, part, rebuilt);
        step.AddModified(face, made);
        replaced.emplace_back(face, made);
        madeFaces.Bind(face, made);
        if (!part.IsEqual(TopoDS::Face(face.Oriented(TopAbs_FORWARD))))
            rebuiltWires.Bind(made, rebuilt);
    }
    for (TopAbs_ShapeEnum type : {TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(region.compound, type, map);
        for (int i = 1; i <= map.Extent(); ++i) {
            if (restored.Contains(map(i)))
                continue;
            const TopoDS_Shape modified = restore.Value(modifier.ModifiedShape(map(i)));
            if (modified.IsSame(map(i)))
                continue;
            step.AddModified(map(i), modified);
            replaced.emplace_back(map(i), modified);
        }
    }
    step.Close(body);
    shape = ReplaceFaces(shape, madeFaces);
    return ErrorNone;
}

// The hinge of a taper: through the first hinge edge, or through the face's lowest
// point along the pull direction.
gp_Pln NeutralPlane(const TopoDS_Face& face, const FaceChange& change)
{
    gp_Pnt origin;
    if (!change.taperEdges.empty()) {
        origin = BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(change.taperEdges.front())));
    } else {
        double lowest = std::numeric_limits<double>::max();
        for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next()) {
            const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(it.Current()));
            const double height = gp_Vec(point.XYZ()).Dot(gp_Vec(change.taperDirection));
            if (height < lowest) {
                lowest = height;
                origin = point;
            }
        }
    }
    return gp_Pln(origin, change.taperDirection);
}

int TaperFaces(const TopoDS_Shape& body, const std::vector<FaceChange>& changes,
               TopoDS_Shape& shape, BRepTools_History& history, Why& detail)
{
    if (std::none_of(changes.begin(), changes.end(), [](const FaceChange& change) {
            return change.kind == Kind::FaceChangeTaper;
        })) {
        return ErrorNone;
    }
    const KeptMarks marks(shape);
    BRepOffsetAPI_DraftAngle draft(shape);
    for (const FaceChange& change : changes) {
        if (change.kind != Kind::FaceChangeTaper)
            continue;
        TopoDS_Face face;
        if (!CurrentFace(history, shape, change.face, face)) {
            detail = Reason::ReasonFaceToTaperLost;
            return ErrorTopologyChangeNeeded;
        }
        draft.Add(face, change.taperDirection, change.taperAngle, NeutralPlane(face, change));
        if (!draft.AddDone()) {
            detail = Reason::ReasonFaceCannotTaper;
            return ErrorUnsupported;
        }
    }
    draft.Build();
    if (!draft.IsDone() || !Made(draft.Shape())) {
        detail = Reason::ReasonTaperNotMade;
        return ErrorAlgorithmFailed;
    }
    // The taper rebuilds faces through its own modification: what each entity became is
    // what the modification made of it.
    BRepTools_History step;
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(shape, type, map);
        for (int i = 1; i <= map.Extent(); ++i) {
            const TopTools_ListOfShape& modified = draft.Modified(map(i));
            if (!modified.IsEmpty()) {
                for (TopTools_ListOfShape::Iterator it(modified); it.More(); it.Next()) {
                    step.AddModified(map(i), it.Value());
                }
                continue;
            }
            const TopoDS_Shape image = draft.ModifiedShape(map(i));
            if (!image.IsNull() && !image.IsSame(map(i)))
                step.AddModified(map(i), image);
        }
    }
    history = ComposeHistories(body, history, step);
    shape = draft.Shape();
    return ErrorNone;
}

// Whether the change takes every point of its face off the surface it was on: an offset of the
// face from itself by more than a rounding. (A motion may keep the surface, as a plane slid in
// itself does, and the face with it.)
bool LeavesItsSurface(const FaceChange& change)
{
    return change.kind == Kind::FaceChangeOffset && change.referenceFace.IsNull() &&
           std::abs(change.distance) > Precision::Confusion();
}

// Whether the motion is a translation alone, however it was composed: no turn, no scale.
bool IsTranslation(const gp_Trsf& motion)
{
    const gp_Mat turn = motion.VectorialPart();
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 3; ++column)
            if (std::abs(turn(row, column) - (row == column ? 1.0 : 0.0)) > 1e-12)
                return false;
    return true;
}

// Whether the change moves its face where no face of its old surface can lie: a translation
// across a plane or a cylinder's axis, or any translation of a cone, sphere or torus, which no
// region of such a surface can follow within it. (A spline surface is not told: its face is
// measured.)
bool MovesOffItsSurface(const FaceChange& change)
{
    if (change.kind != Kind::FaceChangeTransform || change.face.ShapeType() != TopAbs_FACE)
        return false;
    if (!IsTranslation(change.motion))
        return false;
    const gp_Vec shift(change.motion.TranslationPart());
    if (shift.Magnitude() <= Precision::Confusion())
        return false;
    const BRepAdaptor_Surface surface(TopoDS::Face(change.face), false);
    switch (surface.GetType()) {
        case GeomAbs_Plane:
            return std::abs(shift.Dot(gp_Vec(surface.Plane().Axis().Direction()))) >
                   Precision::Confusion();
        case GeomAbs_Cylinder:
            return shift.Crossed(gp_Vec(surface.Cylinder().Axis().Direction())).Magnitude() >
                   Precision::Confusion();
        case GeomAbs_Cone:
        case GeomAbs_Sphere:
        case GeomAbs_Torus:
            return true;
        default:
            return false;
    }
}

// Whether a vertex of the face a change made lies off the surface of the face it started from by
// more than a rounding past its tolerance: then the new face holds a point the old one cannot, and
// is another face. Told only on surfaces that are no elementary ones, where measuring a face is an
// integration over its spline spans (a face carried with a dragged one is measured at each step
// of the drag). The projection onto the old surface is set up once for a drag's later steps,
// which judge their faces against the same faces of the same body; one is kept for each of the
// several spline faces a drag may carry (a step judges them in turn, so keeping fewer than it
// carries drops each one before its next use, and its sampling grid is made again every step).
// False where no projection tells.
bool VertexOffFormerSurface(const TopoDS_Face& source, const TopoDS_Face& product)
{
    if (!OnGeneralSurface(source))
        return false;
    constexpr double kOffSurface = 1e-5;
    thread_local brennik::SessionKept<KeptByShape<std::shared_ptr<GeomAPI_ProjectPointOnSurf>, 8>>
        t_projections;
    const std::shared_ptr<GeomAPI_ProjectPointOnSurf>& projection =
        t_projections.Get().Of(source, [](const TopoDS_Shape& face) {
            const Handle(Geom_Surface) onto = BRep_Tool::Surface(TopoDS::Face(face));
            double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
            onto->Bounds(u1, u2, v1, v2);
            auto made = std::make_shared<GeomAPI_ProjectPointOnSurf>();
            made->Init(onto, u1, u2, v1, v2, Precision::Confusion());
            return made;
        });
    for (TopExp_Explorer it(product, TopAbs_VERTEX); it.More(); it.Next()) {
        const TopoDS_Vertex& vertex = TopoDS::Vertex(it.Current());
        projection->Perform(BRep_Tool::Pnt(vertex));
        if (projection->NbPoints() != 0 &&
            projection->LowerDistance() > kOffSurface + BRep_Tool::Tolerance(vertex))
            return true;
    }
    return false;
}

// What a change of surfaces alone knows of the faces it rebuilt, so that its history needs no
// measuring of faces: a face it gave no new surface keeps its surface, so it is the same face
// when each of its edges is; a face given a new plane off its old one, offset from itself (faces
// carried with a dragged one on spline surfaces among them) or moved off its surface, has changed.
// Any other face given a new surface is compared by its geometry. Each edge it compares goes in
// `compared`, for the record of the same replacements, which would compare it again.
FaceJudge SurfaceChangeJudge(const std::vector<Replacement>& replaced,
                             const RebuiltWires& rebuiltWires,
                             const std::vector<FaceChange>& changes,
                             const std::shared_ptr<EdgeVerdicts>& compared)
{
    auto requested = std::make_shared<TopTools_MapOfShape>();
    auto moved = std::make_shared<TopTools_MapOfShape>();
    for (const FaceChange& change : changes) {
        requested->Add(change.face);
        if (LeavesItsSurface(change) || MovesOffItsSurface(change))
            moved->Add(change.face);
    }
    // The edges the change replaced, by their replacements: an edge of a rebuilt face that is
    // none of these is one the change kept. Sized for them all at once, its nodes in one pool of
    // about their size: a drag's later step replaces a few edges, and a pool of the default block
    // costs that step more than its nodes do.
    size_t edges = 0;
    for (const auto& entry : replaced)
        edges += entry.first.ShapeType() == TopAbs_EDGE;
    constexpr size_t kNodeBytes =
        sizeof(NCollection_ListNode) + 2 * sizeof(TopoDS_Shape) + sizeof(void*);
    auto sourceOf = std::make_shared<NCollection_DataMap<TopoDS_Shape, TopoDS_Shape, EntityHasher>>(
        static_cast<int>(edges),
        new NCollection_IncAllocator(std::max<size_t>(edges, 4) * kNodeBytes));
    for (const auto& [source, image] : replaced) {
        if (source.ShapeType() == TopAbs_EDGE)
            sourceOf->Bind(image, source);
    }
    compared->ReSize(static_cast<int>(edges));
    // Of a face rebuilt in part, only the wires made anew can hold a replaced edge.
    auto parts = std::make_shared<RebuiltWires>(rebuiltWires);
    return [requested, moved, sourceOf, parts, compared](const TopoDS_Face& source,
                                                         const TopoDS_Face& product) {
        if (moved->Contains(source))
            return false;
        if (requested->Contains(source)) {
            const Handle(Geom_Plane) before =
                Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(source));
            const Handle(Geom_Plane) after =
                Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(product));
            if (!before.IsNull() && !after.IsNull()) {
                const gp_Pln a = before->Pln(), b = after->Pln();
                if (!a.Axis().IsParallel(b.Axis(), 1e-12) || a.Distance(b.Location()) > 1e-9)
                    return false;
            }
            if (!source.IsSame(product) && VertexOffFormerSurface(source, product))
                return false;
            return IsSameGeometry(source, product);
        }
        const TopoDS_Shape* part = parts->Seek(product);
        const TopoDS_Shape& rebuilt = part != nullptr ? *part : product;
        // Which way round an edge is held tells nothing of its geometry.
        for (ChildWalk wire(rebuilt, false); wire.More(); wire.Next()) {
            for (ChildWalk it(wire.Value(), false); it.More(); it.Next()) {
                const TopoDS_Shape* edge = sourceOf->Seek(it.Value());
                if (edge == nullptr)
                    continue;
                const bool same = IsSameGeometry(*edge, it.Value());
                // A pole's verdict reads its ends the way it is held: only another edge's
                // holds however the record holds it.
                if (!BRep_Tool::Degenerated(TopoDS::Edge(it.Value())))
                    compared->Bind(it.Value(), same);
                if (!same)
                    return false;
            }
        }
        return true;
    };
}

// Whether the surface lies within `allowed` of the point where the face's parameters of its vertex
// say: then the point lies that near the surface, for one evaluation. False where the face gives
// no parameters or the surface is farther there (the point may lie near it elsewhere).
bool NearWhereTheFacePutsIt(const TopoDS_Vertex& vertex, const TopoDS_Face& face,
                            const Handle(Geom_Surface) & surface, const gp_Pnt& point,
                            double allowed)
{
    gp_Pnt2d uv;
    try {
        uv = BRep_Tool::Parameters(vertex, face);
    } catch (const Standard_Failure&) {
        return false;
    }
    return surface->Value(uv.X(), uv.Y()).Distance(point) <= allowed;
}

// A face changed as asked lies on the surface asked for: its vertices do, and a planar face's
// plane does at a point amid them (its vertices may all lie on one line of a tilted plane).
bool LiesOn(const TopoDS_Shape& face, const Handle(Geom_Surface) & surface)
{
    // Off a plane by the plane's own measure: a face that every hole of a plate meets has
    // thousands of vertices, and a search for each one's nearest point costs far more. On any
    // other surface a face put on the very surface asked for has its vertices on it where their
    // parameters on the face say; only a point not there takes a projection, all of them one: on a
    // spline surface the grid a projection starts from is most of its cost, and it depends on the
    // surface alone.
    const Handle(Geom_Plane) target = Handle(Geom_Plane)::DownCast(surface);
    const gp_Pln targetPlane = target.IsNull() ? gp_Pln() : target->Pln();
    const bool onOwnSurface = BRep_Tool::Surface(TopoDS::Face(face)) == surface;
    GeomAPI_ProjectPointOnSurf projection;
    bool projecting = false;
    const auto onSurface = [&](const gp_Pnt& point, const TopoDS_Vertex* vertex) {
        if (!target.IsNull())
            return targetPlane.Distance(point) <= 1e-6;
        if (vertex != nullptr && onOwnSurface &&
            NearWhereTheFacePutsIt(*vertex, TopoDS::Face(face), surface, point, 1e-6))
            return true;
        if (!projecting) {
            double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
            surface->Bounds(u1, u2, v1, v2);
            projection.Init(surface, u1, u2, v1, v2, Precision::Confusion());
            projecting = true;
        }
        projection.Perform(point);
        return projection.NbPoints() != 0 && projection.LowerDistance() <= 1e-6;
    };
    gp_XYZ sum(0.0, 0.0, 0.0);
    int count = 0;
    for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next()) {
        const TopoDS_Vertex& vertex = TopoDS::Vertex(it.Current());
        const gp_Pnt point = BRep_Tool::Pnt(vertex);
        if (!onSurface(point, &vertex))
            return false;
        sum += point.XYZ();
        ++count;
    }
    const Handle(Geom_Plane) plane =
        Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(TopoDS::Face(face)));
    if (plane.IsNull())
        return true;
    // The middle of the vertices put on the face's own plane stands for the face as its centre
    // of mass did, without integrating over every wire of a face with many holes.
    gp_Pnt middle;
    if (count > 0) {
        middle = gp_Pnt(sum / count);
    } else {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        middle = props.CentreOfMass();
    }
    const gp_Pln own = plane->Pln();
    const gp_Vec off(own.Location(), middle);
    const gp_Dir normal = own.Axis().Direction();
    middle.Translate(-off.Dot(gp_Vec(normal)) * gp_Vec(normal));
    return onSurface(middle, nullptr);
}

// Where the blends' supports and the corner patches between them are sought: the faces around
// the blends when the body's adjacency is at hand (every face that meets a blend is among them,
// the blends too), so that neither search passes over the whole body; else the body.
TopoDS_Shape BesideBlends(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& blendFaces,
                          const FaceNeighbours* neighbours)
{
    if (neighbours == nullptr || blendFaces.empty())
        return body;
    std::vector<TopoDS_Face> given;
    for (const TopoDS_Shape& face : blendFaces) {
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE)
            return body;
        given.push_back(TopoDS::Face(face));
    }
    std::vector<NeighbourFace> around;
    if (!neighbours->Around(given, around))
        return body;
    BRep_Builder builder;
    TopoDS_Compound beside;
    builder.MakeCompound(beside);
    for (const NeighbourFace& face : around)
        builder.Add(beside, face.face);
    return beside;
}

// The face's outward-or-inward normal (its surface's own) where the edge's middle lies on it, at
// the share `at` of the edge's range; false where it cannot be told.
bool NormalAlongEdge(const TopoDS_Edge& edge, const TopoDS_Face& face, double at, gp_Dir& normal)
{
    double first = 0.0, last = 0.0;
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (pcurve.IsNull())
        return false;
    const gp_Pnt2d uv = pcurve->Value(first + at * (last - first));
    gp_Pnt point;
    gp_Vec du, dv;
    BRep_Tool::Surface(face)->D1(uv.X(), uv.Y(), point, du, dv);
    const gp_Vec n = du.Crossed(dv);
    if (n.Magnitude() < 1e-12)
        return false;
    normal = gp_Dir(n);
    return true;
}

// True when the two faces meet smoothly along the edge: their normals are parallel along it.
bool SmoothAlong(const TopoDS_Edge& edge, const TopoDS_Face& a, const TopoDS_Face& b)
{
    if (BRep_Tool::Degenerated(edge))
        return false;
    for (double at : {0.25, 0.5, 0.75}) {
        gp_Dir na, nb;
        if (!NormalAlongEdge(edge, a, at, na) || !NormalAlongEdge(edge, b, at, nb) ||
            !na.IsParallel(nb, kSmoothAngle))
            return false;
    }
    return true;
}

// True when the face lies on a plane, a cylinder, a cone, a sphere or a torus.
bool HasExactOffset(const TopoDS_Face& face) { return !OnGeneralSurface(face); }

// The edges of the faces a walk through smooth neighbours meets, found by edge once a face is
// met again: a face beside many others (a floor around every pocket of a part) is met from each
// of them, and passing over all its edges every time would cost the walk the product of the two.
class MetEdges {
public:
    // Calls `take` with each edge of `face` that `edges` holds (orientation aside), as the face
    // holds it and in the face's own order, the order a walk over the face's edges gives.
    template <typename Take>
    void Shared(const TopoDS_Face& face, const TopTools_MapOfShape& edges, const Take& take)
    {
        Met* met = m_met.ChangeSeek(face);
        if (met == nullptr || !met->face.IsEqual(face)) {
            // Met for the first time (or in another orientation, whose edges turn with it).
            if (met == nullptr) {
                met = m_met.Bound(face, Met());
                met->face = face;
            } else {
                met = nullptr;
            }
            for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
                const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
                if (met != nullptr)
                    met->edges.push_back(edge);
                if (edges.Contains(edge))
                    take(edge);
            }
            return;
        }
        if (met->positions.IsEmpty()) {
            for (size_t i = 0; i < met->edges.size(); ++i) {
                if (std::vector<size_t>* at = met->positions.ChangeSeek(met->edges[i]))
                    at->push_back(i);
                else
                    met->positions.Bind(met->edges[i], std::vector<size_t>{i});
            }
        }
        std::vector<size_t> shared;
        for (TopTools_MapOfShape::Iterator e(edges); e.More(); e.Next()) {
            if (const std::vector<size_t>* at = met->positions.Seek(e.Key()))
                shared.insert(shared.end(), at->begin(), at->end());
        }
        std::sort(shared.begin(), shared.end());
        for (size_t i : shared)
            take(met->edges[i]);
    }

private:
    struct Met {
        TopoDS_Face face;
        std::vector<TopoDS_Edge> edges;  // as the face's own walk gives them
        NCollection_DataMap<TopoDS_Shape, std::vector<size_t>, TopTools_ShapeMapHasher> positions;
    };
    NCollection_DataMap<TopoDS_Shape, Met, TopTools_ShapeMapHasher> m_met;
};

// The faces around `face` not yet reached that meet it smoothly, each with the edges along which
// it does: the next faces a change carried smoothly from `face` may take with it.
std::vector<std::pair<TopoDS_Face, std::vector<TopoDS_Edge>>> SmoothNeighbours(
    const FaceNeighbours& neighbours, const TopoDS_Face& face, const TopTools_MapOfShape& reached,
    MetEdges& met)
{
    std::vector<std::pair<TopoDS_Face, std::vector<TopoDS_Edge>>> smooth;
    std::vector<NeighbourFace> around;
    if (!neighbours.Around({face}, around))
        return smooth;
    TopTools_MapOfShape edges;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        edges.Add(e.Current());
    for (const NeighbourFace& neighbour : around) {
        if (reached.Contains(neighbour.face))
            continue;
        std::vector<TopoDS_Edge> along;
        met.Shared(neighbour.face, edges, [&](const TopoDS_Edge& edge) {
            if (SmoothAlong(edge, face, neighbour.face))
                along.push_back(edge);
        });
        if (!along.empty())
            smooth.emplace_back(neighbour.face, std::move(along));
    }
    return smooth;
}

// The faces an offset carries with it: a neighbour that meets an offset face smoothly cannot meet
// its offset again (the two no longer cross), so it is offset by the same distance, as the
// geometry library's offset of one face carries it, and so on through the faces it meets
// smoothly in turn. A face named in the change keeps its own change and carries nothing on. The
// walk goes through the faces it reaches alone, and stops once it has carried more than `most`.
std::vector<FaceChange> WithSmoothFollowers(const TopoDS_Shape& body,
                                            const std::vector<FaceChange>& changes,
                                            const FaceNeighbours* neighbours,
                                            size_t most = std::numeric_limits<size_t>::max())
{
    std::vector<FaceChange> all = changes;
    std::unique_ptr<ShapeNeighbours> own;
    TopTools_MapOfShape named;
    bool offsets = false;
    for (const FaceChange& change : changes) {
        named.Add(change.face);
        offsets =
            offsets || (change.kind == Kind::FaceChangeOffset && change.referenceFace.IsNull());
    }
    if (!offsets)
        return all;
    if (neighbours == nullptr) {
        own = std::make_unique<ShapeNeighbours>(body);
        neighbours = own.get();
    }
    TopTools_MapOfShape reached = named;
    MetEdges met;
    for (size_t i = 0; i < changes.size(); ++i) {
        const FaceChange& change = changes[i];
        if (change.kind != Kind::FaceChangeOffset || !change.referenceFace.IsNull() ||
            change.face.ShapeType() != TopAbs_FACE)
            continue;
        std::vector<TopoDS_Face> pending = {TopoDS::Face(change.face)};
        while (!pending.empty()) {
            const TopoDS_Face face = pending.back();
            pending.pop_back();
            for (const auto& [next, along] : SmoothNeighbours(*neighbours, face, reached, met)) {
                // Only a face whose offset is exact is carried: the offset of any other surface
                // is one the library evaluates by iteration, at a cost no change can bound.
                if (!HasExactOffset(next))
                    continue;
                reached.Add(next);
                FaceChange follower;
                follower.face = next;
                follower.kind = Kind::FaceChangeOffset;
                follower.distance = change.distance;
                all.push_back(follower);
                if (all.size() - changes.size() > most)
                    return all;  // past the most it may carry: the walk goes no further
                pending.push_back(next);
            }
        }
    }
    return all;
}

// Whether the edge whose faces no longer meet (`unmet`: the edge, then its faces) is one along
// which a face the change moves ran on smoothly into a face on a general surface that it leaves
// as it is. No blend is made again there and no step face could follow such a face, but the face
// can be carried along, as the geometry library's offset of the moved face carries it. A blend on
// an elementary surface is not: it is made again where asked, and else the change needs a step
// face.
bool LostSmoothSpline(const std::vector<TopoDS_Shape>& unmet,
                      const std::vector<FaceChange>& changes)
{
    if (unmet.size() != 3 ||
        !SmoothAlong(TopoDS::Edge(unmet[0]), TopoDS::Face(unmet[1]), TopoDS::Face(unmet[2])))
        return false;
    const auto changed = [&](const TopoDS_Shape& face) {
        return std::any_of(changes.begin(), changes.end(),
                           [&](const FaceChange& change) { return change.face.IsSame(face); });
    };
    for (const TopoDS_Shape& face : {unmet[1], unmet[2]}) {
        if (!changed(face) && OnGeneralSurface(face))
            return true;
    }
    return false;
}

// Whether the blends' removal left the neighbourhood of a vertex of its shape as the body had
// it: the vertex and every edge of the shape at it are the body's own, and the faces of the shape
// around it lie on the surfaces of the body's faces around it, one for one (a face the removal
// rebuilt beyond the vertex keeps its surface). The change of faces places each vertex from the
// surfaces and edges around it alone, so a vertex it found no place for there finds none on the
// body healed over either, which closes the same gap by the same surfaces.
bool AroundAsInBody(const TopoDS_Shape& body, const TopoDS_Shape& shape, const TopoDS_Shape& vertex)
{
    if (vertex.IsNull())
        return false;
    // The edges and faces at the vertex in one shape, each once.
    const auto around = [&](const TopoDS_Shape& of, TopTools_IndexedMapOfShape& edges,
                            TopTools_IndexedMapOfShape& faces) {
        for (TopExp_Explorer f(of, TopAbs_FACE); f.More(); f.Next()) {
            bool holds = false;
            for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next()) {
                for (TopExp_Explorer v(e.Current(), TopAbs_VERTEX); v.More(); v.Next()) {
                    if (v.Current().IsSame(vertex)) {
                        edges.Add(e.Current());
                        holds = true;
                    }
                }
            }
            if (holds)
                faces.Add(f.Current());
        }
    };
    TopTools_IndexedMapOfShape bodyEdges, bodyFaces, edges, faces;
    around(body, bodyEdges, bodyFaces);
    around(shape, edges, faces);
    if (bodyEdges.IsEmpty() || edges.Extent() != bodyEdges.Extent() ||
        faces.Extent() != bodyFaces.Extent())
        return false;
    for (int i = 1; i <= edges.Extent(); ++i) {
        if (!bodyEdges.Contains(edges(i)))
            return false;
    }
    const auto sameSurface = [](const TopoDS_Shape& a, const TopoDS_Shape& b) {
        TopLoc_Location la, lb;
        const Handle(Geom_Surface)& sa = BRep_Tool::Surface(TopoDS::Face(a), la);
        const Handle(Geom_Surface)& sb = BRep_Tool::Surface(TopoDS::Face(b), lb);
        return sa == sb && la.IsEqual(lb);
    };
    for (int i = 1; i <= faces.Extent(); ++i) {
        bool found = false;
        for (int j = 1; j <= bodyFaces.Extent() && !found; ++j)
            found = sameSurface(faces(i), bodyFaces(j));
        if (!found)
            return false;
    }
    return true;
}

// Whether healing the body over might join two faces the blends' local removal left apart: two
// faces that meet along an edge, each rebuilt by the removal or beside a face it rebuilt, on one
// surface (the same surface, two planes that coincide, or two of one other elementary kind, which
// are not told apart here). The healing makes such faces one, which the change then refuses.
bool MayJoinWhenHealed(const TopoDS_Shape& body, const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape bodyFaces;
    TopExp::MapShapes(body, TopAbs_FACE, bodyFaces);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    TopTools_MapOfShape touched;
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopTools_ListOfShape& faces = edgeFaces(i);
        bool rebuilt = false;
        for (TopTools_ListOfShape::Iterator f(faces); f.More(); f.Next())
            rebuilt = rebuilt || !bodyFaces.Contains(f.Value());
        for (TopTools_ListOfShape::Iterator f(faces); f.More() && rebuilt; f.Next())
            touched.Add(f.Value());
    }
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopTools_ListOfShape& faces = edgeFaces(i);
        if (faces.Extent() != 2 || !touched.Contains(faces.First()) ||
            !touched.Contains(faces.Last()))
            continue;
        const TopoDS_Face& one = TopoDS::Face(faces.First());
        const TopoDS_Face& other = TopoDS::Face(faces.Last());
        TopLoc_Location at, otherAt;
        if (BRep_Tool::Surface(one, at) == BRep_Tool::Surface(other, otherAt))
            return true;
        const BRepAdaptor_Surface a(one, false), b(other, false);
        if (a.GetType() != b.GetType())
            continue;
        switch (a.GetType()) {
            case GeomAbs_Plane:
                if (a.Plane().Axis().IsParallel(b.Plane().Axis(), Precision::Angular()) &&
                    a.Plane().Distance(b.Plane().Location()) <= Precision::Confusion())
                    return true;
                break;
            case GeomAbs_Cylinder:
            case GeomAbs_Cone:
            case GeomAbs_Sphere:
            case GeomAbs_Torus:
                return true;
            default:
                break;
        }
    }
    return false;
}

// Whether healing the blends' gap over the body joined two of its faces into one, each kept by
// it as that one face of the healed shape. Known as soon as the healing ends, before the faces are
// changed and the blends made again, which do not part them.
bool HealingJoinedFaces(const TopoDS_Shape& body, const TopoDS_Shape& healed,
                        const BRepTools_History& history)
{
    TopTools_IndexedMapOfShape faces, made;
    TopExp::MapShapes(body, TopAbs_FACE, faces);
    TopExp::MapShapes(healed, TopAbs_FACE, made);
    TopTools_MapOfShape kept;
    for (int i = 1; i <= faces.Extent(); ++i) {
        TopTools_MapOfShape images;
        for (const TopoDS_Shape& image : ImagesOf(history, faces(i)))
            if (made.Contains(image))
                images.Add(image);
        if (images.Extent() == 1 && !kept.Add(TopTools_MapIteratorOfMapOfShape(images).Key()))
            return true;
    }
    return false;
}

// Whether a face of the body other than the removed ones was joined with another face: the
// history lists every face it touched, so the faces it leaves out are unchanged.
bool JoinsKeptFaces(const std::vector<TopoDS_Shape>& removed, const History& history)
{
    for (const EntityOutcome& outcome : history.faces) {
        if (outcome.fate != Fate::FateMerged)
            continue;
        const bool wasRemoved =
            std::any_of(removed.begin(), removed.end(),
                        [&](const TopoDS_Shape& face) { return face.IsSame(outcome.source); });
        if (!wasRemoved)
            return true;
    }
    return false;
}

// Whether the face's surface holds the edge moved by the motion: a face the moved face meets
// along it slides along it and stays (a wall beside a blend moved along the wall).
bool HoldsMovedEdge(const TopoDS_Face& face, const TopoDS_Edge& edge, const gp_Trsf& motion)
{
    double first = 0.0, last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return false;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    const double allowed = std::max(Precision::Confusion(), BRep_Tool::Tolerance(edge));
    // The face slides along the moved edge where its surface holds the edge near where the face
    // meets it now. On a general surface the search starts there, from the edge's place on the
    // face: a search of the whole surface first lays a grid over all of it, which costs far
    // more (refused drags of large parts try this on dozens of faces). A search that does not
    // settle falls back to the whole surface, after the points whose searches settle: one of
    // those lying off the surface answers without the grid (the edge moved off a spline wall
    // gives a search that does not settle at one end now and then, and settles at the others).
    double from = 0.0, to = 0.0;
    const Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(edge, face, from, to);
    std::unique_ptr<GeomAdaptor_Surface> adaptor;
    if (!onFace.IsNull() && BRepAdaptor_Surface(face, false).GetType() >= GeomAbs_BezierSurface)
        adaptor = std::make_unique<GeomAdaptor_Surface>(surface);
    std::vector<gp_Pnt> unsettled;
    for (double at : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const gp_Pnt moved = curve->Value(first + at * (last - first)).Transformed(motion);
        if (adaptor) {
            const gp_Pnt2d seed = onFace->Value(from + at * (to - from));
            Extrema_GenLocateExtPS near(*adaptor);
            near.Perform(moved, seed.X(), seed.Y());
            if (near.IsDone()) {
                if (near.SquareDistance() > allowed * allowed)
                    return false;
                continue;
            }
        }
        unsettled.push_back(moved);
    }
    GeomAPI_ProjectPointOnSurf projection;
    for (const gp_Pnt& moved : unsettled) {
        projection.Init(moved, surface);
        if (projection.NbPoints() == 0 || projection.LowerDistance() > allowed)
            return false;
    }
    return true;
}

// The faces a rigid motion carries with it: a neighbour that meets a moved face smoothly moves
// with it by the same motion, unless its surface holds the moved edge (it slides along it and
// stays), and so on through the faces it meets smoothly in turn. A face named in the change keeps
// its own change. False when the motion would carry every face of the body, or more than `most`.
bool WithMovedFollowers(const TopoDS_Shape& body, std::vector<FaceChange>& changes,
                        const FaceNeighbours* neighbours, size_t most)
{
    std::unique_ptr<ShapeNeighbours> own;
    if (neighbours == nullptr) {
        own = std::make_unique<ShapeNeighbours>(body);
        neighbours = own.get();
    }
    TopTools_MapOfShape reached;
    for (const FaceChange& change : changes)
        reached.Add(change.face);
    MetEdges met;
    const size_t named = changes.size();
    for (size_t i = 0; i < named; ++i) {
        if (changes[i].kind != Kind::FaceChangeTransform ||
            changes[i].face.ShapeType() != TopAbs_FACE)
            continue;
        const gp_Trsf motion = changes[i].motion;
        std::vector<TopoDS_Face> pending = {TopoDS::Face(changes[i].face)};
        while (!pending.empty()) {
            const TopoDS_Face face = pending.back();
            pending.pop_back();
            for (const auto& [next, along] : SmoothNeighbours(*neighbours, face, reached, met)) {
                bool slides = true;
                for (const TopoDS_Edge& edge : along)
                    slides = slides && HoldsMovedEdge(next, edge, motion);
                if (slides)
                    continue;
                reached.Add(next);
                FaceChange follower;
                follower.face = next;
                follower.kind = Kind::FaceChangeTransform;
                follower.motion = motion;
                changes.push_back(follower);
                if (changes.size() - named > most)
                    return false;
                pending.push_back(next);
            }
        }
    }
    return reached.Extent() < neighbours->FaceCount();
}

// The blends a change makes again, as recognised on the body: the faces beside them, the corner
// patches that go with them, and each blend's supports and radius, or why a face is no blend.
struct ReblendsFound {
    std::vector<TopoDS_Shape> asked;  // the blend faces the changes name, in their order
    bool withNeighbours = false;      // whether the body's lookup of neighbours was given
    TopoDS_Shape beside;
    std::vector<TopoDS_Shape> patches;
    std::vector<TopoDS_Shape> blendFaces;  // the blend faces without the patches among them
    std::vector<BlendInfo> blends;         // one per blend face of the changes that is no patch
    Why why;
    bool refused = false;
    TopoDS_Shape stoppedAt;
};

ReblendsFound FindReblends(const TopoDS_Shape& body, const std::vector<FaceChange>& changes,
                           const std::vector<TopoDS_Shape>& asked, const FaceNeighbours* neighbours)
{
    ReblendsFound found;
    found.asked = asked;
    found.withNeighbours = neighbours != nullptr;
    found.blendFaces = asked;
    found.beside = BesideBlends(body, found.blendFaces, neighbours);
    // A vertex blend where re-made blends meet goes with them and is made again by them.
    found.patches = TakeCornerPatches(found.beside, found.blendFaces);
    std::vector<TopoDS_Shape> removed = found.blendFaces;
    removed.insert(removed.end(), found.patches.begin(), found.patches.end());
    EdgeFacesWhenAsked edgeFaces(found.beside);
    for (const FaceChange& change : changes) {
        const bool isPatch =
            std::any_of(found.patches.begin(), found.patches.end(),
                        [&](const TopoDS_Shape& p) { return p.IsSame(change.face); });
        if (change.kind != Kind::FaceChangeReblend || isPatch)
            continue;
        // A blend that rolls on another blend made again with it (the foot of a rounded
        // corner) is made after that one, on the faces it makes.
        BlendInfo info;
        if (!IdentifyBlend(edgeFaces.Get(), change.face, removed, info, found.why) &&
            !IdentifyBlend(edgeFaces.Get(), change.face, removed, info, found.why,
                           &found.blendFaces)) {
            found.refused = true;
            found.stoppedAt = info.runsInto.IsNull() ? change.face : info.runsInto;
            return found;
        }
        found.blends.push_back(info);
    }
    return found;
}

// The blends found for the changes' blend faces on the body. A drag's later steps change the same
// body with the same blends again, and recognising them walks the faces around each: what was
// found is kept for the next step.
const ReblendsFound& ReblendsOf(const TopoDS_Shape& body, const std::vector<FaceChange>& changes,
                                const FaceNeighbours* neighbours)
{
    std::vector<TopoDS_Shape> asked;
    for (const FaceChange& change : changes) {
        if (change.kind == Kind::FaceChangeReblend)
            asked.push_back(change.face);
    }
    const auto fits = [&](const ReblendsFound& kept) {
        if (kept.withNeighbours != (neighbours != nullptr) || kept.asked.size() != asked.size())
            return false;
        for (size_t i = 0; i < asked.size(); ++i) {
            if (!kept.asked[i].IsEqual(asked[i]))
                return false;
        }
        return true;
    };
    thread_local brennik::SessionKept<KeptByShape<ReblendsFound, 4>> t_found;
    return t_found.Get().Of(
        body, [&](const TopoDS_Shape&) { return FindReblends(body, changes, asked, neighbours); },
        fits);
}

// The planar faces the changes move off their planes by a translation (a rigid one, or an
// offset), each with the part of its motion along its normal: the faces around it bound it on its
// new plane, so a slide within the plane moves nothing.
std::vector<SweptFace> TranslatedFaces(const std::vector<FaceChange>& changes)
{
    std::vector<SweptFace> swept;
    for (const FaceChange& change : changes) {
        gp_Dir normal;
        if (change.face.ShapeType() != TopAbs_FACE ||
            !PlaneNormal(TopoDS::Face(change.face), normal))
            continue;
        const gp_Vec outward(normal);
        double distance = 0.0;
        if (change.kind == Kind::FaceChangeTransform && IsTranslation(change.motion))
            distance = gp_Vec(change.motion.TranslationPart()).Dot(outward);
        else if (LeavesItsSurface(change))
            distance = change.distance;
        if (std::abs(distance) > Precision::Confusion())
            swept.push_back({TopoDS::Face(change.face), outward * distance});
    }
    return swept;
}

// The most faces a change carries beyond those it was asked to change, when it carries the blends
// it could not make again: a drag that would move more of the body than its blends and the faces
// that run on from them smoothly is no drag of the face, and it would take the time of a change
// of the whole body.
constexpr size_t kMostCarried = 32;
// A motion that moves a planar face along its own normal alone puts it where an offset by the
// distance moved outwards does; `distance` gets that distance.
bool MotionAlongNormal(const FaceChange& change, double& distance)
{
    if (change.kind != Kind::FaceChangeTransform || change.face.ShapeType() != TopAbs_FACE)
        return false;
    gp_Dir normal;
    if (!PlaneNormal(TopoDS::Face(change.face), normal) || !IsTranslation(change.motion))
        return false;
    const gp_Vec outward(normal);
    const gp_Vec moved(change.motion.TranslationPart());
    distance = moved.Dot(outward);
    return (moved - outward * distance).Magnitude() <= Precision::Confusion();
}

// The motion that puts a plane offset from another plane by `distance` along that plane's
// outward normal where the change asks, when the reference is moved by a motion that keeps the
// two parallel: the translation along its normal onto the reference's moved plane offset by the
// distance. So it moves with its reference as one wall.
bool MovesWithReference(const FaceChange& change, const std::vector<FaceChange>& asked,
                        gp_Trsf& motion)
{
    if (change.kind != Kind::FaceChangeOffset || change.referenceFace.IsNull() ||
        change.face.ShapeType() != TopAbs_FACE || change.referenceFace.ShapeType() != TopAbs_FACE)
        return false;
    const auto reference = std::find_if(asked.begin(), asked.end(), [&](const FaceChange& c) {
        return c.face.IsSame(change.referenceFace);
    });
    if (reference == asked.end() || reference->kind != Kind::FaceChangeTransform)
        return false;
    const TopoDS_Face& face = TopoDS::Face(change.face);
    const TopoDS_Face& referenceFace = TopoDS::Face(change.referenceFace);
    BRepAdaptor_Surface surface(face, false), referenceSurface(referenceFace, false);
    if (surface.GetType() != GeomAbs_Plane || referenceSurface.GetType() != GeomAbs_Plane)
        return false;
    gp_Dir referenceNormal;
    PlaneNormal(referenceFace, referenceNormal);
    const gp_Vec outward(referenceNormal);
    const gp_Pln target = referenceSurface.Plane()
                              .Transformed(reference->motion)
                              .Translated(outward.Transformed(reference->motion) * change.distance);
    const gp_Pln plane = surface.Plane();
    if (!plane.Axis().IsParallel(target.Axis(), Precision::Angular()))
        return false;
    const gp_Vec normal(plane.Axis().Direction());
    motion = gp_Trsf();
    motion.SetTranslation(normal * gp_Vec(plane.Location(), target.Location()).Dot(normal));
    return true;
}

// The change without the blends it was to make again, so that the faces changed carry the faces
// they meet smoothly (the blends beside them among them); with `partners`, each plane offset from
// a moved plane it lies parallel to (a wall's other side) is moved with it instead, so that it
// carries the faces it meets smoothly too; with `offsets`, each plane moved along its normal is
// offset instead. Empty when the change changes a face other than by a new surface, (with
// `partners`) moves no plane with its reference, or (with `offsets`) moves no plane along its
// normal, or when a blend is to take a new radius: that blend is what was asked, and carried it
// would keep its radius. A change that makes no blend again comes back as it was asked (but for
// the partners and offsets): the faces its faces meet smoothly may be no blends at all (a spline
// face running on smoothly from a plane), and those are carried alike.
std::vector<FaceChange> WithoutReblends(const std::vector<FaceChange>& asked, bool offsets,
                                        bool partners)
{
    std::vector<FaceChange> kept;
    bool turned = false, withReference = false;
    for (const FaceChange& change : asked) {
        if (change.kind == Kind::FaceChangeReblend) {
            if (change.radius != 0.0)
                return {};
            continue;
        }
        if (!IsSurfaceChange(change.kind))
            return {};
        kept.push_back(change);
        gp_Trsf motion;
        if (partners && MovesWithReference(change, asked, motion)) {
            kept.back().kind = Kind::FaceChangeTransform;
            kept.back().referenceFace.Nullify();
            kept.back().motion = motion;
            withReference = true;
        }
        double distance = 0.0;
        if (offsets && MotionAlongNormal(kept.back(), distance)) {
            kept.back().kind = Kind::FaceChangeOffset;
            kept.back().distance = distance;
            turned = true;
        }
    }
    if (partners && !withReference)
        return {};
    // Offsets asked are offsets already: nothing is new to try.
    return turned || !offsets ? kept : std::vector<FaceChange>{};
}

}  // namespace

namespace {

// What one attempt at a change found beside its result, which the plan reads to choose its next
// way.
struct AttemptFindings {
    // Whether taking the blends off failed; unset when the attempt ended before it (nothing to take
    // off counts as taken off).
    std::optional<bool> removalFailed;
    // Whether the blends came off locally, and whether a chain of them did (with `mayBeLocal`).
    bool local = false;
    bool chainOffLocally = false;
    // Whether the change failed on the body with its blends taken off locally where it would fail
    // on the body healed over too, after the longest step of the call: at a vertex that removal
    // did not reach, where healing the body over joins no faces; or with a face the removal left
    // whole coming out of the change in pieces. The healing closes the same gap by the same
    // surfaces, so the faces changed and the blends made again meet what they met here (a blend
    // made again running under a post that overhangs it is cut by the post alike), or it joins
    // faces beside the blends, which refuses the change before any face is changed.
    bool failsHealedToo = false;
    // Whether the change failed where a changed face no longer meets a face on a general surface
    // that ran on smoothly from it; unset when the attempt ended before changing the faces.
    std::optional<bool> lostSmooth;
};

// One attempt at `changes` (the first `named` of them the changes asked, the rest the faces they
// carry): the blends they make again taken off (locally where `mayBeLocal` and they can be, else by
// healing the body over), the faces changed, the tapers made, the blends made again, and the
// result checked. A shape the geometry library could not make ends it all the same.
Result Attempt(const TopoDS_Shape& body, const std::vector<FaceChange>& changes, size_t named,
               const FaceNeighbours* neighbours, bool mayBeLocal, AttemptFindings& found)
{
    const ReblendsFound& reblends = ReblendsOf(body, changes, neighbours);
    Why why = reblends.why;
    if (reblends.refused) {
        Result refused = Result::Failure(ErrorNotABlend, reblends.why);
        refused.stoppedAt = reblends.stoppedAt;
        return refused;
    }
    const TopoDS_Shape beside = reblends.beside;
    const std::vector<TopoDS_Shape> patches = reblends.patches;
    const std::vector<BlendInfo> blends = reblends.blends;
    std::vector<TopoDS_Shape> removed = reblends.blendFaces;
    removed.insert(removed.end(), patches.begin(), patches.end());
    std::vector<double> radii;
    for (const FaceChange& change : changes) {
        const bool isPatch =
            std::any_of(patches.begin(), patches.end(),
                        [&](const TopoDS_Shape& p) { return p.IsSame(change.face); });
        if (change.kind == Kind::FaceChangeReblend && !isPatch)
            radii.push_back(change.radius);
    }

    TopoDS_Shape shape = body;
    BRepTools_History history;
    int error = ErrorNone;
    // A healing that would give two faces that stay one image is refused before it is made:
    // it is the longest step of the change, and what it makes would be refused once it ends.
    const auto refusesJoining = [&](Why& reason) {
        if (!HealingJoinsFaces(beside, removed))
            return static_cast<int>(ErrorNone);
        reason = Reason::ReasonJoinedBesideBlends;
        return static_cast<int>(ErrorTopologyChangeNeeded);
    };
    std::vector<TopoDS_Shape> changing;
    for (const FaceChange& change : changes)
        changing.push_back(change.face);
    if (!removed.empty())
        error = RemoveFaces(body, removed, shape, history, why, mayBeLocal, &found.local,
                            refusesJoining, BlendSurroundings{beside, neighbours, changing});
    if (error == ErrorNone && !removed.empty() && !found.local &&
        HealingJoinedFaces(body, shape, history))
        return Result::Failure(ErrorTopologyChangeNeeded, Reason::ReasonJoinedBesideBlends);
    found.removalFailed = error != ErrorNone;
    if (error == ErrorNone && !removed.empty())
        MarkSmoothEdges(body, shape, history, blends, neighbours);
    if (mayBeLocal && error == ErrorNone && found.local && removed.size() > 1)
        found.chainOffLocally = true;
    // A face the removal itself left in pieces may stay whole on the body healed over.
    const bool splitByRemoval = std::any_of(
        changes.begin(), changes.end(),
        [&](const FaceChange& change) { return ImagesOf(history, change.face).size() > 1; });
    // Without blends or tapers the one modification makes the whole history, and it names
    // each entity it replaces: the history lists those alone.
    bool surfacesOnly = true;
    for (const FaceChange& change : changes)
        surfacesOnly = surfacesOnly && IsSurfaceChange(change.kind);
    std::vector<Handle(Geom_Surface)> requested(changes.size());
    std::vector<Replacement> replaced;
    RebuiltWires rebuiltWires;
    TopoDS_Shape refusedAt;
    std::vector<TopoDS_Shape> unmet;
    if (error == ErrorNone) {
        error = ChangeSurfaces(body, changes, shape, history, !surfacesOnly, requested, replaced,
                               rebuiltWires, neighbours, why, refusedAt, unmet);
        found.lostSmooth = LostSmoothSpline(unmet, changes);
        found.failsHealedToo =
            error != ErrorNone && found.local && AroundAsInBody(body, shape, refusedAt) &&
            !HealingJoinsFaces(beside, removed) && !MayJoinWhenHealed(body, shape);
    }
    if (error == ErrorNone)
        error = TaperFaces(body, changes, shape, history, why);
    std::vector<std::vector<TopoDS_Shape>> newBlendFaces;
    if (error == ErrorNone) {
        std::optional<LentPlaneCurves> lent;
        if (found.local)
            lent.emplace(body, shape);
        error = BlendSupportsInTurn(body, shape, history, blends, radii, newBlendFaces, why,
                                    neighbours);
    }
    if (error != ErrorNone)
        return Result::Failure(error, why);
    // A changed face in pieces fails the change whatever else its result holds.
    const auto cameApart = [&] {
        found.failsHealedToo = found.local && !splitByRemoval;
        return Result::Failure(ErrorTopologyChangeNeeded, Reason::ReasonChangedFaceNotOneFace);
    };
    // A blend made again in pieces (a face beside it that stays running across it, as a post
    // overhanging it does) is refused before the result is recorded and checked, the longest
    // step after the blending.
    if (std::any_of(newBlendFaces.begin(), newBlendFaces.end(),
                    [](const std::vector<TopoDS_Shape>& made) { return made.size() > 1; }))
        return cameApart();

    const auto compared = std::make_shared<EdgeVerdicts>();
    Result result =
        surfacesOnly ? FinishReshape(body, shape, replaced,
                                     SurfaceChangeJudge(replaced, rebuiltWires, changes, compared),
                                     &rebuiltWires, compared.get())
                     : FinishOperation(body, shape, history, nullptr, &rebuiltWires);
    if (!result.ok)
        return result;
    // Faces carried along smoothly may meet the faces beyond them in ways the check of
    // reshaped faces does not look for (a wire of a face around them crossing itself): each
    // face the change rebuilt gets the library's full check then.
    if (changes.size() > named) {
        for (const auto& [source, image] : replaced) {
            if (source.ShapeType() == TopAbs_FACE && !BRepCheck_Analyzer(image).IsValid())
                return Result::Failure(ErrorInvalidResult, Reason::ReasonFaceAroundCarriedInvalid);
        }
    }
    // Taking blends off by healing joins faces left on one surface; the blends made again
    // do not part them. Faces the change was not asked to remove stay the faces they were,
    // or whatever refers to one of them would lose it.
    if (!removed.empty() && JoinsKeptFaces(removed, result.history))
        return Result::Failure(ErrorTopologyChangeNeeded, Reason::ReasonJoinedBesideBlends);
    RelinkBlends(result.history, blends, newBlendFaces);
    RelinkCornerPatches(result.history, result.shape, patches);
    for (size_t i = 0; i < changes.size(); ++i) {
        const EntityOutcome* outcome = result.history.Find(changes[i].face);
        if (outcome == nullptr || outcome->products.size() != 1)
            return cameApart();
        if (!requested[i].IsNull() && !LiesOn(outcome->products.front(), requested[i])) {
            return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonFaceMissedNewSurface);
        }
    }
    // The faces the change did not keep as they were, gathered once a face is asked about:
    // asking the history face by face walks every face it lists. Sized for them at once, its
    // nodes in one pool that goes with it.
    std::optional<TopTools_MapOfShape> changedFaces;
    const auto keptAsItWas = [&](const TopoDS_Shape& face) {
        if (!changedFaces) {
            changedFaces.emplace(static_cast<int>(result.history.faces.size()),
                                 new NCollection_IncAllocator());
            for (const EntityOutcome& outcome : result.history.faces)
                if (outcome.fate != Fate::FateUnchanged)
                    changedFaces->Add(outcome.source);
        }
        return !changedFaces->Contains(face);
    };
    TopoDS_Shape clashed;
    Why swept;
    if (CheckSweptFaces(body, TranslatedFaces(changes), keptAsItWas, swept, clashed, neighbours) !=
        ErrorNone) {
        Result refused = Result::Failure(ErrorInvalidResult, swept);
        refused.stoppedAt = clashed;
        return refused;
    }
    return result;
}

// The ways a change is made, in the order the plan tries them.
enum class Way {
    // The blends to make again taken off locally where they can be, the faces changed, the blends
    // made again.
    AsAsked,
    // The same on the body healed over as a whole, where the local removal could have come out
    // otherwise.
    Healed,
    // The blends not made again but carried with the faces: each moved face carries the faces it
    // meets smoothly by its motion; or each face moved along its normal is offset instead and
    // carries them by the offset.
    CarriedByMotion,
    CarriedByOffset,
    // The same with the other side of each wall offset from a moved face (its partner) moved with
    // it, carrying its own smooth neighbours.
    PartnersByMotion,
    PartnersByOffset,
};

Reason TriedReason(Way way)
{
    switch (way) {
        case Way::AsAsked:
            return Reason::ReasonTriedAsAsked;
        case Way::Healed:
            return Reason::ReasonTriedHealed;
        case Way::CarriedByMotion:
            return Reason::ReasonTriedCarriedByMotion;
        case Way::CarriedByOffset:
            return Reason::ReasonTriedCarriedByOffset;
        case Way::PartnersByMotion:
            return Reason::ReasonTriedPartnersByMotion;
        case Way::PartnersByOffset:
            return Reason::ReasonTriedPartnersByOffset;
    }
    return Reason::ReasonNone;
}

// What a way came to: the change made, refused (an attempt failed), declined (the way would not
// do), or passed over (it had nothing to try); a refusal lists the ways refused and declined.
struct WayOutcome {
    enum class Came { Made, Refused, Declined, Passed };
    Way way = Way::AsAsked;
    Came came = Came::Passed;
    Result result;  // the change made, or the refusal it came to
    Why why;        // why it was refused or declined
};

// The plan of a change: the ways it is made, each tried while the ways before it failed, and the
// refusal that lists each way tried with its reason when none made it. The change as asked (or
// healed, where that was tried) gives the refusal its code.
class ChangePlan {
public:
    ChangePlan(const TopoDS_Shape& body, const std::vector<FaceChange>& asked,
               std::vector<FaceChange> changes, const FaceNeighbours* neighbours, DragSteps* drag)
        : m_body(body),
          m_asked(asked),
          m_neighbours(neighbours),
          m_drag(drag),
          m_changes(std::move(changes)),
          m_named(asked.size()),
          m_reblends(std::any_of(asked.begin(), asked.end(), [](const FaceChange& change) {
              return change.kind == Kind::FaceChangeReblend;
          }))
    {
    }

    Result Make()
    {
        const WayOutcome asAsked = AsAsked();
        m_tried.push_back(asAsked);
        Result standing = asAsked.result;
        if (asAsked.came != WayOutcome::Came::Made && !standing.replayed) {
            bool removalFailed = m_first.removalFailed.value_or(true);
            if (m_first.local && standing.error != ErrorAlgorithmFailed &&
                !m_first.failsHealedToo) {
                AttemptFindings healing;
                const WayOutcome healed = Healed(healing);
                m_tried.push_back(healed);
                standing = healed.result;
                removalFailed = removalFailed && healing.removalFailed.value_or(true);
            }
            KeepForLaterSteps(standing, removalFailed || m_first.chainOffLocally);
        } else if (asAsked.came == WayOutcome::Came::Made) {
            KeepForLaterSteps(standing, false);
        }
        if (standing.ok || standing.error == ErrorBadArgument || PastLimit())
            return standing;
        for (const Way way : {Way::CarriedByMotion, Way::CarriedByOffset, Way::PartnersByMotion,
                              Way::PartnersByOffset}) {
            WayOutcome outcome = Carried(way);
            if (outcome.came == WayOutcome::Came::Made)
                return outcome.result;
            m_tried.push_back(std::move(outcome));
        }
        return Refusal(std::move(standing));
    }

private:
    // The change as asked. A drag's later steps change the same body with the same blends again:
    // where taking those blends off failed before anything was changed, it fails so again,
    // whatever the step's distance, and the earlier step's refusal is handed back, marked as such.
    WayOutcome AsAsked()
    {
        WayOutcome outcome;
        outcome.way = Way::AsAsked;
        if (const Result* earlier =
                m_drag != nullptr ? m_drag->RefusalFor(m_body, m_asked) : nullptr) {
            outcome.came = WayOutcome::Came::Refused;
            outcome.result = *earlier;
            outcome.result.replayed = true;
            outcome.why = earlier->why;
            return outcome;
        }
        return Tried(Way::AsAsked, true, m_first);
    }

    // The change on the body healed over as a whole, so that nothing that worked before the blends
    // came off locally is lost.
    WayOutcome Healed(AttemptFindings& found) { return Tried(Way::Healed, false, found); }

    // Blends that cannot be taken off and made again (one runs on smoothly into a face that stays,
    // the healing cannot close their gap, the faces beside them are joined or no longer meet) are
    // carried with the face instead, as the geometry library's offset of that face carries them:
    // moved with it where it moves, offset with it where it is offset. A wall a blend runs along
    // while the face moves along the wall slides and stays, so the blend keeps its radius.
    WayOutcome Carried(Way way)
    {
        const bool partners = way == Way::PartnersByMotion || way == Way::PartnersByOffset;
        const bool offsets = way == Way::CarriedByOffset || way == Way::PartnersByOffset;
        WayOutcome outcome;
        outcome.way = way;
        std::vector<FaceChange> carried;
        const Result made = GuardOperation([&] {
            carried = WithoutReblends(m_asked, offsets, partners);
            m_named = carried.size();
            Result ok;
            ok.ok = !carried.empty() &&
                    (offsets || WithMovedFollowers(m_body, carried, m_neighbours, kMostCarried));
            if (ok.ok)
                m_changes = WithSmoothFollowers(m_body, carried, m_neighbours, kMostCarried);
            ok.ok = ok.ok && m_changes.size() <= m_named + kMostCarried;
            return ok;
        });
        // Without blends the faces are carried only while the change failed (as asked, then as
        // last carried) for a face on a general surface it met smoothly (LostSmoothSpline). A way
        // that carries no face tries the change asked over again, and without blends one that
        // would carry too many was no way the change had: both are passed over. With blends, one
        // that would carry too many declines for it.
        const bool carriesNone =
            !m_reblends && (!m_lostSmooth || !made.ok || m_changes.size() == m_named);
        if (!made.ok || PastLimit() || carriesNone) {
            if (!made.ok && !carried.empty() && m_reblends) {
                outcome.came = WayOutcome::Came::Declined;
                outcome.why = Why(Reason::ReasonCarriesTooMany);
            }
            return outcome;
        }
        // A wall's other side moved with the face goes onto the plane its offset from the face put
        // it on; where it carries no face of its own and every other face is changed as it was
        // without the partners, the change puts the same faces on the same surfaces and fails as
        // that one did, and the faces' meetings are not searched over again.
        if (partners && AsTried(m_withoutPartners[offsets], m_changes)) {
            outcome.came = WayOutcome::Came::Declined;
            outcome.why = m_withoutPartnersWhy[offsets];
            return outcome;
        }
        AttemptFindings found;
        outcome = Tried(way, true, found);
        if (outcome.came == WayOutcome::Came::Refused && !partners) {
            m_withoutPartners[offsets] = m_changes;
            m_withoutPartnersWhy[offsets] = outcome.why;
        }
        return outcome;
    }

    // One attempt at the changes as they stand, as the way.
    WayOutcome Tried(Way way, bool mayBeLocal, AttemptFindings& found)
    {
        WayOutcome outcome;
        outcome.way = way;
        outcome.result = GuardOperation(
            [&] { return Attempt(m_body, m_changes, m_named, m_neighbours, mayBeLocal, found); });
        if (found.lostSmooth)
            m_lostSmooth = *found.lostSmooth;
        outcome.came = outcome.result.ok ? WayOutcome::Came::Made : WayOutcome::Came::Refused;
        outcome.why = outcome.result.why;
        return outcome;
    }

    // Whether `now` changes the faces as `before` did, but for partners moved rather than offset
    // from their reference.
    static bool AsTried(const std::vector<FaceChange>& before, const std::vector<FaceChange>& now)
    {
        if (before.empty() || before.size() != now.size())
            return false;
        for (const FaceChange& change : now) {
            const auto was = std::find_if(before.begin(), before.end(), [&](const FaceChange& c) {
                return c.face.IsSame(change.face);
            });
            if (was == before.end())
                return false;
            const bool partner = !was->referenceFace.IsNull() && change.referenceFace.IsNull();
            if (partner)
                continue;
            if (was->kind != change.kind || was->distance != change.distance ||
                !was->referenceFace.IsSame(change.referenceFace) ||
                !SameMotion(was->motion, change.motion, 0.0) || !was->surface.IsNull() ||
                !change.surface.IsNull())
                return false;
        }
        return true;
    }

    // What the drag keeps of this step's change as asked: its refusal, where a later step making
    // the same blends again would meet it again. Should the change still fail after a chain of
    // blends came off locally, a later step would take the chain off locally again and fail there
    // much as this step did, and healing the body over takes the chain off no better than it did
    // here.
    void KeepForLaterSteps(const Result& standing, bool failsAgain)
    {
        if (m_drag == nullptr)
            return;
        m_drag->ForgetRefusal();
        if (!standing.ok && failsAgain && !PastLimit())
            m_drag->KeepRefusal(m_body, m_asked, standing);
    }

    // The refusal that stands, with each way tried and why it failed where more than one was.
    Result Refusal(Result standing) const
    {
        Why ways(Reason::ReasonWaysTried);
        ways.Because(standing.why);
        size_t listed = 0;
        for (const WayOutcome& outcome : m_tried) {
            if (outcome.came != WayOutcome::Came::Refused &&
                outcome.came != WayOutcome::Came::Declined)
                continue;
            const Reason tried = outcome.way == Way::AsAsked && outcome.result.replayed
                                     ? Reason::ReasonTriedAsAskedEarlier
                                     : TriedReason(outcome.way);
            ways.Because(Why(tried).Because(outcome.why));
            ++listed;
        }
        if (listed > 1) {
            standing.why = std::move(ways);
        }
        return standing;
    }

    const TopoDS_Shape& m_body;
    const std::vector<FaceChange>& m_asked;
    const FaceNeighbours* m_neighbours;
    DragSteps* m_drag;
    // The changes the next attempt makes: those asked (or the ways' own) and the faces they carry,
    // the first `m_named` of them the changes before the faces they carry.
    std::vector<FaceChange> m_changes;
    size_t m_named;
    const bool m_reblends;      // whether the changes asked make blends again
    AttemptFindings m_first;    // what the change as asked found
    bool m_lostSmooth = false;  // what the last attempt to change the faces found
    std::vector<WayOutcome> m_tried;
    // Per way of carrying (by the motion, by the offset), the changes without the walls' other
    // sides and why they failed.
    std::vector<FaceChange> m_withoutPartners[2];
    Why m_withoutPartnersWhy[2];
};

Result MakeChanges(const TopoDS_Shape& body, const std::vector<FaceChange>& asked,
                   const FaceNeighbours* neighbours, DragSteps* drag)
{
    // Taking blends off and making them again runs the library's blending and healing over the
    // body, which mark its entities; a change without blends keeps to its faces.
    std::optional<KeptMarks> marks;
    const bool reblends = std::any_of(asked.begin(), asked.end(), [](const FaceChange& change) {
        return change.kind == Kind::FaceChangeReblend;
    });
    if (reblends)
        marks.emplace(body);
    Why detail;
    const int invalid = CheckRequests(body, asked, detail);
    if (invalid != ErrorNone)
        return Result::Failure(invalid, detail);
    // The call's limit runs from here: the change's own searches (the curves its edges get, the
    // faces it passes) ask it between their steps, as the library's long steps do.
    if (PastLimitFor(body))
        return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonChangeNotStarted);
    std::vector<FaceChange> changes;
    const Result found = GuardOperation([&] {
        changes = WithSmoothFollowers(body, asked, neighbours);
        Result ok;
        ok.ok = true;
        return ok;
    });
    if (!found.ok)
        return found;
    return ChangePlan(body, asked, std::move(changes), neighbours, drag).Make();
}

}  // namespace

Result ChangeFaces(const TopoDS_Shape& body, const std::vector<FaceChange>& asked,
                   const FaceNeighbours* neighbours, DragSteps* drag)
{
    Result result = MakeChanges(body, asked, neighbours, drag);
    if (!result.ok)
        return result;
    // Whichever way the change was made (as asked, with blends carried), it counts as made only
    // where the result measures as asked.
    Why detail;
    const Result measured = GuardOperation([&] {
        Result ok;
        ok.ok = CheckAskedChanges(body, asked, result, detail) == ErrorNone;
        return ok;
    });
    if (!measured.ok)
        return detail.empty() ? measured : Result::Failure(ErrorInvalidResult, detail);
    return result;
}

}  // namespace hxr::engine
