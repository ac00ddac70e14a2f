// A solid of the geometry library's sample data as the file gives it, for the add-on's engine
// tests that work on shapes rather than kernel bodies.
#pragma once

#include "tests/platform/brennik/fixtures/SampleParts.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

namespace hxr::engine {

// The file's solid of that place, from 0 (a null shape when the file or the solid is missing).
inline TopoDS_Shape SampleSolid(const char* file, int solid)
{
    TopoDS_Shape shape;
    BRep_Builder builder;
    if (!BRepTools::Read(shape, (brennik::testing::SampleDataFolder() + file).c_str(), builder))
        return TopoDS_Shape();
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next(), --solid)
        if (solid == 0)
            return it.Current();
    return TopoDS_Shape();
}

}  // namespace hxr::engine
