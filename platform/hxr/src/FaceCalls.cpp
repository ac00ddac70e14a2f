// The face operations on the kernel layer's bodies: cut, copy, delete, change, blend
// reordering and replacement by a sheet's surface.
#include "BodyStore.h"
#include "BodyWiring.h"
#include "DragRecords.h"
#include "RecordNeighbours.h"
#include "engine/BlendOps.h"
#include "engine/FaceChange.h"
#include "engine/FaceCopy.h"
#include "engine/FaceDelete.h"
#include "engine/ReplaceWithSheet.h"
#include "hxr.h"

#include <TopAbs_ShapeEnum.hxx>
#include <gp_Dir.hxx>

#include <cmath>
#include <initializer_list>

using hxr::wired::Apply;
using hxr::wired::ApplyResult;
using hxr::wired::ClearTracking;
using hxr::wired::EntitySet;
using hxr::wired::ResolveFaces;
using hxr::wired::RunCall;

namespace {

// An option record, when given, must carry the version the layer reads.
template <class Options>
bool VersionIs(const Options* options, int version)
{
    // Null options stand for the defaults, so they always pass.
    return options == nullptr || options->version == version;
}

// Cut and copy share everything but whether the faces leave their body.
template <class Options>
int CopyOrCut(const char* name, bool cut, int n_faces, const int* faces, const Options* options,
              int* sheet, HXR_ENTITY_track_r_s* tracking)
{
    // Outputs are cleared first, so every refusal path below hands out a zero sheet and an empty
    // track result.
    if (sheet != nullptr)
        *sheet = 0;
    ClearTracking(tracking);
    // The version is checked before RunCall, so this refusal goes through RefuseCall, which writes
    // the call's record itself under name.
    if (!VersionIs(options, 1))
        return hxr::wired::RefuseCall(name, HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadOptions);
    // Partition 0 means the new sheet is made in the body's own partition.
    const int partition = options ? options->partition : 0;
    return RunCall(name, [&]() -> int {
        // A missing output pointer is refused inside the call, so the report records the call
        // before its failure.
        if (sheet == nullptr)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNoOutput);
        // A nonzero partition must name an existing one; 0 skips the lookup.
        if (partition != 0 && brennik::FindPartition(partition) == nullptr)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNotAPartition);
        EntitySet set;
        // ResolveFaces gives the single owning body and the face shapes, or an error code that is
        // handed back unchanged.
        if (int code = ResolveFaces(n_faces, faces, set))
            return code;
        TopoDS_Shape body;
        hxr::wired::ResolveBody(set.body, body);
        // Both engine calls take the whole body shape and the chosen faces; only the cut removes
        // the faces from the result.
        const hxr::engine::Result result = cut ? hxr::engine::CutFaces(body, set.shapes)
                                               : hxr::engine::CopyFaces(body, set.shapes);
        Apply apply;
        apply.body = set.body;
        // A cut replaces the body's shape with the result; a copy leaves the body as it was and
        // only makes the sheet.
        apply.replaceShape = cut;
        apply.piecePartition = partition;
        // Faces on the new sheet derived from the body's faces get copies of those faces'
        // attributes, not their groups or identifiers.
        apply.carryIntoPieces = Apply::Carry::Copy;
        std::vector<int> pieces;
        // A failing engine result comes back here unchanged, before any sheet is read.
        if (int code = ApplyResult(apply, result, tracking, &pieces))
            return code;
        // The call hands out exactly one sheet, so zero or several extra bodies are reported as an
        // invalid result.
        if (pieces.size() != 1)
            return hxr::wired::Refuse(HXR_ERROR_invalid_result,
                                      hxr::engine::Reason::ReasonCallNotOneSheet);
        *sheet = pieces.front();
        return HXR_ERROR_none;
    });
}

// The per-kind option settings the engine acts on. The engine tapers about a hinge curve,
// keeps laminar edges normal and merges no faces after a surface
// replacement; any other known setting would be a change unlike the one asked for, so it
// is refused, and a token that is no setting of its kind is a bad argument.
int CheckSetting(int value, int honoured, std::initializer_list<int> others)
{
    // For example, with honoured HXR_LAMINAR_EDGE_normal and others {HXR_LAMINAR_EDGE_draw},
    // normal passes, draw is unsupported, and any other number is a bad argument.
    if (value == honoured)
        return HXR_ERROR_none;
    for (int other : others)
        if (value == other)
            return HXR_ERROR_unsupported;
    return HXR_ERROR_bad_argument;
}

// The reason for a setting CheckSetting refused.
hxr::engine::Reason SettingReason(int code)
{
    // An unsupported setting is reported as one not made; anything else that CheckSetting refused
    // is a bad setting.
    return code == HXR_ERROR_unsupported ? hxr::engine::Reason::ReasonCallSettingNotMade
                                         : hxr::engine::Reason::ReasonCallBadSetting;
}

int CheckTaperOptions(const HXR_FACE_change_taper_o_s* options)
{
    // No options means the engine's own curve taper with normal laminar edges.
    if (options == nullptr)
        return HXR_ERROR_none;
    // Negative counts, or a positive count with a null list, are refused before any setting is
    // examined.
    if (options->version != 1 || options->n_tapered_edges < 0 || options->n_normal_edges < 0 ||
        (options->n_tapered_edges > 0 && options->tapered_edges == nullptr) ||
        (options->n_normal_edges > 0 && options->normal_edges == nullptr))
        return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                  hxr::engine::Reason::ReasonCallBadOptions);
    // Only the hinge-curve method is made; the four other known methods are unsupported.
    if (int code = CheckSetting(options->method, HXR_TAPER_METHOD_curve,
                                {HXR_TAPER_METHOD_surface, HXR_TAPER_METHOD_isocline,
                                 HXR_TAPER_METHOD_offset, HXR_TAPER_METHOD_normal}))
        return hxr::wired::Refuse(code, SettingReason(code));
    if (int code =
            CheckSetting(options->laminar_edge, HXR_LAMINAR_EDGE_normal, {HXR_LAMINAR_EDGE_draw}))
        return hxr::wired::Refuse(code, SettingReason(code));
    // Edges singled out to be tapered or kept normal would change which edges the taper
    // moves; the engine treats every edge of the face alike.
    if (options->n_tapered_edges > 0 || options->n_normal_edges > 0)
        return hxr::wired::Refuse(HXR_ERROR_unsupported,
                                  hxr::engine::Reason::ReasonCallSettingNotMade);
    return HXR_ERROR_none;
}

// Every step-face setting is accepted: the neighbours of a moved face are extended to meet
// it wherever they can be, which needs no step face under any setting. Where they cannot,
// a step face would be needed; the engine makes none, and the change fails as one that
// needs new faces.
int CheckTransformOptions(const HXR_FACE_change_transform_o_s* options)
{
    if (options == nullptr)
        return HXR_ERROR_none;
    // Transform options are read as version 2; any other version is a bad argument.
    if (options->version != 2)
        return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                  hxr::engine::Reason::ReasonCallBadOptions);
    // All four known step-face values are accepted for the reason given above; an unknown value is
    // a bad setting.
    switch (options->step_face) {
        case HXR_STEP_FACE_off:
        case HXR_STEP_FACE_smooth_edges:
        case HXR_STEP_FACE_all_edges:
        case HXR_STEP_FACE_if_not_coincident:
            return HXR_ERROR_none;
        default:
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadSetting);
    }
}

int CheckSurfaceOptions(const HXR_FACE_change_surface_o_s* options)
{
    if (options == nullptr)
        return HXR_ERROR_none;
    // Only version 1 surface options are read.
    if (options->version != 1)
        return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                  hxr::engine::Reason::ReasonCallBadOptions);
    // Only HXR_MERGE_no is honoured; merging in or out is unsupported.
    const int code = CheckSetting(options->merge, HXR_MERGE_no, {HXR_MERGE_in, HXR_MERGE_out});
    return hxr::wired::Refuse(code, SettingReason(code));
}

// One face change record in the engine's terms.
int EngineChangeOf(int body, const HXR_FACE_change_s& change, const TopoDS_Shape& face,
                   hxr::engine::FaceChange& out)
{
    using hxr::engine::FaceChangeKind;
    // The record is reset, so fields of a kind not chosen stay at their defaults.
    out = hxr::engine::FaceChange{};
    out.face = face;
    switch (change.change) {
        case HXR_CHANGE_offset: {
            // A NaN or infinite offset is refused before it reaches the engine.
            if (!std::isfinite(change.offset))
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallBadValue);
            out.kind = FaceChangeKind::FaceChangeOffset;
            out.distance = change.offset;
            // A partner's offset is measured from its reference face, wherever that face goes.
            const auto* options = static_cast<const HXR_FACE_change_offset_o_s*>(change.options);
            // Without options or with a reference face of 0, the offset is a plain one from the
            // face itself.
            if (options == nullptr || options->reference_face == 0)
                return HXR_ERROR_none;
            if (options->version != 1)
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallBadOptions);
            std::vector<TopoDS_Shape> reference;
            // The reference face must be a single face of the same body as the faces being
            // changed.
            if (int code =
                    hxr::wired::ResolveFacesOfBody(body, 1, &options->reference_face, reference))
                return code;
            out.referenceFace = reference.front();
            return HXR_ERROR_none;
        }
        case HXR_CHANGE_transform:
            out.kind = FaceChangeKind::FaceChangeTransform;
            // The options are checked before the transform tag is resolved, so a bad option is
            // reported ahead of a bad transform.
            if (int code = CheckTransformOptions(
                    static_cast<const HXR_FACE_change_transform_o_s*>(change.options)))
                return code;
            return hxr::wired::ResolveTransform(change.transform, out.motion);
        case HXR_CHANGE_replace_surface:
            out.kind = FaceChangeKind::FaceChangeSurface;
            if (int code = CheckSurfaceOptions(
                    static_cast<const HXR_FACE_change_surface_o_s*>(change.options)))
                return code;
            if (int code = hxr::wired::ResolveSurface(change.surface, out.surface))
                return code;
            // The sense is given against the kernel's normal of the surface; the engine takes it
            // against the surface's own parametric normal.
            out.outwardSense = change.sense == (brennik::StandardNormalSign(out.surface) > 0.0);
            return HXR_ERROR_none;
        case HXR_CHANGE_taper: {
            out.kind = FaceChangeKind::FaceChangeTaper;
            if (int code = CheckTaperOptions(
                    static_cast<const HXR_FACE_change_taper_o_s*>(change.options)))
                return code;
            const double* d = change.direction;
            // gp_Dir cannot be built from a zero vector, so a direction shorter than 1e-12 is
            // refused first, as is a non-finite angle.
            if (!std::isfinite(change.angle) || std::hypot(d[0], d[1], d[2]) < 1e-12)
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallBadValue);
            out.taperDirection = gp_Dir(d[0], d[1], d[2]);
            out.taperAngle = change.angle;
            if (change.n_edges < 0 || (change.n_edges > 0 && change.edges == nullptr))
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallBadList);
            // Every listed tag must resolve to an edge; the first one that does not stops the
            // whole change.
            for (int i = 0; i < change.n_edges; ++i) {
                TopoDS_Shape edge = brennik::store::ShapeOf(change.edges[i]);
                if (edge.IsNull() || edge.ShapeType() != TopAbs_EDGE)
                    return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                              hxr::engine::Reason::ReasonCallNotAnEdge);
                out.taperEdges.push_back(edge);
            }
            return HXR_ERROR_none;
        }
        case HXR_CHANGE_reblend: {
            out.kind = FaceChangeKind::FaceChangeReblend;
            const auto* options = static_cast<const HXR_FACE_change_reblend_o_s*>(change.options);
            if (options != nullptr && options->version != 1)
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallBadOptions);
            // No options means a radius of 0; a negative or non-finite radius is refused.
            out.radius = options != nullptr ? options->radius : 0.0;
            if (!std::isfinite(out.radius) || out.radius < 0.0)
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallBadValue);
            return HXR_ERROR_none;
        }
        default:
            // Any change kind other than the five handled here is a bad setting.
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadSetting);
    }
}

}  // namespace

int HXR_FACE_cut(int n_faces, const int* faces, const HXR_FACE_cut_o_s* options, int* sheet,
                 HXR_ENTITY_track_r_s* tracking)
{
    // Version 1 or no options go straight to the shared path. Only version 2 is translated below.
    if (options == nullptr || options->version == 1)
        return CopyOrCut(__func__, true, n_faces, faces, options, sheet, tracking);
    // Outputs are cleared here too, because the refusals below come before CopyOrCut can clear
    // them.
    if (sheet != nullptr)
        *sheet = 0;
    ClearTracking(tracking);
    // Version 2 must allow at least one sheet; other versions are bad options.
    if (options->version != 2 || options->max_sheets < 1)
        return hxr::wired::RefuseCall(__func__, HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadOptions);
    // Only the default heal and connected sheet form are honoured; their known alternatives are
    // unsupported.
    if (int code = CheckSetting(options->heal, HXR_CUT_HEAL_default, {HXR_CUT_HEAL_none}))
        return hxr::wired::RefuseCall(__func__, code, SettingReason(code));
    if (int code =
            CheckSetting(options->sheet_form, HXR_CUT_SHEET_connected, {HXR_CUT_SHEET_each_face}))
        return hxr::wired::RefuseCall(__func__, code, SettingReason(code));
    // The engine makes one sheet per call, which any accepted number of sheets takes.
    const HXR_FACE_cut_o_s first{1, options->partition, false, false, 0, 0, 0};
    HXR_ENTITY_track_r_s unwanted{};
    // When no tracking is wanted, the records go into a local result freed below, and the caller's
    // result stays as ClearTracking left it.
    HXR_ENTITY_track_r_s* track = options->want_tracking ? tracking : &unwanted;
    // keep_faces turns the cut into a copy, so the faces stay on their body.
    const int code =
        CopyOrCut(__func__, !options->keep_faces, n_faces, faces, &first, sheet, track);
    // This frees whatever tracking went into the local result; the caller's result is untouched.
    HXR_ENTITY_track_r_f(&unwanted);
    return code;
}

// A copy is a cut that leaves the body's shape in place.
int HXR_FACE_copy(int n_faces, const int* faces, const HXR_FACE_copy_o_s* options, int* sheet,
                  HXR_ENTITY_track_r_s* tracking)
{
    return CopyOrCut(__func__, false, n_faces, faces, options, sheet, tracking);
}

int HXR_FACE_delete(int n_faces, const int* faces, const HXR_FACE_delete_o_s* options,
                    HXR_ENTITY_track_r_s* tracking)
{
    // Tracking is cleared before RunCall, so a refused call hands out none.
    ClearTracking(tracking);
    return RunCall(__func__, [&]() -> int {
        if (!VersionIs(options, 1))
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadOptions);
        EntitySet set;
        if (int code = ResolveFaces(n_faces, faces, set))
            return code;
        TopoDS_Shape body;
        hxr::wired::ResolveBody(set.body, body);
        Apply apply;
        apply.body = set.body;
        // Default Apply: the body's shape becomes the result, and no extra bodies or other sources
        // are involved.
        return ApplyResult(apply, hxr::engine::DeleteFaces(body, set.shapes), tracking);
    });
}

int HXR_FACE_change(int n_faces, const int* faces, const int* change_indices, int n_changes,
                    const HXR_FACE_change_s* changes, double tolerance,
                    const HXR_FACE_change_o_s* options, HXR_ENTITY_track_r_s* tracking)
{
    ClearTracking(tracking);
    return RunCall(__func__, [&]() -> int {
        // Writing !(tolerance >= 0.0) also refuses a NaN tolerance, which a plain "< 0" test would
        // let through.
        if (!VersionIs(options, 1) || change_indices == nullptr || changes == nullptr ||
            n_changes <= 0 || !(tolerance >= 0.0))
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadArgument);
        // Edges given new curves, vertices given new positions and help points are not made yet:
        // refusing them is better than a change that ignores what was asked.
        if (options != nullptr && (options->n_edges > 0 || options->n_vertices > 0 ||
                                   options->n_help_edges > 0 || options->n_help_vertices > 0))
            return hxr::wired::Refuse(HXR_ERROR_unsupported,
                                      hxr::engine::Reason::ReasonCallPartsNotMade);
        EntitySet set;
        if (int code = ResolveFaces(n_faces, faces, set))
            return code;
        TopoDS_Shape body;
        hxr::wired::ResolveBody(set.body, body);
        // There is one engine change per resolved face; change_indices holds, for face i, which of
        // the changes records applies to it.
        std::vector<hxr::engine::FaceChange> engineChanges(set.shapes.size());
        for (size_t i = 0; i < set.shapes.size(); ++i) {
            const int index = change_indices[i];
            // An index outside 0..n_changes-1 is refused before changes is read, so changes[index]
            // always lies within the caller's array.
            if (index < 0 || index >= n_changes)
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallBadList);
            // The first face whose change record fails to convert stops the call, and its code is
            // returned as it is.
            if (int code =
                    EngineChangeOf(set.body, changes[index], set.shapes[i], engineChanges[i]))
                return code;
        }
        Apply apply;
        apply.body = set.body;
        // The store record supplies the body's neighbour information that the engine consults
        // while changing faces.
        const brennik::BodyRecord* record = brennik::store::FindBody(set.body);
        if (record == nullptr)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNotABody);
        const hxr::wired::RecordNeighbours neighbours(*record);
        // Each step of a drag is a change of the body's faces; what it hands on to the next step is
        // the drag's.
        const std::shared_ptr<hxr::engine::DragSteps> drag = hxr::wired::DragOf(set.body);
        // The shared pointer keeps the drag alive for the engine call even if EndDrags empties the
        // table meanwhile.
        return ApplyResult(apply,
                           hxr::engine::ChangeFaces(body, engineChanges, &neighbours, drag.get()),
                           tracking);
    });
}

int HXR_FACE_reorder_blends(int n_faces, const int* faces, int n_others, const int* others,
                            const HXR_FACE_reorder_blends_o_s* options,
                            HXR_ENTITY_track_r_s* tracking)
{
    ClearTracking(tracking);
    return RunCall(__func__, [&]() -> int {
        if (!VersionIs(options, 1))
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadOptions);
        // The first list fixes the body; the second list must then lie on that same body.
        EntitySet first;
        if (int code = ResolveFaces(n_faces, faces, first))
            return code;
        std::vector<TopoDS_Shape> second;
        // The other list must not be empty, even though ResolveFacesOfBody would accept zero
        // faces.
        if (n_others <= 0)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadList);
        if (int code = hxr::wired::ResolveFacesOfBody(first.body, n_others, others, second))
            return code;
        TopoDS_Shape body;
        hxr::wired::ResolveBody(first.body, body);
        Apply apply;
        apply.body = first.body;
        // Both face lists go to the engine, and the body's shape becomes the result.
        return ApplyResult(apply, hxr::engine::ReorderBlends(body, first.shapes, second), tracking);
    });
}

int HXR_FACE_replace_with_sheet(int n_faces, const int* faces, int sheet,
                                const HXR_FACE_replace_with_sheet_o_s* options,
                                HXR_ENTITY_track_r_s* tracking)
{
    ClearTracking(tracking);
    return RunCall(__func__, [&]() -> int {
        if (!VersionIs(options, 1))
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadOptions);
        EntitySet set;
        if (int code = ResolveFaces(n_faces, faces, set))
            return code;
        TopoDS_Shape body, sheetShape;
        hxr::wired::ResolveBody(set.body, body);
        // A sheet equal to the body is refused before the sheet is resolved.
        if (sheet == set.body)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallSelfAsOther);
        // The sheet must be a live body; its shape is read only after that check.
        if (int code = hxr::wired::ResolveBody(sheet, sheetShape))
            return code;
        Apply apply;
        apply.body = set.body;
        // Faces sewn in from the sheet are reported as derived from the sheet's faces.
        apply.otherSources = {sheet};
        // The body keeps its identity, and the sheet is listed as a source so derived faces are
        // tracked back to it.
        return ApplyResult(apply, hxr::engine::ReplaceFacesWithSheet(body, set.shapes, sheetShape),
                           tracking);
    });
}
