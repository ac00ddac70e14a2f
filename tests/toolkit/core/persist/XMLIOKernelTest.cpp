// Kernel parts as base64 inside XML, kernel entities named by identifier and body id, and the
// instance element, each written and read back in a fresh kernel session.

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "core/persist/XMLIO.h"

#include <brennik.h>
#include <brennik_build.h>
#include <brennik_test.h>

#include <gtest/gtest.h>

namespace QEL {
namespace testing {
namespace {

// Collects the body's faces into a set and answers its size; a block answering six shows that a
// failed write left its topology alone.
int CountFacesOf(int body)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    return static_cast<int>(faces.size());
}

// Each test starts from a restarted kernel session and ends with the kernel reset; TearDown also
// requires that destroying the test's interaction, if any, leaves no interaction registered.
class XMLIOKernel : public ::testing::Test {
protected:
    void SetUp() override { brennik::test::RestartSession(); }
    void TearDown() override
    {
        if (m_interaction)
            m_interaction->Destroy();
        // Any interaction still registered here, one the test created and never destroyed
        // included, fails the test.
        EXPECT_EQ(TagManager::GetInteractionCount(), 0);
        brennik::test::Reset();
    }
    // The writer's text loaded into a fresh reader.
    static std::unique_ptr<XMLIO> Reload(XMLIO& writer)
    {
        // The reader takes the writer's root name, since a document whose root differs from the
        // one a reader expects is refused with XMLErrorCodeWrongRoot.
        auto reader = std::make_unique<XMLIO>(writer.GetRootName().c_str(), false);
        // EXPECT rather than ASSERT because the helper must return a value; after a failed load
        // the caller's reads fail on the empty document.
        EXPECT_TRUE(reader->LoadText(writer.ToText().c_str()));
        return reader;
    }

    Interaction* m_interaction = nullptr;
};

// DoIOBody writes when the XMLIO is a writer and reads when it was loaded from text, so the same
// call fills back and backId on the reader side further down.
TEST_F(XMLIOKernel, BodiesTravelAsBase64AndCompareEqual)
{
    // A solid with a blended corner, a turned part and a sheet, so solid and sheet bodies both
    // cross the base64 encoding.
    for (int body : {brennik::build::BlockWithBlendedCorner(), brennik::build::TurnedPart(),
                     brennik::build::Sheet()}) {
        ASSERT_NE(body, 0);
        XMLIO writer("Test", false);
        // The id chosen here must appear in the start tag, come back as backId and name the read
        // body at index 0 in the reader's map.
        int id = 3;
        ASSERT_TRUE(writer.DoIOBody(body, id, false));
        const std::string text = writer.ToText();
        EXPECT_NE(text.find("<Body id=\"3\">"), std::string::npos);
        // Writing leaves the model as it was.
        EXPECT_TRUE(IsEntity(body));

        auto reader = Reload(writer);
        int back = 0, backId = 0;
        ASSERT_TRUE(reader->DoIOBody(back, backId, false));
        EXPECT_EQ(backId, 3);
        ASSERT_NE(back, 0);
        // The read body is a new entity in the same session, so it must differ from the tag it was
        // written from while comparing equal.
        EXPECT_NE(back, body);
        EXPECT_EQ(GetEntityClass(back), KernelClassBody);
        EXPECT_TRUE(brennik::test::BodiesEqual(body, back));
        // Reading also enters the body into the reader's map under the id from the text and index
        // 0.
        EXPECT_EQ(reader->FindBodyByIdAndIndex(3, 0), back);
    }
}

TEST_F(XMLIOKernel, FreeGeometryTravelsAsAVirtualPart)
{
    int plane = brennik::build::FreePlane(1, 2, 3, 0, 0, 1);
    XMLIO writer("Test", false);
    int id = 2;
    ASSERT_TRUE(writer.DoIOBody(plane, id, false));
    // Geometry that is no body is written with isVirtualGeomPart set, and reads back as the plane
    // itself rather than as a body.
    EXPECT_NE(writer.ToText().find("isVirtualGeomPart=\"true\""), std::string::npos);
    auto reader = Reload(writer);
    int back = 0, backId = 0;
    ASSERT_TRUE(reader->DoIOBody(back, backId, false));
    EXPECT_EQ(GetEntityClass(back), KernelClassPlane);
    EXPECT_TRUE(AreGeometriesCoincident(plane, back));
    bool isVirtual = false;
    // The optional out argument reports the virtual flag the pair was mapped with.
    EXPECT_EQ(reader->FindBodyByIdAndIndex(2, 0, &isVirtual), back);
    EXPECT_TRUE(isVirtual);
}

TEST_F(XMLIOKernel, UnreadableBodyDataFailsWithoutChangingTheModel)
{
    int block = brennik::build::Block();
    XMLIO writer("Test", false);
    int id = 1;
    ASSERT_TRUE(writer.DoIOBody(block, id, false));
    std::string good = writer.ToText();
    // 13 is the length of the start tag searched for, so start is the first character of the
    // base64 payload.
    const size_t start = good.find("<Body id=\"1\">") + 13;
    // Not base64, empty, base64 that is no kernel data, a good payload under a negative id, the
    // first 200 payload characters only, and no Body element at all.
    const std::string cases[] = {
        "<Test><Body id=\"1\">not*base64!</Body></Test>",
        "<Test><Body id=\"1\"></Body></Test>",
        "<Test><Body id=\"1\">QUJDRA==</Body></Test>",  // valid base64, not transmit data
        "<Test><Body id=\"-5\">" + good.substr(start, good.find("</Body>") - start) +
            "</Body></Test>",
        "<Test>" + good.substr(start - 13, 13 + 200) + "</Body></Test>",  // cut short
        "<Test/>",
    };
    for (const std::string& text : cases) {
        XMLIO reader("Test", false);
        // Every case is well-formed XML, so the load succeeds and each failure comes from DoIOBody
        // itself.
        ASSERT_TRUE(reader.LoadText(text.c_str())) << text;
        int body = 77, bodyId = 0;
        EXPECT_FALSE(reader.DoIOBody(body, bodyId, false)) << text;
        // A failed read must enter no pair into the map, neither the id the text names nor the
        // negative one.
        EXPECT_EQ(reader.FindBodyByIdAndIndex(1, 0), 0);
        EXPECT_EQ(reader.FindBodyByIdAndIndex(-5, 0), 0);
    }
    // A failed write (no entity) writes no data and changes nothing.
    int nothing = 0;
    // id is still 1 from the successful write; a zero tag names no entity, so nothing is written.
    EXPECT_FALSE(writer.DoIOBody(nothing, id, false));
    EXPECT_EQ(CountFacesOf(block), 6);
}

TEST_F(XMLIOKernel, KernelEntitiesAreNamedByIdentifierAndBody)
{
    int block = brennik::build::Block();
    std::set<int> faceSet;
    GetBodyFaces(block, faceSet);
    // The set orders faces by tag; the first two are kept, then an edge or vertex from each end of
    // the first face's list is added, giving mixed classes.
    std::vector<int> entities(faceSet.begin(), faceSet.end());
    entities.resize(2);
    std::vector<int> edgesAndVertices;
    GetFaceEdgesAndVertices(entities[0], &edgesAndVertices);
    entities.push_back(edgesAndVertices.front());
    entities.push_back(edgesAndVertices.back());

    XMLIO writer("Test", false);
    int id = 1;
    ASSERT_TRUE(writer.DoIOBody(block, id, false));
    // The body is written first so the writer's map holds it under id 1, which each entity element
    // then names beside its identifier.
    ASSERT_TRUE(DoIOKernelEntities(writer, "Entity", entities));
    auto reader = Reload(writer);
    int body = 0, bodyId = 0;
    // The body must be read before the entities, because each entity is found through the body id
    // the reader's map resolves.
    ASSERT_TRUE(reader->DoIOBody(body, bodyId, false));
    std::vector<int> back;
    ASSERT_TRUE(DoIOKernelEntities(*reader, "Entity", back));
    ASSERT_EQ(back.size(), entities.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(GetEntityClass(back[i]), GetEntityClass(entities[i]));
        EXPECT_EQ(GetEntityIdentifier(back[i]), GetEntityIdentifier(entities[i]));
        EXPECT_EQ(GetOwningBody(back[i]), body);
    }

    // An entity whose body is not in the map is not written; unknown ids do not read.
    XMLIO unmapped("Test", false);
    // This writer has never mapped the block, so the face has no body id to be named by.
    std::vector<int> one{entities[0]};
    EXPECT_FALSE(DoIOKernelEntities(unmapped, "Entity", one));
    XMLIO unknown("Test", false);
    // Body id 8 is not in this reader's map, so the entity cannot be resolved.
    ASSERT_TRUE(
        unknown.LoadText("<Test><Entity id=\"5\" class=\"BQ_CLASS_face\" bodyId=\"8\"/></Test>"));
    EXPECT_FALSE(DoIOKernelEntities(unknown, "Entity", back));
}

// The body map names each body by the first (id, index) it was added under, refuses a pair
// already naming another body, and numbers new parts above the largest id; a context of its
// own starts empty and leaves the outer one as it was.
TEST_F(XMLIOKernel, BodyMapKeepsTheFirstNameOfEachBody)
{
    XMLIO xmlio("Test", false);
    EXPECT_EQ(xmlio.FindNextBodyId(), 1);
    ASSERT_TRUE(xmlio.AddToBodyMap(101, 4, 0, false));
    // A second pair naming the same body is accepted, and so is a pair repeated for the body it
    // already names.
    ASSERT_TRUE(xmlio.AddToBodyMap(101, 9, 2, false));
    ASSERT_TRUE(xmlio.AddToBodyMap(102, 4, 1, true));
    EXPECT_TRUE(xmlio.AddToBodyMap(101, 4, 0, false));
    // (9, 2) already names body 101, so another body is refused it.
    EXPECT_FALSE(xmlio.AddToBodyMap(103, 9, 2, false));
    int id = 0, index = 0;
    // The lookup answers the first pair 101 was added under, (4, 0), not the later (9, 2).
    ASSERT_TRUE(xmlio.FindBodyIDAndIndex(101, id, index));
    EXPECT_EQ(id, 4);
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(xmlio.FindBodyIDAndIndex(103, id, index));
    // A failed lookup writes 0 to the out arguments.
    EXPECT_EQ(id, 0);
    bool isVirtual = false;
    EXPECT_EQ(xmlio.FindBodyByIdAndIndex(4, 1, &isVirtual), 102);
    EXPECT_TRUE(isVirtual);
    EXPECT_EQ(xmlio.FindBodyByIdAndIndex(9, 2), 101);
    EXPECT_EQ(xmlio.FindBodyByIdAndIndex(4, 2), 0);
    // The next id is one above the largest id used, 9, whatever the indexes.
    EXPECT_EQ(xmlio.FindNextBodyId(), 10);
    // Negative ids and indices name no body in any file the toolkit writes.
    EXPECT_FALSE(xmlio.AddToBodyMap(104, -5, 0, false));
    EXPECT_FALSE(xmlio.AddToBodyMap(104, 5, -1, false));
    EXPECT_EQ(xmlio.FindBodyByIdAndIndex(-4, 0), 0);
    EXPECT_EQ(xmlio.FindBodyByIdAndIndex(4, -1), 0);
    EXPECT_EQ(xmlio.FindNextBodyId(), 10);

    // A new context hides the outer map, so nothing is found and numbering restarts at 1.
    xmlio.BeginBodyIdContext();
    EXPECT_EQ(xmlio.FindBodyByIdAndIndex(4, 0), 0);
    EXPECT_EQ(xmlio.FindNextBodyId(), 1);
    // (9, 2) is free inside the new context, so the pair refused above is accepted here.
    ASSERT_TRUE(xmlio.AddToBodyMap(103, 9, 2, false));
    xmlio.EndBodyIdContext();
    // Ending the context brings the outer map back unchanged.
    EXPECT_EQ(xmlio.FindBodyByIdAndIndex(9, 2), 101);
}

TEST_F(XMLIOKernel, InstanceWrittenAndReadBackComparesEqual)
{
    m_interaction = new Interaction(CreateTypeLive);
    int block = brennik::build::Block();
    // A rotation part and a translation in the last column, so comparing the read instance checks
    // the whole transform.
    const double matrix[4][4] = {{0, -1, 0, 4}, {1, 0, 0, 5.5}, {0, 0, 1, -6}, {0, 0, 0, 1}};
    Instance* instance = Instance::Create(m_interaction, block, matrix);

    XMLIO writer("QELXML", false);
    // Without its body in the map the instance cannot be written.
    EXPECT_FALSE(instance->DoIO(writer));
    // Clear starts the document over before the body and the instance are written in order.
    writer.Clear();
    int partId = 1;
    ASSERT_TRUE(writer.DoIOBody(block, partId, false));
    ASSERT_TRUE(instance->DoIO(writer));
    // The instance names its body by the mapped part id with the "id" prefix.
    EXPECT_NE(writer.ToText().find("partRef=\"id1\""), std::string::npos);

    auto reader = Reload(writer);
    // The writer is not reading, so creating from it answers null.
    EXPECT_EQ(Instance::CreateFromXML(m_interaction, writer), nullptr);  // not reading
    int body = 0, bodyId = 0;
    // The body must be read first so that partRef="id1" resolves through the reader's map.
    ASSERT_TRUE(reader->DoIOBody(body, bodyId, false));
    Instance* back = Instance::CreateFromXML(m_interaction, *reader);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetEntityId(), instance->GetEntityId());
    EXPECT_EQ(back->GetBodyTag(), body);
    // The loaded instance's body becomes a seen body of the interaction.
    EXPECT_TRUE(m_interaction->IsSeenBody(body));
    EXPECT_TRUE(back->Compare(instance));
    EXPECT_TRUE(brennik::test::BodiesEqual(block, body));
    // The original instance plus the one loaded from the reader.
    EXPECT_EQ(m_interaction->GetInstanceCount(), 2);
}

TEST_F(XMLIOKernel, InstanceWithoutItsBodyIsNotLoaded)
{
    m_interaction = new Interaction(CreateTypeLive);
    const char* cases[] = {
        "<QELXML><Instance id=\"id4\" partRef=\"id9\"/></QELXML>",   // part not in the map
        "<QELXML><Instance id=\"null\" partRef=\"id9\"/></QELXML>",  // no id of its own
        "<QELXML/>",                                                 // no element
    };
    // The key each case's error is stored under: the element's own id 4, 0 where the id is null,
    // and -1 where no error is checked.
    const int expectedKey[] = {4, 0, -1};
    for (int i = 0; i < 3; ++i) {
        XMLIO reader("QELXML", false);
        ASSERT_TRUE(reader.LoadText(cases[i]));
        EXPECT_EQ(Instance::CreateFromXML(m_interaction, reader), nullptr) << cases[i];
        if (expectedKey[i] >= 0) {
            EXPECT_NE(reader.GetError(expectedKey[i]), XMLErrorCodeNone) << cases[i];
        }
    }
    XMLIO reader("QELXML", false);
    ASSERT_TRUE(reader.LoadText(cases[0]));
    Instance::CreateFromXML(m_interaction, reader);
    // With the part missing from the map the error is specifically XMLErrorCodeBodyNotInMap, keyed
    // by the instance's own id.
    EXPECT_EQ(reader.GetError(4), XMLErrorCodeBodyNotInMap);
    // None of the refused elements left an instance behind.
    EXPECT_EQ(m_interaction->GetInstanceCount(), 0);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
