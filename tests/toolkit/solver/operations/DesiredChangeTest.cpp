// A drag states the change it wants of its drag set to the auto-constraint manager: the right
// kind of change with the drag's own direction or axis, and nothing without exact dragging.
// The manager journals each call with its arguments, which is read back here.
#include "tests/toolkit/solver/SolverFixture.h"

#include "model/references/Reference.h"
#include "solver/autoconstraint/YSKManager.h"
#include "solver/groups/RigidGroup.h"
#include "solver/nodes/SolverObjects.h"
#include "solver/operations/SolverOperation.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace QEL {
namespace testing {
namespace {

const double kOrigin[3] = {0, 0, 0};
const double kCorner[3] = {10, 0, 0};
const double kZ[3] = {0, 0, 1};

// Everything written to the stream so far.
std::string Contents(FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[512];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, read);
    return text;
}

// The words of the journal's lines that name the call, in order.
std::vector<std::vector<std::string>> CallsNamed(const std::string& journal,
                                                 const std::string& name)
{
    std::vector<std::vector<std::string>> calls;
    std::istringstream lines(journal);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> call;
        for (std::string word; words >> word;)
            call.push_back(word);
        if (!call.empty() && call[0] == name)
            calls.push_back(call);
    }
    return calls;
}

std::string PointerText(const void* pointer)
{
    std::ostringstream text;
    text << pointer;
    return text.str();
}

class DesiredChangeTest : public BlockSolverTest {
protected:
    void SetUp() override
    {
        BlockSolverTest::SetUp();
        ClearYSKCallCounter();
        Geom(m_top)->AddToZMR();
        ASSERT_TRUE(
            m_interaction->AddSelectedReference(Reference::Create(m_interaction, m_top, nullptr)));
    }
};

struct DragCase {
    const char* call;
    std::function<SolverDragOperation*(Interaction*)> make;
    // The numbers the call is journalled with after the set's node: a point, then a direction
    // (the direction alone for the translations, nothing for the general transform).
    std::vector<double> numbers;
};

TEST_F(DesiredChangeTest, EachDragStatesItsOwnChangeOfItsDragSetOnlyWhenDraggingExactly)
{
    const DragCase cases[] = {
        {"YSK::add_desired_translation",
         [](Interaction* in) { return new SolverDragLinear(in, kOrigin, kZ, kOrigin); },
         {0, 0, 1}},
        {"YSK::add_desired_planar_translate",
         [](Interaction* in) { return new SolverDragPlanar(in, kOrigin, kZ, kOrigin); },
         {0, 0, 1}},
        {"YSK::add_desired_rotation",
         [](Interaction* in) { return new SolverDragRotate(in, kCorner, kZ); },
         {10, 0, 0, 0, 0, 1}},
        {"YSK::add_desired_general_transform",
         [](Interaction* in) {
             return new SolverDragByTransform(in, SolverDragByTransform::KindGeneral, nullptr);
         },
         {}},
    };
    for (const DragCase& drag : cases) {
        SCOPED_TRACE(drag.call);
        std::unique_ptr<SolverDragOperation> operation(drag.make(m_interaction));
        operation->AddToSolver(m_solver.get());
        ASSERT_NE(operation->GetDragGroup(), nullptr);
        FILE* journal = std::tmpfile();
        ASSERT_NE(journal, nullptr);
        {
            YSKManager manager(m_interaction, m_solver.get(), journal);
            manager.JournallingOn();
            UpdateStatus status = UpdateUnknown;

            ASSERT_EQ(m_interaction->SetExactDragging(false), ResultTypeOk);
            EXPECT_TRUE(operation->AddDesiredChange(m_solver.get(), &manager, status));
            EXPECT_TRUE(CallsNamed(Contents(journal), drag.call).empty());

            ASSERT_EQ(m_interaction->SetExactDragging(true), ResultTypeOk);
            EXPECT_TRUE(operation->AddDesiredChange(m_solver.get(), &manager, status));
            const auto calls = CallsNamed(Contents(journal), drag.call);
            ASSERT_EQ(calls.size(), 1u);
            const std::vector<std::string>& call = calls[0];
            ASSERT_GE(call.size(), 2 + drag.numbers.size());
            EXPECT_EQ(call[1], PointerText(operation->GetDragGroup()->GetDragSet()->GetGNode()));
            for (size_t i = 0; i < drag.numbers.size(); ++i)
                EXPECT_NEAR(std::stod(call[2 + i]), drag.numbers[i], 1e-12) << "number " << i;
        }
        std::fclose(journal);
    }
}

TEST_F(DesiredChangeTest, WithoutAManagerADragStatesNothing)
{
    ASSERT_EQ(m_interaction->SetExactDragging(true), ResultTypeOk);
    SolverDragLinear operation(m_interaction, kOrigin, kZ, kOrigin);
    operation.AddToSolver(m_solver.get());
    UpdateStatus status = UpdateUnknown;
    EXPECT_TRUE(operation.AddDesiredChange(m_solver.get(), nullptr, status));
    EXPECT_EQ(GetYSKCallCounter().add_desired_translation, 0);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
