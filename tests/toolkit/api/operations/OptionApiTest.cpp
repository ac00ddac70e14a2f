// The exported calls of the option objects: creation of each class, the check and cast of
// each class against every other, and the setters with their checks, their refusals and the
// values they leave in the objects.

#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/operations/QelOptionObjectsApi.h"
#include "api/operations/QelOptionSettersApi.h"
#include "core/frame/ArgumentChecks.h"
#include "core/frame/TagCasts.h"
#include "core/kernel/KernelFacade.h"
#include "model/transaction/BlockOptions.h"
#include "model/transaction/ReplaceOptions.h"
#include "model/transaction/ShellOptions.h"
#include "model/transaction/TaperOptions.h"

#include <hxr.h>
#include <functional>
#include <set>

namespace QEL {
namespace testing {
namespace {

// One row of the table the loops below walk: a class name for tracing and journal text, the object
// type the class reports, and that class's exported creation, argument-check and cast calls.
struct OptionCalls {
    std::string name;
    ObjectType type;
    int (*create)(int, ResultType*);
    ResultType (*check)(int, Interaction*);
    // Held as a std::function because the cast calls return the class's own pointer type; the
    // lambda in the macro widens that to TaggedEntity* so every row has the same signature.
    std::function<TaggedEntity*(Interaction*, int)> cast;
};

// Builds one table row from a class name by pasting it into the names of the exported calls, so
// the table cannot name a call that doesn't exist for a class.
#define QEL_OPTION_CALLS(Class)                                          \
    {#Class, Class::s_objectType, &Create##Class, &CheckArgTagIs##Class, \
     [](Interaction* interaction, int tag) -> TaggedEntity* {            \
         return CastTagTo##Class(interaction, tag);                      \
     }},
// The list macro expands the row macro once per option class, in its own order; the journal test
// relies on records arriving in this same order.
const std::vector<OptionCalls> s_optionCalls = {QEL_MODELLING_OPTION_CLASSES(QEL_OPTION_CALLS)};
#undef QEL_OPTION_CALLS

// Each test gets a fresh interaction plus the faces and edges of a newly built block, which the
// setters are given as entity lists.
class OptionApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // The option objects are created under this tag and looked up through the interaction
        // object found from it.
        m_tag = NewInteraction();
        m_interaction = TagManager::FindInteractionFromTag(m_tag);
        const int block = brennik::build::Block();
        // Gathering through a std::set gives the faces in tag order without duplicates; the tests
        // use up to two faces and three edges, so the body must supply that many.
        std::set<int> faces;
        GetBodyFaces(block, faces);
        m_faces.assign(faces.begin(), faces.end());
        GetFaceEdges(m_faces[0], &m_edges);
    }
    // Creates one object through the given call and returns it as its concrete class, failing the
    // test if the call did not report Ok or the object cannot be found as that class.
    template <typename Options>
    Options* Make(int (*create)(int, ResultType*))
    {
        // Starting from Fail means an Ok result proves the creation call wrote the result.
        ResultType result = ResultTypeFail;
        Options* options = CastTo<Options>(create(m_tag, &result));
        EXPECT_EQ(result, ResultTypeOk);
        EXPECT_NE(options, nullptr);
        return options;
    }
    template <typename Options>
    Options* CastTo(int tag)
    {
        // dynamic_cast gives null when the tag names an object of another class, so Make also
        // catches a creation call that makes the wrong class.
        return dynamic_cast<Options*>(m_interaction->FindTaggedEntityFromTag(tag));
    }

    int m_tag = 0;
    Interaction* m_interaction = nullptr;
    std::vector<int> m_faces;
    std::vector<int> m_edges;
};

TEST_F(OptionApiTest, EachCreationCallMakesANewObjectOfItsClassJournalledAsItsTag)
{
    // Minimised journalling is turned on before any call, so each creation in the loop adds
    // exactly one record.
    OpenJournalFile();
    SetJournalMinimised(true);
    for (const OptionCalls& calls : s_optionCalls) {
        SCOPED_TRACE(calls.name);
        ResultType result = ResultTypeFail;
        const int first = calls.create(m_tag, &result);
        EXPECT_EQ(result, ResultTypeOk);
        // The second creation passes no result pointer, which must still create an object.
        const int second = calls.create(m_tag, nullptr);
        TaggedEntity* firstObject = calls.cast(m_interaction, first);
        TaggedEntity* secondObject = calls.cast(m_interaction, second);
        ASSERT_TRUE(firstObject && secondObject);
        // Two creations in a row give two distinct tags, and the later object has the larger
        // entity id.
        EXPECT_NE(first, second);
        EXPECT_EQ(firstObject->GetType(), calls.type);
        EXPECT_LT(firstObject->GetEntityId(), secondObject->GetEntityId());
    }
    const XMLTreeNode root = ReadJournal();
    std::vector<XMLTreeNode> records = Records(root);
    // Two creations per class give two records per class; for example, with five classes there
    // would be ten records.
    ASSERT_EQ(records.size(), 2 * s_optionCalls.size());
    for (std::size_t i = 0; i < s_optionCalls.size(); ++i) {
        // Only the first record of each pair is checked; it names the creation call and journals
        // its return value under the class name plus "Tag".
        EXPECT_EQ(Attribute(records[2 * i], "name"), "Create" + s_optionCalls[i].name);
        EXPECT_EQ(Attribute(records[2 * i].GetChild("ReturnValue"), "type"),
                  s_optionCalls[i].name + "Tag");
    }
}

TEST_F(OptionApiTest, ChecksAndCastsAcceptOnlyTheirOwnClassInTheirOwnInteraction)
{
    // A second interaction can exist only once this is allowed; objects created there must be
    // refused when looked up in this one.
    Interaction::SetAllowMultipleInteractions(true);
    Interaction* other = TagManager::FindInteractionFromTag(NewInteraction());
    for (const OptionCalls& made : s_optionCalls) {
        const int tag = made.create(m_tag, nullptr);
        const int elsewhere = made.create(other->GetTag(), nullptr);
        for (const OptionCalls& asked : s_optionCalls) {
            SCOPED_TRACE(made.name + " asked as " + asked.name);
            // Rows are matched by address, so each class is compared with every row, including its
            // own.
            const bool own = &made == &asked;
            EXPECT_EQ(asked.check(tag, m_interaction), own ? ResultTypeOk : ResultTypeBadArgument);
            EXPECT_EQ(asked.cast(m_interaction, tag) != nullptr, own);
            // A tag from the other interaction is refused even by its own class's check and cast.
            EXPECT_EQ(asked.check(elsewhere, m_interaction), ResultTypeBadArgument);
            EXPECT_EQ(asked.cast(m_interaction, elsewhere), nullptr);
            // A null interaction is refused by every check and cast.
            EXPECT_EQ(asked.check(tag, nullptr), ResultTypeBadArgument);
            EXPECT_EQ(asked.cast(nullptr, tag), nullptr);
        }
    }
    // The check on position lists refuses an empty list and accepts a list of one.
    EXPECT_EQ(CheckArgPositionArrayNotEmpty(Array<Position>()), ResultTypeBadArgument);
    const Position one(1, 2, 3);
    EXPECT_EQ(CheckArgPositionArrayNotEmpty(Array<Position>(1, &one)), ResultTypeOk);
}

TEST_F(OptionApiTest, EnumerationSettersRefuseValuesOutsideTheirRangeOnlyWithChecksOn)
{
    ShellOptions* shell = Make<ShellOptions>(CreateShellOptions);
    PasteOptions* paste = Make<PasteOptions>(CreatePasteOptions);
    TaperOptions* taper = Make<TaperOptions>(CreateTaperOptions);
    // Each refused value leaves the shell type as created, ShellTypeInwards.
    for (int value : {0, 4}) {
        ResultType result = ResultTypeOk;
        ShellOptionsSetType(m_tag, shell->GetTag(), static_cast<ShellType>(value), &result);
        EXPECT_EQ(result, ResultTypeBadArgument);
        EXPECT_EQ(shell->GetType(), ShellTypeInwards);
    }
    ResultType result = ResultTypeOk;
    PasteOptionsSetPasteType(m_tag, paste->GetTag(), static_cast<PasteType>(3), &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    TaperOptionsSetTaperMethodType(m_tag, taper->GetTag(), static_cast<TaperMethodType>(6),
                                   &result);
    EXPECT_EQ(result, ResultTypeBadArgument);

    // With argument checks off, out-of-range enumeration values are stored as given and reported
    // Ok.
    m_interaction->SetCheckArguments(false);
    ShellOptionsSetType(m_tag, shell->GetTag(), static_cast<ShellType>(3), &result);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(shell->GetType(), 3);
    // An in-range value is set first, so the block value below comes from the out-of-range call
    // that follows.
    PasteOptionsSetPasteType(m_tag, paste->GetTag(), PasteTypeAdd, &result);
    PasteOptionsSetPasteType(m_tag, paste->GetTag(), static_cast<PasteType>(3), &result);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(paste->GetOptionBlock().paste_type, 50201);
    // The local-face type is never checked: any type but none adds.
    const Array<int> faces(2, m_faces.data());
    ShellOptionsSetLocalFaces(m_tag, shell->GetTag(), faces, static_cast<ShellLocalFaceType>(3),
                              &result);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(shell->GetOptionBlock().local_face_type, 50280);
    EXPECT_EQ(shell->GetOptionBlock().n_local_faces, 2);
}

TEST_F(OptionApiTest, ListsOfDifferentLengthsAreAcceptedWithChecksOnAndOff)
{
    ShellOptions* shell = Make<ShellOptions>(CreateShellOptions);
    ReplaceOptions* replace = Make<ReplaceOptions>(CreateReplaceOptions);
    const Array<int> threeEdges(3, m_edges.data());
    const int curve = GetGeometryOfTopology(m_edges[0]);
    const int curveTags[] = {curve, curve, curve};
    const Array<int> threeCurves(3, curveTags);
    const double values[] = {0.5, 0.5, 0.5};
    const Array<double> oneValue(1, values);
    const Array<int> twoFaces(2, m_faces.data());
    const Position positions[] = {Position(1, 2, 3), Position(4, 5, 6)};
    const Array<Position> onePosition(1, positions);
    const Array<Position> twoPositions(2, positions);
    // Each entry pairs a trace label with one setter call whose lists differ in length; the calls
    // run through one loop with checks on and again with checks off.
    const std::vector<std::pair<const char*, std::function<void(ResultType*)>>> mismatches = {
        {"edges and tolerances",
         [&](ResultType* r) {
             ReplaceOptionsSetEdgeData(m_tag, replace->GetTag(), threeEdges, threeCurves, oneValue,
                                       ReplaceEdgesUseTypeYes, r);
         }},
        {"edges and curves",
         [&](ResultType* r) {
             ReplaceOptionsSetEdgeData(m_tag, replace->GetTag(), threeEdges, Array<int>(1, &curve),
                                       Array<double>(3, values), ReplaceEdgesUseTypeYes, r);
         }},
        {"vertices and positions",
         [&](ResultType* r) {
             ReplaceOptionsSetVertexData(m_tag, replace->GetTag(), Array<int>(1, m_edges.data()),
                                         twoPositions, oneValue, r);
         }},
        {"help edges",
         [&](ResultType* r) {
             ReplaceOptionsSetEdgeHelp(m_tag, replace->GetTag(), threeEdges, twoPositions, r);
         }},
        {"help vertices",
         [&](ResultType* r) {
             ReplaceOptionsSetVertexHelp(m_tag, replace->GetTag(), twoFaces, onePosition, r);
         }},
        {"offset-in faces",
         [&](ResultType* r) {
             ShellOptionsSetOffsetInFaces(m_tag, shell->GetTag(), twoFaces, oneValue, r);
         }},
        {"offset-out faces",
         [&](ResultType* r) {
             ShellOptionsSetOffsetOutFaces(m_tag, shell->GetTag(), Array<int>(1, m_faces.data()),
                                           Array<double>(2, values), r);
         }},
    };
    // Later calls replace the earlier data of the same setter, so the block counts below come from
    // the checks-off pass.
    for (bool checksOn : {true, false}) {
        m_interaction->SetCheckArguments(checksOn);
        for (const auto& mismatch : mismatches) {
            SCOPED_TRACE(std::string(mismatch.first) + (checksOn ? ", checks on" : ", checks off"));
            ResultType result = ResultTypeFail;
            mismatch.second(&result);
            EXPECT_EQ(result, ResultTypeOk);
        }
    }
    // Each entity the block names has its own value, curve or position.
    replace->BuildChangeOptions();
    // The counts trace as follows: three edges with one curve give one edge; one vertex with two
    // positions gives one vertex; three help edges with two positions give two; two faces with one
    // value give two offset-in faces.
    const HXR_FACE_change_o_s& block = replace->GetChangeOptionBlock();
    EXPECT_EQ(block.n_edges, 1);
    EXPECT_EQ(block.n_vertices, 1);
    EXPECT_EQ(block.n_help_edges, 2);
    EXPECT_EQ(block.n_help_vertices, 1);
    EXPECT_EQ(shell->GetOptionBlock().n_offset_in_faces, 2);
    // The second offset-in face gets the same 0.5 as the first, so a single value serves every
    // face.
    EXPECT_EQ(shell->GetOptionBlock().offset_in_values[1], 0.5);
    EXPECT_EQ(shell->GetOptionBlock().n_offset_out_faces, 1);

    // Three edges with one tolerance: all three are taken.
    ResultType result = ResultTypeFail;
    // One tolerance with three curves keeps all three edges, unlike a single curve, which kept
    // only one.
    ReplaceOptionsSetEdgeData(m_tag, replace->GetTag(), threeEdges, threeCurves, oneValue,
                              ReplaceEdgesUseTypeExisting, &result);
    EXPECT_EQ(result, ResultTypeOk);
    replace->BuildChangeOptions();
    EXPECT_EQ(replace->GetChangeOptionBlock().n_edges, 3);
    EXPECT_EQ(replace->GetChangeOptionBlock().edge_tolerances[2], 0.5);
    // The block holds the value the test pins for ReplaceEdgesUseTypeExisting.
    EXPECT_EQ(replace->GetChangeOptionBlock().edges_use, 50102);
}

TEST_F(OptionApiTest, ChecksRefuseEmptyAndWrongListsAndATagOfAnotherClassIsRefusedAlways)
{
    ReplaceOptions* replace = Make<ReplaceOptions>(CreateReplaceOptions);
    TaperOptions* taper = Make<TaperOptions>(CreateTaperOptions);
    // A cut options object is made only to have a tag of a class the taper and extract setters do
    // not take.
    const int cut = CreateCutOptions(m_tag, nullptr);
    const Array<int> oneEdge(1, m_edges.data());
    const double tolerance = 1e-6;
    ResultType result = ResultTypeOk;
    // An empty curve list is refused while checks are on.
    ReplaceOptionsSetEdgeData(m_tag, replace->GetTag(), oneEdge, Array<int>(),
                              Array<double>(1, &tolerance), ReplaceEdgesUseTypeYes, &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    ReplaceOptionsSetVertexHelp(m_tag, replace->GetTag(), oneEdge, Array<Position>(), &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    // Reblends take faces; an edge tag is refused, and the refused call leaves the list empty.
    TaperOptionsSetReblends(m_tag, taper->GetTag(), oneEdge, &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    EXPECT_TRUE(taper->GetReblendFaces().empty());
    TaperOptionsSetReblends(m_tag, taper->GetTag(), Array<int>(1, m_faces.data()), &result);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(taper->GetReblendFaces(), std::vector<int>{m_faces[0]});

    // A tag of the wrong class is refused with checks on and with checks off alike.
    for (bool checksOn : {true, false}) {
        m_interaction->SetCheckArguments(checksOn);
        result = ResultTypeOk;
        TaperOptionsSetMaintainShell(m_tag, cut, false, &result);
        EXPECT_EQ(result, ResultTypeBadArgument);
        ExtractBodyPersistentDataOptionsSetStore(m_tag, replace->GetTag(), false, &result);
        EXPECT_EQ(result, ResultTypeBadArgument);
    }
}

// The journal shows each setter's call name, each argument under its journal name and type, and no
// return value.
TEST_F(OptionApiTest, SettersAreJournalledUnderTheirArgumentNames)
{
    ReplaceOptions* replace = Make<ReplaceOptions>(CreateReplaceOptions);
    ExtractBodyPersistentDataOptions* extract =
        Make<ExtractBodyPersistentDataOptions>(CreateExtractBodyPersistentDataOptions);
    // The journal is opened only after the objects are made, so the two setter calls are its only
    // records.
    OpenJournalFile();
    const Position position(1, 2, 3);
    const double tolerance = 1e-5;
    ResultType result = ResultTypeFail;
    ReplaceOptionsSetVertexData(m_tag, replace->GetTag(), Array<int>(1, m_edges.data()),
                                Array<Position>(1, &position), Array<double>(1, &tolerance),
                                &result);
    EXPECT_EQ(result, ResultTypeOk);
    ExtractBodyPersistentDataOptionsSetStore(m_tag, extract->GetTag(), false, &result);
    EXPECT_FALSE(extract->GetOptionBlock().store);
    const std::vector<XMLTreeNode> records = Records(ReadJournal());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Attribute(records[0], "name"), "ReplaceOptionsSetVertexData");
    EXPECT_EQ(Attribute(Argument(records[0], "ReplaceOptionsTag"), "type"), "ReplaceOptionsTag");
    // These names are matched exactly as journalled, including their mixed case.
    for (const char* name :
         {"interaction", "VertexTags", "VertexPositions", "vertexTolerances", "result"})
        EXPECT_FALSE(Argument(records[0], name).IsEmpty()) << name;
    // The setters return nothing, so their records carry no ReturnValue child.
    EXPECT_TRUE(records[0].GetChild("ReturnValue").IsEmpty());
    EXPECT_EQ(Attribute(Argument(records[1], "tagExtractBodyPersistentDataOptions"), "type"),
              "ExtractBodyPersistentDataOptionsTag");
    // A bool argument is journalled with the text "false".
    EXPECT_EQ(Attribute(Argument(records[1], "store"), "value"), "false");
}

}  // namespace
}  // namespace testing
}  // namespace QEL
