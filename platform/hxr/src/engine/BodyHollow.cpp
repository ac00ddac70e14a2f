#include "engine/BodyHollow.h"

#include "engine/BooleanStep.h"
#include "engine/HistoryRecorder.h"
#include "engine/ShapeChecks.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgo_Image.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <memory>

namespace hxr::engine {
namespace {

// A face's own offset, in the shape one step works on.
struct FaceOffset {
    TopoDS_Shape face;
    double offset;
};

// The one face that `face` of the body became in `shape` (itself before any step).
bool ImageFace(const BRepTools_History& history, const TopoDS_Shape& shape,
               const TopoDS_Shape& face, TopoDS_Shape& image)
{
    int found = 0;
    for (const TopoDS_Shape& candidate : ImagesOf(history, face)) {
        if (ContainsSubShape(shape, candidate)) {
            image = candidate;
            ++found;
        }
    }
    return found == 1;
}

// Offsets the whole shape (thick = false) or makes its walls (thick = true), with the
// given faces offset by their own amounts and the pierce faces opened.
int OffsetStep(const TopoDS_Shape& shape, double offset, bool thick,
               const std::vector<TopoDS_Shape>& pierce, const std::vector<FaceOffset>& own,
               double tolerance, std::unique_ptr<BRepOffset_MakeOffset>& maker, std::string& detail)
{
    maker = std::make_unique<BRepOffset_MakeOffset>();
    maker->Initialize(shape, offset, tolerance, BRepOffset_Skin, false, false, GeomAbs_Intersection,
                      false, false);
    for (const TopoDS_Shape& face : pierce)
        maker->AddFace(TopoDS::Face(face));
    for (const FaceOffset& face : own)
        maker->SetOffsetOnFace(TopoDS::Face(face.face), face.offset);
    if (thick) {
        maker->MakeThickSolid();
    } else {
        maker->MakeOffsetShape();
    }
    if (!maker->IsDone()) {
        detail = thick ? "the walls could not be made" : "the body could not be grown outwards";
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

// The entities `sources` became through `history`, those of `shape` only.
std::vector<TopoDS_Shape> ImagesIn(const BRepTools_History& history, const TopoDS_Shape& shape,
                                   const std::vector<TopoDS_Shape>& sources)
{
    std::vector<TopoDS_Shape> images;
    for (const TopoDS_Shape& source : sources) {
        for (const TopoDS_Shape& image : ImagesOf(history, source)) {
            if (ContainsSubShape(shape, image))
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
// face (measured along its normal) out past the face, wider than the body. False when the
// face is not planar.
bool FaceRegion(const TopoDS_Shape& shape, const TopoDS_Face& face, TopoDS_Shape& region)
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
    const double reach = 2.0 * Diagonal(shape) + 1.0;
    // How deep the body reaches behind the face: a plane far behind it, less its distance
    // from the body.
    const gp_Pnt far = origin.Translated(-reach * gp_Vec(outward));
    const gp_Pln farPlane(far, outward);
    BRepExtrema_DistShapeShape distance(
        BRepBuilderAPI_MakeFace(farPlane, -reach, reach, -reach, reach).Face(), shape);
    if (!distance.IsDone() || distance.NbSolution() == 0)
        return false;
    const double half = 0.5 * (reach - distance.Value());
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
    for (const TopoDS_Shape& face : faces) {
        TopoDS_Shape own;
        if (!FaceRegion(shape, TopoDS::Face(face), own)) {
            return Result::Failure(ErrorUnsupported, "a local hollow takes planar faces only");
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
            return Result::Failure(ErrorAlgorithmFailed,
                                   "the local faces' regions could not be joined");
        }
        region = joined;
    }
    return Result();
}

// The solid the offset algorithm made (it may hand back the solid's shell alone).
TopoDS_Shape AsSolid(const TopoDS_Shape& shape)
{
    if (shape.ShapeType() != TopAbs_SHELL)
        return shape;
    BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(shape));
    return solid.IsDone() ? solid.Shape() : TopoDS_Shape();
}

// Each face of the outer side (one that stays one face) and its partners across the wall:
// the result faces `partnerOf` names for it, other than itself.
template <typename Partner>
void PairAcrossWalls(Result& result, const Partner& partnerOf)
{
    TopTools_IndexedMapOfShape resultFaces;
    TopExp::MapShapes(result.shape, TopAbs_FACE, resultFaces);
    for (const EntityOutcome& outcome : result.history.faces) {
        if (outcome.products.size() != 1)
            continue;
        const TopoDS_Shape& side = outcome.products[0];
        for (const TopoDS_Shape& partner : partnerOf(outcome.source, side)) {
            const int index = resultFaces.FindIndex(partner);
            if (index > 0 && !partner.IsSame(side))
                result.shellPartners.emplace_back(side, resultFaces(index));
        }
    }
}

// Cuts the cavity out of `shape` (the body, grown when the wall grows outwards): the shape
// shrunk by the wall, through the pierce faces, limited by the local faces' region.
// `history` runs from `body` to `shape`.
Result CutCavity(const TopoDS_Shape& body, const BRepTools_History& history,
                 const TopoDS_Shape& shape, const std::vector<TopoDS_Shape>& pierce,
                 const std::vector<FaceOffset>& own, double total, const HollowOptions& options)
{
    BRepOffset_MakeOffset maker;
    maker.Initialize(shape, -total, options.tolerance, BRepOffset_Skin, false, false,
                     GeomAbs_Intersection, false, false);
    for (const FaceOffset& face : own)
        maker.SetOffsetOnFace(TopoDS::Face(face.face), face.offset);
    // The cavity reaches as far beyond a pierce face as it stays inside the others.
    for (const TopoDS_Shape& face : pierce)
        maker.SetOffsetOnFace(TopoDS::Face(face), total);
    maker.MakeOffsetShape();
    if (!maker.IsDone())
        return Result::Failure(ErrorAlgorithmFailed, "the cavity could not be made");
    TopoDS_Shape cavity = AsSolid(maker.Shape());
    if (cavity.IsNull() || VolumeOf(cavity) <= 0.0) {
        return Result::Failure(ErrorAlgorithmFailed, "the cavity could not be made");
    }
    const BRepAlgo_Image& offsetImages = maker.OffsetFacesFromShapes();

    BRepTools_History regionHistory;
    if (options.localType != LocalFaces::None) {
        TopoDS_Shape region;
        const Result joined =
            LocalRegion(shape, ImagesIn(history, shape, options.localFaces), region);
        if (joined.error != ErrorNone)
            return joined;
        // Kept to the region (add) or clear of it (exclude).
        TopTools_ListOfShape regionTool;
        regionTool.Append(region);
        TopoDS_Shape limited;
        const BooleanKind kind =
            options.localType == LocalFaces::Add ? BooleanKind::Common : BooleanKind::Cut;
        if (!RunBoolean(kind, cavity, regionTool, limited, regionHistory)) {
            return Result::Failure(ErrorAlgorithmFailed,
                                   "the cavity could not be limited to the local faces");
        }
        if (CountOf(limited, TopAbs_SOLID) == 0 || VolumeOf(limited) <= options.tolerance) {
            return Result::Failure(ErrorNoChange, "the local faces leave nothing to hollow");
        }
        cavity = limited;
    }

    TopTools_ListOfShape tools;
    tools.Append(cavity);
    TopoDS_Shape out;
    BRepTools_History cutHistory;
    if (!UniteOrCut(shape, tools, false, out, cutHistory)) {
        return Result::Failure(ErrorAlgorithmFailed, "the cavity could not be cut from the body");
    }
    Result result = FinishOperation(body, out, ComposeHistories(body, history, cutHistory));
    if (!result.ok)
        return result;

    // A face's partner: its offset in the cavity as the region and the cut left it.
    PairAcrossWalls(result, [&](const TopoDS_Shape& source, const TopoDS_Shape&) {
        std::vector<TopoDS_Shape> partners;
        TopoDS_Shape walled;
        if (!ImageFace(history, shape, source, walled) || !offsetImages.HasImage(walled))
            return partners;
        for (TopTools_ListOfShape::Iterator it(offsetImages.Image(walled)); it.More(); it.Next()) {
            std::vector<TopoDS_Shape> limited{it.Value()};
            if (options.localType != LocalFaces::None)
                limited = ImagesIn(regionHistory, cavity, limited);
            for (const TopoDS_Shape& face : ImagesIn(cutHistory, out, limited))
                partners.push_back(face);
        }
        return partners;
    });
    return result;
}

}  // namespace

Result HollowBody(const TopoDS_Shape& body, const HollowOptions& options)
{
    const double outward = options.outward, inward = options.inward;
    if (outward < 0.0 || inward < 0.0 || outward + inward <= 0.0) {
        return Result::Failure(ErrorBadArgument, "the wall thickness must be above zero");
    }
    const bool local = options.localType != LocalFaces::None;
    if (local && options.localFaces.empty()) {
        return Result::Failure(ErrorBadArgument, "a local hollow needs its faces");
    }
    std::string detail;
    if (!options.pierceFaces.empty() && !AllFacesOfBody(body, options.pierceFaces, detail)) {
        return Result::Failure(ErrorBadArgument, detail);
    }
    if (local && !AllFacesOfBody(body, options.localFaces, detail)) {
        return Result::Failure(ErrorBadArgument, detail);
    }
    for (const auto& [face, thickness] : options.faceThicknesses) {
        if (!AllFacesOfBody(body, {face}, detail) || thickness <= 0.0) {
            return Result::Failure(ErrorBadArgument,
                                   "a face thickness is not for a face of the body");
        }
    }
    // Walls opened at pierce faces are made directly; a void or a local hollow is a cavity cut
    // from the body.
    const bool cavity = local || options.pierceFaces.empty();
    return GuardOperation([&]() -> Result {
        const double total = outward + inward;
        std::string why;
        // The offset algorithm raises tolerances of the shape it is given in place: it works
        // on a copy so that the caller's body stays as it was.
        BRepBuilderAPI_Copy copy(body, true);
        TopTools_ListOfShape original;
        original.Append(body);
        BRepTools_History history(original, copy);
        TopoDS_Shape shape = copy.Shape();
        std::unique_ptr<BRepOffset_MakeOffset> maker;

        // A wall that grows outwards as well: grow the body first (each face by its share of
        // its wall), then hollow the grown body by the whole thickness. A cavity is cut from
        // the grown body whenever the wall grows outwards.
        if (outward > 0.0 && (inward > 0.0 || cavity)) {
            std::vector<FaceOffset> own;
            for (const auto& [face, thickness] : options.faceThicknesses) {
                own.push_back({face, thickness * outward / total});
            }
            for (FaceOffset& face : own) {
                TopoDS_Shape image;
                if (!ImageFace(history, shape, face.face, image)) {
                    return Result::Failure(ErrorAlgorithmFailed,
                                           "a face was lost copying the body");
                }
                face.face = image;
            }
            const TopoDS_Shape copied = shape;
            const int error =
                OffsetStep(copied, outward, false, {}, own, options.tolerance, maker, why);
            if (error != ErrorNone)
                return Result::Failure(error, why);
            history = ComposeHistories(body, history, StepHistory(copied, *maker));
            shape = maker->Shape();
        }
        std::vector<TopoDS_Shape> pierce;
        for (const TopoDS_Shape& face : options.pierceFaces) {
            TopoDS_Shape image;
            if (!ImageFace(history, shape, face, image)) {
                return Result::Failure(ErrorTopologyChangeNeeded,
                                       "a pierce face did not survive growing");
            }
            pierce.push_back(image);
        }
        std::vector<FaceOffset> own;
        const double sign = inward > 0.0 || cavity ? -1.0 : 1.0;
        for (const auto& [face, thickness] : options.faceThicknesses) {
            TopoDS_Shape image;
            if (!ImageFace(history, shape, face, image)) {
                return Result::Failure(ErrorTopologyChangeNeeded, "a face did not survive growing");
            }
            own.push_back({image, sign * thickness});
        }
        if (cavity)
            return CutCavity(body, history, shape, pierce, own, total, options);

        const TopoDS_Shape walled = shape;
        const int error =
            OffsetStep(walled, sign * total, true, pierce, own, options.tolerance, maker, why);
        if (error != ErrorNone)
            return Result::Failure(error, why);
        history = ComposeHistories(body, history, StepHistory(walled, *maker));
        Result result = FinishOperation(body, maker->Shape(), history);
        if (!result.ok)
            return result;

        // Each face of the original side and its offset across the wall, as the result
        // holds them (with their orientation in the wall).
        const BRepAlgo_Image& offsetImages = maker->OffsetFacesFromShapes();
        PairAcrossWalls(result, [&](const TopoDS_Shape&, const TopoDS_Shape& side) {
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
