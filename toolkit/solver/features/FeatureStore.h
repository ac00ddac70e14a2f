#pragma once
// The procedural objects of one constraint problem: one per feature added and one per
// offset-faces edit, the entities they drive, and the rigid group of each add-on feature.

#include "core/maths/Xform.h"
#include "solver/groups/GroupStore.h"

#include <map>
#include <set>
#include <vector>

namespace QEL {

class Feature;
class OffsetSurfaces;
class Solver;
class SolverFeature;
class SolverOffset;

class FeatureStore : public GroupStore {
public:
    // Geometry of model entities. Geometry of the faces an offset object drives is that
    // object's procedural geometry.
    using NodeStore::GetOrMakeGeometry;
    Geometry* GetOrMakeGeometry(const GeometryKey& key) final;
    // Only for a key without geometry: what an offset object supplies for it, else null.
    Geometry* GetOrMakeProceduralGeometry(int entity, Instance* instance);

    // Whether the entity (or, for a vertex or edge, one of its faces) is driven by a feature
    // or an offset; excludeFeatureReferences: an entity a feature uses as a reference is not.
    bool IsUsingProceduralObject(Interaction* interaction, int entity, bool requireNonSimpleFeature,
                                 bool excludeFeatureReferences);
    bool IsUsingProceduralObject(Reference* reference, bool requireNonSimpleFeature,
                                 bool excludeFeatureReferences) final;
    static bool HasNonSimpleFeatureOnEntity(Interaction* interaction, int entity);
    // Whether a feature of the interaction is built on the entity as a profile or a parent: such
    // an entity keeps its own geometry in the system.
    static bool IsFeatureProfileOrParent(Interaction* interaction, int entity);
    // One procedural object per feature of a known type with references; the entities of a
    // feature not treated as simple are then driven by it.
    void AddFeature(Feature* feature);
    // Only a feature treated as simple; others come in through the feature data.
    void AddProceduralFeature(Feature* feature);
    // Every feature, but simple recreated ones under the new procedural-feature algorithm.
    void DefineFeatureData(const std::vector<Feature*>& features);
    SolverFeature* FindSolverFeature(Feature* feature) const;
    // An offset object of the edit in the system, fixed, driving its faces and their partners.
    void AddOffsetFacesOp(OffsetSurfaces* operation);
    SolverOffset* FindSolverOffset(const OffsetSurfaces* operation) const;
    RigidGroup* MakeRigidGroup(const std::vector<Reference*>& references,
                               bool registerPatternedFaces) final;
    // The Solver a feature's procedure runs with.
    virtual Solver* GetProcedureSolver() = 0;

    // The rigid group of an add-on feature's faces, made once; false when the add-on cannot
    // list the feature's topology or the faces cannot move as one body.
    bool MakeRigidGroupForFeature(Interaction* interaction, int feature);
    // Replaces the output by the references of the feature's rigid group, made when missing;
    // without a group the output is left as it was.
    void GetFeatureReferences(Interaction* interaction, int feature,
                              std::vector<Reference*>& references);
    // How far the solve moved the rigid group of an add-on feature; the identity when the feature
    // has no group or the group did not move.
    void GetFeatureTransform(int feature, Xform& transform) const;
    // Appends the tag of every add-on feature that has its rigid group, ascending.
    void GetFeatures(std::vector<int>& features) const;

    // Each offset object regenerated, so that offset faces name live offset surfaces.
    void RegenerateOffsets();
    // False when the geometry of a procedural entity, under a rigid group, is in no Set.
    bool CheckProceduralGeometriesInSets();
    bool IsProceduralEntityOutsideSets(int entity);

    // What applying a solution reads: the procedural objects of the features and the rigid
    // group of each add-on feature.
    const std::set<SolverFeature*, NodePtrLessThan>& GetSolverFeatures() const
    {
        return m_features;
    }
    const std::map<int, RigidGroup*>& GetFeatureRigidGroups() const { return m_featureRigidGroups; }

protected:
    // Whether features drive the entity.
    bool IsProceduralFeatureEntity(int entity) const
    {
        return m_proceduralFeatureEntities.count(entity) != 0;
    }
    void DeleteProceduralObjects();

private:
    std::set<SolverOffset*, NodePtrLessThan> m_offsets;
    std::set<SolverFeature*, NodePtrLessThan> m_features;
    std::set<int> m_proceduralFeatureEntities;
    std::set<int> m_offsetFaceEntities;
    std::map<int, RigidGroup*> m_featureRigidGroups;
};

}  // namespace QEL
