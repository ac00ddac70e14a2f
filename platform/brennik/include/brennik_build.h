// Fixture bodies for tests and examples: exact analytic shapes wrapped as kernel bodies in the
// current partition. Each builder returns the body tag, or 0 when no session runs.
#pragma once

namespace brennik {
namespace build {

// Box [0,dx]x[0,dy]x[0,dz].
int Block(double dx = 10.0, double dy = 20.0, double dz = 30.0);
// An L-shaped prism.
int LPrism();
// A comb of `teeth` teeth (at least 2) extruded along z: every face a plane facing along x, y or
// z, 4 teeth + 2 faces (202 for 50 teeth); its teeth's tops lie at y = 15, 2 x 10 x 20 each.
int Comb(int teeth);
// A block with one blended edge.
int BlockWithBlend(double radius = 2.0);
// A block with a chain of three tangent blends of one radius.
int BlockWithBlendChain(double radius = 2.0);
// A block with two blend chains of radii r1 and r2.
int BlockWithTwoBlends(double r1, double r2);
// A block with two opposite, parallel edges blended with radii r1 and r2: blends that do not meet.
int BlockWithOppositeBlends(double r1, double r2);
// A block whose corner is blended (three edge blends and a corner patch).
int BlockWithBlendedCorner(double radius = 2.0);
// The block with one blended edge whose blend face lies on a blend surface, as the kernel keeps
// a rolling-ball blend it has not made analytic: its geometry is a B-spline surface, a general
// surface to the geometry library.
int BlockWithBlendSurface(double radius = 2.0);
// A block whose first vertex has no point, as the kernel leaves a vertex no point was given.
int BlockWithPointlessVertex();
// A hollow box with walls of the given thickness.
int ThinWalledBox(double wall = 1.0);
// Coaxial cylinders, a cone, a torus fillet and a sphere cap.
int TurnedPart();
// A tube: coaxial cylinders of radii 20 and 20 - wall about the z axis, 30 long.
int ThinWalledTube(double wall = 1.0);
// A plate with two symmetric holes of unequal radius, a counterbore and a boss.
int PlateWithHoles();
// A plate with two conical bosses of one half angle and unequal radii.
int PlateWithConicalBosses();
// A plate with a rectangular and a circular hole pattern.
int PlateWithHolePatterns();
// A 20 x 20 x 4 plate with a blind hole of radius 1.5 at (10, 10) cut from below up to z = 2:
// its top meets no face of the hole.
int PlateWithBlindHole();
// A plate with `count` through holes.
int PlateWithManyHoles(int count);
// A real part of `cells` cells: a plate with blended outer edges whose every cell has a boss
// with a blended rim and a hole through it, a counterbored hole, two through holes, a pocket and
// a rib; 10 + 19 cells faces (about 200 to 3,200 faces for 10 to 168 cells).
int RealPart(int cells);
// A denser real part of `cells` cells on the same plate: per cell the boss, a slot, a through
// hole, a pocket with rounded corners and the rib; 10 + 23 cells faces, 9 cylinders per cell
// (194 to 2,172 faces for 8 to 94 cells).
int DenseRealPart(int cells);
// A sheet body.
int Sheet();

// Parts designed elsewhere: the solids of a file in the geometry library's own text form
// (`.brep`), as the file gives them. How many solids the file holds (0 when it cannot be read),
// and the `index`-th (from 0) as a body in the current partition (0 past the last, or when the
// file cannot be read or the solid cannot be made a body).
int SolidCountInFile(const char* path);
int SolidFromFile(const char* path, int index);
// The same part as another system could send it: a new body in the current partition made from
// the body's shape, the body itself left as it is. Every face converted whole to B-spline
// surfaces (and its edges to B-spline curves), turned by 37.3 degrees about the axis through the
// origin along (1, 2, 3), or scaled about the origin by 1,000 or by 0.001. 0 for a tag that
// names no body, a kind not listed, or when what is made is not one valid body.
enum PartVariant { PartVariantSplines = 1, PartVariantTurned, PartVariantLarge, PartVariantSmall };
int VariantOfBody(int body, int variant);
// A sheet body of one planar face: a square of side 2 half centred at the point, on the plane
// through it with the given normal.
int PlanarSheet(double x, double y, double z, double nx, double ny, double nz, double half = 50.0);

// Free (orphan) geometry in the current partition.
int FreePoint(double x, double y, double z);
int FreeLine(double x, double y, double z, double dx, double dy, double dz);
int FreePlane(double x, double y, double z, double nx, double ny, double nz);

// The volume a solid body encloses (0 for a tag that names no body): what a test or
// an example measures a body's change by.
double Volume(int body);

}  // namespace build
}  // namespace brennik
