// The body store the add-on layer works through: replacing a body's shape after an OCCT
// operation keeps tags and identifiers of kept entities and reports splits and deletions.
#include "BodyStore.h"
#include "KernelTestBase.h"
#include "ShapeChildren.h"

#include "brennik_build.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_IncAllocator.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::vector<std::tuple<char, int, int>> s_calls;
void Split(int e, int, int, int o) { s_calls.emplace_back('S', e, o); }
void Merge(int e, int, int, int o) { s_calls.emplace_back('M', e, o); }
void Delete(int e, int, int, int) { s_calls.emplace_back('D', e, 0); }
void Copy(int e, int, int, int o) { s_calls.emplace_back('C', e, o); }

// An attribute definition owned by the classes whose every callback is recorded in s_calls.
int RecordedAttdef(const char* name, std::vector<int> owners)
{
    BQ_ATTDEF_sf_t form{
        name,   BQ_ATTDEF_class_normal, static_cast<int>(owners.size()), owners.data(), 0, nullptr,
        nullptr};
    int attdef = 0;
    BQ_ATTDEF_create_2(&form, &attdef);
    BQ_ATTDEF_callback_fns_t fns{&Split, &Merge, &Delete, &Copy};
    BQ_ATTDEF_register_cb(attdef, &fns);
    BQ_ATTDEF_callback_flags_t on{true, true, true, true, false, false};
    BQ_ATTDEF_set_callback_flags(attdef, &on);
    return attdef;
}

// The face with the wires at the places `anew` names made again of the same edges, every other
// wire kept: a replacement that changes what the face holds, not where it lies.
TopoDS_Shape WiresMadeAgain(const TopoDS_Shape& was, const std::set<int>& anew)
{
    BRep_Builder builder;
    TopoDS_Shape face = was.EmptyCopied();
    int at = 0;
    for (TopoDS_Iterator wire(was, false, false); wire.More(); wire.Next(), ++at) {
        if (!anew.count(at)) {
            builder.Add(face, wire.Value());
            continue;
        }
        TopoDS_Shape copy = wire.Value().EmptyCopied();
        for (TopoDS_Iterator edge(wire.Value(), false, false); edge.More(); edge.Next())
            builder.Add(copy, edge.Value());
        copy.Closed(wire.Value().Closed());
        builder.Add(face, copy);
    }
    return face;
}

// The record's index of tags by shape holds what the whole build's holds: each entity's shape
// alone, so no shape the record no longer holds still names its entity.
void ExpectShapeIndexOf(const brennik::BodyRecord& record, const brennik::BodyRecord& whole)
{
    EXPECT_EQ(record.shapeToTag.Extent(), whole.shapeToTag.Extent());
    for (const auto& sub : whole.subs) {
        const int* tag = record.shapeToTag.Seek(sub.second.shape);
        ASSERT_NE(tag, nullptr) << sub.first;
        EXPECT_EQ(*tag, sub.first);
    }
}

class BodyStoreTest : public KernelTest {};

TEST_F(BodyStoreTest, ReplacingAfterACutKeepsTagsSplitsAndDeletes)
{
    int body = brennik::build::Block(10, 20, 30);
    // The top face z = 30 carries an attribute with callbacks and sits in a group.
    int top = 0;
    for (int face : List(BQ_BODY_ask_faces, body)) {
        int surf = 0;
        BQ_FACE_ask_surf(face, &surf);
        BQ_PLANE_sf_t sf{};
        if (BQ_PLANE_ask(surf, &sf) == 0 && std::abs(sf.basis_set.location.coord[2] - 30) < 1e-9 &&
            std::abs(std::abs(sf.basis_set.axis.coord[2]) - 1) < 1e-12)
            top = face;
    }
    ASSERT_NE(top, 0);
    int topId = 0;
    BQ_ENTITY_ask_identifier(top, &topId);
    const int attdef =
        RecordedAttdef("TEST/TRACK", {BQ_CLASS_face, BQ_CLASS_edge, BQ_CLASS_vertex});
    int attrib = 0, group = 0;
    BQ_ATTRIB_create_empty(top, attdef, &attrib);
    BQ_GROUP_create_from_entities(body, 1000, 1, &top, &group);

    // A slot 5 deep across the top splits the top face and its two long edges in two.
    TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(4, -1, 25), gp_Pnt(6, 21, 31)).Shape();
    BRepAlgoAPI_Cut cut(brennik::store::ShapeOf(body), slot);
    ASSERT_TRUE(cut.IsDone());
    brennik::store::ReplaceReport report;
    ASSERT_EQ(brennik::store::ReplaceBodyShape(body, cut.Shape(), cut.History(), &report), 0);

    std::vector<int> faces = List(BQ_BODY_ask_faces, body);
    EXPECT_EQ(faces.size(), 6u + 1u + 3u);  // a second top piece; the slot's walls and floor
    EXPECT_NE(std::find(faces.begin(), faces.end(), top), faces.end());
    int id = 0;
    BQ_ENTITY_ask_identifier(top, &id);
    EXPECT_EQ(id, topId);
    auto split = std::find_if(report.splits.begin(), report.splits.end(),
                              [&](auto p) { return p.first == top; });
    ASSERT_NE(split, report.splits.end());
    int piece = split->second;
    int topSurf = 0, pieceSurf = 0;
    BQ_FACE_ask_surf(top, &topSurf);
    BQ_FACE_ask_surf(piece, &pieceSurf);
    EXPECT_EQ(topSurf, pieceSurf);  // faces on one surface share its tag
    EXPECT_EQ(List(BQ_GROUP_ask_entities, group), (std::vector<int>{top, piece}));
    int pieceAttrib = 0;
    BQ_ENTITY_ask_first_attrib(piece, attdef, &pieceAttrib);
    EXPECT_NE(pieceAttrib, 0);
    EXPECT_NE(std::find(s_calls.begin(), s_calls.end(), std::make_tuple('S', top, piece)),
              s_calls.end());
    EXPECT_EQ(report.splits.size(), 3u);  // the top face and its two edges along x
    EXPECT_TRUE(report.deleted.empty());
    for (int kept : report.kept)
        EXPECT_NE(ClassOf(kept), BQ_CLASS_null);
}

// A replacement that keeps every entity (here a rigid move, closed and seam edges included)
// gives the record a whole build from the same shape gives, while sharing the old record's
// adjacency; the partition's index names the body for each entity of the new record, and the
// geometry the move left behind names nothing.
TEST_F(BodyStoreTest, AReplacementKeepingEveryEntityGivesTheRecordAWholeBuildGives)
{
    for (int body : {brennik::build::PlateWithHoles(), brennik::build::Block()}) {
        const brennik::BodyPtr old = brennik::Locate(body).partition->state.bodies.at(body);
        gp_Trsf move;
        move.SetTranslation(gp_Vec(1, 2, 3));
        BRepBuilderAPI_Transform mover(old->shape, move, Standard_True);
        ASSERT_TRUE(mover.IsDone());
        Handle(BRepTools_History) history = new BRepTools_History;
        brennik::ShapeTagMap continues;
        for (const auto& sub : old->subs) {
            for (const TopoDS_Shape& image : mover.Modified(sub.second.shape)) {
                history->AddModified(sub.second.shape, image);
                continues.Bind(image, sub.first);
            }
        }
        ASSERT_EQ(brennik::store::ReplaceBodyShape(body, mover.Shape(), history, nullptr), 0);
        const brennik::BodyRecord& record = *brennik::store::FindBody(body);
        EXPECT_EQ(&record.faceEdges.View(), &old->faceEdges.View());

        const brennik::BodyPtr whole = brennik::BuildBodyRecord(
            *brennik::CurrentSession(), body, mover.Shape(), old.get(),
            [&](const TopoDS_Shape& sub) {
                const int* tag = continues.Seek(sub);
                return tag ? brennik::Carried{*tag, old->subs.at(*tag).identifier}
                           : brennik::Carried{};
            });
        EXPECT_EQ(record.faces, whole->faces);
        EXPECT_EQ(record.edges, whole->edges);
        EXPECT_EQ(record.vertices, whole->vertices);
        EXPECT_EQ(record.faceEdges.View(), whole->faceEdges.View());
        EXPECT_EQ(record.faceVertices.View(), whole->faceVertices.View());
        EXPECT_EQ(record.edgeFaces.View(), whole->edgeFaces.View());
        EXPECT_EQ(record.vertexFaces.View(), whole->vertexFaces.View());
        EXPECT_EQ(record.vertexEdges.View(), whole->vertexEdges.View());
        EXPECT_EQ(record.fins.View(), whole->fins.View());
        EXPECT_EQ(record.geoms.size(), whole->geoms.size());
        EXPECT_EQ(record.nextIdentifier, whole->nextIdentifier);
        for (const auto& sub : record.subs) {
            const brennik::SubEntity& built = whole->subs.at(sub.first);
            EXPECT_EQ(sub.second.cls, built.cls);
            EXPECT_EQ(sub.second.identifier, built.identifier);
            EXPECT_TRUE(sub.second.shape.IsEqual(built.shape));
            ASSERT_EQ(sub.second.geom != 0, built.geom != 0);
            if (sub.second.geom == 0)
                continue;
            EXPECT_EQ(record.geoms.at(sub.second.geom).identifier,
                      whole->geoms.at(built.geom).identifier);
            EXPECT_EQ(record.geoms.at(sub.second.geom).data.cls,
                      whole->geoms.at(built.geom).data.cls);
        }

        for (const auto& sub : record.subs)
            EXPECT_EQ(brennik::Locate(sub.first).body, &record);
        for (const auto& fin : record.fins)
            EXPECT_EQ(brennik::Locate(fin.first).body, &record);
        for (const auto& geom : record.geoms)
            EXPECT_EQ(brennik::Locate(geom.first).body, &record);
        for (const auto& geom : old->geoms) {
            if (!record.geoms.count(geom.first)) {
                EXPECT_EQ(brennik::Locate(geom.first).kind, brennik::Kind::None);
            }
        }
    }
}

// A replacement of some faces keeps the record's order of faces only when the new shape meets
// them in that order: one face given a new shape on its own wires in its place is taken, the
// same faces met in any other order, or fewer of them, are refused; each shape is asked of the
// same old record, as each step of a drag asks it.
TEST_F(BodyStoreTest, AReplacementOfFacesIsTakenOnlyInTheOldOrderOfFaces)
{
    const int body = brennik::build::Block();
    const brennik::BodyPtr old = brennik::Locate(body).partition->state.bodies.at(body);
    ASSERT_EQ(old->shape.ShapeType(), TopAbs_SOLID);
    const TopoDS_Shape shell = TopoDS_Iterator(old->shape, false, false).Value();
    std::vector<TopoDS_Shape> faces;
    for (TopoDS_Iterator face(shell, false, false); face.More(); face.Next())
        faces.push_back(face.Value());
    ASSERT_EQ(faces.size(), old->faces.size());
    const std::size_t replacedAt = 1;
    const TopoDS_Shape& was = faces[replacedAt];
    ASSERT_TRUE(old->subs.at(old->faces[replacedAt]).shape.IsEqual(was));
    BRep_Builder builder;
    TopoDS_Shape copy = was.EmptyCopied();
    for (TopoDS_Iterator wire(was, false, false); wire.More(); wire.Next())
        builder.Add(copy, wire.Value());
    const std::vector<brennik::Replacement> replaced{{was, copy}};

    std::vector<std::size_t> inOrder(faces.size());
    for (std::size_t at = 0; at < faces.size(); ++at)
        inOrder[at] = at;
    auto swapped = [&](std::size_t a, std::size_t b) {
        std::vector<std::size_t> order = inOrder;
        std::swap(order[a], order[b]);
        return order;
    };
    const struct {
        const char* name;
        std::vector<std::size_t> order;  // the old places of the faces, as the new shell holds them
        bool taken;
    } cases[] = {
        {"in the old order", inOrder, true},
        {"two kept faces swapped", swapped(3, 4), false},
        {"the new face in a kept face's place", swapped(0, replacedAt), false},
        {"a kept face left out", std::vector<std::size_t>(inOrder.begin(), inOrder.end() - 1),
         false},
        {"in the old order again", inOrder, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TopoDS_Shape newShell = shell.EmptyCopied();
        for (std::size_t at : c.order)
            builder.Add(newShell, at == replacedAt ? copy : faces[at]);
        TopoDS_Shape solid = old->shape.EmptyCopied();
        builder.Add(solid, newShell);
        const brennik::BodyPtr record =
            brennik::BuildReplacedRecord(*brennik::CurrentSession(), old, solid, replaced);
        ASSERT_EQ(record != nullptr, c.taken);
        if (!record)
            continue;
        EXPECT_EQ(record->faces, old->faces);
        EXPECT_TRUE(record->subs.at(old->faces[replacedAt]).shape.IsEqual(copy));
    }
}

// A body's record and the faces of the one shell its solid holds, in order; and that solid with
// some of them replaced, as the record of the whole walk gives it.
struct OneShell {
    explicit OneShell(int body)
        : old(brennik::Locate(body).partition->state.bodies.at(body)),
          shell(TopoDS_Iterator(old->shape, false, false).Value())
    {
        for (TopoDS_Iterator face(shell, false, false); face.More(); face.Next())
            faces.push_back(face.Value());
    }
    TopoDS_Shape With(const std::vector<brennik::Replacement>& replaced) const
    {
        BRep_Builder builder;
        TopoDS_Shape newShell = shell.EmptyCopied();
        for (const TopoDS_Shape& face : faces) {
            const auto r = std::find_if(replaced.begin(), replaced.end(),
                                        [&](const auto& r) { return r.first.IsEqual(face); });
            builder.Add(newShell, r != replaced.end() ? r->second : face);
        }
        TopoDS_Shape solid = old->shape.EmptyCopied();
        builder.Add(solid, newShell);
        return solid;
    }
    brennik::BodyPtr old;
    TopoDS_Shape shell;
    std::vector<TopoDS_Shape> faces;
};

// The record holds every entity as `walked` does.
void ExpectAsWalked(const brennik::BodyRecord& record, const brennik::BodyRecord& walked)
{
    EXPECT_EQ(record.faces, walked.faces);
    for (const auto& sub : walked.subs)
        EXPECT_TRUE(record.subs.at(sub.first).shape.IsEqual(sub.second.shape)) << sub.first;
}

// The places a caller names where the new shell may differ from the old: the positions, read
// off the new shell as the caller would know them.
std::vector<std::size_t> s_knownPlaces;
bool KnownPlaces(const Handle(TopoDS_TShape) &, const Handle(TopoDS_TShape) & now,
                 brennik::ChildSlots& places)
{
    for (std::size_t position : s_knownPlaces) {
        TopoDS_ListOfShape::Iterator at(brennik::ChildrenOf(now));
        for (std::size_t i = 0; i < position && at.More(); ++i)
            at.Next();
        places.emplace_back(position, at);
    }
    return true;
}

// A caller that knows where the new shell may differ has only those places looked at: naming
// the replaced faces' places, with or without a place that holds the same face, gives the record
// the whole walk gives; leaving out a replaced face's place, or naming the places out of order
// or beyond the shell, is refused.
TEST_F(BodyStoreTest, AReplacementLooksOnlyWhereTheCallerKnowsTheShellsDiffer)
{
    const OneShell block(brennik::build::Block());
    const brennik::BodyPtr& old = block.old;
    ASSERT_EQ(block.faces.size(), 6u);
    std::vector<brennik::Replacement> replaced;
    for (std::size_t at : {1, 4})
        replaced.emplace_back(block.faces[at], WiresMadeAgain(block.faces[at], {}));
    const TopoDS_Shape solid = block.With(replaced);
    const brennik::BodyPtr walked =
        brennik::BuildReplacedRecord(*brennik::CurrentSession(), old, solid, replaced);
    ASSERT_NE(walked, nullptr);

    const struct {
        const char* name;
        std::vector<std::size_t> places;
        bool taken;
    } cases[] = {
        {"the replaced places", {1, 4}, true},
        {"with a place holding the same face", {0, 1, 4}, true},
        {"the last place as well", {1, 4, 5}, true},
        {"a replaced face's place left out", {1}, false},
        {"out of order", {4, 1}, false},
        {"beyond the shell", {1, 4, 6}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_knownPlaces = c.places;
        const brennik::BodyPtr record = brennik::BuildReplacedRecord(
            *brennik::CurrentSession(), old, solid, replaced, &KnownPlaces);
        ASSERT_EQ(record != nullptr, c.taken);
        if (!record)
            continue;
        ExpectAsWalked(*record, *walked);
        EXPECT_EQ(record->shapesChanged.tags, walked->shapesChanged.tags);
    }
}

// The places a caller names where a new face may hold other wires than the old, read off the face
// each is asked of, as a caller that made one of the two from the other would know them; shells
// are left to the walk.
bool KnownWires(const Handle(TopoDS_TShape) & was, const Handle(TopoDS_TShape) & now,
                brennik::ChildSlots& places)
{
    return now->ShapeType() == TopAbs_FACE && KnownPlaces(was, now, places);
}

// A caller that knows where a replaced face may hold other wires has only those looked at: with
// one hole's wire turned the other way, naming its place, with or without a place that holds the
// same wire, gives the record the whole walk gives, and so does naming a place beyond the face's
// wires, which is left to the walk.
TEST_F(BodyStoreTest, AReplacementLooksOnlyAtTheWiresTheCallerKnowsTheFacesDifferIn)
{
    const OneShell plate(brennik::build::PlateWithHoles());
    const auto holed = std::find_if(plate.faces.begin(), plate.faces.end(),
                                    [](const TopoDS_Shape& face) { return face.NbChildren() > 2; });
    ASSERT_NE(holed, plate.faces.end());
    BRep_Builder builder;
    TopoDS_Shape face = holed->EmptyCopied();
    int at = 0;
    for (TopoDS_Iterator wire(*holed, false, false); wire.More(); wire.Next(), ++at)
        builder.Add(face, at == 1 ? wire.Value().Reversed() : wire.Value());
    const std::vector<brennik::Replacement> replaced{{*holed, face}};
    const TopoDS_Shape solid = plate.With(replaced);
    const brennik::BodyPtr walked =
        brennik::BuildReplacedRecord(*brennik::CurrentSession(), plate.old, solid, replaced);
    ASSERT_NE(walked, nullptr);

    const struct {
        const char* name;
        std::vector<std::size_t> places;
    } cases[] = {
        {"the turned wire's place", {1}},
        {"with a place holding the same wire", {0, 1}},
        {"beyond the face's wires", {1, 99}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_knownPlaces = c.places;
        const brennik::BodyPtr record = brennik::BuildReplacedRecord(
            *brennik::CurrentSession(), plate.old, solid, replaced, &KnownWires);
        ASSERT_NE(record, nullptr);
        ExpectAsWalked(*record, *walked);
    }
}

// The same face replaced again and again from one record, as each step of a drag replaces it,
// holding anew now one of its wires and now another (the rest kept in place): each replacement
// is taken and holds the face's entities as the first did, whichever wires it kept.
TEST_F(BodyStoreTest, AFaceReplacedAgainFromOneRecordIsJudgedByTheWiresItKeepsEachTime)
{
    const int body = brennik::build::PlateWithHoles();
    const brennik::BodyPtr old = brennik::Locate(body).partition->state.bodies.at(body);
    const TopoDS_Shape shell = TopoDS_Iterator(old->shape, false, false).Value();
    ASSERT_EQ(shell.ShapeType(), TopAbs_SHELL);
    std::vector<TopoDS_Shape> faces;
    std::size_t holed = 0;
    for (TopoDS_Iterator face(shell, false, false); face.More(); face.Next()) {
        if (face.Value().NbChildren() > 1 && holed == 0)
            holed = faces.size() + 1;
        faces.push_back(face.Value());
    }
    ASSERT_GT(holed, 0u);
    const TopoDS_Shape& was = faces[holed - 1];
    BRep_Builder builder;
    for (int anew : {0, 1, 0, 1, 1}) {
        SCOPED_TRACE(anew);
        const TopoDS_Shape face = WiresMadeAgain(was, {anew});
        TopoDS_Shape newShell = shell.EmptyCopied();
        for (const TopoDS_Shape& kept : faces)
            builder.Add(newShell, kept.IsSame(was) ? face : kept);
        TopoDS_Shape solid = old->shape.EmptyCopied();
        builder.Add(solid, newShell);
        const brennik::BodyPtr record =
            brennik::BuildReplacedRecord(*brennik::CurrentSession(), old, solid, {{was, face}});
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->faces, old->faces);
        EXPECT_EQ(record->edges, old->edges);
        EXPECT_EQ(record->vertices, old->vertices);
        const int tag = *old->shapeToTag.Seek(was);
        EXPECT_TRUE(record->subs.at(tag).shape.IsEqual(face));
        for (int edge : old->edges)
            EXPECT_TRUE(record->subs.at(edge).shape.IsSame(old->subs.at(edge).shape));
    }
}

// A face replaced again from one record, as a drag's steps replace it, each time holding its
// hole's wire anew: a step whose wire holds, in place of one of the record's edges, another edge
// on the same curve is refused, as on a first step, and the steps around it are taken.
TEST_F(BodyStoreTest, AFaceReplacedAgainWithAnEdgeTheRecordDoesNotHoldIsRefused)
{
    const int body = brennik::build::PlateWithHoles();
    const OneShell plate(body);
    const auto holed = std::find_if(plate.faces.begin(), plate.faces.end(),
                                    [](const TopoDS_Shape& face) { return face.NbChildren() > 1; });
    ASSERT_NE(holed, plate.faces.end());
    BRep_Builder builder;
    // The face with its second wire made anew, its first edge a copy of the one it held when
    // `otherEdge`.
    auto madeAgain = [&](bool otherEdge) {
        TopoDS_Shape face = holed->EmptyCopied();
        int at = 0;
        for (TopoDS_Iterator wire(*holed, false, false); wire.More(); wire.Next(), ++at) {
            if (at != 1) {
                builder.Add(face, wire.Value());
                continue;
            }
            TopoDS_Shape copy = wire.Value().EmptyCopied();
            bool first = true;
            for (TopoDS_Iterator edge(wire.Value(), false, false); edge.More(); edge.Next()) {
                TopoDS_Shape held = edge.Value();
                if (first && otherEdge) {
                    held = edge.Value().EmptyCopied();
                    for (TopoDS_Iterator vertex(edge.Value(), false, false); vertex.More();
                         vertex.Next())
                        builder.Add(held, vertex.Value());
                }
                first = false;
                builder.Add(copy, held);
            }
            copy.Closed(wire.Value().Closed());
            builder.Add(face, copy);
        }
        return face;
    };
    for (bool otherEdge : {false, false, true, false, true}) {
        SCOPED_TRACE(otherEdge);
        const std::vector<brennik::Replacement> replaced{{*holed, madeAgain(otherEdge)}};
        const brennik::BodyPtr record = brennik::BuildReplacedRecord(
            *brennik::CurrentSession(), plate.old, plate.With(replaced), replaced);
        EXPECT_EQ(record == nullptr, otherEdge);
    }
}

// Two faces replaced again and again from one record, as the steps of a drag replace them: a
// step whose new faces are no replacements (one named for both, a face the record keeps named as
// new, the shape holding another face than the one named, or the two in each other's places) is
// refused, and the steps around it are taken, each new face indexed by the tag of the face it
// replaces and the rest as before.
TEST_F(BodyStoreTest, FacesReplacedAgainThatAreNoReplacementsAreRefused)
{
    const int body = brennik::build::PlateWithHoles();
    const OneShell plate(body);
    ASSERT_GE(plate.faces.size(), 3u);
    const TopoDS_Shape &first = plate.faces[0], &second = plate.faces[1], &kept = plate.faces[2];
    const int firstTag = *plate.old->shapeToTag.Seek(first);
    const int secondTag = *plate.old->shapeToTag.Seek(second);
    // What each step names as the two new faces and what the shape holds in their places: a and b
    // the faces made again, a2 another making of the first, k the kept face.
    const struct {
        const char *named, *held;
    } steps[] = {{"ab", "ab"}, {"aa", "ab"}, {"ab", "ab"}, {"ak", "ab"},
                 {"ab", "ab"}, {"ab", "Ab"}, {"ab", "ba"}, {"ab", "ab"}};
    int at = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(at++);
        const TopoDS_Shape a = WiresMadeAgain(first, {0}), b = WiresMadeAgain(second, {0});
        const TopoDS_Shape a2 = WiresMadeAgain(first, {0});
        auto shapeOf = [&](char c) { return c == 'a' ? a : c == 'A' ? a2 : c == 'b' ? b : kept; };
        const std::vector<brennik::Replacement> replaced{{first, shapeOf(step.named[0])},
                                                         {second, shapeOf(step.named[1])}};
        const TopoDS_Shape solid =
            plate.With({{first, shapeOf(step.held[0])}, {second, shapeOf(step.held[1])}});
        const brennik::BodyPtr record =
            brennik::BuildReplacedRecord(*brennik::CurrentSession(), plate.old, solid, replaced);
        if (std::string(step.named) != step.held) {
            EXPECT_EQ(record, nullptr);
            continue;
        }
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->shapeToTag.Extent(), plate.old->shapeToTag.Extent());
        ASSERT_NE(record->shapeToTag.Seek(a), nullptr);
        ASSERT_NE(record->shapeToTag.Seek(b), nullptr);
        EXPECT_EQ(*record->shapeToTag.Seek(a), firstTag);
        EXPECT_EQ(*record->shapeToTag.Seek(b), secondTag);
        EXPECT_EQ(record->shapeToTag.Seek(first), nullptr);
        ASSERT_NE(record->shapeToTag.Seek(kept), nullptr);
        EXPECT_EQ(*record->shapeToTag.Seek(kept), *plate.old->shapeToTag.Seek(kept));
    }
}

// Two neighbouring faces replaced again and again from one record, as the steps of a drag
// replace them, each holding anew some of its wires: whether the walk of each face is as the last
// step's or not, every entity of the record is held as met where a whole build first meets it
// (an edge the two faces share as the first of them holds it, not as the second turns it).
TEST_F(BodyStoreTest, FacesReplacedAgainFromOneRecordHoldTheirEntitiesAsAWholeBuild)
{
    const int body = brennik::build::PlateWithHoles();
    const OneShell plate(body);
    const brennik::BodyPtr& old = plate.old;
    ASSERT_EQ(plate.shell.ShapeType(), TopAbs_SHELL);
    const std::vector<TopoDS_Shape>& faces = plate.faces;
    const auto holed = std::find_if(faces.begin(), faces.end(),
                                    [](const TopoDS_Shape& face) { return face.NbChildren() > 1; });
    ASSERT_NE(holed, faces.end());
    // A face beside the holed one across an edge of its second wire: a hole's wall.
    TopTools_IndexedMapOfShape holeEdges;
    TopoDS_Iterator hole(*holed, false, false);
    hole.Next();
    TopExp::MapShapes(hole.Value(), TopAbs_EDGE, holeEdges);
    TopoDS_Shape wall;
    for (const TopoDS_Shape& face : faces) {
        if (face.IsSame(*holed))
            continue;
        for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More() && wall.IsNull(); edge.Next())
            if (holeEdges.Contains(edge.Current()))
                wall = face;
    }
    ASSERT_FALSE(wall.IsNull());
    const struct {
        std::set<int> holedAnew, wallAnew;
    } steps[] = {
        {{1}, {0}}, {{1}, {0}}, {{0, 1}, {0}}, {{0, 1}, {0}}, {{1}, {0}}, {{1}, {}}, {{1}, {}},
    };
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        const std::vector<brennik::Replacement> replaced{
            {*holed, WiresMadeAgain(*holed, s.holedAnew)},
            {wall, WiresMadeAgain(wall, s.wallAnew)}};
        const TopoDS_Shape solid = plate.With(replaced);
        const brennik::BodyPtr record =
            brennik::BuildReplacedRecord(*brennik::CurrentSession(), old, solid, replaced);
        ASSERT_NE(record, nullptr);
        const brennik::BodyPtr whole = brennik::BuildBodyRecord(
            *brennik::CurrentSession(), body, solid, old.get(), [&](const TopoDS_Shape& sub) {
                const int* tag = old->shapeToTag.Seek(sub);
                for (const auto& r : replaced)
                    if (r.second.IsEqual(sub))
                        tag = old->shapeToTag.Seek(r.first);
                return tag ? brennik::Carried{*tag, old->subs.at(*tag).identifier}
                           : brennik::Carried{};
            });
        ASSERT_NE(whole, nullptr);
        ASSERT_EQ(record->subs.size(), whole->subs.size());
        for (const auto& sub : whole->subs)
            EXPECT_TRUE(record->subs.at(sub.first).shape.IsEqual(sub.second.shape)) << sub.first;
        ExpectShapeIndexOf(*record, *whole);
    }
}

// Every entity of a block replaced by its moved copy, named last to first, twice from the same
// old record as a drag's steps do: each time the new geometry takes its tags in the order a whole
// build gives them, the faces', then the edges' in the order of their lists, and the record lists
// every entity as changed, the faces, then the edges, then the vertices, each in list order.
TEST_F(BodyStoreTest, EntitiesReplacedAgainFromOneRecordPlaceTheirGeometryAsAWholeBuild)
{
    const int body = brennik::build::Block(10, 20, 30);
    const brennik::BodyPtr old = brennik::Locate(body).partition->state.bodies.at(body);
    // The geometry's tags in order, each as the entity lying on it.
    auto placed = [](const brennik::BodyRecord& record) {
        std::map<int, int> entityOn;
        for (const std::vector<int>* list : {&record.faces, &record.edges})
            for (int tag : *list)
                entityOn[record.subs.at(tag).geom] = tag;
        std::vector<int> order;
        for (const auto& on : entityOn)
            order.push_back(on.second);
        return order;
    };
    for (double by : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(by);
        gp_Trsf move;
        move.SetTranslation(gp_Vec(0, 0, by));
        BRepBuilderAPI_Transform moved(old->shape, move, true);
        ASSERT_TRUE(moved.IsDone());
        std::vector<brennik::Replacement> replaced;
        for (const std::vector<int>* list : {&old->faces, &old->edges, &old->vertices})
            for (int tag : *list) {
                const TopoDS_Shape& was = old->subs.at(tag).shape;
                replaced.emplace_back(was, moved.ModifiedShape(was));
            }
        std::reverse(replaced.begin(), replaced.end());
        const brennik::BodyPtr record =
            brennik::BuildReplacedRecord(*brennik::CurrentSession(), old, moved.Shape(), replaced);
        ASSERT_NE(record, nullptr);
        std::vector<int> everyEntity = old->faces;
        for (const std::vector<int>* list : {&old->edges, &old->vertices})
            everyEntity.insert(everyEntity.end(), list->begin(), list->end());
        EXPECT_EQ(record->shapesChanged.tags, everyEntity);
        const brennik::BodyPtr whole = brennik::BuildBodyRecord(
            *brennik::CurrentSession(), body, moved.Shape(), old.get(),
            [&](const TopoDS_Shape& sub) {
                for (const auto& r : replaced)
                    if (r.second.IsSame(sub)) {
                        const int tag = *old->shapeToTag.Seek(r.first);
                        return brennik::Carried{tag, old->subs.at(tag).identifier};
                    }
                return brennik::Carried{};
            });
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(placed(*record), placed(*whole));
        ExpectShapeIndexOf(*record, *whole);
    }
}

// Geometry a replaced face gives up stays with the record while a kept face still lies on it
// and goes once no face does: the halves of a top split by a slot share their plane, and each
// half, then both, are given a plane of their own, each asked twice of the same old record (the
// second time as a drag's next step asks it, the same faces replaced again).
TEST_F(BodyStoreTest, AReplacedFacesGeometryStaysWhileAKeptFaceLiesOnIt)
{
    const int body = brennik::build::Block(10, 20, 30);
    TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(4, -1, 25), gp_Pnt(6, 21, 31)).Shape();
    BRepAlgoAPI_Cut cut(brennik::store::ShapeOf(body), slot);
    ASSERT_TRUE(cut.IsDone());
    ASSERT_EQ(brennik::store::ReplaceBodyShape(body, cut.Shape(), cut.History(), nullptr), 0);
    const brennik::BodyPtr old = brennik::Locate(body).partition->state.bodies.at(body);
    std::map<int, std::vector<int>> facesOn;
    for (int face : old->faces)
        facesOn[old->subs.at(face).geom].push_back(face);
    const auto shared = std::find_if(facesOn.begin(), facesOn.end(),
                                     [](const auto& on) { return on.second.size() == 2; });
    ASSERT_NE(shared, facesOn.end());
    const int plane = shared->first;

    BRep_Builder builder;
    const struct {
        const char* name;
        std::vector<int> given;  // the halves given a plane of their own
        bool stays;
    } cases[] = {
        {"one half", {shared->second[0]}, true},
        {"the other half", {shared->second[1]}, true},
        {"both halves", shared->second, false},
    };
    for (const auto& c : cases) {
        for (int again : {0, 1}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(again);
            std::vector<brennik::Replacement> replaced;
            for (int face : c.given) {
                const TopoDS_Face& was = TopoDS::Face(old->subs.at(face).shape);
                TopLoc_Location place;
                const Handle(Geom_Surface) surface = BRep_Tool::Surface(was, place);
                TopoDS_Face copy = TopoDS::Face(was.EmptyCopied());
                builder.UpdateFace(copy, Handle(Geom_Surface)::DownCast(surface->Copy()), place,
                                   BRep_Tool::Tolerance(was));
                for (TopoDS_Iterator wire(was, false, false); wire.More(); wire.Next())
                    builder.Add(copy, wire.Value());
                replaced.emplace_back(was, copy);
            }
            // The shape again, each container filled as held, the given faces replaced.
            const std::function<TopoDS_Shape(const TopoDS_Shape&)> rebuilt =
                [&](const TopoDS_Shape& shape) {
                    if (shape.ShapeType() == TopAbs_FACE) {
                        for (const auto& r : replaced)
                            if (r.first.IsEqual(shape))
                                return r.second;
                        return shape;
                    }
                    TopoDS_Shape made = shape.EmptyCopied();
                    for (TopoDS_Iterator child(shape, false, false); child.More(); child.Next())
                        builder.Add(made, rebuilt(child.Value()));
                    return made;
                };
            const TopoDS_Shape solid = rebuilt(old->shape);
            const brennik::BodyPtr record =
                brennik::BuildReplacedRecord(*brennik::CurrentSession(), old, solid, replaced);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->geoms.count(plane) != 0, c.stays);
            // Every entity's geometry is the record's, and every surface or curve it holds is lain
            // on.
            std::set<int> lainOn;
            for (const auto& sub : record->subs) {
                if (sub.second.geom == 0)
                    continue;
                lainOn.insert(sub.second.geom);
                EXPECT_EQ(record->geoms.count(sub.second.geom), 1u) << sub.first;
            }
            for (const auto& geom : record->geoms) {
                if (geom.second.data.cls != BQ_CLASS_point) {
                    EXPECT_EQ(lainOn.count(geom.first), 1u) << geom.first;
                }
            }
            for (int face : c.given)
                EXPECT_NE(record->subs.at(face).geom, plane);
        }
    }
}

// A face given a plane of its own, twice from one record as a drag's steps give it, leaves the
// record no way back to the plane it gave up: a record made from the second one with the face on
// the old plane again gives that plane a new tag, held in its geometry, as a whole build would.
TEST_F(BodyStoreTest, GeometryGivenUpAgainFromOneRecordIsNotFoundByTheNextRecord)
{
    const int body = brennik::build::Block(10, 20, 30);
    const brennik::BodyPtr old = brennik::Locate(body).partition->state.bodies.at(body);
    const int top = old->faces.front();
    const TopoDS_Face& was = TopoDS::Face(old->subs.at(top).shape);
    const int plane = old->subs.at(top).geom;
    BRep_Builder builder;
    // The face on the surface, with the wires it holds.
    auto onSurface = [&](const TopoDS_Face& face, const Handle(Geom_Surface) & surface) {
        TopLoc_Location place;
        BRep_Tool::Surface(face, place);
        TopoDS_Face copy = TopoDS::Face(face.EmptyCopied());
        builder.UpdateFace(copy, surface, place, BRep_Tool::Tolerance(face));
        for (TopoDS_Iterator wire(face, false, false); wire.More(); wire.Next())
            builder.Add(copy, wire.Value());
        return copy;
    };
    // The shape again, each container filled as held, the face replaced.
    const std::function<TopoDS_Shape(const TopoDS_Shape&, const brennik::Replacement&)> rebuilt =
        [&](const TopoDS_Shape& shape, const brennik::Replacement& r) {
            if (shape.ShapeType() == TopAbs_FACE)
                return r.first.IsEqual(shape) ? r.second : shape;
            TopoDS_Shape made = shape.EmptyCopied();
            for (TopoDS_Iterator child(shape, false, false); child.More(); child.Next())
                builder.Add(made, rebuilt(child.Value(), r));
            return made;
        };
    TopLoc_Location place;
    const Handle(Geom_Surface) oldPlane = BRep_Tool::Surface(was, place);
    brennik::BodyPtr moved;
    for (int step = 0; step < 2; ++step) {
        const brennik::Replacement r{
            was, onSurface(was, Handle(Geom_Surface)::DownCast(oldPlane->Copy()))};
        moved = brennik::BuildReplacedRecord(*brennik::CurrentSession(), old,
                                             rebuilt(old->shape, r), {r});
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->geoms.count(plane), 0u);
    }
    const TopoDS_Face& now = TopoDS::Face(moved->subs.at(top).shape);
    const brennik::Replacement back{now, onSurface(now, oldPlane)};
    const brennik::BodyPtr record = brennik::BuildReplacedRecord(
        *brennik::CurrentSession(), moved, rebuilt(moved->shape, back), {back});
    ASSERT_NE(record, nullptr);
    const int geom = record->subs.at(top).geom;
    EXPECT_NE(geom, plane);
    EXPECT_EQ(record->geoms.count(geom), 1u);
}

// The walk a replacement maps the new shape with lists every sub-shape as TopExp::MapShapes does
// (same shapes, same order, same orientation), and under each face the edges of its wires and
// under each edge its vertices as a walk of that face or edge meets them: also on shapes whose
// sub-shapes are shared, closed, or the same shape placed twice.
TEST_F(BodyStoreTest, TheReplacementsShapeMapListsWhatAWholeWalkMeets)
{
    const TopoDS_Shape block = brennik::store::ShapeOf(brennik::build::Block());
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(50, 0, 0));
    BRep_Builder builder;
    TopoDS_Compound twice;  // one block held twice and placed again: shared and relocated alike
    builder.MakeCompound(twice);
    builder.Add(twice, block);
    builder.Add(twice, block);
    builder.Add(twice, block.Moved(TopLoc_Location(shift)));
    const TopoDS_Shape shapes[] = {
        brennik::store::ShapeOf(brennik::build::PlateWithHoles()),
        brennik::store::ShapeOf(brennik::build::TurnedPart()),
        brennik::store::ShapeOf(brennik::build::BlockWithBlendedCorner()),
        brennik::store::ShapeOf(brennik::build::ThinWalledTube()), twice};
    for (const TopoDS_Shape& shape : shapes) {
        ASSERT_FALSE(shape.IsNull());
        const brennik::ShapeMap walked(shape, new NCollection_IncAllocator);
        const TopTools_IndexedMapOfShape& map = walked.Map();
        TopTools_IndexedMapOfShape whole;
        TopExp::MapShapes(shape, whole);
        ASSERT_EQ(map.Extent(), whole.Extent());
        for (int i = 1; i <= whole.Extent(); ++i) {
            ASSERT_TRUE(map(i).IsSame(whole(i))) << i;
            EXPECT_EQ(map(i).Orientation(), whole(i).Orientation()) << i;
            std::vector<int> expected;
            if (whole(i).ShapeType() == TopAbs_FACE) {
                for (TopoDS_Iterator wire(whole(i)); wire.More(); wire.Next())
                    for (TopoDS_Iterator edge(wire.Value()); edge.More(); edge.Next())
                        expected.push_back(edge.Value().ShapeType() == TopAbs_EDGE
                                               ? whole.FindIndex(edge.Value())
                                               : 0);
            } else if (whole(i).ShapeType() == TopAbs_EDGE) {
                for (TopoDS_Iterator vertex(whole(i)); vertex.More(); vertex.Next())
                    expected.push_back(whole.FindIndex(vertex.Value()));
            }
            EXPECT_EQ(std::vector<int>(walked.MetBegin(i), walked.MetEnd(i)), expected) << i;
        }
    }
}

// A record whose lists and adjacency are read from the replacement's one walk of the shape is the
// record a build walking each face and edge makes, on shapes with seams, shared and relocated
// sub-shapes, and a face holding a vertex outside its wires (which the walk leaves to the
// explorers).
TEST_F(BodyStoreTest, ARecordReadFromTheWalkIsTheRecordOfAWalkOfEachFaceAndEdge)
{
    const TopoDS_Shape block = brennik::store::ShapeOf(brennik::build::Block());
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(50, 0, 0));
    BRep_Builder builder;
    TopoDS_Compound twice;
    builder.MakeCompound(twice);
    builder.Add(twice, block);
    builder.Add(twice, block.Moved(TopLoc_Location(shift)));
    TopoDS_Shape pinned = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    TopExp_Explorer firstFace(pinned, TopAbs_FACE);
    TopoDS_Shape face = firstFace.Current();
    face.Free(Standard_True);
    TopoDS_Vertex inside;
    builder.MakeVertex(inside, gp_Pnt(0, 5, 5), 1e-7);
    builder.Add(face, inside.Oriented(TopAbs_INTERNAL));
    const TopoDS_Shape shapes[] = {
        brennik::store::ShapeOf(brennik::build::TurnedPart()),
        brennik::store::ShapeOf(brennik::build::BlockWithBlendedCorner()),
        brennik::store::ShapeOf(brennik::build::PlateWithHoles()), twice, pinned};
    for (const TopoDS_Shape& shape : shapes) {
        const brennik::ShapeMap walked(shape, new NCollection_IncAllocator);
        brennik::Session& session = *brennik::CurrentSession();
        const brennik::BodyPtr records[2] = {
            brennik::BuildBodyRecord(session, 1, shape, nullptr, nullptr),
            brennik::BuildBodyRecord(session, 1, shape, nullptr, nullptr, 1, nullptr, &walked)};
        // Each record told by places in its lists rather than by tags, which the builds draw apart.
        std::string told[2];
        for (int r = 0; r < 2; ++r) {
            const brennik::BodyRecord& record = *records[r];
            std::map<int, std::string> place;
            for (const std::vector<int>* list : {&record.faces, &record.edges, &record.vertices})
                for (std::size_t i = 0; i < list->size(); ++i)
                    place[(*list)[i]] = std::to_string(place.size());
            std::ostringstream out;
            for (const std::vector<int>* list : {&record.faces, &record.edges, &record.vertices}) {
                for (int tag : *list) {
                    const brennik::SubEntity& entity = record.subs.at(tag);
                    out << place[tag] << " " << entity.shape.TShape().get() << " "
                        << entity.shape.Orientation() << " id " << entity.identifier << " |";
                    for (const brennik::Adjacency* around :
                         {&record.faceEdges, &record.faceVertices, &record.edgeFaces,
                          &record.vertexFaces, &record.vertexEdges}) {
                        const auto it = around->View().find(tag);
                        if (it != around->View().end())
                            for (int other : it->second)
                                out << " " << place[other];
                        out << " |";
                    }
                    out << "\n";
                }
            }
            out << "fins " << record.fins.size() << " geometry " << record.geoms.size();
            told[r] = out.str();
        }
        EXPECT_EQ(told[1], told[0]);
    }
}

// The record's containers answer as the maps they stand for: the entities by tag (kept in the
// order added, the first of a tag winning, a copy apart from its source), the geometry in tag
// order.
TEST_F(BodyStoreTest, TheRecordsTagMapsAnswerAsMaps)
{
    brennik::TagMap<int> map;
    std::vector<int> added;
    for (int i = 0; i < 3000; ++i)
        added.push_back((i * 7919) % 3001 - 1500);  // negatives and 0 too
    for (int tag : added)
        EXPECT_TRUE(map.emplace(tag, 2 * tag).second);
    EXPECT_FALSE(map.emplace(added[5], 0).second);
    ASSERT_EQ(map.size(), added.size());
    std::vector<int> walked;
    for (const auto& entry : map)
        walked.push_back(entry.first);
    EXPECT_EQ(walked, added);
    for (int tag : added)
        ASSERT_EQ(map.at(tag), 2 * tag);
    EXPECT_EQ(map.find(1501), map.end());
    EXPECT_EQ(map.count(1501), 0u);
    EXPECT_THROW(map.at(1501), std::out_of_range);
    brennik::TagMap<int> copy = map;
    copy[1501] = 7;
    copy.at(added[0]) = -1;
    EXPECT_EQ(copy.size(), map.size() + 1);
    EXPECT_EQ(map.count(1501), 0u);
    EXPECT_EQ(map.at(added[0]), 2 * added[0]);
    EXPECT_EQ(copy[1502], 0);  // a tag asked for through [] is added with a default value

    brennik::SortedMap<int, int> sorted;
    std::vector<std::pair<int, int>> entries;
    for (int tag = 3; tag < 300; tag += 3)
        entries.emplace_back(tag, -tag);
    sorted.TakeSorted(std::move(entries));
    EXPECT_EQ(sorted.at(150), -150);
    EXPECT_EQ(sorted.find(151), sorted.end());
    EXPECT_EQ(sorted.count(0), 0u);
    EXPECT_EQ(sorted.count(300), 0u);
    EXPECT_THROW(sorted.at(1), std::out_of_range);
    EXPECT_EQ(sorted.begin()->first, 3);

    // Copies changed apart answer as std::map copies changed alike, through insertions before,
    // between and after the entries, erasures that empty whole chunks, and changes of values; and
    // the differences between a copy and its source are what the maps give.
    std::map<int, int> reference;
    std::vector<std::pair<int, int>> many;
    for (int tag = 10; tag < 4000; tag += 2) {
        many.emplace_back(tag, tag);
        reference.emplace(tag, tag);
    }
    brennik::SortedMap<int, int> source;
    source.TakeSorted(std::move(many));
    brennik::SortedMap<int, int> changed = source;
    std::map<int, int> changedReference = reference;
    for (int tag : {1, 5, 11, 2001, 2003, 3999, 5000, 5001, 4}) {
        EXPECT_TRUE(changed.insert({tag, -tag}));
        changedReference.emplace(tag, -tag);
    }
    EXPECT_FALSE(changed.insert({12, 0}));
    for (int tag = 1101; tag < 1260; tag += 2) {  // more than a chunk's worth into one
        EXPECT_TRUE(changed.insert({tag, 0}));
        changedReference.emplace(tag, 0);
    }
    for (int tag = 1500; tag < 1800; tag += 2) {
        EXPECT_TRUE(changed.erase(tag));
        changedReference.erase(tag);
    }
    EXPECT_FALSE(changed.erase(1500));
    EXPECT_FALSE(changed.erase(3));
    // Erased in one go: keys absent, before and after every entry, the first and the last, a run
    // that empties chunks, and keys in chunks the copy still shares with its source.
    std::vector<int> batch{0, 1, 3, 7, 1500, 1502, 2001};
    for (int tag = 2400; tag < 2800; tag += 2)
        batch.push_back(tag);
    for (int tag : {3001, 3002, 3500, 3998, 3999, 5001, 6000})
        batch.push_back(tag);
    changed.EraseSorted(batch);
    for (int tag : batch)
        changedReference.erase(tag);
    changed.at(20) = 7;
    changedReference[20] = 7;
    changed.find(3000)->second = 8;
    changedReference[3000] = 8;
    for (const auto* maps : {&reference, &changedReference}) {
        const brennik::SortedMap<int, int>& map = maps == &reference ? source : changed;
        ASSERT_EQ(map.size(), maps->size());
        using Entries = std::vector<std::pair<int, int>>;
        EXPECT_EQ(Entries(map.begin(), map.end()), Entries(maps->begin(), maps->end()));
        for (int tag = 0; tag < 5100; ++tag) {
            const auto it = map.find(tag);
            ASSERT_EQ(it != map.end(), maps->count(tag) == 1) << tag;
            if (it != map.end()) {
                ASSERT_EQ(it->second, maps->at(tag)) << tag;
            }
        }
    }
    std::vector<int> onlySource, onlyChanged, expectSource, expectChanged;
    brennik::SortedMap<int, int>::Differences(
        source, changed, [&](const std::pair<int, int>& e) { onlySource.push_back(e.first); },
        [&](const std::pair<int, int>& e) { onlyChanged.push_back(e.first); });
    for (const auto& entry : reference)
        if (!changedReference.count(entry.first))
            expectSource.push_back(entry.first);
    for (const auto& entry : changedReference)
        if (!reference.count(entry.first))
            expectChanged.push_back(entry.first);
    EXPECT_EQ(onlySource, expectSource);
    EXPECT_EQ(onlyChanged, expectChanged);
}

// The record's index of tags by shape answers as a map of shapes does (orientation aside, the
// place counting) through bindings, rebindings and removals, which leave no other binding lost.
TEST_F(BodyStoreTest, TheRecordsShapeIndexAnswersAsAShapeMap)
{
    const TopoDS_Shape plate = brennik::store::ShapeOf(brennik::build::PlateWithHoles());
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0, 0, 50));
    TopTools_IndexedMapOfShape subs;
    TopExp::MapShapes(plate, subs);
    TopTools_IndexedMapOfShape moved;  // the same TShapes at another place
    TopExp::MapShapes(plate.Moved(TopLoc_Location(shift)), moved);
    brennik::ShapeTags index;
    brennik::ShapeTagMap reference;
    for (int i = 1; i <= subs.Extent(); ++i) {
        index.Bind(subs(i), i);
        reference.Bind(subs(i), i);
    }
    for (int i = 1; i <= moved.Extent(); i += 2) {
        index.Bind(moved(i), -i);
        reference.Bind(moved(i), -i);
    }
    for (int i = 1; i <= subs.Extent(); i += 3) {
        EXPECT_TRUE(index.Unbind(subs(i)));
        reference.UnBind(subs(i));
        index.Bind(subs(i).Reversed(), 1000 + i);  // bound again, held the other way round
        reference.Bind(subs(i), 1000 + i);
    }
    for (int i = 2; i <= subs.Extent(); i += 5) {
        EXPECT_EQ(index.Unbind(subs(i)), reference.UnBind(subs(i)));
        EXPECT_FALSE(index.Unbind(subs(i)));
    }
    // A shape bound already keeps its tag (subs(1) rebound above); one unbound is bound.
    EXPECT_FALSE(index.BindNew(subs(1).Reversed(), 5000));
    EXPECT_TRUE(index.BindNew(subs(2), 5002));
    reference.Bind(subs(2), 5002);
    EXPECT_EQ(index.Extent(), reference.Extent());
    for (const TopTools_IndexedMapOfShape* map : {&subs, &moved}) {
        for (int i = 1; i <= map->Extent(); ++i) {
            const int* tag = index.Seek((*map)(i).Reversed());
            const int* expected = reference.Seek((*map)(i));
            ASSERT_EQ(tag != nullptr, expected != nullptr) << i;
            if (tag) {
                EXPECT_EQ(*tag, *expected) << i;
            }
        }
    }
    const brennik::ShapeTags copy = index;
    index.Unbind(subs(3));
    EXPECT_NE(copy.Seek(subs(3)), nullptr);
}

TEST_F(BodyStoreTest, ShapeAndTagMapsAgree)
{
    int body = brennik::build::LPrism();
    for (int face : List(BQ_BODY_ask_faces, body)) {
        TopoDS_Shape shape = brennik::store::ShapeOf(face);
        ASSERT_FALSE(shape.IsNull());
        EXPECT_EQ(brennik::store::TagOf(body, shape), face);
    }
    EXPECT_TRUE(brennik::store::ShapeOf(999999).IsNull());
    ASSERT_EQ(brennik::store::SetAddonData(body, "relations"), 0);
    EXPECT_EQ(*brennik::store::AddonData(body), "relations");
}

TEST_F(BodyStoreTest, PasteTargetAdoptsTheToolsGroupsAndAttributes)
{
    int tool = brennik::build::Block(1, 1, 1);
    int target = brennik::build::Block();
    std::vector<int> toolFaces = List(BQ_BODY_ask_faces, tool),
                     targetFaces = List(BQ_BODY_ask_faces, target);
    const int owners[] = {BQ_CLASS_face, BQ_CLASS_group};
    const int types[] = {BQ_FIELD_type_pointer};
    const char* names[] = {"QELObject"};
    BQ_ATTDEF_sf_t form{"TEST/PASTE", BQ_ATTDEF_class_normal, 2, owners, 1, types, names};
    int attdef = 0, group = 0, attrib = 0;
    BQ_ATTDEF_create_2(&form, &attdef);
    BQ_GROUP_create_from_entities(tool, 1000, 1, &toolFaces[1], &group);
    BQ_ATTRIB_create_empty(group, attdef, &attrib);
    void* pointer = &group;
    BQ_ATTRIB_set_named_pointers(attrib, "QELObject", 1, &pointer);
    ASSERT_EQ(
        brennik::store::AdoptGroupsAndAttributes(tool, target, {{toolFaces[1], targetFaces[4]}}),
        0);
    int n = 0;
    int* groups = nullptr;
    BQ_PART_ask_groups(target, &n, &groups);
    std::vector<int> adopted = Take(n, groups);
    ASSERT_EQ(adopted.size(), 1u);
    EXPECT_EQ(List(BQ_GROUP_ask_entities, adopted[0]), std::vector<int>{targetFaces[4]});
    int copy = 0;
    BQ_ENTITY_ask_first_attrib(adopted[0], attdef, &copy);
    void** pointers = nullptr;
    BQ_ATTRIB_ask_named_pointers(copy, "QELObject", &n, &pointers);
    EXPECT_EQ(Take(n, pointers), std::vector<void*>{&group});
    EXPECT_EQ(List(BQ_GROUP_ask_entities, group), std::vector<int>{toolFaces[1]});
}

TEST_F(BodyStoreTest, ABodyMadeOfAnotherBodysEntitiesKeepsTheirIdentifiers)
{
    const int source = brennik::build::Block();
    const int face = List(BQ_BODY_ask_faces, source)[2];
    const int sheet = brennik::store::CreateBody(brennik::store::ShapeOf(face), 0, source);
    ASSERT_NE(sheet, 0);
    auto identifierOf = [](int entity) {
        int id = 0;
        BQ_ENTITY_ask_identifier(entity, &id);
        return id;
    };
    const std::vector<int> sheetFaces = List(BQ_BODY_ask_faces, sheet);
    ASSERT_EQ(sheetFaces.size(), 1u);
    EXPECT_NE(sheetFaces[0], face);
    EXPECT_EQ(identifierOf(sheetFaces[0]), identifierOf(face));
    // The sheet's own identifier is new and clashes with none it carried.
    std::set<int> ids{identifierOf(sheet), identifierOf(sheetFaces[0])};
    for (int edge : List(BQ_BODY_ask_edges, sheet))
        EXPECT_TRUE(ids.insert(identifierOf(edge)).second);
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(brennik::store::CreateBody(brennik::store::ShapeOf(face), 0, face), 0);
}

TEST_F(BodyStoreTest, AToolThatGoesGivesUpWhatItsTargetAdoptedWithoutDeleteCallbacks)
{
    const int tool = brennik::build::Block(1, 1, 1);
    const int target = brennik::build::Block();
    const std::vector<int> toolFaces = List(BQ_BODY_ask_faces, tool),
                           targetFaces = List(BQ_BODY_ask_faces, target);
    const int attdef = RecordedAttdef("TEST/GOES", {BQ_CLASS_face, BQ_CLASS_body});
    int faceAttrib = 0, bodyAttrib = 0, group = 0;
    BQ_ATTRIB_create_empty(toolFaces[1], attdef, &faceAttrib);
    BQ_ATTRIB_create_empty(tool, attdef, &bodyAttrib);
    BQ_GROUP_create_from_entities(tool, 1000, 1, &toolFaces[1], &group);
    s_calls.clear();
    ASSERT_EQ(brennik::store::AdoptGroupsAndAttributes(tool, target,
                                                       {{toolFaces[1], targetFaces[4]}}, true),
              0);
    EXPECT_EQ(s_calls, (std::vector<std::tuple<char, int, int>>{
                           {'C', tool, target}, {'C', toolFaces[1], targetFaces[4]}}));
    EXPECT_TRUE(List(BQ_GROUP_ask_entities, group).empty());
    bool live = true;
    BQ_ENTITY_is(faceAttrib, &live);
    EXPECT_FALSE(live);
    ASSERT_EQ(BQ_ENTITY_delete(1, &tool), 0);
    EXPECT_EQ(s_calls.size(), 2u);
    int copy = 0;
    BQ_ENTITY_ask_first_attrib(targetFaces[4], attdef, &copy);
    EXPECT_NE(copy, 0);
}

TEST_F(BodyStoreTest, CarriedEntitiesCopyTheirAttributesAndMovedOnesLeaveTheSource)
{
    struct Case {
        const char* name;
        bool move;
    };
    for (const Case& c : {Case{"copy", false}, Case{"move", true}}) {
        SCOPED_TRACE(c.name);
        const int source = brennik::build::Block();
        const int target = brennik::build::Block();
        const std::vector<int> from = List(BQ_BODY_ask_faces, source),
                               to = List(BQ_BODY_ask_faces, target);
        const int attdef = RecordedAttdef(c.move ? "TEST/MOVE" : "TEST/COPY", {BQ_CLASS_face});
        int attrib = 0, group = 0;
        BQ_ATTRIB_create_empty(from[0], attdef, &attrib);
        const int members[] = {from[0], from[1]};
        BQ_GROUP_create_from_entities(source, 1000, 2, members, &group);
        s_calls.clear();

        // An entity of another body than the source is refused before anything changes.
        EXPECT_EQ(brennik::store::CarryEntityData(source, target, {{to[0], to[1]}}, c.move),
                  BQ_ERROR_bad_tag);
        EXPECT_TRUE(s_calls.empty());
        ASSERT_EQ(brennik::store::CarryEntityData(source, target, {{from[0], to[2]}}, c.move), 0);

        int copy = 0;
        BQ_ENTITY_ask_first_attrib(to[2], attdef, &copy);
        ASSERT_NE(copy, 0);
        EXPECT_EQ(s_calls, (std::vector<std::tuple<char, int, int>>{{'C', from[0], to[2]}}));
        int left = 0;
        BQ_ENTITY_ask_first_attrib(from[0], attdef, &left);
        EXPECT_EQ(left, c.move ? 0 : attrib);
        const std::vector<int> stay =
            c.move ? std::vector<int>{from[1]} : std::vector<int>{from[0], from[1]};
        EXPECT_EQ(List(BQ_GROUP_ask_entities, group), stay);
        int n = 0;
        int* groups = nullptr;
        BQ_PART_ask_groups(target, &n, &groups);
        const std::vector<int> made = Take(n, groups);
        ASSERT_EQ(made.size(), c.move ? 1u : 0u);
        if (c.move) {
            EXPECT_EQ(List(BQ_GROUP_ask_entities, made[0]), std::vector<int>{to[2]});
        }
    }
}

TEST_F(BodyStoreTest, AddonDataRollsBackWithMarks)
{
    int body = brennik::build::Block();
    int partition = CurrentPartition();
    brennik::store::SetAddonData(body, "before");
    int mark = 0;
    BQ_PARTITION_make_pmark(partition, &mark);
    brennik::store::SetAddonData(body, "after");
    BQ_PMARK_goto_o_t options{3, false, false, false, false};
    BQ_PMARK_goto_2(mark, &options, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(*brennik::store::AddonData(body), "before");
}

// The groups an entity belongs to, found the long way: every group of its part, in tag order.
std::vector<int> OwnersByScan(int part, int entity)
{
    std::vector<int> owners;
    for (int group : List(BQ_PART_ask_groups, part)) {
        const std::vector<int> members = List(BQ_GROUP_ask_entities, group);
        if (std::find(members.begin(), members.end(), entity) != members.end())
            owners.push_back(group);
    }
    return owners;
}

// Asks every face and edge of the body for its owning groups, checks each answer against the
// scan, and gives the answers back.
std::map<int, std::vector<int>> ExpectOwnersMatchScan(int body, const char* stage)
{
    std::map<int, std::vector<int>> answers;
    std::vector<int> entities = List(BQ_BODY_ask_faces, body);
    for (int edge : List(BQ_BODY_ask_edges, body))
        entities.push_back(edge);
    for (int entity : entities) {
        answers[entity] = List(BQ_ENTITY_ask_owning_groups, entity);
        EXPECT_EQ(answers[entity], OwnersByScan(body, entity)) << stage << ", entity " << entity;
    }
    return answers;
}

// The owning groups of an entity are kept beside the groups as they change; every way membership
// changes (adding, merging, removing, a split adding its piece, deleting a group, going back
// and forth between marks) must leave the answers the scan of every group gives.
TEST_F(BodyStoreTest, OwningGroupsAnswerAsTheScanOfEveryGroupThroughChangesAndRollback)
{
    int body = brennik::build::Block(10, 20, 30);
    std::vector<int> faces = List(BQ_BODY_ask_faces, body);
    std::vector<int> edges = List(BQ_BODY_ask_edges, body);
    ASSERT_EQ(faces.size(), 6u);
    int a = 0, b = 0, c = 0;
    const int inA[] = {faces[0], faces[1], edges[0]};
    const int inB[] = {faces[1], faces[2]};
    ASSERT_EQ(BQ_GROUP_create_from_entities(body, 1000, 3, inA, &a), 0);
    ASSERT_EQ(BQ_GROUP_create_from_entities(body, 1000, 2, inB, &b), 0);
    ASSERT_EQ(BQ_GROUP_create_from_entities(body, 1000, 0, nullptr, &c), 0);
    ExpectOwnersMatchScan(body, "created");
    EXPECT_EQ(List(BQ_ENTITY_ask_owning_groups, faces[1]), (std::vector<int>{a, b}));

    ASSERT_EQ(BQ_GROUP_add_entities(c, 1, &faces[3]), 0);
    ExpectOwnersMatchScan(body, "added");
    const int merged[] = {faces[0], faces[2]};
    ASSERT_EQ(BQ_GROUP_merge_entities(b, 2, merged), 0);
    ExpectOwnersMatchScan(body, "merged");
    ASSERT_EQ(BQ_GROUP_remove_entities(a, 1, &faces[1]), 0);
    ExpectOwnersMatchScan(body, "removed");

    const int partition = CurrentPartition();
    int mark = 0;
    ASSERT_EQ(BQ_PARTITION_make_pmark(partition, &mark), 0);
    const auto atMark = ExpectOwnersMatchScan(body, "at the mark");

    // Every face of the block in group c, then a slot across the top splits the top face: the
    // piece joins the groups of the face it came from.
    ASSERT_EQ(BQ_GROUP_merge_entities(c, static_cast<int>(faces.size()), faces.data()), 0);
    ExpectOwnersMatchScan(body, "all in c");
    TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(4, -1, 25), gp_Pnt(6, 21, 31)).Shape();
    BRepAlgoAPI_Cut cut(brennik::store::ShapeOf(body), slot);
    ASSERT_TRUE(cut.IsDone());
    brennik::store::ReplaceReport report;
    ASSERT_EQ(brennik::store::ReplaceBodyShape(body, cut.Shape(), cut.History(), &report), 0);
    ASSERT_FALSE(report.splits.empty());
    const auto afterSplit = ExpectOwnersMatchScan(body, "split");
    for (const auto& split : report.splits)
        if (ClassOf(split.second) == BQ_CLASS_face) {
            EXPECT_FALSE(afterSplit.at(split.second).empty());
        }
    ASSERT_EQ(BQ_ENTITY_delete(1, &b), 0);
    ExpectOwnersMatchScan(body, "group deleted");
    int later = 0;
    ASSERT_EQ(BQ_PARTITION_make_pmark(partition, &later), 0);

    BQ_PMARK_goto_o_t options{3, true, false, false, false};
    ASSERT_EQ(BQ_PMARK_goto_2(mark, &options, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(ExpectOwnersMatchScan(body, "back at the mark"), atMark);
    ASSERT_EQ(
        BQ_PMARK_goto_2(later, &options, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ExpectOwnersMatchScan(body, "forward again");

    // Deleting the body takes its groups: a face of another body is asked afresh.
    int other = brennik::build::Block();
    const int otherFace = List(BQ_BODY_ask_faces, other)[0];
    int d = 0;
    ASSERT_EQ(BQ_GROUP_create_from_entities(other, 1000, 1, &otherFace, &d), 0);
    ASSERT_EQ(BQ_ENTITY_delete(1, &body), 0);
    EXPECT_EQ(List(BQ_ENTITY_ask_owning_groups, otherFace), std::vector<int>{d});
}

}  // namespace
