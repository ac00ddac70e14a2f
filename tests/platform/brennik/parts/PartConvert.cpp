// Puts a part exported by another system into the geometry library's own text form, which the
// kernel's fixtures read: `brennik_part_convert <in.step|in.stp|in.brep> <out.brep>`. The
// build runs it over the real parts beside the project, so that the tests and benchmarks read
// every part alike and none of them needs an exchange reader. A file it cannot read gives an
// empty output (a part of no solids, which the tests skip), never a failed build.
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool EndsWithStep(std::string path)
{
    for (char& c : path)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&path](const std::string& end) {
        return path.size() >= end.size() &&
               path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(".step") || endsWith(".stp");
}

TopoDS_Shape ShapeIn(const std::string& path)
{
    TopoDS_Shape shape;
    try {
        if (EndsWithStep(path)) {
            STEPControl_Reader reader;
            if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
                return shape;
            reader.TransferRoots();
            shape = reader.OneShape();
        } else {
            BRep_Builder builder;
            if (!BRepTools::Read(shape, path.c_str(), builder))
                shape.Nullify();
        }
    } catch (const Standard_Failure&) {
        shape.Nullify();
    }
    return shape;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <part file> <out.brep>\n", argv[0]);
        return 2;
    }
    const TopoDS_Shape shape = ShapeIn(argv[1]);
    // Written beside and moved in place, so a reader never sees half a part.
    const std::string partial = std::string(argv[2]) + ".partial";
    bool written = false;
    if (!shape.IsNull()) {
        try {
            written = BRepTools::Write(shape, partial.c_str());
        } catch (const Standard_Failure&) {
            written = false;
        }
    }
    if (!written) {
        std::ofstream empty(partial, std::ios::trunc);
        std::fprintf(stderr, "%s: no shape read\n", argv[1]);
    }
    return std::rename(partial.c_str(), argv[2]) == 0 ? 0 : 1;
}
