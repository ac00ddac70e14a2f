// Drags of parts designed elsewhere through the exported calls: every solid of the geometry
// library's sample data, each in a kernel session of its own, its planar faces dragged one at a
// time along their normals by a hundredth of the part's smallest box side (start, first step,
// three later steps; after a mark, rolled back after), first with no relations and then with the
// relations a find over the part gives held; between the two, value edits of the walls at those
// faces (the distance to the face across the material made as the edit's one relation and
// dragged a hundredth of the smallest side thicker, its start, first value and three later
// values, judged by the library's offset of the face alike). Per part and variant the outcome
// counts (applied, each refusal, faults, roll-backs that did not give the body back, applied drags
// that put the face elsewhere, broke a relation or left a body the geometry library's check fails,
// of a part it passes) and the processor times of the first step (median and longest) and of each
// later step (median and longest). Goals: no edit past 1 s up to 350 faces; a first step within 200
// ms and a later step within 33 ms up to 350 faces; no fault. QEL_IMPORTED_PART (a part's name as
// the tests print it) narrows the run to parts whose name holds it; QEL_IMPORTED_FACES sets how
// many planar faces of a part are dragged (24), and QEL_IMPORTED_FACE narrows those to the one face
// of that tag (for a profile of one drag); QEL_IMPORTED_REASONS=1 has the add-on's debug report
// kept over each drag and each refusal counted with the reason the report's last failure gives (=2:
// printed with its part and face, and the face the report names as having stopped it);
// QEL_IMPORTED_STEPS=1 prints each drag's step times with its part and face (and an applied
// drag's volume after it); QEL_IMPORTED_SCALE scales every part about the origin by its factor
// before it is edited (a part drawn in another unit is the same part).
// Beside each drag, the geometry library's offset of that face alone by each distance the drag
// reaches from the start (the first step's, the later steps'): where it makes a valid solid at
// every one, the drag is one the geometry can follow. Per part and overall the share of those
// drags that applied, and the refusals among them by reason with how many of the part's faces the
// library's offset moved (it carries every face that meets the face smoothly, and those they meet
// so in turn) or lost (QEL_IMPORTED_LIBRARY=0: not run). QEL_IMPORTED_LIBRARY=2 also puts each
// such offset through the library's full check, which finds faces run through one another that
// its plain check passes, and counts the drags applied among those it passes; and every applied
// drag's body, on a part that passes the full check, through it too (slow: about a minute an
// offset on the largest parts).
// The parts: QEL_IMPORTED_SETS names the sets (a list of "sample", the library's sample parts, and
// "shared", the exports of other systems beside the project; or "all"; "sample" unless set), and
// QEL_IMPORTED_VARIANTS the variants of each part ("received", "splines", "turned", "large",
// "small", or "all"; "received" unless set). QEL_IMPORTED_KINDS narrows the edits to a list of
// "free", "value" and "held". Every applied edit is held to the library's check, and on a part
// of up to QEL_IMPORTED_FULL_FACES faces (350) that passes the library's full check as it came,
// to that check too: an applied edit whose body fails either or that moved the face by other
// than asked is a wrong Ok. Each part is also saved and loaded back, nothing else done, and the
// two interactions compared. At the end, per set and variant and edit kind, the outcome table
// with the wrong Oks, the times of refusals on parts up to 50 faces and the round trips that gave
// the part back; and for each kind of failure the part of fewest faces that shows it.
#include "BenchTiming.h"
#include "tests/platform/hxr/LibraryReference.h"
#include "tests/toolkit/api/edits/CorpusParts.h"
#include "tests/toolkit/api/edits/ImportedPartEdits.h"

#include "api/debug/QelDebugApi.h"
#include "core/objects/Interaction.h"

#include <benchmark/benchmark.h>
#include <brennik.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace QEL;
using QEL::testing::ImportedDrag;
using QEL::testing::ImportedPart;
using QEL::testing::KeptReport;

struct Tally {
    std::map<std::string, int> outcomes, reasons;
    int faults = 0, unrestored = 0, misplaced = 0, broken = 0, invalid = 0;
    std::vector<double> first, later;
    // Drags the library's offset of the face follows at every distance, those of them applied,
    // and the refusals among them by outcome and reason.
    int libraryValid = 0, appliedThere = 0;
    std::map<std::string, int> refusedThere;
    // Per reason of those refusals, the fewest and the most faces the library's offset moved.
    std::map<std::string, std::pair<int, int>> movedThere;
    // With the full check: the drags whose library offset also passes it, those of them applied,
    // and applied drags whose body fails it.
    int libraryWhole = 0, appliedWhole = 0, notWhole = 0;
    // Applied edits that are no Ok: the body fails a check, or the face moved other than asked.
    int wrongOk = 0;
    // The first-step times of refused edits on parts of up to 50 faces.
    std::vector<double> refusedSmall;
};

// The parts whose refusals are timed.
constexpr size_t kSmallPart = 50;

// For each kind of failure, the part of fewest faces that shows it and where.
std::map<std::string, std::pair<size_t, std::string>> s_smallest;
void Smallest(const std::string& failure, size_t faces, const std::string& where)
{
    const auto at = s_smallest.find(failure);
    if (at == s_smallest.end() || faces < at->second.first)
        s_smallest[failure] = {faces, where};
}

// Whether the comma-separated list (or "all") names the name.
bool Named(const char* list, const std::string& name)
{
    if (list == nullptr || std::string(list) == "all")
        return true;
    const std::string text = "," + std::string(list) + ",";
    return text.find("," + name + ",") != std::string::npos;
}

// Drags with no relations, value edits, drags with the found relations held: in this order, as
// the found relations stay in the interaction.
constexpr int kValue = 1, kHeld = 2, kVariants = 3;
const char* const kVariantNames[kVariants] = {"free", "value", "held"};
const char* const kVariantLabels[kVariants] = {"free", "value", "held "};

// The distances from the start each step of a drag asks for, as shares of its first step.
constexpr double kStepShares[] = {1.0, 1.5, 2.0};

// `full`: whether the library's offsets were put through its full check.
std::string Print(const Tally& tally, bool full)
{
    std::string text = QEL::testing::OutcomeTable(tally.outcomes);
    for (const auto& [reason, count] : tally.reasons)
        text += "\n    " + std::to_string(count) + " " + reason;
    if (!tally.reasons.empty())
        text += "\n   ";
    char line[200];
    const auto longest = [](const std::vector<double>& ms) {
        return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
    };
    std::snprintf(line, sizeof(line),
                  "; faults %d, unrestored %d, misplaced %d, broken %d, invalid %d; first %.1f ms "
                  "(longest %.1f), later %.2f ms (longest %.2f)",
                  tally.faults, tally.unrestored, tally.misplaced, tally.broken, tally.invalid,
                  tally.first.empty() ? 0.0 : Median(tally.first), longest(tally.first),
                  tally.later.empty() ? 0.0 : Median(tally.later), longest(tally.later));
    text += line;
    if (tally.notWhole > 0)
        text += "; applied failing the full check " + std::to_string(tally.notWhole);
    text += "; wrong Ok " + std::to_string(tally.wrongOk);
    if (!tally.refusedSmall.empty()) {
        const int over =
            static_cast<int>(std::count_if(tally.refusedSmall.begin(), tally.refusedSmall.end(),
                                           [](double ms) { return ms > 10.0; }));
        std::snprintf(line, sizeof(line),
                      "; refusals up to %zu faces %zu: median %.1f ms, longest %.1f, over 10 ms %d",
                      kSmallPart, tally.refusedSmall.size(), Median(tally.refusedSmall),
                      longest(tally.refusedSmall), over);
        text += line;
    }
    if (tally.libraryValid > 0) {
        std::snprintf(line, sizeof(line), "; library valid %d, applied there %d (%.1f%%)",
                      tally.libraryValid, tally.appliedThere,
                      100.0 * tally.appliedThere / tally.libraryValid);
        text += line;
        if (full) {
            std::snprintf(line, sizeof(line), "; passing the full check %d, applied there %d",
                          tally.libraryWhole, tally.appliedWhole);
            text += line;
            if (tally.libraryWhole > 0) {
                std::snprintf(line, sizeof(line), " (%.1f%%)",
                              100.0 * tally.appliedWhole / tally.libraryWhole);
                text += line;
            }
        }
        for (const auto& [reason, count] : tally.refusedThere) {
            text +=
                "\n    refused where the library succeeds: " + std::to_string(count) + " " + reason;
            const auto moved = tally.movedThere.find(reason);
            if (moved != tally.movedThere.end() && moved->second.first >= 0)
                text += " (its offset moving or losing " + std::to_string(moved->second.first) +
                        " to " + std::to_string(moved->second.second) + " faces)";
        }
    }
    return text;
}

// `libraryMoved`: how many faces the library's offset of the face moved (-1: not told);
// `libraryWhole`: whether its offsets also passed the library's full check.
// `faces`: the part's.
void Add(Tally& tally, const ImportedDrag& drag, const std::string& reason, bool libraryValid,
         int libraryMoved, bool libraryWhole, size_t faces)
{
    const bool applied = drag.outcome == "applied";
    tally.wrongOk += applied && (!drag.movedAsAsked || !drag.valid || !drag.whole);
    if (!applied && faces <= kSmallPart)
        tally.refusedSmall.push_back(drag.firstMs);
    if (libraryWhole) {
        ++tally.libraryWhole;
        tally.appliedWhole += drag.outcome == "applied";
    }
    tally.notWhole += !drag.whole;
    if (libraryValid) {
        ++tally.libraryValid;
        if (drag.outcome == "applied") {
            ++tally.appliedThere;
        } else {
            const std::string key = drag.outcome + (reason.empty() ? "" : ": " + reason);
            ++tally.refusedThere[key];
            const auto [at, first] =
                tally.movedThere.emplace(key, std::make_pair(libraryMoved, libraryMoved));
            if (!first)
                at->second = {std::min(at->second.first, libraryMoved),
                              std::max(at->second.second, libraryMoved)};
        }
    }
    ++tally.outcomes[drag.outcome];
    if (drag.outcome != "applied" && !reason.empty())
        ++tally.reasons[drag.outcome + ": " + reason];
    tally.faults += drag.fault;
    tally.unrestored += !drag.restored;
    tally.misplaced += !drag.movedAsAsked;
    tally.broken += !drag.relationsHeld;
    tally.invalid += !drag.valid;
    tally.first.push_back(drag.firstMs);
    tally.later.insert(tally.later.end(), drag.laterStepsMs.begin(), drag.laterStepsMs.end());
}

// Saves the interaction and loads it back, nothing else done: whether the loaded one compares
// equal, and the comparison's code when not.
std::string RoundTrip(int interaction)
{
    const std::string file = "/tmp/qel-imported-part-save-" + std::to_string(getpid()) + ".xml";
    ResultType result = ResultTypeOk;
    DebugSaveInteraction(interaction, file.c_str(), &result);
    if (result != ResultTypeOk)
        return std::string("save ") + ResultTypeToString(result);
    const int loaded = DebugLoadInteraction(file.c_str(), &result);
    std::remove(file.c_str());
    if (result != ResultTypeOk)
        return std::string("load ") + ResultTypeToString(result);
    const bool equal = DebugCompareInteractions(interaction, loaded, false, &result);
    const std::string compared = ResultTypeToString(result);
    DestroyInteraction(loaded, &result);
    return equal ? "" : "compared " + compared;
}

// One set and variant's tallies and round trips.
struct SetTally {
    Tally kinds[kVariants];
    int saved = 0, equal = 0, parts = 0, notMade = 0;
    std::map<std::string, int> differs;
};

void ImportedPartDrags(benchmark::State& state)
{
    const char* only = std::getenv("QEL_IMPORTED_PART");
    const char* most = std::getenv("QEL_IMPORTED_FACES");
    const size_t faces = most ? static_cast<size_t>(std::atoi(most)) : 24;
    const char* oneFace = std::getenv("QEL_IMPORTED_FACE");
    const char* reasons = std::getenv("QEL_IMPORTED_REASONS");
    const int explain = reasons ? std::atoi(reasons) : 0;
    const char* steps = std::getenv("QEL_IMPORTED_STEPS");
    const bool printSteps = steps && std::atoi(steps) > 0;
    const char* library = std::getenv("QEL_IMPORTED_LIBRARY");
    const bool beside = !library || std::atoi(library) != 0;
    const bool full = library && std::atoi(library) >= 2;
    const char* sets = std::getenv("QEL_IMPORTED_SETS");
    const char* variants = std::getenv("QEL_IMPORTED_VARIANTS");
    const char* kinds = std::getenv("QEL_IMPORTED_KINDS");
    const char* fullFaces = std::getenv("QEL_IMPORTED_FULL_FACES");
    const size_t fullUpTo = fullFaces ? static_cast<size_t>(std::atoi(fullFaces)) : 350;
    Interaction::SetAllowMultipleInteractions(true);
    const char* scaled = std::getenv("QEL_IMPORTED_SCALE");
    const double scale = scaled && std::atof(scaled) > 0.0 ? std::atof(scaled) : 1.0;
    for (auto _ : state) {
        Tally total[kVariants];
        std::map<std::string, SetTally> bySet;
        std::vector<std::string> order;
        s_smallest.clear();
        for (const QEL::testing::CorpusPart& corpus :
             QEL::testing::CorpusParts(sets ? sets : "sample", variants ? variants : "received")) {
            const std::string name = corpus.Name();
            if (only && name.find(only) == std::string::npos)
                continue;
            const std::string setName = corpus.set + " " + corpus.variant.name;
            if (bySet.find(setName) == bySet.end())
                order.push_back(setName);
            SetTally& set = bySet[setName];
            BQ_SESSION_start(nullptr);
            {
                ResultType result = ResultTypeOk;
                const int tag = CreateInteraction(&result);
                ImportedPart part(
                    tag, ImportedPart::Scaled(QEL::testing::LoadCorpusPart(corpus), scale));
                if (!part.body) {
                    std::printf("%s: not made\n", name.c_str());
                    ++set.notMade;
                    DestroyInteraction(tag, &result);
                    BQ_SESSION_stop();
                    continue;
                }
                ++set.parts;
                // Saved and loaded back as it came, every face referenced and nothing else done.
                const std::string differs = RoundTrip(tag);
                ++set.saved;
                set.equal += differs.empty();
                if (!differs.empty()) {
                    ++set.differs[differs];
                    Smallest("save and load not equal: " + differs, part.faces.size(), name);
                    std::printf("%s (%zu faces): saved and loaded back, %s\n", name.c_str(),
                                part.faces.size(), differs.c_str());
                }
                // Applied drags of a part the library's check passes are held to it too.
                if (hxr::reference::ValidSolid(part.body))
                    part.check = [](int body) { return hxr::reference::ValidSolid(body); };
                if ((full || part.faces.size() <= fullUpTo) &&
                    hxr::reference::PassesFullCheck(part.body))
                    part.fullCheck = [](int body) { return hxr::reference::PassesFullCheck(body); };
                std::vector<int> planes = part.PlanarFaces(faces);
                if (oneFace) {
                    const int wanted = std::atoi(oneFace);
                    const bool holds =
                        std::find(planes.begin(), planes.end(), wanted) != planes.end();
                    planes.assign(holds ? 1 : 0, wanted);
                }
                // The library's offsets of each face, on the part as it came in.
                std::map<int, bool> follows, whole;
                std::map<int, int> moves;  // faces the library's offset of the first step moved
                for (int face : planes) {
                    bool valid = beside, passes = full;
                    moves[face] = -1;
                    for (double share : kStepShares) {
                        if (!valid)
                            continue;
                        const hxr::reference::LibraryOutcome offset = hxr::reference::OffsetFace(
                            part.body, face, share * 0.01 * part.smallestSide);
                        valid = offset.valid;
                        passes = passes && valid && hxr::reference::PassesFullCheck(offset);
                        if (share == kStepShares[0])
                            moves[face] = offset.movedFaces;
                    }
                    follows[face] = valid;
                    whole[face] = passes;
                }
                Tally tally[kVariants];
                for (int variant = 0; variant < kVariants; ++variant) {
                    if (!Named(kinds, kVariantNames[variant]))
                        continue;
                    const bool held = variant == kHeld;
                    int found = 0;
                    if (held)
                        found = part.FindRelations();
                    for (int face : planes) {
                        const int opposite = variant == kValue ? part.OppositeFace(face) : 0;
                        if (variant == kValue && opposite == 0)
                            continue;
                        std::optional<KeptReport> kept;
                        if (explain)
                            kept.emplace();
                        const ImportedDrag drag =
                            variant == kValue ? part.ValueEdit(face, opposite) : part.Drag(face);
                        std::string reason;
                        if (kept) {
                            reason = kept->Stop();
                            const int stopped = kept->Face();
                            if (explain > 1 && drag.outcome != "applied")
                                std::printf(
                                    "  %s face %d %s: %s%s\n", name.c_str(), face,
                                    drag.outcome.c_str(), reason.c_str(),
                                    stopped ? (" (at face " + std::to_string(stopped) + ")").c_str()
                                            : "");
                        }
                        if (printSteps) {
                            std::printf("  %s %s face %d %s: first %.2f ms, later", name.c_str(),
                                        kVariantNames[variant], face, drag.outcome.c_str(),
                                        drag.firstMs);
                            for (double ms : drag.laterStepsMs)
                                std::printf(" %.2f", ms);
                            if (drag.outcome == "applied")
                                std::printf("; volume %.17g%s%s", drag.volume,
                                            drag.valid ? "" : " (invalid)",
                                            drag.whole ? "" : " (fails the full check)");
                            std::printf("\n");
                        }
                        const size_t count = part.faces.size();
                        Add(tally[variant], drag, reason, follows[face], moves[face], whole[face],
                            count);
                        Add(total[variant], drag, reason, follows[face], moves[face], whole[face],
                            count);
                        Add(set.kinds[variant], drag, reason, follows[face], moves[face],
                            whole[face], count);
                        // The smallest part that shows each failure, for a fixture of it.
                        const std::string kind = kVariantNames[variant];
                        const std::string where = name + " face " + std::to_string(face);
                        const bool applied = drag.outcome == "applied";
                        if (applied && !drag.movedAsAsked)
                            Smallest(kind + ": wrong Ok, moved other than asked", count, where);
                        if (applied && !drag.valid)
                            Smallest(kind + ": wrong Ok, fails the library's check", count, where);
                        if (applied && !drag.whole)
                            Smallest(kind + ": wrong Ok, fails the full check", count, where);
                        if (drag.fault)
                            Smallest(kind + ": fault", count, where);
                        if (!drag.restored)
                            Smallest(kind + ": roll-back not restoring", count, where);
                        if (!applied && follows[face])
                            Smallest(kind + ": refused where the library's offset is valid: " +
                                         drag.outcome + (reason.empty() ? "" : ": " + reason),
                                     count, where);
                        if (!applied && count <= kSmallPart && drag.firstMs > 10.0)
                            Smallest(kind + ": refusal over 10 ms", count, where);
                    }
                    std::printf("%s (%zu faces, %zu planar dragged) %s%s%s:%s\n", name.c_str(),
                                part.faces.size(), planes.size(), kVariantLabels[variant],
                                held ? std::to_string(found).c_str() : "",
                                held && !part.foundHold ? " (not holding as found)" : "",
                                Print(tally[variant], full).c_str());
                    std::fflush(stdout);
                }
                DestroyInteraction(tag, &result);
            }
            BQ_SESSION_stop();
        }
        for (const std::string& setName : order) {
            const SetTally& set = bySet[setName];
            std::printf("== %s: %d parts (%d not made); saved and loaded back equal %d of %d",
                        setName.c_str(), set.parts, set.notMade, set.equal, set.saved);
            for (const auto& [differs, count] : set.differs)
                std::printf(", %d %s", count, differs.c_str());
            std::printf("\n");
            for (int variant = 0; variant < kVariants; ++variant)
                if (Named(kinds, kVariantNames[variant]))
                    std::printf("%s %s:%s\n", setName.c_str(), kVariantNames[variant],
                                Print(set.kinds[variant], full).c_str());
        }
        for (int variant = 0; variant < kVariants; ++variant)
            if (Named(kinds, kVariantNames[variant]))
                std::printf("all %s:%s\n", kVariantNames[variant],
                            Print(total[variant], full).c_str());
        std::printf("The part of fewest faces showing each failure:\n");
        for (const auto& [failure, smallest] : s_smallest)
            std::printf("  %s: %s (%zu faces)\n", failure.c_str(), smallest.second.c_str(),
                        smallest.first);
    }
}
BENCHMARK(ImportedPartDrags)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
