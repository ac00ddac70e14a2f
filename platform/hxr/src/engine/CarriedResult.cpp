/*
 * Turns a Result into a flat byte string and back, naming each entity by its place in a map of the
 * body or of the changed shape rather than carrying the entity itself. The writer puts the
 * outcome, error, reason and stop point first, and stops there for a failed result. For a
 * successful one it adds the history's face, edge and vertex outcomes, the created entities and
 * the shell partners, then hands the shape to WriteCarried. The reader follows the same order, but
 * places in the shape can only be resolved once ReadCarried has remade it, so it holds them as
 * pending pairs until then.
 */
#include "engine/CarriedResult.h"

#include "engine/CarriedShape.h"

#include <BRepTools_History.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdint>
#include <vector>

namespace hxr::engine {
namespace {

// An entity by its place in a map (from 1) and its orientation; 0 for a null one.
void PutPlace(std::string& out, const TopTools_IndexedMapOfShape& among, const TopoDS_Shape& shape)
{
    // FindIndex answers 0 for a shape the map lacks, so such a shape is written like a null one;
    // the map's third entry, reversed, writes 3 then 1 (TopAbs_REVERSED).
    PutInt(out, shape.IsNull() ? 0 : among.FindIndex(shape));
    PutInt(out, shape.IsNull() ? 0 : static_cast<int64_t>(shape.Orientation()));
}

// Reads the pair PutPlace wrote: place 0 gives a null shape, while a place past the map's extent
// or an orientation outside TopAbs_FORWARD..TopAbs_EXTERNAL fails and leaves `shape` as it was.
bool GetPlace(TextReader& reader, const TopTools_IndexedMapOfShape& among, TopoDS_Shape& shape)
{
    int64_t place = 0, orientation = 0;
    if (!reader.Get(place) || !reader.Get(orientation) || place < 0 || place > among.Extent() ||
        orientation < TopAbs_FORWARD || orientation > TopAbs_EXTERNAL)
        return false;
    shape =
        place == 0
            ? TopoDS_Shape()
            : among(static_cast<int>(place)).Oriented(static_cast<TopAbs_Orientation>(orientation));
    return true;
}

bool AllPlaced(const TopTools_IndexedMapOfShape& among, const Products& shapes)
{
    for (const TopoDS_Shape& shape : shapes)
        if (!among.Contains(shape))
            return false;
    return true;
}

}  // namespace

bool WriteCarriedResult(const TopoDS_Shape& body, const Result& result, std::string& out)
{
    // `made` is mapped only for a successful result; a failed one returns before any product is
    // placed.
    TopTools_IndexedMapOfShape sources, made;
    TopExp::MapShapes(body, sources);
    if (result.ok)
        TopExp::MapShapes(result.shape, made);
    // Pieces and derived entries have no field in this layout, so a result holding any is refused
    // rather than written without them.
    if (!result.pieces.empty() || !result.history.derived.empty())
        return false;
    PutInt(out, result.ok ? 1 : 0);
    PutInt(out, result.error);
    PutWhy(out, result.why);
    PutPlace(out, sources, result.stoppedAt);
    if (!result.ok)
        return true;
    const History& history = result.history;
    // Only whether history.input was set travels; the reader sets it to its own body.
    PutInt(out, history.input.IsNull() ? 0 : 1);
    for (const std::vector<EntityOutcome>* list :
         {&history.faces, &history.edges, &history.vertices}) {
        PutInt(out, static_cast<int64_t>(list->size()));
        for (const EntityOutcome& outcome : *list) {
            // Each source must be one of the body's entities and each product one of the shape's,
            // or the whole result is refused.
            if (!sources.Contains(outcome.source) || !AllPlaced(made, outcome.products))
                return false;
            PutPlace(out, sources, outcome.source);
            PutInt(out, static_cast<int64_t>(outcome.fate));
            PutInt(out, static_cast<int64_t>(outcome.products.size()));
            for (const TopoDS_Shape& product : outcome.products)
                PutPlace(out, made, product);
        }
    }
    PutInt(out, static_cast<int64_t>(history.created.size()));
    for (const TopoDS_Shape& shape : history.created) {
        if (!made.Contains(shape))
            return false;
        PutPlace(out, made, shape);
    }
    PutInt(out, static_cast<int64_t>(result.shellPartners.size()));
    for (const Result::ShellPartner& pair : result.shellPartners) {
        if (!made.Contains(pair.side) || !made.Contains(pair.partner))
            return false;
        PutPlace(out, made, pair.side);
        PutPlace(out, made, pair.partner);
        PutReal(out, pair.thickness);
    }
    // The shape last: its entities are placed by the order the body and it are mapped in, which
    // the shape made again keeps.
    WriteCarried(body, result.shape, BRepTools_History(), out);
    return true;
}

bool ReadCarriedResult(const TopoDS_Shape& body, const std::string& in, Result& result)
{
    TopTools_IndexedMapOfShape sources;
    TopExp::MapShapes(body, sources);
    // Reading starts at offset 0, so the result must begin the string.
    TextReader reader(in, 0);
    Result read;
    int64_t ok = 0, error = 0;
    if (!reader.Get(ok) || !reader.Get(error) || !reader.Get(read.why))
        return false;
    read.ok = ok != 0;
    read.error = static_cast<int>(error);
    // detail is not carried: it is rebuilt from the reason that was read.
    read.detail = read.why.Text();
    if (!GetPlace(reader, sources, read.stoppedAt))
        return false;
    if (!read.ok) {
        result = read;
        return true;
    }
    // The records name places in the shape, which comes after them: they are read once it is.
    int64_t partial = 0;
    if (!reader.Get(partial))
        return false;
    struct Record {
        TopoDS_Shape source;
        Fate fate;
        std::vector<std::pair<int64_t, int64_t>> products;
    };
    const auto getPending = [&reader](std::pair<int64_t, int64_t>& place) {
        return reader.Get(place.first) && reader.Get(place.second);
    };
    // Three lists in the writer's order: faces, edges, then vertices.
    std::vector<Record> lists[3];
    for (std::vector<Record>& list : lists) {
        int64_t count = 0;
        if (!reader.Get(count) || count < 0)
            return false;
        for (int64_t i = 0; i < count; ++i) {
            Record record;
            int64_t fate = 0, products = 0;
            // A source must be a non-null entity of the body, and its fate a value from 0 to
            // FateDeleted.
            if (!GetPlace(reader, sources, record.source) || record.source.IsNull() ||
                !reader.Get(fate) || fate < 0 || fate > static_cast<int64_t>(Fate::FateDeleted) ||
                !reader.Get(products) || products < 0)
                return false;
            record.fate = static_cast<Fate>(fate);
            record.products.resize(static_cast<size_t>(products));
            for (auto& place : record.products)
                if (!getPending(place))
                    return false;
            list.push_back(std::move(record));
        }
    }
    int64_t count = 0;
    std::vector<std::pair<int64_t, int64_t>> created;
    if (!reader.Get(count) || count < 0)
        return false;
    created.resize(static_cast<size_t>(count));
    for (auto& place : created)
        if (!getPending(place))
            return false;
    struct Pair {
        std::pair<int64_t, int64_t> side, partner;
        double thickness = 0.0;
    };
    std::vector<Pair> pairs;
    if (!reader.Get(count) || count < 0)
        return false;
    pairs.resize(static_cast<size_t>(count));
    for (Pair& pair : pairs)
        if (!getPending(pair.side) || !getPending(pair.partner) || !reader.Get(pair.thickness))
            return false;
    BRepTools_History unused;
    // ReadCarried resumes at the reader's offset, where WriteCarried's text begins; the history it
    // returns is empty, since none was written, and is discarded.
    if (!ReadCarried(body, in, reader.At(), read.shape, unused))
        return false;
    TopTools_IndexedMapOfShape made;
    TopExp::MapShapes(read.shape, made);
    // Unlike GetPlace, place 0 fails here, so no product, created entity or partner comes back
    // null.
    const auto place = [&made](const std::pair<int64_t, int64_t>& at, TopoDS_Shape& shape) {
        if (at.first < 1 || at.first > made.Extent() || at.second < TopAbs_FORWARD ||
            at.second > TopAbs_EXTERNAL)
            return false;
        shape =
            made(static_cast<int>(at.first)).Oriented(static_cast<TopAbs_Orientation>(at.second));
        return true;
    };
    std::vector<EntityOutcome>* outcomes[3] = {&read.history.faces, &read.history.edges,
                                               &read.history.vertices};
    for (int l = 0; l < 3; ++l) {
        for (const Record& record : lists[l]) {
            EntityOutcome outcome;
            outcome.source = record.source;
            outcome.fate = record.fate;
            for (const auto& at : record.products) {
                TopoDS_Shape product;
                // A product must be of the same kind as its source: a face's products are faces.
                if (!place(at, product) || product.ShapeType() != record.source.ShapeType())
                    return false;
                outcome.products.push_back(product);
            }
            outcomes[l]->push_back(std::move(outcome));
        }
    }
    for (const auto& at : created) {
        TopoDS_Shape shape;
        if (!place(at, shape))
            return false;
        read.history.created.push_back(shape);
    }
    for (const Pair& pair : pairs) {
        Result::ShellPartner partner;
        if (!place(pair.side, partner.side) || !place(pair.partner, partner.partner) ||
            partner.side.ShapeType() != TopAbs_FACE || partner.partner.ShapeType() != TopAbs_FACE)
            return false;
        partner.thickness = pair.thickness;
        read.shellPartners.push_back(partner);
    }
    if (partial != 0)
        read.history.input = body;
    // `result` is assigned only here, so each earlier false leaves it untouched.
    result = std::move(read);
    return true;
}

}  // namespace hxr::engine
