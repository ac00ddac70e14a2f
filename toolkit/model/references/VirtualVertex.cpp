// Virtual vertices and the search for pivot points at the vertices of a face.
#include "model/references/VirtualVertex.h"

#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/maths/Position.h"
#include "core/maths/Xform.h"
#include "core/objects/EntityCasts.h"
#include "core/objects/EntityComparison.h"
#include "core/objects/Interaction.h"
#include "core/persist/ObjectReaders.h"
#include "core/persist/XMLIO.h"
#include "model/references/Reference.h"

#include <algorithm>
#include <set>

namespace QEL {

namespace {

// The distance below which two points count as the same. SolvePivotPoint uses it to accept a
// recorded vertex as the solved point, and the pivot searches use it to drop candidates that lie
// on the measured entity.
const double s_linearTolerance = 1e-8;

void SetPoint(PivotVertexData& data, const Vec& point)
{
    data.m_point[0] = point.x;
    data.m_point[1] = point.y;
    data.m_point[2] = point.z;
}

// Takes the vertex position from the location slot of the standard-geometry query; the other slots
// are not read.
Vec VertexPosition(int vertex)
{
    Position at;
    GetStandardGeometry(vertex, nullptr, nullptr, &at, nullptr, nullptr, nullptr, nullptr);
    return Vec(at.x, at.y, at.z);
}

// A face without vertices is treated as a failure just as a failed kernel call is, so callers
// never loop over an empty list.
std::vector<int> AskFaceVertices(int face, bool& ok)
{
    std::vector<int> out;
    ok = GetFaceVertexList(face, &out);
    ok = ok && !out.empty();
    return out;
}

// The caller's vector is replaced only on success; on failure it keeps what it held.
bool AskVertexFaces(int vertex, std::vector<int>& faces)
{
    std::vector<int> found;
    if (!GetVertexFaceList(vertex, &found))
        return false;
    faces = found;
    return true;
}

bool IsBlend(int face, double tolerance)
{
    return IdentifyBlendFace(face, tolerance, true, nullptr);
}

// A stable sort, so candidates at equal distances keep the order in which they were found. The
// sort covers the whole vector, including entries the caller put in before the search.
void SortFarthestFirst(std::vector<PivotVertexData>& out)
{
    std::stable_sort(out.begin(), out.end(),
                     [](const PivotVertexData& a, const PivotVertexData& b) {
                         return a.m_distance > b.m_distance;
                     });
}

}  // namespace

VirtualVertex::VirtualVertex(Interaction* interaction) : SavedObject(interaction)
{
    SetType(ObjectTypeVirtualVertex);
    if (interaction)
        RecordCreated();
}

// Null entries are kept in the defining list but not registered. The point's tag is cached in
// m_point so that Destroy can still delete the point after its reference has gone.
VirtualVertex::VirtualVertex(Interaction* interaction, std::vector<Reference*>& defining,
                             Reference* pointReference)
    : VirtualVertex(interaction)
{
    for (Reference* reference : defining) {
        m_definingReferences.push_back(reference);
        if (reference)
            reference->AddDependent(this);
    }
    m_pointReference = pointReference;
    if (pointReference) {
        pointReference->AddDependent(this);
        m_point = pointReference->GetEntityTag();
    }
}

VirtualVertex::~VirtualVertex() = default;

QEL_INSTALL_ENTITY_CASTS(VirtualVertex)
QEL_INSTALL_OBJECT_READER(VirtualVertex)

VirtualVertex* VirtualVertex::Create(Interaction* interaction, std::vector<Reference*>& defining,
                                     const double point[3])
{
    // An empty list also fails AreAllUninstanced, so every vertex made here has at least one
    // defining reference, and none of them is instanced.
    if (!interaction || !AreAllUninstanced(defining))
        return nullptr;
    PivotVertexData data;
    Vec seed(point[0], point[1], point[2]);
    // Only a virtual result goes on; a solve that lands on a real vertex makes no virtual vertex.
    if (!VirtualVertexFoundation::s_makeVirtualVertexData(defining, seed, &data) || !data.m_virtual)
        return nullptr;
    int kernelPoint = 0;
    // When every defining entity lies on one body, the point is made inside that body's part;
    // otherwise it is made as a free point.
    if (const int body = GetCommonBody(defining)) {
        kernelPoint = CreatePointInPart(Position(data.m_point), body);
    } else {
        kernelPoint = CreateFreePoint(Position(data.m_point));
    }
    if (kernelPoint == 0)
        return nullptr;
    Reference* pointReference = Reference::Create(interaction, kernelPoint, nullptr);
    if (!pointReference) {
        // The point is deleted when its reference cannot be made, so a failed Create leaves no
        // stray kernel point.
        DeleteEntity(kernelPoint);
        return nullptr;
    }
    VirtualVertex* vertex = new VirtualVertex(interaction, defining, pointReference);
    vertex->AddToInteraction();
    return vertex;
}

VirtualVertex* VirtualVertex::CreateFromXML(Interaction* interaction, XMLIO& xmlio)
{
    if (!xmlio.IsReading())
        return nullptr;
    // The vertex joins the interaction before it is read; on failure Destroy takes it back out.
    VirtualVertex* vertex = new VirtualVertex(interaction);
    vertex->AddToInteraction();
    if (!vertex->DoIO(xmlio)) {
        vertex->Destroy();
        return nullptr;
    }
    return vertex;
}

Reference* VirtualVertex::GetDefiningReference(int index) const
{
    return index >= 0 && index < GetDefiningReferenceCount() ? m_definingReferences[index]
                                                             : nullptr;
}

int VirtualVertex::GetVirtualPoint() const
{
    return m_pointReference ? m_pointReference->GetEntityTag() : 0;
}

// Any null reference, or a first entity with no owning body, gives 0. Three edges of one body give
// that body; add an edge of another body and the answer is 0.
int VirtualVertex::GetCommonBody(const std::vector<Reference*>& references)
{
    if (references.empty() || !references[0])
        return 0;
    const int body = GetOwningBody(references[0]->GetEntityTag());
    if (body == 0)
        return 0;
    for (Reference* reference : references)
        if (!reference || GetOwningBody(reference->GetEntityTag()) != body)
            return 0;
    return body;
}

bool VirtualVertex::AreAllUninstanced(const std::vector<Reference*>& references)
{
    // Null entries are ignored rather than treated as instanced, so a list made only of nulls
    // passes.
    if (references.empty())
        return false;
    for (Reference* reference : references)
        if (reference && reference->GetInstance())
            return false;
    return true;
}

void VirtualVertex::CopyState(const VirtualVertex& from)
{
    // Copies the pointers only; no dependency is added or removed.
    m_definingReferences = from.m_definingReferences;
    m_pointReference = from.m_pointReference;
    m_point = from.m_point;
}

void VirtualVertex::Destroy()
{
    // The vertex unregisters from every reference first, so the references destroyed below do not
    // call back into it.
    for (Reference* reference : m_definingReferences)
        if (reference)
            reference->RemoveDependent(this);
    if (m_pointReference)
        m_pointReference->RemoveDependent(this);
    Interaction* interaction = GetInteraction();
    if (interaction && m_point != 0) {
        // A point inside a body's part is found through its reference group; a free point has
        // none, so its references are found through the interaction's map as well.
        std::vector<Reference*> grouped;
        Reference::FindInteractionReferences(interaction, m_point, grouped, false);
        std::vector<Reference*> bare;
        interaction->FindReferencesOnEntity(m_point, nullptr, bare);
        // A reference found both through the group and through the interaction's map is destroyed
        // only once.
        std::set<Reference*> done;
        for (Reference* reference : grouped)
            if (reference && done.insert(reference).second)
                reference->Destroy();
        for (Reference* reference : bare)
            if (reference && done.insert(reference).second)
                reference->Destroy();
    }
    // The point is deleted only while it still exists, and only after the references on it are
    // gone.
    if (m_point != 0 && IsEntity(m_point))
        DeleteEntity(m_point);
    TaggedEntity::Destroy();
}

void VirtualVertex::RemoveReference(Reference* reference)
{
    if (!reference)
        return;
    if (reference == m_pointReference) {
        reference->RemoveDependent(this);
        RecordModified();
        // m_point is not reset, so Destroy still deletes the kernel point after its reference has
        // been removed.
        m_pointReference = nullptr;
        return;
    }
    auto found = std::find(m_definingReferences.begin(), m_definingReferences.end(), reference);
    // A reference the vertex does not hold is ignored, and only its first occurrence is erased
    // from the defining list.
    if (found == m_definingReferences.end())
        return;
    reference->RemoveDependent(this);
    RecordModified();
    m_definingReferences.erase(found);
}

bool VirtualVertex::Compare(TaggedEntity* other)
{
    VirtualVertex* vertex = dynamic_cast<VirtualVertex*>(other);
    if (!TaggedEntity::Compare(other) || !vertex ||
        !AreEntityVectorsEqual(m_definingReferences, vertex->m_definingReferences))
        return false;
    // Without a point reference of its own, the vertex compares equal whatever point reference the
    // other holds.
    if (!m_pointReference)
        return true;
    return vertex->m_pointReference &&
           UpcastEntity(m_pointReference)->Compare(UpcastEntity(vertex->m_pointReference));
}

bool VirtualVertex::CheckValidity(std::vector<TaggedEntity*>& badObjects,
                                  std::vector<InvalidityType>& codes)
{
    Object::CheckValidity(badObjects, codes);
    if (GetType() != ObjectTypeVirtualVertex) {
        badObjects.push_back(this);
        codes.push_back(InvalidityTypeBadObject);
    }
    // A reference destroyed before the vertex leaves a null here: nothing to call through.
    if (m_pointReference)
        UpcastEntity(m_pointReference)->CheckValidity(badObjects, codes);
    for (Reference* reference : m_definingReferences)
        if (reference)
            UpcastEntity(reference)->CheckValidity(badObjects, codes);
    // Any entry already in badObjects, whether the caller's or a reference's, makes the result
    // false.
    return badObjects.empty();
}

bool VirtualVertex::DoIO(XMLIO& xmlio)
{
    if (!xmlio.BeginElement(s_className))
        return false;
    Interaction* interaction = GetInteraction();
    const bool reading = xmlio.IsReading();
    // The defining references are written as referenceRef children of VirtualVertexDefiningRef,
    // and a null entry is written as id 0.
    bool done = DoIOID(xmlio) && DoIOReferencePtrs(xmlio, "VirtualVertexDefiningRef",
                                                   m_definingReferences, interaction);
    // Dependencies are registered again on reading, since the reading constructor registers none.
    if (done && reading)
        for (Reference* reference : m_definingReferences)
            if (reference)
                reference->AddDependent(this);
    done = done && xmlio.BeginElement("VirtualVertexPointRef");
    if (done) {
        done = DoIOReferencePtr(xmlio, "referenceRef", m_pointReference, interaction);
        // The inner element is closed whether or not the reference resolved, keeping the outer
        // EndElement paired.
        xmlio.EndElement(true);
        if (done && reading && m_pointReference) {
            m_pointReference->AddDependent(this);
            // m_point is taken from the point reference on reading, just as the constructor does.
            m_point = m_pointReference->GetEntityTag();
        }
    }
    xmlio.EndElement(true);
    return done;
}

// ---- Pivot points --------------------------------------------------------------------------

bool VirtualVertexFoundation::s_makeVirtualVertexData(const std::vector<int>& entities, Vec& point,
                                                      PivotVertexData* out)
{
    if (entities.empty() || !out)
        return false;
    // Appends rather than replaces, so a record that already holds entities keeps them in the
    // solve.
    out->m_entities.insert(out->m_entities.end(), entities.begin(), entities.end());
    SetPoint(*out, point);
    return SolvePivotPoint(*out);
}

bool VirtualVertexFoundation::s_makeVirtualVertexData(const std::vector<Reference*>& references,
                                                      Vec& point, PivotVertexData* out)
{
    std::vector<int> entities;
    bool instanced = false;
    bool bare = false;
    for (Reference* reference : references) {
        // A null reference fails the whole list. All-instanced lists are accepted here; Create
        // refuses them separately.
        if (!reference)
            return false;
        (reference->GetInstance() ? instanced : bare) = true;
        entities.push_back(reference->GetEntityTag());
    }
    if (instanced && bare)
        return false;
    return s_makeVirtualVertexData(entities, point, out);
}

int SolvePointOnEntities(const std::vector<int>& entities, const double point[3], double moved[3])
{
    PivotPointSolving* solving = InstalledSeam<PivotPointSolving>::Get();
    // -1 when no solver is installed, which SolvePivotPoint treats as a failed solve.
    return solving ? solving->SolvePointOnEntities(entities, point, moved) : -1;
}

bool VirtualVertexFoundation::SolvePivotPoint(PivotVertexData& data)
{
    double moved[3];
    const int answer = SolvePointOnEntities(data.m_entities, data.m_point, moved);
    // 1 means the solver moved the point, so the moved point is stored and taken as virtual.
    if (answer == 1) {
        data.m_virtual = true;
        SetPoint(data, Vec(moved[0], moved[1], moved[2]));
        return true;
    }
    if (answer != 0)
        return false;
    // A record with no vertex, as Create builds, takes the unmoved point as virtual.
    if (data.m_vertex == 0) {
        data.m_virtual = true;
        return true;
    }
    Position at;
    if (!GetVertexPosition(&data.m_vertex, &at))
        return false;
    const Vec difference(at.x - data.m_point[0], at.y - data.m_point[1], at.z - data.m_point[2]);
    // The unmoved point must lie on the recorded vertex: for a vertex at (1,0,0), a point
    // (1,0,5e-9) is 5e-9 away, within 1e-8, and counts as the real vertex.
    if (difference.Length() > s_linearTolerance)
        return false;
    data.m_virtual = false;
    return true;
}

bool VirtualVertexFoundation::HasBlendFace(const PivotVertexData& data, double blendTolerance)
{
    for (int entity : data.m_entities)
        if (IsBlend(entity, blendTolerance))
            return true;
    return false;
}

bool VirtualVertexFoundation::ReplaceBlendsBySupports(PivotVertexData& data, double blendTolerance,
                                                      bool identifyBlends)
{
    std::set<int> faces;
    for (int entity : data.m_entities) {
        // Each blend is replaced by the faces under it that are not blends themselves; other
        // entities are kept. The set drops duplicates and orders the faces by tag. At a corner
        // with faces F1, F3 and a blend over F2 and F3, the list becomes {F1, F2, F3}.
        if (identifyBlends && IsBlend(entity, blendTolerance)) {
            std::vector<int> unders;
            GetBlendUnderFaces(entity, blendTolerance, &unders);
            for (int under : unders)
                if (!IsBlend(under, blendTolerance))
                    faces.insert(under);
        } else {
            faces.insert(entity);
        }
    }
    if (faces.empty())
        return false;
    data.m_entities.assign(faces.begin(), faces.end());
    // The seed is reset to the vertex's own position before the solve, so any point the record
    // held before is discarded.
    SetPoint(data, VertexPosition(data.m_vertex));
    return SolvePivotPoint(data);
}

bool VirtualVertexFoundation::s_findPivotPoints(int entity, int face,
                                                std::vector<PivotVertexData>& out,
                                                double blendTolerance)
{
    bool ok = false;
    const std::vector<int> vertices = AskFaceVertices(face, ok);
    if (!ok)
        return false;
    int edgeEnds[2] = {0, 0};
    // False when the entity is not an edge; edgeEnds then stays {0, 0} and the end-vertex test
    // below never matches a vertex.
    const bool entityIsEdge = GetEdgeVertexPair(entity, edgeEnds);
    for (int vertex : vertices) {
        PivotVertexData data;
        data.m_vertex = vertex;
        data.m_face = face;
        // A vertex whose faces cannot be read is skipped, not treated as a failure.
        if (!AskVertexFaces(vertex, data.m_entities))
            continue;
        bool useVertex = !HasBlendFace(data, blendTolerance);
        if (!useVertex) {
            // At a blended vertex that ends the measured edge itself, no candidate is made.
            if (entityIsEdge && (vertex == edgeEnds[0] || vertex == edgeEnds[1]))
                continue;
            // When no virtual corner can be found under the blends, the real vertex is used
            // instead.
            if (!ReplaceBlendsBySupports(data, blendTolerance, true) || !data.m_virtual) {
                useVertex = true;
            } else {
                double distance = 0.0;
                // The virtual corner's distance is measured from its point; a corner closer than
                // the tolerance lies on the entity and is dropped.
                if (MeasureRangeFromPoint(entity, Position(data.m_point), &distance) &&
                    distance >= s_linearTolerance) {
                    data.m_distance = distance;
                    out.push_back(data);
                }
                continue;
            }
        }
        double distance = 0.0;
        // Vertices lying on the entity, such as the ends of an edge on this face, measure below
        // the tolerance and are dropped.
        if (MeasureRange(vertex, entity, &distance, nullptr) && distance >= s_linearTolerance) {
            data.m_distance = distance;
            data.m_virtual = false;
            SetPoint(data, VertexPosition(vertex));
            out.push_back(data);
        }
    }
    SortFarthestFirst(out);
    return true;
}

bool VirtualVertexFoundation::s_findExisitingPivotPoints(int entity, int face,
                                                         std::vector<PivotVertexData>& out)
{
    bool ok = false;
    const std::vector<int> vertices = AskFaceVertices(face, ok);
    if (!ok)
        return false;
    // The search stops at the first vertex that cannot be measured or whose faces cannot be read;
    // candidates found before it are kept and sorted, but the result is false.
    bool answer = true;
    for (int vertex : vertices) {
        double distance = 0.0;
        Position end;
        // The end on the vertex is the one that does not lie on the entity measured against.
        if (!MeasureRange(vertex, entity, &distance, &end)) {
            answer = false;
            break;
        }
        // Vertices lying on the entity are skipped without failing the search.
        if (distance < s_linearTolerance)
            continue;
        PivotVertexData data;
        data.m_distance = distance;
        data.m_vertex = vertex;
        data.m_face = face;
        SetPoint(data, Vec(end.x, end.y, end.z));
        if (!AskVertexFaces(vertex, data.m_entities)) {
            answer = false;
            break;
        }
        out.push_back(data);
    }
    SortFarthestFirst(out);
    return answer;
}

}  // namespace QEL
