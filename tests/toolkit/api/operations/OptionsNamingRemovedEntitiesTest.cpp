// Option objects naming kernel entities that a later modelling call removed: the interaction
// still saves and takes its checkpoints, the saved options read back naming only the entities
// that remain, and the loaded interaction compares equal to the one saved.

#include "tests/toolkit/core/frame/ApiTestFixture.h"
#include "tests/toolkit/model/transaction/ModelFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/features/QelFeatureApi.h"
#include "api/model/QelInstanceApi.h"
#include "api/operations/QelModellingApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "api/operations/QelOptionSettersApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"
#include "model/transaction/MakeFeatureOptions.h"
#include "model/transaction/ReplaceOptions.h"
#include "model/transaction/ShellOptions.h"
#include "model/transaction/TaperOptions.h"

#include <hxr.h>
#include <functional>

namespace QEL {
namespace testing {
namespace {

// A face with one of its edges, that edge's curve and one of its vertices.
struct Entities {
    // Zero means not yet set; EntitiesOfFace fills every field from one face.
    int face = 0;
    int edge = 0;
    int curve = 0;
    int vertex = 0;
};

// The edge and the vertex are each the first the kernel lists for the face, taken from separate
// lists, so the vertex need not lie on that edge. The curve is the edge's geometry. A face with no
// edges or vertices makes at() throw std::out_of_range.
Entities EntitiesOfFace(int face)
{
    Entities entities;
    entities.face = face;
    std::vector<int> edges, vertices;
    GetFaceEdges(face, &edges);
    GetFaceVertices(face, &vertices);
    entities.edge = edges.at(0);
    entities.curve = GetGeometryOfTopology(entities.edge);
    entities.vertex = vertices.at(0);
    return entities;
}

// The order of the list is kept. Each setter below is given the removed entity first and the kept
// one second, so index 1 is always the entry expected to survive.
Array<int> Tags(std::initializer_list<int> tags)
{
    Array<int> array;
    for (int tag : tags)
        array.Add(tag);
    return array;
}

// Two positions, one per named entity. The second goes with the kept entity, so a vertex that
// survives alone reads back 4.0, the x of Position(4, 5, 6), as its first number.
const Position s_positions[] = {Position(1, 2, 3), Position(4, 5, 6)};
const Array<Position> s_twoPositions(2, s_positions);
// The second value, 0.5, goes with the kept entity. The checks on tolerances and offsets that stay
// with their entity expect it.
const double s_values[] = {0.25, 0.5};
const Array<double> s_twoValues(2, s_values);

// One list of entities an option object holds: how it is set to name a removed entity and
// a remaining one, in that order, and the entities it then names (with any entity that goes
// with them, as a curve goes with its edge).
struct NamingCase {
    // Shown by SCOPED_TRACE, and the key CaseNamed looks up.
    const char* name;
    // Takes the interaction tag and answers the new option object's tag.
    int (*create)(int, ResultType*);
    // Called with the interaction tag, the option tag, the entities to be removed, the entities
    // kept, and the result.
    std::function<void(int, int, const Entities&, const Entities&, ResultType*)> set;
    // Reads the entity tags that an option object in the loaded interaction names.
    std::function<std::vector<int>(TaggedEntity*)> named;
    // Built from the kept entities only, in the order that named returns them.
    std::function<std::vector<int>(const Entities&)> expected;
};

// Casts to the concrete option class that the case's create function made.
template <typename Options>
Options& As(TaggedEntity* options)
{
    return *dynamic_cast<Options*>(options);
}

// Copies count tags, so a count of zero gives an empty list.
std::vector<int> ListOf(const int* tags, int count) { return std::vector<int>(tags, tags + count); }

// The change options are built before the block is read, so the block holds the lists as they now
// stand.
HXR_FACE_change_o_s ChangeBlock(TaggedEntity* options)
{
    ReplaceOptions& replace = As<ReplaceOptions>(options);
    replace.BuildChangeOptions();
    return replace.GetChangeOptionBlock();
}

// The taper block is filled through an out parameter and returned by value.
HXR_FACE_change_taper_o_s TaperBlock(TaggedEntity* options)
{
    HXR_FACE_change_taper_o_s block;
    As<TaperOptions>(options).GetOptionBlock(block);
    return block;
}

// The test keeps its option objects in this order and pairs options[i] with s_cases[i], so the
// order of the cases must not change between the two loops.
const std::vector<NamingCase> s_cases = {
    {"replace edge data", CreateReplaceOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         // Two edges with their two curves and two values; index 1 of each list belongs to the
         // kept edge.
         ReplaceOptionsSetEdgeData(i, o, Tags({gone.edge, kept.edge}),
                                   Tags({gone.curve, kept.curve}), s_twoValues,
                                   ReplaceEdgesUseTypeYes, r);
     },
     [](TaggedEntity* o) {
         const HXR_FACE_change_o_s block = ChangeBlock(o);
         // The edges come first and the curves are appended after them in the same order. One kept
         // edge therefore gives {edge, curve}, which is what expected lists.
         std::vector<int> named = ListOf(block.edges, block.n_edges);
         for (int i = 0; i < block.n_edges; ++i)
             named.push_back(block.curves[i]);
         // The tolerance stays with its edge.
         if (block.n_edges == 1) {
             // 0.5 is the value that was set for the kept edge, so the surviving tolerance must be
             // that one and not 0.25.
             EXPECT_EQ(block.edge_tolerances[0], 0.5);
         }
         return named;
     },
     [](const Entities& kept) {
         return std::vector<int>{kept.edge, kept.curve};
     }},
    {"replace vertex data", CreateReplaceOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         // Each vertex has a position and a value at the same index.
         ReplaceOptionsSetVertexData(i, o, Tags({gone.vertex, kept.vertex}), s_twoPositions,
                                     s_twoValues, r);
     },
     [](TaggedEntity* o) {
         const HXR_FACE_change_o_s block = ChangeBlock(o);
         // The position stays with its vertex.
         if (block.n_vertices == 1) {
             // 4.0 is the first number of the kept vertex's position, Position(4, 5, 6).
             EXPECT_EQ(block.vertex_positions[0], 4.0);
         }
         return ListOf(block.vertices, block.n_vertices);
     },
     [](const Entities& kept) { return std::vector<int>{kept.vertex}; }},
    {"replace edge help", CreateReplaceOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         // Help positions go with the edges; only the edge list is checked.
         ReplaceOptionsSetEdgeHelp(i, o, Tags({gone.edge, kept.edge}), s_twoPositions, r);
     },
     [](TaggedEntity* o) {
         const HXR_FACE_change_o_s block = ChangeBlock(o);
         return ListOf(block.help_edges, block.n_help_edges);
     },
     [](const Entities& kept) { return std::vector<int>{kept.edge}; }},
    {"replace vertex help", CreateReplaceOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         ReplaceOptionsSetVertexHelp(i, o, Tags({gone.vertex, kept.vertex}), s_twoPositions, r);
     },
     [](TaggedEntity* o) {
         const HXR_FACE_change_o_s block = ChangeBlock(o);
         return ListOf(block.help_vertices, block.n_help_vertices);
     },
     [](const Entities& kept) { return std::vector<int>{kept.vertex}; }},
    {"replace reblends", CreateReplaceOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         // A removed face and a kept face, both as reblend faces.
         ReplaceOptionsSetReblends(i, o, Tags({gone.face, kept.face}), r);
     },
     [](TaggedEntity* o) { return As<ReplaceOptions>(o).GetReblendFaces(); },
     [](const Entities& kept) { return std::vector<int>{kept.face}; }},
    {"taper reblends", CreateTaperOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         TaperOptionsSetReblends(i, o, Tags({gone.face, kept.face}), r);
     },
     [](TaggedEntity* o) { return As<TaperOptions>(o).GetReblendFaces(); },
     [](const Entities& kept) { return std::vector<int>{kept.face}; }},
    {"taper tapered edges", CreateTaperOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         // Taper options hold edge lists beside their reblends; each list is checked on its own.
         TaperOptionsSetTaperEdges(i, o, Tags({gone.edge, kept.edge}), r);
     },
     [](TaggedEntity* o) {
         const HXR_FACE_change_taper_o_s block = TaperBlock(o);
         return ListOf(block.tapered_edges, block.n_tapered_edges);
     },
     [](const Entities& kept) { return std::vector<int>{kept.edge}; }},
    {"taper normal edges", CreateTaperOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         TaperOptionsSetNormalEdges(i, o, Tags({gone.edge, kept.edge}), r);
     },
     [](TaggedEntity* o) {
         const HXR_FACE_change_taper_o_s block = TaperBlock(o);
         return ListOf(block.normal_edges, block.n_normal_edges);
     },
     [](const Entities& kept) { return std::vector<int>{kept.edge}; }},
    {"shell pierce faces", CreateShellOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         // Faces to pierce; the end of the test shells with these options.
         ShellOptionsSetPierceFaces(i, o, Tags({gone.face, kept.face}), r);
     },
     [](TaggedEntity* o) {
         const HXR_BODY_hollow_o_s& block = As<ShellOptions>(o).GetOptionBlock();
         return ListOf(block.pierce_faces, block.n_pierce_faces);
     },
     [](const Entities& kept) { return std::vector<int>{kept.face}; }},
    {"shell local faces", CreateShellOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         // The local face type is the same for both faces; only the face list is compared.
         ShellOptionsSetLocalFaces(i, o, Tags({gone.face, kept.face}), ShellLocalFaceTypeAdd, r);
     },
     [](TaggedEntity* o) {
         const HXR_BODY_hollow_o_s& block = As<ShellOptions>(o).GetOptionBlock();
         return ListOf(block.local_faces, block.n_local_faces);
     },
     [](const Entities& kept) { return std::vector<int>{kept.face}; }},
    {"shell offset faces", CreateShellOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         ShellOptionsSetOffsetInFaces(i, o, Tags({gone.face, kept.face}), s_twoValues, r);
     },
     [](TaggedEntity* o) {
         const HXR_BODY_hollow_o_s& block = As<ShellOptions>(o).GetOptionBlock();
         // The value stays with its face.
         if (block.n_offset_in_faces == 1) {
             // 0.5 is the offset that was set for the kept face.
             EXPECT_EQ(block.offset_in_values[0], 0.5);
         }
         return ListOf(block.offset_in_faces, block.n_offset_in_faces);
     },
     [](const Entities& kept) { return std::vector<int>{kept.face}; }},
    {"feature unders", CreateMakeFeatureOptions,
     [](int i, int o, const Entities& gone, const Entities& kept, ResultType* r) {
         // The removed entity is a face and the kept one an edge; labels 7 and 8 pair with them by
         // index.
         MakeFeatureOptionsSetUnders(i, o, Tags({gone.face, kept.edge}), Tags({7, 8}), 1, r);
     },
     [](TaggedEntity* o) {
         std::vector<int> unders, labels;
         // nullptr asks for no third list.
         As<MakeFeatureOptions>(o).GetUnders(unders, labels, nullptr);
         // The label stays with its under.
         if (labels.size() == 1) {
             // Label 8 was given to the kept edge.
             EXPECT_EQ(labels[0], 8);
         }
         return unders;
     },
     [](const Entities& kept) { return std::vector<int>{kept.edge}; }},
};

// A linear search. An unknown name records a failure that does not stop the test and answers 0,
// the first case.
std::size_t CaseNamed(const std::string& name)
{
    for (std::size_t i = 0; i < s_cases.size(); ++i)
        if (name == s_cases[i].name)
            return i;
    ADD_FAILURE() << "no case " << name;
    return 0;
}

class OptionsNamingRemovedEntitiesTest : public ApiTest {
protected:
    // The order matters: the interaction first, then argument checking, then both bodies as
    // instances, and only then the entities. The removed ones come from the blended body's
    // cylindrical face, and the kept ones from the other body, which the delete does not touch.
    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        m_interaction = TagManager::FindInteractionFromTag(m_tag);
        // Checking is on before any setter call, and at that point every named entity exists, so
        // each setter is expected to answer ResultTypeOk.
        OptionSetCheckArguments(m_tag, true, nullptr);
        m_blended = brennik::build::BlockWithBlend(2.0);
        m_other = brennik::build::Block();
        ResultType result = ResultTypeFail;
        CreateInstance(m_tag, m_blended, nullptr, &result);
        ASSERT_EQ(result, ResultTypeOk);
        CreateInstance(m_tag, m_other, nullptr, &result);
        ASSERT_EQ(result, ResultTypeOk);
        m_blend = FaceOfClass(m_blended, KernelClassCylinder);
        m_gone = EntitiesOfFace(m_blend);
        std::set<int> faces;
        GetBodyFaces(m_other, faces);
        // A std::set is ordered, so this is the other body's face with the lowest tag.
        m_kept = EntitiesOfFace(*faces.begin());
    }
    // The entity of the loaded model that is the saved one: same body place, class and
    // identifier are what the save file keeps of it.
    static bool SameEntity(int saved, int loaded)
    {
        // IsEntity is tested first, so the class and identifier are only read from a tag that is
        // an entity. The saved tag still belongs to the live first interaction.
        return IsEntity(loaded) && GetEntityClass(loaded) == GetEntityClass(saved) &&
               GetEntityIdentifier(loaded) == GetEntityIdentifier(saved);
    }

    int m_tag = 0;
    // Found from m_tag; it owns the option objects that the cases create.
    Interaction* m_interaction = nullptr;
    int m_blended = 0;
    int m_other = 0;
    int m_blend = 0;
    // Every field names something that deleting m_blend removes; the test asserts this before
    // saving.
    Entities m_gone;
    // Taken from m_other, which stays whole until the shell at the end.
    Entities m_kept;
};

TEST_F(OptionsNamingRemovedEntitiesTest, SaveAndCheckpointLeaveOutTheRemovedEntitiesOnly)
{
    // The journal is opened before any option object or delete, ahead of the checkpoint that
    // follows them.
    OpenJournalFile();
    std::vector<TaggedEntity*> options;
    for (const NamingCase& c : s_cases) {
        SCOPED_TRACE(c.name);
        ResultType result = ResultTypeFail;
        const int tag = c.create(m_tag, &result);
        ASSERT_EQ(result, ResultTypeOk);
        c.set(m_tag, tag, m_gone, m_kept, &result);
        ASSERT_EQ(result, ResultTypeOk);
        // The pointer is stored so that its entity id can find the matching object after the load.
        options.push_back(m_interaction->FindTaggedEntityFromTag(tag));
    }

    ResultType result = ResultTypeFail;
    const int deleteOptions = CreateDeleteFacesOptions(m_tag, &result);
    DeleteFaces(m_tag, Tags({m_blend}), deleteOptions, &result);
    ASSERT_EQ(result, ResultTypeOk);
    // If any of these survived, the cases would no longer name a removed entity, so the test
    // stops.
    for (int removed : {m_gone.face, m_gone.edge, m_gone.curve, m_gone.vertex})
        ASSERT_FALSE(IsEntity(removed));

    DebugJournalCheckpoint(m_tag, "after the delete", false, &result);
    EXPECT_EQ(result, ResultTypeOk);
    const std::string file = m_path + ".save.xml";
    DebugSaveInteraction(m_tag, file.c_str(), &result);
    ASSERT_EQ(result, ResultTypeOk);

    // Without this, loading a second interaction beside m_tag would not be allowed, and the two
    // could not be compared.
    Interaction::SetAllowMultipleInteractions(true);
    const int loadedTag = DebugLoadInteraction(file.c_str(), &result);
    // Adopt and the file removal run before the assert, so a failed load still leaves no save file
    // behind.
    Adopt(loadedTag);
    std::remove(file.c_str());
    ASSERT_EQ(result, ResultTypeOk);
    Interaction* loaded = TagManager::FindInteractionFromTag(loadedTag);
    for (std::size_t i = 0; i < s_cases.size(); ++i) {
        SCOPED_TRACE(s_cases[i].name);
        // Objects are matched by entity id, because tags in the loaded interaction differ from the
        // saved ones.
        TaggedEntity* read = loaded->FindTaggedEntityById(options[i]->GetEntityId());
        ASSERT_NE(read, nullptr);
        const std::vector<int> named = s_cases[i].named(read);
        const std::vector<int> expected = s_cases[i].expected(m_kept);
        // Equal sizes show that the removed entries were dropped. For example, replace edge data
        // set two edges and two curves, and must read back two tags: {edge, curve}.
        ASSERT_EQ(named.size(), expected.size());
        for (std::size_t k = 0; k < named.size(); ++k)
            EXPECT_TRUE(SameEntity(expected[k], named[k]));
    }
    EXPECT_TRUE(DebugCompareInteractions(m_tag, loadedTag, false, &result));
    EXPECT_EQ(result, ResultTypeOk);

    // The shell options read back are whole: a shell opens the remaining face they name. The
    // saved ones still name the removed face too, which the add-on refuses: the shell fails
    // and the body stays as it was.
    const std::size_t shell = CaseNamed("shell pierce faces");
    TaggedEntity* readShell = loaded->FindTaggedEntityById(options[shell]->GetEntityId());
    // The body is found through the kept face that the loaded options name, since the loaded model
    // has its own tags.
    const int loadedBody = GetOwningBody(s_cases[shell].named(readShell).at(0));
    const double loadedVolume = brennik::build::Volume(loadedBody);
    Shell(loadedTag, 1.0, loadedBody, readShell->GetTag(), &result);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_LT(brennik::build::Volume(loadedBody), loadedVolume);
    const double volume = brennik::build::Volume(m_other);
    // These are the saved options of the first interaction, which still name the removed face as
    // well.
    Shell(m_tag, 1.0, m_other, options[shell]->GetTag(), &result);
    EXPECT_EQ(result, ResultTypeFail);
    EXPECT_EQ(brennik::build::Volume(m_other), volume);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
