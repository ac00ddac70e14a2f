// Fixture bodies: the exact fixture shapes wrapped as kernel bodies, and free geometry.
#include "brennik_build.h"

#include "BodyStore.h"
#include "fixtures/FixtureShapes.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>

namespace brennik {
namespace build {
namespace {
// A fixture that cannot be built gives 0, never an exception.
template <class Make>
int Wrap(Make make)
{
    try {
        // The store's tag is returned as it is; only a Standard_Failure is turned into 0.
        return store::CreateBody(make());
    } catch (const Standard_Failure&) {
        return 0;
    }
}
// The body's record rewritten by `change`, as the kernel would have kept the body itself.
template <class Change>
int Rewrite(int body, Change change)
{
    // Only a located body is rewritten. A 0 from a failed Wrap gives 0 here too, so failure passes
    // through chained fixtures.
    const Located where = Locate(body);
    if (where.kind != Kind::Body)
        return 0;
    // The change is made on a copy, and the copy is installed through the partition's Change();
    // the record that was located is left as it was.
    auto copy = std::make_shared<BodyRecord>(*where.body);
    change(*copy);
    InstallBody(where.partition->Change(), copy);
    return body;
}
}  // namespace

int Block(double dx, double dy, double dz)
{
    return Wrap([&] { return shapes::Block(dx, dy, dz); });
}
int LPrism()
{
    return Wrap([&] { return shapes::LPrism(); });
}
int Comb(int teeth)
{
    return Wrap([&] { return shapes::Comb(teeth); });
}
int BlockWithBlend(double radius)
{
    return Wrap([&] { return shapes::BlockWithBlend(radius); });
}
int BlockWithBlendChain(double radius)
{
    return Wrap([&] { return shapes::BlockWithBlendChain(radius); });
}
int BlockWithTwoBlends(double r1, double r2)
{
    return Wrap([&] { return shapes::BlockWithTwoBlends(r1, r2); });
}
int BlockWithOppositeBlends(double r1, double r2)
{
    return Wrap([&] { return shapes::BlockWithOppositeBlends(r1, r2); });
}
int BlockWithBlendedCorner(double radius)
{
    return Wrap([&] { return shapes::BlockWithBlendedCorner(radius); });
}
int ThinWalledBox(double wall)
{
    return Wrap([&] { return shapes::ThinWalledBox(wall); });
}
int TurnedPart()
{
    return Wrap([&] { return shapes::TurnedPart(); });
}
int ThinWalledTube(double wall)
{
    return Wrap([&] { return shapes::ThinWalledTube(wall); });
}
int PlateWithHoles()
{
    return Wrap([&] { return shapes::PlateWithHoles(); });
}
int PlateWithConicalBosses()
{
    return Wrap([&] { return shapes::PlateWithConicalBosses(); });
}
int PlateWithHolePatterns()
{
    return Wrap([&] { return shapes::PlateWithHolePatterns(); });
}
int PlateWithBlindHole()
{
    return Wrap([] { return shapes::PlateWithBlindHole(); });
}
int PlateWithManyHoles(int count)
{
    return Wrap([&] { return shapes::PlateWithManyHoles(count); });
}
int RealPart(int cells)
{
    return Wrap([&] { return shapes::RealPart(cells); });
}
int DenseRealPart(int cells)
{
    return Wrap([&] { return shapes::DenseRealPart(cells); });
}
int Sheet()
{
    return Wrap([&] { return shapes::Sheet(); });
}
int PlanarSheet(double x, double y, double z, double nx, double ny, double nz, double half)
{
    // gp_Dir normalises the normal and raises a Standard_Failure subclass on a zero vector.
    // Because that happens inside the lambda, Wrap turns it into 0.
    return Wrap([&] { return shapes::PlanarSheet(gp_Pnt(x, y, z), gp_Dir(nx, ny, nz), half); });
}

int SplineSidedBlock(double dx, double dy, double dz)
{
    return Wrap([&] { return shapes::SplineSidedBlock(dx, dy, dz); });
}
int SplineWalledPlate()
{
    return Wrap([] { return shapes::SplineWalledPlate(); });
}
int SplineWalledPrism()
{
    return Wrap([] { return shapes::SplineWalledPrism(); });
}

int BlockWithBlendSurface(double radius)
{
    const int body = Wrap([&] { return shapes::BlockWithSplineBlend(radius); });
    // Every bsurf geometry in the record is given class blendsf. Only the class code changes; the
    // shape and its surfaces are left as they are.
    return Rewrite(body, [](BodyRecord& record) {
        for (auto& geom : record.geoms)
            if (geom.second.data.cls == BQ_CLASS_bsurf)
                geom.second.data.cls = BQ_CLASS_blendsf;
    });
}

int BlockWithPointlessVertex()
{
    // The first vertex in the body's list loses its point geometry. When Block fails, Rewrite
    // returns 0 before the change runs.
    return Rewrite(Block(), [](BodyRecord& body) { body.subs.at(body.vertices.front()).geom = 0; });
}

int FreePoint(double x, double y, double z)
{
    BQ_POINT_sf_t sf{{{x, y, z}}};
    int point = 0;
    // Any nonzero code from the create call yields 0, as do the other free geometry makers.
    return BQ_POINT_create(&sf, &point) == 0 ? point : 0;
}

int FreeLine(double x, double y, double z, double dx, double dy, double dz)
{
    BQ_LINE_sf_t sf{{{{x, y, z}}, {{dx, dy, dz}}}};
    int line = 0;
    return BQ_LINE_create(&sf, &line) == 0 ? line : 0;
}

int FreePlane(double x, double y, double z, double nx, double ny, double nz)
{
    BQ_PLANE_sf_t sf{{{{x, y, z}}, {{nx, ny, nz}}, {{0, 0, 0}}}};
    int plane = 0;
    return BQ_PLANE_create(&sf, &plane) == 0 ? plane : 0;
}

// Gives 0.0 for an unknown body, a body with no shape, or a failed computation. Mass of the volume
// properties is the volume at unit density.
double Volume(int body)
{
    const auto* record = store::FindBody(body);
    if (record == nullptr || record->shape.IsNull())
        return 0.0;
    try {
        GProp_GProps properties;
        BRepGProp::VolumeProperties(record->shape, properties);
        return properties.Mass();
    } catch (const Standard_Failure&) {
        return 0.0;
    }
}

}  // namespace build
}  // namespace brennik
