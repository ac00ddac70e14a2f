#pragma once
// What the imported-parts example measures of a part designed elsewhere, asked of the kernel's
// own interface, which answers no box and no area: the box of the part's edges, and the area of
// a planar face from its boundary (the integral of (p - o) x dp over its edges, half of it along
// the normal). Which way round each edge counts is told by the side of it the face lies on, not
// by the orientation flags the file brought, so a part from another system measures the same
// as one of our own.

#include <brennik.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace PartMeasures {

using Point = std::array<double, 3>;

inline Point Add(const Point& a, const Point& b, double scale = 1.0)
{
    return {a[0] + scale * b[0], a[1] + scale * b[1], a[2] + scale * b[2]};
}
inline double Dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Point Cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The kernel's list of a body's faces or edges, or of a face's edges.
inline std::vector<int> Listed(int (*ask)(int, int*, int**), int owner)
{
    int count = 0;
    int* tags = nullptr;
    ask(owner, &count, &tags);
    std::vector<int> list(tags, tags + count);
    BQ_MEMORY_free(tags);
    return list;
}
inline std::vector<int> Faces(int body) { return Listed(&BQ_BODY_ask_faces, body); }

// The distance from a point to a face, edge or body (a huge one when the kernel finds none).
inline double DistanceTo(int topol, const Point& point)
{
    const BQ_TOPOL_range_o_t options{1, 0.0};
    BQ_range_r_t range{};
    if (BQ_TOPOL_range_vector(topol, BQ_VECTOR_t{{point[0], point[1], point[2]}}, &options,
                              &range) != BQ_ERROR_no_errors ||
        range.result != BQ_range_result_found)
        return HUGE_VAL;
    return range.distance;
}

inline Point CurveAt(int curve, double t, Point* derivative = nullptr)
{
    BQ_VECTOR_t p[2]{};
    BQ_CURVE_eval(curve, t, 1, p);
    if (derivative)
        *derivative = {p[1].coord[0], p[1].coord[1], p[1].coord[2]};
    return {p[0].coord[0], p[0].coord[1], p[0].coord[2]};
}

// The stretch of its curve an edge covers, as increasing parameters.
struct Span {
    int curve = 0;
    double from = 0.0;
    double to = 0.0;
};

// The edge's span; false when the kernel gives the edge no curve.
inline bool EdgeSpan(int edge, Span* span)
{
    BQ_INTERVAL_t interval{};
    if (BQ_EDGE_ask_curve(edge, &span->curve) != BQ_ERROR_no_errors || span->curve == 0 ||
        BQ_CURVE_ask_interval(span->curve, &interval) != BQ_ERROR_no_errors)
        return false;
    const double first = interval.value[0], last = interval.value[1];
    const bool bounded = std::isfinite(first) && std::isfinite(last) && last - first < 1e50;
    const double period = last - first;
    const bool closed = bounded && [&] {
        const Point a = CurveAt(span->curve, first), b = CurveAt(span->curve, last);
        return std::sqrt(Dot(Add(a, b, -1.0), Add(a, b, -1.0))) < 1e-9;
    }();
    int vertices[2] = {0, 0};
    BQ_EDGE_ask_vertices(edge, vertices);
    if (vertices[0] == 0 || vertices[1] == 0) {
        // A closed edge without vertices runs the whole curve.
        span->from = first;
        span->to = last;
        return bounded;
    }
    // Each vertex at the nearest of the curve's own nearest point to it and the curve's ends:
    // the kernel's nearest point is looked for inside the curve and may miss a vertex at an end.
    double at[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        int point = 0;
        BQ_POINT_sf_t where{};
        if (BQ_VERTEX_ask_point(vertices[i], &point) != BQ_ERROR_no_errors ||
            BQ_POINT_ask(point, &where) != BQ_ERROR_no_errors)
            return false;
        const Point vertex = {where.position.coord[0], where.position.coord[1],
                              where.position.coord[2]};
        std::vector<double> candidates;
        BQ_range_r_t range{};
        const BQ_TOPOL_range_o_t options{1, 0.0};
        if (BQ_GEOM_range_vector(span->curve, where.position, &options, &range) ==
                BQ_ERROR_no_errors &&
            range.result == BQ_range_result_found)
            candidates.push_back(range.end[0].parameters[0]);
        if (bounded) {
            candidates.push_back(first);
            candidates.push_back(last);
        }
        double nearest = HUGE_VAL;
        for (double t : candidates) {
            const Point off = Add(CurveAt(span->curve, t), vertex, -1.0);
            if (Dot(off, off) < nearest) {
                nearest = Dot(off, off);
                at[i] = t;
            }
        }
        if (candidates.empty())
            return false;
    }
    span->from = std::min(at[0], at[1]);
    span->to = std::max(at[0], at[1]);
    if (!closed)
        return true;
    if (vertices[0] == vertices[1]) {
        span->to = span->from + period;
        return true;
    }
    // On a closed curve the edge is one of the two arcs between its vertices: the one whose
    // middle lies on it.
    const double inside = DistanceTo(edge, CurveAt(span->curve, 0.5 * (span->from + span->to)));
    const double around =
        DistanceTo(edge, CurveAt(span->curve, 0.5 * (span->to + span->from + period)));
    if (around < inside) {
        const double start = span->to;
        span->to = span->from + period;
        span->from = start;
    }
    return true;
}

// Points along the span, its ends included.
inline std::vector<Point> Samples(const Span& span, int intervals)
{
    std::vector<Point> points;
    for (int i = 0; i <= intervals; ++i)
        points.push_back(CurveAt(span.curve, span.from + (span.to - span.from) * i / intervals));
    return points;
}

// The smallest side of the box of the body's edges along the coordinate axes (0 when the body
// has no edge the kernel gives a curve).
inline double SmallestBoxSide(int body)
{
    Point low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int edge : Listed(&BQ_BODY_ask_edges, body)) {
        Span span;
        if (!EdgeSpan(edge, &span))
            continue;
        for (const Point& p : Samples(span, 32))
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], p[axis]);
                high[axis] = std::max(high[axis], p[axis]);
            }
    }
    const double side = std::min({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    return side > 0.0 ? side : 0.0;
}

struct PlanarFace {
    int face = 0;  // 0 when the body has no planar face
    double area = 0.0;
    Point normal{};  // outward
    Point onFace{};  // a point of its boundary
};

// The area of a planar face with the given outward normal, into area; false when the kernel
// gives one of its edges no span, so that its boundary cannot be followed all round. onFace
// receives the middle of its first edge. `step` is how far beside an edge the face is looked
// for: well under the narrowest strip of the face, well over the edges' tolerances.
inline bool PlanarFaceArea(int face, const Point& normal, double step, double* area, Point* onFace)
{
    // Gauss-Legendre, five points per piece.
    static const double s_nodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831,
                                      -0.9061798459386640, 0.9061798459386640};
    static const double s_weights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                        0.2369268850561891, 0.2369268850561891};
    const int pieces = 16;
    std::vector<Span> spans;
    for (int edge : Listed(&BQ_FACE_ask_edges, face)) {
        Span span;
        if (!EdgeSpan(edge, &span))
            return false;
        spans.push_back(span);
    }
    if (spans.empty())
        return false;
    // Measured from a point of the boundary, so that no large terms cancel.
    const Point origin = CurveAt(spans.front().curve, spans.front().from);
    double twice = 0.0;
    for (const Span& span : spans) {
        double along = 0.0;
        const double width = (span.to - span.from) / pieces;
        for (int piece = 0; piece < pieces; ++piece) {
            const double middle = span.from + width * (piece + 0.5);
            for (int k = 0; k < 5; ++k) {
                Point tangent;
                const Point p = CurveAt(span.curve, middle + 0.5 * width * s_nodes[k], &tangent);
                along +=
                    0.5 * width * s_weights[k] * Dot(Cross(Add(p, origin, -1.0), tangent), normal);
            }
        }
        // Run the right way round, the face lies on the edge's left seen from outside.
        Point tangent;
        const Point middle = CurveAt(span.curve, 0.5 * (span.from + span.to), &tangent);
        const double length = std::sqrt(Dot(tangent, tangent));
        if (length == 0.0)
            continue;
        const Point left = Cross(normal, tangent);
        const bool faceOnLeft = DistanceTo(face, Add(middle, left, step / length)) < 0.5 * step;
        twice += faceOnLeft ? along : -along;
    }
    *onFace = CurveAt(spans.front().curve, 0.5 * (spans.front().from + spans.front().to));
    *area = 0.5 * std::fabs(twice);
    return true;
}

// The planar face of largest area; of faces of equal area (to a part in a million), the first
// the kernel lists. `scale` is the part's size (its smallest box side).
inline PlanarFace LargestPlanarFace(int body, double scale)
{
    PlanarFace largest;
    for (int face : Faces(body)) {
        int surface = 0;
        int surfaceClass = 0;
        bool sense = true;
        BQ_PLANE_sf_t plane{};
        if (BQ_FACE_ask_oriented_surf(face, &surface, &sense) != BQ_ERROR_no_errors ||
            BQ_ENTITY_ask_class(surface, &surfaceClass) != BQ_ERROR_no_errors ||
            surfaceClass != BQ_CLASS_plane || BQ_PLANE_ask(surface, &plane) != BQ_ERROR_no_errors)
            continue;
        const double* axis = plane.basis_set.axis.coord;
        const double outward = sense ? 1.0 : -1.0;
        PlanarFace candidate;
        candidate.face = face;
        candidate.normal = {outward * axis[0], outward * axis[1], outward * axis[2]};
        if (PlanarFaceArea(face, candidate.normal, 1e-3 * scale, &candidate.area,
                           &candidate.onFace) &&
            candidate.area > largest.area * (1.0 + 1e-6))
            largest = candidate;
    }
    return largest;
}

}  // namespace PartMeasures
