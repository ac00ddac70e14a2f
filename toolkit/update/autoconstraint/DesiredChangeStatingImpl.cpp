// The update states a drag's desired change to its auto-constraint manager.
#include "solver/operations/DesiredChangeStating.h"

#include "solver/nodes/SolverObjects.h"
#include "solver/autoconstraint/AutoConstraintRecords.h"
#include "solver/autoconstraint/YSKManager.h"

namespace QEL {

namespace {

// The record to the manager, then the manager's bonds.
template <typename Record>
bool StateToManager(YSKManager* manager, const Record& record, UpdateStatus& status)
{
    // A true result means the manager accepted the record; GetBonds then turns its bonds for the
    // edit into the Solver's.
    bool ok = manager->AddDesired(&record, status);
    // When the status reports a failed solve, AddDesired's result is returned as is and no bonds
    // are fetched.
    if (ok && status != UpdateSolveFailed)
        ok = manager->GetBonds(true, true);
    return ok;
}

// Each State method wraps the set and its direction, plane normal or axis in the matching
// desired-change record with exact compliance and passes it to StateToManager, so all four share
// one accept-then-fetch path.
class ManagerDesiredChangeStating final : public DesiredChangeStating {
public:
    bool StateTranslation(YSKManager* manager, Set* set, const Dir& direction,
                          UpdateStatus& status) override
    {
        return StateToManager(
            manager, DesiredChangeTranslateData(set, direction, YSK_COMPLIANCE_EXACT), status);
    }

    bool StatePlanarTranslation(YSKManager* manager, Set* set, const Dir& normal,
                                UpdateStatus& status) override
    {
        return StateToManager(
            manager, DesiredChangePlanarTranslateData(set, normal, YSK_COMPLIANCE_EXACT), status);
    }

    bool StateRotation(YSKManager* manager, Set* set, const Dir& axisDirection,
                       const Vec& axisPoint, UpdateStatus& status) override
    {
        return StateToManager(
            manager, DesiredChangeRotateData(set, axisDirection, axisPoint, YSK_COMPLIANCE_EXACT),
            status);
    }

    bool StateGeneralTransform(YSKManager* manager, Set* set, UpdateStatus& status) override
    {
        return StateToManager(manager, DesiredChangeGeneralTransformData(set, YSK_COMPLIANCE_EXACT),
                              status);
    }
};

// The one stating object lives for the whole program, and it is installed during static
// initialisation; the flag exists only to run that install.
ManagerDesiredChangeStating s_managerDesiredChangeStating;
[[maybe_unused]] const bool s_managerDesiredChangeStatingInstalled =
    InstallDesiredChangeStating(&s_managerDesiredChangeStating);

}  // namespace

}  // namespace QEL
