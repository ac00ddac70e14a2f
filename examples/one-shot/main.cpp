// Takes a block with two blended edges, cuts one blend face into a sheet, pastes a small block
// onto the body where its instance places it, shells the body open at its bottom, and finds the
// blends left; shells a fresh block closed (a void inside it), then a real part of bosses, holes,
// pockets and ribs closed, and two more blocks open at their tops behind their +x and their -x
// face only (local hollows); then, on fresh blocks with two blends that meet at a corner, makes
// the blends again in each order. After each step writes the body's
// face count and volume (and the blends found) to <output folder>/one_shot_operations.txt.
#include "api/model/QelInstanceApi.h"
#include "api/operations/QelModellingApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "api/operations/QelOptionSettersApi.h"
#include "api/operations/QelShellApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/enums/EnumNames.h"

#include "ExampleJournal.h"
#include "ExampleReport.h"

#include <brennik.h>
#include <brennik_build.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<int> Faces(int body)
{
    int count = 0;
    int* faces = nullptr;
    BQ_BODY_ask_faces(body, &count, &faces);
    std::vector<int> list(faces, faces + count);
    BQ_MEMORY_free(faces);
    return list;
}

// The planar face whose outward normal points along `sign` times the axis (0 x, 1 y, 2 z),
// the farthest of them that way.
int OuterPlanarFace(int body, int axis, double sign)
{
    int found = 0;
    double reach = -1e300;
    for (int face : Faces(body)) {
        int surface = 0;
        int cls = 0;
        bool sense = true;
        BQ_FACE_ask_oriented_surf(face, &surface, &sense);
        BQ_ENTITY_ask_class(surface, &cls);
        BQ_PLANE_sf_t plane;
        if (cls != BQ_CLASS_plane || BQ_PLANE_ask(surface, &plane) != BQ_ERROR_no_errors)
            continue;
        const double along = (sense ? 1.0 : -1.0) * sign * plane.basis_set.axis.coord[axis];
        const double at = sign * plane.basis_set.location.coord[axis];
        if (along > 0.5 && at > reach) {
            reach = at;
            found = face;
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    std::ofstream out;
    if (const int failed = OpenReportAndStartKernel(argc, argv, "one_shot_operations.txt", out))
        return failed;
    StartExampleJournal(argv[1], "one_shot");

    using namespace QEL;
    ResultType result = ResultTypeOk;
    const int tag = CreateInteraction(&result);
    const int body = brennik::build::BlockWithTwoBlends(2.0, 3.0);
    auto reportOn = [&](const char* step, int changed) {
        out << step << ": " << ResultTypeToString(result) << ", " << Faces(changed).size()
            << " faces, volume " << brennik::build::Volume(changed) << "\n";
    };
    auto report = [&](const char* step) { reportOn(step, body); };
    report("loaded");

    // Cut the blend of radius 3 into a sheet of its own.
    int blend = 0;
    for (int face : Faces(body)) {
        double radius = 0.0;
        if (IsBlendFace(tag, face, radius, &result) && std::fabs(radius - 3.0) < 1e-9)
            blend = face;
    }
    Array<int> cut;
    cut.Add(blend);
    int partition = 0;
    BQ_ENTITY_ask_partition(body, &partition);
    const int sheet = Cut(tag, cut, partition, CreateCutOptions(tag, &result), &result);
    report("cut a blend face");
    out << "  the sheet's instance: " << (sheet != 0 ? "made" : "none") << "\n";

    // Paste a 4 x 4 x 4 block placed half out of the body's +x side.
    const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const double moved[4][4] = {{1, 0, 0, 8}, {0, 1, 0, 8}, {0, 0, 1, 8}, {0, 0, 0, 1}};
    const int target = CreateInstance(tag, body, identity, &result);
    const int tool = CreateInstance(tag, brennik::build::Block(4.0, 4.0, 4.0), moved, &result);
    Paste(tag, tool, target, CreatePasteOptions(tag, &result), &result);
    report("pasted a block moved");

    // Shell 1.0 thick inwards, open at the bottom (the blends run along the top edges, and a wall
    // opened on a face a blend meets tangentially would end in a knife edge).
    const int shell = CreateShellOptions(tag, &result);
    Array<int> pierce;
    pierce.Add(OuterPlanarFace(body, 2, -1.0));
    ShellOptionsSetPierceFaces(tag, shell, pierce, &result);
    Shell(tag, 1.0, body, shell, &result);
    report("shelled open at the bottom");

    Array<int> blends;
    double radius = 0.0;
    const bool found = FindBlends(tag, Faces(body).front(), BlendIdentifyTypeAllWithinBody, blends,
                                  radius, &result);
    out << "blends found: " << (found ? blends.GetSize() : 0) << ", common radius " << radius
        << " (" << ResultTypeToString(result) << ")\n";

    // A 10 x 20 x 30 block shelled with no opening: a void one wall inside its faces.
    const int closed = brennik::build::Block();
    Shell(tag, 1.0, closed, CreateShellOptions(tag, &result), &result);
    reportOn("block shelled closed", closed);

    // A real part of 10 cells (a plate of about 200 faces with bosses whose rims are blended,
    // counterbored holes, through holes, pockets and ribs) shelled closed at 0.5: every face gets
    // its partner one wall inside it, and the face count doubles.
    const int part = brennik::build::RealPart(10);
    Shell(tag, 0.5, part, CreateShellOptions(tag, &result), &result);
    reportOn("real part shelled closed", part);

    // A block shelled open at its top with its +x face added as a local face: only the half of
    // the block behind that face is hollowed. The same behind its -x face hollows the other
    // half, a mirror of the first of the same volume.
    for (double side : {1.0, -1.0}) {
        const int local = brennik::build::Block();
        const int localShell = CreateShellOptions(tag, &result);
        Array<int> top, behind;
        top.Add(OuterPlanarFace(local, 2, 1.0));
        behind.Add(OuterPlanarFace(local, 0, side));
        ShellOptionsSetPierceFaces(tag, localShell, top, &result);
        ShellOptionsSetLocalFaces(tag, localShell, behind, ShellLocalFaceTypeAdd, &result);
        Shell(tag, 1.0, local, localShell, &result);
        reportOn(side > 0 ? "block shelled open at the top behind its +x face only"
                          : "block shelled open at the top behind its -x face only",
                 local);
    }

    // Two blends that meet, made again in each order: where they meet, the later rolls over
    // the earlier, so the two bodies differ there.
    for (double first : {2.0, 3.0}) {
        const int blended = brennik::build::BlockWithTwoBlends(2.0, 3.0);
        Array<int> earlier, later;
        for (int face : Faces(blended)) {
            double r = 0.0;
            if (IsBlendFace(tag, face, r, &result))
                (std::fabs(r - first) < 1e-9 ? earlier : later).Add(face);
        }
        ReorderBlends(tag, earlier, later, CreateReorderBlendsOptions(tag, &result), &result);
        out << "blends made again, radius " << first << " first: " << ResultTypeToString(result)
            << ", " << Faces(blended).size() << " faces, volume " << brennik::build::Volume(blended)
            << "\n";
    }

    // A block whose blend lies on a B-spline surface, the blend deleted: the library's healing of
    // the gap beside such a surface need not end, so the kernel library makes it in its helper
    // process, stopped at the call's limit, and carries the healed body back.
    const int spline = brennik::build::BlockWithBlendSurface(2.0);
    Array<int> splineBlend;
    for (int face : Faces(spline)) {
        int surface = 0, kind = 0;
        if (BQ_FACE_ask_surf(face, &surface) == 0 && BQ_ENTITY_ask_class(surface, &kind) == 0 &&
            kind == BQ_CLASS_blendsf)
            splineBlend.Add(face);
    }
    DeleteFaces(tag, splineBlend, CreateDeleteFacesOptions(tag, &result), &result);
    reportOn("blend on a B-spline surface deleted", spline);

    StopExampleJournal({tag});
    DestroyInteraction(tag, &result);
    BQ_SESSION_stop();
    return 0;
}
