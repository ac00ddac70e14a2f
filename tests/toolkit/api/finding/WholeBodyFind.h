// A find over one whole body: the relations among all its faces, the body both what may move and
// what it may relate to, as a part's design intent is gathered before an edit.
#pragma once

#include "api/finding/QelRelationFindingApi.h"
#include "core/frame/Array.h"

namespace QEL {
namespace testing {

inline void FindWithinBody(int interaction, int body, ResultType* result)
{
    Array<int> whole;
    whole.Add(body);
    Array<Array<int>> from, to;
    from.Add(whole);
    to.Add(whole);
    FindGeometricRelations(interaction, from, to, result);
}

}  // namespace testing
}  // namespace QEL
