// The geometry library's own algorithms on kernel bodies, for comparing the add-on's one-shot
// operations with them on the same shape. A plain header over kernel tags, so that suites and
// benchmarks of the toolkit, which include no library header, can use it; the library is used
// in its source alone. Nothing here changes a body: the library works on the body's shape.
#pragma once

#include <memory>
#include <vector>

namespace hxr {
namespace reference {

struct MadeShape;

// What one run of a library algorithm gave.
struct LibraryOutcome {
    bool made = false;     // a shape came back
    bool valid = false;    // ...and the library's own check finds it a valid solid
    double volume = 0.0;   // of the shape made
    double seconds = 0.0;  // processor time of the algorithm alone
    std::shared_ptr<const MadeShape> shape;  // the shape made, for measuring it again
    // Of an offset of one face: how many faces of the body it put off their surfaces (the face
    // itself and those it carried: it offsets every face that meets one it offsets smoothly) or
    // lost; -1 where not told.
    int movedFaces = -1;
};

// The body's blends as the add-on recognises them (a cylinder or torus tangent to exactly two
// neighbours), in the body's order of faces; each with its radius in `radii` when given.
std::vector<int> BlendFaces(int body, std::vector<double>* radii = nullptr);
// The body's holes: each the concave cylindrical faces on one axis and radius, joined through
// their edges, that go once round it.
std::vector<std::vector<int>> HoleFaces(int body);

// The library's defeaturing of the faces, taken off the body's shape; not made when a face of
// them is still there (the library leaves a feature it cannot take off and warns).
LibraryOutcome Defeature(int body, const std::vector<int>& faces);
// The blend taken off by defeaturing and made again at the radius by the library's blending on
// the edges where the two faces it ran between meet afterwards; not made for a blend that runs
// between other than two faces, nor where the blending would run on along tangent edges beyond
// those (it would re-make blends not asked for).
LibraryOutcome Reblend(int body, int blend, double radius);

// The library's offset of the one face of the body by the distance along its outward normal,
// every other face offset by nothing (the faces it meets smoothly go with it, as the library
// carries them), as the add-on's face offset corpus runs it.
LibraryOutcome OffsetFace(int body, int face, double distance);

// The radius of a blend face (a cylinder's, a torus's minor one); 0 for any other face.
double BlendRadius(int face);

// Whether the body is a solid the library's check finds valid; its volume.
bool ValidSolid(int body, double* volume = nullptr);
// Whether the library's full check passes the shape made, or the body: its validity check and
// its test of faces running through one another or through themselves, which the plain check
// leaves out (an offset can carry faces into each other and still pass it). Slow on large shapes.
bool PassesFullCheck(const LibraryOutcome& outcome);
bool PassesFullCheck(int body);
// The volume of the shape the library made, or of the body, integrated to 1e-9 of itself. The
// plain measure integrates a face at a fixed number of points, so two equal solids whose faces
// carry different parameter curves can measure a few millionths apart; this one tells them
// apart from solids that really differ. 0 when nothing was made.
double FineVolume(const LibraryOutcome& outcome);
double FineVolume(int body);
// The calling thread's processor time and that of the add-on's helper process for the steps the
// calls made there, in seconds.
double ThreadSeconds();

}  // namespace reference
}  // namespace hxr
