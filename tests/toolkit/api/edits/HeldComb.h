// A prismatic part held by what a find over it gives, as an application holds a part designed
// elsewhere: the kernel's comb (every face a plane facing along x, y or z), every face referenced
// in an interaction, and the relations a find of parallel, coplanar and perpendicular planes
// from the whole part into itself makes kept as the interaction's own. Its planes fall in three
// families, so the relations grow as the square of the faces while what they say (three rigid
// directions, the teeth's tops in one plane, the floors in another) does not: 50 teeth, 202
// faces, hold about 20,000. A drag moves one face along its normal through the exported calls.
// The comb may be built scaled about the origin, as parts come in drawn in any unit.
#pragma once

#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/finding/QelRelationFindingApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/frame/Array.h"
#include "core/kernel/KernelFacade.h"
#include "tests/toolkit/api/finding/WholeBodyFind.h"

#include <brennik.h>
#include <brennik_build.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace QEL {
namespace testing {

class HeldComb {
public:
    // hold: whether the find's relations are made and kept; scale: the factor every length of
    // the comb is multiplied by (its teeth's tops then lie at y = 15 scale).
    HeldComb(int interaction, int teeth, bool hold, double scale = 1.0) : m_interaction(interaction)
    {
        body = brennik::build::Comb(teeth);
        if (scale != 1.0) {
            int transf = 0;
            m_ok = BQ_TRANSF_create_equal_scale(scale, BQ_VECTOR_t{{0, 0, 0}}, &transf) == 0 &&
                   BQ_BODY_transform_2(body, transf, 1e-8, nullptr, nullptr, nullptr) == 0;
        }
        std::set<int> all;
        GetBodyFaces(body, all);
        faces.assign(all.begin(), all.end());
        for (int face : faces) {
            reference[face] = CreateReference(interaction, face, 0, &m_result);
            m_ok = m_ok && m_result == ResultTypeOk;
            Position point;
            Dir normal;
            EvaluateFaceMidpoint(face, &point, &normal);
            if (normal.y > 0.5 && std::fabs(point.y - 15 * scale) < 1e-9 * scale)
                tops.push_back(face);
        }
        if (hold)
            held = FindAndHold();
    }

    bool Complete() const { return m_ok && body != 0; }

    // The height of a tooth's top.
    static double Height(int face)
    {
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        return point.y;
    }

    // A drag of the face along +y through its middle: started, taken to each distance in turn
    // (each step's status kept), and ended. With a clock, the time of each step goes into times,
    // the start counted with the first.
    std::vector<UpdateStatus> DragUp(int face, const std::vector<double>& distances,
                                     const std::function<double()>& clock = nullptr,
                                     std::vector<double>* times = nullptr)
    {
        ResultType result = ResultTypeOk;
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        double at[3] = {point.x, point.y, point.z};
        double up[3] = {0, 1, 0};
        ClearSelections(m_interaction, &result);
        AddSelection(m_interaction, reference.at(face), &result);
        double started = clock ? clock() : 0.0;
        DragLinearStart(m_interaction, at, up, at, &result);
        std::vector<UpdateStatus> statuses;
        for (double distance : distances) {
            double to[3] = {point.x, point.y + distance, point.z};
            statuses.push_back(DragLinearStep(m_interaction, to, &result));
            if (result != ResultTypeOk)
                statuses.back() = UpdateUnknown;
            if (clock && times) {
                const double now = clock();
                times->push_back(now - started);
                started = now;
            }
        }
        DragLinearEnd(m_interaction, &result);
        ClearSelections(m_interaction, &result);
        return statuses;
    }

    int body = 0;
    std::vector<int> faces;
    std::vector<int> tops;         // the teeth's tops, in the order of their tags
    std::map<int, int> reference;  // face -> reference
    int held = 0;                  // relations the find made and the interaction keeps

private:
    int FindAndHold()
    {
        for (FindRelationType type :
             {FindRelationTypeParallel, FindRelationTypeCoPlanar, FindRelationTypePerpendicular})
            OptionSetFindRelationsData(m_interaction, type, FindGeometryTypePlane,
                                       FindGeometryTypePlane, 1, &m_result);
        FindWithinBody(m_interaction, body, &m_result);
        m_ok = m_ok && m_result == ResultTypeOk;
        const int found = GetFoundRelations(m_interaction, nullptr, &m_result);
        // Kept as the interaction's own: the find's bookkeeping goes, the relations stay.
        ClearFoundRelations(m_interaction, false, &m_result);
        return found;
    }

    int m_interaction;
    ResultType m_result = ResultTypeOk;
    bool m_ok = true;
};

}  // namespace testing
}  // namespace QEL
