// A recreate feature's procedure run: its faces are cut out into a sheet tool body, the
// application's procedure rebuilds them, and the result goes back into the main body, either
// as faces changed in place or as a sheet that replaces them. Mappings from old to new kernel
// tags carry the feature's references over.
#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Xform.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/support/AlgorithmSwitches.h"
#include "model/features/Feature.h"
#include "model/features/FeatureProcedureData.h"
#include "model/features/FeatureSolverServices.h"
#include "model/features/InteractionFeatures.h"
#include "model/references/Reference.h"
#include "model/transaction/FeatureFaceChanges.h"
#include "model/transaction/MappingData.h"
#include "model/transaction/Model.h"

#include <algorithm>
#include <set>

namespace QEL {

namespace {

// A record that pairs its sources with its products position by position gives one mapping
// entry per pair (a record of one face and its copy is the plain case).
void AddPairedRecord(MappingData* mapping, int nSources, const int* sources, int nProducts,
                     const int* products)
{
    if (nSources != nProducts)
        return;
    for (int j = 0; j < nSources; ++j)
        mapping->AddEntry(sources[j], products[j]);
}

const Xform& PlacementOf(Instance* instance)
{
    return instance ? instance->GetXform() : GetIdentityXform();
}

void WriteProfileXform(FeatureProcedureData* data, const Xform& xform)
{
    double matrix[4][4];
    xform.Get4x4(matrix);
    data->SetProfileXform(&matrix[0][0]);
}

// The record is in the procedure's hands for the scope, and no longer once it is left by any
// way, an exception from the procedure among them. The run counts as a pass of the
// interaction's: the call frame refuses a change of the model from inside the procedure.
class ProcedureRunScope {
public:
    ProcedureRunScope(Interaction* interaction, FeatureProcedureData* data)
        : m_interaction(interaction), m_data(data)
    {
        m_data->SetInRun(true);
        m_interaction->EnterUpdate();
    }
    ~ProcedureRunScope()
    {
        m_interaction->LeaveUpdate();
        m_data->SetInRun(false);
    }
    ProcedureRunScope(const ProcedureRunScope&) = delete;
    ProcedureRunScope& operator=(const ProcedureRunScope&) = delete;

private:
    Interaction* m_interaction;
    FeatureProcedureData* m_data;
};

}  // namespace

MappingData* Feature::GetOrMakeMapData(int& tagField)
{
    if (MappingData* existing = tagField != 0 ? FindMappingDataFromTag(tagField) : nullptr)
        return existing;
    Interaction* interaction = GetInteraction();
    if (!interaction)
        return nullptr;
    MappingData* made = new MappingData(interaction);
    if (made->GetTag() == 0) {
        made->Release();
        return nullptr;
    }
    tagField = made->GetTag();
    return made;
}

int Feature::RestoreMainBodyPartition(const std::vector<std::pair<int, int>>& marks)
{
    int result = 0;
    for (const auto& mark : marks) {
        if (GoToPartitionMark(mark.second) != 0)
            result = 1;
        DeletePartitionMark(mark.second);
    }
    return result;
}

int Feature::RunProcedure(const ProcedureRunContext& context)
{
    Interaction* interaction = GetInteraction();
    if (!interaction)
        return 1;
    if ((m_FeatureType != FeatureTypeSimpleRecreate &&
         m_FeatureType != FeatureTypeComplexRecreate) ||
        !m_Procedure)
        return 0;
    Dump("Procedure Start:");
    RecordModified();
    if (m_tProcedureToolBody != 0) {
        DeleteEntity(m_tProcedureToolBody);
        m_tProcedureToolBody = 0;
    }
    MappingData* procedureMapping = GetOrMakeMapData(m_ProcedureMapDataTag);
    if (!procedureMapping)
        return 1;
    procedureMapping->Clear();
    if (m_tCutToolBody == 0)
        if (const int cut = CutFeatureFaces(context.solver, context.createToolBody))
            return cut;
    if (m_tMainBody == 0 && !m_References.empty() && m_References.front())
        m_tMainBody = GetOwningBody(m_References.front()->GetEntityTag());

    FeatureProcedureData* data = GetProcedureData();
    if (!data) {
        data = new FeatureProcedureData(interaction);
        if (data->GetTag() == 0) {
            data->Release();
            return 1;
        }
        m_ProcedureDataTag = data->GetTag();
    }
    data->SetFeatureTag(GetTag());
    data->SetMainBodyTag(m_tMainBody);
    data->SetCutToolBodyTag(m_tCutToolBody);
    data->SetCutToolMappingDataTag(m_CutMapDataTag);
    data->SetProcedureMappingDataTag(m_ProcedureMapDataTag);
    data->SetFeatureProcedureType(context.createToolBody ? FeatureProcedureTypeCreateToolBody
                                                         : FeatureProcedureTypeModifySolid);
    data->SetToolPartition(interaction->GetQELPartition());
    data->SetAppData(m_ProcedureAppData);

    if (!m_References.empty() && !m_ProfileReferences.empty()) {
        if (IsTreatedAsSimple()) {
            Reference* first = m_References.front();
            Reference* profile = m_ProfileReferences.front();
            if (!first || !profile || !first->GetInstance() || !profile->GetInstance())
                return 1;
            const Xform inverse = first->GetInstance()->GetXform().GetInverse();
            WriteProfileXform(data, MultiplyXforms(profile->GetInstance()->GetXform(), inverse));
        } else {
            // Without a solve that knows the feature (an application's own edit), nothing has
            // moved the profile against the feature: the transform is the one their placements
            // give, as the solver itself would report it after a solve that moved neither.
            Xform profileXform;
            if (!context.solver ||
                !GetSolverFeatureProfileXform(context.solver, this, profileXform)) {
                Reference* first = m_References.front();
                Reference* profile = m_ProfileReferences.front();
                if (!first || !profile)
                    return 1;
                profileXform = MultiplyXforms(PlacementOf(first->GetInstance()).GetInverse(),
                                              PlacementOf(profile->GetInstance()));
            }
            WriteProfileXform(data, profileXform);
        }
    }

    std::vector<std::pair<int, int>> marks;
    if (context.createToolBody) {
        if (m_tMainBody != 0) {
            const int partition = GetEntityPartition(m_tMainBody);
            const int mark = partition != 0 ? MakePartitionMark(partition) : 0;
            if (mark == 0)
                return 1;
            marks.emplace_back(partition, mark);
        }
        if (m_FeatureType == FeatureTypeComplexRecreate)
            if (const int solved = ApplySolvedTransforms(context.solver)) {
                // The mark is this run's own: leave the partition as the run found it.
                RestoreMainBodyPartition(marks);
                return solved;
            }
    }

    {
        ProcedureRunScope running(interaction, data);
        m_Procedure(interaction->GetTag(), data->GetTag());
    }

    if (const ResultType result = data->GetResult()) {
        // A failed procedure leaves nothing of what it did to the main body behind.
        RestoreMainBodyPartition(marks);
        return result;
    }
    if (context.createToolBody) {
        m_tProcedureToolBody = data->GetProcedureToolBody();
        if (RestoreMainBodyPartition(marks) != 0)
            return 1;
        if (procedureMapping->GetEntryCount() > 0) {
            procedureMapping->Compose(GetCutMapData());
            if (context.solver && !IsTreatedAsSimple() &&
                !UpdateSolverGeometriesWithAltTopols(context.solver, procedureMapping))
                return 1;
        }
    } else {
        if (m_CutMapDataTag != 0)
            procedureMapping->Compose(GetCutMapData());
        ApplyMappingData(*interaction, procedureMapping);
        CreateReferencesForNewFaces(procedureMapping);
    }
    Dump("Procedure End:");
    return 0;
}

int Feature::CutFeatureFaces(Solver* solver, bool createToolBody)
{
    const bool addOnRoute = !(IsTreatedAsSimple() && createToolBody);
    Interaction* interaction = GetInteraction();
    if (!interaction)
        return 1;
    if (m_FeatureType != FeatureTypeSimpleRecreate && m_FeatureType != FeatureTypeComplexRecreate)
        return 0;
    if (m_tCutToolBody != 0)
        return 0;
    RecordModified();
    MappingData* cutMapping = GetOrMakeMapData(m_CutMapDataTag);
    if (!cutMapping)
        return 1;
    cutMapping->Clear();
    m_tMainBody = 0;

    std::vector<int> faces;
    for (Reference* reference : m_References) {
        const int entity = reference ? reference->GetEntityTag() : 0;
        const int entityClass = GetEntityClass(entity);
        if (entityClass == KernelClassNull)
            return 1;
        if (entityClass != KernelClassFace)
            continue;
        if (faces.empty())
            m_tMainBody = GetOwningBody(entity);
        faces.push_back(entity);
    }
    std::vector<int> dependents;
    for (Reference* reference : m_Dependents)
        if (reference)
            dependents.push_back(reference->GetEntityTag());
    if (faces.empty())
        return 0;

    const CutPairRecord pair = [cutMapping](int nSources, const int* sources, int nProducts,
                                            const int* products) {
        AddPairedRecord(cutMapping, nSources, sources, nProducts, products);
    };
    if (addOnRoute) {
        int sheet = 0;
        const int cut =
            CutFacesIntoSheet(interaction, faces, interaction->GetQELPartition(), pair, &sheet);
        m_tCutToolBody = sheet;
        if (cut != 0 || sheet == 0)
            return 1;
    } else {
        const int sheet = MakeSheetOfFaces(faces, pair);
        if (sheet == 0)
            return 1;
        m_tCutToolBody = sheet;
        if (!ChangeBodyPartition(sheet, interaction->GetQELPartition()))
            return 1;
        if (!IsTreatedAsSimple() && !DeleteFacesCapped(faces, &m_tMainBody))
            return 1;
    }
    for (int dependent : dependents)
        if (!IsLiveEntity(dependent))
            cutMapping->AddEntry(dependent, 0);
    if (!IsTreatedAsSimple() && solver && !UpdateSolverGeometriesWithAltTopols(solver, cutMapping))
        return 1;
    return 0;
}

int Feature::TrackProcedureToolFaces()
{
    const int definition = GetFeatureDevAttDef();
    std::set<int> toolFaces;
    GetBodyFaces(m_tProcedureToolBody, toolFaces);
    for (int face : toolFaces) {
        AttachIntAttribute(face, definition, face);
    }
    const int copy = CopyEntity(m_tProcedureToolBody);

    // Each entry that names a tool face is moved onto that face's copy.
    MappingData* mapping = GetProcedureMapData();
    if (mapping && copy != 0) {
        std::vector<std::pair<int, int>> entries(mapping->GetEntryCount());
        for (int i = 0; i < static_cast<int>(entries.size()); ++i)
            mapping->GetEntry(i, &entries[i].first, &entries[i].second);
        std::vector<bool> moved(entries.size(), false);
        std::set<int> copyFaces;
        GetBodyFaces(copy, copyFaces);
        for (int face : copyFaces) {
            int label = 0;
            if (!GetFirstAttributeInt(face, definition, &label))
                continue;
            for (size_t i = 0; i < entries.size(); ++i)
                if (!moved[i] && entries[i].second == label) {
                    entries[i].second = face;
                    moved[i] = true;
                }
        }
        if (std::find(moved.begin(), moved.end(), true) != moved.end()) {
            mapping->Clear();
            for (const auto& entry : entries)
                mapping->AddEntry(entry.first, entry.second);
        }
    }
    DeleteFaceAttributes(m_tProcedureToolBody, definition);
    return copy;
}

bool Feature::IsProcedureMappingOneToOne() { return IsMappingOneToOne(GetProcedureMapData()); }

int Feature::ApplyProcedureToModel(int resultBody, const Xform& transform)
{
    Interaction* interaction = GetInteraction();
    if (!interaction)
        return ResultTypeFail;
    TransformToolBody(resultBody, transform);
    std::vector<int> faces;
    for (Reference* reference : m_References)
        if (reference)
            faces.push_back(reference->GetEntityTag());
    MappingData* mapping = GetProcedureMapData();
    AddOnTracking tracking;

    if (!IsProcedureMappingOneToOne()) {
        if (ReplaceFacesWithSheetBody(interaction, faces, resultBody, tracking.Get()) != 0) {
            tracking.Free();
            return ResultTypeFail;
        }
        RetargetMappingThroughTracking(mapping, *tracking.Get());
        tracking.Free();
        ApplyMappingData(*interaction, mapping);
        CreateReferencesForNewFaces(mapping);
        return ResultTypeOk;
    }
    int result = 0;
    if (!faces.empty())
        result = ChangeFacesToMappedFaces(interaction, faces, mapping, tracking.Get());
    if (resultBody != 0)
        DeleteEntity(resultBody);
    if (result != 0) {
        tracking.Free();
        return ResultTypeFail;
    }
    // The faces keep their tags, so the interaction's references stay where they are.
    RetargetMappingThroughTracking(mapping, *tracking.Get());
    tracking.Free();
    return ResultTypeOk;
}

void Feature::CreateReferencesForNewFaces(MappingData* mapping)
{
    if (!mapping)
        return;
    std::set<int> newFaces;
    mapping->FindEntries(0, newFaces);
    if (newFaces.empty())
        return;
    Instance* instance = m_Instance;
    if (!m_References.empty())
        instance = m_References.front() ? m_References.front()->GetInstance() : nullptr;
    else if (!m_Dependents.empty())
        instance = m_Dependents.front() ? m_Dependents.front()->GetInstance() : nullptr;
    for (int face : newFaces)
        if (Reference* reference = Reference::Create(GetInteraction(), face, instance))
            AddReference(reference);
}

int Feature::ApplySolvedTransforms(Solver* solver)
{
    Interaction* interaction = GetInteraction();
    if (!solver || !interaction)
        return 1;
    if (m_FeatureType != FeatureTypeComplexRecreate)
        return 0;
    bool moved = false;
    std::map<int, std::map<int, Xform>> changes;
    double matrix[4][4];
    for (Reference* reference : m_Dependents)
        if (reference && GetSolvedReferenceTransform(solver, reference, matrix)) {
            moved = true;
            const int entity = reference->GetEntityTag();
            changes[GetOwningBody(entity)][entity] = Xform(matrix);
        }
    for (Reference* reference : m_ProfileReferences)
        if (reference && GetSolvedReferenceTransform(solver, reference, matrix))
            moved = true;
    if (moved)
        MarkSolverFeatureMoved(solver, this);
    if (!changes.empty()) {
        interaction->CreateUpdateManager();
        if (!ApplySolvedFaceTransforms(interaction, changes))
            return ResultTypeFail;
    }
    return 0;
}

int Feature::Edit(void* appData)
{
    // Nothing would be re-made: saying Ok would tell the application its feature was edited.
    if (!GetNewPFAlgorithm())
        return ResultTypeNotSupported;
    RecordModified();
    if (appData) {
        RecordModified();
        m_ProcedureAppData = appData;
    }
    // The cut and whatever the procedure did before failing are undone: a failed edit leaves
    // the main body as it found it.
    Reference* first = m_References.empty() ? nullptr : m_References.front();
    const int partition = first ? GetEntityPartition(GetOwningBody(first->GetEntityTag())) : 0;
    const int mark = partition != 0 ? MakePartitionMark(partition) : 0;
    // A feature that is not treated as simple leaves the body when it is cut, whichever route
    // cuts it: there are no faces left to change in place, so its procedure re-makes it in the
    // main body itself, as the update pass has it do.
    ProcedureRunContext context;
    context.createToolBody = IsTreatedAsSimple();
    int result = RunProcedure(context);
    if (result == 0 && context.createToolBody)
        result = ApplyProcedureToModel(TrackProcedureToolFaces(), GetIdentityXform());
    if (result != 0 && mark != 0)
        GoToPartitionMark(mark);
    if (mark != 0)
        DeletePartitionMark(mark);
    // The tool bodies are the run's own: a failed run leaves none behind either.
    PurgeReferences(m_References, false);
    PurgeReferences(m_Dependents, false);
    DeleteToolBodies();
    return result;
}

}  // namespace QEL
