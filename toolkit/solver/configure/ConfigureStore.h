#pragma once
// What a configure found, turned into solver objects: each record once, then the pending bonds
// handed to the auto-constraint manager. Beside it the bonds of reblends, topological sets,
// sections, thin walls, tipping points and the blend chains of a blend-radius edit.

#include "solver/features/FeatureStore.h"

#include <vector>

namespace QEL {

class ConfigureFoundDataArray;
class ReblendData;
class Relation;
class Section;
struct SectionClusterData;
class ShellClusterData;
class TippingPointData;
class VirtualVertex;
class YSKManager;

class ConfigureStore : public FeatureStore {
public:
    // Configure records: every record neither applied nor relaxed becomes its solver objects
    // and is marked applied; then, unless deferred, the pending bonds go to the manager. False
    // only when that hand-over fails.
    bool AddConfigureFoundData(ConfigureFoundDataArray& records, UpdateStatus& status,
                               YSKManager* manager, bool defer);
    // Adds the delayed bonds first. With records pending, hands them to the manager and adopts
    // the bonds it made for them (they stay in every later solve); both lists are emptied
    // whatever the outcome. True with nothing pending, without calling the manager; false,
    // with UpdateSolveFailed in the status, when the manager refuses them or is missing.
    bool AddBondsToYSK(YSKManager* manager, UpdateStatus& status);
    // The records of relations and virtual vertices, which the Solver maps.
    virtual void AddRelation(Relation* relation) = 0;
    virtual void AddVirtualVertex(VirtualVertex* vertex) = 0;

    // A blend kept tangent to the faces under it, its radius held when the record asks.
    void AddReblend(ReblendData& reblend, Interaction* interaction);
    // The first entity tied to each later one (a coincidence, or around a torus's spine).
    void AddTopological(std::vector<int>& entities, Interaction* interaction);
    ZMR3_d_type GetTopologicalDType(GeometryBase* first, int entity);
    void AddTopologicalBond(Interaction* interaction, GeometryBase* first, int entity,
                            ZMR3_d_type type);
    void AddTangentTopologicalBond(Interaction* interaction, GeometryBase* first, int face,
                                   bool fix);
    // A blend chain of a blend-radius edit (the blend face, then its under faces, held fixed):
    // the first chain gets the one free radius dimension, stored in radiusBond; each later
    // chain an equal radius to it.
    void AddBlendRadiusOpData(Interaction* interaction, std::vector<int>& chain, double radius,
                              Bond*& radiusBond);
    // A section entity on its plane and on the entities it was cut from; each bond once.
    void AddSectionCluster(const SectionClusterData& section);
    void AddSectionConstraints(Section* section, Instance* cut, Reference* reference);
    void AddSectionSourceAxisConstraints(Section* section, Instance* cut, Reference* reference);
    // Thin walls: the faces of each side stay together and the two sides keep their relative
    // position and, unless both first faces are procedural or keepThickness is off (the edit
    // sets the thickness), their distance. Faces without geometry are left out; a wall needs a
    // face with geometry on both sides.
    void AddShellCluster(const ShellClusterData& cluster, Interaction* interaction,
                         bool keepThickness = true);
    // One "same side coincident" bond; true.
    bool AddSameSideCoincidence(GeometryBase* first, GeometryBase* other);
    // The wall bonds between the first faces of the sides, the distance only with
    // keepThickness; false, with no bond, when the first face's geometry class has no wall
    // rule.
    bool AddShellThickness(GeometryBase* side1, GeometryBase* side2, double thickness,
                           bool keepThickness = true);

    // Tipping points: a point held on a face by a coincidence. With the make-geometry flag the
    // point's geometry and the bond are kept in the record, for RemoveTippingPoints.
    void AddTippingPoint(TippingPointData& record, Interaction* interaction);
    // Takes the bonds of the records, which share one tipping geometry, and then that geometry
    // out of the store, clearing the records. False, with nothing removed, when the records
    // do not share one geometry (or there are none); false also when a bond is not the
    // store's or the geometry is no longer its point's, keeping what was removed before.
    bool RemoveTippingPoints(std::vector<TippingPointData*>& records);
};

}  // namespace QEL
