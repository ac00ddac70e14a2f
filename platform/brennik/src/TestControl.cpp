// Test control: forced failures, bulletin board, fatal errors and aborts inside the next call.
#include "brennik_test.h"

#include "EntityOps.h"
#include "KernelCall.h"
#include "SessionStores.h"
#include "TransmitData.h"

#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <sstream>

namespace brennik {
namespace test {

// A null function is stored as an empty name; the name and the code stay set until Reset clears
// them.
void FailNextCall(const char* function, int code)
{
    Globals().test.failFunction = function ? function : "";
    Globals().test.failCode = code;
}

void SetBulletinBoard(bool on) { Globals().test.bulletinBoard = on; }

void RaiseFatalInNextCall(int code) { Globals().test.fatalCode = code; }

void AbortInNextCall() { Globals().test.abortNext = true; }

// Clears every test switch except call logging and its log, and drops an abort already pending, so
// a later test starts without any earlier failure, fatal error or abort armed.
void Reset()
{
    TestControl& t = Globals().test;
    t.failFunction.clear();
    t.failCode = 0;
    t.fatalCode = 0;
    t.abortNext = false;
    t.bulletinBoard = false;
    t.wholeRecords = false;
    Globals().abortPending = false;
}

void BuildRecordsWhole(bool on) { Globals().test.wholeRecords = on; }

void EnableCallLog(bool on) { Globals().test.logCalls = on; }

const std::vector<std::string>& CallLog() { return Globals().test.callLog; }

void ClearCallLog() { Globals().test.callLog.clear(); }

std::string SealTransmitData(const std::string& payload, bool binary)
{
    return brennik::SealTransmitData(payload, binary);
}

// Everything after the first newline, for example "H\nabc" gives "abc"; empty when the data holds
// no newline.
std::string TransmitPayload(const std::string& data)
{
    const std::size_t newline = data.find('\n');
    return newline == std::string::npos ? std::string() : data.substr(newline + 1);
}

// The byte size of the one written shape when reading it back yields exactly one shape; 0 when the
// body does not resolve or the count differs.
std::size_t PlainShapeRoundTrip(int body)
{
    const std::vector<std::string> shapes = PlainShapeWrite({body});
    return shapes.size() == 1 && PlainShapeRead(shapes) == 1 ? shapes[0].size() : 0;
}

std::vector<std::string> PlainShapeWrite(const std::vector<int>& bodies, bool together)
{
    std::vector<TopoDS_Shape> shapes;
    // A tag that does not resolve as a body is skipped silently, so fewer strings than tags may
    // come back.
    for (int body : bodies) {
        Located where;
        if (ResolveClass(body, BQ_CLASS_body, &where) == 0)
            shapes.push_back(where.body->shape);
    }
    // Always yields one string, even with no bodies: an empty compound is still written.
    if (together) {
        TopoDS_Compound compound;
        BRep_Builder builder;
        builder.MakeCompound(compound);
        for (const TopoDS_Shape& shape : shapes)
            builder.Add(compound, shape);
        shapes.assign(1, compound);
    }
    std::vector<std::string> written;
    for (const TopoDS_Shape& shape : shapes) {
        std::ostringstream out;
        // Written without triangulation or normals, so only the boundary representation is kept.
        BinTools::Write(shape, out, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
        written.push_back(out.str());
    }
    return written;
}

std::size_t PlainShapeRead(const std::vector<std::string>& shapes)
{
    std::size_t read = 0;
    for (const std::string& bytes : shapes) {
        std::istringstream in(bytes);
        TopoDS_Shape shape;
        BinTools::Read(shape, in);
        // A null shape counts nothing, any other non-compound counts one, and a compound counts
        // its direct members only: a compound of three bodies gives 3, an empty one gives 0.
        if (shape.IsNull())
            continue;
        if (shape.ShapeType() != TopAbs_COMPOUND) {
            ++read;
            continue;
        }
        for (TopoDS_Iterator member(shape); member.More(); member.Next())
            ++read;
    }
    return read;
}

void RestartSession()
{
    // The test switches are cleared before the session is tidied, stopped if running, and started
    // again.
    Reset();
    BQ_SESSION_tidy();
    if (BQ_SESSION_is_running())
        BQ_SESSION_stop();
    BQ_SESSION_start_o_t options{1, true, true};
    BQ_SESSION_start(&options);
}

std::size_t SessionStoresHolding() { return brennik::SessionStoresHolding(); }

bool BodiesEqual(int first, int second)
{
    // Shape and geometry in traversal order; identifiers and attributes are not looked at.
    BQ_DEBUG_BODY_compare_o_t options{};
    options.o_t_version = 1;
    options.compare_body_type = options.compare_counts = options.compare_faces = true;
    options.compare_edges = options.compare_vertices = options.compare_geometry = true;
    options.compare_face_senses = true;
    BQ_DEBUG_BODY_compare_r_t results{};
    // Equal only when the comparison itself reports no errors and finds both topology and geometry
    // the same.
    const bool equal =
        BQ_DEBUG_BODY_compare(first, second, &options, &results) == BQ_ERROR_no_errors &&
        results.topology_result == BQ_DEBUG_topology_same &&
        results.geometry_result == BQ_DEBUG_geometry_same;
    // The results are freed after they have been read, whatever the comparison returned.
    BQ_DEBUG_BODY_compare_r_f(&results);
    return equal;
}

}  // namespace test
}  // namespace brennik
