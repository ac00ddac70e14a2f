#include "solver/Solver.h"

#include "core/journal/DebugJournalSwitches.h"
#include "core/journal/JournalWriter.h"
#include "core/support/Environment.h"
#include "core/support/TextUtils.h"

namespace QEL {

namespace {

// The journal file of a Solver built without a stream while journalling is allowed.
FILE* s_solverJournal = nullptr;

}  // namespace

void OpenSolverJournalFile(FILE** slot)
{
    if (*slot)
        return;
    DebugJournalSwitch& journal = GetSolverJournalSwitch();
    std::string name = FormatString("%sTessik_%04d.jou", journal.GetPrefix(), journal.TakeNumber());
    if (!IsJournalOpen())
        name = MakeTempFilePath(name);
    *slot = std::fopen(name.c_str(), "w");
}

void CloseSolverJournalFile(FILE** slot)
{
    if (!*slot)
        return;
    std::fclose(*slot);
    *slot = nullptr;
}

Solver::Solver(FILE* journal, bool exactDragging, bool noJournal)
{
    RegisterZMRFrustum();
    RegisterJUNFrustum();
    RegisterKEVFrustum();
    FILE* stream = journal;
    if (!stream && !noJournal && GetSolverJournalSwitch().IsOn()) {
        OpenSolverJournalFile(&s_solverJournal);
        stream = s_solverJournal;
    }
    if (stream) {
        ZMR3_file_construct_full(&m_journalFile, stream, &std::fwrite, &std::fflush);
        GetManager()->journal_by_ptr(&m_journalFile, 7, 20);
    }
    m_exactDragging = exactDragging ? 1 : 0;
}

Solver::~Solver()
{
    DeleteRigidGroups();
    // Stars first: their lines leave the Sets and the system while both are still there.
    DeleteBodyStars();
    DeleteFacePatternStars();
    // The bonds, sets and geometries go with the system, which nothing evaluates again: they
    // are erased from it one by one only for a journal to record it.
    const bool journalled = m_journalFile.stream != nullptr;
    DeleteBonds(journalled);
    DeleteSets(journalled);
    DeleteProceduralRelationships();
    DeleteSectionPlanes();
    DeleteGeometries(journalled);
    DeleteProceduralObjects();
    DeleteConstruction();
    CloseSolverJournalFile(&s_solverJournal);
    DeleteManager();
}

std::string DimensionTypeToString(int kind, bool longForm)
{
    if (longForm) {
        switch (kind) {
#define QEL_DRAG_KIND(name, number) \
    case name:                      \
        return #name;
            ZMR3_DRAG_TRANSFORMATION_LIST(QEL_DRAG_KIND)
#undef QEL_DRAG_KIND
            default:
                return "?";
        }
    }
    switch (kind) {
        case ZMR3_DT_TRANSLATION:
            return "TRN";
        case ZMR3_DT_AXIAL_ROTATION:
            return "ROT";
        case ZMR3_DT_GENERAL:
            return "GEN";
        case ZMR3_DT_RADIUS:
            return "RAD";
        default:
            return "?";
    }
}

}  // namespace QEL
