// The interaction save file: what it holds, that a saved interaction loads back equal in both
// body forms, the defaults of absent values, and that a failed load leaves nothing behind.
#include "SaveFileFixture.h"

#include <brennik.h>
#include <hxr.h>
#include "core/kernel/AddOnFacade.h"
#include "core/persist/PersistenceUtilities.h"
#include "core/xml/XMLParseResult.h"
#include "core/xml/XMLTreeNode.h"
#include "model/patterns/Section.h"

namespace QEL {
namespace testing {
namespace {

TEST_F(SaveFileContentTest, SavedInteractionLoadsBackEqualWithItsOptions)
{
    // SaveLoadCompare returns the round trip's result and leaves the loaded interaction in
    // m_loaded, which every check below reads.
    EXPECT_EQ(SaveLoadCompare(), ResultTypeOk);
    // ASSERT rather than EXPECT, because each following line dereferences m_loaded.
    ASSERT_NE(m_loaded, nullptr);
    EXPECT_DOUBLE_EQ(m_loaded->GetModellingTolerance(), 1e-5);
    EXPECT_EQ(m_loaded->GetStepFaceType(), StepFaceOnSmoothEdges);
    EXPECT_EQ(m_loaded->GetPreviewMode(), PreviewModeAlways);
    EXPECT_FALSE(m_loaded->GetCheckArguments());
    EXPECT_TRUE(m_loaded->GetTrackingReportUpdateData());
    EXPECT_EQ(m_loaded->GetSelectionCount(), 2);
    // The loaded counter may end above the saved one but must never fall below it, so the check is
    // GE and not EQ.
    EXPECT_GE(m_loaded->GetEntityIdCounter(), m_interaction->GetEntityIdCounter());
    EXPECT_EQ(m_loaded->GetTagManager()->GetNumTaggedEnts(),
              m_interaction->GetTagManager()->GetNumTaggedEnts());
    // No result pointer is passed, since only equality matters here; the second argument is false
    // in every comparison this file makes.
    EXPECT_TRUE(m_loaded->Compare(m_interaction, false, nullptr));
    // The saved interaction and the kernel model are as they were.
    std::vector<TaggedEntity*> bad;
    // The same two vectors serve both validity checks, so the emptiness check at the end sees what
    // they hold after the second call.
    std::vector<InvalidityType> codes;
    EXPECT_TRUE(m_interaction->CheckValidity(bad, codes));
    EXPECT_TRUE(m_loaded->CheckValidity(bad, codes));
    EXPECT_TRUE(codes.empty());
}

TEST_F(SaveFileContentTest, FileHoldsHeaderOptionsPartsInWritingOrderAndObjectsByType)
{
    const std::string path = PathOf("a.xml");
    ASSERT_TRUE(m_interaction->SaveToFile(path.c_str()));
    XMLParseResult parsed;
    // ParseFile is given the expected root name "QELXML" and returns an empty node when the file
    // cannot be read as such, hence the ASSERT before any child is looked up.
    XMLTreeNode document = XMLTreeNode::ParseFile(path.c_str(), "QELXML", &parsed);
    ASSERT_FALSE(document.IsEmpty());
    // Each header element must be present; streaming its name makes a failure say which one is
    // missing.
    for (const char* header : {"Info", "QELVersion", "ComponentVersion"})
        EXPECT_FALSE(document.GetChild(header).IsEmpty()) << header;
    XMLTreeNode interaction = document.GetChild("Interaction");
    EXPECT_NE(interaction.GetAttribute("lastEntityId"), nullptr);
    // A plain save file carries no mark count, unlike the journal snapshot written in
    // JournalSnapshotRestoresItsMarks, which does.
    EXPECT_EQ(interaction.GetAttribute("markCount"), nullptr);
    // The tolerance is written as the text "1e-05", the same 1e-5 that the first test reads back.
    EXPECT_STREQ(interaction.GetChild("Options").GetAttribute("modellingTolerance"), "1e-05");
    EXPECT_FALSE(interaction.GetChild("TrackingManager").IsEmpty());
    EXPECT_FALSE(interaction.GetChild("RelationFinder").IsEmpty());
    // Two SelRef children, matching the selection count of 2 checked after loading.
    EXPECT_EQ(interaction.GetChild("SelectedReferences").CountChildren("SelRef"), 2);

    // The free plane first, as a virtual geometry part, then the two bodies; numbered from 1.
    std::vector<std::string> parts;
    // Passing &position makes each GetChild call continue after the previous match; the loop ends
    // when GetChild returns an empty node.
    int position = 0;
    for (XMLTreeNode part = interaction.GetChild("Part", &position); !part.IsEmpty();
         part = interaction.GetChild("Part", &position)) {
        const char* isVirtual = part.GetAttribute("isVirtualGeomPart");
        // Only the presence of isVirtualGeomPart counts, not its value: any value adds the "v"
        // suffix, e.g. "id1" becomes "id1v".
        parts.push_back(std::string(part.GetAttribute("id")) + (isVirtual ? "v" : ""));
        EXPECT_FALSE(part.GetChild("Body").IsEmpty());
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"id1v", "id2", "id3"}));

    // Objects by type: instances, references, then the option objects.
    std::vector<std::string> order;
    // Runs of equal consecutive names collapse into one entry, e.g. Part, Part, Part gives a
    // single "Part"; a kind whose elements were split into two runs would appear twice and fail
    // the comparison below.
    for (int i = 0; i < interaction.CountChildren(); ++i) {
        const std::string name = interaction.GetChild(i).GetName();
        if (order.empty() || order.back() != name)
            order.push_back(name);
    }
    const std::vector<std::string> expected = {"Options",
                                               "TrackingManager",
                                               "Part",
                                               "SelectedReferences",
                                               "RelationFinder",
                                               "Instance",
                                               "Reference",
                                               "ShellOptions",
                                               "PasteOptions",
                                               "TaperOptions",
                                               "MakeFeatureOptions"};
    EXPECT_EQ(order, expected);
}

TEST_F(SaveFileContentTest, NamedPartFileBesideTheSaveFileLoadsEqual)
{
    // The inline parts of the two bodies become one named part holding both, in their order.
    EXPECT_EQ(SaveLoadNamedCompare(), ResultTypeOk);
}

// The round trip must succeed first, so that the later difference comes only from the body that is
// moved.
TEST_F(SaveFileContentTest, MovedFaceAfterLoadGivesBodyDiffers)
{
    ASSERT_EQ(SaveLoadCompare(), ResultTypeOk);
    std::vector<int> seen;
    m_loaded->GetSeenBodies(seen, false);
    ASSERT_FALSE(seen.empty());
    // Moving the whole body stands for any change of its geometry.
    Xform shift;
    shift.SetToTranslation(Vec(0.0, 0.0, 0.5));
    // Only the loaded interaction's body is moved, by 0.5 along z, so the two interactions now
    // differ in geometry alone.
    TransformBody(seen.front(), shift.CreateKernelTransf(), 1e-8, nullptr);
    // Starting from Unknown means a Compare that never writes the result also fails the check on
    // ResultTypeBodyDiffers.
    ResultType result = ResultTypeUnknown;
    EXPECT_FALSE(m_interaction->Compare(m_loaded, false, &result));
    EXPECT_EQ(result, ResultTypeBodyDiffers);
}

TEST_F(SaveFileTest, AbsentValuesTakeTheirDefaults)
{
    // Only lastEntityId, checkArguments and an empty RelationFinder are given; every other option
    // is absent and must take its default.
    const char* text =
        "<QELXML><Interaction lastEntityId=\"0\"><Options checkArguments=\"false\"/>"
        "<RelationFinder/></Interaction></QELXML>";
    XMLData data;
    m_loaded = LoadText(text, data);
    ASSERT_NE(m_loaded, nullptr);
    // The default tolerance, 1e-6, differs from the 1e-5 of the content fixture, so a value cannot
    // pass here by coincidence.
    EXPECT_DOUBLE_EQ(m_loaded->GetModellingTolerance(), 1e-6);
    EXPECT_TRUE(m_loaded->GetExactDragging());
    EXPECT_EQ(m_loaded->GetStepFaceType(), StepFaceOff);
    EXPECT_FALSE(m_loaded->GetAdaptiveLiftMode());
    // The one option the text does give, false, is kept rather than reset to the default.
    EXPECT_FALSE(m_loaded->GetCheckArguments());
    EXPECT_TRUE(m_loaded->GetTrackChanges());

    // Without "Options" the constructor's options stay.
    Interaction* bare =
        LoadText("<QELXML><Interaction lastEntityId=\"7\"><RelationFinder/></Interaction></QELXML>",
                 data, "bare.xml");
    // This second load uses its own file name, "bare.xml", so it does not overwrite the first
    // text.
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetCheckArguments(), Interaction::GetCheckArgumentsDefault());
    // The counter is taken from lastEntityId="7", because the text holds no entity with a higher
    // id.
    EXPECT_EQ(bare->GetEntityIdCounter(), 7);
    // bare is not held in m_loaded, so the test destroys it itself.
    bare->Destroy();
}

TEST_F(SaveFileTest, LastEntityIdBelowTheHighestIdLeavesTheCounterAtTheHighest)
{
    // The instance gives the file an entity whose id is above 0.
    Instance::Create(m_interaction, m_block, nullptr);
    const std::string path = PathOf("a.xml");
    ASSERT_TRUE(m_interaction->SaveToFile(path.c_str()));
    std::string text = ReadFile(path);
    const size_t at = text.find("lastEntityId=\"");
    // at + 14 lies just past the 14 characters of lastEntityId=", so the replaced span runs up to,
    // but not including, the closing quote; e.g. lastEntityId="12" becomes lastEntityId="0".
    text.replace(at, text.find('"', at + 14) - at, "lastEntityId=\"0");
    XMLData data;
    m_loaded = LoadText(text, data);
    ASSERT_NE(m_loaded, nullptr);
    // Although the file says 0, the counter ends at the instance's id, the highest id in the file.
    EXPECT_EQ(m_loaded->GetEntityIdCounter(), m_interaction->GetInstance(0)->GetEntityId());
}

// Each broken file fails with the error it deserves, and nothing of it stays in the kernel
// or the registry.
TEST_F(SaveFileTest, FailedLoadsLeaveNothingBehind)
{
    Instance* instance = Instance::Create(m_interaction, m_block, nullptr);
    Reference* reference = Reference::Create(m_interaction, Faces(m_block)[0], instance);
    // Selecting the reference makes the saved file hold a referenceRef attribute, which the
    // "selection naming an instance" case edits.
    ASSERT_TRUE(m_interaction->AddSelectedReference(reference));
    const std::string path = PathOf("a.xml");
    ASSERT_TRUE(m_interaction->SaveToFile(path.c_str()));
    const std::string saved = ReadFile(path);
    // Ids appear in the file as "id" followed by the number, e.g. "id4", which is the form that
    // the from and to strings below must match.
    const std::string instanceId = "id" + std::to_string(instance->GetEntityId());
    const std::string referenceId = "id" + std::to_string(reference->GetEntityId());

    // from is replaced by to everywhere in the saved text; errorKey is the key under which the
    // load must record exactly one error, and code is the value expected under it.
    struct Case {
        const char* what;
        std::string from, to;
        int errorKey;
        XMLErrorCode code;
    };
    // ReplaceAll edits every occurrence, so the two "<Body>" cases damage every body in the file,
    // not only the first one.
    const Case cases[] = {
        {"duplicate object id", "<Reference id=\"" + referenceId, "<Reference id=\"" + instanceId,
         instance->GetEntityId(), XMLErrorCodeBadObjectId},
        {"part with id 0", "<Part id=\"id1\"", "<Part id=\"null\"", 0, XMLErrorCodeBadObjectId},
        {"unreadable body", "<Body>", "<Body>AAAA", 1, XMLErrorCodePartBodyUnreadable},
        {"body with a negative id", "<Body>", "<Body id=\"-5\">", 1,
         XMLErrorCodePartBodyUnreadable},
        {"selection naming an instance", "referenceRef=\"" + referenceId,
         "referenceRef=\"" + instanceId, instance->GetEntityId(), XMLErrorCodeBadObjectId},
        {"wrong root", "QELXML", "Other", 0, XMLErrorCodeWrongRoot},
        {"malformed", "</Interaction>", "</Interactio>", 0, XMLErrorCodeFileUnreadable},
    };
    // The baseline is taken before any broken load, so each case must bring the kernel back to
    // exactly this count.
    const int entities = CountKernelEntities();
    for (const Case& c : cases) {
        std::string text = saved;
        ReplaceAll(text, c.from, c.to);
        // Guards against a from string that is absent from the file, which would leave the case
        // loading an unchanged file.
        ASSERT_NE(text, saved) << c.what;
        XMLData data;
        EXPECT_EQ(LoadText(text, data), nullptr) << c.what;
        ASSERT_TRUE(data.ErrorsExist()) << c.what;
        EXPECT_EQ(data.GetErrors().count(c.errorKey), 1u) << c.what;
        // The guard keeps at() from being called on a missing key, where it would throw
        // std::out_of_range.
        if (data.GetErrors().count(c.errorKey)) {
            EXPECT_EQ(data.GetErrors().at(c.errorKey), c.code) << c.what;
        }
        // One interaction stays registered, the fixture's own, so no partly loaded interaction
        // survives the failure.
        EXPECT_EQ(TagManager::GetInteractionCount(), 1) << c.what;
        EXPECT_EQ(CountKernelEntities(), entities) << c.what;
    }
}

TEST_F(SaveFileTest, ObjectsTheToolkitCallsInvalidAreRefusedWithTheFile)
{
    Instance* instance = Instance::Create(m_interaction, m_block, nullptr);
    Reference* placed = Reference::Create(m_interaction, Faces(m_block)[0], instance);
    // A reference without an instance, on a face of the blended body, gives the file a Reference
    // carrying a partRef.
    Reference* bare = Reference::Create(m_interaction, Faces(m_blended)[1], nullptr);
    Reference* plane =
        Reference::Create(m_interaction, brennik::build::FreePlane(0, 0, 15, 0, 0, 1), nullptr);
    Section* section = Section::Create(m_interaction, plane);
    ASSERT_NE(section, nullptr);
    const std::string path = PathOf("a.xml");
    ASSERT_TRUE(m_interaction->SaveToFile(path.c_str()));
    const std::string saved = ReadFile(path);
    {
        XMLData data;
        // The unedited file must load, so each failure below comes from its own edit alone.
        Interaction* loaded = LoadText(saved, data);
        ASSERT_NE(loaded, nullptr) << saved;
        loaded->Destroy();
    }

    // The start tag of the element with that name and id, its attribute set to a value or,
    // with no value, left out.
    auto edit = [&](const char* element, const TaggedEntity* object, const std::string& attribute,
                    const char* value) {
        std::string text = saved;
        // The start of the element's opening tag, e.g. <Reference id="id5" for a reference whose
        // entity id is 5.
        const std::string start =
            std::string("<") + element + " id=\"id" + std::to_string(object->GetEntityId()) + "\"";
        const size_t at = text.find(start);
        const size_t end = text.find('>', at);
        const size_t found = text.find(" " + attribute + "=\"", at);
        // The lambda returns an empty text when the element or attribute is missing, or when the
        // attribute first appears after this tag's '>' and so belongs to a later element; the
        // loop's ASSERT on empty text catches all of these.
        if (at == std::string::npos || found == std::string::npos || found > end)
            return std::string();
        // found + name length + 3 skips the leading space, the name and =" to reach the value; for
        // entityID that is found + 11, from which the value's closing quote is searched.
        const size_t close = text.find('"', found + attribute.size() + 3);
        // The span from the leading space to the closing quote is replaced whole, so a null value
        // removes the attribute together with its space.
        text.replace(found, close + 1 - found, value ? " " + attribute + "=\"" + value + "\"" : "");
        return text;
    };
    // The file with a copy of that element under a new id beside it.
    auto copy = [&](const char* element, const TaggedEntity* object) {
        std::string text = saved;
        const std::string id = "id" + std::to_string(object->GetEntityId());
        const size_t at = text.find(std::string("<") + element + " id=\"" + id + "\"");
        // The element is taken to end at the first "/>" after its start, so only self-closing
        // elements can be copied.
        const size_t end = text.find("/>", at);
        if (at == std::string::npos || end == std::string::npos)
            return std::string();
        std::string twin = text.substr(at, end + 2 - at);
        // Every quoted occurrence of the original id inside the copy becomes "id9000", giving the
        // twin a new id that points at the same face.
        ReplaceAll(twin, "\"" + id + "\"", "\"id9000\"");
        // The twin is inserted right after the original element, so it is read next to it.
        return text.insert(end + 2, twin);
    };
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"second reference to a placed face", copy("Reference", placed)},
        {"second reference to a bare face", copy("Reference", bare)},
        {"second reference to a free plane", copy("Reference", plane)},
        {"reference through an instance of id 0", edit("Reference", placed, "instanceRef", "null")},
        {"reference on a part of id 0", edit("Reference", bare, "partRef", "null")},
        {"entity identifier zero", edit("Reference", placed, "entityID", "0")},
        {"entity identifier missing", edit("Reference", bare, "entityID", nullptr)},
        {"entity identifier not a number", edit("Reference", placed, "entityID", "face")},
        {"section on a plane of id 0", edit("Section", section, "planeReference", "null")},
    };
    const int entities = CountKernelEntities();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty text means the edit or copy found nothing to change; the saved file is printed
        // to show why.
        ASSERT_FALSE(c.text.empty()) << saved;
        XMLData data;
        EXPECT_EQ(LoadText(c.text, data), nullptr);
        EXPECT_TRUE(data.ErrorsExist());
        // Each refused file must leave only the fixture's interaction registered and the kernel
        // entity count unchanged.
        EXPECT_EQ(TagManager::GetInteractionCount(), 1);
        EXPECT_EQ(CountKernelEntities(), entities);
    }
}

TEST_F(SaveFileTest, RelativePathIsResolvedOnceAndTheWorkingDirectoryStays)
{
    // Only EXPECTs follow, so the working directory is always set back to this value at the end.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    std::filesystem::create_directories("out");
    Instance::Create(m_interaction, m_block, nullptr);
    // The relative path is given while m_folder is the working directory.
    EXPECT_TRUE(m_interaction->SaveToFile("out/a.xml"));
    EXPECT_EQ(std::filesystem::current_path(), m_folder);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "out" / "a.xml"));
    // A folder out/out would show the relative part applied a second time.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "out" / "out"));
    // Loading by the same relative path checks that the saved file is found from the unchanged
    // working directory.
    m_loaded = Interaction::CreateFromFile("out/a.xml");
    EXPECT_NE(m_loaded, nullptr);
    std::filesystem::current_path(before);
}

TEST_F(SaveFileTest, JournalServesAsInput)
{
    // A journal without snapshots: the bodies its calls carry make a new interaction.
    XMLIO journal("QELJournal", false);
    // Each record is a Function element holding an Argument into which the body is written;
    // EndElement closes them in reverse order.
    ASSERT_TRUE(journal.BeginElement("Function"));
    ASSERT_TRUE(journal.BeginElement("Argument"));
    int body = m_block;
    ASSERT_TRUE(journal.DoIOBody(body, false));
    journal.EndElement(true);
    journal.EndElement(true);
    ASSERT_TRUE(journal.Save(PathOf("journal.xml").c_str()));

    m_loaded = Interaction::CreateFromFile(PathOf("journal.xml").c_str());
    ASSERT_NE(m_loaded, nullptr);
    std::vector<int> seen;
    m_loaded->GetSeenBodies(seen, false);
    // One record carried one body, so exactly one body is seen.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(brennik::test::BodiesEqual(seen[0], m_block));

    // A journal with a snapshot gives the snapshot's interaction.
    Instance::Create(m_interaction, m_block, nullptr);
    XMLIO withSnapshot("QELJournal", false);
    XMLData data;
    // SaveToXML writes the snapshot into the journal writer itself, so the file is a journal
    // holding a snapshot.
    ASSERT_TRUE(data.SaveToXML(m_interaction, withSnapshot));
    ASSERT_TRUE(withSnapshot.Save(PathOf("snapshot.xml").c_str()));
    Interaction* fromSnapshot = Interaction::CreateFromFile(PathOf("snapshot.xml").c_str());
    ASSERT_NE(fromSnapshot, nullptr);
    EXPECT_TRUE(m_interaction->Compare(fromSnapshot, false, nullptr));
    fromSnapshot->Destroy();
}

// A journal load that fails part way takes back every body it received: one with an unreadable
// body between good ones or last, with and without a snapshot before the records. A journal cut
// off after some of its records loads as those records.
TEST_F(SaveFileTest, FailedJournalLoadsTakeBackWhatTheyReceived)
{
    // The instance gives the snapshot content of its own.
    Instance::Create(m_interaction, m_block, nullptr);
    auto journalOf = [&](bool snapshot) {
        XMLIO journal("QELJournal", false);
        if (snapshot) {
            XMLData data;
            EXPECT_TRUE(data.SaveToXML(m_interaction, journal));
        }
        for (int i = 0; i < 5; ++i) {
            // i % 2 alternates the bodies as block, blended, block, blended, block, so the records
            // at index 2 and 4 carry the block.
            int body = i % 2 ? m_blended : m_block;
            EXPECT_TRUE(journal.BeginElement("Function") && journal.BeginElement("Argument") &&
                        journal.DoIOBody(body, false));
            journal.EndElement(true);
            journal.EndElement(true);
        }
        EXPECT_TRUE(journal.Save(PathOf("journal.xml").c_str()));
        return ReadFile(PathOf("journal.xml"));
    };
    // Where the body text of the record at `index` starts.
    auto bodyOf = [](const std::string& text, int index) {
        // The index-th "<Function", counted from 0, then its first "<Body>"; + 6 skips that tag to
        // where the body text starts.
        size_t at = text.find("<Function");
        for (int i = 0; i < index; ++i)
            at = text.find("<Function", at + 1);
        return text.find("<Body>", at) + 6;
    };
    auto corruptBody = [&](std::string text, int index) {
        return text.insert(bodyOf(text, index), "AAAA");
    };
    // The text up to and with the record at `index`.
    auto cutAfter = [](const std::string& text, int index) {
        // The index-th "</Function>", counted from 0; + 11 keeps the tag itself, so
        // cutAfter(whole, 1) holds the first two whole records.
        size_t at = text.find("</Function>");
        for (int i = 0; i < index; ++i)
            at = text.find("</Function>", at + 1);
        return text.substr(0, at + 11);
    };
    for (bool snapshot : {false, true}) {
        const std::string whole = journalOf(snapshot);
        // The baseline is taken after the journal is written and before any load.
        const int entities = CountKernelEntities();
        {
            XMLData data;
            Interaction* loaded = LoadText(whole, data);
            ASSERT_NE(loaded, nullptr) << whole;
            std::vector<int> seen;
            loaded->GetSeenBodies(seen, false);
            // The snapshot adds one body to the five that the records carry.
            EXPECT_EQ(seen.size(), snapshot ? 6u : 5u);
            loaded->Destroy();
            // Destroying the interaction and then deleting its seen bodies together must bring the
            // kernel back to the baseline.
            for (int body : seen)
                DeleteEntity(body);
            ASSERT_EQ(CountKernelEntities(), entities);
        }
        // Cut off after two records, or inside the third, the journal reads as its whole records.
        for (const std::string& cut :
             {cutAfter(whole, 1), whole.substr(0, bodyOf(whole, 2) + 40)}) {
            XMLData data;
            Interaction* loaded = LoadText(cut, data);
            ASSERT_NE(loaded, nullptr);
            std::vector<int> seen;
            loaded->GetSeenBodies(seen, false);
            loaded->Destroy();
            for (int body : seen)
                DeleteEntity(body);
            ASSERT_EQ(CountKernelEntities(), entities);
        }
        struct Case {
            const char* what;
            std::string text;
        };
        // Index 2 is a bad body between good ones; index 4 is the last record's body.
        const Case cases[] = {
            {"unreadable third body", corruptBody(whole, 2)},
            {"unreadable last body", corruptBody(whole, 4)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (snapshot ? " after a snapshot" : ""));
            XMLData data;
            EXPECT_EQ(LoadText(c.text, data), nullptr);
            EXPECT_TRUE(data.ErrorsExist());
            // The records read before the bad body are taken back too, so the entity count returns
            // to the baseline.
            EXPECT_EQ(TagManager::GetInteractionCount(), 1);
            EXPECT_EQ(CountKernelEntities(), entities);
        }
    }
}

// A journal's snapshot goes into the record its caller opened and carries the number of marks,
// which a replay must find again under the same numbers.
TEST_F(SaveFileTest, JournalSnapshotRestoresItsMarks)
{
    Instance::Create(m_interaction, m_block, nullptr);
    m_interaction->CreateMark();
    m_interaction->CreateMark();
    XMLIO writer("QELJournal", true);
    // The caller opens the Interaction element and closes it after SaveToXML; the reader below
    // must enter it in the same way before loading.
    ASSERT_TRUE(writer.BeginElement("Interaction"));
    XMLData data;
    ASSERT_TRUE(data.SaveToXML(m_interaction, writer));
    writer.EndElement(true);
    const std::string text = writer.ToText();
    // Two marks were made, so the snapshot carries markCount="2".
    EXPECT_NE(text.find("markCount=\"2\""), std::string::npos) << text;

    XMLIO reader("QELJournal", true);
    ASSERT_TRUE(reader.LoadText(text.c_str()));
    ASSERT_TRUE(reader.BeginElement("Interaction"));
    m_loaded = data.CreateInteractionFromXML(reader);
    ASSERT_NE(m_loaded, nullptr);
    // The loaded interaction has the same two marks, under the same numbers, for a replay to find.
    EXPECT_EQ(m_loaded->GetMarkCount(), 2);
    EXPECT_TRUE(m_interaction->Compare(m_loaded, false, nullptr));

    // A count no session reaches, or below none, is refused before anything is made for it.
    const int entities = CountKernelEntities();
    // One count far beyond reach and one below zero.
    for (const char* count : {"1000000000", "-3"}) {
        std::string hostile = text;
        ReplaceAll(hostile, "markCount=\"2\"", std::string("markCount=\"") + count + "\"");
        XMLIO hostileReader("QELJournal", true);
        ASSERT_TRUE(hostileReader.LoadText(hostile.c_str()));
        ASSERT_TRUE(hostileReader.BeginElement("Interaction"));
        XMLData refused;
        EXPECT_EQ(refused.CreateInteractionFromXML(hostileReader), nullptr) << count;
        EXPECT_TRUE(refused.ErrorsExist()) << count;
        // Two interactions stay registered here, m_interaction and m_loaded, because nothing of
        // the refused load is added.
        EXPECT_EQ(TagManager::GetInteractionCount(), 2) << count;
        EXPECT_EQ(CountKernelEntities(), entities) << count;
    }
}

TEST_F(SaveFileTest, FeatureDataSurvivesAnIdentifierEqualToAnEntityId)
{
    Instance* instance = Instance::Create(m_interaction, m_block, nullptr);
    const int face = Faces(m_block)[0];
    // The face receives label 1 in the feature.
    const int label = 1;
    int feature = 0;
    const HXR_TOPOL_make_feat_o_s options{1, 0, nullptr, nullptr, 0};
    // The feature's identifier is the instance's entity id.
    ASSERT_EQ(HXR_TOPOL_make_feat(1, &face, &label, 0, instance->GetEntityId(), &options, &feature),
              0);
    // Two values are stored under different names on the same feature, so a mix-up between them
    // would show.
    m_interaction->SetAppData(feature, "depth", 2.5);
    m_interaction->SetAppData(feature, "angle", 0.125);
    EXPECT_EQ(SaveLoadCompare(), ResultTypeOk);
    ASSERT_NE(m_loaded, nullptr);
    Array<int> features;
    m_loaded->GetAppFeatures(features);
    // Exactly one feature must come back despite its identifier being equal to an entity id.
    ASSERT_EQ(features.GetSize(), 1);
    double value = 0.0;
    // value is reused for both reads; each EXPECT_DOUBLE_EQ checks the result of the read just
    // before it.
    EXPECT_TRUE(m_loaded->GetAppData(features[0], "depth", value));
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_TRUE(m_loaded->GetAppData(features[0], "angle", value));
    EXPECT_DOUBLE_EQ(value, 0.125);
}

// Many placed bodies, each with a reference on a face, and a free plane saved as a virtual
// part: the loaded interaction compares equal, and saving changed nothing in the model, the
// references' groups included.
TEST_F(SaveFileTest, ManyPlacedBodiesSaveLoadAndCompareEqual)
{
    // 1000 instances, each with a reference, make a large file for the round trip.
    constexpr int s_bodies = 1000;
    std::vector<int> blocks;
    for (int i = 0; i < s_bodies; ++i) {
        const int block = brennik::build::Block(10, 20, 30);
        // The translation sits in the last column: block i is moved 20 * i along x, e.g. block 3
        // to x = 60.
        double matrix[4][4] = {{1, 0, 0, 20.0 * i}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        Instance* instance = Instance::Create(m_interaction, block, matrix);
        Reference::Create(m_interaction, Faces(block)[0], instance);
        blocks.push_back(block);
    }
    const int plane = brennik::build::FreePlane(0, 0, 40, 0, 0, 1);
    Reference::Create(m_interaction, plane, nullptr);
    std::vector<int> groups;
    // The reference groups of the last block before saving, which the save must leave as they are.
    Reference::FindInteractionReferencesGroupsForBody(m_interaction, blocks.back(), groups);
    ASSERT_FALSE(groups.empty());
    // The baseline before the round trip, to which the loaded copies of the 1000 bodies and the
    // plane are added.
    const int entities = CountKernelEntities();

    EXPECT_EQ(SaveLoadCompare(), ResultTypeOk);

    std::vector<int> after;
    Reference::FindInteractionReferencesGroupsForBody(m_interaction, blocks.back(), after);
    EXPECT_EQ(after, groups);
    // The plane left its scaffold part free again.
    EXPECT_TRUE(IsPointLineOrPlaneClass(GetEntityClass(plane)));
    int part = -1;
    BQ_SURF_ask_part(plane, &part);
    // The plane must belong to no part after saving.
    EXPECT_EQ(part, 0);
    std::vector<TaggedEntity*> bad;
    std::vector<InvalidityType> codes;
    EXPECT_TRUE(m_interaction->CheckValidity(bad, codes));
    ASSERT_NE(m_loaded, nullptr);
    EXPECT_TRUE(m_loaded->CheckValidity(bad, codes));
    // The loaded interaction's bodies and plane are all that was added: saving left nothing.
    EXPECT_EQ(CountKernelEntities(), entities + s_bodies + 1);
}

// Saving and loading take nothing back, so a session running without rollback does both.
TEST_F(SaveFileTest, SaveAndLoadSucceedWithRollbackOff)
{
    // The interaction is destroyed before the session stops, and nulled so nothing uses it until
    // the new one is assigned.
    m_interaction->Destroy();
    m_interaction = nullptr;
    BQ_SESSION_stop();
    const BQ_SESSION_start_o_t options{1, false, true};
    // The restarted session is checked just below to have rollback off.
    ASSERT_EQ(BQ_SESSION_start(&options), BQ_ERROR_no_errors);
    bool rollback = true;
    BQ_SESSION_is_rollback_on(&rollback);
    ASSERT_FALSE(rollback);
    // A new interaction is built in the restarted session, so the round trip runs without
    // rollback.
    m_interaction = new Interaction(CreateTypeLive);
    const int block = brennik::build::Block();
    Instance* instance = Instance::Create(m_interaction, block, nullptr);
    Reference::Create(m_interaction, Faces(block)[0], instance);
    Reference::Create(m_interaction, brennik::build::FreePlane(0, 0, 40, 0, 0, 1), nullptr);

    EXPECT_EQ(SaveLoadCompare(), ResultTypeOk);
}

TEST_F(SaveFileTest, BodiesWithoutAttributesLeaveTheModelUnchanged)
{
    Instance* instance = Instance::Create(m_interaction, m_block, nullptr);
    Reference::Create(m_interaction, Faces(m_block)[0], instance);
    std::vector<int> groups;
    // The groups before saving, against which the groups after saving are compared.
    Reference::FindInteractionReferencesGroupsForBody(m_interaction, m_block, groups);
    ASSERT_FALSE(groups.empty());
    Array<int> bodies;
    bodies.Add(m_block);
    // This save must leave the interaction's reference groups and validity untouched.
    ASSERT_TRUE(SaveBodiesWithoutQELAttributes(bodies, PathOf("bare.b_t").c_str()));
    std::vector<int> after;
    Reference::FindInteractionReferencesGroupsForBody(m_interaction, m_block, after);
    EXPECT_EQ(after, groups);
    std::vector<TaggedEntity*> bad;
    std::vector<InvalidityType> codes;
    EXPECT_TRUE(m_interaction->CheckValidity(bad, codes));

    // The file holds the body without the reference groups.
    int count = 0;
    int* parts = nullptr;
    const BQ_PART_receive_o_t receive{1, BQ_PART_format_text, true};
    // The file is read back as text, the format in which it was written.
    ASSERT_EQ(BQ_PART_receive(PathOf("bare").c_str(), &receive, &count, &parts),
              BQ_ERROR_no_errors);
    ASSERT_EQ(count, 1);
    int groupCount = 0;
    int* received = nullptr;
    BQ_PART_ask_groups(parts[0], &groupCount, &received);
    // Zero groups on the received part show that the reference groups were not written.
    EXPECT_EQ(groupCount, 0);
    // Both arrays that the kernel returned are freed with BQ_MEMORY_free once they have been read.
    BQ_MEMORY_free(received);
    EXPECT_TRUE(brennik::test::BodiesEqual(parts[0], m_block));
    BQ_MEMORY_free(parts);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
