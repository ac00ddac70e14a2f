/*
 * Puts a rebuilt feature's faces back into a body, or cuts them out of it. IsMappingOneToOne tests
 * whether a mapping pairs old faces with new ones without faces appearing or vanishing.
 * ChangeFacesToMappedFaces changes the faces in place from such a mapping, while
 * ReplaceFacesWithSheetBody swaps them for a sheet; both go through the Model wrappers and fill an
 * add-on tracking result. RetargetMappingThroughTracking can then move the mapping onto the faces
 * that result. CutFacesIntoSheet, MakeSheetOfFaces and DeleteFacesCapped go the other way, and
 * report source-to-sheet face pairs through a CutPairRecord callback.
 */
#include "model/transaction/FeatureFaceChanges.h"

#include "core/kernel/KernelFacade.h"
#include "core/maths/LinesAndPlanes.h"
#include "core/maths/Tolerance.h"
#include "core/maths/Xform.h"
#include "core/objects/Interaction.h"
#include "model/transaction/MappingData.h"
#include "model/transaction/Model.h"

#include <hxr.h>

#include <brennik.h>

#include <algorithm>
#include <cmath>

namespace QEL {

namespace {

bool IsLive(int tag)
{
    bool alive = false;
    // A tag of 0 is never live; any other tag counts only when the kernel answers without error
    // and reports it alive, so a stale tag gives false rather than an error.
    return tag != 0 && BQ_ENTITY_is(tag, &alive) == BQ_ERROR_no_errors && alive;
}

// Holds the location, axis and radius that RadiusScaleTransform compares between the old and new
// faces.
struct CylinderForm {
    Position location;
    Position axis;
    double radius = 0.0;
};

bool ReadCylinder(int face, CylinderForm& form)
{
    // Only the location, axis and radius slots are asked for, and the read counts only when the
    // geometry's class is a cylinder.
    return GetStandardGeometry(face, nullptr, nullptr, &form.location, &form.axis, &form.radius,
                               nullptr, nullptr) == BQ_CLASS_cyl;
}

// The scale transform that takes the old face's cylinder to the new one's radius, or 0 when the
// two are not coaxial cylinders of radii that differ.
int RadiusScaleTransform(int oldFace, int newFace)
{
    CylinderForm before, after;
    if (!ReadCylinder(oldFace, before) || !ReadCylinder(newFace, after))
        return 0;
    const double change = after.radius - before.radius;
    // The negated test also rejects a NaN change, and a change within the linear tolerance either
    // way counts as equal radii.
    if (!(std::fabs(change) > s_linearTolerance))
        return 0;
    const Vec p1(before.location.x, before.location.y, before.location.z);
    const Vec p2(after.location.x, after.location.y, after.location.z);
    const Dir d1(before.axis.x, before.axis.y, before.axis.z);
    const Dir d2(after.axis.x, after.axis.y, after.axis.z);
    // The location points need not match; only the two axis lines must coincide.
    if (!AreLinesCoincident(p1, d1, p2, d2))
        return 0;
    // The signed change goes in, so a shrinking cylinder gives a negative amount, and the caller
    // must delete the transform made.
    return CreateRadiusScaleTransform(oldFace, change);
}

}  // namespace

bool IsMappingOneToOne(MappingData* mapping)
{
    if (!mapping)
        return true;
    for (int i = 0; i < mapping->GetEntryCount(); ++i) {
        int oldTag = 0, newTag = 0;
        mapping->GetEntry(i, &oldTag, &newTag);
        // An entry is one-sided when either tag is 0, but it counts against the mapping only when
        // its other side is live; an entry whose other side is dead is ignored.
        if ((oldTag == 0 && IsLive(newTag)) || (newTag == 0 && IsLive(oldTag)))
            return false;
    }
    return true;
}

void TransformToolBody(int body, const Xform& transform)
{
    // The identity skips both the kernel call and the temporary transform entity.
    if (transform.IsIdentity())
        return;
    const int kernelTransform = transform.CreateKernelTransf();
    const BQ_BODY_transform_o_t options{1, true, false};
    TransformBody(body, kernelTransform, s_linearTolerance, &options);
    // The transform entity is deleted whatever the body transform returned.
    if (kernelTransform != 0)
        DeleteEntity(kernelTransform);
}

int ChangeFacesToMappedFaces(Interaction* interaction, std::vector<int>& faces,
                             MappingData* mapping, HXR_ENTITY_track_r_s* tracking)
{
    const int count = static_cast<int>(faces.size());
    // changes, indices and faces run in parallel, so face i goes with change i, and indices maps
    // each face to its own change.
    std::vector<HXR_FACE_change_s> changes(faces.size());
    std::vector<int> indices(faces.size());
    // Every scale transform made here is collected so that it is deleted on the early error return
    // as well as after the face change.
    std::vector<int> transforms;
    const HXR_FACE_change_transform_o_s transformOptions{2, {0, 0, 0}, HXR_STEP_FACE_off};
    const HXR_FACE_change_surface_o_s surfaceOptions{1, HXR_MERGE_no};
    for (int i = 0; i < count; ++i) {
        const int oldFace = faces[i];
        int newFace = 0;
        // Without a mapping, newFace stays 0 and every face takes the bad-argument return below.
        if (mapping)
            mapping->FindEntry(oldFace, &newFace);
        HXR_FACE_change_s& change = changes[i];
        // Reset so that the fields of the other change kind stay zero.
        change = HXR_FACE_change_s{};
        indices[i] = i;
        // For example, an old cylinder of radius 10 and a coaxial new one of radius 12 get a scale
        // of +2 instead of a swapped surface.
        if (const int scale = RadiusScaleTransform(oldFace, newFace)) {
            transforms.push_back(scale);
            change.change = HXR_CHANGE_transform;
            change.transform = scale;
            change.options = &transformOptions;
        } else {
            // A face with no counterpart has no surface to take; changing it to none would
            // hand the add-on a null surface.
            const int surface = newFace != 0 ? GetGeometryOfTopology(newFace) : 0;
            if (surface == 0) {
                // The first face without a surface refuses the whole call: transforms made for
                // earlier faces are freed, and no face is changed.
                DeleteEntities(transforms);
                return HXR_ERROR_bad_argument;
            }
            change.change = HXR_CHANGE_replace_surface;
            change.surface = surface;
            change.sense = CompareFaceSense(oldFace, newFace);
            change.options = &surfaceOptions;
        }
    }
    HXR_FACE_change_o_s options{};
    options.version = 1;
    options.first_flag = true;
    options.second_flag = true;
    options.option = HXR_CHANGE_OPTION_default;
    options.edges_use = HXR_EDGES_USE_attempt;
    // All faces go in one call, with the face count passed both as the number of faces and as the
    // number of changes, under the interaction's modelling tolerance.
    const int result =
        Model::FaceChange(interaction, count, faces.data(), indices.data(), count, changes.data(),
                          interaction->GetModellingTolerance(), &options, tracking, true, nullptr);
    DeleteEntities(transforms);
    return result;
}

int ReplaceFacesWithSheetBody(Interaction* interaction, std::vector<int>& faces, int sheet,
                              HXR_ENTITY_track_r_s* tracking)
{
    const HXR_FACE_replace_with_sheet_o_s options{
        1, 1e-6, HXR_CHANGE_OPTION_default, HXR_SHEET_OPTION_default, {0, 0, 0}};
    // Pass-through: the Model wrapper's result is returned unchanged.
    return Model::ReplaceFaceWithSheet(interaction, static_cast<int>(faces.size()), faces.data(),
                                       sheet, &options, tracking, true, nullptr);
}

void RetargetMappingThroughTracking(MappingData* mapping, const HXR_ENTITY_track_r_s& tracking)
{
    if (!mapping)
        return;
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const HXR_ENTITY_track_record_r_s& record = tracking.track_records[r];
        // Originals and products are paired by position, so a record with 3 originals and 1
        // product retargets only the first original.
        const int pairs = std::min(record.n_originals, record.n_products);
        for (int j = 0; j < pairs; ++j) {
            const int source = record.originals[j];
            // The entry count is reread on each pass because the list changes. A product added for
            // one record can match an original of a later record, so chains of records carry an
            // entry through.
            for (int i = 0; i < mapping->GetEntryCount(); ++i) {
                int oldTag = 0, newTag = 0;
                mapping->GetEntry(i, &oldTag, &newTag);
                if (newTag != source)
                    continue;
                mapping->RemoveEntry(i);
                mapping->AddEntry(oldTag, record.products[j]);
                // Stopping right after the change keeps the scan off a list it has just altered.
                break;
            }
        }
    }
}

int CutFacesIntoSheet(Interaction* interaction, const std::vector<int>& faces, int partition,
                      const CutPairRecord& pair, int* sheet)
{
    HXR_FACE_cut_o_s options{};
    options.version = 2;
    options.partition = partition;
    options.keep_faces = false;
    options.want_tracking = true;
    options.heal = HXR_CUT_HEAL_default;
    options.sheet_form = HXR_CUT_SHEET_connected;
    options.max_sheets = 1;
    HXR_ENTITY_track_r_s tracking{};
    // A mutable copy goes to the wrapper, leaving the caller's list untouched.
    std::vector<int> cut(faces);
    *sheet = 0;
    const int error =
        Model::FaceCutForProcedure(interaction, static_cast<int>(cut.size()), cut.data(), &options,
                                   sheet, &tracking, true, nullptr);
    // A sheet reported by a failed call is dropped, so pair never runs on failure.
    if (error != 0)
        *sheet = 0;
    if (*sheet != 0)
        for (int i = 0; i < tracking.n_track_records; ++i) {
            const HXR_ENTITY_track_record_r_s& record = tracking.track_records[i];
            // The add-on reports the sheet's faces as derived from the faces cut.
            if (record.track == HXR_TRACK_create || record.track == HXR_TRACK_derive)
                pair(record.n_originals, record.originals, record.n_products, record.products);
        }
    // Tracking is freed in every case once pair has run, so pair must not keep the arrays it was
    // given.
    HXR_ENTITY_track_r_f(&tracking);
    return error;
}

namespace {

// What a kernel call on faces hands back: its tracking and the bodies it names, freed when the
// scope ends. The one body, when there is exactly one, else 0.
struct KernelFacesResult {
    BQ_TOPOL_track_r_t tracking{};
    int nBodies = 0;
    int* bodies = nullptr;

    KernelFacesResult() = default;
    // Copies are refused because a copy would free the same tracking and body array twice.
    KernelFacesResult(const KernelFacesResult&) = delete;
    KernelFacesResult& operator=(const KernelFacesResult&) = delete;
    ~KernelFacesResult()
    {
        BQ_TOPOL_track_r_f(&tracking);
        BQ_MEMORY_free(bodies);
    }
    // With 0 bodies, or with several, the result counts as no body.
    int OnlyBody() const { return nBodies == 1 ? bodies[0] : 0; }
};

}  // namespace

int MakeSheetOfFaces(const std::vector<int>& faces, const CutPairRecord& pair)
{
    const BQ_FACE_make_sheet_o_t options{1, true};
    KernelFacesResult result;
    const int made =
        BQ_FACE_make_sheet_bodies(static_cast<int>(faces.size()), faces.data(), &options,
                                  &result.tracking, &result.nBodies, &result.bodies);
    // A kernel error and a result of several sheets both give 0; for example, two sheets made give
    // 0 and no pair calls.
    const int sheet = made == BQ_ERROR_no_errors ? result.OnlyBody() : 0;
    if (sheet != 0)
        for (int i = 0; i < result.tracking.n_track_records; ++i) {
            const BQ_TOPOL_track_record_r_t& record = result.tracking.track_records[i];
            // Only create records are passed on here, whereas CutFacesIntoSheet passes derive
            // records as well.
            if (record.track == BQ_TOPOL_track_create)
                pair(record.n_original_topols, record.original_topols, record.n_product_topols,
                     record.product_topols);
        }
    return sheet;
}

bool DeleteFacesCapped(const std::vector<int>& faces, int* body)
{
    const BQ_FACE_delete_o_t options{1, BQ_FACE_heal_cap, true, true};
    KernelFacesResult result;
    const int deleted = BQ_FACE_delete(static_cast<int>(faces.size()), faces.data(), &options,
                                       &result.tracking, &result.nBodies, &result.bodies);
    // *body is left as it was when the delete fails or leaves other than one body, so the caller
    // should set it first.
    if (deleted == BQ_ERROR_no_errors && result.OnlyBody() != 0)
        *body = result.OnlyBody();
    // Success ignores the body count, so the result is true with zero or many bodies.
    return deleted == BQ_ERROR_no_errors;
}

}  // namespace QEL
