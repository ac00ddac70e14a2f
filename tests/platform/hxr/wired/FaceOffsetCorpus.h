// The add-on's face offset on parts designed elsewhere, held against the geometry library's own
// offset of the one face: for each face of a part (planes first, then the other analytic
// faces) the add-on's face change offsets it by a small step outwards and inwards, and the
// library offsets that face alone on the same solid. What the library makes valid the geometry
// can follow; there the add-on should apply the change, and agree with the library's volume.
// Shared by the corpus test and the corpus benchmark.
#pragma once

#include "BodyStore.h"
#include "brennik.h"
#include "engine/ShapeChecks.h"
#include "hxr.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/hxr/ReportedReasonValue.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace hxr::testing {

// Whether a reason the report gives, or one it stands on, is an exception caught in a step.
inline bool CaughtAnException(const std::string& why)
{
    for (const std::string& name : ReasonNames(why)) {
        const engine::Reason reason = engine::ReasonNamed(name);
        if (reason == engine::Reason::ReasonGeometricException ||
            reason == engine::Reason::ReasonExceptionRaised ||
            reason == engine::Reason::ReasonExceptionInStep)
            return true;
    }
    return false;
}

// One face offset by one step, both ways of making it.
struct OffsetCase {
    int face = 0;  // its tag
    GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
    double distance = 0.0;
    double area = 0.0;  // of the face before
    // The library's offset of the face alone: a valid solid, and its volume.
    bool libraryValid = false;
    double libraryVolume = 0.0;
    // The add-on's: its error code (0 applied), the reason its report gives for a refusal,
    // whether the reason is an exception caught, the body's validity and volume after.
    int code = 0;
    std::string reason;
    bool fault = false;
    bool valid = false;
    double volume = 0.0;
    double libraryMs = 0.0, oursMs = 0.0;  // when a clock is given

    bool Applied() const { return code == HXR_ERROR_none; }
    // The volumes agree within a hundredth of the volume the face sweeps (and a millionth of the
    // body's, for faces of next to no area): the library and the add-on extend the neighbours the
    // same way, so they differ by no more than the rounding of either.
    bool VolumesAgree(double before) const
    {
        return std::abs(volume - libraryVolume) <=
               1e-2 * std::abs(area * distance) + 1e-6 * std::abs(before);
    }
};

struct CorpusPart {
    int body = 0;
    int faces = 0;
    double volume = 0.0;  // before
    double step = 0.0;    // a hundredth of the smallest side of the bounding box
    bool valid = false;   // the part as it came in, by the library's check
    std::vector<OffsetCase> cases;
};

struct CorpusOptions {
    int maxFacesPerType = 1 << 30;  // the first faces of each surface type, in the body's order
    bool library = true;            // run the library's offset beside
    std::function<double()> clock;  // milliseconds; none: no times
};

// Analytic surfaces, planes first.
inline int TypeRank(GeomAbs_SurfaceType type)
{
    switch (type) {
        case GeomAbs_Plane:
            return 0;
        case GeomAbs_Cylinder:
            return 1;
        case GeomAbs_Cone:
            return 2;
        case GeomAbs_Sphere:
            return 3;
        case GeomAbs_Torus:
            return 4;
        default:
            return -1;
    }
}

inline const char* TypeName(GeomAbs_SurfaceType type)
{
    static const char* s_names[] = {"plane", "cylinder", "cone", "sphere", "torus"};
    const int rank = TypeRank(type);
    return rank < 0 ? "other" : s_names[rank];
}

// The library's offset of one face of the solid, checked as the add-on checks its own.
inline bool LibraryOffset(const TopoDS_Shape& solid, const TopoDS_Shape& face, double distance,
                          double& volume)
{
    try {
        BRepOffset_MakeOffset offset;
        offset.Initialize(solid, 0.0, 1e-7, BRepOffset_Skin, false, false, GeomAbs_Intersection);
        offset.SetOffsetOnFace(TopoDS::Face(face), distance);
        offset.MakeOffsetShape();
        if (!offset.IsDone() || offset.Shape().IsNull() ||
            !BRepCheck_Analyzer(offset.Shape()).IsValid())
            return false;
        volume = hxr::engine::VolumeOf(offset.Shape());
        return volume > 0.0;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// Offsets each chosen face of the body by +1% and -1% of its smallest side, the add-on's way
// (each change undone by going back to a mark) and the library's; `reportFile` is where the
// add-on's debug report is written for each change (and removed afterwards).
inline CorpusPart RunOffsetCorpus(int body, const CorpusOptions& options,
                                  const std::string& reportFile)
{
    CorpusPart out;
    out.body = body;
    if (out.body == 0)
        return out;
    const TopoDS_Shape solid = brennik::store::ShapeOf(out.body);
    out.volume = hxr::engine::VolumeOf(solid);
    out.valid = BRepCheck_Analyzer(solid).IsValid();
    out.step = 1e-2 * hxr::engine::SmallestExtent(solid);
    int partition = 0, mark = 0, n = 0;
    int* faces = nullptr;
    BQ_ENTITY_ask_partition(out.body, &partition);
    BQ_BODY_ask_faces(out.body, &n, &faces);
    out.faces = n;
    std::vector<std::vector<int>> byType(5);
    for (int i = 0; i < n; ++i) {
        const int rank = TypeRank(
            BRepAdaptor_Surface(TopoDS::Face(brennik::store::ShapeOf(faces[i]))).GetType());
        if (rank >= 0 && static_cast<int>(byType[rank].size()) < options.maxFacesPerType)
            byType[rank].push_back(faces[i]);
    }
    BQ_MEMORY_free(faces);
    BQ_PARTITION_make_pmark(partition, &mark);
    const auto time = [&](double& ms, const std::function<void()>& run) {
        const double start = options.clock ? options.clock() : 0.0;
        run();
        ms = options.clock ? options.clock() - start : 0.0;
    };
    for (const std::vector<int>& list : byType) {
        for (int face : list) {
            for (double sign : {1.0, -1.0}) {
                OffsetCase c;
                c.face = face;
                const TopoDS_Shape shape = brennik::store::ShapeOf(face);
                c.type = BRepAdaptor_Surface(TopoDS::Face(shape)).GetType();
                c.distance = sign * out.step;
                c.area = hxr::engine::AreaOf(shape);
                if (options.library) {
                    time(c.libraryMs, [&] {
                        c.libraryValid = LibraryOffset(solid, shape, c.distance, c.libraryVolume);
                    });
                }
                HXR_DEBUG_report_start(reportFile.c_str(), nullptr);
                HXR_FACE_change_s change{};
                change.change = HXR_CHANGE_offset;
                change.offset = c.distance;
                const int index = 0;
                HXR_ENTITY_track_r_s tracking{};
                time(c.oursMs, [&] {
                    c.code =
                        HXR_FACE_change(1, &face, &index, 1, &change, 1e-6, nullptr, &tracking);
                });
                HXR_ENTITY_track_r_f(&tracking);
                HXR_DEBUG_report_stop(nullptr);
                if (c.Applied()) {
                    const TopoDS_Shape after = brennik::store::ShapeOf(out.body);
                    c.valid = BRepCheck_Analyzer(after).IsValid();
                    c.volume = hxr::engine::VolumeOf(after);
                    BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr);
                } else {
                    c.reason = ReportedReason(reportFile);
                    c.fault = CaughtAnException(ReportedWhy(reportFile));
                }
                out.cases.push_back(c);
            }
        }
    }
    std::remove(reportFile.c_str());
    return out;
}

// The same for a sample part, loaded into the running session (body 0 when it cannot be).
inline CorpusPart RunOffsetCorpus(const brennik::testing::SamplePart& part,
                                  const CorpusOptions& options, const std::string& reportFile)
{
    return RunOffsetCorpus(brennik::testing::LoadSamplePart(part), options, reportFile);
}

// A line per case for a reader: face, type, step, the library's outcome, the add-on's.
inline std::string Describe(const CorpusPart& part, const OffsetCase& c)
{
    std::ostringstream out;
    out << "face " << c.face << " " << TypeName(c.type) << " " << (c.distance > 0 ? "+" : "-")
        << " library " << (c.libraryValid ? "valid" : "fails") << " " << c.libraryVolume
        << " ours ";
    if (c.Applied())
        out << (c.valid ? "valid " : "INVALID ") << c.volume
            << (c.libraryValid && !c.VolumesAgree(part.volume) ? " (volumes differ)" : "");
    else
        out << c.code << " " << c.reason;
    return out.str();
}

}  // namespace hxr::testing
