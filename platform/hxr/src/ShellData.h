// Shell partners recorded on a body: pairs of faces across a wall made by hollowing.
#pragma once

#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace brennik {
struct BodyRecord;
}

namespace hxr::wired {

struct ShellPair {
    int side = 0;     // face tag on one side of the wall
    int partner = 0;  // face tag across the wall
    double thickness = 0.0;
};

// Adds the pairs to the body's add-on data (a pair already recorded is not repeated).
void RecordShellPairs(int body, const std::vector<ShellPair>& pairs);

// The faces of the body whose boxes are not out of `box`, from the boxes the shell partner search
// keeps with the body's record; false when it keeps no box of every face of that record's shape.
bool KeptFacesNear(const brennik::BodyRecord& record, const Bnd_Box& box,
                   std::vector<TopoDS_Shape>& near);
// The box the shell partner search keeps for a face of the body's record (the geometry library's,
// from the face's geometry alone, its tolerances' gap kept); false when it keeps none for it.
bool KeptFaceBox(const brennik::BodyRecord& record, const TopoDS_Shape& face, Bnd_Box& box);

}  // namespace hxr::wired
