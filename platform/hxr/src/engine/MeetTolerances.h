// How near the points and curves a face change makes must lie to the surfaces they join: the
// tolerances the engine's placing of points and meeting of surfaces share.
#pragma once

namespace hxr::engine {

constexpr double kMeetTolerance = 1e-6;  // how far a new vertex may lie from its surfaces
constexpr double kLengthTolerance = 1e-7;
// How far the intersector lets the curves it finds stray from the surfaces.
constexpr double kIntersection = 1e-7;

// How far a direction may lie off a translation, for every unit of its length, and still be
// taken to run along it.
constexpr double kInTranslation = 1e-12;

}  // namespace hxr::engine
