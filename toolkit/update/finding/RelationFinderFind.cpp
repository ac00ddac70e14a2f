// Finding geometric relations level by level: each level offers the manager the combinations
// its options allow, filters what the manager reports by the toolkit's own rules, asks the
// application, and follows tangent chains; the entities reached become the next level's vary
// set. At the end the accepted candidates are matched with existing relations or made.
#include "update/finding/RelationFinder.h"

#include "core/journal/FindCallbackReject.h"
#include "core/journal/JournalWriter.h"
#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Tolerance.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/persist/XMLIO.h"
#include "solver/autoconstraint/YSKManager.h"
#include "update/finding/RelationCandidate.h"
#include "update/finding/RelationFinderContext.h"
#include "update/pass/UpdateManager.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace QEL {

namespace {

// Gets the manager through the interaction's update manager. It yields null when the interaction
// is null or has no update manager, and each caller treats null as failure.
YSKManager* ManagerOf(Interaction* interaction)
{
    UpdateManager* update = interaction ? interaction->GetUpdateManager() : nullptr;
    return update ? update->GetYSKManager() : nullptr;
}

// A null instance gives 0, which is the "no instance" value the accept callback expects.
int TagOf(Instance* instance) { return instance ? instance->GetTag() : 0; }

// Uses the interaction's modelling tolerance and its mutually-dependent-blends setting. When
// radius is given, it receives the blend's radius from the same call.
bool IsBlendFace(Interaction* interaction, int face, double* radius = nullptr)
{
    return IdentifyBlendFace(face, interaction->GetModellingTolerance(),
                             interaction->GetIncludeMutuallyDependentBlends(), radius);
}

// Whether a solver operation is set on the interaction: a find would end its update.
bool IsOperationSet(Interaction* interaction)
{
    return interaction->GetCurrentSolverOperation() != nullptr;
}

// Keys pair an entity with its instance, so the same entity under another instance is a different
// key.
bool IsInSet(const FinderInputKeySet& set, int entity, Instance* instance)
{
    return set.count({entity, instance}) != 0;
}

}  // namespace

// Only a candidate already marked accepted skips the callback. A candidate that reads as not
// accepted, because it was never asked or was rejected, asks again, and the new answer overwrites
// the stored one.
bool RelationFinder::Accept(RelationCandidate& candidate) const
{
    if (candidate.IsAccepted())
        return true;
    const bool accepted =
        AskAccept(candidate.GetLevel(), candidate.GetType(), candidate.GetEntity(0),
                  candidate.GetInstance(0), candidate.GetEntity(1), candidate.GetInstance(1),
                  candidate.GetEntity(2), candidate.GetInstance(2));
    candidate.SetAccepted(accepted);
    return accepted;
}

bool RelationFinder::AskAccept(int level, RelationType type, int entity1, Instance* instance1,
                               int entity2, Instance* instance2, int entity3,
                               Instance* instance3) const
{
    // Without a callback or a bound interaction, every candidate is accepted and nothing is
    // journalled.
    if (!m_acceptCallback || !m_interaction)
        return true;
    const bool accepted =
        m_acceptCallback(m_interaction->GetTag(), level, type, entity1, TagOf(instance1), entity2,
                         TagOf(instance2), entity3, TagOf(instance3));
    // A rejection is what replay must give back: it goes into the running call's record.
    if (!accepted && IsJournalOpen() && GetJournalWriter()) {
        // The fields follow the callback's arguments without the interaction tag, which the DoIO
        // call gets through m_interaction. The relation type is stored as its int value.
        FindCallbackRejectRecord record{level,   static_cast<int>(type), entity1, TagOf(instance1),
                                        entity2, TagOf(instance2),       entity3, TagOf(instance3)};
        FindCallbackRejectRecord::DoIO(record, m_interaction, *GetJournalWriter());
    }
    return accepted;
}

// Walks the whole option matrix and tells the manager, for each entry not withdrawn, whether this
// pass offers it. An entry is offered when the pass admits its relation type and its level is at
// least the context's level. For example, an entry of 2 is offered at levels 1 and 2 but not at
// level 3. It returns false when nothing is offered or there is no manager, and RunLevel then ends
// the level with Ok.
bool RelationFinder::SetOfferedOptions(RelationFinderContext& context, OptionPass pass)
{
    YSKManager* manager = ManagerOf(context.GetInteraction());
    if (!manager)
        return false;
    const int level = context.GetLevel();
    bool any = false;
    for (int relation = 0; relation < s_relationTypeCount; ++relation) {
        bool typeFits = true;
        switch (pass) {
            case OptionPass::Configure:
                // The configure pass offers every type except tangent-at-edge.
                typeFits = relation != FindRelationTypeTangentAtEdge;
                break;
            case OptionPass::TangentSymmetry:
                typeFits = relation == FindRelationTypeTangent ||
                           relation == FindRelationTypeTangentAtEdge ||
                           relation == FindRelationTypeSymmetric;
                break;
            case OptionPass::TangentAtEdge:
                typeFits = relation == FindRelationTypeTangentAtEdge;
                break;
            case OptionPass::BlendCheck:
                // The blend check leaves out both tangent types and similar, so it asks only about
                // the relations that tell a blend from a feature face.
                typeFits = relation != FindRelationTypeTangent &&
                           relation != FindRelationTypeTangentAtEdge &&
                           relation != FindRelationTypeSimilar;
                break;
            case OptionPass::Standard:
                break;
        }
        for (int from = 0; from < s_geometryTypeCount; ++from)
            for (int to = 0; to < s_geometryTypeCount; ++to) {
                const int entry = m_options[relation][from][to];
                // Withdrawn entries are never sent, so the manager keeps whatever it last held for
                // them.
                if (entry == -1)
                    continue;
                const bool offered = typeFits && entry >= level;
                manager->SetFindOption(static_cast<FindRelationType>(relation),
                                       static_cast<FindGeometryType>(from),
                                       static_cast<FindGeometryType>(to), offered);
                any = any || offered;
            }
    }
    return any;
}

int RelationFinder::RunStandardPass(RelationFinderContext& context, RelationCandidateList& list)
{
    YSKManager* manager = ManagerOf(context.GetInteraction());
    if (!manager)
        return ResultTypeFail;
    // Pass 0 marks the standard pass; RunTangentAndSymmetryPass sets pass 1 instead.
    context.GetFindOptions().SetPass(0);
    list.ForgetEntityFacts();
    // The environment is copied so that its body-level duplicates are removed only for this call.
    // The vary set, by contrast, is deduplicated in place and stays so.
    RelationFinderInputData environment = context.GetEnvironment();
    environment.RemoveBodyLevelDuplicates();
    context.GetVary().RemoveBodyLevelDuplicates();
    return manager->FindRelationships(context.GetVary().GetData(), environment.GetData(),
                                      context.GetThird().GetData(), context.GetFindOptions().Get(),
                                      context.GetLevel(), &list);
}

int RelationFinder::RunTangentAndSymmetryPass(RelationFinderContext& context,
                                              RelationCandidateList& list)
{
    YSKManager* manager = ManagerOf(context.GetInteraction());
    if (!manager)
        return ResultTypeFail;
    context.GetFindOptions().SetPass(1);
    list.ForgetEntityFacts();
    // Searches from the entities this level reached when there are any, else from the level's vary
    // set. A copy is taken so that removing duplicates leaves the context untouched.
    RelationFinderInputData from =
        context.GetNextVary().IsEmpty() ? context.GetVary() : context.GetNextVary();
    from.RemoveBodyLevelDuplicates();
    return manager->FindRelationships(from.GetData(), context.GetEnvironment().GetData(),
                                      context.GetThird().GetData(), context.GetFindOptions().Get(),
                                      context.GetLevel(), &list);
}

// For a tangent between adjacent faces, each face must have a found shell cluster with exactly one
// side and one partner; any other shape answers false. When a tangent between the two partners is
// already accepted in this level's list or among the gathered candidates, this candidate adds
// nothing.
bool RelationFinder::IsShellPartnerTangentKnown(const RelationCandidate& candidate,
                                                RelationCandidateList& level,
                                                RelationFinderContext& context) const
{
    if (!candidate.IsTangentOfAdjacentFaces())
        return false;
    int partners[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const ShellClusterMemo::Cluster& cluster =
            context.GetShellClusters().Get(candidate.GetEntity(i));
        if (!cluster.found || cluster.side.size() != 1 || cluster.partners.size() != 1)
            return false;
        partners[i] = cluster.partners.front();
    }
    // A probe used only for lookup: level 0 and no instances.
    const RelationCandidate tangent(0, RelationTypeTangent, nullptr, partners[0], nullptr,
                                    partners[1]);
    size_t position = 0;
    if (level.Find(tangent, &position) && level[position].IsAccepted())
        return true;
    return context.GetCandidates().Find(tangent, &position) &&
           context.GetCandidates()[position].IsAccepted();
}

// Non-faces are never skipped. Planes, cones and class 4011 are never skipped. Other non-cylinder
// faces are skipped exactly when they are blends. A cylinder already present in any of the given
// lists is kept. A blend cylinder is then tested by running a find from it alone.
bool RelationFinder::IsBlendToSkip(int entity, RelationCandidateList& level,
                                   RelationCandidateList* further, RelationFinderContext& context)
{
    if (!IsFace(entity))
        return false;
    const int classCode = GetGeometryClassOfTopology(entity);
    if (classCode == KernelClassPlane || classCode == KernelClassCone || classCode == 4011)
        return false;
    if (classCode != KernelClassCylinder)
        return IsBlendFace(m_interaction, entity);
    if (level.ContainsEntity(entity) || context.GetCandidates().ContainsEntity(entity) ||
        (further && further->ContainsEntity(entity)))
        return false;
    double radius = 0.0;
    if (!IsBlendFace(m_interaction, entity, &radius))
        return false;
    // When the blend-check pass offers nothing, a blend cylinder is skipped without a search.
    if (!SetOfferedOptions(context, OptionPass::BlendCheck))
        return true;
    // The face's own relations tell whether it is a blend among blends or a feature face that
    // happens to look like one.
    RelationFinderContext alone(context, false);
    alone.GetVary().AddEntry(nullptr, entity);
    RelationCandidateList found(m_interaction);
    // A failed search also skips the face.
    if (RunStandardPass(alone, found) != ResultTypeOk)
        return true;
    // Pairs within one shell are ignored. Any relation to a non-blend face shows a feature face,
    // so the cylinder is kept. A concentric cylinder whose radius differs by more than
    // s_linearTolerance keeps the face when its cluster was not found, or when its single partner
    // is a blend of another radius. For example, radius 5 against 5.0 within tolerance just
    // continues.
    for (const RelationCandidate& candidate : found.GetCandidates()) {
        if (candidate.IsShellPartnerPair(&context.GetShellClusters()))
            continue;
        const int other = candidate.GetEntity(1);
        if (!IsBlendFace(m_interaction, other))
            return false;
        double otherRadius = 0.0;
        if (candidate.GetType() != RelationTypeConcentric ||
            GetStandardGeometry(other, nullptr, nullptr, nullptr, nullptr, &otherRadius, nullptr,
                                nullptr) != KernelClassCylinder ||
            std::fabs(otherRadius - radius) <= s_linearTolerance)
            continue;
        const ShellClusterMemo::Cluster& cluster = context.GetShellClusters().Get(other);
        if (!cluster.found)
            return false;
        const std::vector<int>& partners = cluster.partners;
        double partnerRadius = 0.0;
        if (partners.size() == 1 && IsBlendFace(m_interaction, partners.front(), &partnerRadius) &&
            std::fabs(partnerRadius - radius) > s_linearTolerance)
            return false;
    }
    return true;
}

// Filters the standard pass's candidates. Each one that survives and is accepted puts its second
// and third entities into the next vary set. Each surviving candidate, accepted or not, adds its
// pair to this level's similar, parallel, concentric or co-planar set. Its return value is always
// 0.
int RelationFinder::CheckStandardCandidates(RelationFinderContext& context,
                                            RelationCandidateList& list)
{
    list.RemoveDuplicates();
    FinderInputKeySet similar, parallel, concentric, coPlanar;
    const FinderInputKeySet& fixed = context.GetFixedKeys();
    ShellClusterMemo& clusters = context.GetShellClusters();
    // Whether each entity met second is a blend to leave out, and the entities entered into the
    // next vary set: a candidate's answer depends only on its entity while this loop runs (the
    // lists it asks do not change, the third input and the next vary set only grow), so each
    // is worked out once, not once per candidate.
    std::unordered_map<int, bool> blendToSkip;
    std::unordered_set<int> entered;
    const auto enter = [&](int entity) {
        // Read in place: the next vary set grows, the third input's keys do not.
        if (entered.insert(entity).second)
            context.GetNextVary().AddEntryWithInstancesOf(entity, context.GetEnvironment(),
                                                          context.GetThird().GetKeys());
    };
    for (size_t i = 0; i < list.GetCount(); ++i) {
        // The checks below may run passes into other lists, never into this one: the
        // reference stays valid.
        RelationCandidate& candidate = list[i];
        const int entity1 = candidate.GetEntity(0), entity2 = candidate.GetEntity(1);
        Instance* instance1 = candidate.GetInstance(0);
        Instance* instance2 = candidate.GetInstance(1);
        // Skipped here: candidates already gathered at an earlier level, those whose first entity
        // is fixed, pairs within one shell, and tangents whose partner tangent is known.
        if (context.GetCandidates().Find(candidate, nullptr) ||
            IsInSet(fixed, entity1, instance1) || candidate.IsShellPartnerPair(&clusters) ||
            IsShellPartnerTangentKnown(candidate, list, context))
            continue;
        bool known = false;
        // The fallthrough makes stronger types check more sets. A co-planar candidate is dropped
        // if its second entity is in any of the four sets, concentric checks three, parallel
        // checks two, and similar checks only the similar set. For example, an entity found
        // parallel at level 1 rules out a level-2 co-planar, concentric or parallel candidate to
        // it, but not a similar one.
        switch (candidate.GetType()) {
            case RelationTypeCoPlanar:
                known = IsInSet(context.GetCoPlanarSet(), entity2, instance2);
                [[fallthrough]];
            case RelationTypeConcentric:
                known = known || IsInSet(context.GetConcentricSet(), entity2, instance2);
                [[fallthrough]];
            case RelationTypeParallel:
                known = known || IsInSet(context.GetParallelSet(), entity2, instance2);
                [[fallthrough]];
            case RelationTypeSimilar:
                known = known || IsInSet(context.GetSimilarSet(), entity2, instance2);
                break;
            default:
                break;
        }
        if (known)
            continue;
        // Memoized per second entity, because IsBlendToSkip may run a whole extra pass.
        auto skip = blendToSkip.find(entity2);
        if (skip == blendToSkip.end())
            skip =
                blendToSkip.emplace(entity2, IsBlendToSkip(entity2, list, nullptr, context)).first;
        if (skip->second) {
            // The third input's own keys are what it leaves out: each key this adds is one it
            // asked about first, and asks about no more.
            RelationFinderInputData& third = context.GetThird();
            third.AddEntryWithInstancesOf(entity2, context.GetEnvironment(), third.GetKeys());
            continue;
        }
        // Only accepted candidates extend the search. A third entity of 0 means there is none.
        if (Accept(candidate)) {
            enter(entity2);
            if (const int entity3 = candidate.GetEntity(2))
                enter(entity3);
        }
        FinderInputKeySet* collection = nullptr;
        switch (candidate.GetType()) {
            case RelationTypeSimilar:
                collection = &similar;
                break;
            case RelationTypeParallel:
                collection = &parallel;
                break;
            case RelationTypeConcentric:
                collection = &concentric;
                break;
            case RelationTypeCoPlanar:
                // Co-planar pairs are recorded only when both faces are planes.
                if (GetGeometryClassOfTopology(entity1) == KernelClassPlane &&
                    GetGeometryClassOfTopology(entity2) == KernelClassPlane)
                    collection = &coPlanar;
                break;
            default:
                break;
        }
        if (collection) {
            collection->insert({entity1, instance1});
            collection->insert({entity2, instance2});
        }
    }
    // The sets rule out weaker relations from the next level on.
    context.GetSimilarSet().insert(similar.begin(), similar.end());
    context.GetParallelSet().insert(parallel.begin(), parallel.end());
    context.GetConcentricSet().insert(concentric.begin(), concentric.end());
    context.GetCoPlanarSet().insert(coPlanar.begin(), coPlanar.end());
    return 0;
}

// Checks only the candidates from position first onward, which are the ones the tangent and
// symmetry pass appended. A candidate is dropped only when both its ends are fixed, and its
// entities never enter the next vary set.
int RelationFinder::CheckTangentCandidates(RelationFinderContext& context,
                                           RelationCandidateList& list, size_t first)
{
    list.RemoveDuplicates();
    const FinderInputKeySet& fixed = context.GetFixedKeys();
    ShellClusterMemo& clusters = context.GetShellClusters();
    for (size_t i = first; i < list.GetCount(); ++i) {
        RelationCandidate& candidate = list[i];
        if (context.GetCandidates().Find(candidate, nullptr))
            continue;
        if (IsInSet(fixed, candidate.GetEntity(0), candidate.GetInstance(0)) &&
            IsInSet(fixed, candidate.GetEntity(1), candidate.GetInstance(1)))
            continue;
        if (!candidate.IsShellPartnerPair(&clusters) &&
            !IsShellPartnerTangentKnown(candidate, list, context))
            Accept(candidate);
    }
    return 0;
}

// One level: offer the options, run the standard pass, filter it, then follow tangent chains. When
// nothing is offered it returns Ok and leaves the next vary set as it was, so the caller's loop
// ends.
int RelationFinder::RunLevel(bool configureMode, RelationFinderContext& context)
{
    if (!SetOfferedOptions(context, configureMode ? OptionPass::Configure : OptionPass::Standard))
        return ResultTypeOk;
    // The shell clusters are cleared for each level.
    context.GetShellClusters().Clear();
    RelationCandidateList level(m_interaction);
    int result = RunStandardPass(context, level);
    if (result == ResultTypeOk) {
        // The vary entries join the third input, leaving out the fixed keys.
        const FinderInputKeySet fixed = context.GetFixedKeys();
        context.GetThird().AddEntriesOf(context.GetVary(), fixed);
        CheckStandardCandidates(context, level);
        FollowTangentChains(context, level);
    }
    // The extra tangent and symmetry pass runs only in the exported find, and only when this level
    // reached more than one entry.
    if (!context.GetConfigureManager() && result == ResultTypeOk &&
        context.GetNextVary().GetData().size() > 1) {
        const size_t before = level.GetCount();
        const bool offered = SetOfferedOptions(context, OptionPass::TangentSymmetry);
        if (offered)
            result = RunTangentAndSymmetryPass(context, level);
        if (result == ResultTypeOk && level.GetCount() > before)
            CheckTangentCandidates(context, level, before);
    }
    // The level's candidates are merged even when a pass failed.
    context.GetCandidates().Merge(level);
    return result;
}

// Record comes before ForgetFoundLevels, so clearing the levels is rolled back with the
// interaction.
ResultType RelationFinder::FindGeometricRelations(RelationFinderInputData* vary,
                                                  RelationFinderInputData* environment)
{
    if (!m_interaction)
        return ResultTypeFail;
    if (IsOperationSet(m_interaction))
        return ResultTypeDragActive;
    Record();
    ForgetFoundLevels();

    m_interaction->CreateUpdateManager();
    UpdateManager* update = m_interaction->GetUpdateManager();
    if (!update)
        return ResultTypeFail;
    // The update manager is cleared before the find and on every path that returns after this
    // point.
    update->Clear();
    update->EnsureSolverCreated();
    YSKManager* manager = update->GetYSKManager();
    if (!update->GetSolver() || !manager || !manager->HasManager()) {
        update->Clear();
        return ResultTypeFail;
    }

    RelationFinderContext context(m_interaction, nullptr);
    context.SetFindOptions(FindOptionsData(m_symmetryPlanes, m_coPlaxisReferences,
                                           m_symmetryMatchExact, m_similarMatchAxes));
    if (vary)
        context.GetVary() = *vary;
    if (environment)
        context.GetEnvironment() = *environment;
    // The environment array is built only when the vary array was generated.
    if (context.GetVary().GenerateInitialYSKVaryArray() == ResultTypeOk)
        context.GetEnvironment().GenerateInitialYSKEnvironmentArray(nullptr);

    ResultType result = ResultTypeOk;
    context.SetLevel(1);
    // Levels count up from 1, and the entities each level reaches become the next level's vary
    // set. For example, if level 1 reaches faces A and B, level 2 varies A and B. If level 2
    // reaches nothing, the loop stops after level 2. A failing level stops the loop with its
    // result.
    for (;;) {
        context.GetNextVary().ClearData();
        const int levelResult = RunLevel(false, context);
        if (levelResult != ResultTypeOk) {
            result = static_cast<ResultType>(levelResult);
            break;
        }
        context.GetVary() = context.GetNextVary();
        if (context.GetNextVary().IsEmpty())
            break;
        context.SetLevel(context.GetLevel() + 1);
    }
    // Relations are made or matched only when the create flag is set, and only after all levels
    // succeeded.
    if (result == ResultTypeOk && m_createRelations)
        result = context.GetCandidates().CreateRelations(nullptr);
    update->Clear();
    return result;
}

// Runs a single level from the seeds, with the environment built against the vary set. On success
// it makes or matches the gathered candidates into relations.
bool RelationFinder::FindForConfigureLevel(int level, bool configureMode,
                                           std::vector<std::pair<int, Instance*>>& seeds,
                                           RelationFinderContext& context,
                                           std::vector<Relation*>& relations,
                                           std::vector<int>& entities)
{
    context.GetVary().ClearData();
    context.GetEnvironment().ClearData();
    if (context.GetVary().GenerateInitialYSKVaryArray(seeds) == ResultTypeOk)
        context.GetEnvironment().GenerateInitialYSKEnvironmentArray(&context.GetVary());
    context.SetLevel(level);
    context.GetNextVary().ClearData();
    context.GetReachedEntities().clear();
    const int result = RunLevel(configureMode, context);
    if (result == ResultTypeOk)
        context.GetCandidates().CreateRelations(&relations);
    // Reached entities are appended once each, even across calls, and are also recorded as seen in
    // the context.
    for (int entity : context.GetReachedEntities()) {
        if (std::find(entities.begin(), entities.end(), entity) != entities.end())
            continue;
        entities.push_back(entity);
        context.GetEntitiesSeen().insert(entity);
    }
    return result == ResultTypeOk;
}

// Runs only the tangent and symmetry pass from the seeds, with an empty environment. The gathered
// candidates are still turned into relations when that pass offers nothing.
bool RelationFinder::FindTangentsAndSymmetriesForConfigure(
    int level, std::vector<std::pair<int, Instance*>>& seeds, RelationFinderContext& context,
    std::vector<Relation*>& relations)
{
    context.GetVary().ClearData();
    context.GetEnvironment().ClearData();
    context.GetNextVary().ClearData();
    context.GetVary().GenerateInitialYSKVaryArray(seeds);
    context.SetLevel(level);
    context.GetShellClusters().Clear();
    if (SetOfferedOptions(context, OptionPass::TangentSymmetry)) {
        RelationCandidateList found(m_interaction);
        const int result = RunTangentAndSymmetryPass(context, found);
        if (result == ResultTypeOk && found.GetCount() > 0)
            CheckTangentCandidates(context, found, 0);
        context.GetCandidates().Merge(found);
        if (result != ResultTypeOk)
            return false;
    }
    return context.GetCandidates().CreateRelations(&relations) == ResultTypeOk;
}

// Finds from empty input sets, ignores the find's result, and returns how many relations are
// marked found.
int RelationFinder::TestFindGeometricRelations()
{
    RelationFinderInputData vary(m_interaction), environment(m_interaction);
    FindGeometricRelations(&vary, &environment);
    return static_cast<int>(GetFoundRelations().size());
}

}  // namespace QEL
