// Geometry calls: the geometry under topology, standard forms, creation, evaluation, ranges,
// coincidence, offsets and geometry transforms.
#include "BodyStore.h"
#include "EntityOps.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLib.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Elips.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <cmath>

using namespace brennik;

namespace {

// Conversions between the library's coordinates and the interface's three-element vectors; P and
// Vec read coord[0], coord[1] and coord[2] as x, y and z, the same order V writes them.
BQ_VECTOR_t V(const gp_XYZ& p) { return BQ_VECTOR_t{{p.X(), p.Y(), p.Z()}}; }
gp_Pnt P(const BQ_VECTOR_t& v) { return gp_Pnt(v.coord[0], v.coord[1], v.coord[2]); }
gp_Vec Vec(const BQ_VECTOR_t& v) { return gp_Vec(v.coord[0], v.coord[1], v.coord[2]); }

// Only the origin, main axis and X direction are carried. The Y direction is dropped, and MakeAx3
// rebuilds a right-handed placement from these three vectors.
BQ_AXIS2_sf_t Axis2(const gp_Ax3& ax)
{
    return BQ_AXIS2_sf_t{V(ax.Location().XYZ()), V(ax.Direction().XYZ()), V(ax.XDirection().XYZ())};
}

// A right-handed placement from a standard form; a zero or parallel reference direction is
// replaced by one perpendicular to the axis.
bool MakeAx3(const BQ_AXIS2_sf_t& sf, gp_Ax3* out)
{
    // The axis need not be unit length, because gp_Dir normalises it. Only a near-zero axis is
    // refused, since it has no direction.
    gp_Vec axis = Vec(sf.axis);
    if (axis.Magnitude() < 1e-12)
        return false;
    gp_Vec ref = Vec(sf.ref_direction);
    gp_Dir dir(axis);
    // The cross product of the reference with the unit axis has magnitude |ref|·sin(angle), so a
    // short or nearly parallel reference falls here. The single-direction gp_Ax3 constructor then
    // chooses the X direction itself.
    if (ref.Magnitude() < 1e-12 || ref.Crossed(gp_Vec(dir)).Magnitude() < 1e-12) {
        *out = gp_Ax3(P(sf.location), dir);
        return true;
    }
    // This removes the axis component from the reference. For example, axis (0,0,2) and ref
    // (1,0,1) give dir (0,0,1) and ref·dir = 1, so perpendicular = (1,0,0). The reference
    // therefore need not be unit length or exactly perpendicular.
    gp_Vec perpendicular = ref - gp_Vec(dir) * ref.Dot(gp_Vec(dir));
    *out = gp_Ax3(P(sf.location), dir, gp_Dir(perpendicular));
    return true;
}

// This strips rectangular trims, however deeply nested, so the DownCasts to analytic surface types
// see the untrimmed surface. Offset surfaces are not unwrapped.
Handle(Geom_Surface) BasisSurface(Handle(Geom_Surface) s)
{
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s))
        s = t->BasisSurface();
    return s;
}
// This is the curve counterpart of BasisSurface. It strips trimmed-curve wrappers until a curve
// that is not trimmed remains.
Handle(Geom_Curve) BasisCurve(Handle(Geom_Curve) c)
{
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c))
        c = t->BasisCurve();
    return c;
}

// Resolves a geometry tag of the class (or a subclass of it).
int ResolveGeom(int tag, int cls, const GeomData** data, Located* whereOut = nullptr)
{
    // Error codes from ResolveClass pass through unchanged. A tag that resolves to the class but
    // has no geometry data is reported as wrong_class.
    Located where;
    if (int code = ResolveClass(tag, cls, &where))
        return code;
    *data = GeomOf(where);
    if (!*data)
        return BQ_ERROR_wrong_class;
    // whereOut is written only on success, so callers must not read it after an error.
    if (whereOut)
        *whereOut = where;
    return 0;
}

// One shape for every standard-form enquiry.
template <class SF, class Fill>
int AskForm(const char* function, int tag, int cls, SF* sf, Fill fill)
{
    // The null check runs inside KernelRun, so a missing output is reported the same way as every
    // other error. fill runs only after the tag has resolved to geometry of the requested class.
    return KernelRun(function, [&]() -> int {
        if (!sf)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        if (int code = ResolveGeom(tag, cls, &data))
            return code;
        fill(*data, sf);
        return 0;
    });
}

// One shape for every creation: a record of orphan geometry in the current partition.
template <class SF, class Make>
int CreateForm(const char* function, const SF* sf, int* tag, Make make)
{
    // When make refuses the form, bad_value is returned, *tag is left untouched and nothing is
    // added to the partition.
    return KernelRun(function, [&]() -> int {
        if (!sf || !tag)
            return BQ_ERROR_null_arg;
        GeomData data;
        if (!make(*sf, &data))
            return BQ_ERROR_bad_value;
        // The record goes into whichever partition is current, not into a partition derived from
        // the input.
        Partition* p = CurrentPartition();
        FreeGeomRecord record;
        record.data = data;
        PartitionState& st = p->Change();
        // Each free geometry takes the partition's next identifier and also a session-wide tag.
        // The map is keyed by the tag.
        record.identifier = st.nextFreeIdentifier++;
        *tag = CurrentSession()->NewTag();
        st.freeGeoms[*tag] = record;
        return 0;
    });
}

// This returns the owning body only when the tag names a sub-entity. After a null return, callers
// read where->kind to choose between bad_tag and wrong_class.
const BodyRecord* SubOf(int tag, int cls, Located* where)
{
    if (ResolveClass(tag, cls, where) != 0 || where->kind != Kind::Sub)
        return nullptr;
    return where->body;
}

// *geom receives the tag of the geometry the sub-entity refers to. The same tag keys the body's
// geoms map.
int AskSubGeom(const char* function, int tag, int cls, int* geom, bool* orientation)
{
    return KernelRun(function, [&]() -> int {
        if (!geom)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(tag, cls, &where))
            return code;
        if (where.kind != Kind::Sub)
            return BQ_ERROR_wrong_class;
        const SubEntity& sub = SubEntityOf(where);
        *geom = sub.geom;
        // For every class other than face, the orientation is reported as true, so edges always
        // come back as agreeing with their curve. For a face, the result comes from comparing the
        // face's shape with its surface.
        if (orientation)
            *orientation =
                cls != BQ_CLASS_face ||
                FaceAgreesWithSurface(sub.shape, where.body->geoms.at(sub.geom).data.surface);
        return 0;
    });
}

// Geometry in a body reports the body's tag. Free geometry reports the part stored in its record.
// Any other kind of entity is wrong_class.
int AskPart(const char* function, int tag, int cls, int* part)
{
    return KernelRun(function, [&]() -> int {
        if (!part)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(tag, cls, &where))
            return code;
        if (where.kind == Kind::BodyGeom)
            *part = where.body->tag;
        else if (where.kind == Kind::FreeGeom)
            *part = where.partition->state.freeGeoms.at(tag).part;
        else
            return BQ_ERROR_wrong_class;
        return 0;
    });
}

// A null shape is returned for any kind other than sub-entity or body. The range functions turn
// that into wrong_class.
TopoDS_Shape ShapeOfTopol(const Located& where)
{
    if (where.kind == Kind::Sub)
        return SubEntityOf(where).shape;
    if (where.kind == Kind::Body)
        return where.body->shape;
    return TopoDS_Shape();
}

// The parameters are zeroed because shape-to-shape ranging has no parameters to give. Callers that
// do have parameters overwrite them afterwards.
void FillEnd(BQ_range_end_t* end, int entity, const gp_Pnt& p)
{
    end->entity = entity;
    end->vector = V(p.XYZ());
    end->parameters[0] = end->parameters[1] = 0.0;
}

// A failed or empty distance computation still returns 0 and marks the result not_found, so
// callers see success without a range. When several solutions exist, only the first (the library
// counts from 1) is reported.
int RangeShapes(const TopoDS_Shape& a, const TopoDS_Shape& b, int tagA, int tagB,
                BQ_range_r_t* result)
{
    BRepExtrema_DistShapeShape dist(a, b);
    if (!dist.IsDone() || dist.NbSolution() < 1) {
        result->result = BQ_range_result_not_found;
        return 0;
    }
    result->result = BQ_range_result_found;
    result->distance = dist.Value();
    FillEnd(&result->end[0], tagA, dist.PointOnShape1(1));
    FillEnd(&result->end[1], tagB, dist.PointOnShape2(1));
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry under topology

int BQ_VERTEX_ask_point(int vertex, int* point)
{
    // Vertex, edge and face enquiries share AskSubGeom and differ only in the class they require
    // and the function name passed to KernelRun.
    return AskSubGeom("BQ_VERTEX_ask_point", vertex, BQ_CLASS_vertex, point, nullptr);
}
int BQ_EDGE_ask_curve(int edge, int* curve)
{
    return AskSubGeom("BQ_EDGE_ask_curve", edge, BQ_CLASS_edge, curve, nullptr);
}
int BQ_EDGE_ask_geometry(int edge, int* curve)
{
    // This behaves the same as BQ_EDGE_ask_curve.
    return AskSubGeom("BQ_EDGE_ask_geometry", edge, BQ_CLASS_edge, curve, nullptr);
}
int BQ_EDGE_ask_oriented_curve(int edge, int* curve, bool* orientation)
{
    // AskSubGeom treats a null orientation as "not wanted", so the oriented forms must refuse a
    // null themselves. They do it through KernelRun so the error is reported like the others.
    if (!orientation)
        return KernelRun("BQ_EDGE_ask_oriented_curve", [] { return int(BQ_ERROR_null_arg); });
    return AskSubGeom("BQ_EDGE_ask_oriented_curve", edge, BQ_CLASS_edge, curve, orientation);
}
int BQ_FACE_ask_surf(int face, int* surf)
{
    return AskSubGeom("BQ_FACE_ask_surf", face, BQ_CLASS_face, surf, nullptr);
}
int BQ_FACE_ask_oriented_surf(int face, int* surf, bool* orientation)
{
    if (!orientation)
        return KernelRun("BQ_FACE_ask_oriented_surf", [] { return int(BQ_ERROR_null_arg); });
    return AskSubGeom("BQ_FACE_ask_oriented_surf", face, BQ_CLASS_face, surf, orientation);
}

int BQ_SURF_ask_faces(int surf, int* n, int** faces)
{
    // The outputs are cleared before anything can fail, so a caller sees an empty result after any
    // error, including a null-argument error on the other output.
    if (n)
        *n = 0;
    if (faces)
        *faces = nullptr;
    return KernelRun("BQ_SURF_ask_faces", [&]() -> int {
        if (!n || !faces)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(surf, BQ_CLASS_surf, &where))
            return code;
        std::vector<int> list;
        // Only surfaces held in a body have faces. A free surface resolves successfully and yields
        // an empty list.
        if (where.kind == Kind::BodyGeom)
            for (int face : where.body->faces)
                if (where.body->subs.at(face).geom == surf)
                    list.push_back(face);
        OutArray(list, n, faces);
        return 0;
    });
}

int BQ_CURVE_ask_part(int curve, int* part)
{
    // The point, curve and surface forms differ only in the class they check for.
    return AskPart("BQ_CURVE_ask_part", curve, BQ_CLASS_curve, part);
}
int BQ_SURF_ask_part(int surf, int* part)
{
    return AskPart("BQ_SURF_ask_part", surf, BQ_CLASS_surf, part);
}
int BQ_POINT_ask_part(int point, int* part)
{
    return AskPart("BQ_POINT_ask_part", point, BQ_CLASS_point, part);
}

// ---------------------------------------------------------------------------------------------
// Standard forms

int BQ_POINT_ask(int point, BQ_POINT_sf_t* sf)
{
    // A point's position is stored directly as a gp_Pnt, not as a handle, so no DownCast is
    // needed.
    return AskForm("BQ_POINT_ask", point, BQ_CLASS_point, sf,
                   [](const GeomData& g, BQ_POINT_sf_t* out) { out->position = V(g.point.XYZ()); });
}

int BQ_LINE_ask(int line, BQ_LINE_sf_t* sf)
{
    return AskForm(
        "BQ_LINE_ask", line, BQ_CLASS_line, sf, [](const GeomData& g, BQ_LINE_sf_t* out) {
            // Trims are stripped first, so a bounded line reports the infinite line beneath it.
            // The standard form carries only a location and a direction.
            gp_Lin l = Handle(Geom_Line)::DownCast(BasisCurve(g.curve))->Lin();
            out->basis_set = BQ_AXIS1_sf_t{V(l.Location().XYZ()), V(l.Direction().XYZ())};
        });
}

int BQ_CIRCLE_ask(int circle, BQ_CIRCLE_sf_t* sf)
{
    return AskForm("BQ_CIRCLE_ask", circle, BQ_CLASS_circle, sf,
                   [](const GeomData& g, BQ_CIRCLE_sf_t* out) {
                       gp_Circ c = Handle(Geom_Circle)::DownCast(BasisCurve(g.curve))->Circ();
                       // The circle's Ax2 is wrapped in a right-handed Ax3 before being converted
                       // to the standard form.
                       out->basis_set = Axis2(gp_Ax3(c.Position()));
                       out->radius = c.Radius();
                   });
}

int BQ_ELLIPSE_ask(int ellipse, BQ_ELLIPSE_sf_t* sf)
{
    return AskForm("BQ_ELLIPSE_ask", ellipse, BQ_CLASS_ellipse, sf,
                   [](const GeomData& g, BQ_ELLIPSE_sf_t* out) {
                       // MajorRadius goes to R1 and MinorRadius to R2, so R1 >= R2 whenever the
                       // library keeps its major/minor ordering.
                       gp_Elips e = Handle(Geom_Ellipse)::DownCast(BasisCurve(g.curve))->Elips();
                       out->basis_set = Axis2(gp_Ax3(e.Position()));
                       out->R1 = e.MajorRadius();
                       out->R2 = e.MinorRadius();
                   });
}

int BQ_PLANE_ask(int plane, BQ_PLANE_sf_t* sf)
{
    return AskForm("BQ_PLANE_ask", plane, BQ_CLASS_plane, sf,
                   [](const GeomData& g, BQ_PLANE_sf_t* out) {
                       // Geom_Plane::Position is an Ax3 that may be left-handed. Axis2 keeps only
                       // its axis and X direction, so the handedness is not reported.
                       out->basis_set =
                           Axis2(Handle(Geom_Plane)::DownCast(BasisSurface(g.surface))->Position());
                   });
}

int BQ_CYL_ask(int cyl, BQ_CYL_sf_t* sf)
{
    return AskForm("BQ_CYL_ask", cyl, BQ_CLASS_cyl, sf, [](const GeomData& g, BQ_CYL_sf_t* out) {
        gp_Cylinder c =
            Handle(Geom_CylindricalSurface)::DownCast(BasisSurface(g.surface))->Cylinder();
        out->basis_set = Axis2(c.Position());
        out->radius = c.Radius();
    });
}

int BQ_CONE_ask(int cone, BQ_CONE_sf_t* sf)
{
    return AskForm(
        "BQ_CONE_ask", cone, BQ_CLASS_cone, sf, [](const GeomData& g, BQ_CONE_sf_t* out) {
            gp_Cone c = Handle(Geom_ConicalSurface)::DownCast(BasisSurface(g.surface))->Cone();
            gp_Ax3 pos = c.Position();
            double angle = c.SemiAngle();
            // The standard form opens along its axis: a cone that narrows along its placement is
            // given with the axis reversed.
            if (angle < 0) {
                // The X direction is kept, so the reference direction in the result is unchanged.
                // For example, a semi-angle of -0.3 is returned as half_angle 0.3 with the axis
                // reversed.
                pos = gp_Ax3(pos.Location(), pos.Direction().Reversed(), pos.XDirection());
                angle = -angle;
            }
            out->basis_set = Axis2(pos);
            // RefRadius is the radius at the placement's location, which reversing the axis does
            // not move.
            out->radius = c.RefRadius();
            out->half_angle = angle;
        });
}

int BQ_SPHERE_ask(int sphere, BQ_SPHERE_sf_t* sf)
{
    return AskForm(
        "BQ_SPHERE_ask", sphere, BQ_CLASS_sphere, sf, [](const GeomData& g, BQ_SPHERE_sf_t* out) {
            gp_Sphere s =
                Handle(Geom_SphericalSurface)::DownCast(BasisSurface(g.surface))->Sphere();
            out->basis_set = Axis2(s.Position());
            out->radius = s.Radius();
        });
}

int BQ_TORUS_ask(int torus, BQ_TORUS_sf_t* sf)
{
    return AskForm(
        "BQ_TORUS_ask", torus, BQ_CLASS_torus, sf, [](const GeomData& g, BQ_TORUS_sf_t* out) {
            gp_Torus t = Handle(Geom_ToroidalSurface)::DownCast(BasisSurface(g.surface))->Torus();
            out->basis_set = Axis2(t.Position());
            out->major_radius = t.MajorRadius();
            // The major radius is the distance from the axis to the centre of the tube, and the
            // minor radius is the radius of the tube.
            out->minor_radius = t.MinorRadius();
        });
}

int BQ_OFFSET_ask(int offset, BQ_OFFSET_sf_t* sf)
{
    return KernelRun("BQ_OFFSET_ask", [&]() -> int {
        if (!sf)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        Located where;
        if (int code = ResolveGeom(offset, BQ_CLASS_offset, &data, &where))
            return code;
        // The underlying surface is handed as a new orphan surface.
        auto off = Handle(Geom_OffsetSurface)::DownCast(BasisSurface(data->surface));
        // Every call makes a new free record with a new tag and identifier, so asking twice gives
        // two distinct orphan surfaces.
        FreeGeomRecord record;
        record.data.surface = off->BasisSurface();
        // The class is recomputed from the basis surface itself, so the orphan is typed as a
        // plane, cylinder and so on.
        record.data.cls = ClassOfSurface(record.data.surface);
        PartitionState& st = where.partition->Change();
        record.identifier = st.nextFreeIdentifier++;
        int tag = CurrentSession()->NewTag();
        st.freeGeoms[tag] = record;
        sf->underlying_surface = tag;
        // StandardNormalSign converts the library's offset sign into the sense of the standard
        // form's normal. For example, a sign of -1 and an Offset of 2 give an offset_distance of
        // -2.
        sf->offset_distance = StandardNormalSign(off) * off->Offset();
        return 0;
    });
}

int BQ_POINT_create(const BQ_POINT_sf_t* sf, int* point)
{
    // A point form has nothing to validate, so creation always succeeds once both pointers are
    // non-null.
    return CreateForm("BQ_POINT_create", sf, point, [](const BQ_POINT_sf_t& in, GeomData* out) {
        out->cls = BQ_CLASS_point;
        out->point = P(in.position);
        return true;
    });
}

int BQ_LINE_create(const BQ_LINE_sf_t* sf, int* line)
{
    return CreateForm("BQ_LINE_create", sf, line, [](const BQ_LINE_sf_t& in, GeomData* out) {
        // The axis may be any non-zero length, because gp_Dir normalises it. A zero axis makes
        // CreateForm return bad_value.
        gp_Vec axis = Vec(in.basis_set.axis);
        if (axis.Magnitude() < 1e-12)
            return false;
        out->curve = new Geom_Line(P(in.basis_set.location), gp_Dir(axis));
        out->cls = BQ_CLASS_line;
        return true;
    });
}

int BQ_CIRCLE_create(const BQ_CIRCLE_sf_t* sf, int* circle)
{
    return CreateForm("BQ_CIRCLE_create", sf, circle, [](const BQ_CIRCLE_sf_t& in, GeomData* out) {
        gp_Ax3 ax;
        // Writing !(radius > 0) also refuses a NaN radius, which a plain radius <= 0 test would
        // let through.
        if (!MakeAx3(in.basis_set, &ax) || !(in.radius > 0))
            return false;
        // The circle's Ax2 comes from the right-handed Ax3, so the circle's plane normal is the
        // given axis.
        out->curve = new Geom_Circle(ax.Ax2(), in.radius);
        out->cls = BQ_CLASS_circle;
        return true;
    });
}

int BQ_PLANE_create(const BQ_PLANE_sf_t* sf, int* plane)
{
    return CreateForm("BQ_PLANE_create", sf, plane, [](const BQ_PLANE_sf_t& in, GeomData* out) {
        gp_Ax3 ax;
        // Only the placement is checked. Any non-zero axis gives a valid plane.
        if (!MakeAx3(in.basis_set, &ax))
            return false;
        out->surface = new Geom_Plane(ax);
        out->cls = BQ_CLASS_plane;
        return true;
    });
}

int BQ_CYL_create(const BQ_CYL_sf_t* sf, int* cyl)
{
    return CreateForm("BQ_CYL_create", sf, cyl, [](const BQ_CYL_sf_t& in, GeomData* out) {
        gp_Ax3 ax;
        if (!MakeAx3(in.basis_set, &ax) || !(in.radius > 0))
            return false;
        out->surface = new Geom_CylindricalSurface(ax, in.radius);
        out->cls = BQ_CLASS_cyl;
        return true;
    });
}

int BQ_CONE_create(const BQ_CONE_sf_t* sf, int* cone)
{
    return CreateForm("BQ_CONE_create", sf, cone, [](const BQ_CONE_sf_t& in, GeomData* out) {
        gp_Ax3 ax;
        // A zero radius is allowed, which puts the apex at the location. The half angle must lie
        // strictly inside (0, π/2), kept 1e-11 away from both ends where the cone would become a
        // plane or a cylinder.
        if (!MakeAx3(in.basis_set, &ax) || !(in.radius >= 0) || !(in.half_angle > 1e-11) ||
            !(in.half_angle < M_PI / 2 - 1e-11))
            return false;
        out->surface = new Geom_ConicalSurface(ax, in.half_angle, in.radius);
        out->cls = BQ_CLASS_cone;
        return true;
    });
}

int BQ_SPHERE_create(const BQ_SPHERE_sf_t* sf, int* sphere)
{
    return CreateForm("BQ_SPHERE_create", sf, sphere, [](const BQ_SPHERE_sf_t& in, GeomData* out) {
        gp_Ax3 ax;
        if (!MakeAx3(in.basis_set, &ax) || !(in.radius > 0))
            return false;
        out->surface = new Geom_SphericalSurface(ax, in.radius);
        out->cls = BQ_CLASS_sphere;
        return true;
    });
}

int BQ_TORUS_create(const BQ_TORUS_sf_t* sf, int* torus)
{
    return CreateForm("BQ_TORUS_create", sf, torus, [](const BQ_TORUS_sf_t& in, GeomData* out) {
        gp_Ax3 ax;
        // Both radii must be positive. This test does not compare the minor radius with the major
        // radius.
        if (!MakeAx3(in.basis_set, &ax) || !(in.minor_radius > 0) || !(in.major_radius > 0))
            return false;
        out->surface = new Geom_ToroidalSurface(ax, in.major_radius, in.minor_radius);
        out->cls = BQ_CLASS_torus;
        return true;
    });
}

int BQ_POINT_make_minimum_body(int point, int* body)
{
    return KernelRun("BQ_POINT_make_minimum_body", [&]() -> int {
        if (!body)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        Located where;
        if (int code = ResolveGeom(point, BQ_CLASS_point, &data, &where))
            return code;
        // The body is built from the point's position alone. The point record itself is not
        // changed or consumed.
        TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(data->point);
        int tag = CurrentSession()->NewTag();
        BodyPtr record = BuildBodyRecord(*CurrentSession(), tag, vertex, nullptr, nullptr);
        // The new body is installed in the partition that owns the point, not in the current
        // partition.
        InstallBody(where.partition->Change(), record);
        *body = tag;
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// Surfaces: offset, parameters, evaluation

int BQ_SURF_offset(int surf, double distance, int* offset_surf)
{
    return KernelRun("BQ_SURF_offset", [&]() -> int {
        if (!offset_surf)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        Located where;
        if (int code = ResolveGeom(surf, BQ_CLASS_surf, &data, &where))
            return code;
        // A zero distance is refused with its own error code instead of producing a copy of the
        // surface.
        if (distance == 0.0)
            return BQ_ERROR_offset_is_copy;
        GeomData result;
        // Trims are stripped first, so the offset is of the whole underlying surface and the
        // result carries no trim.
        Handle(Geom_Surface) basis = BasisSurface(data->surface);
        // The switch uses the class recorded in the data, while the DownCasts use the basis
        // surface. The two must agree for the casts to succeed.
        switch (data->cls) {
            case BQ_CLASS_plane: {
                gp_Pln pln = Handle(Geom_Plane)::DownCast(basis)->Pln();
                // The plane is moved along its own axis direction, so a positive distance moves it
                // to the side the placement's axis points to.
                pln.Translate(gp_Vec(pln.Axis().Direction()) * distance);
                result.surface = new Geom_Plane(pln);
                break;
            }
            // Along the standard form's normal, which points away from the axis or centre.
            case BQ_CLASS_cyl: {
                gp_Cylinder c = Handle(Geom_CylindricalSurface)::DownCast(basis)->Cylinder();
                // For example, radius 5 with distance -2 gives 3. A distance of -5 gives 0, which
                // fails the 1e-8 floor and returns offset_failed.
                double r = c.Radius() + distance;
                if (!(r > 1e-8))
                    return BQ_ERROR_offset_failed;
                result.surface = new Geom_CylindricalSurface(c.Position(), r);
                break;
            }
            case BQ_CLASS_sphere: {
                gp_Sphere s = Handle(Geom_SphericalSurface)::DownCast(basis)->Sphere();
                double r = s.Radius() + distance;
                if (!(r > 1e-8))
                    return BQ_ERROR_offset_failed;
                result.surface = new Geom_SphericalSurface(s.Position(), r);
                break;
            }
            // A cone offset is a cone on the same axis with the same half angle: a point at the
            // location's radius moves by the distance along the normal, which leans off the radial
            // direction by the half angle, so the radius at the location grows by distance / cos.
            case BQ_CLASS_cone: {
                gp_Cone c = Handle(Geom_ConicalSurface)::DownCast(basis)->Cone();
                // For example, with a half angle of 60°, cos is 0.5, so a distance of 1 grows the
                // radius at the location by 2.
                double r = c.RefRadius() + distance / std::cos(c.SemiAngle());
                if (!(r > 1e-8))
                    return BQ_ERROR_offset_failed;
                // The cone keeps its position and semi-angle unchanged. Only the reference radius
                // changes.
                result.surface = new Geom_ConicalSurface(c.Position(), c.SemiAngle(), r);
                break;
            }
            case BQ_CLASS_torus: {
                gp_Torus t = Handle(Geom_ToroidalSurface)::DownCast(basis)->Torus();
                double r = t.MinorRadius() + distance;
                // The tube radius must stay below the major radius. For example, major radius 10
                // and minor radius 2 with distance 8 give 10, which returns offset_failed.
                if (!(r > 1e-8) || r >= t.MajorRadius())
                    return BQ_ERROR_offset_failed;
                result.surface = new Geom_ToroidalSurface(t.Position(), t.MajorRadius(), r);
                break;
            }
            case BQ_CLASS_offset: {
                auto off = Handle(Geom_OffsetSurface)::DownCast(basis);
                // Offsetting an offset surface folds into a single offset of the same basis. The
                // new distance is first converted to the library's sign through StandardNormalSign
                // and then added.
                result.surface = new Geom_OffsetSurface(
                    off->BasisSurface(), off->Offset() + StandardNormalSign(off) * distance);
                break;
            }
            default:
                // Any other surface kind is wrapped in a general offset surface, with the distance
                // converted to the library's sign.
                result.surface =
                    new Geom_OffsetSurface(basis, StandardNormalSign(basis) * distance);
                break;
        }
        // The class is taken from the resulting surface, not copied from the input, because the
        // new surface can be of a different kind than the original.
        result.cls = ClassOfSurface(result.surface);
        FreeGeomRecord record;
        record.data = result;
        // The result goes into the partition that owns the source surface.
        PartitionState& st = where.partition->Change();
        record.identifier = st.nextFreeIdentifier++;
        *offset_surf = CurrentSession()->NewTag();
        st.freeGeoms[*offset_surf] = record;
        return 0;
    });
}

int BQ_SURF_ask_params(int surf, BQ_PARAM_sf_t params[2])
{
    return KernelRun("BQ_SURF_ask_params", [&]() -> int {
        if (!params)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        if (int code = ResolveGeom(surf, BQ_CLASS_surf, &data))
            return code;
        double u1, u2, v1, v2;
        // Bounds is read from the stored surface, not from the basis, so a trimmed surface reports
        // its trim ranges.
        data->surface->Bounds(u1, u2, v1, v2);
        params[0].range = BQ_INTERVAL_t{{u1, u2}};
        params[1].range = BQ_INTERVAL_t{{v1, v2}};
        params[0].periodic =
            data->surface->IsUPeriodic() ? BQ_PARAM_periodic_yes : BQ_PARAM_periodic_no;
        params[1].periodic =
            data->surface->IsVPeriodic() ? BQ_PARAM_periodic_yes : BQ_PARAM_periodic_no;
        // A non-periodic direction gets a period of 0.
        params[0].period = data->surface->IsUPeriodic() ? data->surface->UPeriod() : 0.0;
        params[1].period = data->surface->IsVPeriodic() ? data->surface->VPeriod() : 0.0;
        return 0;
    });
}

namespace {
// Orders above 2 in either direction are refused. p must have room for every entry the loops below
// write.
int EvalSurface(const GeomData& g, BQ_UV_t uv, int nu, int nv, bool triangular, BQ_VECTOR_t* p)
{
    if (nu < 0 || nv < 0 || nu > 2 || nv > 2)
        return BQ_ERROR_bad_value;
    double u = uv.param[0], v = uv.param[1];
    int k = 0;
    // Entries are laid out with v order in the outer loop and u order in the inner loop. For
    // example, rectangular with nu=2 and nv=1 gives P, Su, Suu, Sv, Suv, Suuv.
    for (int j = 0; j <= nv; ++j) {
        // In triangular mode only i+j <= nu is written. For nu=2 and nv=2 that gives P, Su, Suu,
        // Sv, Suv, Svv. When j exceeds nu, top is negative and the row is skipped.
        int top = triangular ? nu - j : nu;
        for (int i = 0; i <= top; ++i) {
            // The position comes from Value, because DN is used only for derivatives of order one
            // or higher.
            if (i == 0 && j == 0)
                p[k++] = V(g.surface->Value(u, v).XYZ());
            else
                p[k++] = V(g.surface->DN(u, v, i, j).XYZ());
        }
    }
    return 0;
}
}  // namespace

int BQ_SURF_eval(int surf, BQ_UV_t uv, int n_u_derivs, int n_v_derivs, bool triangular,
                 BQ_VECTOR_t* p)
{
    return KernelRun("BQ_SURF_eval", [&]() -> int {
        if (!p)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        if (int code = ResolveGeom(surf, BQ_CLASS_surf, &data))
            return code;
        return EvalSurface(*data, uv, n_u_derivs, n_v_derivs, triangular, p);
    });
}

int BQ_SURF_eval_with_normal(int surf, BQ_UV_t uv, int n_u_derivs, int n_v_derivs, bool triangular,
                             BQ_VECTOR_t* p, BQ_VECTOR_t* normal)
{
    return KernelRun("BQ_SURF_eval_with_normal", [&]() -> int {
        if (!p || !normal)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        if (int code = ResolveGeom(surf, BQ_CLASS_surf, &data))
            return code;
        // p is filled before the normal is tried, so p keeps its values even when the normal then
        // fails.
        if (int code = EvalSurface(*data, uv, n_u_derivs, n_v_derivs, triangular, p))
            return code;
        gp_Dir n;
        // Return codes 0 and 1 from NormEstim are accepted. Anything above 1 is treated as no
        // usable normal and reported as bad_value.
        if (GeomLib::NormEstim(data->surface, gp_Pnt2d(uv.param[0], uv.param[1]), 1e-9, n) > 1)
            return BQ_ERROR_bad_value;
        *normal = V(n.XYZ() * StandardNormalSign(data->surface));
        return 0;
    });
}

int BQ_SURF_parameterise_vector(int surf, BQ_VECTOR_t vector, BQ_UV_t* uv)
{
    return KernelRun("BQ_SURF_parameterise_vector", [&]() -> int {
        if (!uv)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        if (int code = ResolveGeom(surf, BQ_CLASS_surf, &data))
            return code;
        GeomAPI_ProjectPointOnSurf projector(P(vector), data->surface);
        // The vector must lie within 1e-7 of the surface. Points farther away are refused instead
        // of being given the parameters of their projection.
        if (!projector.IsDone() || projector.NbPoints() == 0 || projector.LowerDistance() > 1e-7)
            return BQ_ERROR_bad_value;
        projector.LowerDistanceParameters(uv->param[0], uv->param[1]);
        return 0;
    });
}

int BQ_CURVE_ask_interval(int curve, BQ_INTERVAL_t* interval)
{
    return KernelRun("BQ_CURVE_ask_interval", [&]() -> int {
        if (!interval)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        if (int code = ResolveGeom(curve, BQ_CLASS_curve, &data))
            return code;
        // The parameter range is that of the stored curve, so a trimmed curve reports its trim,
        // not the range of its basis.
        interval->value[0] = data->curve->FirstParameter();
        interval->value[1] = data->curve->LastParameter();
        return 0;
    });
}

int BQ_CURVE_eval(int curve, double t, int n_derivs, BQ_VECTOR_t* p)
{
    return KernelRun("BQ_CURVE_eval", [&]() -> int {
        if (!p)
            return BQ_ERROR_null_arg;
        // At most two derivatives are given. p must hold n_derivs + 1 vectors: the point, then the
        // first and second derivatives in order.
        if (n_derivs < 0 || n_derivs > 2)
            return BQ_ERROR_bad_value;
        const GeomData* data = nullptr;
        if (int code = ResolveGeom(curve, BQ_CLASS_curve, &data))
            return code;
        p[0] = V(data->curve->Value(t).XYZ());
        for (int i = 1; i <= n_derivs; ++i)
            p[i] = V(data->curve->DN(t, i).XYZ());
        return 0;
    });
}

int BQ_FACE_find_uvbox(int face, BQ_UVBOX_t* uvbox)
{
    return KernelRun("BQ_FACE_find_uvbox", [&]() -> int {
        if (!uvbox)
            return BQ_ERROR_null_arg;
        Located where;
        // This reuses the Located that SubOf filled: kind None means the tag did not resolve at
        // all, and any other kind means it is not a face.
        if (!SubOf(face, BQ_CLASS_face, &where))
            return where.kind == Kind::None ? BQ_ERROR_bad_tag : BQ_ERROR_wrong_class;
        double u1, u2, v1, v2;
        BRepTools::UVBounds(TopoDS::Face(where.body->subs.at(face).shape), u1, u2, v1, v2);
        *uvbox = BQ_UVBOX_t{{u1, v1, u2, v2}};
        return 0;
    });
}

int BQ_GEOM_is_coincident(int geom1, int geom2, bool* coincident)
{
    return KernelRun("BQ_GEOM_is_coincident", [&]() -> int {
        if (!coincident)
            return BQ_ERROR_null_arg;
        const GeomData *a = nullptr, *b = nullptr;
        if (int code = ResolveGeom(geom1, BQ_CLASS_geom, &a))
            return code;
        if (int code = ResolveGeom(geom2, BQ_CLASS_geom, &b))
            return code;
        *coincident = Coincident(*a, *b, 1e-8);
        return 0;
    });
}

int BQ_GEOM_range_vector(int geom, BQ_VECTOR_t vector, const BQ_TOPOL_range_o_t* /*options*/,
                         BQ_range_r_t* result)
{
    return KernelRun("BQ_GEOM_range_vector", [&]() -> int {
        if (!result)
            return BQ_ERROR_null_arg;
        const GeomData* data = nullptr;
        if (int code = ResolveGeom(geom, BQ_CLASS_geom, &data))
            return code;
        gp_Pnt target = P(vector);
        *result = BQ_range_r_t{};
        result->result = BQ_range_result_not_found;
        gp_Pnt nearest;
        double params[2] = {0.0, 0.0};
        // Points are tested first, then curves, then surfaces, so data holding a curve is always
        // ranged as a curve.
        if (data->cls == BQ_CLASS_point) {
            nearest = data->point;
        } else if (!data->curve.IsNull()) {
            GeomAPI_ProjectPointOnCurve projector(target, data->curve);
            // If the curve has no projection, the result is left as not_found while 0 is still
            // returned.
            if (projector.NbPoints() == 0)
                return 0;
            nearest = projector.NearestPoint();
            params[0] = projector.LowerDistanceParameter();
        } else {
            GeomAPI_ProjectPointOnSurf projector(target, data->surface);
            if (!projector.IsDone() || projector.NbPoints() == 0)
                return 0;
            nearest = projector.NearestPoint();
            projector.LowerDistanceParameters(params[0], params[1]);
        }
        result->result = BQ_range_result_found;
        result->distance = nearest.Distance(target);
        FillEnd(&result->end[0], geom, nearest);
        // The parameters are the curve parameter, or the surface's u and v, of the nearest point.
        // For a point they stay at 0.
        result->end[0].parameters[0] = params[0];
        result->end[0].parameters[1] = params[1];
        // The second end is the given position itself and carries entity 0.
        FillEnd(&result->end[1], 0, target);
        return 0;
    });
}

int BQ_TOPOL_range(int topol1, int topol2, const BQ_TOPOL_range_o_t* /*options*/,
                   BQ_range_r_t* result)
{
    return KernelRun("BQ_TOPOL_range", [&]() -> int {
        if (!result)
            return BQ_ERROR_null_arg;
        Located a, b;
        // Both tags must resolve before anything is computed. Topology that is neither a body nor
        // a sub-entity then fails as wrong_class.
        if (int code = ResolveClass(topol1, BQ_CLASS_topol, &a))
            return code;
        if (int code = ResolveClass(topol2, BQ_CLASS_topol, &b))
            return code;
        TopoDS_Shape sa = ShapeOfTopol(a), sb = ShapeOfTopol(b);
        if (sa.IsNull() || sb.IsNull())
            return BQ_ERROR_wrong_class;
        *result = BQ_range_r_t{};
        return RangeShapes(sa, sb, topol1, topol2, result);
    });
}

int BQ_TOPOL_range_vector(int topol, BQ_VECTOR_t vector, const BQ_TOPOL_range_o_t* /*options*/,
                          BQ_range_r_t* result)
{
    return KernelRun("BQ_TOPOL_range_vector", [&]() -> int {
        if (!result)
            return BQ_ERROR_null_arg;
        Located a;
        if (int code = ResolveClass(topol, BQ_CLASS_topol, &a))
            return code;
        TopoDS_Shape sa = ShapeOfTopol(a);
        if (sa.IsNull())
            return BQ_ERROR_wrong_class;
        *result = BQ_range_r_t{};
        // The position becomes a temporary vertex so the same shape-to-shape ranging can be used.
        // Its end carries entity 0.
        return RangeShapes(sa, BRepBuilderAPI_MakeVertex(P(vector)), topol, 0, result);
    });
}

int BQ_GEOM_transform_2(int n, const int* geoms, int transf, const BQ_GEOM_transform_o_t* options,
                        int* results, unsigned char* result_flags)
{
    return KernelRun("BQ_GEOM_transform_2", [&]() -> int {
        if (n < 0)
            return BQ_ERROR_bad_count;
        // With n = 0 the arrays may be null. The transform tag is still resolved, and the call
        // succeeds with nothing done.
        if (n > 0 && (!geoms || !results))
            return BQ_ERROR_null_arg;
        Located t;
        if (int code = ResolveClass(transf, BQ_CLASS_transf, &t))
            return code;
        // The transform is copied out of the partition that owns the transform tag.
        const gp_Trsf trsf = t.partition->state.transfs.at(transf).trsf;
        bool copy = options && options->transform_mode == BQ_GEOM_transform_copy;
        std::vector<Located> where(n);
        // Every tag is resolved and checked before anything changes, so a bad tag anywhere in the
        // list leaves all geometry untouched.
        for (int i = 0; i < n; ++i) {
            if (int code = ResolveClass(geoms[i], BQ_CLASS_geom, &where[i]))
                return code;
            // Geometry held in a body can only be transformed as a copy. Only free geometry can be
            // changed in place.
            if (where[i].kind != Kind::FreeGeom && !copy)
                return BQ_ERROR_wrong_class;
        }
        for (int i = 0; i < n; ++i) {
            // The data is copied, and Transformed also returns new geometry, so the source stays
            // unchanged until the write below.
            GeomData data = *GeomOf(where[i]);
            if (data.cls == BQ_CLASS_point)
                data.point.Transform(trsf);
            else if (!data.curve.IsNull())
                data.curve = Handle(Geom_Curve)::DownCast(data.curve->Transformed(trsf));
            else
                data.surface = Handle(Geom_Surface)::DownCast(data.surface->Transformed(trsf));
            PartitionState& st = where[i].partition->Change();
            // In copy mode each result is a new free record in the source's partition, with a new
            // tag and a new identifier.
            if (copy) {
                FreeGeomRecord record;
                record.data = data;
                record.identifier = st.nextFreeIdentifier++;
                results[i] = CurrentSession()->NewTag();
                st.freeGeoms[results[i]] = record;
            } else {
                // In place, the record's data is replaced and the original tag is returned as the
                // result.
                st.freeGeoms.at(geoms[i]).data = data;
                results[i] = geoms[i];
            }
            // When flags are wanted, each entry is set to 1.
            if (result_flags)
                result_flags[i] = 1;
        }
        return 0;
    });
}
