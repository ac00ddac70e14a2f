// Entity record operations shared by the kernel calls.
#include "EntityOps.h"

#include "BodyStore.h"
#include "GeomDefinitions.h"

#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Elips.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <cmath>

namespace brennik {

namespace {
// Gives the immediate parent of a class code, or 0 when the class has none. The chains end at geom
// and topol, for example 4003 -> surf -> geom -> 0 and body -> part -> topol -> 0; a code outside
// every listed case is a root of its own.
int ParentClass(int cls)
{
    if (cls >= 4001 && cls <= 4011)
        return BQ_CLASS_surf;
    if (cls >= 3001 && cls <= 3009)
        return BQ_CLASS_curve;
    if (cls == BQ_CLASS_surf || cls == BQ_CLASS_curve || cls == BQ_CLASS_point)
        return BQ_CLASS_geom;
    if (cls == BQ_CLASS_body || cls == BQ_CLASS_assembly)
        return BQ_CLASS_part;
    if (cls == BQ_CLASS_part || (cls >= 5001 && cls <= 5005) || cls == BQ_CLASS_fin ||
        cls == BQ_CLASS_region || cls == BQ_CLASS_instance)
        return BQ_CLASS_topol;
    return 0;
}
}  // namespace

// Walks the parent chain upward from cls, so a class counts as a subclass of itself.
// IsSubclass(body, topol) visits body, part and topol and returns true. A class of 0 never enters
// the loop, so it is a subclass of nothing, not even of 0.
bool IsSubclass(int cls, int super)
{
    for (int c = cls; c != 0; c = ParentClass(c))
        if (c == super)
            return true;
    return false;
}

// The located record is written even for a dead tag (kind None), so callers must check the
// returned code before they use `where`.
int Resolve(int tag, Located* where)
{
    *where = Locate(tag);
    return where->kind == Kind::None ? BQ_ERROR_bad_tag : 0;
}

int ResolveClass(int tag, int cls, Located* where)
{
    // A dead tag reports bad_tag before any class test, so a bad tag is never reported as
    // wrong_class.
    int code = Resolve(tag, where);
    if (code)
        return code;
    return IsSubclass(ClassOf(*where), cls) ? 0 : BQ_ERROR_wrong_class;
}

const GeomData* GeomOf(const Located& where)
{
    // A geometry pointer already filled in by the locate takes precedence. Otherwise body geometry
    // is looked up in the owning body's geoms, and free geometry in the partition's freeGeoms.
    if (where.geom)
        return where.geom;
    if (where.kind == Kind::BodyGeom)
        return &where.body->geoms.at(where.tag).data;
    if (where.kind == Kind::FreeGeom)
        return &where.partition->state.freeGeoms.at(where.tag).data;
    return nullptr;
}

const SubEntity& SubEntityOf(const Located& where)
{
    // Assumes `where` located a Kind::Sub: when no record pointer is cached, `where.body` is used
    // without a check.
    return where.sub ? *where.sub : where.body->subs.at(where.tag);
}

int PartOf(const Located& where)
{
    // Attributes are resolved by locating their owner and recursing. Any kind not listed,
    // including None, gives 0.
    switch (where.kind) {
        case Kind::Body:
        case Kind::Sub:
        case Kind::Fin:
        case Kind::BodyGeom:
            return where.body->tag;
        case Kind::FreeGeom:
            return where.partition->state.freeGeoms.at(where.tag).part;
        case Kind::Group:
            return where.partition->state.groups.at(where.tag).part;
        case Kind::Attrib:
            return PartOf(Locate(where.partition->state.attribs.at(where.tag).owner));
        default:
            return 0;
    }
}

void FireAttribCallback(AttribEvent event, int attrib, int entity, int otherAttrib, int otherEntity)
{
    Session* s = CurrentSession();
    Located where = Locate(attrib);
    // The definition comes from the attribute itself. When that tag no longer locates as an
    // attribute (for example, one already erased), the other attribute's definition is used. With
    // neither, tag 0 is looked up, and a missing definition means nothing fires.
    int attdefTag = 0;
    if (where.kind == Kind::Attrib)
        attdefTag = where.partition->state.attribs.at(attrib).attdef;
    else if (otherAttrib) {
        Located other = Locate(otherAttrib);
        if (other.kind == Kind::Attrib)
            attdefTag = other.partition->state.attribs.at(otherAttrib).attdef;
    }
    auto it = s->attdefs.find(attdefTag);
    if (it == s->attdefs.end())
        return;
    const AttdefRecord& def = it->second;
    BQ_ATTDEF_callback_f_t fn = nullptr;
    switch (event) {
        case AttribEvent::Split:
            if (def.flags.split_cb)
                fn = def.callbacks.split_fn;
            break;
        case AttribEvent::Merge:
            if (def.flags.merge_cb)
                fn = def.callbacks.merge_fn;
            break;
        case AttribEvent::Delete:
            if (def.flags.delete_cb)
                fn = def.callbacks.delete_fn;
            break;
        case AttribEvent::Copy:
            if (def.flags.copy_cb)
                fn = def.callbacks.copy_fn;
            break;
    }
    if (fn)
        fn(entity, attrib, otherAttrib, otherEntity);
}

void DeleteAttributesOf(Partition& partition, int owner, bool fireCallbacks)
{
    auto it = partition.state.attribsOf.find(owner);
    if (it == partition.state.attribsOf.end())
        return;
    // Walks a copy of the owner's list, because the owner's entry is erased once all its records
    // are gone.
    std::vector<int> attribs = it->second;
    for (int attrib : attribs) {
        if (fireCallbacks)
            FireAttribCallback(AttribEvent::Delete, attrib, owner, 0, 0);
        // The delete callback runs before its record is erased, so the callback can still locate
        // the attribute. A state for changing is then taken once per attribute.
        PartitionState& st = partition.Change();
        st.attribs.erase(attrib);
    }
    partition.Change().attribsOf.erase(owner);
}

void RemoveFromGroups(PartitionState& state, int entity) { state.groups.RemoveMember(entity); }

void DeleteGroup(Partition& partition, int group)
{
    // The attributes go first, with their delete callbacks, while the group still exists.
    DeleteAttributesOf(partition, group, true);
    partition.Change().groups.Erase(group);
}

void DeleteBody(Partition& partition, int bodyTag)
{
    // The teardown runs in a fixed order: attributes of faces, edges, vertices and the body
    // itself, then the part's groups (each with its own attributes), then the attached free
    // geometry with its attributes, and last the body itself.
    BodyPtr body = partition.state.bodies.at(bodyTag);
    for (int tag : body->faces)
        DeleteAttributesOf(partition, tag, true);
    for (int tag : body->edges)
        DeleteAttributesOf(partition, tag, true);
    for (int tag : body->vertices)
        DeleteAttributesOf(partition, tag, true);
    DeleteAttributesOf(partition, bodyTag, true);
    for (int g : partition.state.groups.OfPart(bodyTag))
        DeleteGroup(partition, g);
    PartitionState& st = partition.Change();
    for (int geom : body->attachedGeoms) {
        DeleteAttributesOf(partition, geom, true);
        st.freeGeoms.erase(geom);
    }
    UninstallBody(st, bodyTag);
}

BodyHoldings HoldingsOf(const PartitionState& state, const BodyRecord& body)
{
    BodyHoldings out;
    // Owners are listed as the body, its faces, edges and vertices, then attached geometry, then
    // groups. A body with 6 faces, 12 edges, 8 vertices, one attached geometry and no groups gives
    // 28 owners.
    out.owners.push_back(body.tag);
    for (const std::vector<int>* list : {&body.faces, &body.edges, &body.vertices})
        out.owners.insert(out.owners.end(), list->begin(), list->end());
    out.geoms = body.attachedGeoms;
    out.owners.insert(out.owners.end(), out.geoms.begin(), out.geoms.end());
    out.groups = state.groups.OfPart(body.tag);
    out.owners.insert(out.owners.end(), out.groups.begin(), out.groups.end());
    return out;
}

void MoveBody(PartitionState& from, PartitionState* to, int bodyTag)
{
    // Holdings are gathered before anything moves, because the groups are found through `from`.
    // The states are edited directly, with no Change() and no callbacks.
    BodyPtr record = from.bodies.at(bodyTag);
    BodyHoldings holdings = HoldingsOf(from, *record);
    for (int g : holdings.geoms) {
        auto it = from.freeGeoms.find(g);
        // Attached geometry that is no longer in `from` is skipped rather than treated as an
        // error.
        if (it == from.freeGeoms.end())
            continue;
        if (to)
            to->freeGeoms[g] = it->second;
        from.freeGeoms.erase(it);
    }
    for (int g : holdings.groups) {
        if (to)
            to->groups.Put(g, from.groups.at(g));
        from.groups.Erase(g);
    }
    for (int owner : holdings.owners) {
        auto it = from.attribsOf.find(owner);
        if (it == from.attribsOf.end())
            continue;
        // Each attribute record moves with its owner's index entry, so the tags stay the same in
        // the target state.
        for (int a : it->second) {
            if (to)
                to->attribs[a] = from.attribs.at(a);
            from.attribs.erase(a);
        }
        if (to)
            to->attribsOf[owner] = it->second;
        from.attribsOf.erase(it);
    }
    UninstallBody(from, bodyTag);
    // The same record pointer is installed in the target, so the body record moves rather than
    // being copied.
    if (to)
        InstallBody(*to, record);
}

void CopyAttributes(Partition& partition, int from, int to, AttribEvent event)
{
    auto it = partition.state.attribsOf.find(from);
    if (it == partition.state.attribsOf.end())
        return;
    // Walks a copy of the source's list. When from equals to, the push_back below grows that same
    // list, and the new copies are not visited again.
    std::vector<int> attribs = it->second;
    for (int attrib : attribs) {
        PartitionState& st = partition.Change();
        AttribRecord copy = st.attribs.at(attrib);
        copy.owner = to;
        // Each copy gets a fresh session tag and is appended to the target's list. Its callback
        // receives the original attribute and its owner, then the new tag and the target.
        int tag = CurrentSession()->NewTag();
        st.attribs[tag] = copy;
        st.attribsOf[to].push_back(tag);
        FireAttribCallback(event, attrib, from, tag, to);
    }
}

namespace {

bool SamePoint(const gp_Pnt& a, const gp_Pnt& b, double tol) { return a.Distance(b) <= tol; }
// Directions are parallel within 1e-11 radians in either sense, so opposite directions count as
// the same line direction.
bool SameLineDir(const gp_Dir& a, const gp_Dir& b) { return a.IsParallel(b, 1e-11); }
// Because the axis direction is a unit vector, |v x d| is the distance from p to the axis line.
// For an axis at the origin along z and p = (3, 4, 5), the cross product is (4, -3, 0), a distance
// of 5.
bool PointOnAxis(const gp_Pnt& p, const gp_Ax1& axis, double tol)
{
    gp_Vec v(axis.Location(), p);
    return v.Crossed(gp_Vec(axis.Direction())).Magnitude() <= tol;
}

// The geometry under any trimming. Nothing derives from the trimmed kinds, here or in the
// library, so the exact type tells them: a compare, where a cast would search the hierarchy
// (a drag step compares thousands of curves).
Handle(Geom_Surface) Basis(Handle(Geom_Surface) s)
{
    // Loops because a trimmed surface can itself be built on a trimmed surface.
    while (!s.IsNull() && s->DynamicType() == STANDARD_TYPE(Geom_RectangularTrimmedSurface))
        s = static_cast<const Geom_RectangularTrimmedSurface&>(*s).BasisSurface();
    return s;
}
Handle(Geom_Curve) Basis(Handle(Geom_Curve) c)
{
    while (!c.IsNull() && c->DynamicType() == STANDARD_TYPE(Geom_TrimmedCurve))
        c = static_cast<const Geom_TrimmedCurve&>(*c).BasisCurve();
    return c;
}

// Parameter bounds agree: both unbounded alike, or both bounded and within 1e-9.
bool SameBound(double a, double b)
{
    // Bounds beyond 1e50 count as infinite, so a finite bound never agrees with an infinite one.
    // Infinite bounds agree only when they lie on the same side.
    const double big = 1e50;
    if (std::abs(a) > big || std::abs(b) > big)
        return (a > big && b > big) || (a < -big && b < -big);
    return std::abs(a - b) <= 1e-9;
}

// Free-form geometry: the same parameter range and the same points across it (what a copy or a
// transmitted copy of the geometry gives). Geometry unbounded in its parameters (an extrusion,
// a parabola, an offset of a plane) has no range to sample: it is the same when its definition
// is, number by number.
bool SameSamples(const GeomData& a, const GeomData& b, double tol)
{
    const double big = 1e50;
    if (!a.curve.IsNull() && !b.curve.IsNull()) {
        double f = a.curve->FirstParameter(), l = a.curve->LastParameter();
        if (!SameBound(f, b.curve->FirstParameter()) || !SameBound(l, b.curve->LastParameter()))
            return false;
        if (std::abs(f) > big || std::abs(l) > big)
            return SameDefinition(a.curve, b.curve, tol);
        // Nine samples at equal steps, both ends included, compared at the same parameter. The
        // same curve with a different parametrisation over the same range therefore fails.
        for (int i = 0; i <= 8; ++i) {
            double t = f + (l - f) * i / 8.0;
            if (a.curve->Value(t).Distance(b.curve->Value(t)) > tol)
                return false;
        }
        return true;
    }
    if (!a.surface.IsNull() && !b.surface.IsNull()) {
        double u1, u2, v1, v2, p1, p2, q1, q2;
        a.surface->Bounds(u1, u2, v1, v2);
        b.surface->Bounds(p1, p2, q1, q2);
        if (!SameBound(u1, p1) || !SameBound(u2, p2) || !SameBound(v1, q1) || !SameBound(v2, q2))
            return false;
        for (double x : {u1, u2, v1, v2})
            if (std::abs(x) > big)
                return SameDefinition(a.surface, b.surface, tol);
        // A 5 x 5 grid of 25 points over the bounds, corners included.
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                double u = u1 + (u2 - u1) * i / 4.0, v = v1 + (v2 - v1) * j / 4.0;
                if (a.surface->Value(u, v).Distance(b.surface->Value(u, v)) > tol)
                    return false;
            }
        return true;
    }
    // A curve against a surface, or records with neither, never match.
    return false;
}

}  // namespace

bool Coincident(const GeomData& a, const GeomData& b, double tol)
{
    // Different classes never coincide, and points compare by distance alone. The same handle is a
    // match without any test. Every other analytic kind is compared on its basis geometry, so
    // trimming is ignored.
    if (a.cls != b.cls)
        return false;
    if (a.cls == BQ_CLASS_point)
        return SamePoint(a.point, b.point, tol);
    if (!a.surface.IsNull() && a.surface == b.surface)
        return true;
    if (!a.curve.IsNull() && a.curve == b.curve)
        return true;
    switch (a.cls) {
        case BQ_CLASS_plane: {
            // The downcasts assume the basis geometry has the type its class names. A mismatch
            // gives a null handle here.
            gp_Pln pa = Handle(Geom_Plane)::DownCast(Basis(a.surface))->Pln();
            gp_Pln pb = Handle(Geom_Plane)::DownCast(Basis(b.surface))->Pln();
            // The normals may point either way: b's origin only has to lie within tol of plane a.
            return SameLineDir(pa.Axis().Direction(), pb.Axis().Direction()) &&
                   pa.Distance(pb.Location()) <= tol;
        }
        case BQ_CLASS_cyl: {
            gp_Cylinder ca =
                Handle(Geom_CylindricalSurface)::DownCast(Basis(a.surface))->Cylinder();
            gp_Cylinder cb =
                Handle(Geom_CylindricalSurface)::DownCast(Basis(b.surface))->Cylinder();
            // Radius and direction must match, and b's origin must lie on a's axis. Its position
            // along the axis does not matter.
            return std::abs(ca.Radius() - cb.Radius()) <= tol &&
                   SameLineDir(ca.Axis().Direction(), cb.Axis().Direction()) &&
                   PointOnAxis(cb.Location(), ca.Axis(), tol);
        }
        case BQ_CLASS_cone: {
            gp_Cone ca = Handle(Geom_ConicalSurface)::DownCast(Basis(a.surface))->Cone();
            gp_Cone cb = Handle(Geom_ConicalSurface)::DownCast(Basis(b.surface))->Cone();
            double sa = ca.SemiAngle(), sb = cb.SemiAngle();
            // When the axes point opposite ways, b's semi-angle is negated so both cones are read
            // along a's axis. For example, a along +z with 0.5 and b along -z with -0.5 gives sb =
            // 0.5: the same cone if the apexes agree. Angles use 1e-11, not tol.
            bool sameSense = ca.Axis().Direction().IsEqual(cb.Axis().Direction(), 1e-11);
            if (!sameSense)
                sb = -sb;
            return SameLineDir(ca.Axis().Direction(), cb.Axis().Direction()) &&
                   std::abs(std::abs(sa) - std::abs(sb)) <= 1e-11 &&
                   SamePoint(ca.Apex(), cb.Apex(), tol) && ((sa > 0) == (sb > 0));
        }
        case BQ_CLASS_sphere: {
            gp_Sphere sa = Handle(Geom_SphericalSurface)::DownCast(Basis(a.surface))->Sphere();
            gp_Sphere sb = Handle(Geom_SphericalSurface)::DownCast(Basis(b.surface))->Sphere();
            return std::abs(sa.Radius() - sb.Radius()) <= tol &&
                   SamePoint(sa.Location(), sb.Location(), tol);
        }
        case BQ_CLASS_torus: {
            gp_Torus ta = Handle(Geom_ToroidalSurface)::DownCast(Basis(a.surface))->Torus();
            gp_Torus tb = Handle(Geom_ToroidalSurface)::DownCast(Basis(b.surface))->Torus();
            // Both radii, the centre and the axis line must agree; the axis sense does not matter.
            return std::abs(ta.MajorRadius() - tb.MajorRadius()) <= tol &&
                   std::abs(ta.MinorRadius() - tb.MinorRadius()) <= tol &&
                   SameLineDir(ta.Axis().Direction(), tb.Axis().Direction()) &&
                   SamePoint(ta.Location(), tb.Location(), tol);
        }
        case BQ_CLASS_line: {
            gp_Lin la = Handle(Geom_Line)::DownCast(Basis(a.curve))->Lin();
            gp_Lin lb = Handle(Geom_Line)::DownCast(Basis(b.curve))->Lin();
            // Directions either way, with b's origin within tol of line a.
            return SameLineDir(la.Direction(), lb.Direction()) && la.Distance(lb.Location()) <= tol;
        }
        case BQ_CLASS_circle: {
            gp_Circ ca = Handle(Geom_Circle)::DownCast(Basis(a.curve))->Circ();
            gp_Circ cb = Handle(Geom_Circle)::DownCast(Basis(b.curve))->Circ();
            // The centre, radius and normal line must agree, so a circle traversed the other way
            // still coincides.
            return std::abs(ca.Radius() - cb.Radius()) <= tol &&
                   SamePoint(ca.Location(), cb.Location(), tol) &&
                   SameLineDir(ca.Axis().Direction(), cb.Axis().Direction());
        }
        case BQ_CLASS_ellipse: {
            gp_Elips ea = Handle(Geom_Ellipse)::DownCast(Basis(a.curve))->Elips();
            gp_Elips eb = Handle(Geom_Ellipse)::DownCast(Basis(b.curve))->Elips();
            // The major-axis line is compared too, so two ellipses rotated about their normal do
            // not coincide.
            return std::abs(ea.MajorRadius() - eb.MajorRadius()) <= tol &&
                   std::abs(ea.MinorRadius() - eb.MinorRadius()) <= tol &&
                   SamePoint(ea.Location(), eb.Location(), tol) &&
                   SameLineDir(ea.Axis().Direction(), eb.Axis().Direction()) &&
                   SameLineDir(ea.XAxis().Direction(), eb.XAxis().Direction());
        }
        default:
            // Every other class falls back to sampling, or to comparing definitions when
            // unbounded.
            return SameSamples(a, b, tol);
    }
}

}  // namespace brennik
