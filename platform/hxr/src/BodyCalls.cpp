// The body operations on the kernel layer's bodies: paste, hollow, rejoin, disjoin and the
// paste-tool test.
#include "BodyStore.h"
#include "BodyWiring.h"
#include "ShellData.h"
#include "engine/BlendOps.h"
#include "engine/BodyHollow.h"
#include "engine/BodyLumps.h"
#include "engine/BodyPaste.h"
#include "engine/ShapeChecks.h"
#include "hxr.h"

#include <BRepCheck_Analyzer.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cmath>
#include <set>
#include <string>

using hxr::wired::Apply;
using hxr::wired::ApplyResult;
using hxr::wired::ClearTracking;
using hxr::wired::ResolveBody;
using hxr::wired::RunCall;

namespace {

// A body that a paste can unite with or remove from a target: a valid solid of positive volume.
bool IsSolidTool(const TopoDS_Shape& shape)
{
    // The checks run from cheap to costly: the && stops early, so the full validity check runs
    // only on a shape with a solid and positive volume.
    return hxr::engine::CountOf(shape, TopAbs_SOLID) > 0 && hxr::engine::VolumeOf(shape) > 0.0 &&
           BRepCheck_Analyzer(shape).IsValid();
}

// Faces given with per-face values, resolved in the body.
int ResolveFaceValues(int body, int n, const int* faces, const double* values,
                      std::vector<std::pair<TopoDS_Shape, double>>& out)
{
    // The values array may be null only when the list is empty.
    if (n > 0 && values == nullptr)
        return hxr::wired::Refuse(HXR_ERROR_bad_argument, hxr::engine::Reason::ReasonCallBadList);
    std::vector<TopoDS_Shape> shapes;
    // Any tag that is not a face of this body fails the whole list before a single value is
    // checked.
    if (int code = hxr::wired::ResolveFacesOfBody(body, n, faces, shapes))
        return code;
    for (int i = 0; i < n; ++i) {
        // Each value must be finite and not negative. Zero passes, and NaN fails the finiteness
        // test.
        if (!std::isfinite(values[i]) || values[i] < 0.0)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadValue);
        // A face is paired with the value at the same position.
        out.emplace_back(shapes[i], values[i]);
    }
    return HXR_ERROR_none;
}

// An entity that changes body but not shape: each face, edge and vertex of the shape is
// its own counterpart, which is how the wiring carries its data into the other body.
void DeriveFromItself(const TopoDS_Shape& shape, std::vector<hxr::engine::DerivedEntity>& out)
{
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape subs;
        TopExp::MapShapes(shape, type, subs);
        // The indexed maps count from 1, so the loop runs 1..Extent.
        for (int i = 1; i <= subs.Extent(); ++i)
            out.push_back({subs(i), subs(i)});
    }
}

}  // namespace

int HXR_BODY_paste(int target, int tool, int transform, const HXR_BODY_paste_o_s* options,
                   HXR_ENTITY_track_r_s* tracking)
{
    // Tracking is cleared before RunCall, so it reads empty after any failure, even an injected
    // one that stops the call before the lambda runs.
    ClearTracking(tracking);
    return RunCall(__func__, [&]() -> int {
        // Null options mean the defaults: the default paste type and reblend on. A record of any
        // version other than 4 is refused.
        if (options != nullptr && options->version != 4)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadOptions);
        const int type = options != nullptr ? options->paste_type : HXR_PASTE_default;
        if (type != HXR_PASTE_default && type != HXR_PASTE_add && type != HXR_PASTE_subtract)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadSetting);
        const int reblend = options != nullptr ? options->reblend : HXR_PASTE_reblend;
        if (reblend != HXR_PASTE_reblend && reblend != HXR_PASTE_no_reblend)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadSetting);
        // The same tag as target and tool is refused before either is resolved.
        if (target == tool)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallSelfAsOther);
        TopoDS_Shape targetShape, toolShape;
        if (int code = ResolveBody(target, targetShape))
            return code;
        if (int code = ResolveBody(tool, toolShape))
            return code;
        // Only the tool must pass the solid test; the target is only resolved.
        if (!IsSolidTool(toolShape))
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallToolNotSolid);
        gp_Trsf placement;
        // Transform 0 means no placement: PasteBody then gets a null pointer, and the identity
        // placement is not used.
        if (transform != 0) {
            if (int code = hxr::wired::ResolveTransform(transform, placement))
                return code;
        }
        // Only subtract differs; the default paste type maps to add.
        const auto pasteType = type == HXR_PASTE_subtract
                                   ? hxr::engine::PasteType::PasteTypeSubtract
                                   : hxr::engine::PasteType::PasteTypeAdd;
        const hxr::engine::Result result = hxr::engine::PasteBody(
            targetShape, toolShape, pasteType, transform != 0 ? &placement : nullptr,
            reblend == HXR_PASTE_reblend);
        // The tool is the other source. adoptFromSources moves its groups and attributes onto the
        // target's entities that the history derives from the tool's. sourcesGo stays unset here,
        // which it is not for rejoin.
        Apply apply;
        apply.body = target;
        apply.otherSources = {tool};
        apply.adoptFromSources = true;
        return ApplyResult(apply, result, tracking);
    });
}

int HXR_BODY_hollow(int body, double outward, double inward, double tolerance,
                    const HXR_BODY_hollow_o_s* options, HXR_ENTITY_track_r_s* tracking)
{
    ClearTracking(tracking);
    return RunCall(__func__, [&]() -> int {
        // The hollow options record must be version 1.
        if (options != nullptr && options->version != 1)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadOptions);
        // Both distances must be finite and not negative, with a positive sum: outward 0 with
        // inward 2 passes, both 0 fails. The negated test also refuses a NaN tolerance.
        if (!std::isfinite(outward) || !std::isfinite(inward) || outward < 0.0 || inward < 0.0 ||
            outward + inward <= 0.0 || !(tolerance >= 0.0))
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadValue);
        TopoDS_Shape shape;
        if (int code = ResolveBody(body, shape))
            return code;
        hxr::engine::HollowOptions hollow;
        hollow.outward = outward;
        hollow.inward = inward;
        // Tolerance 0 leaves the HollowOptions default in place.
        if (tolerance > 0.0)
            hollow.tolerance = tolerance;
        if (options != nullptr) {
            // Null options skip every face list; each list may be empty.
            if (int code = hxr::wired::ResolveFacesOfBody(
                    body, options->n_pierce_faces, options->pierce_faces, hollow.pierceFaces))
                return code;
            if (int code =
                    ResolveFaceValues(body, options->n_offset_out_faces, options->offset_out_faces,
                                      options->offset_out_values, hollow.offsetOutFaces))
                return code;
            if (int code =
                    ResolveFaceValues(body, options->n_offset_in_faces, options->offset_in_faces,
                                      options->offset_in_values, hollow.offsetInFaces))
                return code;
            // A record left zero-filled asks for no local faces, as HXR_LOCAL_FACES_none does.
            if (options->local_face_type == HXR_LOCAL_FACES_add) {
                hollow.localType = hxr::engine::LocalFaces::Add;
            } else if (options->local_face_type == HXR_LOCAL_FACES_exclude) {
                hollow.localType = hxr::engine::LocalFaces::Exclude;
            } else if (options->local_face_type != HXR_LOCAL_FACES_none &&
                       options->local_face_type != 0) {
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallBadSetting);
            }
            // Once add or exclude is chosen, at least one local face is required. With no type,
            // the local face list is not read at all.
            if (hollow.localType != hxr::engine::LocalFaces::None) {
                if (options->n_local_faces <= 0)
                    return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                              hxr::engine::Reason::ReasonCallBadList);
                if (int code = hxr::wired::ResolveFacesOfBody(
                        body, options->n_local_faces, options->local_faces, hollow.localFaces))
                    return code;
            }
        }
        const hxr::engine::Result result = hxr::engine::HollowBody(shape, hollow);
        Apply apply;
        apply.body = body;
        // The shell pairs are recorded only after the body has taken the new shape, since TagOf
        // finds the result's faces in the updated body.
        if (int code = ApplyResult(apply, result, tracking))
            return code;
        // The walls the hollow made: each face and its partner across the wall, by tag.
        std::vector<hxr::wired::ShellPair> pairs;
        // A pair where either face has no tag in the body is dropped without error.
        for (const auto& pair : result.shellPartners) {
            const int side = brennik::store::TagOf(body, pair.side);
            const int partner = brennik::store::TagOf(body, pair.partner);
            if (side != 0 && partner != 0)
                pairs.push_back({side, partner, pair.thickness});
        }
        // This runs even with an empty list of pairs.
        hxr::wired::RecordShellPairs(body, pairs);
        return HXR_ERROR_none;
    });
}

int HXR_BODY_rejoin(int n_bodies, const int* bodies, int* body)
{
    // The output is zeroed first, so every failure leaves 0 in it.
    if (body != nullptr)
        *body = 0;
    return RunCall(__func__, [&]() -> int {
        if (body == nullptr || n_bodies <= 0 || bodies == nullptr)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadArgument);
        std::vector<TopoDS_Shape> shapes;
        std::set<int> seen;
        // The partition of the first body is the one all the others must share. It is 0 when the
        // first tag has no partition; the loop's ResolveBody then judges whether that tag is a
        // body.
        const int partition = brennik::Locate(bodies[0]).partition != nullptr
                                  ? brennik::Locate(bodies[0]).partition->tag
                                  : 0;
        // Each tag is resolved before the duplicate check, so a non-body fails as not a body even
        // when it is repeated.
        for (int i = 0; i < n_bodies; ++i) {
            TopoDS_Shape shape;
            if (int code = ResolveBody(bodies[i], shape))
                return code;
            // The set catches a body named twice: {5, 7, 5} fails at the third entry.
            if (!seen.insert(bodies[i]).second)
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallNamedTwice);
            if (brennik::Locate(bodies[i]).partition->tag != partition)
                return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                          hxr::engine::Reason::ReasonCallOtherPartition);
            shapes.push_back(shape);
        }
        // The other bodies' entities are their own counterparts in the joined body: their
        // attributes and groups move there, so deleting those bodies reports nothing as lost.
        hxr::engine::Result result = hxr::engine::RejoinBodies(shapes);
        // Self-derivations are added only to a successful result; a failed one goes to ApplyResult
        // as it is, which reports it.
        if (result.ok) {
            for (size_t i = 1; i < shapes.size(); ++i)
                DeriveFromItself(shapes[i], result.history.derived);
        }
        Apply apply;
        // The first body is the target and keeps its tag. The others are sources whose data is
        // adopted, with sourcesGo set.
        apply.body = bodies[0];
        apply.otherSources.assign(bodies + 1, bodies + n_bodies);
        apply.adoptFromSources = true;
        apply.sourcesGo = true;
        // A null tracking pointer means no track records are handed out.
        if (int code = ApplyResult(apply, result, nullptr))
            return code;
        // The first body holds every lump now; the others are gone.
        if (n_bodies > 1)
            BQ_ENTITY_delete(n_bodies - 1, bodies + 1);
        *body = bodies[0];
        // The joined body is the first one given, and its tag is unchanged.
        return HXR_ERROR_none;
    });
}

int HXR_BODY_disjoin(int body, const char*, int* n_bodies, int** bodies)
{
    // Both outputs are zeroed before the checks, so a failure leaves no count and no list.
    if (n_bodies != nullptr)
        *n_bodies = 0;
    if (bodies != nullptr)
        *bodies = nullptr;
    return RunCall(__func__, [&]() -> int {
        if (n_bodies == nullptr || bodies == nullptr)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNoOutput);
        TopoDS_Shape shape;
        if (int code = ResolveBody(body, shape))
            return code;
        hxr::engine::Result result = hxr::engine::DisjoinBody(shape);
        // The body keeps its first lump; each other lump becomes a body of the same partition.
        // The entities of the other lumps move with them: each is its own counterpart in the new
        // body, so its attributes and groups follow it there instead of being deleted.
        if (result.ok) {
            // On success the first piece becomes the body's shape. The engine's history is
            // replaced by one that holds only the self-derivations of the other lumps, so the
            // first lump's entities are not seen as changed.
            result.shape = result.pieces.front();
            result.history = hxr::engine::History{};
            for (size_t i = 1; i < result.pieces.size(); ++i)
                DeriveFromItself(result.pieces[i], result.history.derived);
        }
        Apply apply;
        apply.body = body;
        // Pieces from index 1 become new bodies in the body's partition. Move carries the data of
        // their entities, and CreateBody is passed the body so that they keep their identifiers.
        apply.piecesFrom = 1;
        apply.carryIntoPieces = Apply::Carry::Move;
        std::vector<int> made;
        if (int code = ApplyResult(apply, result, nullptr, &made))
            return code;
        // The original body comes first and then the new bodies in piece order: three lumps give
        // {body, p1, p2}, and one lump gives {body} alone.
        made.insert(made.begin(), body);
        *n_bodies = static_cast<int>(made.size());
        *bodies = hxr::wired::HandOut(made);
        return HXR_ERROR_none;
    });
}

int HXR_BODY_is_paste_tool(int body, const HXR_BODY_is_paste_tool_o_s* options, bool* is_tool)
{
    if (is_tool != nullptr)
        *is_tool = false;
    return RunCall(__func__, [&]() -> int {
        // A null output or an options record of a version other than 1 is refused.
        if (is_tool == nullptr || (options != nullptr && options->version != 1))
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadArgument);
        TopoDS_Shape shape;
        if (int code = ResolveBody(body, shape))
            return code;
        *is_tool = IsSolidTool(shape);
        return HXR_ERROR_none;
    });
}
