// Single kernel calls that the layers above make through the facade.
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"

#include <brennik.h>
#include <hxr.h>

namespace QEL {

namespace {

// A null out skips the copy, which lets ReadEllipseForm and MeasureRange take optional outputs.
void StoreVector(Position* out, const BQ_VECTOR_t& v)
{
    if (out)
        *out = Position(v.coord[0], v.coord[1], v.coord[2]);
}

}  // namespace

int GetEntityClassOrZero(int tag)
{
    int classCode = 0;
    // Tags that are not positive are never sent to the kernel; they, and any failed ask, give 0.
    return tag > 0 && BQ_ENTITY_ask_class(tag, &classCode) == BQ_ERROR_no_errors ? classCode : 0;
}

int GetTopologyGeometryOfClass(int entity, int entityClass)
{
    int geometry = 0;
    int status = BQ_ERROR_no_errors;
    // Only vertex, edge and face are asked. Any other class leaves status at no errors and
    // geometry at 0, so the result is 0 just as for a failure.
    if (entityClass == KernelClassVertex)
        status = BQ_VERTEX_ask_point(entity, &geometry);
    else if (entityClass == KernelClassEdge)
        status = BQ_EDGE_ask_curve(entity, &geometry);
    else if (entityClass == KernelClassFace)
        status = BQ_FACE_ask_surf(entity, &geometry);
    return status == BQ_ERROR_no_errors ? geometry : 0;
}

bool ReadEllipseForm(int ellipse, Position* location, Position* axis, Position* reference,
                     double* majorRadius, double* minorRadius)
{
    BQ_ELLIPSE_sf_t sf;
    if (BQ_ELLIPSE_ask(ellipse, &sf) != BQ_ERROR_no_errors)
        return false;
    StoreVector(location, sf.basis_set.location);
    StoreVector(axis, sf.basis_set.axis);
    StoreVector(reference, sf.basis_set.ref_direction);
    // Each output may be null. R1 is taken as the major radius and R2 as the minor.
    if (majorRadius)
        *majorRadius = sf.R1;
    if (minorRadius)
        *minorRadius = sf.R2;
    return true;
}

bool GetSurfaceParameters(int surface, double uRange[2], bool* uPeriodic, double vRange[2],
                          bool* vPeriodic)
{
    BQ_PARAM_sf_t params[2];
    if (BQ_SURF_ask_params(surface, params) != BQ_ERROR_no_errors)
        return false;
    // Unlike ReadEllipseForm, every output here must be non-null. Index 0 of params fills the u
    // outputs and index 1 the v outputs.
    for (int i = 0; i < 2; ++i) {
        uRange[i] = params[0].range.value[i];
        vRange[i] = params[1].range.value[i];
    }
    *uPeriodic = params[0].periodic == BQ_PARAM_periodic_yes;
    *vPeriodic = params[1].periodic == BQ_PARAM_periodic_yes;
    return true;
}

bool EvaluateSurface(int surface, double u, double v, double vectors[6][3])
{
    BQ_VECTOR_t out[6];
    const BQ_UV_t uv = {{u, v}};
    if (BQ_SURF_eval(surface, uv, 2, 2, true, out) != BQ_ERROR_no_errors)
        return false;
    // The kernel's six result vectors are copied in order, so vectors keeps the kernel's layout.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j)
            vectors[i][j] = out[i].coord[j];
    return true;
}

void DeleteSurfaceIfUnused(int surface)
{
    KernelArray<int> faces;
    // The surface is deleted only when the kernel lists no face for it; a failed ask keeps it.
    if (BQ_SURF_ask_faces(surface, faces.Count(), faces.Slot()) == BQ_ERROR_no_errors &&
        faces.Size() == 0)
        BQ_ENTITY_delete(1, &surface);
}

int OffsetFaceSurface(int face, double distance, int* copy, int* offset)
{
    int surface = 0;
    bool agrees = true;
    // Any kernel error returns at once with its code, and copy and offset keep whatever the kernel
    // wrote up to then.
    if (int error = BQ_FACE_ask_oriented_surf(face, &surface, &agrees))
        return error;
    // The distance is flipped when the face runs against its surface. For example, 2.0 on a
    // reversed face offsets the surface by -2.0.
    const double d = agrees ? distance : -distance;
    if (int error = BQ_ENTITY_copy(surface, copy))
        return error;
    int error = BQ_SURF_offset(*copy, d, offset);
    // When the kernel reports the offset as equal to the copy, a second copy serves as the offset,
    // so copy and offset are separate entities.
    if (error == BQ_ERROR_offset_is_copy) {
        error = BQ_ENTITY_copy(*copy, offset);
    } else if (error == BQ_ERROR_offset_failed) {
        BQ_OFFSET_sf_t sf;
        int underlying = 0;
        if (BQ_OFFSET_ask(*copy, &sf) != BQ_ERROR_no_errors)
            return error;
        error = BQ_ENTITY_copy(sf.underlying_surface, &underlying);
        if (!error)
            error = BQ_SURF_offset(underlying, sf.offset_distance + d, offset);
        // The temporary underlying copy is deleted whether or not the second offset worked.
        if (underlying)
            BQ_ENTITY_delete(1, &underlying);
    }
    return error;
}

int AttachIntAttribute(int entity, int definition, int value)
{
    int attribute = 0;
    // The attribute is created empty and then given one int in field 0; if either step fails, the
    // result is 0.
    if (BQ_ATTRIB_create_empty(entity, definition, &attribute) != BQ_ERROR_no_errors ||
        attribute == 0)
        return 0;
    return BQ_ATTRIB_set_ints(attribute, 0, 1, &value) == BQ_ERROR_no_errors ? attribute : 0;
}

bool IsKernelCheckingArguments()
{
    // The ask's error is ignored, so checking reads false when the kernel writes nothing.
    bool checking = false;
    BQ_SESSION_ask_check_arguments(&checking);
    return checking;
}

void SetKernelArgumentChecking(bool check) { BQ_SESSION_set_check_arguments(check); }

bool HasKernelSession()
{
    // Precision is asked only as a probe: a call that succeeds shows that a session exists.
    double precision = 0.0;
    return BQ_SESSION_ask_precision(&precision) == BQ_ERROR_no_errors;
}

bool IsKernelRollbackOn()
{
    // on starts true, but it is used only when the call succeeds, so a failure reads as off.
    bool on = true;
    return BQ_SESSION_is_rollback_on(&on) == BQ_ERROR_no_errors && on;
}

void GetKernelVersions(int kernel[3], int addOn[3])
{
    // Each array takes three numbers from its call, and neither call's error is checked.
    BQ_SESSION_ask_kernel_version(&kernel[0], &kernel[1], &kernel[2]);
    HXR_SESSION_ask_version(&addOn[0], &addOn[1], &addOn[2]);
}

int CreateApplicationItem(void* object)
{
    int item = 0;
    return BQ_APPITEM_create(object, &item) == BQ_ERROR_no_errors ? item : 0;
}

void CreateApplicationItems(int count, void* const* objects, int* tags)
{
    int from = 0;
    // Two or more objects go in one batch call, while a single object goes straight to the
    // one-by-one loop.
    if (count > 1) {
        if (BQ_APPITEM_create_many(count, objects, tags) == BQ_ERROR_no_errors)
            return;
        // What refuses the whole call (an abort or failure armed for the next call, no session)
        // is what the first of as many single calls would have met: that one is refused, and
        // the rest are made one by one as they would have been.
        tags[from++] = 0;
    }
    // After a refused batch, i starts at 1 with tags[0] already 0. For example, three objects give
    // {0, t1, t2} when both single calls succeed.
    for (int i = from; i < count; ++i)
        tags[i] = CreateApplicationItem(objects[i]);
}

void* GetApplicationItemObject(int tag)
{
    bool isItem = false;
    // Only a tag the kernel confirms as an application item is asked for its object; anything else
    // gives null.
    if (BQ_APPITEM_is(tag, &isItem) != BQ_ERROR_no_errors || !isItem)
        return nullptr;
    void* pointer = nullptr;
    if (BQ_APPITEM_ask(tag, &pointer) != BQ_ERROR_no_errors)
        return nullptr;
    return pointer;
}

void DeleteApplicationItem(int tag) { BQ_APPITEM_delete(1, &tag); }

void DeleteApplicationItems(const std::vector<int>& tags)
{
    // One kernel call for all; one by one only when that call refuses one of them.
    if (tags.empty() ||
        BQ_APPITEM_delete(static_cast<int>(tags.size()), tags.data()) == BQ_ERROR_no_errors)
        return;
    // Each tag is deleted on its own, so a tag the kernel refuses does not stop the others.
    for (int tag : tags)
        DeleteApplicationItem(tag);
}

bool IsLiveEntity(int tag)
{
    bool alive = false;
    // Tag 0 is never sent to the kernel.
    return tag != 0 && BQ_ENTITY_is(tag, &alive) == BQ_ERROR_no_errors && alive;
}

int FindAttributeDefinition(const char* name)
{
    int definition = 0;
    // A null name gives 0 without a kernel call.
    if (!name || BQ_ATTDEF_find(name, &definition) != BQ_ERROR_no_errors)
        return 0;
    return definition;
}

int FindOrCreateAttributeDefinition(const char* name, const std::vector<int>& ownerClasses,
                                    KernelFieldType fieldType, const char* fieldName)
{
    // A definition that is found is reused as it is, even if its owner classes or field differ
    // from those passed here.
    int definition = FindAttributeDefinition(name);
    if (definition != 0)
        return definition;
    // Exactly one field is defined, named fieldName. Any fieldType other than KernelFieldInt gives
    // a pointer field.
    const int fieldTypes[] = {fieldType == KernelFieldInt ? BQ_FIELD_type_int
                                                          : BQ_FIELD_type_pointer};
    const char* const fieldNames[] = {fieldName};
    const BQ_ATTDEF_sf_t form = {name,
                                 BQ_ATTDEF_class_normal,
                                 static_cast<int>(ownerClasses.size()),
                                 ownerClasses.data(),
                                 1,
                                 fieldTypes,
                                 fieldNames};
    if (BQ_ATTDEF_create_2(&form, &definition) != BQ_ERROR_no_errors)
        return 0;
    return definition;
}

namespace {

// The limit starts at 10 and grows by 10 over at most 3 tries, so the largest page asked for is 30
// reports.
const int s_firstReportLimit = 10;
const int s_reportLimitStep = 10;
const int s_compareTries = 3;

bool IsToleratedReport(int code)
{
    // Differences only in identifiers or attributes are tolerated.
    return code == BQ_DEBUG_report_identifier || code == BQ_DEBUG_report_attributes;
}

}  // namespace

// Reports stop at a limit, so a full page of tolerated ones may hide another kind behind it:
// the limit then grows and the kernel is asked again. A kernel error means the bodies differ.
bool AreBodiesEqual(int body, int otherBody)
{
    // Every comparison is switched on, so any difference produces a report.
    BQ_DEBUG_BODY_compare_o_t options{};
    options.o_t_version = 1;
    options.compare_body_type = options.compare_counts = options.compare_faces = true;
    options.compare_edges = options.compare_vertices = options.compare_geometry = true;
    options.compare_face_senses = options.compare_identifiers = options.compare_attributes = true;
    bool equal = false;
    for (int attempt = 0, limit = s_firstReportLimit; attempt < s_compareTries;
         ++attempt, limit += s_reportLimitStep) {
        options.max_reports = limit;
        BQ_DEBUG_BODY_compare_r_t results{};
        equal = BQ_DEBUG_BODY_compare(body, otherBody, &options, &results) == BQ_ERROR_no_errors;
        bool full = false;
        if (equal && (results.topology_result != BQ_DEBUG_topology_same ||
                      results.geometry_result != BQ_DEBUG_geometry_same)) {
            // A result that is not "same" but has no reports counts as unequal, because nothing
            // tolerated explains it.
            equal = results.n_reports > 0;
            for (int i = 0; equal && i < results.n_reports; ++i)
                equal = IsToleratedReport(results.reports[i].code);
            // A page exactly at the limit may hide more reports. For example, 10 tolerated reports
            // at limit 10 lead to a retry at 20, and 15 at limit 20 end the loop as equal.
            full = results.n_reports == limit;
        }
        // Results are freed on each try before the loop can break.
        BQ_DEBUG_BODY_compare_r_f(&results);
        if (!equal || !full)
            break;
    }
    return equal;
}

bool TransmitPartToBytes(int part, const std::vector<int>& leftOutDefinitions,
                         std::vector<unsigned char>& bytes)
{
    // A local copy gives the options a non-const pointer while leaving the caller's list
    // untouched.
    std::vector<int> definitions(leftOutDefinitions);
    BQ_PART_transmit_o_t options{3, BQ_PART_format_binary, true, 0, nullptr};
    options.n_left_out_attdefs = static_cast<int>(definitions.size());
    options.left_out_attdefs = definitions.data();
    BQ_MEMORY_block_t* blocks = nullptr;
    const bool sent = BQ_PART_transmit_b(1, &part, &options, &blocks) == BQ_ERROR_no_errors;
    // The blocks form a linked list that is appended to bytes in order; bytes is extended, not
    // cleared.
    for (const BQ_MEMORY_block_t* block = blocks; sent && block; block = block->next)
        bytes.insert(bytes.end(), block->bytes, block->bytes + block->n_bytes);
    // The block list is freed whether or not the transmit worked.
    BQ_MEMORY_block_f(blocks);
    return sent;
}

bool ReceivePartsFromTextFile(const char* path, std::vector<int>* parts)
{
    const BQ_PART_receive_o_t options{1, BQ_PART_format_text, true};
    KernelArray<int> received;
    if (BQ_PART_receive(path, &options, received.Count(), received.Slot()) != BQ_ERROR_no_errors)
        return false;
    received.AppendTo(*parts);
    return true;
}

bool ReceivePartsFromBytes(const unsigned char* bytes, size_t size, std::vector<int>* parts)
{
    // The caller's bytes are wrapped in a single block without copying. const_cast only satisfies
    // the block's field type.
    BQ_MEMORY_block_t block{size, const_cast<char*>(reinterpret_cast<const char*>(bytes)), nullptr};
    const BQ_PART_receive_o_t options{1, BQ_PART_format_binary, true};
    KernelArray<int> received;
    if (BQ_PART_receive_b(&block, &options, received.Count(), received.Slot()) !=
        BQ_ERROR_no_errors)
        return false;
    received.AppendTo(*parts);
    return true;
}

int MakePartitionMark(int partition)
{
    int mark = 0;
    // 0 means no mark was made.
    return BQ_PARTITION_make_pmark(partition, &mark) == BQ_ERROR_no_errors ? mark : 0;
}

bool AskPartitionMark(int partition, int* mark, bool* atMark)
{
    return BQ_PARTITION_ask_pmark(partition, mark, atMark) == BQ_ERROR_no_errors;
}

bool ReadTrackRecord(const AddOnTrackRecord& record, TrackingDataType* type,
                     std::vector<int>* originals, std::vector<int>* products)
{
    // An unknown track code returns false and leaves type unset, but the originals and products
    // are still appended.
    bool known = true;
    switch (record.track) {
        case HXR_TRACK_delete:
            *type = TrackingDataTypeDelete;
            break;
        case HXR_TRACK_merge:
            *type = TrackingDataTypeMerge;
            break;
        case HXR_TRACK_create:
            *type = TrackingDataTypeCreate;
            break;
        case HXR_TRACK_split:
            *type = TrackingDataTypeSplit;
            break;
        case HXR_TRACK_derive:
            *type = TrackingDataTypeDerive;
            break;
        case HXR_TRACK_modify:
            *type = TrackingDataTypeModify;
            break;
        default:
            known = false;
            break;
    }
    // A null array is skipped whatever its count says.
    for (int i = 0; record.originals && i < record.n_originals; ++i)
        originals->push_back(record.originals[i]);
    for (int i = 0; record.products && i < record.n_products; ++i)
        products->push_back(record.products[i]);
    return known;
}

bool ReadTrackRecord(const KernelTrackRecord& record, TrackingDataType* type,
                     std::vector<int>* originals, std::vector<int>* products)
{
    // The kernel has no modify code of its own.
    bool known = true;
    // The mapping is the same as the add-on version but without modify. Outputs are appended to,
    // never cleared.
    switch (record.track) {
        case BQ_TOPOL_track_delete:
            *type = TrackingDataTypeDelete;
            break;
        case BQ_TOPOL_track_merge:
            *type = TrackingDataTypeMerge;
            break;
        case BQ_TOPOL_track_create:
            *type = TrackingDataTypeCreate;
            break;
        case BQ_TOPOL_track_split:
            *type = TrackingDataTypeSplit;
            break;
        case BQ_TOPOL_track_derive:
            *type = TrackingDataTypeDerive;
            break;
        default:
            known = false;
            break;
    }
    for (int i = 0; record.original_topols && i < record.n_original_topols; ++i)
        originals->push_back(record.original_topols[i]);
    for (int i = 0; record.product_topols && i < record.n_product_topols; ++i)
        products->push_back(record.product_topols[i]);
    return known;
}

// This getter and the list getters below it append only on success and otherwise leave the output
// untouched, except GetFaceVertexList.
bool GetBodyFaceList(int body, std::vector<int>* faces)
{
    KernelArray<int> found;
    if (BQ_BODY_ask_faces(body, found.Count(), found.Slot()) != BQ_ERROR_no_errors)
        return false;
    found.AppendTo(*faces);
    return true;
}

bool ReverseBodyOrientation(int body)
{
    return BQ_BODY_reverse_orientation(body) == BQ_ERROR_no_errors;
}

bool AskEntityIdentifier(int tag, int* identifier)
{
    return BQ_ENTITY_ask_identifier(tag, identifier) == BQ_ERROR_no_errors;
}

int CreateGroupFromEntity(int body, int groupClass, int entity)
{
    int group = 0;
    // This gives 0 on failure, while the add, remove and merge wrappers below return the kernel's
    // code.
    if (BQ_GROUP_create_from_entities(body, groupClass, 1, &entity, &group) != BQ_ERROR_no_errors)
        return 0;
    return group;
}

int AddGroupEntity(int group, int entity) { return BQ_GROUP_add_entities(group, 1, &entity); }

int RemoveGroupEntity(int group, int entity) { return BQ_GROUP_remove_entities(group, 1, &entity); }

int MergeGroupEntity(int group, int entity) { return BQ_GROUP_merge_entities(group, 1, &entity); }

int CreateEmptyAttribute(int owner, int definition)
{
    int attribute = 0;
    if (BQ_ATTRIB_create_empty(owner, definition, &attribute) != BQ_ERROR_no_errors)
        return 0;
    return attribute;
}

bool SetNamedPointers(int attribute, const char* fieldName, int count, void** pointers)
{
    return BQ_ATTRIB_set_named_pointers(attribute, fieldName, count, pointers) ==
           BQ_ERROR_no_errors;
}

bool AskNamedPointers(int attribute, const char* fieldName, std::vector<void*>* pointers)
{
    KernelArray<void*> found;
    if (BQ_ATTRIB_ask_named_pointers(attribute, fieldName, found.Count(), found.Slot()) !=
        BQ_ERROR_no_errors)
        return false;
    found.AppendTo(*pointers);
    return true;
}

bool AskSoleGroupMembers(const std::vector<int>& attributes, int definition, const char* fieldName,
                         std::vector<SoleGroupMember>* answers)
{
    // answers is cleared first, unlike the appending getters, so it holds only this call's
    // answers, or nothing on failure.
    answers->clear();
    // There is one answer slot per attribute, and the kernel fills them all in one batch.
    std::vector<BQ_ATTRIB_sole_member_r_t> found(attributes.size());
    if (BQ_ATTRIB_ask_sole_members(static_cast<int>(attributes.size()), attributes.data(),
                                   definition, fieldName, found.data()) != BQ_ERROR_no_errors)
        return false;
    answers->reserve(found.size());
    for (const BQ_ATTRIB_sole_member_r_t& answer : found)
        answers->push_back({answer.owner, answer.member, answer.first_pointer});
    return true;
}

void RemovePartGeometry(int part, int geometry)
{
    int removed = 0;
    // The removed count is not used, and the call's error is not checked.
    BQ_PART_remove_geoms(part, 1, &geometry, &removed);
}

bool GetFaceVertexList(int face, std::vector<int>* vertices)
{
    KernelArray<int> found;
    const bool answered =
        BQ_FACE_ask_vertices(face, found.Count(), found.Slot()) == BQ_ERROR_no_errors;
    // Here vertices are appended even when the ask failed, and the return value still reports the
    // failure.
    found.AppendTo(*vertices);
    return answered;
}

bool GetVertexFaceList(int vertex, std::vector<int>* faces)
{
    KernelArray<int> found;
    if (BQ_VERTEX_ask_faces(vertex, found.Count(), found.Slot()) != BQ_ERROR_no_errors)
        return false;
    found.AppendTo(*faces);
    return true;
}

bool GetEdgeVertexPair(int edge, int ends[2])
{
    return BQ_EDGE_ask_vertices(edge, ends) == BQ_ERROR_no_errors;
}

int CreateFreePoint(const Position& point)
{
    BQ_POINT_sf_t form{{{point.x, point.y, point.z}}};
    int created = 0;
    if (BQ_POINT_create(&form, &created) != BQ_ERROR_no_errors)
        return 0;
    return created;
}

bool MeasureRange(int from, int to, double* distance, Position* fromEnd)
{
    const BQ_TOPOL_range_o_t options{1, 0.0};
    BQ_range_r_t range{};
    if (BQ_TOPOL_range(from, to, &options, &range) != BQ_ERROR_no_errors ||
        range.result != BQ_range_result_found)
        return false;
    *distance = range.distance;
    // The end whose entity is not to is taken as the from end; if end[0] lies on to, end[1] is
    // used.
    const BQ_range_end_t& end = range.end[0].entity != to ? range.end[0] : range.end[1];
    StoreVector(fromEnd, end.vector);
    return true;
}

bool MeasureRangeFromPoint(int entity, const Position& point, double* distance)
{
    const BQ_TOPOL_range_o_t options{1, 0.0};
    BQ_range_r_t range{};
    BQ_VECTOR_t at{{point.x, point.y, point.z}};
    if (BQ_TOPOL_range_vector(entity, at, &options, &range) != BQ_ERROR_no_errors ||
        range.result != BQ_range_result_found)
        return false;
    *distance = range.distance;
    return true;
}

bool GetFirstAttributeInt(int entity, int definition, int* value)
{
    int attribute = 0;
    if (BQ_ENTITY_ask_first_attrib(entity, definition, &attribute) != BQ_ERROR_no_errors ||
        attribute == 0)
        return false;
    KernelArray<int> values;
    // The int ask's error is ignored, so an attribute with no ints still returns true with a value
    // of 0.
    BQ_ATTRIB_ask_ints(attribute, 0, values.Count(), values.Slot());
    *value = values.Size() > 0 ? values[0] : 0;
    return true;
}

void DeleteFaceAttributes(int part, int definition)
{
    const BQ_PART_delete_attribs_o_t options{1, BQ_CLASS_face};
    // Only face attributes of this definition are deleted across the part.
    BQ_PART_delete_attribs(part, 1, &definition, &options);
}

void MovePartGeometries(int from, int to, const std::vector<int>& geometries)
{
    int removed = 0;
    // The geometries are removed from the from part before being added to the to part, and neither
    // result is checked.
    BQ_PART_remove_geoms(from, static_cast<int>(geometries.size()), geometries.data(), &removed);
    BQ_PART_add_geoms(to, static_cast<int>(geometries.size()), geometries.data());
}

void GetVertexOrientedEdges(int vertex, std::vector<int>* edges)
{
    KernelArray<int> found;
    bool* startsHere = nullptr;
    if (BQ_VERTEX_ask_oriented_edges(vertex, found.Count(), found.Slot(), &startsHere) ==
        BQ_ERROR_no_errors)
        found.AppendTo(*edges);
    // startsHere, the kernel's per-edge orientation list, is not kept and is freed either way.
    BQ_MEMORY_free(startsHere);
}

int GetBodyOfEdge(int edge)
{
    int body = 0;
    // 0 for failure.
    return BQ_EDGE_ask_body(edge, &body) == BQ_ERROR_no_errors ? body : 0;
}

bool GetBodyVertexList(int body, std::vector<int>* vertices)
{
    KernelArray<int> found;
    if (BQ_BODY_ask_vertices(body, found.Count(), found.Slot()) != BQ_ERROR_no_errors)
        return false;
    found.AppendTo(*vertices);
    return true;
}

bool FindPartEntity(int part, int classCode, int identifier, int* entity)
{
    return BQ_PART_find_entity_by_ident(part, classCode, identifier, entity) == BQ_ERROR_no_errors;
}

}  // namespace QEL
