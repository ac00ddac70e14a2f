#pragma once
// The kernel's and the add-on's call records under the toolkit's own names. Only the kernel
// facade and the Model wrappers see the records' definitions (and the platform headers); every
// other folder names a record through these aliases and holds one through KernelRecord, so
// that it can pass records along without reading or filling their fields.

#include "core/frame/QelExport.h"

struct BQ_BODY_make_section_o_t;
struct BQ_BODY_make_section_r_t;
struct BQ_BODY_transform_o_t;
struct BQ_GEOM_transform_o_t;
struct BQ_TOPOL_track_r_t;
struct BQ_TOPOL_track_record_r_t;
struct HXR_BODY_extract_relations_o_s;
struct HXR_BODY_hollow_o_s;
struct HXR_BODY_is_paste_tool_o_s;
struct HXR_BODY_paste_o_s;
struct HXR_BODY_restore_relations_o_s;
struct HXR_ENTITY_track_r_s;
struct HXR_ENTITY_track_record_r_s;
struct HXR_FACE_change_o_s;
struct HXR_FACE_change_offset_o_s;
struct HXR_FACE_change_reblend_o_s;
struct HXR_FACE_change_s;
struct HXR_FACE_change_surface_o_s;
struct HXR_FACE_change_taper_o_s;
struct HXR_FACE_change_transform_o_s;
struct HXR_FACE_copy_o_s;
struct HXR_FACE_cut_o_s;
struct HXR_FACE_delete_o_s;
struct HXR_FACE_remove_shell_relns_o_s;
struct HXR_FACE_reorder_blends_o_s;
struct HXR_FACE_replace_with_sheet_o_s;
struct HXR_PART_find_feats_o_s;
struct HXR_TOPOL_make_feat_o_s;

namespace QEL {

// Kernel records.
using BodyMakeSectionOptions = ::BQ_BODY_make_section_o_t;
using BodyMakeSectionResults = ::BQ_BODY_make_section_r_t;
using BodyTransformOptions = ::BQ_BODY_transform_o_t;
using GeomTransformOptions = ::BQ_GEOM_transform_o_t;
using KernelTrackResults = ::BQ_TOPOL_track_r_t;
using KernelTrackRecord = ::BQ_TOPOL_track_record_r_t;

// Add-on records.
using ExtractRelationsBlock = ::HXR_BODY_extract_relations_o_s;
using HollowBlock = ::HXR_BODY_hollow_o_s;
using IsPasteToolBlock = ::HXR_BODY_is_paste_tool_o_s;
using PasteBlock = ::HXR_BODY_paste_o_s;
using RestoreRelationsBlock = ::HXR_BODY_restore_relations_o_s;
using AddOnTrackResults = ::HXR_ENTITY_track_r_s;
using AddOnTrackRecord = ::HXR_ENTITY_track_record_r_s;
using FaceChangeBlock = ::HXR_FACE_change_o_s;
using OffsetChangeBlock = ::HXR_FACE_change_offset_o_s;
using ReblendChangeBlock = ::HXR_FACE_change_reblend_o_s;
using FaceChangeRecord = ::HXR_FACE_change_s;
using SurfaceChangeBlock = ::HXR_FACE_change_surface_o_s;
using TaperChangeBlock = ::HXR_FACE_change_taper_o_s;
using TransformChangeBlock = ::HXR_FACE_change_transform_o_s;
using CopyBlock = ::HXR_FACE_copy_o_s;
using CutBlock = ::HXR_FACE_cut_o_s;
using DeleteFacesBlock = ::HXR_FACE_delete_o_s;
using RemoveShellRelationsBlock = ::HXR_FACE_remove_shell_relns_o_s;
using ReorderBlendsBlock = ::HXR_FACE_reorder_blends_o_s;
using ReplaceWithSheetBlock = ::HXR_FACE_replace_with_sheet_o_s;
using FindFeaturesBlock = ::HXR_PART_find_feats_o_s;
using MakeFeatureBlock = ::HXR_TOPOL_make_feat_o_s;

// One record held by value where its definition is not visible. It starts as zero bytes and is
// copied and compared byte for byte, so that two records with the same settings are equal
// however the record is padded.
template <typename Record>
class QEL_API KernelRecord {
public:
    KernelRecord();
    KernelRecord(const KernelRecord& other);
    KernelRecord& operator=(const KernelRecord& other);
    ~KernelRecord();

    Record& Get() { return *m_record; }
    const Record& Get() const { return *m_record; }
    Record* operator->() { return m_record; }
    const Record* operator->() const { return m_record; }
    void CopyTo(Record& out) const;
    void CopyFrom(const Record& in);
    bool SameBytes(const KernelRecord& other) const;

private:
    Record* m_record;
};

// An offset change block as an offset edit starts: version 1, the rest zero.
QEL_API void StartOffsetChangeBlock(OffsetChangeBlock& block);

}  // namespace QEL
