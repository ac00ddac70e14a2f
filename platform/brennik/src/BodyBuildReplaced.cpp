// Building the record of a shape that is an old record's with some faces, edges and vertices
// replaced, one new entity each, every other entity shared with it in its place.
#include "BodyBuild.h"
#include "BodyBuildGeometry.h"
#include "BodyBuildWalk.h"
#include "BodyStore.h"
#include "ShapeChildren.h"
#include "TagSet.h"

#include <BRep_Tool.hxx>
#include <NCollection_IncAllocator.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brennik {

namespace {

// Whether a walk of the record's shape meets the faces of its list in order, each as it holds it.
bool FacesAsWalked(const BodyRecord& record)
{
    int& state = record.facesAsWalked.state;
    if (state == 0) {
        std::size_t at = 0;
        auto meet = [&](const TopoDS_Shape& face) {
            if (at == record.faces.size())
                return false;
            const auto found = record.subs.find(record.faces[at++]);
            return found != record.subs.end() && found->second.shape.IsEqual(face);
        };
        state =
            !record.shape.IsNull() && EachFaceOf(record.shape, meet) && at == record.faces.size()
                ? 1
                : -1;
    }
    return state == 1;
}

// What a replacement of some entities of a record found of that record alone: which entities it
// replaced, in the order given (every face around each replaced edge and vertex among them),
// and, face by face as the new shape meets them, the wires the new face kept in place and what a
// walk of the old face met under the others.
struct ReplacedOfRecord {
    // Where the new shape holds an entity a walk is to meet: its replacement's place among the
    // replacements, or -1 and its own place among the record's entities when it is kept.
    struct Expected {
        std::ptrdiff_t replacement = -1;
        std::ptrdiff_t place = 0;
    };
    struct FaceWalk {
        int tag = 0;
        std::vector<std::size_t> otherWires;
        std::vector<int> before;
        // The places in `before` of the entities first met in this face of the pass that read
        // `before` of this face and every face ahead of it: they name the entities whose shapes
        // the record takes from this face, which a pass meeting the same again takes as found.
        std::vector<std::size_t> firstAt;
        bool firstKnown = false;
        // For each entity of `before`, where it is to be met (made when first asked).
        std::vector<Expected> expected;
    };
    std::vector<int> tags;
    // The places of the replaced entities among the record's entities, in the order of `tags`,
    // and the set of `tags`.
    std::vector<std::ptrdiff_t> places;
    TagSet tagSet;
    std::vector<FaceWalk> faces;
    // The replaced edges, then vertices, each in the order of their places among the record's
    // entities: the order their geometry is placed in.
    std::vector<int> others;
    // The record's shape index without the shapes of the entities replaced: the same for every
    // pass that replaces them, so made by the first and kept. Its addresses are the record's own
    // shapes, which the record keeps alive.
    std::shared_ptr<const ShapeTags> shapesKept;
    // The geometry the replaced entities lay on, given up by them.
    std::shared_ptr<ReleasedGeometry> released;
    // How many entities the last pass took the shapes of from where it first met them (kept
    // ones among them), and how much geometry it made: room for as many is made at once.
    std::size_t firstMetCount = 0;
    std::size_t madeCount = 0;

    // Where the entities of the face's `before` are to be met, replaced ones by `tags`, the
    // order of the replacements.
    const std::vector<Expected>& ExpectedOf(FaceWalk& face, const BodyRecord& old,
                                            const TagSet& replaced)
    {
        if (face.expected.size() == face.before.size())
            return face.expected;
        PlaceOfTag();
        face.expected.clear();
        face.expected.reserve(face.before.size());
        for (int tag : face.before) {
            Expected where;
            if (replaced.Contains(tag))
                where.replacement = placeOfTag.at(tag);
            else
                where.place = old.subs.find(tag) - old.subs.begin();
            face.expected.push_back(where);
        }
        return face.expected;
    }
    std::unordered_map<int, std::ptrdiff_t> placeOfTag;  // by `tags`, made when first asked
    const std::unordered_map<int, std::ptrdiff_t>& PlaceOfTag()
    {
        if (placeOfTag.empty())
            for (std::size_t i = 0; i < tags.size(); ++i)
                placeOfTag.emplace(tags[i], static_cast<std::ptrdiff_t>(i));
        return placeOfTag;
    }
    // For each of `faces`, its replacement's place among the replacements: a pass replacing the
    // same entities meets the new faces in that order (made when first asked).
    const std::vector<std::ptrdiff_t>& FaceReplacements()
    {
        if (faceReplacements.size() != faces.size()) {
            faceReplacements.clear();
            faceReplacements.reserve(faces.size());
            for (const FaceWalk& face : faces)
                faceReplacements.push_back(PlaceOfTag().at(face.tag));
        }
        return faceReplacements;
    }
    std::vector<std::ptrdiff_t> faceReplacements;

    // Whether the replacements name the entities of `tags`, in that order: each replaced
    // shape is the record's shape at the entity's place, as the record's index would find it.
    bool SameEntities(const BodyRecord& old, const std::vector<Replacement>& replaced) const
    {
        if (places.size() != replaced.size())
            return false;
        for (std::size_t i = 0; i < replaced.size(); ++i) {
            const TopoDS_Shape& held = (old.subs.begin() + places[i])->second.shape;
            const TopoDS_Shape& named = replaced[i].first;
            if (named.IsNull() || named.TShape() != held.TShape() ||
                !named.Location().IsEqual(held.Location()))
                return false;
        }
        return true;
    }

    const ShapeTags& ShapesKept(const BodyRecord& old)
    {
        if (!shapesKept) {
            auto kept = std::make_shared<ShapeTags>(old.shapeToTag);
            for (int tag : tags)
                kept->Unbind(old.subs.at(tag).shape);
            shapesKept = std::move(kept);
        }
        return *shapesKept;
    }
};

// The replaced edges, then vertices, of a record, each in the order of its list: the order of
// their places among the record's entities.
std::vector<int> EdgesThenVertices(const BodyRecord& old, const std::vector<int>& replaced)
{
    std::vector<std::tuple<bool, std::ptrdiff_t, int>> others;  // (vertex, place, tag)
    for (int tag : replaced) {
        const auto at = old.subs.find(tag);
        if (at->second.cls != BQ_CLASS_face)
            others.emplace_back(at->second.cls != BQ_CLASS_edge, at - old.subs.begin(), tag);
    }
    std::sort(others.begin(), others.end());
    std::vector<int> tags;
    tags.reserve(others.size());
    for (const auto& other : others)
        tags.push_back(std::get<2>(other));
    return tags;
}

// The wires the face `now` holds where the face `was` holds others, or holds them otherwise
// (every wire when the faces are not `alike`: turned and placed alike), beside those `was` holds
// there, the longer list's last ones alone; and the places among the wires of `was` of those
// `now` does not keep.
void WiresApart(const TopoDS_Shape& was, const TopoDS_Shape& now, bool alike,
                std::vector<const TopoDS_Shape*>& oldWires,
                std::vector<const TopoDS_Shape*>& newWires, std::vector<std::size_t>& otherWires)
{
    TopoDS_ListOfShape::Iterator a(ChildrenOf(was.TShape())), b(ChildrenOf(now.TShape()));
    std::size_t at = 0;
    for (; a.More() && b.More(); a.Next(), b.Next(), ++at) {
        if (alike && a.Value().IsEqual(b.Value()))
            continue;
        otherWires.push_back(at);
        oldWires.push_back(&a.Value());
        newWires.push_back(&b.Value());
    }
    for (; a.More(); a.Next(), ++at) {
        otherWires.push_back(at);
        oldWires.push_back(&a.Value());
    }
    for (; b.More(); b.Next())
        newWires.push_back(&b.Value());
}

// WiresApart for faces alike, read at the places alone where `known` tells that the two may
// differ (asked both ways, for each face's list there): false, with nothing found, when it
// cannot tell.
bool WiresApartAtSlots(const TopoDS_Shape& was, const TopoDS_Shape& now, KnownChildSlots known,
                       std::vector<const TopoDS_Shape*>& oldWires,
                       std::vector<const TopoDS_Shape*>& newWires,
                       std::vector<std::size_t>& otherWires)
{
    const int count = ChildrenOf(was.TShape()).Size();
    ChildSlots from, to;
    if (known == nullptr || count != ChildrenOf(now.TShape()).Size() ||
        !known(was.TShape(), now.TShape(), to) || !known(now.TShape(), was.TShape(), from) ||
        from.size() != to.size())
        return false;
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (from[i].first != to[i].first || to[i].first >= static_cast<std::size_t>(count) ||
            (i > 0 && to[i].first <= to[i - 1].first))
            return false;
    }
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (from[i].second.Value().IsEqual(to[i].second.Value()))
            continue;
        otherWires.push_back(to[i].first);
        oldWires.push_back(&from[i].second.Value());
        newWires.push_back(&to[i].second.Value());
    }
    return true;
}

// A record made from an old one with some entities replaced, phase by phase: the replacements
// named, the faces met in the old order, what lies under each new face met as under the old one,
// the entities placed, the shapes that changed listed, the geometry placed, and what this pass
// found of the old record kept for the next pass that replaces the same entities. Each phase reads
// what those before it found; one that answers false finds the shape not what
// BuildReplacedRecord takes, and the build ends with no record.
class ReplacedRecordBuild {
public:
    ReplacedRecordBuild(Session& session, const BodyPtr& oldRecord, const TopoDS_Shape& shape,
                        const std::vector<Replacement>& replaced, KnownChildSlots known)
        : m_session(session),
          m_oldRecord(oldRecord),
          m_old(*oldRecord),
          m_shape(shape),
          m_replaced(replaced),
          m_known(known)
    {
    }

    // The tag each new entity takes over. A new entity that is one of the body's own, or that
    // takes two places, is no replacement.
    bool NameReplaced()
    {
        // The same entities replaced last time, in the same order: what that found of the record
        // holds. Each old entity is then told by the shape at its place, not looked up.
        m_last = static_cast<ReplacedOfRecord*>(m_old.replacedLast.get());
        m_asBefore = m_last != nullptr && m_last->SameEntities(m_old, m_replaced);
        // Replacing them again, the new shapes are bound at once into the new record's index, a
        // copy of the one of the kept shapes: it refuses a new shape that is a kept one or named
        // twice as a table of the new shapes alone would, and no such table is made or looked up.
        if (m_asBefore)
            m_index = m_last->ShapesKept(m_old);
        else
            m_tagOfNew.Reserve(m_replaced.size());
        ShapeTags& newShapes = m_asBefore ? m_index : m_tagOfNew;
        std::vector<int> order;
        // A new shape is of its old one's type, none of the record's own, and named once.
        const auto bindNew = [&](const Replacement& replacement, int tag) {
            const TopoDS_Shape& made = replacement.second;
            if (made.IsNull() || made.ShapeType() != replacement.first.ShapeType() ||
                m_old.shapeToTag.Seek(made) || !newShapes.BindNew(made, tag))
                return false;
            m_facesReplaced += made.ShapeType() == TopAbs_FACE;
            return true;
        };
        if (m_asBefore) {
            for (std::size_t i = 0; i < m_replaced.size(); ++i)
                if (!bindNew(m_replaced[i], m_last->tags[i]))
                    return false;
        } else {
            m_ownTags.Reserve(m_replaced.size());
            order.reserve(m_replaced.size());
            for (const Replacement& replacement : m_replaced) {
                const int* tag = m_old.shapeToTag.Seek(replacement.first);
                if (!tag || !m_ownTags.Insert(*tag) || !bindNew(replacement, *tag))
                    return false;
                order.push_back(*tag);
            }
            if (m_last != nullptr && m_last->tags != order)
                m_last = nullptr;
        }
        m_replacedTags = m_asBefore ? &m_last->tagSet : &m_ownTags;
        if (m_last == nullptr) {
            m_found = std::make_shared<ReplacedOfRecord>();
            m_found->tags = std::move(order);
        }
        // A replaced edge or vertex lies in new faces only: every face around it is replaced too.
        for (std::size_t i = 0; m_last == nullptr && i < m_found->tags.size(); ++i) {
            const int tag = m_found->tags[i];
            const int cls = m_old.subs.at(tag).cls;
            if (cls == BQ_CLASS_face)
                continue;
            for (int face : ListAt(cls == BQ_CLASS_edge ? m_old.edgeFaces : m_old.vertexFaces, tag))
                if (!m_replacedTags->Contains(face))
                    return false;
        }
        return true;
    }

    // The faces in the old order: a kept face as it was, a replaced face by its new face.
    bool MeetFaces()
    {
        m_newFaces.reserve(m_facesReplaced);
        // Replacing the same entities again, the replaced faces come in the order they came last
        // time, each to be its replacement's new face.
        const std::vector<std::ptrdiff_t>* faceReplacements =
            m_asBefore ? &m_last->FaceReplacements() : nullptr;
        std::size_t at = 0;
        auto meetFace = [&](const TopoDS_Shape& face) {
            if (at == m_old.faces.size())
                return false;
            const int tag = m_old.faces[at++];
            if (!m_replacedTags->Contains(tag))
                return face.IsEqual(m_old.subs.at(tag).shape);
            if (faceReplacements != nullptr) {
                const std::size_t k = m_newFaces.size();
                if (k == faceReplacements->size() || m_last->faces[k].tag != tag)
                    return false;
                const TopoDS_Shape& made = m_replaced[(*faceReplacements)[k]].second;
                if (face.TShape() != made.TShape() || !face.Location().IsEqual(made.Location()))
                    return false;
            } else {
                const int* taken = m_tagOfNew.Seek(face);
                if (!taken || *taken != tag)
                    return false;
            }
            m_newFaces.emplace_back(tag, face);
            return true;
        };
        // Kept faces, met beside the old shape's: as the old walk met them, so as the record holds
        // them. A replaced face among them leaves its replacement unplaced, which the count of
        // placed entities below refuses.
        auto keptFaces = [&](std::size_t n) {
            if (n > m_old.faces.size() - at)
                return false;
            at += n;
            return true;
        };
        const bool walked = FacesAsWalked(m_old)
                                ? EachFaceBeside(m_old.shape, m_shape, meetFace, keptFaces, m_known)
                                : EachFaceOf(m_shape, meetFace);
        return walked && at == m_old.faces.size();
    }

    // Under each new face, the same entities in the same order as under the old one; the new
    // ones by what they replace, the kept ones by their own tags. The first meeting of an edge
    // or vertex, in the first face around it, gives the shape the record holds for it.
    bool MeetUnderNewFaces()
    {
        m_firstMet.reserve(
            std::max(m_replaced.size(), m_last != nullptr ? m_last->firstMetCount : 0));
        m_repeating = m_last != nullptr;
        for (std::size_t index = 0; index < m_newFaces.size(); ++index)
            if (!MeetUnderFace(index))
                return false;
        return true;
    }

    // The entities, each held as first met; the record's index of its shapes.
    bool MakeEntities()
    {
        m_body = RecordOfSameBody(m_old, m_shape);
        BodyRecord& body = *m_body;
        body.faces = m_old.faces;
        body.edges = m_old.edges;
        body.vertices = m_old.vertices;
        body.subs = m_old.subs;
        // A pass starts from the index without the replaced shapes, then binds those alone. The
        // first pass that replaces them makes it, so that one repeating it (the next step of a
        // drag) finds it made and does not copy and unbind the whole index again; such a pass
        // bound the new shapes into it first of all.
        if (m_asBefore)
            body.shapeToTag = std::move(m_index);
        else
            body.shapeToTag = (m_last != nullptr ? *m_last : *m_found).ShapesKept(m_old);
        ShareTopology(body, m_old);
        std::size_t placed = 0;
        m_changed.reserve(m_newFaces.size() + m_firstMet.size());
        for (const auto* list : {&m_newFaces, &m_firstMet}) {
            for (const auto& entry : *list) {
                const auto at = body.subs.find(entry.first);
                SubEntity& entity = at->second;
                const bool isPlaced = m_replacedTags->Contains(entry.first);
                if (isPlaced) {
                    if (!m_asBefore)
                        body.shapeToTag.Bind(entry.second, entry.first);
                    ++placed;
                }
                if (!entity.shape.IsEqual(entry.second)) {
                    m_placedChanged += isPlaced;
                    const int rank = entity.cls == BQ_CLASS_face   ? 0
                                     : entity.cls == BQ_CLASS_edge ? 1
                                                                   : 2;
                    m_changed.emplace_back(rank, at - body.subs.begin(), entry.first);
                }
                entity.shape = entry.second;
            }
        }
        return placed == m_replaced.size();
    }

    // The entities whose shapes changed, in the order of their places among the record's.
    void ListShapesChanged()
    {
        // The replaced edges, then vertices, in the order their geometry is placed in; the same
        // entities replaced again keep the order found the first time.
        if (m_found)
            m_found->others = EdgesThenVertices(m_old, m_found->tags);
        const std::vector<int>& others = Others();
        BodyRecord& body = *m_body;
        body.shapesChanged.from = m_oldRecord;
        body.shapesChanged.tags.reserve(m_changed.size());
        if (m_placedChanged == m_replaced.size() && m_changed.size() == m_replaced.size()) {
            // The replaced entities alone changed: the faces as met, in the order of their list,
            // then the others in theirs.
            for (const auto& face : m_newFaces)
                body.shapesChanged.tags.push_back(face.first);
            body.shapesChanged.tags.insert(body.shapesChanged.tags.end(), others.begin(),
                                           others.end());
        } else {
            std::sort(m_changed.begin(), m_changed.end());
            for (const auto& entry : m_changed)
                body.shapesChanged.tags.push_back(std::get<2>(entry));
        }
    }

    // Geometry as a whole build places it: a replaced face or edge takes the tag of the geometry
    // it now lies on when the old body had that geometry, and a new tag otherwise, in the order
    // of the body's faces, then edges; geometry no entity lies on any more goes; a replaced
    // vertex keeps its point's tag and identifier, at its new place.
    // The same entities replaced again give up the same geometry, as the last pass found it.
    bool MakeGeometry()
    {
        BodyRecord& body = *m_body;
        GeometryChange geometry(m_old);
        ReplacedOfRecord& ofRecord = OfRecord();
        const bool releasedKnown = ofRecord.released != nullptr;
        if (releasedKnown)
            geometry.ReleaseAsBefore(ofRecord.released);
        geometry.Expect(m_replaced.size(), ofRecord.madeCount);
        auto place = [&](int tag) {
            SubEntity& entity = body.subs.at(tag);
            if (entity.cls == BQ_CLASS_vertex) {
                if (entity.geom == 0)
                    return false;
                geometry.Move(entity.geom, BRep_Tool::Pnt(TopoDS::Vertex(entity.shape)));
                return true;
            }
            if (!releasedKnown)
                geometry.Release(m_old.subs.at(tag));
            geometry.Place(m_session, body, entity);
            return true;
        };
        for (const auto& face : m_newFaces)
            place(face.first);
        for (int tag : Others())
            if (!place(tag))
                return false;
        if (!releasedKnown)
            ofRecord.released = geometry.Released();
        ofRecord.firstMetCount = m_firstMet.size();
        ofRecord.madeCount = geometry.MadeCount();
        geometry.FinishReplacing(body, *m_replacedTags);
        // Every face met in the order of the list, the kept ones as held, the new ones held as
        // met.
        body.facesAsWalked.state = 1;
        return true;
    }

    // The record made; the tags of the replaced entities, in the order of the replacements
    // either way; what this pass found of the old record, kept with it for the next.
    BodyPtr Finish(std::vector<int>* tags)
    {
        if (tags)
            *tags = OfRecord().tags;
        if (m_found) {
            m_found->places.reserve(m_found->tags.size());
            for (int tag : m_found->tags)
                m_found->places.push_back(m_old.subs.find(tag) - m_old.subs.begin());
            m_found->tagSet = std::move(m_ownTags);
            m_old.replacedLast = std::move(m_found);
        }
        return m_body;
    }

private:
    // What a pass replacing the same entities found of the old record: the last pass's, or the
    // one this pass makes anew.
    ReplacedOfRecord& OfRecord() const { return m_found ? *m_found : *m_last; }
    const std::vector<int>& Others() const { return m_found ? m_found->others : m_last->others; }

    // The old record's tag of a shape, 0 when it has none.
    int OldTag(const TopoDS_Shape& sub) const
    {
        const int* tag = m_old.shapeToTag.Seek(sub);
        return tag ? *tag : 0;
    }
    // The tag a shape of the new record takes: a new shape its replaced entity's, a kept one its
    // own; 0 for any other shape.
    int NewTag(const TopoDS_Shape& sub) const
    {
        if (m_asBefore) {
            const int* tag = m_index.Seek(sub);
            return tag ? *tag : 0;
        }
        if (const int* tag = m_tagOfNew.Seek(sub))
            return *tag;
        const int* tag = m_old.shapeToTag.Seek(sub);
        return tag && !m_replacedTags->Contains(*tag) ? *tag : 0;
    }

    // While every face so far met what it met in the last pass, the entities each meets first
    // are those it met first then, and `m_met` is left unfilled; the faces walked up to where
    // that ends fill it when it ends.
    void StopRepeating(std::size_t upTo)
    {
        if (!m_repeating)
            return;
        m_repeating = false;
        for (std::size_t i = 0; i < upTo; ++i)
            for (int tag : m_last->faces[i].before)
                m_met.Insert(tag);
    }

    // What lies under the new face at `index` among the new faces, met as under the old one.
    // A wire the new face holds at the place the old face held it, as it was there, holds the
    // same entities in the same order, all kept: the walk passes over it on both sides, so that a
    // face with many holes, rebuilt in a few, is not walked through all of them. What such a wire
    // holds is first met in it, if in this face, as before, and keeps the shape the record holds.
    bool MeetUnderFace(std::size_t index)
    {
        const auto& face = m_newFaces[index];
        const TopoDS_Shape& was = m_old.subs.at(face.first).shape;
        // Both faces alike turned and placed: a wire is as it was there when it is held as it was.
        const bool alike = was.Orientation() == face.second.Orientation() &&
                           was.Location().IsEqual(face.second.Location());
        m_oldWires.clear();
        m_newWires.clear();
        m_otherWires.clear();
        if (!alike ||
            !WiresApartAtSlots(was, face.second, m_known, m_oldWires, m_newWires, m_otherWires))
            WiresApart(was, face.second, alike, m_oldWires, m_newWires, m_otherWires);
        // What the old face holds under the wires the new one does not keep, walked once for
        // the same face keeping the same wires: a walk made anew is kept in place of the last.
        ReplacedOfRecord::FaceWalk* known = m_last != nullptr && index < m_last->faces.size() &&
                                                    m_last->faces[index].tag == face.first
                                                ? &m_last->faces[index]
                                                : nullptr;
        if (known == nullptr || known->otherWires != m_otherWires) {
            StopRepeating(index);
            m_walkedTags.clear();
            auto listBefore = [&](int tag, const MetMember&) {
                m_walkedTags.push_back(tag);
                return true;
            };
            const auto oldTag = [this](const TopoDS_Shape& sub) { return OldTag(sub); };
            for (const TopoDS_Shape* wire : m_oldWires)
                if (!EachMemberUnderWire(was, *wire, oldTag, listBefore))
                    return false;
            if (known != nullptr) {
                known->otherWires = m_otherWires;
                known->before = m_walkedTags;
                known->expected.clear();
            }
            // What the faces ahead meet first follows from what this one meets.
            for (std::size_t ahead = index + 1; m_last != nullptr && ahead < m_last->faces.size();
                 ++ahead)
                m_last->faces[ahead].firstKnown = false;
        }
        const std::vector<int>& before = known != nullptr ? known->before : m_walkedTags;
        if (m_repeating && !known->firstKnown)
            StopRepeating(index);
        // The places of the entities first met here, as the last pass found them, or found now.
        const std::vector<std::size_t>* firstHere = m_repeating ? &known->firstAt : &m_firstAt;
        m_firstAt.clear();
        std::size_t next = 0, nextFirst = 0;
        auto meetAsBefore = [&](int tag, const MetMember& sub) {
            if (next == before.size() || before[next++] != tag)
                return false;
            if (m_repeating) {
                if (nextFirst < firstHere->size() && (*firstHere)[nextFirst] == next - 1) {
                    m_firstMet.emplace_back(tag, sub.Shape());
                    ++nextFirst;
                }
                return true;
            }
            // Met before in this pass: in an earlier face or already in this one.
            if (m_met.Contains(tag))
                return true;
            m_met.Insert(tag);
            const std::vector<int>& around =
                ListAt(sub.ShapeType() == TopAbs_EDGE ? m_old.edgeFaces : m_old.vertexFaces, tag);
            if (!around.empty() && around.front() == face.first) {
                m_firstMet.emplace_back(tag, sub.Shape());
                m_firstAt.push_back(next - 1);
            }
            return true;
        };
        bool same = true;
        if (known != nullptr && &before == &known->before) {
            // The entities met are to be those of `before` in order: each member is compared
            // with the shape the one expected next has in the new shape (its replacement's, or
            // its own when kept), which is what looking it up would find, without the lookups.
            const std::vector<ReplacedOfRecord::Expected>& expected =
                m_last->ExpectedOf(*known, m_old, *m_replacedTags);
            auto expectedTag = [&](const MetMember& sub) {
                if (next == before.size())
                    return 0;
                const ReplacedOfRecord::Expected& want = expected[next];
                const TopoDS_Shape& shape = want.replacement >= 0
                                                ? m_replaced[want.replacement].second
                                                : (m_old.subs.begin() + want.place)->second.shape;
                return sub.IsSame(shape) ? before[next] : 0;
            };
            for (const TopoDS_Shape* wire : m_newWires)
                same = same && EachMemberUnderWire(face.second, *wire, expectedTag, meetAsBefore);
        } else {
            const auto newTag = [this](const TopoDS_Shape& sub) { return NewTag(sub); };
            for (const TopoDS_Shape* wire : m_newWires)
                same = same && EachMemberUnderWire(face.second, *wire, newTag, meetAsBefore);
        }
        if (!same || next != before.size())
            return false;
        if (known != nullptr && !m_repeating) {
            // Good for a pass that repeats this one up to here, which `m_met` stood for in full.
            known->firstAt = m_firstAt;
            known->firstKnown = true;
        }
        if (m_found)
            m_found->faces.push_back({face.first, m_otherWires, before, m_firstAt, true, {}});
        return true;
    }

    Session& m_session;
    const BodyPtr& m_oldRecord;
    const BodyRecord& m_old;
    const TopoDS_Shape& m_shape;
    const std::vector<Replacement>& m_replaced;
    KnownChildSlots m_known;
    // The new shapes are held by `m_replaced` throughout, so the table keyed by their addresses
    // needs no node per shape.
    ShapeTags m_tagOfNew;
    ReplacedOfRecord* m_last = nullptr;
    bool m_asBefore = false;
    ShapeTags m_index;
    TagSet m_ownTags;
    std::size_t m_facesReplaced = 0;
    const TagSet* m_replacedTags = nullptr;
    std::shared_ptr<ReplacedOfRecord> m_found;
    std::vector<std::pair<int, TopoDS_Shape>> m_newFaces;  // (tag, face as met)
    // The walk under the new faces: the wires of the old and new face where the two differ (as
    // held), the places of the old face's not kept, what the old face held under them.
    std::vector<const TopoDS_Shape*> m_oldWires, m_newWires;
    std::vector<std::size_t> m_otherWires;
    std::vector<int> m_walkedTags;
    std::vector<std::pair<int, TopoDS_Shape>> m_firstMet;
    TagSet m_met;
    bool m_repeating = false;
    std::vector<std::size_t> m_firstAt;
    std::shared_ptr<BodyRecord> m_body;
    // (class, place among the record's entities, tag) of each entity whose shape changes: the
    // record's entities of one class lie in the order of their list; and how many of them are
    // replaced ones.
    std::vector<std::tuple<int, std::ptrdiff_t, int>> m_changed;
    std::size_t m_placedChanged = 0;
};

}  // namespace

BodyPtr BuildReplacedRecord(Session& session, const BodyPtr& oldRecord, const TopoDS_Shape& shape,
                            const std::vector<Replacement>& replaced, KnownChildSlots known,
                            std::vector<int>* tags)
{
    if (!oldRecord || shape.IsNull() || replaced.empty())
        return nullptr;
    ReplacedRecordBuild build(session, oldRecord, shape, replaced, known);
    if (!build.NameReplaced() || !build.MeetFaces() || !build.MeetUnderNewFaces() ||
        !build.MakeEntities())
        return nullptr;
    build.ListShapesChanged();
    if (!build.MakeGeometry())
        return nullptr;
    return build.Finish(tags);
}

}  // namespace brennik
