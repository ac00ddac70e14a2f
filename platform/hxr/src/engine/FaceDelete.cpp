#include "engine/FaceDelete.h"

#include "DebugReport.h"
#include "SessionStores.h"
#include "engine/BlendOps.h"
#include "engine/CallLimit.h"
#include "engine/CarriedShape.h"
#include "engine/HistoryRecorder.h"
#include "engine/KeptMarks.h"
#include "engine/LocalBlendRemoval.h"
#include "engine/LocalFaceDelete.h"
#include "engine/ReshapedFaceCheck.h"
#include "engine/ShapeChecks.h"
#include "engine/StepsApart.h"
#include "engine/StepsServed.h"
#include "engine/UnstoppableSteps.h"
#include "hxr_test.h"

#include <BOPAlgo_Alerts.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace hxr::engine {
namespace {

// The library answers a stop of its healing only between the Booleans it heals with, each over
// the whole body: on a body this large one of them can run on past the healing's seconds for a
// large share of them (a 324-face part's, 0.3-0.45 s past 0.75 s), so such a healing is made
// apart, where it is killed at its seconds. On a smaller body they end soon enough, and making
// the healing apart would cost more than they run over: the child's first touches of the memory
// it shares with this process make a large healing take up to twice as long there.
constexpr int kFacesHealedApart = 250;

// The library's healing of gaps, which can tell while it runs whether it has already left a
// feature in place: it goes on to the others, but the faces that feature keeps refuse the removal.
class Healing : public BRepAlgoAPI_Defeaturing {
public:
    bool KeptAFeature() const
    {
        return myFeatureRemovalTool.HasWarning(
            STANDARD_TYPE(BOPAlgo_AlertUnableToRemoveTheFeature));
    }
};

// A decline of the local path, naming the faces it declined, written into the debug report so
// that the whole-body path taken after it explains itself.
void NoteNotLocal(const std::vector<TopoDS_Shape>& faces, const Why& why)
{
    Why note(Reason::ReasonBlendNotTakenOffLocally);
    note.shapes = faces;
    DebugReportNote(note.Because(why));
}

// The local removal of blends, its decline noted.
LocalRemoval RemoveBlendLocallyNoted(const TopoDS_Shape& body,
                                     const std::vector<TopoDS_Shape>& faces, TopoDS_Shape& shape,
                                     BRepTools_History& history, Why& why,
                                     const BlendSurroundings& around = BlendSurroundings(),
                                     std::vector<bool>* keptBack = nullptr)
{
    const LocalRemoval outcome =
        RemoveBlendLocallyChecked(body, faces, shape, history, why, around, keptBack);
    if (outcome == LocalRemoval::NotLocal)
        NoteNotLocal(faces, why);
    return outcome;
}

// Whether two lists name the same faces in the same order, as a removal was asked.
bool SameFaces(const std::vector<TopoDS_Shape>& a, const std::vector<TopoDS_Shape>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](const TopoDS_Shape& x, const TopoDS_Shape& y) { return x.IsEqual(y); });
}

// The removals of blends made from one body, and the healings of it refused because the library
// left a face of the gap in place, each by the faces it was to remove (in the order asked: the
// library's healing can come out otherwise for another order). A drag's later steps change again
// the body it started from, removing the same blends each time, and drags of different faces of
// one body remove the same chains of blends beside them again and again; the removal (the blends
// taken off locally or the body healed over), or the refusal of its healing, comes out the same
// each time, the geometry library being deterministic, so it is made once per body. Only a removal
// that was made is kept, and only a refusal for a face left in place: one stopped at a limit
// answers for the call it ran in. The shapes held keep the body's own entities alive, so no later
// body can be taken for it.
class KnownRemovals {
public:
    struct Removal {
        std::vector<TopoDS_Shape> faces;
        bool mayBeLocal = false;
        bool refused = false;  // the healing left a face in place
        bool local = false;
        TopoDS_Shape shape;
        BRepTools_History history;
    };

    // The removal kept for the body and faces, or null.
    const Removal* Find(const TopoDS_Shape& of, const std::vector<TopoDS_Shape>& removed,
                        bool mayBeLocal) const
    {
        if (m_body.IsNull() || !m_body.IsEqual(of))
            return nullptr;
        const auto found = std::find_if(m_kept.begin(), m_kept.end(), [&](const Removal& r) {
            return r.mayBeLocal == mayBeLocal && SameFaces(r.faces, removed);
        });
        return found == m_kept.end() ? nullptr : &*found;
    }
    void Keep(const TopoDS_Shape& of, Removal removal)
    {
        if (m_body.IsNull() || !m_body.IsEqual(of)) {
            m_body = of;
            m_kept.clear();
        }
        // The oldest is dropped past a handful: a body's drags meet only a few chains.
        if (m_kept.size() == kMostKept)
            m_kept.erase(m_kept.begin());
        m_kept.push_back(std::move(removal));
    }

private:
    static constexpr size_t kMostKept = 8;
    TopoDS_Shape m_body;
    std::vector<Removal> m_kept;
};

// Per thread, as the calls are.
KnownRemovals& RemovalsKnown()
{
    thread_local brennik::SessionKept<KnownRemovals> t_known;
    return t_known.Get();
}

// The history of a removal that rebuilt only the faces around the removed ones: every face it
// rebuilt counts as changed.
History RecordLocalHistory(const TopoDS_Shape& body, const TopoDS_Shape& shape,
                           const BRepTools_History& history)
{
    return RecordHistory(body, shape, history,
                         [](const TopoDS_Face&, const TopoDS_Face&) { return false; });
}

// The end of a local delete: the history recorded by the engine's one routine (the faces
// that lost loops are known to be modified, every face the delete did not reach is itself),
// the rebuilt faces checked and every solid closed with a positive volume. Only what the
// delete rebuilt is measured, so the cost follows the feature.
Result FinishLocalDelete(const TopoDS_Shape& body, const LocalDelete& local)
{
    Result result;
    result.history = RecordLocalHistory(body, local.shape, local.history);
    Why detail;
    int error = CheckRebuiltFaces(local.rebuilt, detail);
    if (error == ErrorNone)
        error = CheckSolidsAgainst(body, local.shape, detail);
    if (error != ErrorNone)
        return Result::Failure(error, detail);
    result.ok = true;
    result.shape = local.shape;
    return result;
}

// How many healings this process has made, for tests (hxr::test::HealingsMadeHere).
int& HealingsRunHere()
{
    static int s_made = 0;
    return s_made;
}

// Whether a face to remove, or a face sharing a vertex with one, lies on a surface other than a
// plane, cylinder, cone, sphere or torus. The healing intersects the faces around the gap with
// one another's edges; on such a surface one intersection subdivides without end and never asks
// whether to stop, while on the others each ends and the range is asked between them.
bool NearGeneralSurfaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces)
{
    TopTools_IndexedDataMapOfShapeListOfShape vertexFaces;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_VERTEX, TopAbs_FACE, vertexFaces);
    for (const TopoDS_Shape& face : faces) {
        for (TopExp_Explorer v(face, TopAbs_VERTEX); v.More(); v.Next()) {
            const int index = vertexFaces.FindIndex(v.Current());
            if (index == 0)
                continue;
            for (TopTools_ListOfShape::Iterator f(vertexFaces(index)); f.More(); f.Next()) {
                if (OnGeneralSurface(f.Value()))
                    return true;
            }
        }
    }
    return false;
}

int PastItsSeconds(double seconds, Why& detail)
{
    char figure[32];
    std::snprintf(figure, sizeof(figure), "%.2f", seconds);
    detail = Why(Reason::ReasonHealingPastItsTime, {figure});
    return ErrorAlgorithmFailed;
}

// The healing made in this process. It takes the features off one after another; once it could
// not take one off, the faces it leaves refuse the removal whatever becomes of the others, so it
// is stopped there rather than healing on over the whole body.
int HealHere(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces, TopoDS_Shape& healed,
             BRepTools_History& history, Why& detail, double seconds)
{
    ++HealingsRunHere();
    Healing algo;
    const StepStop stop(seconds, [&algo] { return algo.KeptAFeature(); });
    algo.SetShape(body);
    for (const TopoDS_Shape& face : faces)
        algo.AddFaceToRemove(face);
    algo.SetRunParallel(false);
    algo.SetToFillHistory(true);
    algo.Build(LongStep(body));
    // A feature stopped part-way is one the library says it could not remove: a stop at a limit
    // is told first, as the limit's.
    if (algo.HasErrors() && stop.PastItsSeconds())
        return PastItsSeconds(seconds, detail);
    if (algo.KeptAFeature() && !PastLimit()) {
        detail = Reason::ReasonFaceNotHealedOver;
        return ErrorUnsupported;
    }
    if (!algo.IsDone() || algo.HasErrors() || !Made(algo.Shape())) {
        detail = Reason::ReasonFacesNotRemoved;
        return ErrorAlgorithmFailed;
    }
    healed = algo.Shape();
    history = *algo.History();
    for (const TopoDS_Shape& face : faces) {
        for (const TopoDS_Shape& image : ImagesOf(history, face)) {
            if (ContainsSubShape(healed, image)) {
                detail = Why(Reason::ReasonFaceNotHealedOver).At(face);
                return ErrorUnsupported;
            }
        }
    }
    return ErrorNone;
}

// What a healing made apart comes to, as the helper writes it for the caller: its error code and
// reason, and the healed shape with its history from the helper's copy of the body when it
// healed.
void WriteHealing(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                  std::string& out)
{
    TopoDS_Shape healed;
    BRepTools_History history;
    Why detail;
    // As a call, so that the healing stops once a feature it could not remove refuses it, as it
    // does in the caller's process; the caller stops it at the caller's limit.
    int error = ErrorNone;
    {
        const CallLimit call;
        error = HealHere(body, faces, healed, history, detail, 0.0);
    }
    PutInt(out, error);
    PutWhy(out, detail);
    if (error == ErrorNone)
        WriteCarried(body, healed, history, out);
}

// Reads what WriteHealing wrote: false when it does not read, or when the healing succeeded but
// its shape could not be carried back.
bool ReadHealing(const TopoDS_Shape& body, const std::string& in, int& error, Why& detail,
                 TopoDS_Shape& healed, BRepTools_History& history)
{
    TextReader reader(in, 0);
    int64_t code = 0;
    if (!reader.Get(code) || !reader.Get(detail))
        return false;
    error = static_cast<int>(code);
    return error != ErrorNone || ReadCarried(body, in, reader.At(), healed, history);
}

// The healing as a helper reads it: the body, then its faces to remove by their places in it.
std::string HealingRequest(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces)
{
    TopTools_IndexedMapOfShape bodyFaces;
    TopExp::MapShapes(body, TopAbs_FACE, bodyFaces);
    std::string request;
    PutShape(request, body);
    PutInt(request, static_cast<int64_t>(faces.size()));
    for (const TopoDS_Shape& face : faces)
        PutInt(request, bodyFaces.FindIndex(face));
    return request;
}

}  // namespace

bool ServeHealing(const std::string& request, std::string& product)
{
    TextReader reader(request, 0);
    TopoDS_Shape body;
    int64_t count = 0;
    if (!reader.Get(body) || !reader.Get(count))
        return false;
    TopTools_IndexedMapOfShape bodyFaces;
    TopExp::MapShapes(body, TopAbs_FACE, bodyFaces);
    if (count < 0 || count > bodyFaces.Extent())
        return false;
    std::vector<TopoDS_Shape> faces(static_cast<size_t>(count));
    for (TopoDS_Shape& face : faces) {
        if (!reader.Get(bodyFaces, face))
            return false;
    }
    WriteHealing(body, faces, product);
    return true;
}

int RemoveFacesByHealing(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                         TopoDS_Shape& healed, BRepTools_History& history, Why& detail,
                         double seconds)
{
    // The healing's own Booleans take no range, and the library answers a stop only between
    // them: one may run on long past a limit (one of a 144-face part's ran 4 s unasked), and
    // beside a general surface an intersection among them may not end at all. Inside a call a
    // healing beside a general surface is made apart, in a helper process (StepsApart.h), and so
    // is a one-shot's healing (one with no seconds of its own; a test waiting for one of its steps
    // to fail has it made here) and a drag's healing of a large body; there it is stopped at its
    // limit; what it made there is carried back (CarriedShape.h), so that it is not made twice,
    // and only a healing whose shape cannot be carried back, or one no helper could be started
    // for, is made here. A healing that fails apart fails here too (the library is
    // deterministic): it is refused with the reason it gave there. Any other healing is stopped
    // through its range.
    if (CallRunning() && (StallingStepsApart() || NearGeneralSurfaces(body, faces) ||
                          (seconds > 0.0 && CountOf(body, TopAbs_FACE) >= kFacesHealedApart) ||
                          (seconds <= 0.0 && !EmptyShapeAwaited() && !RaiseAwaited()))) {
        const double callLeft = SecondsLeftFor(body);
        const bool ownEndsFirst = seconds > 0.0 && seconds < callLeft;
        std::string product;
        // The helper is stopped at the healing's seconds: it keeps no limit of its own.
        const Trial trial = RunApart(ownEndsFirst ? seconds : callLeft, StepApart::Healing,
                                     HealingRequest(body, faces), product);
        if (trial == Trial::PastLimit) {
            if (ownEndsFirst)
                return PastItsSeconds(seconds, detail);
            StopCall();
            detail = Reason::ReasonHealingPastLimit;
            return ErrorAlgorithmFailed;
        }
        if (trial == Trial::Faulted) {
            detail = Reason::ReasonHealingFaulted;
            return ErrorAlgorithmFailed;
        }
        if (trial == Trial::Ended && !product.empty()) {
            int error = ErrorNone;
            Why why;
            TopoDS_Shape made;
            BRepTools_History madeHistory;
            if (ReadHealing(body, product, error, why, made, madeHistory)) {
                if (error != ErrorNone) {
                    detail = why;
                    return error;
                }
                // The shape carried back is the healing's shape handed back here.
                if (!Made(made)) {
                    detail = Reason::ReasonFacesNotRemoved;
                    return ErrorAlgorithmFailed;
                }
                healed = made;
                history = madeHistory;
                return ErrorNone;
            }
            DebugReportNote(Reason::ReasonHealingNotCarriedBack);
        }
    }
    return HealHere(body, faces, healed, history, detail, seconds);
}

int RemoveFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                TopoDS_Shape& shape, BRepTools_History& history, Why& detail, bool mayBeLocal,
                bool* local, const std::function<int(Why&)>& refusesHealing,
                const BlendSurroundings& around)
{
    KnownRemovals& known = RemovalsKnown();
    const KnownRemovals::Removal* made = known.Find(body, faces, mayBeLocal);
    if (made != nullptr && !made->refused) {
        shape = made->shape;
        history = made->history;
        if (local != nullptr)
            *local = made->local;
        return ErrorNone;
    }
    Why why;
    std::vector<bool> keptBack;
    const LocalRemoval outcome =
        mayBeLocal ? RemoveBlendLocallyNoted(body, faces, shape, history, why, around, &keptBack)
                   : LocalRemoval::NotLocal;
    if (local != nullptr)
        *local = outcome == LocalRemoval::Done;
    if (outcome == LocalRemoval::Failed) {
        detail = Why(Reason::ReasonBlendNotTakenOff).Because(why);
        return ErrorAlgorithmFailed;
    }
    if (outcome == LocalRemoval::NotLocal &&
        (ClosesAFaceToChange(why) || CutsAFaceThatStays(why))) {
        detail = why;
        return ErrorTopologyChangeNeeded;
    }
    if (outcome != LocalRemoval::Done && refusesHealing) {
        if (const int refused = refusesHealing(detail))
            return refused;
    }
    // A healing refused before is refused where it was made: after the local path declined and
    // the caller's own refusal, each of which declines again.
    if (made != nullptr) {
        detail = Reason::ReasonFaceNotHealedOver;
        return ErrorUnsupported;
    }
    // A healing bound to leave a blend in place is refused as the healing would refuse it, without
    // the Booleans over the whole body it would make first; it is kept as such a refusal.
    if (outcome != LocalRemoval::Done &&
        HealingLeavesABlend(around.faces.IsNull() ? body : around.faces, faces)) {
        detail = Reason::ReasonFaceNotHealedOver;
        known.Keep(body, {faces, mayBeLocal, true, false, TopoDS_Shape(), BRepTools_History()});
        return ErrorUnsupported;
    }
    // Groups apart that the local path declined together for what lies near their rooms (one's
    // room coming near another's blend) may come off in turn, each on the body the others left,
    // where the rooms are measured against what is there then; only when every group comes off
    // so is the healing left out. What the removal of them all found keeping each group back spares
    // the tries bound to decline again.
    if (outcome == LocalRemoval::NotLocal && mayBeLocal && DeclinedForRoom(why)) {
        Why inTurn;
        if (RemoveBlendGroupsInTurn(body, faces, shape, history, keptBack, &inTurn) ==
            LocalRemoval::Done) {
            if (local != nullptr)
                *local = true;
            known.Keep(body, {faces, mayBeLocal, false, true, shape, history});
            return ErrorNone;
        }
        if (!inTurn.empty())
            NoteNotLocal(faces, inTurn);
    }
    int error = ErrorNone;
    if (outcome != LocalRemoval::Done)
        error = RemoveFacesByHealing(body, faces, shape, history, detail,
                                     LimitForHealingBesideBlends(CountOf(body, TopAbs_FACE)));
    const bool leftAFace =
        error == ErrorUnsupported && detail.reason == Reason::ReasonFaceNotHealedOver;
    if (error == ErrorNone || leftAFace)
        known.Keep(body,
                   {faces, mayBeLocal, leftAFace, outcome == LocalRemoval::Done,
                    leftAFace ? TopoDS_Shape() : shape, leftAFace ? BRepTools_History() : history});
    return error;
}

int RemoveFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                TopoDS_Shape& shape, BRepTools_History& history, std::string& detail,
                bool mayBeLocal, bool* local,
                const std::function<int(std::string&)>& refusesHealing,
                const BlendSurroundings& around)
{
    Why why;
    std::function<int(Why&)> refuses;
    if (refusesHealing) {
        refuses = [&refusesHealing](Why& refused) {
            std::string text;
            const int error = refusesHealing(text);
            refused = Why::FromText(text);
            return error;
        };
    }
    const int error =
        RemoveFaces(body, faces, shape, history, why, mayBeLocal, local, refuses, around);
    detail = why.Text();
    return error;
}

Result DeleteFaces(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces)
{
    const KeptMarks marks(body);
    Why detail;
    if (!AllFacesOfBody(body, faces, detail))
        return Result::Failure(ErrorBadArgument, detail);
    return GuardOperation([&]() -> Result {
        // A feature closed off by hole loops comes out locally, and so does a blend whose
        // supports can be grown to meet; anything else, or a local result that fails its
        // checks, is healed over by the neighbours as before.
        TopoDS_Shape shape;
        BRepTools_History removal;
        Why notLocal;
        const LocalRemoval outcome = RemoveBlendLocallyNoted(body, faces, shape, removal, notLocal);
        if (outcome == LocalRemoval::Failed)
            return Result::Failure(ErrorAlgorithmFailed,
                                   Why(Reason::ReasonBlendNotTakenOff).Because(notLocal));
        if (outcome == LocalRemoval::Done) {
            Result result;
            result.history = RecordLocalHistory(body, shape, removal);
            result.ok = true;
            result.shape = shape;
            return result;
        }
        LocalDelete local;
        if (RemoveFacesLocally(body, faces, local)) {
            Result result = FinishLocalDelete(body, local);
            if (result.ok)
                return result;
        }
        TopoDS_Shape healed;
        BRepTools_History history;
        Why why;
        const int error = RemoveFacesByHealing(body, faces, healed, history, why);
        if (error != ErrorNone)
            return Result::Failure(error, why);
        // The healing hands back as modified faces it passed through without changing them,
        // on edges it made anew; telling so by measuring their areas costs an integration
        // apiece on a spline surface, more than the healing took.
        return FinishOperation(
            body, healed, history, [](const TopoDS_Face& source, const TopoDS_Face& product) {
                return RebuiltAsItWas(source, product) || IsSameGeometry(source, product);
            });
    });
}

}  // namespace hxr::engine

namespace hxr::test {

int HealingsMadeHere() { return hxr::engine::HealingsRunHere(); }

}  // namespace hxr::test
