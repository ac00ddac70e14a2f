#include "engine/BodyHollow.h"

#include "DebugReport.h"
#include "engine/BooleanStep.h"
#include "engine/CallLimit.h"
#include "engine/CarriedResult.h"
#include "engine/CarriedShape.h"
#include "engine/CrowdedFaces.h"
#include "engine/FaceChange.h"
#include "engine/HistoryRecorder.h"
#include "engine/InnerClearance.h"
#include "engine/ShapeChecks.h"
#include "engine/StepsApart.h"
#include "engine/StepsServed.h"
#include "engine/UnstoppableSteps.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgo_Image.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <NCollection_DataMap.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace hxr::engine {
namespace {

// Volumes closer than this share of the larger are taken as one.
constexpr double kSameVolume = 1e-6;
// How far the volume a void's cut takes may stray from the void's own: both are measured on the
// same faces, so a cut that takes more or less than the void (an offset that reaches through the
// body's faces somewhere, opening the wall there) shows as far more.
constexpr double kCavityMismatch = 1e-6;

// A face's own offset, in the shape one step works on.
struct FaceOffset {
    TopoDS_Shape face;
    double offset;
};

// The faces of a shape, to look entities up in at once.
TopTools_IndexedMapOfShape FacesOf(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    return faces;
}

// The one face that `face` of the body became among `faces` (itself before any step).
bool ImageFace(const BRepTools_History& history, const TopTools_IndexedMapOfShape& faces,
               const TopoDS_Shape& face, TopoDS_Shape& image)
{
    int found = 0;
    for (const TopoDS_Shape& candidate : ImagesOf(history, face)) {
        if (faces.Contains(candidate)) {
            image = candidate;
            ++found;
        }
    }
    return found == 1;
}

// An offset that ended well and handed back a shape.
bool OffsetMade(const BRepOffset_MakeOffset& maker)
{
    return maker.IsDone() && maker.Error() == BRepOffset_NoError && Made(maker.Shape());
}

// Offsets the whole shape (thick = false) or makes its walls (thick = true), with the
// given faces offset by their own amounts and the pierce faces opened.
int OffsetStep(const TopoDS_Shape& shape, double offset, bool thick,
               const std::vector<TopoDS_Shape>& pierce, const std::vector<FaceOffset>& own,
               double tolerance, std::unique_ptr<BRepOffset_MakeOffset>& maker, Why& detail)
{
    maker = std::make_unique<BRepOffset_MakeOffset>();
    maker->Initialize(shape, offset, tolerance, BRepOffset_Skin, false, false, GeomAbs_Intersection,
                      false, false);
    for (const TopoDS_Shape& face : pierce)
        maker->AddFace(TopoDS::Face(face));
    for (const FaceOffset& face : own)
        maker->SetOffsetOnFace(TopoDS::Face(face.face), face.offset);
    if (thick) {
        maker->MakeThickSolid(LongStep(shape));
    } else {
        maker->MakeOffsetShape(LongStep(shape));
    }
    if (!OffsetMade(*maker)) {
        detail = thick ? Reason::ReasonWallsNotMade : Reason::ReasonBodyNotGrown;
        return ErrorAlgorithmFailed;
    }
    return ErrorNone;
}

// What the step made of each entity; a grown face is recorded as the face it grew into
// (the offset algorithm lists it among the offset images rather than as modified).
BRepTools_History StepHistory(const TopoDS_Shape& shape, BRepOffset_MakeOffset& maker)
{
    TopTools_ListOfShape arguments;
    arguments.Append(shape);
    BRepTools_History history(arguments, maker);
    TopTools_IndexedMapOfShape faces, made;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(maker.Shape(), TopAbs_FACE, made);
    const BRepAlgo_Image& images = maker.OffsetFacesFromShapes();
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Shape& face = faces(i);
        if (!history.Modified(face).IsEmpty() || made.Contains(face) || !images.HasImage(face))
            continue;
        for (TopTools_ListOfShape::Iterator it(images.Image(face)); it.More(); it.Next()) {
            if (made.Contains(it.Value()))
                history.AddModified(face, it.Value());
        }
    }
    return history;
}

// The faces `sources` became through `history`, those among `faces` only.
std::vector<TopoDS_Shape> ImagesIn(const BRepTools_History& history,
                                   const TopTools_IndexedMapOfShape& faces,
                                   const std::vector<TopoDS_Shape>& sources)
{
    std::vector<TopoDS_Shape> images;
    for (const TopoDS_Shape& source : sources) {
        for (const TopoDS_Shape& image : ImagesOf(history, source)) {
            if (faces.Contains(image))
                images.push_back(image);
        }
    }
    return images;
}

// The size of the shape's bounding box, the scale of the helper solids a cavity is cut with.
double Diagonal(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

// The region of a planar face of `shape`: a slab from halfway through the body behind the
// face (measured along its normal) out past the face, `reach` wider than the body on every
// side. False when the face is not planar.
bool FaceRegion(const TopoDS_Shape& shape, const TopoDS_Face& face, double reach,
                TopoDS_Shape& region)
{
    BRepAdaptor_Surface surface(face, false);
    if (surface.GetType() != GeomAbs_Plane)
        return false;
    const gp_Ax3 position = surface.Plane().Position();
    gp_Dir outward = position.XDirection().Crossed(position.YDirection());
    if (face.Orientation() == TopAbs_REVERSED)
        outward.Reverse();
    const gp_Dir across = position.XDirection();
    const gp_Dir along = outward.Crossed(across);
    const gp_Pnt origin = position.Location();
    // How deep the body reaches behind the face: from its lowest point along the normal or, for
    // curves and surfaces that are not sought there, a plane far behind it less its distance
    // from the body.
    double depth = 0.0, lowest = 0.0;
    if (LowestAlong(shape, outward, lowest)) {
        depth = origin.XYZ().Dot(outward.XYZ()) - lowest;
    } else {
        const gp_Pnt far = origin.Translated(-reach * gp_Vec(outward));
        const gp_Pln farPlane(far, outward);
        BRepExtrema_DistShapeShape distance(
            BRepBuilderAPI_MakeFace(farPlane, -reach, reach, -reach, reach).Face(), shape);
        if (!distance.IsDone() || distance.NbSolution() == 0)
            return false;
        depth = reach - distance.Value();
    }
    const double half = 0.5 * depth;
    const gp_Pnt corner =
        origin.Translated(-half * gp_Vec(outward) - reach * gp_Vec(across) - reach * gp_Vec(along));
    region =
        BRepPrimAPI_MakeBox(gp_Ax2(corner, outward, across), 2.0 * reach, 2.0 * reach, half + reach)
            .Shape();
    return true;
}

// The union of the regions of the local faces (their images in `shape`).
Result LocalRegion(const TopoDS_Shape& shape, const std::vector<TopoDS_Shape>& faces,
                   TopoDS_Shape& region)
{
    const double reach = 2.0 * Diagonal(shape) + 1.0;
    for (const TopoDS_Shape& face : faces) {
        TopoDS_Shape own;
        if (!FaceRegion(shape, TopoDS::Face(face), reach, own)) {
            return Result::Failure(ErrorUnsupported, Reason::ReasonLocalHollowPlanarOnly);
        }
        if (region.IsNull()) {
            region = own;
            continue;
        }
        TopTools_ListOfShape tools;
        tools.Append(own);
        TopoDS_Shape joined;
        BRepTools_History unused;
        if (!RunBoolean(BooleanKind::Unite, region, tools, joined, unused)) {
            return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonLocalRegionsNotJoined);
        }
        region = joined;
    }
    return Result();
}

// The one solid the offset algorithm made (it may hand back the solid's shell alone, or
// either in a compound); null when it made no single solid.
TopoDS_Shape AsSolid(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TopoDS_Shape();
    const int solids = CountOf(shape, TopAbs_SOLID);
    if (solids > 0) {
        return solids == 1 ? TopExp_Explorer(shape, TopAbs_SOLID).Current() : TopoDS_Shape();
    }
    if (CountOf(shape, TopAbs_SHELL) != 1)
        return TopoDS_Shape();
    BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(TopExp_Explorer(shape, TopAbs_SHELL).Current()));
    return solid.IsDone() ? solid.Shape() : TopoDS_Shape();
}

// The face as `shape` holds it: its orientation there tells which side of it is outside.
TopoDS_Face AsHeldIn(const TopoDS_Shape& shape, const TopoDS_Shape& face)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        if (it.Current().IsSame(face))
            return TopoDS::Face(it.Current());
    }
    return TopoDS::Face(face);
}

// The volume the walls took from `before` to give `after`; a hollow that took none left the
// body as it was and did nothing.
bool TookVolume(const TopoDS_Shape& before, const TopoDS_Shape& after, double& taken)
{
    const double volume = VolumeOf(before);
    taken = volume - VolumeOf(after);
    return std::abs(taken) > kSameVolume * std::max(1.0, volume);
}

// Whether `taken`, a volume a step takes from the body, is more than next to nothing: told
// against the body's box (`box`, made once for the whole hollow), which holds at least the body's
// volume, and only then against the body's own, which takes far longer to measure.
bool TakesVolume(const TopoDS_Shape& body, const Bnd_Box& box, double taken)
{
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const double boxVolume = (x1 - x0) * (y1 - y0) * (z1 - z0);
    return taken > kSameVolume * std::max(1.0, boxVolume) ||
           taken > kSameVolume * std::max(1.0, VolumeOf(body));
}

// The outcomes a history records, found by their source at once: the history's own search runs
// through all of them for each.
class OutcomeIndex {
public:
    explicit OutcomeIndex(const History& history) : m_history(history)
    {
        for (const std::vector<EntityOutcome>* list :
             {&history.faces, &history.edges, &history.vertices}) {
            for (const EntityOutcome& outcome : *list) {
                if (!m_outcomes.IsBound(outcome.source))
                    m_outcomes.Bind(outcome.source, &outcome);
            }
        }
    }
    // The outcome of `source`; one the history leaves implied (an entity it kept) is asked of it.
    const EntityOutcome* Find(const TopoDS_Shape& source) const
    {
        if (const EntityOutcome* const* outcome = m_outcomes.Seek(source))
            return *outcome;
        return m_history.Find(source);
    }

private:
    const History& m_history;
    NCollection_DataMap<TopoDS_Shape, const EntityOutcome*, TopTools_ShapeMapHasher> m_outcomes;
};

// The two parts of each face's wall: the common ones, or a face's own where it has them.
class Walls {
public:
    explicit Walls(const HollowOptions& options)
        : m_outward(options.outward), m_inward(options.inward)
    {
        for (const auto& [face, value] : options.offsetOutFaces)
            Own(face).out = value;
        for (const auto& [face, value] : options.offsetInFaces)
            Own(face).in = value;
    }

    // The faces with a wall of their own (faces of the body).
    std::vector<TopoDS_Shape> OwnFaces() const
    {
        std::vector<TopoDS_Shape> faces;
        for (const FaceWall& wall : m_own)
            faces.push_back(wall.face);
        return faces;
    }
    double Out(const TopoDS_Shape& face) const { return Find(face).out; }
    double Thickness(const TopoDS_Shape& face) const
    {
        const FaceWall wall = Find(face);
        return wall.out + wall.in;
    }
    // Whether some face's wall reaches outside the body, or inside it.
    bool AnyOut() const { return Any(&FaceWall::out); }
    bool AnyIn() const { return Any(&FaceWall::in); }
    // The thickest wall, or its thickest inward part.
    double MostTotal() const
    {
        double most = m_outward + m_inward;
        for (const FaceWall& wall : m_own)
            most = std::max(most, wall.out + wall.in);
        return most;
    }
    double MostIn() const
    {
        double most = m_inward;
        for (const FaceWall& wall : m_own)
            most = std::max(most, wall.in);
        return most;
    }

private:
    struct FaceWall {
        TopoDS_Shape face;
        double out;
        double in;
    };

    FaceWall& Own(const TopoDS_Shape& face)
    {
        for (FaceWall& wall : m_own) {
            if (wall.face.IsSame(face))
                return wall;
        }
        m_own.push_back({face, m_outward, m_inward});
        return m_own.back();
    }
    FaceWall Find(const TopoDS_Shape& face) const
    {
        for (const FaceWall& wall : m_own) {
            if (wall.face.IsSame(face))
                return wall;
        }
        return {face, m_outward, m_inward};
    }
    bool Any(double FaceWall::*part) const
    {
        if (FaceWall{TopoDS_Shape(), m_outward, m_inward}.*part > 0.0)
            return true;
        return std::any_of(m_own.begin(), m_own.end(),
                           [part](const FaceWall& wall) { return wall.*part > 0.0; });
    }

    double m_outward;
    double m_inward;
    std::vector<FaceWall> m_own;
};

// Each face of the outer side (one that stays one face) and its partners across the wall:
// the result faces `partnerOf` names for it, other than itself, with the face's wall.
template <typename Partner>
void PairAcrossWalls(Result& result, const Walls& walls, const Partner& partnerOf)
{
    TopTools_IndexedMapOfShape resultFaces;
    TopExp::MapShapes(result.shape, TopAbs_FACE, resultFaces);
    for (const EntityOutcome& outcome : result.history.faces) {
        if (outcome.products.size() != 1)
            continue;
        const TopoDS_Shape& side = outcome.products[0];
        for (const TopoDS_Shape& partner : partnerOf(outcome.source, side)) {
            const int index = resultFaces.FindIndex(partner);
            if (index > 0 && !partner.IsSame(side)) {
                result.shellPartners.push_back(
                    {side, resultFaces(index), walls.Thickness(outcome.source)});
            }
        }
    }
}

// The cavity: `shape` shrunk by the wall, reaching through the pierce faces (`split` runs from
// the body's faces, as the pierce and own faces name them, to those of `shape`). Null when the
// offset made no single solid of some volume.
std::unique_ptr<BRepOffset_MakeOffset> Shrink(const TopoDS_Shape& shape,
                                              const BRepTools_History& split,
                                              const std::vector<TopoDS_Shape>& pierce,
                                              const std::vector<FaceOffset>& own, double total,
                                              double tolerance, TopoDS_Shape& cavity)
{
    auto maker = std::make_unique<BRepOffset_MakeOffset>();
    maker->Initialize(shape, -total, tolerance, BRepOffset_Skin, false, false, GeomAbs_Intersection,
                      false, false);
    for (const FaceOffset& face : own) {
        for (const TopoDS_Shape& piece : ImagesOf(split, face.face))
            maker->SetOffsetOnFace(TopoDS::Face(piece), face.offset);
    }
    // The cavity reaches as far beyond a pierce face as it stays inside the others.
    for (const TopoDS_Shape& face : pierce) {
        for (const TopoDS_Shape& piece : ImagesOf(split, face))
            maker->SetOffsetOnFace(TopoDS::Face(piece), total);
    }
    maker->MakeOffsetShape(LongStep(shape));
    if (!OffsetMade(*maker))
        return nullptr;
    cavity = AsSolid(maker->Shape());
    if (cavity.IsNull() || VolumeOf(cavity) <= 0.0)
        return nullptr;
    return maker;
}

// Whether the offset gave each face of `shape` one face of the cavity of its own, and the
// cavity is valid: what the split body's offset must show to be taken, as the whole body's
// offset then gives the same cavity with the pieces' faces merged.
bool KeptFaces(const TopoDS_Shape& shape, const BRepOffset_MakeOffset& maker,
               const TopoDS_Shape& cavity)
{
    TopTools_IndexedMapOfShape faces, cavityFaces, images;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(cavity, TopAbs_FACE, cavityFaces);
    const BRepAlgo_Image& offsetImages = maker.OffsetFacesFromShapes();
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (!offsetImages.HasImage(faces(i)))
            return false;
        int found = 0;
        for (TopTools_ListOfShape::Iterator it(offsetImages.Image(faces(i))); it.More();
             it.Next()) {
            if (cavityFaces.Contains(it.Value())) {
                images.Add(it.Value());
                ++found;
            }
        }
        if (found != 1)
            return false;
    }
    return images.Extent() == faces.Extent() && images.Extent() == cavityFaces.Extent() &&
           BRepCheck_Analyzer(cavity).IsValid();
}

// Cuts the cavity out of `shape` (the body, grown when the wall grows outwards): the shape
// shrunk by the wall, through the pierce faces, limited by the local faces' region.
// `history` runs from `body` to `shape`.
Result CutCavity(const TopoDS_Shape& body, const BRepTools_History& history,
                 const TopoDS_Shape& shape, const std::vector<TopoDS_Shape>& pierce,
                 const std::vector<FaceOffset>& own, double total, const HollowOptions& options,
                 const Walls& walls)
{
    // The cavity is the body shrunk with its crowded faces split, the offset's work on them
    // then growing with the pieces rather than with the whole faces (the cut merges the
    // pieces' offsets again); the body as it is when the split or its offset fails.
    TopoDS_Shape offsetFrom;
    BRepTools_History split;
    std::unique_ptr<BRepOffset_MakeOffset> maker;
    TopoDS_Shape cavity;
    if (options.splitCrowdedFaces && SplitCrowdedFaces(shape, offsetFrom, split)) {
        maker = Shrink(offsetFrom, split, pierce, own, total, options.tolerance, cavity);
        if (maker && !KeptFaces(offsetFrom, *maker, cavity))
            maker.reset();
    }
    if (!maker) {
        offsetFrom = shape;
        split = BRepTools_History();
        maker = Shrink(shape, split, pierce, own, total, options.tolerance, cavity);
    }
    if (!maker)
        return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonCavityNotMade);
    const BRepAlgo_Image& offsetImages = maker->OffsetFacesFromShapes();

    BRepTools_History regionHistory;
    if (options.localType != LocalFaces::None) {
        TopoDS_Shape region;
        std::vector<TopoDS_Shape> local;
        for (const TopoDS_Shape& face : ImagesIn(history, FacesOf(shape), options.localFaces))
            local.push_back(AsHeldIn(shape, face));
        const Result joined = LocalRegion(shape, local, region);
        if (joined.error != ErrorNone)
            return joined;
        // Kept to the region (add) or clear of it (exclude).
        TopTools_ListOfShape regionTool;
        regionTool.Append(region);
        TopoDS_Shape limited;
        const BooleanKind kind =
            options.localType == LocalFaces::Add ? BooleanKind::Common : BooleanKind::Cut;
        if (!RunBoolean(kind, cavity, regionTool, limited, regionHistory)) {
            return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonCavityNotLimited);
        }
        if (CountOf(limited, TopAbs_SOLID) == 0 || VolumeOf(limited) <= options.tolerance) {
            return Result::Failure(ErrorNoChange, Reason::ReasonLocalFacesLeaveNothing);
        }
        cavity = limited;
    }

    TopTools_ListOfShape tools;
    tools.Append(cavity);
    TopoDS_Shape out;
    BRepTools_History cutHistory;
    if (!UniteOrCut(shape, tools, false, out, cutHistory)) {
        return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonCavityNotCut);
    }
    double taken = 0.0;
    if (!TookVolume(shape, out, taken))
        return Result::Failure(ErrorNoChange, Reason::ReasonCavityLeftBodyAsWas);
    // A void lies wholly inside the body: the cut takes all of it, no more and no less.
    const double inside = VolumeOf(cavity);
    if (pierce.empty() && std::abs(taken - inside) > kCavityMismatch * inside) {
        return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonCavityOutsideBody);
    }
    Result result = FinishOperation(body, out, ComposeHistories(body, history, cutHistory));
    if (!result.ok)
        return result;

    // A face's partner: its offset in the cavity as the region and the cut left it; the
    // pieces of a split face share the merged offset, which partners the face once.
    const TopTools_IndexedMapOfShape shapeFaces = FacesOf(shape), cavityFaces = FacesOf(cavity),
                                     outFaces = FacesOf(out);
    PairAcrossWalls(result, walls, [&](const TopoDS_Shape& source, const TopoDS_Shape&) {
        std::vector<TopoDS_Shape> partners;
        TopoDS_Shape walled;
        if (!ImageFace(history, shapeFaces, source, walled))
            return partners;
        TopTools_IndexedMapOfShape earlierPieces;
        for (const TopoDS_Shape& piece : ImagesOf(split, walled)) {
            if (!offsetImages.HasImage(piece))
                continue;
            TopTools_IndexedMapOfShape own;
            for (TopTools_ListOfShape::Iterator it(offsetImages.Image(piece)); it.More();
                 it.Next()) {
                std::vector<TopoDS_Shape> limited{it.Value()};
                if (options.localType != LocalFaces::None)
                    limited = ImagesIn(regionHistory, cavityFaces, limited);
                for (const TopoDS_Shape& face : ImagesIn(cutHistory, outFaces, limited)) {
                    if (!earlierPieces.Contains(face))
                        partners.push_back(face);
                    own.Add(face);
                }
            }
            for (int i = 1; i <= own.Extent(); ++i)
                earlierPieces.Add(own(i));
        }
        return partners;
    });
    return result;
}

// Whether the region's boundary keeps clear of the solid's box, and if so on which side the
// solid lies: then the solid lies wholly in the region or wholly outside it.
bool WhollyOnOneSide(const TopoDS_Shape& region, const TopoDS_Shape& solid, bool& inside)
{
    Bnd_Box box;
    BRepBndLib::Add(solid, box);
    for (TopExp_Explorer face(region, TopAbs_FACE); face.More(); face.Next()) {
        Bnd_Box own;
        BRepBndLib::Add(face.Current(), own);
        if (!own.IsOut(box))
            return false;
    }
    const TopExp_Explorer vertex(solid, TopAbs_VERTEX);
    if (!vertex.More())
        return false;
    BRepClass3d_SolidClassifier where(region, BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())),
                                      Precision::Confusion());
    inside = where.State() == TopAbs_IN;
    return where.State() == TopAbs_IN || where.State() == TopAbs_OUT;
}

// Whether every face of the body can be moved with the topology kept: one solid of one shell,
// whose neighbouring surfaces all meet in curves the analytic solvers give.
bool FacesCanAllMove(const TopoDS_Shape& body)
{
    Why why;
    return CountOf(body, TopAbs_SOLID) == 1 && CountOf(body, TopAbs_SHELL) == 1 &&
           NeighboursMeetKnown(body, why);
}

// A void made without a Boolean: every face of the body moved inwards by its wall with the
// topology kept (the cavity the offset makes wherever no face vanishes or appears), kept to or
// clear of the local faces' region, and put into the body as an inner shell once it is shown to
// lie clear inside it (its faces were checked as they were moved). False, with nothing made,
// where that does not apply or cannot be shown: the cavity is then offset and cut as a Boolean.
bool JoinClearCavity(const TopoDS_Shape& body, const Bnd_Box& bodyBox, const HollowOptions& options,
                     const Walls& walls, Result& result)
{
    if (!FacesCanAllMove(body))
        return false;
    Why why;
    const TopTools_IndexedMapOfShape faces = FacesOf(body);
    std::vector<FaceChange> changes(static_cast<size_t>(faces.Extent()));
    for (int i = 1; i <= faces.Extent(); ++i) {
        changes[i - 1].face = faces(i);
        changes[i - 1].distance = -walls.Thickness(faces(i));
    }
    const Result moved = ChangeFaces(body, changes);
    if (!moved.ok || CountOf(moved.shape, TopAbs_SOLID) != 1)
        return false;
    if (!Made(moved.shape)) {
        result = Result::Failure(ErrorAlgorithmFailed, Reason::ReasonCavityNotMade);
        return true;
    }
    const TopoDS_Shape inner = TopExp_Explorer(moved.shape, TopAbs_SOLID).Current();
    if (!LiesClearInside(body, inner, why))
        return false;

    // The local faces keep the void to their region, or clear of it; a region that reaches into
    // the void cuts it as a Boolean.
    TopoDS_Shape cavity = inner;
    BRepTools_History regionHistory;
    bool limited = false;
    if (options.localType != LocalFaces::None) {
        std::vector<TopoDS_Shape> local;
        for (const TopoDS_Shape& face : options.localFaces)
            local.push_back(AsHeldIn(body, face));
        TopoDS_Shape region;
        const Result joined = LocalRegion(body, local, region);
        if (joined.error != ErrorNone) {
            result = joined;
            return true;
        }
        const bool add = options.localType == LocalFaces::Add;
        bool inside = false;
        if (WhollyOnOneSide(region, inner, inside)) {
            if (inside != add) {
                result = Result::Failure(ErrorNoChange, Reason::ReasonLocalFacesLeaveNothing);
                return true;
            }
        } else {
            TopTools_ListOfShape regionTool;
            regionTool.Append(region);
            if (!RunBoolean(add ? BooleanKind::Common : BooleanKind::Cut, inner, regionTool, cavity,
                            regionHistory)) {
                result = Result::Failure(ErrorAlgorithmFailed, Reason::ReasonCavityNotLimited);
                return true;
            }
            if (CountOf(cavity, TopAbs_SOLID) == 0 || VolumeOf(cavity) <= options.tolerance) {
                result = Result::Failure(ErrorNoChange, Reason::ReasonLocalFacesLeaveNothing);
                return true;
            }
            // Lumps of the void that may touch are cut as a Boolean.
            if (CountOf(cavity, TopAbs_SOLID) != 1 || CountOf(cavity, TopAbs_SHELL) != 1)
                return false;
            // The faces the region made or cut must be sound; the rest were checked as moved.
            const TopTools_IndexedMapOfShape innerFaces = FacesOf(inner);
            for (TopExp_Explorer it(cavity, TopAbs_FACE); it.More(); it.Next()) {
                if (!innerFaces.Contains(it.Current()) &&
                    !BRepCheck_Analyzer(it.Current(), true).IsValid())
                    return false;
            }
            limited = true;
        }
    }

    // A void lying clear inside the body takes its own volume from it.
    if (!TakesVolume(body, bodyBox, VolumeByFaces(cavity))) {
        result = Result::Failure(ErrorNoChange, Reason::ReasonCavityLeftBodyAsWas);
        return true;
    }
    BRep_Builder builder;
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, TopExp_Explorer(body, TopAbs_SHELL).Current());
    builder.Add(solid, TopExp_Explorer(cavity, TopAbs_SHELL).Current().Reversed());
    TopoDS_Compound out;
    builder.MakeCompound(out);
    builder.Add(out, solid);

    result = Result();
    result.ok = true;
    result.shape = out;
    result.history = RecordHistory(body, out, BRepTools_History());
    // A face's partner: the face it moved to, as the region left it.
    const TopTools_IndexedMapOfShape cavityFaces =
        limited ? FacesOf(cavity) : TopTools_IndexedMapOfShape();
    const OutcomeIndex outcomes(moved.history);
    PairAcrossWalls(result, walls, [&](const TopoDS_Shape& source, const TopoDS_Shape&) {
        const EntityOutcome* outcome = outcomes.Find(source);
        if (outcome == nullptr)
            return std::vector<TopoDS_Shape>();
        return limited ? ImagesIn(regionHistory, cavityFaces, outcome->products)
                       : outcome->products;
    });
    return true;
}

// The rims of an opening: the part of the pierce face `opening` (as the body holds it) that the
// walls leave, between each of its wires and that wire's image in `moved` (the face the opening
// became once its neighbours moved inwards, on the same surface). One face per wire, the
// opening's wire kept and its image's turned round: the outer wire's ring and each hole's. False
// where a wire has no one image.
bool OpeningRims(const TopoDS_Face& opening, const TopoDS_Face& moved, const OutcomeIndex& history,
                 std::vector<TopoDS_Face>& rims)
{
    const TopoDS_Face forward = TopoDS::Face(opening.Oriented(TopAbs_FORWARD));
    const TopoDS_Face image = TopoDS::Face(moved.Oriented(TopAbs_FORWARD));
    // The image's wires are turned round against the opening's side of the surface.
    BRepAdaptor_Surface own(forward, false), its(image, false);
    if (own.GetType() != GeomAbs_Plane || its.GetType() != GeomAbs_Plane)
        return false;
    const bool sameSense = own.Plane().Axis().Direction().Dot(its.Plane().Axis().Direction()) > 0.0;
    TopTools_IndexedDataMapOfShapeListOfShape wireOfEdge;
    TopExp::MapShapesAndAncestors(image, TopAbs_EDGE, TopAbs_WIRE, wireOfEdge);
    // Each wire as the image holds it, in the image's own sense, found at once: an opening with
    // a hole in every cell of a part has as many wires as the part has cells.
    NCollection_DataMap<TopoDS_Shape, TopoDS_Shape, TopTools_ShapeMapHasher> heldWires;
    for (TopoDS_Iterator it(image); it.More(); it.Next())
        heldWires.Bind(it.Value(), it.Value());
    TopTools_IndexedMapOfShape used;
    for (TopoDS_Iterator wires(forward); wires.More(); wires.Next()) {
        const TopoDS_Shape& wire = wires.Value();
        TopExp_Explorer edge(wire, TopAbs_EDGE);
        if (!edge.More())
            return false;
        const EntityOutcome* outcome = history.Find(edge.Current());
        const TopoDS_Shape moved =
            outcome == nullptr
                ? edge.Current()
                : (outcome->products.size() == 1 ? outcome->products[0] : TopoDS_Shape());
        if (moved.IsNull() || moved.IsSame(edge.Current()) || !wireOfEdge.Contains(moved) ||
            wireOfEdge.FindFromKey(moved).Extent() != 1)
            return false;
        const TopoDS_Shape& partner = wireOfEdge.FindFromKey(moved).First();
        if (used.Contains(partner))
            return false;
        used.Add(partner);
        const TopoDS_Shape* const held = heldWires.Seek(partner);
        if (held == nullptr)
            return false;
        TopoDS_Face rim = TopoDS::Face(forward.EmptyCopied());
        BRep_Builder builder;
        builder.Add(rim, wire);
        builder.Add(rim, sameSense ? held->Reversed() : *held);
        rims.push_back(TopoDS::Face(rim.Oriented(opening.Orientation())));
    }
    return used.Extent() == image.NbChildren() && !rims.empty();
}

// Walls open at the pierce faces made without an offset or Boolean of the whole body: every face
// but the openings moved inwards by its wall with the topology kept, the moved solid's faces
// opposite the openings left out, and the walls joined through each opening by its rims; the
// shell is taken once its new faces are shown to keep clear of the rest (InnerClearance.h) and
// each rim is sound. False, with nothing made, where that does not apply or cannot be shown: the
// walls are then made by the offset algorithm.
bool JoinOpenWalls(const TopoDS_Shape& body, const Bnd_Box& bodyBox, const HollowOptions& options,
                   const Walls& walls, Result& result)
{
    if (!FacesCanAllMove(body))
        return false;
    Why why;
    const TopTools_IndexedMapOfShape faces = FacesOf(body);
    TopTools_IndexedMapOfShape openings;
    for (const TopoDS_Shape& face : options.pierceFaces)
        openings.Add(face);
    std::vector<FaceChange> changes;
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (openings.Contains(faces(i)))
            continue;
        FaceChange change;
        change.face = faces(i);
        change.distance = -walls.Thickness(faces(i));
        changes.push_back(change);
    }
    // Openings that share an edge leave no rim between them.
    for (int i = 1; i <= openings.Extent(); ++i) {
        for (int j = i + 1; j <= openings.Extent(); ++j) {
            for (TopExp_Explorer a(openings(i), TopAbs_EDGE); a.More(); a.Next()) {
                for (TopExp_Explorer b(openings(j), TopAbs_EDGE); b.More(); b.Next()) {
                    if (a.Current().IsSame(b.Current()))
                        return false;
                }
            }
        }
    }
    const Result moved = ChangeFaces(body, changes);
    if (!moved.ok || CountOf(moved.shape, TopAbs_SOLID) != 1 || !Made(moved.shape))
        return false;
    const TopTools_IndexedMapOfShape movedFaces = FacesOf(moved.shape);
    const OutcomeIndex outcomes(moved.history);

    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        if (!openings.Contains(it.Current()))
            builder.Add(shell, it.Current());
    }
    TopTools_IndexedMapOfShape images, added, rimEdges;
    // What is left of an opening is its rims: the opening modified, or split where it has holes.
    BRepTools_History rimHistory;
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        if (!openings.Contains(it.Current()))
            continue;
        const EntityOutcome* outcome = outcomes.Find(it.Current());
        TopoDS_Shape image =
            outcome == nullptr
                ? it.Current()
                : (outcome->products.size() == 1 ? outcome->products[0] : TopoDS_Shape());
        if (image.IsNull() || !movedFaces.Contains(image))
            return false;
        image = movedFaces(movedFaces.FindIndex(image));
        images.Add(image);
        TopExp::MapShapes(image, TopAbs_EDGE, rimEdges);
        std::vector<TopoDS_Face> rims;
        if (!OpeningRims(TopoDS::Face(it.Current()), TopoDS::Face(image), outcomes, rims))
            return false;
        for (const TopoDS_Face& rim : rims) {
            if (!IsClearCircularRing(rim) && !BRepCheck_Analyzer(rim, true).IsValid())
                return false;
            builder.Add(shell, rim);
            rimHistory.AddModified(it.Current(), rim);
        }
    }
    for (TopExp_Explorer it(moved.shape, TopAbs_FACE); it.More(); it.Next()) {
        if (images.Contains(it.Current()))
            continue;
        const TopoDS_Shape inner = it.Current().Reversed();
        builder.Add(shell, inner);
        added.Add(inner);
    }
    shell.Closed(true);
    if (!WallsClearThroughOpenings(body, shell, added, rimEdges, why))
        return false;
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    TopoDS_Compound out;
    builder.MakeCompound(out);
    builder.Add(out, solid);
    // The walls take from the body what the moved solid holds.
    if (!TakesVolume(body, bodyBox, VolumeByFaces(moved.shape))) {
        result = Result::Failure(ErrorNoChange, Reason::ReasonWallsLeftBodyAsWas);
        return true;
    }

    result = Result();
    result.ok = true;
    result.shape = out;
    result.history = RecordHistory(body, out, rimHistory);
    // A face's partner: the face it moved to.
    PairAcrossWalls(result, walls, [&](const TopoDS_Shape& source, const TopoDS_Shape&) {
        const EntityOutcome* outcome = outcomes.Find(source);
        if (outcome == nullptr)
            return std::vector<TopoDS_Shape>();
        return std::vector<TopoDS_Shape>(outcome->products);
    });
    return true;
}

// The hollow as a helper reads it: the body, then its options, with faces by their places in it.
std::string HollowRequest(const TopoDS_Shape& body, const HollowOptions& options)
{
    const TopTools_IndexedMapOfShape faces = FacesOf(body);
    std::string request;
    PutShape(request, body);
    PutReal(request, options.outward);
    PutReal(request, options.inward);
    PutReal(request, options.tolerance);
    PutInt(request, static_cast<int64_t>(options.localType));
    PutInt(request, options.splitCrowdedFaces ? 1 : 0);
    PutInt(request, options.joinClearCavity ? 1 : 0);
    for (const auto* list : {&options.pierceFaces, &options.localFaces}) {
        PutInt(request, static_cast<int64_t>(list->size()));
        for (const TopoDS_Shape& face : *list)
            PutInt(request, faces.FindIndex(face));
    }
    for (const auto* list : {&options.offsetOutFaces, &options.offsetInFaces}) {
        PutInt(request, static_cast<int64_t>(list->size()));
        for (const auto& [face, value] : *list) {
            PutInt(request, faces.FindIndex(face));
            PutReal(request, value);
        }
    }
    return request;
}

// Inside a call the hollow is made apart, in a helper process (StepsApart.h), stopped there at the
// call's limit: the library's offset looks at its range only between its stages, one of which can
// run for minutes on a large or curved body, and its shrinking of the body for a cavity takes no
// range at all; a fault of the library there ends the call with its code, the body as it was.
// What the helper made is carried back (CarriedResult.h). False, with nothing made, where no
// helper could be started, or where its result could not be carried back and the call still has
// the time it took, which the same hollow takes here.
bool HollowApart(const TopoDS_Shape& body, const HollowOptions& options, Result& result)
{
    const double left = SecondsLeftFor(body);
    if (left <= 0.0) {
        result = Result::Failure(ErrorAlgorithmFailed, Reason::ReasonHollowNotStarted);
        return true;
    }
    std::string product;
    const Trial trial = RunApart(std::max(0.0, left - ReadBackSeconds(body)), StepApart::Hollowing,
                                 HollowRequest(body, options), product);
    switch (trial) {
        case Trial::NotRun:
            return false;
        case Trial::PastLimit:
            StopCall();
            result = Result::Failure(ErrorAlgorithmFailed, Reason::ReasonHollowPastLimit);
            return true;
        case Trial::Faulted:
            result = Result::Failure(ErrorAlgorithmFailed, Reason::ReasonHollowFaulted);
            return true;
        case Trial::Ended:
            break;
    }
    if (!product.empty() && ReadCarriedResult(body, product, result))
        return true;
    DebugReportNote(Reason::ReasonHollowNotCarriedBack);
    const double took = left - SecondsLeftFor(body);
    if (took > SecondsLeftFor(body)) {
        StopCall();
        result = Result::Failure(ErrorAlgorithmFailed, Reason::ReasonHollowPastLimit);
        return true;
    }
    return false;
}

}  // namespace

bool ServeHollowing(const std::string& request, std::string& product)
{
    TextReader reader(request, 0);
    TopoDS_Shape body;
    HollowOptions options;
    int64_t local = 0, split = 0, join = 0;
    if (!reader.Get(body) || !reader.Get(options.outward) || !reader.Get(options.inward) ||
        !reader.Get(options.tolerance) || !reader.Get(local) || !reader.Get(split) ||
        !reader.Get(join) || local < 0 || local > static_cast<int64_t>(LocalFaces::Add))
        return false;
    options.localType = static_cast<LocalFaces>(local);
    options.splitCrowdedFaces = split != 0;
    options.joinClearCavity = join != 0;
    const TopTools_IndexedMapOfShape faces = FacesOf(body);
    for (auto* list : {&options.pierceFaces, &options.localFaces}) {
        int64_t count = 0;
        if (!reader.Get(count) || count < 0 || count > faces.Extent())
            return false;
        list->resize(static_cast<size_t>(count));
        for (TopoDS_Shape& face : *list)
            if (!reader.Get(faces, face))
                return false;
    }
    for (auto* list : {&options.offsetOutFaces, &options.offsetInFaces}) {
        int64_t count = 0;
        if (!reader.Get(count) || count < 0 || count > faces.Extent())
            return false;
        list->resize(static_cast<size_t>(count));
        for (auto& [face, value] : *list)
            if (!reader.Get(faces, face) || !reader.Get(value))
                return false;
    }
    return WriteCarriedResult(body, HollowBody(body, options), product);
}

Result HollowBody(const TopoDS_Shape& body, const HollowOptions& options)
{
    const double outward = options.outward, inward = options.inward;
    if (outward < 0.0 || inward < 0.0 || outward + inward <= 0.0) {
        return Result::Failure(ErrorBadArgument, Reason::ReasonWallNotAboveZero);
    }
    const bool local = options.localType != LocalFaces::None;
    if (local && options.localFaces.empty()) {
        return Result::Failure(ErrorBadArgument, Reason::ReasonLocalHollowNeedsFaces);
    }
    Why detail;
    if (!options.pierceFaces.empty() && !AllFacesOfBody(body, options.pierceFaces, detail)) {
        return Result::Failure(ErrorBadArgument, detail);
    }
    if (local && !AllFacesOfBody(body, options.localFaces, detail)) {
        return Result::Failure(ErrorBadArgument, detail);
    }
    for (const auto* list : {&options.offsetOutFaces, &options.offsetInFaces}) {
        for (const auto& [face, value] : *list) {
            if (!AllFacesOfBody(body, {face}, detail) || !(value >= 0.0)) {
                return Result::Failure(ErrorBadArgument, Reason::ReasonOwnWallNotForBodyFace);
            }
        }
    }
    const Walls walls(options);
    for (const TopoDS_Shape& face : walls.OwnFaces()) {
        if (walls.Thickness(face) <= 0.0)
            return Result::Failure(ErrorBadArgument, Reason::ReasonOwnWallNotAboveZero);
    }
    // Walls opened at pierce faces are made directly; a void or a local hollow is a cavity cut
    // from the body.
    const bool cavity = local || options.pierceFaces.empty();
    // A wall as thick as half the body leaves no room inside it: no offset could make it, and
    // trying takes long on a large body.
    Bnd_Box bodyBox;
    BRepBndLib::Add(body, bodyBox);
    if ((cavity ? walls.MostTotal() : walls.MostIn()) >= 0.5 * SmallestExtent(bodyBox)) {
        return Result::Failure(ErrorBadArgument, Reason::ReasonWallDoesNotFit);
    }
    // A test waiting for a step's empty shape or raised failure has the steps made here.
    if (CallRunning() && !EmptyShapeAwaited() && !RaiseAwaited()) {
        Result apart;
        if (HollowApart(body, options, apart))
            return apart;
    }
    return GuardOperation([&]() -> Result {
        // A void whose walls all run inwards is joined to the body as an inner shell where it
        // can be shown to lie clear inside it; a geometric step that gives up on the way leaves
        // it to the offset and the Boolean.
        if (cavity && options.pierceFaces.empty() && !walls.AnyOut() && options.joinClearCavity) {
            Result joined;
            try {
                if (JoinClearCavity(body, bodyBox, options, walls, joined))
                    return joined;
            } catch (const Standard_Failure&) {
            }
        }
        // Walls open at the pierce faces, all running inwards, likewise move every other face
        // inwards and join the walls through the openings.
        if (!local && !options.pierceFaces.empty() && !walls.AnyOut() && options.joinClearCavity) {
            Result joined;
            try {
                if (JoinOpenWalls(body, bodyBox, options, walls, joined))
                    return joined;
            } catch (const Standard_Failure&) {
            }
        }
        const double total = outward + inward;
        Why why;
        // The offset algorithm raises tolerances of the shape it is given in place: it works
        // on a copy so that the caller's body stays as it was.
        BRepBuilderAPI_Copy copy(body, true);
        TopTools_ListOfShape original;
        original.Append(body);
        BRepTools_History history(original, copy);
        TopoDS_Shape shape = copy.Shape();
        std::unique_ptr<BRepOffset_MakeOffset> maker;
        // The faces with walls of their own, as `shape` holds them now.
        const auto ownImages = [&](std::vector<TopoDS_Shape>& images) {
            images.clear();
            const TopTools_IndexedMapOfShape faces = FacesOf(shape);
            for (const TopoDS_Shape& face : walls.OwnFaces()) {
                TopoDS_Shape image;
                if (!ImageFace(history, faces, face, image))
                    return false;
                images.push_back(image);
            }
            return true;
        };
        const std::vector<TopoDS_Shape> ownFaces = walls.OwnFaces();
        std::vector<TopoDS_Shape> images;

        // A wall that grows outwards as well: grow the body first (each face by its outward
        // part), then hollow the grown body by the whole wall. A cavity is cut from the grown
        // body whenever a wall grows outwards.
        const bool grow = walls.AnyOut() && (walls.AnyIn() || cavity);
        if (grow) {
            if (!ownImages(images))
                return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonFaceLostCopying);
            std::vector<FaceOffset> own;
            for (size_t i = 0; i < images.size(); ++i)
                own.push_back({images[i], walls.Out(ownFaces[i])});
            const TopoDS_Shape copied = shape;
            const int error =
                OffsetStep(copied, outward, false, {}, own, options.tolerance, maker, why);
            if (error != ErrorNone)
                return Result::Failure(error, why);
            history = ComposeHistories(body, history, StepHistory(copied, *maker));
            shape = maker->Shape();
        }
        std::vector<TopoDS_Shape> pierce;
        const TopTools_IndexedMapOfShape shapeFaces = FacesOf(shape);
        for (const TopoDS_Shape& face : options.pierceFaces) {
            TopoDS_Shape image;
            if (!ImageFace(history, shapeFaces, face, image)) {
                return Result::Failure(ErrorTopologyChangeNeeded,
                                       Reason::ReasonPierceFaceLostGrowing);
            }
            pierce.push_back(image);
        }
        if (!ownImages(images))
            return Result::Failure(ErrorTopologyChangeNeeded, Reason::ReasonFaceLostGrowing);
        // The walls run inwards from the (grown) faces, the whole wall deep; only a wall that
        // lies wholly outside the body runs outwards from its faces.
        const bool outwards = !grow && !cavity && !walls.AnyIn();
        const auto wallOf = [&](const TopoDS_Shape& face) {
            return outwards ? walls.Out(face) : -walls.Thickness(face);
        };
        std::vector<FaceOffset> own;
        for (size_t i = 0; i < images.size(); ++i)
            own.push_back({images[i], wallOf(ownFaces[i])});
        if (cavity)
            return CutCavity(body, history, shape, pierce, own, total, options, walls);

        const TopoDS_Shape walled = shape;
        const int error = OffsetStep(walled, outwards ? outward : -(grow ? total : inward), true,
                                     pierce, own, options.tolerance, maker, why);
        if (error != ErrorNone)
            return Result::Failure(error, why);
        history = ComposeHistories(body, history, StepHistory(walled, *maker));
        double taken = 0.0;
        if (!TookVolume(body, maker->Shape(), taken))
            return Result::Failure(ErrorNoChange, Reason::ReasonWallsLeftBodyAsWas);
        Result result = FinishOperation(body, maker->Shape(), history);
        if (!result.ok)
            return result;

        // Each face of the original side and its offset across the wall, as the result
        // holds them (with their orientation in the wall).
        const BRepAlgo_Image& offsetImages = maker->OffsetFacesFromShapes();
        PairAcrossWalls(result, walls, [&](const TopoDS_Shape&, const TopoDS_Shape& side) {
            std::vector<TopoDS_Shape> partners;
            if (!offsetImages.HasImage(side))
                return partners;
            for (TopTools_ListOfShape::Iterator it(offsetImages.Image(side)); it.More();
                 it.Next()) {
                partners.push_back(it.Value());
            }
            return partners;
        });
        return result;
    });
}

}  // namespace hxr::engine
