// Each class of operation answers its own kind, and the operation is reached as one of the
// value edits only when its kind is theirs: what a cast to the class would find.
#include "tests/toolkit/solver/SolverFixture.h"

#include "solver/operations/BlendRadiusOp.h"
#include "solver/operations/OffsetFacesOp.h"
#include "solver/operations/SolverEditPatternSpacing.h"
#include "solver/operations/SolverOperation.h"

#include <memory>
#include <utility>
#include <vector>

namespace QEL {
namespace testing {
namespace {

using OperationKindTest = SolverTest;

TEST_F(OperationKindTest, EveryClassAnswersItsKindAndTheKindFindsTheClass)
{
    const double point[3] = {0.0, 0.0, 0.0};
    const double direction[3] = {0.0, 0.0, 1.0};
    const double radius = 2.0;
    Interaction* in = m_interaction;
    std::vector<std::pair<std::unique_ptr<SolverOperation>, OperationType>> cases;
    // The lambda wraps each pointer in a unique_ptr as soon as it is added, so every operation
    // here, including those returned by the Create factories, is deleted when cases goes out of
    // scope.
    auto add = [&cases](SolverOperation* operation, OperationType kind) {
        cases.emplace_back(std::unique_ptr<SolverOperation>(operation), kind);
    };
    add(new SolverEvaluate(in), OperationTypeEvaluate);
    add(new SolverDragLinear(in, point, direction, point), OperationTypeDragLinear);
    add(new SolverDragPlanar(in, point, direction, point), OperationTypeDragPlanar);
    add(new SolverDragRotate(in, point, direction), OperationTypeDragRotate);
    // Both transform kinds are expected to answer the same operation type; the kind passed to the
    // constructor does not show in it.
    add(new SolverDragByTransform(in, SolverDragByTransform::KindGeneral, nullptr),
        OperationTypeDragByTransform);
    add(new SolverDragByTransform(in, SolverDragByTransform::KindTranslation, nullptr),
        OperationTypeDragByTransform);
    // The spacing factories get a null pattern here; only the operation type they answer is
    // checked.
    add(SolverEditPatternSpacing::CreateXSpacingEdit(in, nullptr, 1.0),
        OperationTypeDragRectangularFacePatternXSpacing);
    add(SolverEditPatternSpacing::CreateYSpacingEdit(in, nullptr, 1.0),
        OperationTypeDragRectangularFacePatternYSpacing);
    add(SolverEditPatternSpacing::CreateAxisSpacingEdit(in, nullptr, 1.0),
        OperationTypeDragCircularFacePatternSpacing);
    add(new BlendRadiusOp(in, {}, &radius), OperationTypeDragBlendRadius);
    add(new OffsetFacesOp(in, {}, OffsetFacesOp::KindOffsetValues), OperationTypeDragOffsetFaces);
    // The two shell kinds share one operation type, while the offset-values kind above answers its
    // own.
    add(new OffsetFacesOp(in, {}, OffsetFacesOp::KindShellOneSide),
        OperationTypeDragShellThickness);
    add(new OffsetFacesOp(in, {}, OffsetFacesOp::KindShellBothSides),
        OperationTypeDragShellThickness);

    for (const auto& entry : cases) {
        SolverOperation* operation = entry.first.get();
        const OperationType kind = entry.second;
        // The cases would look alike in the log, so the kind is printed with any failure.
        SCOPED_TRACE(kind);
        EXPECT_EQ(operation->GetOperationType(), kind);
        // IsValueEdit is judged from the kind alone, yet it must be true exactly when the object
        // casts to SolverEvaluate.
        EXPECT_EQ(IsValueEdit(kind), dynamic_cast<SolverEvaluate*>(operation) != nullptr);
        // Each Of must return the same pointer dynamic_cast returns, which is null for an
        // operation of any other class.
        EXPECT_EQ(SolverEditPatternSpacing::Of(operation),
                  dynamic_cast<SolverEditPatternSpacing*>(operation));
        EXPECT_EQ(BlendRadiusOp::Of(operation), dynamic_cast<BlendRadiusOp*>(operation));
        EXPECT_EQ(OffsetFacesOp::Of(operation), dynamic_cast<OffsetFacesOp*>(operation));
    }
    // The lookups must also hold at the edges: the None kind is no value edit, and Of on a null
    // operation returns null.
    EXPECT_FALSE(IsValueEdit(OperationTypeNone));
    EXPECT_EQ(SolverEditPatternSpacing::Of(nullptr), nullptr);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
