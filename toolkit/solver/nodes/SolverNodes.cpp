/*
 * Implements the nodes a problem's dimension system works with. Node takes its id from the store,
 * and GNode holds the node's handle in the system. Value geometries answer from stored points and
 * directions, and kernel-backed Geometry answers from the kernel. The procedural variants are
 * added through the manager's procedural feature manager. Every geometric answer passes through
 * GetXform, so an Instance's transform places both stored and kernel-read values. Geometry gets
 * kernel data through ReadForm: during one kernel reading of the store it is read once, and shared
 * through a SharedKernelRead record by every Geometry of the same entity.
 */
#include "solver/nodes/SolverNodes.h"

#include "core/kernel/EntityDescription.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "solver/nodes/NodeStore.h"

namespace QEL {

// ---- Node and GNode ---------------------------------------------------------------------

Node::Node(NodeStore* solver) : m_solver(solver), m_id(solver->GetNextNodeId()) {}

Node::~Node() = default;

std::string Node::ToString() { return "Node"; }

ZMR3_dimension_system* Node::System() const { return m_solver->GetDimensionSystem(); }

std::string GNode::ToString() { return "GNode"; }

// Nulling the handle after erasing makes later calls do nothing, and it lets AddToZMR add the node
// again.
void GNode::RemoveFromZMR()
{
    if (!m_handle)
        return;
    System()->erase(GetGNode());
    m_handle = nullptr;
}

// Fixing and unfixing both go through the system's fix call, made only when the current status
// differs from the one asked for. Without a handle nothing happens.
void GNode::Fix(bool fix)
{
    if (!m_handle)
        return;
    const bool fixed = System()->status(GetGNode()) == ZMR3_G_STATUS_FIXED;
    if (fixed != fix)
        System()->fix(GetGNode());
}

// Without a handle the node counts as not fixed.
bool GNode::IsFixed() { return m_handle && System()->status(GetGNode()) == ZMR3_G_STATUS_FIXED; }

// Answers false only when the node has no handle. Otherwise moved reports whether the system's
// transform returned non-zero, and matrix, first and second are passed to it as they are.
bool GNode::GetZMRChange(bool& moved, double (*matrix)[4], double* first, double* second)
{
    if (!m_handle)
        return false;
    moved = System()->transform(GetGNode(), matrix, first, second) != 0;
    return true;
}

// ---- GeometryBase -------------------------------------------------------------------------

GeometryBase::GeometryBase(NodeStore* solver, Instance* instance, g_node* existing)
    : GNode(solver), m_instance(instance)
{
    // An existing system node is adopted rather than a new one added: pointing its application
    // pointer at this geometry routes the system's callbacks here. AddToZMR then finds a handle
    // and adds nothing.
    if (existing) {
        m_handle = existing;
        System()->set_application_pointer(existing, this);
    }
}

void GeometryBase::AddToZMR()
{
    if (!m_handle)
        m_handle = System()->add_g(this);
}

std::string GeometryBase::ToString() { return "GeometryBase"; }

// These defaults answer false. Each subclass overrides only what its shape has, and
// GetAnyDirection depends on the false answers to move on to the next query.
bool GeometryBase::GetLocation(Vec&) { return false; }
bool GeometryBase::GetDirection(Dir&) { return false; }
bool GeometryBase::GetRadius(double&) { return false; }
bool GeometryBase::GetAxis(Dir&) { return false; }
bool GeometryBase::GetNormal(Dir&) { return false; }
bool GeometryBase::GetConeData(Vec&, Dir&, double&, double&) { return false; }
bool GeometryBase::GetEllipseData(Vec&, Dir&, Dir&, double&, double&) { return false; }
bool GeometryBase::GetTorusData(Vec&, Dir&, double&, double&) { return false; }

// Without an Instance the identity placement is used, so body-level geometry answers in its own
// coordinates.
const Xform* GeometryBase::GetXform()
{
    return m_instance ? &m_instance->GetXform() : &GetIdentityXform();
}

Vec GeometryBase::PlacePoint(const Vec& point)
{
    Vec placed = point;
    GetXform()->TransformPoint(placed);
    return placed;
}

Dir GeometryBase::PlaceDirection(const Vec& direction)
{
    // Only the rotation is applied, so translation never shifts a direction. MakeDir turns the
    // rotated vector into a Dir.
    return MakeDir(RotateVec(GetXform()->rotation, direction));
}

bool GeometryBase::GetAnyDirection(Dir& direction)
{
    // Tried in order: direction, then normal, then axis. The first one the shape answers is used,
    // which for the value geometries is a line's direction, a plane's normal or a circle's axis.
    return GetDirection(direction) || GetNormal(direction) || GetAxis(direction);
}

bool GeometryBase::IsParallel(GeometryBase* other)
{
    Dir a, b;
    // False when either geometry has no direction at all. The same holds for IsPerpendicular.
    return other && GetAnyDirection(a) && other->GetAnyDirection(b) && a.IsParallel(b);
}

bool GeometryBase::IsPerpendicular(GeometryBase* other)
{
    Dir a, b;
    return other && GetAnyDirection(a) && other->GetAnyDirection(b) && a.IsPerpendicular(b);
}

// ---- Value geometries -----------------------------------------------------------------------

namespace {

Vec ToVec(const double v[3]) { return Vec(v[0], v[1], v[2]); }

}  // namespace

GPoint::GPoint(NodeStore* solver, const double point[3], Instance* instance, g_node* existing)
    : GeometryBase(solver, instance, existing), m_point(ToVec(point))
{
}

// The comma expression assigns the type and then yields true; the value geometries below answer
// the same way.
bool GPoint::GetGeomType(ZMR3_g_type& type) { return type = ZMR3_G_POINT, true; }

bool GPoint::GetLocation(Vec& location) { return location = PlacePoint(m_point), true; }

GLine::GLine(NodeStore* solver, const double point[3], const double direction[3],
             Instance* instance, g_node* existing)
    : GeometryBase(solver, instance, existing), m_point(ToVec(point)), m_direction(ToVec(direction))
{
}

bool GLine::GetGeomType(ZMR3_g_type& type) { return type = ZMR3_G_LINE, true; }

bool GLine::GetLocation(Vec& location) { return location = PlacePoint(m_point), true; }

bool GLine::GetDirection(Dir& direction) { return direction = PlaceDirection(m_direction), true; }

GPlane::GPlane(NodeStore* solver, const double point[3], const double normal[3], Instance* instance,
               g_node* existing)
    : GeometryBase(solver, instance, existing), m_point(ToVec(point)), m_normal(ToVec(normal))
{
}

bool GPlane::GetGeomType(ZMR3_g_type& type) { return type = ZMR3_G_PLANE, true; }

bool GPlane::GetLocation(Vec& location) { return location = PlacePoint(m_point), true; }

bool GPlane::GetNormal(Dir& normal) { return normal = PlaceDirection(m_normal), true; }

GCircle::GCircle(NodeStore* solver, const double centre[3], double radius, const double axis[3],
                 Instance* instance, g_node* existing)
    : GeometryBase(solver, instance, existing),
      m_centre(ToVec(centre)),
      m_radius(radius),
      m_axis(ToVec(axis))
{
}

bool GCircle::GetGeomType(ZMR3_g_type& type) { return type = ZMR3_G_CIRCLE, true; }

bool GCircle::GetLocation(Vec& location) { return location = PlacePoint(m_centre), true; }

// The radius is returned as stored, with no transform applied.
bool GCircle::GetRadius(double& radius) { return radius = m_radius, true; }

bool GCircle::GetAxis(Dir& axis) { return axis = PlaceDirection(m_axis), true; }

SectionPlane::SectionPlane(NodeStore* solver, const double point[3], const double normal[3],
                           Instance* instance, Instance* cutInstance)
    : GPlane(solver, point, normal, instance, nullptr), m_cutInstance(cutInstance)
{
}

// The section plane always answers with the identity placement, so the instance passed to the
// constructor does not move it. m_cutInstance is only stored here.
const Xform* SectionPlane::GetXform() { return &GetIdentityXform(); }

// ---- Kernel-backed geometry ------------------------------------------------------------------

namespace {

Vec FromPosition(const Position& p) { return Vec(p.x, p.y, p.z); }

// The form of a geometry of a known class (a constrainable class: the ellipse has no standard
// form of the kind the others share).
bool ReadKernelForm(int geometry, int classCode, KernelForm& form)
{
    // A zero geometry or class, which a failed lookup leaves, reads nothing and leaves form
    // untouched.
    if (geometry == 0 || classCode == 0)
        return false;
    // An ellipse is read by its own call, which also gives the major-axis reference direction but
    // no half angle. Every other class goes through the standard form.
    if (classCode == KernelClassEllipse) {
        Position location, axis, reference;
        if (!ReadEllipseForm(geometry, &location, &axis, &reference, &form.radius,
                             &form.minorRadius))
            return false;
        form.classCode = KernelClassEllipse;
        form.location = FromPosition(location);
        form.axis = FromPosition(axis);
        form.reference = FromPosition(reference);
        return true;
    }
    Position location, axis;
    if (!ReadGeometryStandardForm(geometry, classCode, &location, &axis, &form.radius,
                                  &form.halfAngle, &form.minorRadius))
        return false;
    form.classCode = classCode;
    form.location = FromPosition(location);
    form.axis = FromPosition(axis);
    return true;
}

bool IsOneOf(int classCode, std::initializer_list<int> classes)
{
    for (int c : classes)
        if (c == classCode)
            return true;
    return false;
}

// The dimension system's geometry code of a kernel class; -1 for a class it does not know.
int GeomTypeOfClass(int classCode)
{
    switch (classCode) {
        case KernelClassPoint:
            return ZMR3_G_POINT;
        case KernelClassLine:
            return ZMR3_G_LINE;
        case KernelClassCircle:
            return ZMR3_G_CIRCLE;
        case KernelClassPlane:
            return ZMR3_G_PLANE;
        case KernelClassCylinder:
            return ZMR3_G_CYLINDER;
        case KernelClassSphere:
            return ZMR3_G_SPHERE;
        case KernelClassTorus:
            return ZMR3_G_TORUS;
        case KernelClassCone:
            return ZMR3_G_CONE;
        case KernelClassEllipse:
            return ZMR3_G_ELLIPSE;
        default:
            return -1;
    }
}

// The class of a face, edge, vertex or geometry in one kernel call (the solver never holds an
// application item, which is what the general test is there to tell apart); 0 for a dead tag.
int AskClass(int tag) { return GetEntityClassOrZero(tag); }

bool IsTopologyClass(int classCode)
{
    return IsOneOf(classCode, {KernelClassVertex, KernelClassEdge, KernelClassFace});
}

// A face's, edge's or vertex's geometry and its class. classes: what was met before for the
// entity, filled as it is met. A face, edge or vertex of a known class is not asked its class
// again: asking its geometry tells whether it still lives.
bool FindConstrainableGeometry(int entity, int& geometryClass, int& geometry,
                               KernelClasses* classes)
{
    geometryClass = 0;
    int entityClass = 0;
    // A topology class cached in classes is trusted, which skips the class query. A non-topology
    // class is never cached, so bare geometry is asked again on every call.
    if (classes && IsTopologyClass(classes->entityClass)) {
        entityClass = classes->entityClass;
    } else {
        entityClass = AskClass(entity);
        if (classes && IsTopologyClass(entityClass))
            classes->entityClass = entityClass;
    }
    // A face, edge or vertex is replaced by its geometry of that class; anything else is taken as
    // the geometry itself.
    const int candidate =
        IsTopologyClass(entityClass) ? GetTopologyGeometryOfClass(entity, entityClass) : entity;
    // 0: no geometry was found for the entity.
    if (candidate == 0)
        return false;
    int candidateClass = 0;
    if (candidate == entity) {
        candidateClass = entityClass;
    } else if (classes && classes->geometry == candidate && classes->geometryClass != 0) {
        // The kernel has just named the candidate, so it is live and its class is the one met.
        candidateClass = classes->geometryClass;
    } else if (classes) {
        // The class is cached only for a live candidate. A 0 class clears the cached geometry, so
        // the next call asks again.
        candidateClass = AskClass(candidate);
        classes->geometry = candidateClass != 0 ? candidate : 0;
        classes->geometryClass = candidateClass;
    } else {
        candidateClass = AskClass(candidate);
    }
    bool accepted = false;
    // The geometry's class must fit the entity's: a point for a vertex, and a line or circle for
    // an edge. A face needs a plane, cylinder, sphere, cone or torus, and bare geometry a point,
    // line or plane. Example: an edge whose curve is an ellipse is refused, so no Geometry is made
    // for it.
    switch (entityClass) {
        case KernelClassVertex:
            accepted = candidateClass == KernelClassPoint;
            break;
        case KernelClassEdge:
            accepted = IsOneOf(candidateClass, {KernelClassLine, KernelClassCircle});
            break;
        case KernelClassFace:
            accepted =
                IsOneOf(candidateClass, {KernelClassPlane, KernelClassCylinder, KernelClassSphere,
                                         KernelClassCone, KernelClassTorus});
            break;
        default:
            accepted = IsPointLineOrPlaneClass(candidateClass);
            break;
    }
    if (!accepted)
        return false;
    geometryClass = candidateClass;
    geometry = candidate;
    return true;
}

// record: the Solver's record of the entity, whose classes are taken and filled; or null.
int ConstrainableGeometry(int entity, SharedKernelRead* record = nullptr)
{
    // Only the geometry tag is kept; 0 means the entity cannot be constrained.
    int classCode = 0, geometry = 0;
    return FindConstrainableGeometry(entity, classCode, geometry,
                                     record ? &record->classes : nullptr)
               ? geometry
               : 0;
}

}  // namespace

// No classes are passed, so every call asks the kernel afresh.
bool Geometry::FindConstrainableGeomClassFromEntity(int entity, int& geometryClass, int& geometry)
{
    return FindConstrainableGeometry(entity, geometryClass, geometry, nullptr);
}

Geometry::Geometry(NodeStore* solver, int entity, Instance* instance)
    : GeometryBase(solver, instance, nullptr), m_entity(entity)
{
}

// A geometry with a transform of its own and no Instance. GetXform prefers this transform.
Geometry::Geometry(NodeStore* solver, int entity, const Xform& xform)
    : GeometryBase(solver, nullptr, nullptr), m_entity(entity), m_ownXform(new Xform(xform))
{
}

// Clearing the alternative geometry lets SetAltGeom hand a body-level geometry's surface to
// DeleteSurfaceIfUnused.
Geometry::~Geometry() { SetAltGeom(0); }

template <class Make>
Geometry* Geometry::MakeIfConstrainable(NodeStore* solver, int entity, Make&& make)
{
    // The record is fetched before the check, so the classes met while checking are cached in it
    // and handed to the new geometry. With no solver, nothing is cached.
    SharedKernelRead* record = solver ? &solver->GetKernelRead(entity) : nullptr;
    if (!ConstrainableGeometry(entity, record))
        return nullptr;
    Geometry* geometry = make();
    geometry->TakeKernelRecord(record, entity);
    return geometry;
}

Geometry* Geometry::CreateGeometry(NodeStore* solver, int entity, Instance* instance)
{
    return MakeIfConstrainable(solver, entity,
                               [&] { return new Geometry(solver, entity, instance); });
}

Geometry* Geometry::CreateGeometry(NodeStore* solver, int entity, const Xform& xform)
{
    return MakeIfConstrainable(solver, entity, [&] { return new Geometry(solver, entity, xform); });
}

void Geometry::TakeKernelRecord(SharedKernelRead* record, int entity)
{
    m_record = record;
    // m_recordEntity ties the record to the entity it serves, which lets KernelRecord notice when
    // another entity must answer.
    m_recordEntity = record ? entity : 0;
}

// Placed geometry first makes and adds its entity's body-level geometry. When that geometry is
// procedural, this one is added as its procedural copy. Otherwise, or when no handle comes back,
// it is added as plain geometry.
void Geometry::AddToZMR()
{
    if (m_handle)
        return;
    if (m_instance) {
        Geometry* bodyLevel = m_solver->GetOrMakeGeometry(GeometryKey(m_entity, nullptr));
        if (bodyLevel) {
            bodyLevel->AddToZMR();
            if (bodyLevel->IsProceduralGNode())
                m_handle =
                    m_solver->GetManager()->procedural_feature_manager()->add_procedural_copy(
                        this, bodyLevel->GetGNode());
        }
    }
    if (!m_handle)
        m_handle = System()->add_g(this);
}

std::string Geometry::ToString()
{
    std::string text = "Geometry " + FormatEntityDescription(m_entity);
    if (m_instance) {
        Geometry* bodyLevel = m_solver->FindGeometry(GeometryKey(m_entity, nullptr));
        if (bodyLevel && bodyLevel->IsProceduralGNode())
            text += " - Procedural Copy";
    }
    return text;
}

// Reads the kernel on each call with no record, from the entity alone; an alternative entity or
// geometry plays no part.
int Geometry::GetGeomTag() const { return ConstrainableGeometry(m_entity); }

int Geometry::GetAltGeomTag() const { return m_altEntity ? ConstrainableGeometry(m_altEntity) : 0; }

int Geometry::GetFrustumGeomTag()
{
    int classCode = 0;
    return GetFrustumGeometry(classCode);
}

SharedKernelRead& Geometry::KernelRecord()
{
    // An alternative entity, when set, answers in place of the entity, so its record is the one
    // used. The cached pointer stays valid because records never move.
    const int entity = m_altEntity ? m_altEntity : m_entity;
    if (!m_record || m_recordEntity != entity) {
        m_record = &m_solver->GetKernelRead(entity);
        m_recordEntity = entity;
    }
    return *m_record;
}

SharedKernelRead* Geometry::SharedRead(int reading)
{
    // No record is shared outside a reading, or while an alternative geometry answers, since that
    // geometry belongs to this node alone.
    if (reading == 0 || m_altGeom)
        return nullptr;
    SharedKernelRead& read = KernelRecord();
    // The first use in a new reading resets the record, keeping only its cached classes, and looks
    // the geometry up once for every Geometry of the entity. Example: during reading 4, a record
    // stamped 3 is refilled; a second Geometry of that entity then finds 4 and asks the kernel
    // nothing.
    if (read.reading != reading) {
        const KernelClasses classes = read.classes;
        read = SharedKernelRead();
        read.classes = classes;
        read.reading = reading;
        FindConstrainableGeometry(m_recordEntity, read.classCode, read.geometry, &read.classes);
    }
    return &read;
}

int Geometry::GetFrustumGeometry(int& classCode)
{
    const int reading = m_solver ? m_solver->GetKernelReading() : 0;
    // The node's own cache is used only when it was filled during the current, non-zero reading;
    // reading 0 always looks again.
    if (reading != 0 && reading == m_tagReading) {
        classCode = m_frustumClass;
        return m_frustumTag;
    }
    int geometry = 0;
    classCode = 0;
    if (SharedKernelRead* read = SharedRead(reading)) {
        geometry = read->geometry;
        classCode = read->classCode;
    } else if (m_altGeom) {
        geometry = m_altGeom;
        // The alternative geometry's class is asked directly and is not checked against the
        // entity's class.
        classCode = AskClass(geometry);
    } else {
        FindConstrainableGeomClassFromEntity(m_altEntity ? m_altEntity : m_entity, classCode,
                                             geometry);
    }
    m_frustumTag = geometry;
    m_frustumClass = classCode;
    m_tagReading = reading;
    return geometry;
}

void Node::NoteAnswerChange()
{
    if (m_solver)
        m_solver->NoteAnswerChange();
}

void Geometry::SetAltTopol(int entity)
{
    const int before = m_altEntity;
    // Both cached reading stamps are reset, so the next answers are read afresh. The new entity is
    // taken only when it can be constrained; otherwise the alternative is cleared.
    m_formReading = m_tagReading = 0;
    m_altEntity = 0;
    if (entity && ConstrainableGeometry(entity))
        m_altEntity = entity;
    // Only a real change counts, so setting the same entity again does not stop AnswersStand from
    // holding.
    if (m_altEntity != before)
        NoteAnswerChange();
}

void Geometry::SetAltGeom(int geometry)
{
    // The previous surface goes to DeleteSurfaceIfUnused only for body-level geometry (no
    // Instance).
    if (m_altGeom && !m_instance) {
        DeleteSurfaceIfUnused(m_altGeom);
    }
    if (geometry != m_altGeom)
        NoteAnswerChange();
    m_altGeom = geometry;
    // The caches are reset even when the value is unchanged.
    m_formReading = m_tagReading = 0;
}

const Xform* Geometry::GetXform()
{
    return m_ownXform ? m_ownXform.get() : GeometryBase::GetXform();
}

const KernelForm* Geometry::ReadForm()
{
    const int reading = m_solver ? m_solver->GetKernelReading() : 0;
    if (reading != 0 && reading == m_formReading)
        return m_form;
    // Inside a reading, and without an alternative geometry, the shared record reads the form at
    // most once per reading for every Geometry of the entity. formTaken also remembers a read that
    // failed.
    if (SharedKernelRead* read = SharedRead(reading)) {
        if (!read->formTaken) {
            read->formFound = ReadKernelForm(read->geometry, read->classCode, read->form);
            read->formTaken = true;
        }
        m_form = read->formFound ? &read->form : nullptr;
    } else {
        int classCode = 0;
        const int geometry = GetFrustumGeometry(classCode);
        if (!m_ownForm)
            m_ownForm = std::make_unique<KernelForm>();
        *m_ownForm = KernelForm();
        m_form = ReadKernelForm(geometry, classCode, *m_ownForm) ? m_ownForm.get() : nullptr;
    }
    m_formReading = reading;
    return m_form;
}

bool Geometry::GetGeomType(ZMR3_g_type& type)
{
    const KernelForm* form = ReadForm();
    const int code = form ? GeomTypeOfClass(form->classCode) : -1;
    // A form of a class the system does not know, or no form at all, sets type 0 and answers
    // false.
    type = static_cast<ZMR3_g_type>(code < 0 ? 0 : code);
    return code >= 0;
}

bool Geometry::GetLocation(Vec& location)
{
    const KernelForm* form = ReadForm();
    // Cones, tori and ellipses answer no location here; their centres come through GetConeData,
    // GetTorusData and GetEllipseData.
    if (!form ||
        !IsOneOf(form->classCode, {KernelClassPoint, KernelClassLine, KernelClassCircle,
                                   KernelClassPlane, KernelClassCylinder, KernelClassSphere}))
        return false;
    location = PlacePoint(form->location);
    return true;
}

bool Geometry::GetDirection(Dir& direction)
{
    const KernelForm* form = ReadForm();
    if (!form || form->classCode != KernelClassLine)
        return false;
    direction = PlaceDirection(form->axis);
    return true;
}

bool Geometry::GetRadius(double& radius)
{
    const KernelForm* form = ReadForm();
    if (!form ||
        !IsOneOf(form->classCode, {KernelClassCircle, KernelClassCylinder, KernelClassSphere}))
        return false;
    // The radius is taken as read, with no transform applied.
    radius = form->radius;
    return true;
}

bool Geometry::GetAxis(Dir& axis)
{
    const KernelForm* form = ReadForm();
    // A line's axis is answered by GetDirection instead, and a plane's by GetNormal.
    if (!form ||
        !IsOneOf(form->classCode, {KernelClassCircle, KernelClassEllipse, KernelClassCylinder,
                                   KernelClassCone, KernelClassTorus}))
        return false;
    axis = PlaceDirection(form->axis);
    return true;
}

bool Geometry::GetNormal(Dir& normal)
{
    const KernelForm* form = ReadForm();
    if (!form || form->classCode != KernelClassPlane)
        return false;
    normal = PlaceDirection(form->axis);
    return true;
}

bool Geometry::GetConeData(Vec& location, Dir& axis, double& radius, double& halfAngle)
{
    const KernelForm* form = ReadForm();
    if (!form || form->classCode != KernelClassCone)
        return false;
    location = PlacePoint(form->location);
    axis = PlaceDirection(form->axis);
    radius = form->radius;
    // The half angle is filled only by the standard form, so it is read only for cones.
    halfAngle = form->halfAngle;
    return true;
}

bool Geometry::GetEllipseData(Vec& centre, Dir& axis, Dir& majorDirection, double& majorRadius,
                              double& minorRadius)
{
    const KernelForm* form = ReadForm();
    if (!form || form->classCode != KernelClassEllipse)
        return false;
    centre = PlacePoint(form->location);
    axis = PlaceDirection(form->axis);
    majorDirection = PlaceDirection(form->reference);
    majorRadius = form->radius;
    minorRadius = form->minorRadius;
    return true;
}

bool Geometry::GetTorusData(Vec& centre, Dir& axis, double& majorRadius, double& minorRadius)
{
    const KernelForm* form = ReadForm();
    if (!form || form->classCode != KernelClassTorus)
        return false;
    centre = PlacePoint(form->location);
    axis = PlaceDirection(form->axis);
    majorRadius = form->radius;
    minorRadius = form->minorRadius;
    return true;
}

// ---- Procedural geometry ----------------------------------------------------------------------

ProceduralGeometry::ProceduralGeometry(NodeStore* solver, int entity, Instance* instance,
                                       SolverProceduralObject* owner)
    : Geometry(solver, entity, instance), m_owner(owner)
{
}

ProceduralGeometry* ProceduralGeometry::CreateProceduralGeometry(NodeStore* solver, int entity,
                                                                 Instance* instance,
                                                                 SolverProceduralObject* owner)
{
    // No record is passed, so the check asks the kernel afresh; an entity that cannot be
    // constrained gives null.
    return ConstrainableGeometry(entity) ? new ProceduralGeometry(solver, entity, instance, owner)
                                         : nullptr;
}

void ProceduralGeometry::AddToZMR()
{
    // Without an owner the geometry is never added to the system.
    if (m_handle || !m_owner)
        return;
    ZMR3_g_type type = ZMR3_G_POINT;
    GetGeomType(type);
    const int types[1] = {type};
    // Registered as a single geometry of the type GetGeomType gives for the current form.
    m_handle = m_solver->GetManager()->procedural_feature_manager()->add_procedural_g(
        this, KEV_SOLVE_BY_REGENERATION, 1, types);
}

void ProceduralGeometry::AddRelationTo(GeometryBase* other)
{
    // Only an object whose procedure recreates its geometry carries related geometry along.
    if (!m_owner || !other || !m_owner->TakeRelatedGeometry(other))
        return;
    // The related geometry is added to the system before the store records the relationship.
    other->AddToZMR();
    m_solver->RelateProceduralGeometry(this, other);
}

ProceduralGLine::ProceduralGLine(NodeStore* solver, const double point[3],
                                 const double direction[3])
    : GLine(solver, point, direction, nullptr, nullptr)
{
}

void ProceduralGLine::AddToZMR()
{
    if (m_handle)
        return;
    // Registered as a single line, with no owner involved.
    const int types[1] = {ZMR3_G_LINE};
    m_handle = m_solver->GetManager()->procedural_feature_manager()->add_procedural_g(
        this, KEV_SOLVE_BY_REGENERATION, 1, types);
}

void ProceduralGLine::AddRelationTo(GeometryBase* other)
{
    // Unlike ProceduralGeometry, any non-null geometry is related here without asking an owner.
    if (!other)
        return;
    other->AddToZMR();
    m_solver->RelateProceduralGeometry(this, other);
}

}  // namespace QEL
