#pragma once
// Relations between planes and cylinders that say the same thing many times over. A part's
// found relations hold every pair of its parallel planes, every plane of one direction upright
// to every plane of another, every pair of faces on one plane and every pair of holes on one
// axis: their count grows as the square of the faces, while what they say (a few directions,
// planes and axes, and which directions stand upright to which) does not. Such a family holds
// once a tree of it holds: faces on one plane or one axis once a tree of their coincidences or
// concentricities does, one direction once a tree of the parallels (and of those coincidences,
// which hold the direction too) does, and two directions upright once one pair of them is. Every
// other relation of the family then holds exactly as well, wherever the solve takes the faces,
// for each reads nothing but the faces' directions, planes and axes.
//
// The trees and one upright pair per two directions are solved; the rest are implied and need no
// record, bond or equation of their own. A relation is implied only when it holds where the edit
// starts: one that does not (a relation the application made that the part never took) is
// solved, as is every relation of another kind, on other geometry or contradicting its family
// (upright within one direction), which then fails the solve as it did.

#include <vector>

namespace QEL {

class Relation;

// Per relation, in order, whether the others imply it (see above): 1 implied, 0 to be solved.
std::vector<char> FindImpliedRelations(const std::vector<Relation*>& relations);

}  // namespace QEL
