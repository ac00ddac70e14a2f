// The fourteen option objects of the one-shot modelling operations: one shape for type codes,
// registration, snapshots, comparison and XML, then the blocks and tokens each hands to the
// add-on, the settings rollback restores, and the lists a block points into.

#include "OptionsFixture.h"

#include "model/transaction/BlockOptions.h"
#include "model/transaction/ReplaceOptions.h"
#include "model/transaction/ShellOptions.h"
#include "model/transaction/TaperOptions.h"

#include <hxr.h>
#include <cstring>
#include <functional>

namespace QEL {
namespace testing {
namespace {

// One row of the class table: the element name the class writes, its type code, a factory for a
// fresh object on an interaction, and a reader that builds one from XML. With these rows the first
// test can treat all classes alike.
struct OptionClass {
    const char* name;
    ObjectType type;
    std::function<SerializableObject*(Interaction*)> make;
    std::function<SerializableObject*(Interaction*, XMLIO&)> read;
};

// Builds a row from the static members of T. T must provide s_className, s_objectType, a
// constructor taking Interaction*, and a static CreateFromXML. The reader returns whatever
// CreateFromXML gives as the base pointer, so a null result stays null.
template <typename T>
OptionClass Entry()
{
    return {T::s_className, T::s_objectType,
            [](Interaction* i) -> SerializableObject* { return new T(i); },
            [](Interaction* i, XMLIO& xmlio) -> SerializableObject* {
                return T::CreateFromXML(i, xmlio);
            }};
}

// A function-local static built on the first call. The rows must stay in the same order as
// expectedTypes in the first test, because that test pairs them by index.
const std::vector<OptionClass>& OptionClasses()
{
    static const std::vector<OptionClass> s_classes = {
        Entry<ReorderBlendsOptions>(),
        Entry<CutOptions>(),
        Entry<CopyOptions>(),
        Entry<DeleteFacesOptions>(),
        Entry<ShellOptions>(),
        Entry<PasteOptions>(),
        Entry<OffsetFacesOptions>(),
        Entry<TaperOptions>(),
        Entry<ReplaceOptions>(),
        Entry<ReplaceFacesWithSheetOptions>(),
        Entry<ExtractBodyPersistentDataOptions>(),
        Entry<RestoreBodyPersistentDataOptions>(),
        Entry<RemoveFaceShellPersistentDataOptions>(),
        Entry<BodyIsPasteToolOptions>(),
    };
    return s_classes;
}

using OptionObjects = OptionsTest;

// Checks each of the fourteen classes in turn: its type code, its registration under its own tag,
// equality with its clone, inequality with the previous class's object, an XML round trip that
// compares equal, and refusal of an element with another name. The object from the previous pass
// stays alive for one more pass so that there is always a live object of another class to compare
// against.
TEST_F(OptionObjects, EveryClassCarriesItsTypeAndComparesEqualToItsSnapshotAndItsElementReadBack)
{
    // Listed in the same order as OptionClasses(), since entry i is checked against row i.
    const std::vector<ObjectType> expectedTypes = {ObjectTypeReorderBlendsOptions,
                                                   ObjectTypeCutOptions,
                                                   ObjectTypeCopyOptions,
                                                   ObjectTypeDeleteFacesOptions,
                                                   ObjectTypeShellOptions,
                                                   ObjectTypePasteOptions,
                                                   ObjectTypeOffsetFacesOptions,
                                                   ObjectTypeTaperOptions,
                                                   ObjectTypeReplaceOptions,
                                                   ObjectTypeReplaceFacesWithSheetOptions,
                                                   ObjectTypeExtractBodyPersistentDataOptions,
                                                   ObjectTypeRestoreBodyPersistentDataOptions,
                                                   ObjectTypeRemoveFaceShellPersistentDataOptions,
                                                   ObjectTypeBodyIsPasteToolOptions};
    // Guards the expectedTypes[i] lookup in the loop below.
    ASSERT_EQ(OptionClasses().size(), expectedTypes.size());
    // Holds the object from the previous pass. It is destroyed only after the current object has
    // been compared with it.
    SerializableObject* previous = nullptr;
    for (std::size_t i = 0; i < OptionClasses().size(); ++i) {
        const OptionClass& option = OptionClasses()[i];
        SCOPED_TRACE(option.name);
        // With a live interaction, construction registers the object, so the tag manager hands the
        // same pointer back for its tag.
        SerializableObject* object = option.make(m_interaction);
        EXPECT_EQ(object->GetType(), expectedTypes[i]);
        EXPECT_EQ(m_interaction->FindTaggedEntityFromTag(object->GetTag()), object);

        // Clone returns a RollableEntity, so it is cast to TaggedEntity for Compare. The snapshot
        // is released rather than destroyed.
        RollableEntity* snapshot = object->Clone();
        EXPECT_TRUE(object->Compare(dynamic_cast<TaggedEntity*>(snapshot)));
        snapshot->Release();
        // Skipped on the first pass. From the second pass on, objects of two different classes
        // must compare unequal.
        if (previous) {
            EXPECT_FALSE(object->Compare(previous));
        }

        auto writer = Writer();
        ASSERT_TRUE(object->DoIO(*writer));
        const std::string text = writer->ToText();
        // The element must be named after the class and carry "id" followed by the entity id. With
        // entity id 7 the text must contain <CutOptions id="id7", and the closing quote in the
        // search keeps id70 from matching.
        EXPECT_NE(text.find("<" + std::string(option.name) + " id=\"id" +
                            std::to_string(object->GetEntityId()) + "\""),
                  std::string::npos)
            << text;
        // The reader loads the text just written, and its body map knows the same block as the
        // writer's.
        auto reader = Reader(text);
        SerializableObject* back = option.read(m_interaction, *reader);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), expectedTypes[i]);
        EXPECT_TRUE(object->Compare(back));
        // The read-back object is registered on the interaction, so it is destroyed rather than
        // released.
        back->Destroy();

        // An element of another name is not read, and leaves no object behind.
        const int registered = m_interaction->GetTagManager()->GetNumTaggedEnts();
        auto other = Reader("<Test><Instance id=\"id900\"/></Test>");
        EXPECT_EQ(option.read(m_interaction, *other), nullptr);
        EXPECT_EQ(m_interaction->GetTagManager()->GetNumTaggedEnts(), registered);

        // Destroyed only after the current object has been compared with it.
        if (previous)
            previous->Destroy();
        // The current object becomes the comparison partner for the next pass.
        previous = object;
    }
    // The size assertion proves there are fourteen rows, so the loop always leaves a non-null last
    // object to destroy here.
    previous->Destroy();
}

// Checks the option blocks freshly built objects hold, before any setter runs.
TEST_F(OptionObjects, NewObjectsHoldTheDefaultBlocks)
{
    // Set before the sheet options are built: with a live interaction their tolerance comes out as
    // this 1e-5. With a null interaction (checked below) it comes out as 1e-6.
    m_interaction->SetModellingTolerance(1e-5);
    // A null interaction leaves these stack objects unregistered, and they end with the scope.
    CutOptions cut(nullptr);
    CopyOptions copy(nullptr);
    OffsetFacesOptions offset(nullptr);
    EXPECT_EQ(cut.GetOptionBlock().version, 1);
    EXPECT_EQ(cut.GetOptionBlock().partition, 0);
    EXPECT_EQ(copy.GetOptionBlock().version, 1);
    EXPECT_EQ(copy.GetOptionBlock().partition, 0);
    EXPECT_EQ(offset.GetOptionBlock().version, 1);
    EXPECT_EQ(offset.GetOptionBlock().reference_face, 0);
    EXPECT_EQ(DeleteFacesOptions(nullptr).GetOptionBlock().version, 1);
    EXPECT_EQ(RestoreBodyPersistentDataOptions(nullptr).GetOptionBlock().version, 1);
    EXPECT_EQ(RemoveFaceShellPersistentDataOptions(nullptr).GetOptionBlock().version, 1);
    EXPECT_EQ(BodyIsPasteToolOptions(nullptr).GetOptionBlock().version, 1);

    ExtractBodyPersistentDataOptions extract(nullptr);
    // The extract, taper and merge blocks are filled into a block the caller supplies. The other
    // classes return a reference to a block they hold.
    HXR_BODY_extract_relations_o_s extractBlock;
    extract.GetOptionBlock(extractBlock);
    EXPECT_EQ(extractBlock.version, 2);
    EXPECT_TRUE(extractBlock.store);

    PasteOptions pasteOptions(nullptr);
    const HXR_BODY_paste_o_s& paste = pasteOptions.GetOptionBlock();
    EXPECT_EQ(paste.version, 4);
    EXPECT_EQ(paste.paste_type, 50200);
    EXPECT_FALSE(paste.flag);
    EXPECT_EQ(paste.option, 50260);
    EXPECT_EQ(paste.reblend, 50341);

    // Built on the heap with the live interaction, because the tolerance check depends on it. It
    // is released through Destroy.
    auto* sheet = new ReplaceFacesWithSheetOptions(m_interaction);
    EXPECT_EQ(sheet->GetOptionBlock().version, 1);
    EXPECT_EQ(sheet->GetOptionBlock().tolerance, 1e-5);
    EXPECT_EQ(sheet->GetOptionBlock().option, 50081);
    EXPECT_EQ(sheet->GetOptionBlock().sheet_option, 50320);
    // The OR of the three reserved words is zero only if each word is zero.
    EXPECT_EQ(sheet->GetOptionBlock().reserved[0] | sheet->GetOptionBlock().reserved[1] |
                  sheet->GetOptionBlock().reserved[2],
              0);
    sheet->Destroy();
    EXPECT_EQ(ReplaceFacesWithSheetOptions(nullptr).GetOptionBlock().tolerance, 1e-6);

    ShellOptions shell(nullptr);
    const HXR_BODY_hollow_o_s& hollow = shell.GetOptionBlock();
    // GetType on ShellOptions returns the shell direction, not the object's type code.
    EXPECT_EQ(shell.GetType(), ShellTypeInwards);
    EXPECT_EQ(hollow.version, 1);
    // The four list counts are checked with a single sum, and two of the list pointers are checked
    // for null.
    EXPECT_EQ(hollow.n_pierce_faces + hollow.n_offset_out_faces + hollow.n_offset_in_faces +
                  hollow.n_local_faces,
              0);
    EXPECT_EQ(hollow.pierce_faces, nullptr);
    EXPECT_EQ(hollow.offset_in_values, nullptr);
    EXPECT_EQ(hollow.local_face_type, 50282);

    TaperOptions taper(nullptr);
    HXR_FACE_change_taper_o_s taperBlock;
    taper.GetOptionBlock(taperBlock);
    EXPECT_EQ(taperBlock.version, 1);
    EXPECT_EQ(taperBlock.tapered_edges, nullptr);
    EXPECT_EQ(taperBlock.n_tapered_edges, 0);
    EXPECT_EQ(taperBlock.normal_edges, nullptr);
    EXPECT_EQ(taperBlock.n_normal_edges, 0);
    EXPECT_EQ(taperBlock.method, 50120);
    EXPECT_EQ(taperBlock.laminar_edge, 50140);
    // Both the taper and the replace options start with maintainShell set.
    EXPECT_TRUE(taper.GetMaintainShell());

    ReplaceOptions replace(nullptr);
    HXR_FACE_change_surface_o_s merge;
    replace.GetMergeOptionBlock(merge);
    EXPECT_EQ(merge.version, 1);
    EXPECT_EQ(merge.merge, 50160);
    EXPECT_TRUE(replace.GetMaintainShell());
    // With nothing to replace, the built block is exactly the reset block.
    HXR_FACE_change_o_s reset;
    // Fills a fresh block with the reset values, for a byte-for-byte comparison with the block
    // BuildChangeOptions makes when no lists are set.
    ResetFaceChangeOptionBlock(reset);
    replace.BuildChangeOptions();
    EXPECT_EQ(std::memcmp(&replace.GetChangeOptionBlock(), &reset, sizeof reset), 0);
    EXPECT_EQ(reset.version, 1);
    EXPECT_TRUE(reset.first_flag && reset.second_flag);
    EXPECT_EQ(reset.option, 50081);
    EXPECT_EQ(reset.edges_use, 50100);
}

// Maps each setting to the token written into the add-on block, including enum values outside the
// named ones.
TEST_F(OptionObjects, SettingsBecomeTheAddOnTokens)
{
    PasteOptions paste(nullptr);
    const struct {
        int type;
        int token;
    } pasteTypes[] = {{PasteTypeSubtract, 50202},
                      {3, 50202},
                      {PasteTypeAdd, 50201},
                      {-1, 50201},
                      {PasteTypeDefault, 50200}};
    for (const auto& step : pasteTypes) {
        paste.SetPasteType(static_cast<PasteType>(step.type));
        EXPECT_EQ(paste.GetOptionBlock().paste_type, step.token) << step.type;
    }
    // Reblend is a two-way switch between two tokens, and true gives the default token.
    paste.SetReblend(false);
    EXPECT_EQ(paste.GetOptionBlock().reblend, 50340);
    paste.SetReblend(true);
    EXPECT_EQ(paste.GetOptionBlock().reblend, 50341);

    const std::vector<int> two = {m_faces[0], m_faces[1]};
    const struct {
        std::vector<int> faces;
        int type;
        int token;
        int count;
    } localFaces[] = {{two, ShellLocalFaceTypeAdd, 50280, 2},
                      {two, ShellLocalFaceTypeExclude, 50281, 2},
                      {two, 7, 50280, 2},
                      {two, ShellLocalFaceTypeNone, 50282, 0},
                      {{}, ShellLocalFaceTypeExclude, 50282, 0}};
    ShellOptions shell(nullptr);
    for (const auto& step : localFaces) {
        shell.SetLocalFaces(step.faces, static_cast<ShellLocalFaceType>(step.type));
        EXPECT_EQ(shell.GetOptionBlock().local_face_type, step.token) << step.type;
        EXPECT_EQ(shell.GetOptionBlock().n_local_faces, step.count);
        // The local-face pointer is null exactly when the count is zero.
        EXPECT_EQ(shell.GetOptionBlock().local_faces == nullptr, step.count == 0);
    }

    TaperOptions taper(nullptr);
    HXR_FACE_change_taper_o_s block;
    // Methods 1 to 5 map to five consecutive tokens. The values 0 and 6 fall back to method 1's
    // token.
    const int methods[][2] = {{1, 50120}, {2, 50121}, {3, 50122}, {4, 50123},
                              {5, 50124}, {0, 50120}, {6, 50120}};
    for (const auto& method : methods) {
        taper.SetTaperMethodType(static_cast<TaperMethodType>(method[0]));
        taper.GetOptionBlock(block);
        EXPECT_EQ(block.method, method[1]) << method[0];
    }
    // Laminar type 3 falls back to type 1's token.
    const int laminar[][2] = {{2, 50141}, {1, 50140}, {3, 50140}};
    for (const auto& type : laminar) {
        taper.SetTaperLaminarEdgeType(static_cast<TaperLaminarEdgeType>(type[0]));
        taper.GetOptionBlock(block);
        EXPECT_EQ(block.laminar_edge, type[1]) << type[0];
    }
    // Setting only the tapered edges leaves the normal-edge list null.
    taper.SetTaperEdges({m_edges[0], m_edges[1]});
    taper.GetOptionBlock(block);
    EXPECT_EQ(block.n_tapered_edges, 2);
    EXPECT_EQ(block.tapered_edges[1], m_edges[1]);
    EXPECT_EQ(block.normal_edges, nullptr);

    ReplaceOptions replace(nullptr);
    HXR_FACE_change_surface_o_s merge;
    // Merge type 4 falls back to merge type 1's token.
    const int merges[][2] = {{1, 50160}, {2, 50161}, {3, 50162}, {4, 50160}};
    for (const auto& type : merges) {
        replace.SetReplaceMergeType(static_cast<ReplaceMergeType>(type[0]));
        replace.GetMergeOptionBlock(merge);
        EXPECT_EQ(merge.merge, type[1]) << type[0];
    }
    // Each pass replaces the edge data. The change block is read only after BuildChangeOptions,
    // which runs on every pass. Use value 0 falls back to value 1's token.
    const int uses[][2] = {{1, 50100}, {2, 50101}, {3, 50102}, {0, 50100}};
    for (const auto& use : uses) {
        ASSERT_TRUE(replace.SetEdgeData({m_edges[0]}, {GetGeometryOfTopology(m_edges[0])}, {1e-6},
                                        static_cast<ReplaceEdgesUseType>(use[0])));
        replace.BuildChangeOptions();
        EXPECT_EQ(replace.GetChangeOptionBlock().edges_use, use[1]) << use[0];
    }
}

// Checks that the built change block points at each list, and that positions are laid out as flat
// x, y, z triples.
TEST_F(OptionObjects, TheChangeBlockPointsAtTheListsAndPositionTriples)
{
    auto* replace = new ReplaceOptions(m_interaction);
    const int curve = GetGeometryOfTopology(m_edges[0]);
    ASSERT_TRUE(replace->SetEdgeData({m_edges[0], m_edges[1]}, {curve, curve}, {1e-6, 2e-6},
                                     ReplaceEdgesUseTypeExisting));
    ASSERT_TRUE(replace->SetVertexData({m_vertices[0]}, {Position(1, 2, 3)}, {1e-5}));
    ASSERT_TRUE(replace->SetEdgeHelp({m_edges[2]}, {Position(4, 5, 6)}));
    ASSERT_TRUE(replace->SetVertexHelp({m_vertices[1], m_vertices[2]},
                                       {Position(7, 8, 9), Position(10, 11, 12)}));
    // Built once, after all four setters have run.
    replace->BuildChangeOptions();
    const HXR_FACE_change_o_s& block = replace->GetChangeOptionBlock();
    EXPECT_EQ(block.n_edges, 2);
    EXPECT_EQ(block.edges[1], m_edges[1]);
    EXPECT_EQ(block.curves[0], curve);
    EXPECT_EQ(block.edge_tolerances[1], 2e-6);
    EXPECT_EQ(block.edges_use, 50102);
    EXPECT_EQ(block.n_vertices, 1);
    // Index 2 is the z of the first vertex triple (1, 2, 3), so 3.
    EXPECT_EQ(block.vertex_positions[2], 3.0);
    EXPECT_EQ(block.vertex_tolerances[0], 1e-5);
    EXPECT_EQ(block.n_help_edges, 1);
    // Index 0 is the x of the help edge's triple (4, 5, 6), so 4.
    EXPECT_EQ(block.help_edge_positions[0], 4.0);
    EXPECT_EQ(block.n_help_vertices, 2);
    // Index 5 is 1*3+2, the z of the second triple (10, 11, 12), so 12.
    EXPECT_EQ(block.help_vertex_positions[5], 12.0);
    replace->Destroy();
}

// Checks that setters accept lists of unequal length, and that the built counts never go past the
// shorter list a count depends on.
TEST_F(OptionObjects, ListsOfUnequalLengthsAreAcceptedAndTheBlockNeverReadsPastAListsEnd)
{
    ReplaceOptions replace(nullptr);
    const int curve = GetGeometryOfTopology(m_edges[0]);
    const std::vector<int> threeEdges = {m_edges[0], m_edges[1], m_edges[2]};
    // Three edges with one tolerance: the tolerance stands for all three.
    ASSERT_TRUE(
        replace.SetEdgeData(threeEdges, {curve, curve, curve}, {1e-6}, ReplaceEdgesUseTypeYes));
    // The single tolerance is read back at index 2 below, and the curve count matches the three
    // edges.
    replace.BuildChangeOptions();
    const HXR_FACE_change_o_s& block = replace.GetChangeOptionBlock();
    ASSERT_EQ(block.n_edges, 3);
    EXPECT_EQ(block.edge_tolerances[2], 1e-6);
    EXPECT_EQ(block.curves[2], curve);

    // One case per list: the setter call, a reader for the count after a rebuild, and the count
    // expected.
    struct Case {
        const char* name;
        std::function<bool()> set;
        std::function<int()> count;
        int expected;
    };
    const std::vector<Case> cases = {
        {"edges past their curves",
         [&] {
             // Three edges with one curve and three tolerances give a count of 1, so the curve
             // list bounds the count.
             return replace.SetEdgeData(threeEdges, {curve}, {1e-6, 2e-6, 3e-6},
                                        ReplaceEdgesUseTypeYes);
         },
         [&] { return block.n_edges; }, 1},
        {"vertices without positions",
         [&] { return replace.SetVertexData({m_vertices[0]}, {}, {1e-6}); },
         [&] { return block.n_vertices; }, 0},
        {"vertices without tolerances",
         [&] {
             // Two vertices with two positions and no tolerances keep a count of 2. The last check
             // in this test then expects the missing tolerance at index 1 to read 0.0.
             return replace.SetVertexData({m_vertices[0], m_vertices[1]},
                                          {Position(0, 0, 0), Position(1, 1, 1)}, {});
         },
         [&] { return block.n_vertices; }, 2},
        {"help edges past their positions",
         [&] { return replace.SetEdgeHelp(threeEdges, {Position(0, 0, 0)}); },
         [&] { return block.n_help_edges; }, 1},
        {"help positions past their vertices",
         [&] {
             // One vertex with two help positions gives a count of 1, so the shorter vertex list
             // bounds the count.
             return replace.SetVertexHelp({m_vertices[0]}, {Position(0, 0, 0), Position(1, 1, 1)});
         },
         [&] { return block.n_help_vertices; }, 1},
    };
    // Each case replaces one list and rebuilds. Block is a reference to the object's own block, so
    // each count is read after the rebuild.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.set());
        replace.BuildChangeOptions();
        EXPECT_EQ(c.count(), c.expected);
    }
    // The last reads of every list the block points at stay inside it (the sanitizers see to it).
    EXPECT_EQ(block.edge_tolerances[0], 1e-6);
    // The last vertex data had no tolerances, and index 1 reads 0.0.
    EXPECT_EQ(block.vertex_tolerances[1], 0.0);
    // The last help edges were three edges with one position (0, 0, 0). Index 2 is that triple's
    // z, so 0.
    EXPECT_EQ(block.help_edge_positions[2], 0.0);
    // The last help vertex data was one vertex with triples (0, 0, 0) and (1, 1, 1). Index 2 is
    // the first triple's z, so 0.
    EXPECT_EQ(block.help_vertex_positions[2], 0.0);

    ShellOptions shell(nullptr);
    // Two faces with one value give two offsets, and the single value stands for both. One face
    // with two values gives one.
    ASSERT_TRUE(shell.SetOffsetInFaces({m_faces[0], m_faces[1]}, {1.0}));
    ASSERT_TRUE(shell.SetOffsetOutFaces({m_faces[2]}, {1.0, 2.0}));
    ASSERT_EQ(shell.GetOptionBlock().n_offset_in_faces, 2);
    EXPECT_EQ(shell.GetOptionBlock().offset_in_values[1], 1.0);
    ASSERT_EQ(shell.GetOptionBlock().n_offset_out_faces, 1);
    EXPECT_EQ(shell.GetOptionBlock().offset_out_values[0], 1.0);
    // An empty face list clears the faces whatever values come with it.
    EXPECT_TRUE(shell.SetOffsetInFaces({}, {1.5}));
    EXPECT_EQ(shell.GetOptionBlock().n_offset_in_faces, 0);
    EXPECT_EQ(shell.GetOptionBlock().offset_in_values, nullptr);
}

// Takes a mark, changes settings on five objects, then rolls back to the mark. Shell, taper and
// replace return to their defaults. The paste and extract settings keep their values.
TEST_F(OptionObjects, RollbackRestoresTheRecordedSettingsAndKeepsTheOthers)
{
    auto* paste = new PasteOptions(m_interaction);
    auto* extract = new ExtractBodyPersistentDataOptions(m_interaction);
    auto* shell = new ShellOptions(m_interaction);
    auto* taper = new TaperOptions(m_interaction);
    auto* replace = new ReplaceOptions(m_interaction);
    // The mark taken before any change. The second mark at the end comes after all of them.
    const int mark = m_interaction->CreateMark();

    paste->SetPasteType(PasteTypeSubtract);
    paste->SetReblend(false);
    extract->SetStore(false);
    shell->SetType(ShellTypeSymmetric);
    shell->SetPierceFaces({m_faces[0]});
    ASSERT_TRUE(shell->SetOffsetOutFaces({m_faces[1]}, {2.0}));
    taper->SetTaperMethodType(TaperMethodTypeNormal);
    taper->SetMaintainShell(false);
    taper->SetNormalEdges({m_edges[0]});
    replace->SetReplaceMergeType(ReplaceMergeTypeOut);
    replace->SetReblends({m_faces[2]});
    m_interaction->CreateMark();
    m_interaction->RollToMark(mark);

    // The subtract token and the reblend-off token survive the rollback, as does store being
    // false.
    EXPECT_EQ(paste->GetOptionBlock().paste_type, 50202);
    EXPECT_EQ(paste->GetOptionBlock().reblend, 50340);
    EXPECT_FALSE(extract->GetOptionBlock().store);
    // The shell returns to inwards with no pierce faces and no offset-out values.
    EXPECT_EQ(shell->GetType(), ShellTypeInwards);
    EXPECT_EQ(shell->GetOptionBlock().n_pierce_faces, 0);
    EXPECT_EQ(shell->GetOptionBlock().pierce_faces, nullptr);
    EXPECT_EQ(shell->GetOptionBlock().offset_out_values, nullptr);
    HXR_FACE_change_taper_o_s block;
    taper->GetOptionBlock(block);
    EXPECT_EQ(block.method, 50120);
    EXPECT_EQ(block.n_normal_edges, 0);
    EXPECT_TRUE(taper->GetMaintainShell());
    HXR_FACE_change_surface_o_s merge;
    replace->GetMergeOptionBlock(merge);
    EXPECT_EQ(merge.merge, 50160);
    EXPECT_TRUE(replace->GetReblendFaces().empty());

    // Each object was made on the live interaction, so each is destroyed.
    for (SerializableObject* object :
         std::vector<SerializableObject*>{paste, extract, shell, taper, replace})
        object->Destroy();
}

// The clone's block must point into the clone's own lists. The original is destroyed before the
// clone is read, so pointers into the original's lists would be invalid.
TEST_F(OptionObjects, AShellSnapshotsBlockPointsAtItsOwnLists)
{
    auto* shell = new ShellOptions(m_interaction);
    shell->SetPierceFaces({m_faces[0], m_faces[1]});
    shell->SetLocalFaces({m_faces[2]}, ShellLocalFaceTypeExclude);
    ASSERT_TRUE(shell->SetOffsetInFaces({m_faces[3]}, {0.25}));
    ASSERT_TRUE(shell->SetOffsetOutFaces({m_faces[4]}, {0.5}));
    // Clone returns a RollableEntity, so it is cast to ShellOptions to reach the hollow block.
    auto* copy = dynamic_cast<ShellOptions*>(shell->Clone());
    ASSERT_NE(copy, nullptr);
    shell->Destroy();

    const HXR_BODY_hollow_o_s& block = copy->GetOptionBlock();
    ASSERT_EQ(block.n_pierce_faces, 2);
    EXPECT_EQ(block.pierce_faces[1], m_faces[1]);
    EXPECT_EQ(block.local_face_type, 50281);
    EXPECT_EQ(block.local_faces[0], m_faces[2]);
    EXPECT_EQ(block.offset_in_faces[0], m_faces[3]);
    EXPECT_EQ(block.offset_in_values[0], 0.25);
    EXPECT_EQ(block.offset_out_faces[0], m_faces[4]);
    EXPECT_EQ(block.offset_out_values[0], 0.5);
    // The clone is released, as the snapshot is in the first test.
    copy->Release();
}

// Compare treats lists by their counts and shell offset values within a tolerance.
TEST_F(OptionObjects, ListsCompareByTheirCountsAndShellValuesWithinTolerance)
{
    TaperOptions taperA(nullptr), taperB(nullptr);
    // Different edges with equal counts compare equal. A reblend list on only one side makes them
    // unequal.
    taperA.SetTaperEdges({m_edges[0], m_edges[1]});
    taperB.SetTaperEdges({m_edges[2], m_edges[3]});
    EXPECT_TRUE(taperA.Compare(&taperB));
    taperB.SetReblends({m_faces[0]});
    EXPECT_FALSE(taperA.Compare(&taperB));

    ReplaceOptions replaceA(nullptr), replaceB(nullptr);
    const int curve = GetGeometryOfTopology(m_edges[0]);
    // Different edges and tolerances (1e-6 against 5e-6) with equal counts compare equal.
    // Maintain-shell differing makes them unequal.
    ASSERT_TRUE(replaceA.SetEdgeData({m_edges[0]}, {curve}, {1e-6}, ReplaceEdgesUseTypeYes));
    ASSERT_TRUE(replaceB.SetEdgeData({m_edges[1]}, {curve}, {5e-6}, ReplaceEdgesUseTypeYes));
    EXPECT_TRUE(replaceA.Compare(&replaceB));
    replaceB.SetMaintainShell(false);
    EXPECT_FALSE(replaceA.Compare(&replaceB));

    ShellOptions shellA(nullptr), shellB(nullptr);
    ASSERT_TRUE(shellA.SetOffsetInFaces({m_faces[0]}, {1.0}));
    // Values 1.0 and 1.0 + 1e-9 compare equal. Against 1.1 they do not.
    ASSERT_TRUE(shellB.SetOffsetInFaces({m_faces[1]}, {1.0 + 1e-9}));
    EXPECT_TRUE(shellA.Compare(&shellB));
    ASSERT_TRUE(shellB.SetOffsetInFaces({m_faces[1]}, {1.1}));
    EXPECT_FALSE(shellA.Compare(&shellB));

    PasteOptions pasteA(nullptr), pasteB(nullptr);
    EXPECT_TRUE(pasteA.Compare(&pasteB));
    pasteB.SetReblend(false);
    EXPECT_FALSE(pasteA.Compare(&pasteB));
    ExtractBodyPersistentDataOptions extractA(nullptr), extractB(nullptr);
    // The two extract objects still compare equal when only store differs.
    extractB.SetStore(false);
    EXPECT_TRUE(extractA.Compare(&extractB));
}

TEST_F(OptionObjects, ShellElementSkipsDeadFacesAndLeavesOutWhatIsNotSet)
{
    auto* shell = new ShellOptions(m_interaction);
    shell->SetType(ShellTypeOutwards);
    // The second pierce face belongs to a deleted body. Only the live face comes back on reading.
    shell->SetPierceFaces({m_faces[0], DeadFace()});
    ASSERT_TRUE(shell->SetOffsetInFaces({m_faces[1], m_faces[2]}, {0.0, 0.75}));
    auto writer = Writer();
    ASSERT_TRUE(shell->DoIO(*writer));
    const std::string text = writer->ToText();
    // With no local faces, no localFaceType attribute is written. An offset of 0.0 writes no
    // offsetValue="0", yet it reads back as 0.0 below.
    EXPECT_EQ(text.find("localFaceType"), std::string::npos) << text;
    EXPECT_EQ(text.find("offsetValue=\"0\""), std::string::npos) << text;

    auto reader = Reader(text);
    ShellOptions* back = ShellOptions::CreateFromXML(m_interaction, *reader);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), ShellTypeOutwards);
    const HXR_BODY_hollow_o_s& block = back->GetOptionBlock();
    ASSERT_EQ(block.n_pierce_faces, 1);
    EXPECT_EQ(block.pierce_faces[0], m_faces[0]);
    EXPECT_EQ(block.n_local_faces, 0);
    // With no local faces in the text, the type reads back as the same token a new shell holds.
    EXPECT_EQ(block.local_face_type, 50282);
    ASSERT_EQ(block.n_offset_in_faces, 2);
    EXPECT_EQ(block.offset_in_values[0], 0.0);
    EXPECT_EQ(block.offset_in_values[1], 0.75);

    // Local faces travel with their type.
    shell->SetLocalFaces({m_faces[3]}, ShellLocalFaceTypeExclude);
    // A fresh writer, so the second element is read on its own.
    auto second = Writer();
    ASSERT_TRUE(shell->DoIO(*second));
    auto secondReader = Reader(second->ToText());
    ShellOptions* local = ShellOptions::CreateFromXML(m_interaction, *secondReader);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetOptionBlock().local_face_type, 50281);
    EXPECT_EQ(local->GetOptionBlock().local_faces[0], m_faces[3]);
    shell->Destroy();
    back->Destroy();
    local->Destroy();
}

// Checks that the taper and replace list elements read back their entities, their values and the
// settings written with them.
TEST_F(OptionObjects, ListElementsReadBackTheirEntitiesAndValues)
{
    auto* taper = new TaperOptions(m_interaction);
    taper->SetTaperMethodType(TaperMethodTypeIsocline);
    taper->SetTaperLaminarEdgeType(TaperLaminarEdgeTypeDraw);
    taper->SetMaintainShell(false);
    // The dead face does not come back: the read-back reblend list holds only the first face.
    taper->SetReblends({m_faces[0], DeadFace()});
    taper->SetTaperEdges({m_edges[0], m_edges[1]});
    taper->SetNormalEdges({m_edges[2]});
    auto* replace = new ReplaceOptions(m_interaction);
    ASSERT_TRUE(replace->SetEdgeData({m_edges[0]}, {GetGeometryOfTopology(m_edges[0])}, {2e-6},
                                     ReplaceEdgesUseTypeYes));
    ASSERT_TRUE(replace->SetVertexData({m_vertices[0]}, {Position(1.5, 2.5, 3.5)}, {1e-5}));
    ASSERT_TRUE(replace->SetEdgeHelp({m_edges[1]}, {Position(4, 5, 6)}));
    ASSERT_TRUE(replace->SetVertexHelp({m_vertices[1]}, {Position(7, 8, 9)}));
    replace->SetReplaceMergeType(ReplaceMergeTypeIn);
    replace->SetReblends({m_faces[1]});

    auto writer = Writer();
    ASSERT_TRUE(taper->DoIO(*writer));
    // Both elements go into one writer. They are read back in the same order they were written:
    // taper first, then replace.
    ASSERT_TRUE(replace->DoIO(*writer));
    auto reader = Reader(writer->ToText());
    TaperOptions* taperBack = TaperOptions::CreateFromXML(m_interaction, *reader);
    ReplaceOptions* replaceBack = ReplaceOptions::CreateFromXML(m_interaction, *reader);
    ASSERT_NE(taperBack, nullptr) << writer->ToText();
    ASSERT_NE(replaceBack, nullptr) << writer->ToText();

    HXR_FACE_change_taper_o_s block;
    taperBack->GetOptionBlock(block);
    EXPECT_EQ(block.method, 50122);
    EXPECT_EQ(block.laminar_edge, 50141);
    EXPECT_FALSE(taperBack->GetMaintainShell());
    EXPECT_EQ(taperBack->GetReblendFaces(), std::vector<int>{m_faces[0]});
    ASSERT_EQ(block.n_tapered_edges, 2);
    EXPECT_EQ(block.tapered_edges[1], m_edges[1]);
    EXPECT_EQ(block.normal_edges[0], m_edges[2]);

    // The read-back object's change block is built before it is inspected.
    replaceBack->BuildChangeOptions();
    const HXR_FACE_change_o_s& change = replaceBack->GetChangeOptionBlock();
    ASSERT_EQ(change.n_edges, 1);
    EXPECT_EQ(change.edges[0], m_edges[0]);
    EXPECT_EQ(change.curves[0], GetGeometryOfTopology(m_edges[0]));
    EXPECT_EQ(change.edge_tolerances[0], 2e-6);
    EXPECT_EQ(change.edges_use, 50101);
    ASSERT_EQ(change.n_vertices, 1);
    // Index 1 is the y of (1.5, 2.5, 3.5).
    EXPECT_EQ(change.vertex_positions[1], 2.5);
    EXPECT_EQ(change.vertex_tolerances[0], 1e-5);
    EXPECT_EQ(change.help_edges[0], m_edges[1]);
    // Index 2 is the z of (4, 5, 6).
    EXPECT_EQ(change.help_edge_positions[2], 6.0);
    EXPECT_EQ(change.help_vertices[0], m_vertices[1]);
    EXPECT_EQ(change.help_vertex_positions[0], 7.0);
    HXR_FACE_change_surface_o_s merge;
    replaceBack->GetMergeOptionBlock(merge);
    EXPECT_EQ(merge.merge, 50161);
    EXPECT_EQ(replaceBack->GetReblendFaces(), std::vector<int>{m_faces[1]});

    for (SerializableObject* object :
         std::vector<SerializableObject*>{taper, replace, taperBack, replaceBack})
        object->Destroy();
}

// Elements with missing attributes, or with a method name that is not recognised, read back as the
// defaults.
TEST_F(OptionObjects, AbsentAttributesReadAsTheDefaults)
{
    auto reader = Reader(
        "<Test><ExtractBodyPersistentDataOptions id=\"id50\"/><PasteOptions id=\"id51\"/>"
        "<TaperOptions id=\"id52\" taperMethodType=\"NoSuchMethod\"/><ReplaceOptions id=\"id53\"/>"
        "<PasteOptions id=\"id54\" pasteType=\"Subtract\" pasteReblend=\"false\"/></Test>");
    // Each call reads the next element in document order, so the calls must follow the element
    // order in the text.
    auto* extract = ExtractBodyPersistentDataOptions::CreateFromXML(m_interaction, *reader);
    auto* paste = PasteOptions::CreateFromXML(m_interaction, *reader);
    auto* taper = TaperOptions::CreateFromXML(m_interaction, *reader);
    auto* replace = ReplaceOptions::CreateFromXML(m_interaction, *reader);
    auto* subtract = PasteOptions::CreateFromXML(m_interaction, *reader);
    ASSERT_TRUE(extract && paste && taper && replace && subtract);
    EXPECT_TRUE(extract->GetOptionBlock().store);
    EXPECT_EQ(paste->GetOptionBlock().reblend, 50341);
    EXPECT_EQ(paste->GetOptionBlock().paste_type, 50200);
    EXPECT_TRUE(taper->GetMaintainShell());
    HXR_FACE_change_taper_o_s block;
    taper->GetOptionBlock(block);
    // The unrecognised taperMethodType name reads as the default method token.
    EXPECT_EQ(block.method, 50120);
    EXPECT_TRUE(replace->GetMaintainShell());
    EXPECT_EQ(subtract->GetOptionBlock().paste_type, 50202);
    EXPECT_EQ(subtract->GetOptionBlock().reblend, 50340);
    // The entity id comes from the id attribute: "id50" gives 50.
    EXPECT_EQ(extract->GetEntityId(), 50);
    for (SerializableObject* object :
         std::vector<SerializableObject*>{extract, paste, taper, replace, subtract})
        object->Destroy();
}

}  // namespace
}  // namespace testing
}  // namespace QEL
