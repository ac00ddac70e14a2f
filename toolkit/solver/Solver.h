#pragma once
// The toolkit's model of one constraint problem. It is built on the stores of its parts, each
// extending the one below: the nodes and the geometry of model keys (nodes/), the bonds
// (bonds/), stars, face patterns and rigid groups (groups/), the procedural objects of
// features and offsets (features/), and the configure's records (configure/). Over them it
// adds relations, solving and measuring. The update Solver lives for one edit; a
// TemporarySolver for one measurement.

#include "core/enums/Enums.h"
#include "core/maths/Xform.h"
#include "solver/configure/ConfigureStore.h"

#include <cstdio>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace QEL {

class Instance;
class Interaction;
class Reference;
class Relation;
class RigidGroup;
class VirtualVertex;

// The result of the last solve or drag; only SolveStatusSolved counts as solved.
enum SolveStatus {
    SolveStatusNotEvaluated = 0,
    SolveStatusSolved = 1,
    SolveStatusClassA = 2,  // over-defined and inconsistent
    SolveStatusClassB = 3,  // unsupported, not converged, bad value or geometry
    SolveStatusClassC = 4,  // regeneration failed
    SolveStatusClassD = 5,  // a non-rigid dimension not reached
    SolveStatusDragRefused = 6,
    SolveStatusProceduralOutsideSets = 7
};

// One reference of a measured relation: its key and how the relation uses it.
struct MeasuredReference {
    int entity = 0;
    Instance* instance = nullptr;
    RelationSubtype subtype = RelationSubtypeBoundary;
};

class Solver : public ConfigureStore {
public:
    // journal: a stream to journal into (never closed here); noJournal: journal nothing unless
    // a stream is given. Without either, the process-wide solver-journal switch decides.
    explicit Solver(FILE* journal = nullptr, bool exactDragging = false, bool noJournal = false);
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;
    ~Solver() override;
    virtual bool IsTemporary() { return false; }

    SolveStatus GetSolveStatus() const { return m_solveStatus; }
    Solver* GetProcedureSolver() final { return this; }

    // Relations.
    const std::list<Bond*>* GetRelationBonds(Relation* relation) const;
    // The value, or the rigid flag, of the relation's main bond; false without one.
    bool SetRelationValue(Relation* relation, double value);
    bool SetRelationNonRigid(Relation* relation);
    // Relations into the system. A relation is added once for the Solver's life: it then has
    // its bonds in creation order, or one null entry when it waits as a pending record for the
    // auto-constraint manager. A relation without references, or of a type or geometry without
    // a bond, adds nothing but the geometry made on the way. Fixed relations fix their
    // geometry and rigid ones make a rigid group; neither keeps an entry, so both apply again
    // each time they are added.
    void AddRelation(Relation* relation) final;
    // True when the relation was taken by the auto-constraint route: queued as a pending bond
    // or relationship, or applied as a fixed or rigid relation.
    bool AddRelationToYSK(Relation* relation);
    // Queue one pending record over the relation's bond geometries. The bond record is refused
    // while only relationships go to the manager.
    bool AddRelationBondData(Relation* relation, ZMR3_d_type type);
    bool AddRelationRelationshipData(Relation* relation, YSK_relation_type type);
    // The manager's relationship type for the relation types without a bond (similar,
    // coplanar, coplaxis); false for every other type. The geometries are not read.
    static bool getYSK_relation_type(RelationType type, YSK_relation_type& relationType,
                                     const std::vector<GeometryBase*>& geometries);
    // The reference's geometry (and construction geometry for the subtype) in the system.
    bool AddGeometryForReference(Reference* reference, RelationSubtype subtype);
    // Ties the vertex's point to each defining reference's geometry by a coincidence, once for
    // the Solver's life; a defining reference without geometry is passed over.
    void AddVirtualVertex(VirtualVertex* vertex) final;
    const std::list<Bond*>* GetVirtualVertexBonds(VirtualVertex* vertex) const;
    // The geometry a drag of the reference moves, added to the system; null without one.
    Geometry* GetOrMakeGeometryToDrag(Reference* reference);
    // Solving and dragging; each leaves its status in the Solver and returns it.
    SolveStatus SolveSystem();
    SolveStatus DragByTranslation(g_node* node, Vec& translation);
    SolveStatus DragByRadius(Geometry* geometry, double radius);
    SolveStatus DragByTransform(g_node* node, double (*transform)[4], ZMR3_drag_transformation kind,
                                g_node* second);
    void EvaluateSolveStatus();
    // The nodes whose status tells a problem, with their statuses: every other node's is a good
    // one, so a solve is judged at the cost of what went wrong rather than of the whole system.
    void ListProblemGStatuses();
    void ListProblemDStatuses();
    static bool CountUnknownGStatuses(const int* statuses, int count, int& counted);
    static bool CountUnknownDStatuses(const int* statuses, int count, int& counted);
    // Back from the dimension system's nodes to the toolkit's.
    std::vector<GNode*> GetGNodesFromZMR(std::vector<g_node*>* handles);
    std::vector<GNode*> GetPassiveGNodesFromZMR(std::vector<g_node*>* handles);
    std::vector<Bond*> GetBondsFromZMR(std::vector<d_node*>* handles);
    void DebugDumpZMR(const std::string&, g_node*) {}

    // The bond type of a relation type over its bond geometries; false for types without one.
    static bool getZMR3_d_type(RelationType type, ZMR3_d_type& dType,
                               std::vector<GeometryBase*>& geometries);
    // Measures a dimension-like relation given by its type and references: true with the value
    // and valid set when the dimension system's measurement is accepted; false, 0.0 and not
    // valid otherwise.
    bool MeasureRelationValueAndValidate(RelationType type,
                                         const std::vector<MeasuredReference>& references,
                                         double& value, bool& valid);
    // The same for a relation: its type, its references and the subtype it gives each.
    bool MeasureRelationValueAndValidate(Relation* relation, double& value, bool& measured);
    // True when the measured value can be taken without checking that the solve moved nothing.
    static bool IsMeasuredDistanceValid(RelationType type,
                                        const std::vector<MeasuredReference>& references,
                                        std::vector<GeometryBase*>& geometries);

protected:
    void RegisterZMRFrustum();
    void RegisterJUNFrustum();
    void RegisterKEVFrustum();

private:
    // Per reference, in order: its construction geometry for the relation's subtype when there
    // is one, else its geometry (null when it has none).
    std::vector<GeometryBase*> AddRelationGeometries(Relation* relation);
    void FixRelationGeometry(Relation* relation);
    // The bonds of a relation type over its bond geometries, main bond first: a directed
    // distance, a planar angle with the perpendicularities of its two lines to its plane (none
    // without that plane), or one typed bond. Each is added to the system.
    std::vector<TypedBond*> AddRelationBonds(RelationType type, ZMR3_d_type dType,
                                             const std::vector<GeometryBase*>& geometries,
                                             double value);
    // Undoes the last evaluation unless none was made since the Solver was built; as a timed
    // step when labelled.
    void UndoBeforeDrag(const char* label = nullptr);
    SolveStatus FinishDrag(ZMR3_drag_result result);

    SolveStatus m_solveStatus = SolveStatusNotEvaluated;
    int m_exactDragging = 0;
    std::map<Relation*, std::list<Bond*>> m_relationBonds;
    std::map<VirtualVertex*, std::list<Bond*>> m_virtualVertexBonds;
    std::vector<g_node*> m_gNodes;
    std::vector<int> m_gStatuses;
    std::vector<d_node*> m_dNodes;
    std::vector<int> m_dStatuses;
    ZMR3_file m_journalFile = {nullptr, nullptr, nullptr};
};

class TemporarySolver : public Solver {
public:
    TemporarySolver() : Solver(nullptr, false, true) {}
    bool IsTemporary() override { return true; }
};

// Opens the next solver journal file into an empty slot: "%sTessik_%04d.jou" from the
// process-wide prefix and number, in the temporary folder while no toolkit journal is open.
void OpenSolverJournalFile(FILE** slot);
void CloseSolverJournalFile(FILE** slot);

// "TRN", "ROT", "GEN", "RAD" (long form: the enumeration names), "?" for other kinds.
std::string DimensionTypeToString(int kind, bool longForm);

}  // namespace QEL
