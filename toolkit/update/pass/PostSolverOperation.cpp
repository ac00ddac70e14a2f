// Applying a full solution to the model: what moved in the dimension system is read once, face
// by face, and written body by body into the kernel, then the features, Instances, sections and
// face patterns follow.
#include "update/pass/UpdateManager.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/objects/SolutionChangeData.h"
#include "core/objects/TagManager.h"
#include "core/support/AlgorithmSwitches.h"
#include "core/support/Timer.h"
#include "model/features/Feature.h"
#include "model/features/InteractionFeatures.h"
#include "model/patterns/FacePattern.h"
#include "model/patterns/Section.h"
#include "model/references/Reference.h"
#include "model/transaction/MappingData.h"
#include "model/transaction/Model.h"
#include "solver/Solver.h"
#include "solver/features/SolverFeature.h"
#include "solver/groups/PatternStar.h"
#include "solver/groups/RigidGroup.h"
#include "solver/operations/SolverOperation.h"
#include "update/pass/ReblendedFaces.h"
#include "update/pass/UpdateTimes.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace QEL {

namespace {

// Tolerance for the face-pattern write-back: a pattern that may not change its spacing accepts the
// solved spacing only when it differs from the present spacing by less than 1e-8. For example,
// 10.0 against 10.000000005 differs by 5e-9 and passes, while 10.0 against 10.00000002 fails the
// write-back.
constexpr double s_linearTolerance = 1e-8;

// The dimension system's change of a node; the kind is 0 for a node not in the system.
ChangeRecord ReadChange(Solver* solver, g_node* node, bool bothValues, Geometry* geometry)
{
    ChangeRecord record;
    record.geometry = geometry;
    // A null node returns at once, keeping only the geometry, so the dimension system is never
    // asked about it.
    if (!node)
        return record;
    // The second value change is asked for only when bothValues is set. Face and bare-geometry
    // records ask for both, while feature nodes and the simple-feature placement ask for one.
    record.change.m_mask = solver->GetDimensionSystem()->transform(
        node, record.change.m_transform, &record.change.m_firstValueChange,
        bothValues ? &record.change.m_secondValueChange : nullptr);
    return record;
}

// A circular pattern's occurrences turn about its axis. The solve leaves each occurrence's pose
// within its tolerance of that turn, its axis tilted by as much, so every occurrence face takes
// instead the change of its face in the first occurrence holding it, its tilt taken out, carried
// by the pattern's exact turn as it stood and as solved.
void TurnOccurrencesExactly(Interaction* interaction, Solver* solver, BodyChangeMap& bodyChanges)
{
    // Only circular patterns that the solver holds a star for take part. Rectangular and
    // user-defined patterns keep their solved face changes as they are.
    std::vector<std::pair<FacePattern*, FacePatternStar*>> circles;
    for (FacePattern* pattern : interaction->GetFacePatterns())
        if (FacePatternStar* star = solver->GetFacePatternStar(pattern))
            if (dynamic_cast<CircularFacePattern*>(pattern))
                circles.emplace_back(pattern, star);
    if (circles.empty())
        return;
    // This copy keeps every base face's change as solved. The loop below overwrites records in
    // bodyChanges, so without the copy a base face read after its own correction would feed a
    // corrected change into later occurrences.
    const BodyChangeMap solved = bodyChanges;
    // Gives the default Xform for a face whose body or face has no record, or whose record is not
    // rigid, so such a base face counts as unmoved.
    const auto solvedChange = [&solved](int face) {
        const auto body = solved.find(GetOwningBody(face));
        if (body == solved.end())
            return Xform();
        const auto found = body->second.find(face);
        if (found == body->second.end() || !(found->second.Kind() & ZMR3_CHANGE_RIGID))
            return Xform();
        return Xform(found->second.change.m_transform);
    };
    for (const auto& circle : circles) {
        FacePattern* pattern = circle.first;
        for (int index = 0; index < pattern->GetOccurrenceCount(); ++index) {
            std::vector<Reference*> references;
            pattern->GetOccurrenceReferences(index, references);
            for (Reference* reference : references) {
                const int face = reference->GetEntityTag();
                const auto body = bodyChanges.find(GetOwningBody(face));
                if (body == bodyChanges.end())
                    continue;
                const auto record = body->second.find(face);
                // Only faces already carrying a rigid change are corrected. Faces with no record,
                // or with a non-rigid one, are left to the solved result.
                if (record == body->second.end() || !(record->second.Kind() & ZMR3_CHANGE_RIGID))
                    continue;
                int position = -1;
                std::vector<Reference*> corresponding;
                // The corresponding references are laid out by occurrence, so the first non-null
                // entry found below is the first occurrence that holds a counterpart of this face.
                pattern->GetCorrespondingReferences(face, &position, corresponding, true);
                int base = 0;
                while (base < static_cast<int>(corresponding.size()) && !corresponding[base])
                    ++base;
                Xform before, after;
                // Skipped when the base occurrence comes after this one, or when either the
                // pattern's relative transform as it stood or the star's solved one cannot be had.
                if (base > index || !pattern->GetRelativeTransform(base, index, before) ||
                    !circle.second->GetSolvedRelativeTransform(base, index, after))
                    continue;
                const int baseFace = corresponding[base]->GetEntityTag();
                // The base face's standard position gives the point about which the tilt is
                // squared out of its solved change.
                Position at;
                GetStandardGeometry(baseFace, nullptr, nullptr, &at, nullptr, nullptr, nullptr,
                                    nullptr);
                const Xform baseChange = circle.second->SquareToSolvedAxis(solvedChange(baseFace),
                                                                           Vec(at.x, at.y, at.z));
                // The result undoes the old turn from base to this occurrence, applies the base
                // face's squared change, then applies the solved turn. For turns about one axis
                // with an unmoved base, a 90 degree spacing solved as 100 at occurrence 2 gives
                // before 180 and after 200, so the face turns by 20.
                const Xform exact =
                    MultiplyXforms(after, MultiplyXforms(baseChange, before.GetInverse()));
                // Only the transform is overwritten; the record's mask and value changes stay as
                // the solve gave them.
                exact.Get4x4(record->second.change.m_transform);
            }
        }
    }
}

// Where a simple recreated feature's rigid group carried it: the recreated faces go where the
// group's Set on the feature's Instance went, not back to where the procedure found them. The
// identity for a feature without group or reference, or one that did not move.
Xform SimpleFeaturePlacement(Solver* solver, Feature* feature)
{
    Xform placement;
    SolverFeature* solverFeature = solver->FindSolverFeature(feature);
    const std::vector<Reference*>& references = feature->GetReferences();
    RigidGroup* group = solverFeature ? solverFeature->GetRigidGroup() : nullptr;
    // Needs a rigid group and a non-null first reference; otherwise the default placement is
    // returned.
    if (!group || references.empty() || !references.front())
        return placement;
    // The group's body-level Set is looked up for the first reference's Instance only; the other
    // references do not affect the placement.
    Set* set = group->GetBodyLevelSet(references.front()->GetInstance());
    // Reads a single value change and no geometry; a kind of 0 below leaves the placement as the
    // default.
    const ChangeRecord record = ReadChange(solver, set ? set->GetGNode() : nullptr, false, nullptr);
    if (record.Kind() != 0)
        placement = Xform(record.change.m_transform);
    return placement;
}

// A kernel transform made for one geometry change and deleted with it.
class KernelTransform {
public:
    // The tag comes from MakeTransformFromMatrix; ApplyGeometryTransforms treats a tag of 0 as
    // failure.
    explicit KernelTransform(const SolvedFaceChange& change)
        : m_tag(MakeTransformFromMatrix(change))
    {
    }
    // Copying is deleted so that the kernel entity is deleted only once, by the one owner.
    KernelTransform(const KernelTransform&) = delete;
    KernelTransform& operator=(const KernelTransform&) = delete;
    ~KernelTransform()
    {
        // A tag of 0 names no entity, so nothing is deleted.
        if (m_tag != 0)
            DeleteEntity(m_tag);
    }
    int Get() const { return m_tag; }

private:
    int m_tag;
};

// CallFeatureTransforms uses this to skip feature transforms with an identity rotation and a zero
// translation.
bool IsFeatureTransformIdentity(const Xform& transform)
{
    return transform.rotation.IsIdentity(false) && transform.IsTranslationZero();
}

}  // namespace

bool UpdateManager::PostSolverOperation(SolverOperation* operation)
{
    ScopedTimer scoped(2, "PostSolverOperation");
    // The apply time reads -1 while this pass runs; it is set to the measured time on every
    // return, solved or not.
    UpdateTimes::SetApply(-1.0);
    const Timer timer;
    // Empties the reblended-face list that ApplyFaceChanges appends to for each body.
    FreeReblendedFaces();
    bool ok = false;
    // Only a solved solve is applied. Otherwise nothing is changed and false is returned, but the
    // times are still reported.
    if (m_solver && m_solver->GetSolveStatus() == SolveStatusSolved) {
        const PreviewMode preview = m_interaction->GetPreviewMode();
        BodyChangeMap bodyChanges;
        ChangeRecordMap freeChanges;
        ChangeRecordMap bodyGeometryChanges;
        CollectSolvedChanges(bodyChanges, freeChanges, bodyGeometryChanges);

        // The cached data is reset before anything is applied, so data from an earlier pass never
        // survives this one.
        m_interaction->SetCachedSolutionChangeData(SolutionChangeData());
        SolutionChangeData solutionData;
        std::map<int, SolvedFaceChangeMap> faceChanges;
        // The face changes are regrouped by body, keeping only the change part of each record and
        // dropping the geometry pointer.
        for (const auto& body : bodyChanges)
            for (const auto& face : body.second)
                faceChanges[body.first][face.first] = face.second.change;
        ok = ApplyFaceChanges(m_interaction, operation, faceChanges, &solutionData);
        // In failure-only preview both geometry passes run whatever the face pass gave, so as much
        // as possible is shown. In the other modes the chain stops at the first failure.
        if (preview == PreviewModeFailureOnly) {
            // Show as much of a failed result as can be made.
            const bool freeApplied =
                ApplyGeometryTransforms(m_interaction, freeChanges, &solutionData);
            const bool bodyApplied =
                ApplyGeometryTransforms(m_interaction, bodyGeometryChanges, &solutionData);
            ok = ok && freeApplied && bodyApplied;
        } else {
            ok = ok && ApplyGeometryTransforms(m_interaction, freeChanges, &solutionData) &&
                 ApplyGeometryTransforms(m_interaction, bodyGeometryChanges, &solutionData);
        }
        // The data is kept when preview is always on, when a failed pass is previewed in
        // failure-only mode, or when solution data is switched on.
        if (preview == PreviewModeAlways || (!ok && preview == PreviewModeFailureOnly) ||
            m_interaction->GetSolutionDataMode() == SolutionDataModeOn)
            m_interaction->SetCachedSolutionChangeData(solutionData);

        // Feature procedures run only after all face and geometry changes were applied without
        // failure.
        if (ok) {
            ok = RunFeatureProcedures();
            // The feature bodies are put back only under this algorithm switch, and feature
            // callbacks run only if everything so far has succeeded.
            if (GetHXRPFBasedAlgorithm()) {
                // The feature bodies are put back even after a failed procedure.
                const bool reintegrated = ReintegrateFeatureBodies();
                ok = ok && reintegrated;
                if (ok)
                    CallFeatureTransforms();
            }
        }
        // Instances move on success, or in failure-only preview so that a failed result is still
        // shown in place.
        if (ok || preview == PreviewModeFailureOnly)
            ApplyInstanceTransforms();
        // Sections are regenerated from every collected change, even after a failure.
        RegenerateSections(bodyChanges, freeChanges, bodyGeometryChanges);
        if (ok)
            ok = WriteBackFacePatterns();
    }
    UpdateTimes::SetApply(timer.GetElapsedSeconds());
    UpdateTimes::NotifyStatus();
    return ok;
}

void UpdateManager::CollectSolvedChanges(BodyChangeMap& bodyChanges, ChangeRecordMap& freeChanges,
                                         ChangeRecordMap& bodyGeometryChanges)
{
    // Each face gets one record, the first pass to reach it giving it.
    std::set<int> recorded;
    // Moved features that are not treated as simple have their faces cut before any change is
    // read.
    for (const auto& solverFeature : m_solver->GetSolverFeatures()) {
        Feature* feature = solverFeature->GetFeature();
        if (solverFeature->GetMoved() && feature && !feature->IsTreatedAsSimple())
            feature->CutFeatureFaces(m_solver, false);
    }

    // Only geometry the solve changed has a change to record.
    std::list<Geometry*> faces;
    std::list<Geometry*> bare;
    m_solver->GetChangedGeometryEntitiesByClass(faces, bare);
    for (Geometry* geometry : faces) {
        // Geometry belonging to an Instance is left out here; Instances are moved as a whole by
        // ApplyInstanceTransforms.
        if (geometry->GetInstance())
            continue;
        const int face = geometry->GetEntity();
        ChangeRecord record = ReadChange(m_solver, geometry->GetGNode(), true, geometry);
        // A face whose node gives kind 0 is not marked as recorded, so a later pass may still give
        // it a record.
        if (record.Kind() != 0 && recorded.insert(face).second)
            bodyChanges[GetOwningBody(face)][face] = record;
    }
    // Bare geometry is not tested against the recorded set. An entity with an owning body goes to
    // the body-geometry map, and any other entity goes to the free map.
    for (Geometry* geometry : bare) {
        if (geometry->GetInstance())
            continue;
        const int entity = geometry->GetEntity();
        ChangeRecord record = ReadChange(m_solver, geometry->GetGNode(), true, nullptr);
        if (record.Kind() == 0)
            continue;
        (GetOwningBody(entity) != 0 ? bodyGeometryChanges : freeChanges)[entity] = record;
    }

    for (const auto& solverFeature : m_solver->GetSolverFeatures()) {
        Feature* feature = solverFeature->GetFeature();
        if (!feature || feature->IsTreatedAsSimple())
            continue;
        // Marking the feature makes RunFeatureProcedures run its procedure later in this pass.
        if (solverFeature->GetMoved())
            feature->SetUpdateRequired(true);
        if (!solverFeature->GetGNode())
            continue;
        const ChangeRecord record = ReadChange(m_solver, solverFeature->GetGNode(), false, nullptr);
        if (record.Kind() == 0)
            continue;
        // Every procedural face not yet recorded takes the feature node's whole change, with one
        // value change only.
        for (int entity : solverFeature->GetProceduralEntities())
            if (IsEntity(entity) && GetEntityClass(entity) == KernelClassFace &&
                recorded.insert(entity).second)
                bodyChanges[GetOwningBody(entity)][entity] = record;
    }

    for (const auto& entry : m_solver->GetRigidGroupMap()) {
        const int entity = entry.first.first;
        Instance* instance = entry.first.second;
        // Only the first group listed for an (entity, Instance) key is used.
        RigidGroup* group = entry.second.empty() ? nullptr : entry.second.front();
        if (!group || GetEntityClass(entity) == 0)
            continue;
        // Free geometry held by a group is recorded from the global Set without a kind test.
        // ApplyGeometryTransforms applies only kind-1 records, but every record can still feed the
        // section search.
        if (!instance && GetOwningBody(entity) == 0) {
            // Free geometry held only by a group is recorded even unchanged.
            Set* set = group->GetGlobalSet();
            if (set && !freeChanges.count(entity))
                freeChanges[entity] = ReadChange(m_solver, set->GetGNode(), true, nullptr);
            continue;
        }
        if (recorded.count(entity))
            continue;
        const bool datum = IsPointLineOrPlane(entity);
        const bool face = GetEntityClass(entity) == KernelClassFace;
        if (!datum && !face)
            continue;
        // A point, line or plane already given a body-geometry change by the bare pass keeps that
        // change.
        if (datum && bodyGeometryChanges.count(entity))
            continue;
        Set* set = group->GetBodyLevelSetForEnt(entity);
        if (!set)
            continue;
        ChangeRecord record = ReadChange(m_solver, set->GetGNode(), true, nullptr);
        if (record.Kind() == 0)
            continue;
        if (datum) {
            bodyGeometryChanges[entity] = record;
        } else {
            // Faces are keyed here by GetBodyOfTopology and marked as recorded; datums are not
            // added to the recorded set.
            bodyChanges[GetBodyOfTopology(entity)][entity] = record;
            recorded.insert(entity);
        }
    }
    // Runs last, so that it sees every face record from all passes.
    TurnOccurrencesExactly(m_interaction, m_solver, bodyChanges);
}

bool UpdateManager::ApplyFaceChanges(Interaction* interaction, SolverOperation* operation,
                                     const std::map<int, SolvedFaceChangeMap>& changes,
                                     SolutionChangeData* solutionData)
{
    const PreviewMode preview = interaction->GetPreviewMode();
    // Changes are recorded into the solution data whenever preview is not off or solution data
    // mode is on.
    const bool record =
        preview != PreviewModeOff || interaction->GetSolutionDataMode() == SolutionDataModeOn;
    const int stepFaceType = GetStepFaceTypeForOperation(operation);
    std::set<int> bodies;
    // The operation's affected bodies are visited even when they have no solved change, so
    // AddOwnFaceChanges still runs for them.
    if (operation)
        operation->GetAffectedBodies(bodies);
    for (const auto& body : changes)
        bodies.insert(body.first);
    // Key 0 stands for faces with no owning body and is never applied as a body.
    bodies.erase(0);
    bool ok = true;
    for (int body : bodies) {
        // After a failure, only failure-only preview goes on to the remaining bodies.
        if (!ok && preview != PreviewModeFailureOnly)
            break;
        const auto found = changes.find(body);
        // A body with no solved changes gets an empty map.
        const SolvedFaceChangeMap bodyChanges =
            found != changes.end() ? found->second : SolvedFaceChangeMap();
        // A new builder is made for each body, so each body is applied separately with its own set
        // of changes.
        FaceChangeBuilder builder(interaction, record, solutionData, &m_reblendChains,
                                  &m_shellClusters, stepFaceType);
        // What the operation changes itself goes first, then the solved changes by rule.
        if (operation)
            operation->AddOwnFaceChanges(builder, body, bodyChanges);
        ok = builder.AddSolverChanges(bodyChanges);
        // A body whose solved changes could not be added is not applied.
        if (!ok)
            continue;
        // In always-on preview nothing is written to the kernel, so the error is 0.
        const int error = preview == PreviewModeAlways ? 0 : builder.Apply(nullptr);
        // Reblended faces are collected from every applied body, including in always-on preview.
        std::vector<int>* reblended = ReblendedFaceList();
        reblended->insert(reblended->end(), builder.GetReblendedFaces().begin(),
                          builder.GetReblendedFaces().end());
        // A failed kernel change ends the walk whatever the preview mode.
        if (error != 0)
            return false;
    }
    return ok;
}

bool UpdateManager::ApplyGeometryTransforms(Interaction* interaction,
                                            const ChangeRecordMap& changes,
                                            SolutionChangeData* solutionData)
{
    const PreviewMode preview = interaction->GetPreviewMode();
    const bool record =
        preview != PreviewModeOff || interaction->GetSolutionDataMode() == SolutionDataModeOn;
    for (const auto& entry : changes) {
        // Only records of kind 1 are applied; records of any other kind are skipped.
        if (entry.second.Kind() != 1)
            continue;
        if (preview != PreviewModeAlways) {
            // The kernel transform lives for one entry and is deleted when the iteration ends.
            const KernelTransform transform(entry.second.change);
            // A failure returns at once and leaves the remaining entries unapplied and unrecorded.
            if (transform.Get() == 0)
                return false;
            int result = 0;
            unsigned char transformed = 0;
            if (Model::GeomTransformInPlace(interaction, entry.first, transform.Get(), &result,
                                            &transformed, true, nullptr) != 0)
                return false;
        }
        // Recording happens in always-on preview too, where the kernel is not touched.
        if (record && solutionData)
            solutionData->SetEntityTransform(entry.first, Xform(entry.second.change.m_transform));
    }
    return true;
}

void UpdateManager::ApplyInstanceTransforms()
{
    for (Instance* instance : m_interaction->GetInstances()) {
        RTNode* node = m_solver->GetRTNode(instance);
        if (!node)
            continue;
        bool moved = false;
        double matrix[4][4];
        // The Instance's transform is set only when the node reports its change and says it moved.
        if (node->GetZMRChange(moved, matrix, nullptr, nullptr) && moved)
            instance->SetXform(Xform(matrix));
    }
}

bool UpdateManager::RunFeatureProcedures()
{
    for (Feature* feature : m_interaction->GetFeatures()) {
        // Features run in the interaction's order. The first procedure that fails returns false,
        // leaving its update flag set and the later features not run.
        if (!feature->IsTreatedAsSimple()) {
            if (!feature->GetUpdateRequired())
                continue;
            ProcedureRunContext context;
            context.solver = m_solver;
            if (feature->RunProcedure(context) != 0)
                return false;
            feature->SetUpdateRequired(false);
        } else if (feature->GetFeatureType() != FeatureTypeSimple) {
            const int tracked = feature->TrackProcedureToolFaces();
            m_solver->UpdateGeometriesWithAltTopols(feature->GetProcedureMapData(), false);
            const Xform transform = SimpleFeaturePlacement(m_solver, feature);
            if (feature->ApplyProcedureToModel(tracked, transform) != 0)
                return false;
            m_solver->UpdateGeometriesWithAltTopols(feature->GetProcedureMapData(), false);
        }
    }
    return true;
}

bool UpdateManager::ReintegrateFeatureBodies()
{
    // Each tool body is copied and reintegrated with the solver's transform for its feature. The
    // first result that is not ResultTypeOk ends the walk with false.
    for (const auto& entry : m_featureToolBodies) {
        const int body = CopyFeatureToolBody(entry.first);
        Xform transform;
        m_solver->GetFeatureTransform(entry.first, transform);
        if (Reintegrate(*m_interaction, entry.first, body, transform, entry.second.mappingData) !=
            ResultTypeOk)
            return false;
    }
    return true;
}

void UpdateManager::CallFeatureTransforms()
{
    const FeatureTransformCallback callback = m_interaction->GetFeatureTransformCallback();
    // A copy: the application's callback may reach the Solver through the API.
    const std::map<int, RigidGroup*> groups = m_solver->GetFeatureRigidGroups();
    for (const auto& entry : groups) {
        Xform transform;
        m_solver->GetFeatureTransform(entry.first, transform);
        if (!callback || IsFeatureTransformIdentity(transform))
            continue;
        double matrix[4][4];
        transform.Get4x4(matrix);
        ResultType ignored = ResultTypeOk;
        // The callback's result is not read.
        callback(m_interaction->GetTag(), entry.first, matrix, ignored);
    }
}

int UpdateManager::CopyFeatureToolBody(int feature)
{
    const auto found = m_featureToolBodies.find(feature);
    // A feature with no stored tool body gives 0.
    if (found == m_featureToolBodies.end())
        return 0;
    const int toolBody = found->second.toolBody;
    std::set<int> faces;
    GetBodyFaces(toolBody, faces);
    const int definition = GetFeatureAttDefTag();
    // Each face stores its own tag as an attribute. The copy's faces then carry the tag of the
    // face they came from, which lets them be matched in the mapping below.
    for (int face : faces) {
        AttachIntAttribute(face, definition, face);
    }
    const int copy = CopyEntity(toolBody);
    TagManager* tags = m_interaction->GetTagManager();
    MappingData* mapping = tags ? tags->FindMappingDataFromTag(found->second.mappingData) : nullptr;
    if (copy != 0 && mapping) {
        std::set<int> copied;
        GetBodyFaces(copy, copied);
        const int count = mapping->GetEntryCount();
        for (int face : copied) {
            const int original = GetFeatureAttributeTag(face);
            for (int i = 0; i < count; ++i) {
                int oldTag = 0;
                int newTag = 0;
                mapping->GetEntry(i, &oldTag, &newTag);
                // An entry whose new tag is the original face is re-pointed to that face's copy,
                // keeping its old tag.
                if (newTag == original) {
                    mapping->RemoveEntry(i);
                    mapping->AddEntry(oldTag, face);
                }
            }
        }
    }
    // The tag attributes are removed from the copy once the mapping is re-pointed.
    if (copy != 0)
        DeleteFeatureAttributes(copy);
    return copy;
}

void UpdateManager::CollectSectionsOfBody(int body)
{
    for (Section* section : m_interaction->GetSections()) {
        std::set<Instance*, TaggedEntityPtrLessThan> cuts;
        section->GetCutInstances(cuts);
        // Keeps each section and cut Instance pair whose Instance is of the given body.
        for (Instance* cut : cuts)
            if (cut && cut->GetBodyTag() == body)
                m_sections.insert({section, cut});
    }
}

void UpdateManager::CollectSectionsOfPlane(const std::pair<int, Instance*>& key)
{
    // A key that is not a section plane adds no pairs.
    if (!Solver::IsSectionPlane(m_interaction, key))
        return;
    for (Section* section : m_interaction->GetSections()) {
        Reference* plane = section->GetSectionPlane();
        // Sections are matched by their plane's entity tag alone; for a match, every cut Instance
        // of the section is taken.
        if (!plane || plane->GetEntityTag() != key.first)
            continue;
        std::set<Instance*, TaggedEntityPtrLessThan> cuts;
        section->GetCutInstances(cuts);
        for (Instance* cut : cuts)
            m_sections.insert({section, cut});
    }
}

void UpdateManager::RegenerateSections(const BodyChangeMap& bodyChanges,
                                       const ChangeRecordMap& freeChanges,
                                       const ChangeRecordMap& bodyGeometryChanges)
{
    // The pairs are gathered anew on each pass, so sections are regenerated only for what this
    // solve changed.
    m_sections.clear();
    for (const auto& body : bodyChanges)
        CollectSectionsOfBody(body.first);
    // Every record in these two maps is read without geometry, so each key here has a null
    // Instance.
    for (const ChangeRecordMap* changes : {&freeChanges, &bodyGeometryChanges})
        for (const auto& entry : *changes)
            CollectSectionsOfPlane({entry.first, entry.second.geometry
                                                     ? entry.second.geometry->GetInstance()
                                                     : nullptr});
    for (const auto& pair : m_sections)
        pair.first->GenerateSectionGeometry(pair.second);
}

bool UpdateManager::WriteBackFacePatterns()
{
    bool ok = true;
    for (FacePattern* pattern : m_interaction->GetFacePatterns()) {
        // The first pattern that fails ends the walk with false.
        if (!ok)
            break;
        FacePatternStar* star = m_solver->GetFacePatternStar(pattern);
        if (!star)
            continue;
        const bool rigid = pattern->GetRigidOccurrences();
        if (auto* userDefined = dynamic_cast<UserDefinedFacePattern*>(pattern)) {
            for (int index = 0; ok && index < userDefined->GetOccurrenceCount(); ++index) {
                StarElement* element = star->GetStarElement(index);
                RTNode* node = element ? element->GetRTNode() : nullptr;
                bool moved = false;
                double matrix[4][4];
                // Occurrences without a node, or whose node reports no change or no movement, keep
                // their transform.
                if (!node || !node->GetZMRChange(moved, matrix, nullptr, nullptr) || !moved)
                    continue;
                // A moved occurrence is written back only in a rigid pattern; in any other pattern
                // it fails the write-back.
                if (rigid)
                    userDefined->SetOccurrenceXform(index, Xform(matrix));
                else
                    ok = false;
            }
        } else if (auto* grid = dynamic_cast<RectangularFacePattern*>(pattern)) {
            // A direction the Solver holds no spacing for keeps the spacing it has.
            const auto writeBack =
                [&](Reference* direction, bool (FacePatternStar::*solved)(double&) const,
                    double present, bool (RectangularFacePattern::*set)(double)) {
                    double spacing = 0.0;
                    // A missing direction reference or a solved spacing the star cannot give
                    // counts as success, leaving that spacing untouched.
                    if (!direction || !(star->*solved)(spacing))
                        return true;
                    // A pattern that is not rigid accepts only a solved spacing within the
                    // tolerance of its present one.
                    if (!rigid && std::fabs(present - spacing) >= s_linearTolerance)
                        return false;
                    (grid->*set)(spacing);
                    return true;
                };
            // Both directions are evaluated even when the first one fails.
            const bool x = writeBack(grid->GetXDirectionReference(), &FacePatternStar::GetXSpacing,
                                     grid->GetXSpacing(), &RectangularFacePattern::SetXSpacing);
            const bool y = writeBack(grid->GetYDirectionReference(), &FacePatternStar::GetYSpacing,
                                     grid->GetYSpacing(), &RectangularFacePattern::SetYSpacing);
            ok = x && y;
        } else if (auto* circular = dynamic_cast<CircularFacePattern*>(pattern)) {
            double spacing = 0.0;
            if (!circular->GetAxisReference() || !star->GetAxisSpacing(spacing))
                continue;
            // Only a rigid open circular pattern takes any solved spacing. A closed or non-rigid
            // pattern takes it only within the tolerance, and fails otherwise.
            if (rigid && !circular->GetIsClosed())
                circular->SetSpacing(spacing);
            else if (std::fabs(circular->GetSpacing() - spacing) < s_linearTolerance)
                circular->SetSpacing(spacing);
            else
                ok = false;
        }
    }
    return ok;
}

}  // namespace QEL
