// Edits of parts designed elsewhere as an application makes them, for tests and benchmarks: a
// solid of the geometry library's sample data in an interaction, every face referenced, with no
// relations or with the relations a find over the part gives held; then, per planar face, a
// linear drag along its normal by a hundredth of the part's smallest box side (its start, the
// first step that configures it, three later steps), after a mark and rolled back to it after.
// Each drag's outcome is kept with what it says of the toolkit's soundness: whether the
// interaction answered after it, whether the roll-back gave the body back, whether an applied
// drag moved the face by what was asked and kept the relations that held before it.
#pragma once

#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/hxr/ReportedReason.h"
#include "tests/toolkit/api/finding/WholeBodyFind.h"

#include "api/debug/QelDebugApi.h"
#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/finding/QelRelationFindingApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/enums/EnumNames.h"
#include "core/frame/Array.h"
#include "core/kernel/KernelFacade.h"

#include <brennik.h>
#include <hxr.h>
#include <hxr_test.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace QEL {
namespace testing {

// What one drag came to. `outcome` is "applied" or the first refusal: the update status of a
// step that did not apply, or the result code of a call that failed.
struct ImportedDrag {
    int face = 0;
    std::string outcome;
    bool fault = false;                // an unhandled exception, or the interaction lost after it
    bool restored = true;              // the roll-back gave the body's volume and faces back
    bool movedAsAsked = true;          // an applied drag put the face where it was asked
    bool relationsHeld = true;         // relations that held before an applied drag still hold
    double firstMs = 0.0;              // start and first step, processor time
    double laterMs = 0.0;              // the mean of the later steps
    std::vector<double> laterStepsMs;  // each later step, processor time
    double movedBy = 0.0;              // how far the face's plane moved along its normal
    double volume = 0.0;               // the body's after an applied drag, before the roll-back
    bool valid = true;                 // an applied drag's body, by `ImportedPart::check`
    bool whole = true;                 // ...and by `ImportedPart::fullCheck`
};

// The calling thread's processor time with that of the helper processes a call made steps in:
// their work is the call's.
inline double ProcessorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6 +
           1e3 * hxr::test::SecondsSpentApart();
}

// Each outcome with how often it came, as a corpus test prints a part's line.
inline std::string OutcomeTable(const std::map<std::string, int>& outcomes)
{
    std::string table;
    for (const auto& outcome : outcomes)
        table += " " + outcome.first + " " + std::to_string(outcome.second);
    return table;
}

// The add-on's debug report kept over the edits made while it lives, in a file of the process's
// own; `Stop` ends it and tells what the last call that failed gave as its reason ("" when none
// failed), that reason by name (`Why`) and the face it names as having stopped it (0 when none).
class KeptReport {
public:
    KeptReport() : m_file("/tmp/qel-imported-part-edit-" + std::to_string(getpid()) + ".xml")
    {
        const HXR_DEBUG_report_start_o_s start{1, true};
        HXR_DEBUG_report_start(m_file.c_str(), &start);
    }
    ~KeptReport()
    {
        Stop();
        std::remove(m_file.c_str());
    }
    KeptReport(const KeptReport&) = delete;
    KeptReport& operator=(const KeptReport&) = delete;

    std::string Stop()
    {
        if (m_running) {
            const HXR_DEBUG_report_stop_o_s stop{1};
            HXR_DEBUG_report_stop(&stop);
            m_running = false;
            m_reason = hxr::testing::ReportedReason(m_file);
            m_why = hxr::testing::ReportedWhy(m_file);
            m_face = hxr::testing::ReportedFace(m_file);
        }
        return m_reason;
    }
    int Face() const { return m_face; }
    // The reason by name (and the reasons it stands on), as the report writes it.
    const std::string& Why() const { return m_why; }

private:
    std::string m_file;
    bool m_running = true;
    std::string m_reason;
    std::string m_why;
    int m_face = 0;
};

class ImportedPart {
public:
    // Loads the part into the current partition, scaled about the origin by `scale` (parts come
    // in drawn in any unit), and references every face in the interaction.
    ImportedPart(int interaction, const brennik::testing::SamplePart& part, double scale = 1.0)
        : ImportedPart(interaction, Scaled(brennik::testing::LoadSamplePart(part), scale))
    {
    }
    // The part already a body of the current partition (0: none), every face referenced.
    ImportedPart(int interaction, int part) : m_interaction(interaction)
    {
        body = part;
        if (!body)
            return;
        std::set<int> all;
        GetBodyFaces(body, all);
        faces.assign(all.begin(), all.end());
        for (int face : faces) {
            ResultType result = ResultTypeOk;
            reference[face] = CreateReference(interaction, face, 0, &result);
            if (result != ResultTypeOk)
                reference[face] = 0;
        }
        volume = Volume();
        smallestSide = SmallestBoxSide();
    }

    // Relations a find over the whole part gives, kept as the interaction's own: planes
    // parallel and coplanar, holes upright to planes, cylinders concentric.
    int FindRelations()
    {
        ResultType result = ResultTypeOk;
        OptionSetFindRelationsData(m_interaction, FindRelationTypeParallel, FindGeometryTypePlane,
                                   FindGeometryTypePlane, 1, &result);
        OptionSetFindRelationsData(m_interaction, FindRelationTypeCoPlanar, FindGeometryTypePlane,
                                   FindGeometryTypePlane, 1, &result);
        OptionSetFindRelationsData(m_interaction, FindRelationTypePerpendicular,
                                   FindGeometryTypePlane, FindGeometryTypeCylinderFull, 1, &result);
        OptionSetFindRelationsData(m_interaction, FindRelationTypeConcentric,
                                   FindGeometryTypeCylinderFull, FindGeometryTypeCylinderFull, 2,
                                   &result);
        FindWithinBody(m_interaction, body, &result);
        findResult = result;
        const int found = GetFoundRelations(m_interaction, nullptr, &result);
        ClearFoundRelations(m_interaction, false, &result);
        foundHold = DebugCheckInteractionRelations(m_interaction, &result);
        return found;
    }

    // Up to `most` planar faces, spread evenly over the part's faces in the order of their tags.
    std::vector<int> PlanarFaces(size_t most) const
    {
        std::vector<int> planes;
        for (int face : faces)
            if (GetGeometryClassOfTopology(face) == KernelClassPlane && reference.at(face))
                planes.push_back(face);
        if (planes.size() <= most)
            return planes;
        std::vector<int> picked;
        for (size_t i = 0; i < most; ++i)
            picked.push_back(planes[i * planes.size() / most]);
        return picked;
    }

    // A linear drag of the face along its normal by a hundredth of the smallest box side.
    ImportedDrag Drag(int face)
    {
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        const double by = 0.01 * smallestSide;
        double at[3] = {point.x, point.y, point.z};
        double along[3] = {normal.x, normal.y, normal.z};
        const double before = PlaneOffset(face, normal, point);
        Steps steps;
        steps.start = [&](ResultType& result) {
            ClearSelections(m_interaction, &result);
            AddSelection(m_interaction, reference.at(face), &result);
            DragLinearStart(m_interaction, at, along, at, &result);
        };
        steps.step = [&](double distance, ResultType& result) {
            double to[3] = {point.x + normal.x * distance, point.y + normal.y * distance,
                            point.z + normal.z * distance};
            return DragLinearStep(m_interaction, to, &result);
        };
        steps.end = [&](ResultType& result) {
            DragLinearEnd(m_interaction, &result);
            ClearSelections(m_interaction, &result);
        };
        steps.moved = [&] { return PlaneOffset(face, normal, point) - before; };
        return Run(face, by, steps);
    }

    // The planar face facing the face across the part's material nearest to it (the other side
    // of its wall), or 0 when none does.
    int OppositeFace(int face) const
    {
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        int opposite = 0;
        double nearest = std::numeric_limits<double>::infinity();
        for (int other : faces) {
            if (other == face || !reference.at(other) ||
                GetGeometryClassOfTopology(other) != KernelClassPlane)
                continue;
            Position at;
            Dir facing;
            EvaluateFaceMidpoint(other, &at, &facing);
            if (facing.x * normal.x + facing.y * normal.y + facing.z * normal.z > -1.0 + 1e-9)
                continue;
            const double apart =
                PlaneOffset(face, normal, point) - PlaneOffset(other, normal, point);
            if (apart > 1e-6 * smallestSide && apart < nearest)
                nearest = apart, opposite = other;
        }
        return opposite;
    }

    // A value edit of the wall at the face: the distance from the face to its opposite face
    // (OppositeFace) made as the one relation of the edit, then dragged to a hundredth of the
    // smallest box side more (start, first value, three later values), after a mark and rolled
    // back after. `face` is then the one the edit was made at.
    ImportedDrag ValueEdit(int face, int opposite)
    {
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        const double by = 0.01 * smallestSide;
        const auto apart = [&] {
            return PlaneOffset(face, normal, point) - PlaneOffset(opposite, normal, point);
        };
        const double before = apart();
        Steps steps;
        steps.start = [&](ResultType& result) {
            const int ends[] = {reference.at(face), reference.at(opposite)};
            const int distance =
                CreateRelation(m_interaction, RelationTypeDistance, Array<int>(2, ends), &result);
            if (result == ResultTypeOk)
                DragRelationValueStart(m_interaction, distance, &result);
        };
        steps.step = [&](double distance, ResultType& result) {
            return DragRelationValue(m_interaction, before + distance, &result);
        };
        steps.end = [&](ResultType& result) { DragRelationValueEnd(m_interaction, &result); };
        steps.moved = [&] { return apart() - before; };
        return Run(face, by, steps);
    }

    // The body scaled about the origin (0 when it cannot be, or for no body).
    static int Scaled(int body, double scale)
    {
        if (!body || scale == 1.0)
            return body;
        int transf = 0;
        if (BQ_TRANSF_create_equal_scale(scale, BQ_VECTOR_t{{0, 0, 0}}, &transf) != 0 ||
            BQ_BODY_transform_2(body, transf, 1e-8, nullptr, nullptr, nullptr) != 0)
            return 0;
        return body;
    }

    int body = 0;
    // Whether a body an applied drag left is sound, when given (a benchmark holds it to the
    // geometry library's check).
    std::function<bool(int)> check;
    // A second, slower check of such a body, when given.
    std::function<bool(int)> fullCheck;
    std::vector<int> faces;
    std::map<int, int> reference;  // face -> reference
    // The part's volume now.
    double Volume() const
    {
        double v = 0.0;
        BQ_BODY_ask_volume(body, &v);
        return v;
    }

    double volume = 0.0;
    double smallestSide = 0.0;
    ResultType findResult = ResultTypeOk;
    bool foundHold = true;  // whether the relations the find made hold as they were found

private:
    // How an edit is begun, taken to a distance from where it began, and ended; and how far it
    // moved what it moves, once applied.
    struct Steps {
        std::function<void(ResultType&)> start;
        std::function<UpdateStatus(double, ResultType&)> step;
        std::function<void(ResultType&)> end;
        std::function<double()> moved;
    };

    // An edit by `by` through `steps`, after a mark and rolled back to it after, with what it
    // came to.
    ImportedDrag Run(int face, double by, const Steps& steps)
    {
        ImportedDrag drag;
        drag.face = face;
        ResultType result = ResultTypeOk;
        const bool heldBefore = DebugCheckInteractionRelations(m_interaction, &result);
        const int mark = CreateMark(m_interaction, &result);
        if (result != ResultTypeOk)
            return Fail(drag, result);
        const double started = ProcessorMilliseconds();
        steps.start(result);
        UpdateStatus status = UpdateUnknown;
        if (result == ResultTypeOk)
            status = steps.step(by, result);
        drag.firstMs = ProcessorMilliseconds() - started;
        Note(drag, status, result);
        // Later steps go a little further and back, ending where the first step was asked.
        const double later[] = {1.5 * by, 2.0 * by, by};
        for (double distance : later) {
            if (drag.outcome != "applied")
                break;
            const double stepStarted = ProcessorMilliseconds();
            status = steps.step(distance, result);
            drag.laterStepsMs.push_back(ProcessorMilliseconds() - stepStarted);
            Note(drag, status, result);
        }
        for (double ms : drag.laterStepsMs)
            drag.laterMs += ms / static_cast<double>(drag.laterStepsMs.size());
        if (drag.outcome == "applied") {
            drag.movedBy = steps.moved();
            drag.volume = Volume();
            drag.valid = !check || check(body);
            drag.whole = !fullCheck || fullCheck(body);
            // Held to a share of the move as well (down to the kernel's resolution), so that a
            // part of small size is held as closely as a large one.
            const double off = std::fabs(drag.movedBy - by);
            drag.movedAsAsked = off <= 1e-6 * std::max(1.0, by) && off <= std::max(1e-4 * by, 1e-8);
            drag.relationsHeld =
                !heldBefore || DebugCheckInteractionRelations(m_interaction, &result);
        }
        steps.end(result);
        RollToMark(m_interaction, mark, &result);
        if (result == ResultTypeUnhandledException)
            drag.fault = true;
        DeleteMark(m_interaction, mark, &result);
        // Whether the interaction still answers a plain call.
        GetMarkCount(m_interaction, &result);
        drag.fault = drag.fault || result != ResultTypeOk;
        std::set<int> now;
        GetBodyFaces(body, now);
        drag.restored = now.size() == faces.size() &&
                        std::fabs(Volume() - volume) <= 1e-9 * std::max(1.0, std::fabs(volume));
        return drag;
    }

    static ImportedDrag Fail(ImportedDrag& drag, ResultType result)
    {
        drag.outcome = ResultTypeToString(result);
        drag.fault = result == ResultTypeUnhandledException;
        return drag;
    }
    // The first refusal of a drag stays its outcome.
    static void Note(ImportedDrag& drag, UpdateStatus status, ResultType result)
    {
        if (!drag.outcome.empty() && drag.outcome != "applied")
            return;
        if (result == ResultTypeUnhandledException)
            drag.fault = true;
        if (result != ResultTypeOk)
            drag.outcome = ResultTypeToString(result);
        else if (status != UpdateApplied)
            drag.outcome = UpdateStatusToString(status);
        else
            drag.outcome = "applied";
    }
    // Where the face's plane lies along the normal the drag was given, from the point it began at.
    static double PlaneOffset(int face, const Dir& normal, const Position& from)
    {
        Position location, axis;
        if (GetStandardGeometry(face, nullptr, nullptr, &location, &axis, nullptr, nullptr,
                                nullptr) != KernelClassPlane)
            return std::numeric_limits<double>::quiet_NaN();
        // The plane's offset along its own axis, carried to the drag's normal.
        const double sign = axis.x * normal.x + axis.y * normal.y + axis.z * normal.z < 0 ? -1 : 1;
        return sign * ((location.x - from.x) * axis.x + (location.y - from.y) * axis.y +
                       (location.z - from.z) * axis.z);
    }
    // The smallest side of the box around the part's vertices.
    double SmallestBoxSide() const
    {
        int count = 0;
        int* vertices = nullptr;
        BQ_BODY_ask_vertices(body, &count, &vertices);
        double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
        for (int i = 0; i < count; ++i) {
            Position p;
            if (!GetVertexPosition(&vertices[i], &p))
                continue;
            const double c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k)
                low[k] = std::min(low[k], c[k]), high[k] = std::max(high[k], c[k]);
        }
        if (vertices)
            BQ_MEMORY_free(vertices);
        double side = 1e300;
        for (int k = 0; k < 3; ++k)
            if (high[k] > low[k])
                side = std::min(side, high[k] - low[k]);
        return side < 1e300 ? side : 1.0;
    }

    int m_interaction = 0;
};

}  // namespace testing
}  // namespace QEL
