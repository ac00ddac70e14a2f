// Shell partners of faces: recorded by hollowing, found by geometry for walls made otherwise,
// and forgotten on request.
#include "AddonRecord.h"
#include "BodyStore.h"
#include "BodyWiring.h"
#include "ShellData.h"
#include "engine/ShellPartners.h"
#include "hxr.h"

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom_Plane.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

using hxr::wired::AddonRecord;
using hxr::wired::RunCall;

namespace {

// A wall is thin when it is at most this share of the body's smallest extent.
constexpr double kThinWallShare = 0.25;

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The face's body, or 0 when the tag is no face of a body.
int BodyOfFace(int face)
{
    const brennik::BodyRecord* body = brennik::BodyOf(face);
    if (body == nullptr)
        return 0;
    auto it = body->subs.find(face);
    if (it == body->subs.end() || it->second.shape.ShapeType() != TopAbs_FACE)
        return 0;
    return body->tag;
}

// Boxes of faces by face (its placement counts, its orientation does not).
using FaceBoxes = NCollection_DataMap<TopoDS_Shape, Bnd_Box, TopTools_ShapeMapHasher>;

// The box the library gives the whole shape, joined from the boxes of its faces and of what lies
// outside faces: the library boxes a shape face by face and then the edges and vertices outside
// them, and boxes join by their corners and their gaps alike, so the join is the same box. A
// face's box is its own alone, so one that `known` holds is taken from there (a face the
// shape's record before this one held) and only the faces a change made are boxed; every
// face's box is kept in `made`. A face without a triangulation is boxed from its geometry, as
// the partner search boxes it, so the search's box serves when `index` holds the face; such a
// face boxed here is kept in `fromGeometry` too, for the index the search makes later.
Bnd_Box BoxByFaces(const TopoDS_Shape& shape, const FaceBoxes* known,
                   const hxr::engine::ShellPartnerIndex* index, FaceBoxes& made,
                   FaceBoxes& fromGeometry)
{
    Bnd_Box box;
    const TopAbs_ShapeEnum type = shape.ShapeType();
    if (type == TopAbs_FACE) {
        if (const Bnd_Box* met = made.Seek(shape))
            return *met;
        TopLoc_Location placed;
        const int at = index != nullptr ? index->Faces().FindIndex(shape) : 0;
        if (const Bnd_Box* kept = known != nullptr ? known->Seek(shape) : nullptr)
            box = *kept;
        else if (!BRep_Tool::Triangulation(TopoDS::Face(shape), placed).IsNull())
            BRepBndLib::Add(shape, box);
        else if (at > 0)
            box = index->GeometryBoxOfFace(at);
        else {
            BRepBndLib::Add(shape, box);
            fromGeometry.Bind(shape, box);
        }
        made.Bind(shape, box);
        return box;
    }
    if (type == TopAbs_WIRE || type == TopAbs_EDGE || type == TopAbs_VERTEX) {
        BRepBndLib::Add(shape, box);
        return box;
    }
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        box.Add(BoxByFaces(it.Value(), known, index, made, fromGeometry));
    return box;
}

// The thin-wall limit of a body whose box is `box`, as the share of its smallest side.
double ThinWallLimit(const Bnd_Box& box)
{
    if (box.IsVoid())
        return 0.0;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return kThinWallShare * std::min({x1 - x0, y1 - y0, z1 - z0});
}

// What the partner queries keep with a body's record (which is never changed once made; a
// changed body or changed add-on data is a new record, which starts without it), so that a
// question asked face after face walks the body and its recorded pairs once: the recorded
// partners of each face, the faces by identifier, the index of faces for the geometric search
// (made when first needed), the thin-wall limit, and each face's partners once found. A new
// record of the body starts from the answers of the one asked before it that its change left
// standing, so that a first drag step after an edit does not search every face of a large body
// again.
struct KeptPartners {
    // A face's recorded partners (identifiers) in the order the pairs give them, with the wall
    // of the last pair that named a new one.
    struct Recorded {
        std::vector<int> partners;
        double thickness = 0.0;
    };
    // A face's partners as the geometric search found them, with the face's box, by which a
    // later record of the body judges whether its change came near enough to alter them.
    struct Answer {
        std::vector<int> partners;
        double thickness = 0.0;
        Bnd_Box box;
    };

    explicit KeptPartners(const brennik::BodyRecord& body)
        : shape(body.shape), addonData(body.addonData)
    {
        const AddonRecord record = hxr::wired::LoadAddonRecord(body.tag);
        for (const auto& pair : record.shellPairs) {
            for (const auto& [face, other] : {std::make_pair(pair.side, pair.partner),
                                              std::make_pair(pair.partner, pair.side)}) {
                Recorded& own = recorded[face];
                if (other != 0 && !Contains(own.partners, other)) {
                    own.partners.push_back(other);
                    own.thickness = pair.thickness;
                }
            }
        }
        removed.insert(record.shellRemoved.begin(), record.shellRemoved.end());
        // Pairs whose faces are all gone leave walls that are no longer the hollow's.
        faces.reserve(body.faces.size());
        for (int tag : body.faces) {
            auto it = body.subs.find(tag);
            if (it == body.subs.end())
                continue;
            faces.emplace_back(tag, it->second.shape);
            if (it->second.identifier == 0)
                continue;
            faceOfIdentifier.emplace(it->second.identifier, tag);
            if (recorded.count(it->second.identifier) != 0)
                recordedWalls = true;
        }
    }

    const hxr::engine::ShellPartnerIndex& Index() const
    {
        if (!index) {
            auto made = std::make_shared<hxr::engine::ShellPartnerIndex>(shape);
            // The faces a change made were boxed for the limit already, from their geometry
            // where they carry no triangulation, as the index boxes them.
            const FaceBoxes* boxes = geometryBoxes.get();
            if (earlierIndex)
                made->Inherit(*earlierIndex, [boxes](const TopoDS_Shape& face) {
                    return boxes != nullptr ? boxes->Seek(face) : nullptr;
                });
            earlierIndex.reset();
            geometryBoxes.reset();
            index = std::move(made);
        }
        return *index;
    }

    // Measured over the whole body, with the faces' boxes of an earlier record where it has
    // them, else with those of the index, which boxes every face once for the search anyway
    // when no earlier record gave boxes.
    double Limit() const
    {
        if (!limit) {
            auto made = std::make_shared<FaceBoxes>();
            const hxr::engine::ShellPartnerIndex* boxed =
                !earlierBoxes || (index && index->HasBoxes()) ? &Index() : nullptr;
            auto fromGeometry = std::make_shared<FaceBoxes>();
            limit =
                ThinWallLimit(BoxByFaces(shape, earlierBoxes.get(), boxed, *made, *fromGeometry));
            faceBoxes = std::move(made);
            earlierBoxes.reset();
            if (!index && !fromGeometry->IsEmpty())
                geometryBoxes = std::move(fromGeometry);
        }
        return *limit;
    }

    // The faces' boxes a later record of the body may take: this record's, or those it was
    // given while it has not measured its own.
    std::shared_ptr<const FaceBoxes> BoxesToPass() const
    {
        return faceBoxes ? faceBoxes : earlierBoxes;
    }

    // Takes the answers of the body's record before this one that the change between them
    // cannot have altered (what it may take is said at its definition).
    void CarryFrom(const KeptPartners& before);

    TopoDS_Shape shape;
    std::string addonData;
    std::vector<std::pair<int, TopoDS_Shape>> faces;  // tag and face, in the body's order
    std::unordered_map<int, Recorded> recorded;
    bool recordedWalls = false;  // some face of the body is recorded in a pair
    std::unordered_set<int> removed;
    std::unordered_map<int, int> faceOfIdentifier;
    mutable std::shared_ptr<const hxr::engine::ShellPartnerIndex> index;
    // The index of the record asked before this one, whose faces' boxes and frames this one's
    // index takes for the faces both hold; dropped once taken.
    mutable std::shared_ptr<const hxr::engine::ShellPartnerIndex> earlierIndex;
    mutable std::optional<double> limit;
    // Every face's box, made with the limit; and those of an earlier record, dropped once taken.
    mutable std::shared_ptr<const FaceBoxes> faceBoxes, earlierBoxes;
    // The boxes the limit made of faces without a triangulation that no earlier record boxed,
    // which the index takes when it is made after the limit; dropped once taken.
    mutable std::shared_ptr<const FaceBoxes> geometryBoxes;
    mutable std::unordered_map<int, Answer> answers;  // by face
    // Answers were taken from an earlier record: the few faces searched afresh are boxed one by
    // one rather than every face of the body at once, unless the index has every box already.
    bool carried = false;
};

// The box of what differs between a face and the face of the same tag in a later record: of
// two faces on one plane, the wires that only one of them has (the faces differ only in the
// region those wires bound on the plane); of any others, both faces whole.
void AddChangedPart(const TopoDS_Shape& before, const TopoDS_Shape& after, Bnd_Box& region)
{
    TopLoc_Location placeBefore, placeAfter;
    const Handle(Geom_Surface)& surfaceBefore =
        BRep_Tool::Surface(TopoDS::Face(before), placeBefore);
    const Handle(Geom_Surface)& surfaceAfter = BRep_Tool::Surface(TopoDS::Face(after), placeAfter);
    if (!surfaceBefore.IsNull() && surfaceBefore == surfaceAfter &&
        placeBefore.IsEqual(placeAfter) && before.Orientation() == after.Orientation() &&
        !Handle(Geom_Plane)::DownCast(surfaceBefore).IsNull()) {
        TopTools_MapOfShape wiresBefore, wiresAfter;
        for (TopoDS_Iterator w(before); w.More(); w.Next())
            wiresBefore.Add(w.Value());
        for (TopoDS_Iterator w(after); w.More(); w.Next())
            wiresAfter.Add(w.Value());
        for (TopoDS_Iterator w(before); w.More(); w.Next())
            if (!wiresAfter.Contains(w.Value()))
                BRepBndLib::Add(w.Value(), region, false);
        for (TopoDS_Iterator w(after); w.More(); w.Next())
            if (!wiresBefore.Contains(w.Value()))
                BRepBndLib::Add(w.Value(), region, false);
        return;
    }
    BRepBndLib::Add(before, region, false);
    BRepBndLib::Add(after, region, false);
}

// A face's partners depend on the faces within the thin-wall limit of it alone: a partner lies
// no farther from it than the wall, and the material behind it is looked for half a wall away.
// So a face that both records hold unchanged keeps the answer found in the earlier record when
// the limit is the same and the box of everything the change altered (faces gone, faces made,
// and what differs in faces kept under their tags) stays farther than the limit from the face's
// box. The box of the whole change, not of each part, bounds the region where material came or
// went. The faces kept must keep their order, which a list of several partners follows.
void KeptPartners::CarryFrom(const KeptPartners& before)
{
    earlierIndex = before.index;
    earlierBoxes = before.BoxesToPass();
    if (before.answers.empty() || before.addonData != addonData || before.recordedWalls ||
        recordedWalls || !before.limit || Limit() != *before.limit)
        return;
    std::unordered_map<int, size_t> positionBefore;
    positionBefore.reserve(before.faces.size());
    for (size_t i = 0; i < before.faces.size(); ++i)
        positionBefore.emplace(before.faces[i].first, i);
    const double reach = *limit + 1e-5;
    // Once the region meets every answer's reach, no answer can be carried: the rest of the
    // change need not be boxed. A box meets every one of the reaches when, along each axis, it
    // starts before the first of them ends and ends after the last of them starts.
    double firstEnd[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::max()},
           lastStart[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max()};
    bool reaches = false;
    for (const auto& [face, answer] : before.answers) {
        if (answer.box.IsVoid())
            continue;
        Bnd_Box near = answer.box;
        near.Enlarge(reach);
        double low[3], high[3];
        near.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
        for (int k = 0; k < 3; ++k) {
            firstEnd[k] = std::min(firstEnd[k], high[k]);
            lastStart[k] = std::max(lastStart[k], low[k]);
        }
        reaches = true;
    }
    const auto meetsEveryReach = [&](const Bnd_Box& region) {
        if (!reaches || region.IsVoid())
            return false;
        double low[3], high[3];
        region.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
        for (int k = 0; k < 3; ++k)
            if (low[k] > firstEnd[k] || high[k] < lastStart[k])
                return false;
        return true;
    };
    std::vector<bool> seen(before.faces.size(), false);
    std::unordered_set<int> kept, present;
    Bnd_Box region;
    size_t last = 0;
    bool first = true;
    for (const auto& [tag, face] : faces) {
        present.insert(tag);
        const auto found = positionBefore.find(tag);
        if (found == positionBefore.end()) {
            BRepBndLib::Add(face, region, false);
            if (meetsEveryReach(region))
                return;
            continue;
        }
        seen[found->second] = true;
        const TopoDS_Shape& earlier = before.faces[found->second].second;
        if (!earlier.IsEqual(face)) {
            AddChangedPart(earlier, face, region);
            if (meetsEveryReach(region))
                return;
            continue;
        }
        if (!first && found->second < last)
            return;
        first = false;
        last = found->second;
        kept.insert(tag);
    }
    for (size_t i = 0; i < before.faces.size(); ++i)
        if (!seen[i])
            BRepBndLib::Add(before.faces[i].second, region, false);
    for (const auto& [face, answer] : before.answers) {
        if (kept.count(face) == 0)
            continue;
        if (!region.IsVoid() && !answer.box.IsVoid()) {
            Bnd_Box near = answer.box;
            near.Enlarge(reach);
            if (!near.IsOut(region))
                continue;
        } else if (!region.IsVoid()) {
            continue;
        }
        if (std::all_of(answer.partners.begin(), answer.partners.end(),
                        [&](int partner) { return present.count(partner) != 0; }))
            answers.emplace(face, answer);
    }
    carried = !answers.empty();
}

// The body's last kept partners by body tag, from whichever record asked last: a new record of
// the body takes over what its change left standing. Each holds its own record's shape, so a
// face compared with it is never another face made where a freed one was. The session holds the
// table, so a new session's bodies start without those of the one before, and what the bodies of
// a session that ended kept is freed with it.
using LastKeptTable = std::unordered_map<int, std::shared_ptr<const KeptPartners>>;

LastKeptTable& LastKept()
{
    std::shared_ptr<void>& kept = brennik::CurrentSession()->addonKept;
    if (!kept)
        kept = std::make_shared<LastKeptTable>();
    return *static_cast<LastKeptTable*>(kept.get());
}

std::shared_ptr<const KeptPartners> KeptPartnersOf(int body)
{
    const brennik::BodyRecord* record = brennik::BodyOf(body);
    auto kept = std::static_pointer_cast<const KeptPartners>(record->addonDerived.value);
    auto& last = LastKept();
    if (!kept || !kept->shape.IsEqual(record->shape)) {
        auto made = std::make_shared<KeptPartners>(*record);
        const auto before = last.find(body);
        if (before != last.end() && before->second)
            made->CarryFrom(*before->second);
        kept = made;
        record->addonDerived.value = kept;
    }
    // Bodies gone leave their entries; they are swept out as the table grows.
    if (last.size() > 64 && last.count(body) == 0) {
        for (auto it = last.begin(); it != last.end();)
            it = brennik::BodyOf(it->first) == nullptr ? last.erase(it) : std::next(it);
    }
    last[body] = kept;
    return kept;
}

// The partners of a face as tags; false when it has none. Those a hollow recorded answer first
// (`hollowed` then set); a face with none recorded is sought by geometry.
bool PartnersOf(int body, int face, std::vector<int>& partners, double& thickness, bool& hollowed)
{
    partners.clear();
    thickness = 0.0;
    hollowed = false;
    const std::shared_ptr<const KeptPartners> kept = KeptPartnersOf(body);
    const int faceId = hxr::wired::IdentifierOfEntity(body, face);
    if (kept->removed.count(faceId) != 0)
        return false;
    const auto recorded = kept->recorded.find(faceId);
    if (recorded != kept->recorded.end()) {
        for (int id : recorded->second.partners) {
            const auto tag = kept->faceOfIdentifier.find(id);
            if (tag != kept->faceOfIdentifier.end())
                partners.push_back(tag->second);
        }
        if (!partners.empty()) {
            thickness = recorded->second.thickness;
            hollowed = true;
            return true;
        }
    }
    // The walls a hollow made are all recorded: a face of such a body with no partner among
    // them (an opening's rim, a face the walls left alone) has none, with no search for one.
    if (kept->recordedWalls)
        return false;
    const auto known = kept->answers.find(face);
    if (known != kept->answers.end()) {
        partners = known->second.partners;
        thickness = known->second.thickness;
        return !partners.empty();
    }
    const hxr::engine::ShellPartnerIndex& index = kept->Index();
    const auto limit = [&] { return kept->Limit(); };
    const TopoDS_Shape shape = brennik::store::ShapeOf(face);
    std::vector<TopoDS_Shape> found;
    if (hxr::engine::FindShellPartners(index, shape, limit, found, thickness))
        for (const TopoDS_Shape& partner : found)
            if (int tag = brennik::store::TagOf(body, partner))
                partners.push_back(tag);
    if (partners.empty())
        thickness = 0.0;
    KeptPartners::Answer& answer = kept->answers[face];
    answer.partners = partners;
    answer.thickness = thickness;
    // The box the next record of the body judges the answer by, as the index holds it.
    const int at = kept->carried && !index.HasBoxes() ? 0 : index.Faces().FindIndex(shape);
    if (at > 0)
        answer.box = index.BoxOfFace(at);
    else
        BRepBndLib::Add(shape, answer.box, false);
    return !partners.empty();
}

}  // namespace

namespace hxr::wired {

namespace {

// The partner search's index of the record's shape, where it holds every face's box already.
const hxr::engine::ShellPartnerIndex* BoxedIndexOf(const brennik::BodyRecord& record)
{
    const auto kept = std::static_pointer_cast<const KeptPartners>(record.addonDerived.value);
    if (!kept || !kept->shape.IsEqual(record.shape) || !kept->index || !kept->index->HasBoxes() ||
        !kept->index->Body().IsEqual(record.shape))
        return nullptr;
    return kept->index.get();
}

}  // namespace

bool KeptFacesNear(const brennik::BodyRecord& record, const Bnd_Box& box,
                   std::vector<TopoDS_Shape>& near)
{
    const hxr::engine::ShellPartnerIndex* index = BoxedIndexOf(record);
    if (index == nullptr)
        return false;
    for (int i : index->FacesNear(box))
        near.push_back(index->Faces()(i));
    return true;
}

bool KeptFaceBox(const brennik::BodyRecord& record, const TopoDS_Shape& face, Bnd_Box& box)
{
    const hxr::engine::ShellPartnerIndex* index = BoxedIndexOf(record);
    const int at = index != nullptr ? index->Faces().FindIndex(face) : 0;
    if (at == 0)
        return false;
    box = index->GeometryBoxOfFace(at);
    return true;
}

void RecordShellPairs(int body, const std::vector<ShellPair>& pairs)
{
    AddonRecord record = LoadAddonRecord(body);
    std::set<std::pair<int, int>> known;
    for (const auto& p : record.shellPairs)
        known.emplace(p.side, p.partner);
    std::unordered_set<int> paired;
    for (const ShellPair& pair : pairs) {
        ShellPairRecord stored{IdentifierOfEntity(body, pair.side),
                               IdentifierOfEntity(body, pair.partner), pair.thickness};
        if (stored.side == 0 || stored.partner == 0)
            continue;
        if (known.emplace(stored.side, stored.partner).second)
            record.shellPairs.push_back(stored);
        paired.insert(stored.side);
        paired.insert(stored.partner);
    }
    auto& removed = record.shellRemoved;
    removed.erase(std::remove_if(removed.begin(), removed.end(),
                                 [&](int face) { return paired.count(face) != 0; }),
                  removed.end());
    SaveAddonRecord(body, record);
}

}  // namespace hxr::wired

int HXR_FACE_remove_shell_relns(int face, const HXR_FACE_remove_shell_relns_o_s* options)
{
    return RunCall(__func__, [&]() -> int {
        if (options != nullptr && options->version != 1)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadOptions);
        const int body = BodyOfFace(face);
        if (body == 0)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNotAFace);
        AddonRecord record = hxr::wired::LoadAddonRecord(body);
        const int faceId = hxr::wired::IdentifierOfEntity(body, face);
        auto& pairs = record.shellPairs;
        pairs.erase(
            std::remove_if(pairs.begin(), pairs.end(),
                           [&](const auto& p) { return p.side == faceId || p.partner == faceId; }),
            pairs.end());
        if (!Contains(record.shellRemoved, faceId))
            record.shellRemoved.push_back(faceId);
        return hxr::wired::SaveAddonRecord(body, record) ? HXR_ERROR_none : HXR_ERROR_bad_argument;
    });
}

int HXR_FACE_find_shell_partners(int face, int* kind, int* n_partners, int** partners,
                                 double* thickness)
{
    // The kind keeps the caller's preset unless partners are found.
    if (n_partners != nullptr)
        *n_partners = 0;
    if (partners != nullptr)
        *partners = nullptr;
    if (thickness != nullptr)
        *thickness = 0.0;
    return RunCall(__func__, [&]() -> int {
        if (kind == nullptr || n_partners == nullptr || partners == nullptr || thickness == nullptr)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNoOutput);
        const int body = BodyOfFace(face);
        if (body == 0)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNotAFace);
        std::vector<int> found;
        double wall = 0.0;
        bool hollowed = false;
        if (!PartnersOf(body, face, found, wall, hollowed)) {
            *kind = HXR_SHELL_KIND_none;
            return HXR_ERROR_none;
        }
        *kind = hollowed ? HXR_SHELL_KIND_hollowed : HXR_SHELL_KIND_wall;
        *n_partners = static_cast<int>(found.size());
        *partners = hxr::wired::HandOut(found);
        *thickness = wall;
        return HXR_ERROR_none;
    });
}

int HXR_FACE_find_shell_sides(int face, int* n_same_side, int** same_side, int* n_opposite_side,
                              int** opposite_side, double* thickness)
{
    if (n_same_side != nullptr)
        *n_same_side = 0;
    if (same_side != nullptr)
        *same_side = nullptr;
    if (n_opposite_side != nullptr)
        *n_opposite_side = 0;
    if (opposite_side != nullptr)
        *opposite_side = nullptr;
    if (thickness != nullptr)
        *thickness = 0.0;
    return RunCall(__func__, [&]() -> int {
        if (n_same_side == nullptr || same_side == nullptr || n_opposite_side == nullptr ||
            opposite_side == nullptr || thickness == nullptr)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNoOutput);
        const int body = BodyOfFace(face);
        if (body == 0)
            return hxr::wired::Refuse(HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNotAFace);
        std::vector<int> opposite;
        double wall = 0.0;
        bool hollowed = false;
        if (!PartnersOf(body, face, opposite, wall, hollowed))
            return HXR_ERROR_none;
        // The own side: every face that one of the partners faces, the face itself among them.
        std::vector<int> same{face};
        for (int partner : opposite) {
            std::vector<int> across;
            double ignored = 0.0;
            if (!PartnersOf(body, partner, across, ignored, hollowed))
                continue;
            for (int tag : across)
                if (!Contains(same, tag))
                    same.push_back(tag);
        }
        *n_same_side = static_cast<int>(same.size());
        *same_side = hxr::wired::HandOut(same);
        *n_opposite_side = static_cast<int>(opposite.size());
        *opposite_side = hxr::wired::HandOut(opposite);
        *thickness = wall;
        return HXR_ERROR_none;
    });
}
