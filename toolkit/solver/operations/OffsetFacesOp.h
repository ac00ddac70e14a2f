#pragma once
// The value edit that offsets faces by given distances. While the Solver solves it, the edit's
// procedural object regenerates the faces' surfaces at their offsets; the faces' geometries
// answer from those surfaces.

#include "model/operations/ShellClusterData.h"
#include "solver/nodes/SolverObjects.h"
#include "solver/operations/SolverOperation.h"

#include "core/kernel/KernelRecords.h"

#include <map>
#include <set>
#include <vector>

namespace QEL {

class Interaction;
class Solver;

class OffsetFacesOp : public SolverEvaluate, public OffsetSurfaces {
public:
    // What the edit drags: each face's offset, or a shell's thickness reached by moving one
    // side or both.
    enum Kind { KindOffsetValues = 1, KindShellOneSide = 2, KindShellBothSides = 3 };

    // The wall of each face that has one is found at once (for the offset kind, only a wall a
    // hollow made).
    OffsetFacesOp(Interaction* interaction, const std::vector<int>& faces, Kind kind);
    ~OffsetFacesOp() override;
    // The operation as an offset or shell-thickness edit, null when it is of another kind.
    static OffsetFacesOp* Of(SolverOperation* operation);

    // The edit's procedural offset object takes the faces and their partners, then the
    // adaptive-lift group and the relations follow.
    int AddToSolver(Solver* solver) override;
    // ResultTypeOffsetFaceCausedSelfIntersection when the kernel could not offset a face while
    // the system regenerated them, else ResultTypeOk.
    int Solve(Solver* solver) override;
    // The offset kind offsets faces; the shell kinds drag a shell's thickness.
    OperationType GetOperationType() const override
    {
        return m_kind == KindOffsetValues ? OperationTypeDragOffsetFaces
                                          : OperationTypeDragShellThickness;
    }

    // False, changing nothing, unless there is one value per face; the partners follow.
    bool SetOffsetValues(const std::vector<double>& values);
    // Offset kind: every face's offset. Shell kinds: the new wall thickness, which each face of
    // a wall reaches by moving alone (one side) or with its partners (both sides, half each).
    int SetDragValue(double value) override;
    // Offsets 0.0, no offset surfaces, no result.
    void ResetDragValues() override;
    // The faces and their partners never take a re-blend; none is forced.
    void GetChangedFaces(std::set<int>& forcedBlendFaces, std::set<int>& neverBlendFaces) override;
    // The faces, then the partner faces, without Instance, then the relations' references.
    void GetConfigureSeeds(SeedList& seeds) override;
    // The faces are offset by their values; faces offset by their own values take their shells
    // with them, and a shell thickened from both sides offsets its far side too.
    void AddOwnFaceChanges(FaceChangeBuilder& builder, int body,
                           const std::map<int, SolvedFaceChange>& changes) override;
    // The other side of each face's wall follows it: by the negated offset (offset kind), by
    // the offset itself (both sides) or not at all (one side); a partner of several faces keeps
    // the value of the first.
    void UpdatePartnerOffsets();
    // The thickness of the face's wall, 0.0 when it has none.
    double GetShellThickness(int face);
    // Offsets a copy of each face's surface that the Solver holds geometry for and hands it to
    // that geometry; false, with the result ResultTypeOffsetFaceCausedSelfIntersection, when
    // the kernel cannot offset one.
    bool MakeOffsetSurfaces(NodeStore& store) override;
    std::vector<int> GetOffsetFaces() const override;
    void DeleteOffsetSurfaces();

    const std::vector<int>& GetFaces() const { return m_faces; }
    const std::vector<double>& GetOffsets() const { return m_offsets; }
    const std::map<int, double>& GetPartnerOffsets() const { return m_partnerOffsets; }
    Kind GetKind() const { return m_kind; }
    // The add-on's offset option block the faces are offset with (version 1, no reference
    // face unless set).
    const OffsetChangeBlock& GetOptionBlock() const { return m_block.Get(); }
    void SetOptionBlock(const OffsetChangeBlock& block) { m_block.CopyFrom(block); }
    int GetResult() const { return m_result; }

private:
    // The kernel error of offsetting the face's surface by the distance, 0 on success.
    int OffsetFace(NodeStore& store, int face, double distance);

    std::vector<int> m_faces;
    std::vector<double> m_offsets;
    std::set<int> m_offsetSurfaces;
    std::map<int, double> m_partnerOffsets;
    ShellClusterDataArray m_shellClusters;
    int m_result = 0;
    Kind m_kind;
    KernelRecord<OffsetChangeBlock> m_block;
};

}  // namespace QEL
