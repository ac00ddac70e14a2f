// Edits four of the geometry library's sample parts as an application receives them from
// another system (a pump nut, a crank arm, a bottle, and a refrigerator door whose largest face
// runs through blends into the faces beside it, so that a drag or an offset of it carries those
// blends with it), every step through the exported calls: per part an interaction with every
// face referenced and then, each after a mark and rolled back to it after, a find of the
// relations within the whole part, a linear drag of its largest planar face outwards by 1% of
// its smallest box side, an offset of that face outwards by as much, and a closed shell with a
// wall of 2% of that side. Prints each step's status and the volume after it and after its
// roll-back to <output folder>/imported-parts.txt, and journals every call into
// <output folder>/imported-parts-journal.xml. An edit refused is printed with its status; the
// run goes on to its end.
#include "api/debug/QelDebugApi.h"
#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/edits/QelSolverEditApi.h"
#include "api/finding/QelRelationFindingApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "api/operations/QelModellingApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/enums/EnumNames.h"

#include "ExampleJournal.h"
#include "ExampleReport.h"
#include "PartMeasures.h"

#include <brennik.h>
#include <brennik_build.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace QEL;
using PartMeasures::Point;

struct SamplePart {
    const char* file;  // in the geometry library's sample data
    int solid;         // which solid of the file, from 0
};

const char* const kSampleFolder = "/usr/share/opencascade/data/occ/";
const SamplePart kParts[] = {{"Pump_Nut.brep", 0},
                             {"CrankArm.brep", 1},
                             {"bottle.brep", 0},
                             {"MODERN_Refrigerator_1_opened.brep", 2}};

// What the find may relate, one level out from the whole part: planes to planes and to the
// axes of cylinders and cones, round faces that share an axis, and planes that touch them.
struct Offer {
    FindRelationType relation;
    std::vector<FindGeometryType> from, to;
};
const std::vector<FindGeometryType> kPlane = {FindGeometryTypePlane};
const std::vector<FindGeometryType> kRound = {
    FindGeometryTypeCylinderFull, FindGeometryTypeCylinderPartial, FindGeometryTypeConeFull,
    FindGeometryTypeConePartial};
const std::vector<FindGeometryType> kCylinder = {FindGeometryTypeCylinderFull,
                                                 FindGeometryTypeCylinderPartial};
const Offer kOffers[] = {
    {FindRelationTypeCoPlanar, kPlane, kPlane},      {FindRelationTypeParallel, kPlane, kPlane},
    {FindRelationTypePerpendicular, kPlane, kPlane}, {FindRelationTypeParallel, kPlane, kRound},
    {FindRelationTypePerpendicular, kPlane, kRound}, {FindRelationTypeConcentric, kRound, kRound},
    {FindRelationTypeTangent, kPlane, kCylinder},
};

double Volume(int body)
{
    double volume = 0.0;
    BQ_BODY_ask_volume(body, &volume);
    return volume;
}

// Three decimals, with no minus sign on a value that rounds to zero.
std::string Fixed(double value)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << (std::fabs(value) < 5e-4 ? 0.0 : value);
    return text.str();
}
std::string Signed(double value)
{
    const std::string text = Fixed(value);
    return text[0] == '-' ? text : "+" + text;
}

// The part's steps, reported into out; false when the part cannot be read.
bool EditPart(const SamplePart& part, std::ostream& out)
{
    const std::string path = std::string(kSampleFolder) + part.file;
    out << part.file << " solid " << part.solid << ": ";
    const int body = brennik::build::SolidFromFile(path.c_str(), part.solid);
    if (!body) {
        out << "cannot be read\n";
        return false;
    }
    ResultType result = ResultTypeOk;
    const int tag = CreateInteraction(&result);
    std::map<int, int> referenceOf;
    const std::vector<int> faces = PartMeasures::Faces(body);
    for (int face : faces)
        referenceOf[face] = CreateReference(tag, face, 0, &result);
    const double volume = Volume(body);
    const double side = PartMeasures::SmallestBoxSide(body);
    const PartMeasures::PlanarFace largest = PartMeasures::LargestPlanarFace(body, side);
    out << faces.size() << " faces, volume " << Fixed(volume) << ", smallest box side "
        << Fixed(side) << "\n";
    if (!largest.face) {
        out << "  no planar face\n";
    } else {
        out << "  largest planar face: area " << Fixed(largest.area) << ", outward normal ("
            << Fixed(largest.normal[0]) << ", " << Fixed(largest.normal[1]) << ", "
            << Fixed(largest.normal[2]) << ")\n";
    }

    // Each step from a mark, its volume measured, then the mark rolled back to.
    auto fromMark = [&](const std::string& what, const std::function<void()>& step) {
        const int mark = CreateMark(tag, &result);
        out << "  " << what
            << (result == ResultTypeOk ? ""
                                       : std::string(" (mark: ") + ResultTypeToString(result) + ")")
            << ":\n    ";
        step();
        const double after = Volume(body);
        out << "; volume " << Fixed(after) << " (" << Signed(after - volume) << ")\n";
        RollToMark(tag, mark, &result);
        const double back = Volume(body);
        out << "    rolled back: " << ResultTypeToString(result) << ", volume " << Fixed(back)
            << (std::fabs(back - volume) <= 1e-9 * std::fabs(volume) ? ", restored"
                                                                     : ", NOT restored")
            << "\n";
    };

    for (const Offer& offer : kOffers)
        for (FindGeometryType from : offer.from)
            for (FindGeometryType to : offer.to)
                OptionSetFindRelationsData(tag, offer.relation, from, to, 1, &result);
    fromMark("relations found within the whole part", [&] {
        Array<Array<int>> from, to;
        Array<int> whole;
        whole.Add(body);
        from.Add(whole);
        to.Add(whole);
        ResultType found = ResultTypeOk;
        FindGeometricRelations(tag, from, to, &found);
        Array<int> relations;
        const int count = GetFoundRelations(tag, &relations, &result);
        std::map<std::string, int> kinds;
        for (int i = 0; i < relations.GetSize(); ++i)
            ++kinds[RelationTypeToString(RelationGetType(tag, relations[i], &result))];
        const bool hold = DebugCheckInteractionRelations(tag, &result);
        out << ResultTypeToString(found) << ", " << count << " found";
        for (const auto& kind : kinds)
            out << ", " << kind.second << " " << kind.first;
        out << "; all hold: " << (hold ? "yes" : "no") << " (" << ResultTypeToString(result) << ")";
        ClearFoundRelations(tag, true, &result);
        out << "; cleared: " << ResultTypeToString(result);
    });
    if (!largest.face) {
        out << "  the face edits are left out\n";
    } else {
        const double by = 0.01 * side;
        const Point& n = largest.normal;
        fromMark("largest planar face dragged out by " + Fixed(by), [&] {
            AddSelection(tag, referenceOf[largest.face], &result);
            double start[3] = {largest.onFace[0], largest.onFace[1], largest.onFace[2]};
            double along[3] = {n[0], n[1], n[2]};
            DragLinearStart(tag, start, along, start, &result);
            out << "start " << ResultTypeToString(result);
            const Point moved = PartMeasures::Add(largest.onFace, n, by);
            double to[3] = {moved[0], moved[1], moved[2]};
            const UpdateStatus status = DragLinearStep(tag, to, &result);
            out << ", step " << UpdateStatusToString(status) << " (" << ResultTypeToString(result)
                << ")";
            DragLinearEnd(tag, &result);
            out << ", end " << ResultTypeToString(result);
            ClearSelections(tag, &result);
            out << (Volume(body) > volume ? ", material added" : ", no material added");
        });
        fromMark("largest planar face offset by " + Fixed(by), [&] {
            Array<int> offset;
            offset.Add(largest.face);
            Array<double> values;
            values.Add(by);
            const int options = CreateOffsetFacesOptions(tag, &result);
            const UpdateStatus status = OffsetFaces(tag, offset, values, options, &result);
            out << UpdateStatusToString(status) << " (" << ResultTypeToString(result) << ")"
                << (Volume(body) > volume ? ", material added" : ", no material added");
        });
    }
    const double wall = 0.02 * side;
    fromMark("shelled closed with a wall of " + Fixed(wall), [&] {
        const int options = CreateShellOptions(tag, &result);
        Shell(tag, wall, body, options, &result);
        out << ResultTypeToString(result) << ", " << PartMeasures::Faces(body).size() << " faces";
    });

    // The interaction's state checked at the end of its part, when the journal is replayed.
    DebugJournalCheckpoint(tag, part.file, false, &result);
    DestroyInteraction(tag, &result);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::ofstream file;
    if (const int failed = OpenReportAndStartKernel(argc, argv, "imported-parts.txt", file))
        return failed;
    StartExampleJournal(argv[1], "imported-parts");

    std::ostringstream out;
    bool read = true;
    for (const SamplePart& part : kParts)
        read = EditPart(part, out) && read;

    StopExampleJournal({});
    std::cout << out.str();
    file << out.str();
    BQ_SESSION_stop();
    return read && file ? 0 : 1;
}
