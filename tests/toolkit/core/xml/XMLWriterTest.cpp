// Serializing trees: the exact text forms, files, and write-then-parse round trips.
#include "XMLTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace QEL {
namespace {

// A tree with everything a document can hold, including values that need escaping.
XMLTreeNode BuildSampleTree()
{
    XMLTreeNode root = XMLTreeNode::CreateTop("Root", false);
    root.AddAttribute("id", "id5");
    // All five characters the writer escapes appear here, both quote kinds included.
    root.AddAttribute("text", "a & b < c > \"q\" 'a'");
    // A null value makes a bare attribute name, which is written and read back without '='.
    root.AddAttribute("flag", nullptr);
    root.AddText("text with & and <tags>");
    root.AddChild("Child").AddAttribute("x", "1");
    // With the default tags this becomes a CDATA section, so its '<' and '&' are not escaped.
    root.AddClear("<not parsed> & ");
    root.AddClear(" note ", "<!--", "-->");
    XMLTreeNode nested = root.AddChild("Nested");
    nested.AddChild("Deep").AddAttribute("v", "\xC3\xA9\xE2\x82\xAC");
    nested.AddText("\xC3\xBC");
    root.AddChild("Empty");
    // The leading blanks and the trailing tab only survive a white-space-dropping parse if the
    // writer turns them into character references.
    root.AddChild("Padded").AddText("  two blanks before, a tab after\t");
    return root;
}

// Binary mode keeps the byte-order mark and line ends exactly as written.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TEST(XMLWriterTest, WrittenTreeParsesBackToTheSameTree)
{
    TreeOptionsScope options(XMLCharEncodingUTF8, true, true);
    XMLTreeNode tree = BuildSampleTree();
    std::string expected = DescribeTree(tree);
    // Both the compact and the formatted form must describe the same tree; formatting white space
    // vanishes because the scope turns dropping on.
    for (bool format : {false, true}) {
        std::string text = tree.ToText(format);
        XMLParseResult result;
        XMLTreeNode parsed = XMLTreeNode::ParseText(text.c_str(), "Root", &result);
        EXPECT_EQ(result.m_error, XMLParseErrorNone) << text;
        EXPECT_EQ(DescribeTree(parsed), expected) << text;
    }
    std::string path = ::testing::TempDir() + "xml_round_trip.xml";
    ASSERT_EQ(tree.WriteFile(path.c_str(), "utf-8", true), XMLParseErrorNone);
    XMLParseResult result;
    EXPECT_EQ(DescribeTree(XMLTreeNode::ParseFile(path.c_str(), "Root", &result)), expected);
    EXPECT_EQ(result.m_error, XMLParseErrorNone);
}

TEST(XMLWriterTest, TextForms)
{
    TreeOptionsScope options(XMLCharEncodingUTF8, true, true);
    XMLTreeNode empty = XMLTreeNode::CreateTop("E", false);
    EXPECT_EQ(empty.ToText(false), "<E/>");

    XMLTreeNode escaped = XMLTreeNode::CreateTop("E", false);
    escaped.AddAttribute("v", "&<>\"'");
    escaped.AddText("&<");
    // Values escape all five characters, while this text needs only '&' and '<' escaped.
    EXPECT_EQ(escaped.ToText(false), "<E v=\"&amp;&lt;&gt;&quot;&apos;\">&amp;&lt;</E>");

    // Edge white space of a text survives a reader that drops white space.
    XMLTreeNode padded = XMLTreeNode::CreateTop("E", false);
    padded.AddText(" x\n");
    // Only the edge white space becomes references (space 32, newline 10); the 'x' inside stays
    // plain.
    EXPECT_EQ(padded.ToText(false), "<E>&#32;x&#10;</E>");

    // An element named like a clear section's open tag is still read back as an element.
    XMLTreeNode pre = XMLTreeNode::ParseText("<PRE ><b/></PRE>", nullptr, nullptr);
    EXPECT_EQ(pre.ToText(false), "<PRE ><b/></PRE>");

    XMLTreeNode declaration = XMLTreeNode::CreateTop("xml", true);
    declaration.AddAttribute("version", "1.0");
    declaration.AddChild("r");
    // A declaration top node is written with "<?" and "?>" and has no end tag, so its child simply
    // follows it.
    EXPECT_EQ(declaration.ToText(false), "<?xml version=\"1.0\"?><r/>");

    XMLTreeNode top = XMLTreeNode::ParseText("<a/><b/>", nullptr, nullptr);
    // Two top-level elements parse under an unnamed top node, which writes only its contents.
    EXPECT_EQ(top.GetName(), nullptr);
    EXPECT_EQ(top.ToText(false), "<a/><b/>");

    XMLTreeNode formatted = XMLTreeNode::CreateTop("Root", false);
    formatted.AddChild("A").AddChild("B").AddText("t");
    formatted.AddChild("C");
    // One element or text per line, indented one tab per depth, ending with a newline.
    EXPECT_EQ(formatted.ToText(true),
              "<Root>\n\t<A>\n\t\t<B>\n\t\t\tt\n\t\t</B>\n\t</A>\n\t<C/>\n</Root>\n");
}

// Texts and values longer than the writer's blocks, escapes among them, are written whole and
// read back unchanged.
TEST(XMLWriterTest, LongTextsAndValuesAreWrittenWhole)
{
    TreeOptionsScope options(XMLCharEncodingUTF8, true, true);
    // Lengths from 4000 to 200000 cross the writer's block boundaries.
    for (size_t length : {size_t(4000), size_t(11000), size_t(70000), size_t(200000)}) {
        SCOPED_TRACE(length);
        std::string value, escaped;
        // Every escaped character, at every place in a run of sixteen bytes.
        const char* const raw[] = {"a&b", "a<b", "a>b", "a\"b", "a'b"};
        const char* const written[] = {"a&amp;b", "a&lt;b", "a&gt;b", "a&quot;b", "a&apos;b"};
        for (size_t i = 0; value.size() < length; ++i) {
            // Every seventh 3-byte piece carries an escape, so escaped characters sit 21 bytes
            // apart (bytes 1, 22, 43, …). Since 21 mod 16 is 5, which shares no factor with 16,
            // they reach all sixteen offsets. The index i / 7 % 5 cycles through the five kinds:
            // i=0 gives '&', i=7 gives '<', i=35 gives '&' again.
            value += i % 7 == 0 ? raw[i / 7 % 5] : "xyz";
            escaped += i % 7 == 0 ? written[i / 7 % 5] : "xyz";
        }
        XMLTreeNode tree = XMLTreeNode::CreateTop("E", false);
        tree.AddAttribute("v", value.c_str());
        tree.AddChild("T").AddText(value.c_str());
        const std::string text = tree.ToText(false);
        EXPECT_EQ(text, "<E v=\"" + escaped + "\"><T>" + escaped + "</T></E>");
        const XMLTreeNode parsed = XMLTreeNode::ParseText(text.c_str(), "E", nullptr);
        // The const char* result is compared with the std::string through std::string's
        // operator==.
        EXPECT_EQ(parsed.GetAttribute("v"), value);
        EXPECT_EQ(parsed.GetChild("T").GetText(0), value);
    }
}

struct HeaderCase {
    int m_encoding;
    const char* m_name;
    bool m_ownDeclaration;
    const char* m_expected;
};

TEST(XMLWriterTest, FileHeaderFollowsTheEncodingOption)
{
    // Under UTF-8 the given name ("latin") is not used: the header says utf-8 after a byte-order
    // mark. A single-byte file writes the given name, or ISO-8859-1 when none is given. Shift-JIS
    // ignores "x". A top node that is its own declaration gets only the mark, with no header or
    // newline added.
    const HeaderCase cases[] = {
        {XMLCharEncodingUTF8, "latin", false,
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r/>"},
        {XMLCharEncodingSingleByte, nullptr, false,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r/>"},
        {XMLCharEncodingSingleByte, "windows-1252", false,
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r/>"},
        {XMLCharEncodingShiftJIS, "x", false,
         "<?xml version=\"1.0\" encoding=\"SHIFT-JIS\"?>\n<r/>"},
        {XMLCharEncodingUTF8, nullptr, true, "\xEF\xBB\xBF<?xml version=\"1.0\"?><r/>"},
    };
    std::string path = ::testing::TempDir() + "xml_header.xml";
    for (const HeaderCase& c : cases) {
        TreeOptionsScope options(c.m_encoding, true, true);
        XMLTreeNode node =
            XMLTreeNode::CreateTop(c.m_ownDeclaration ? "xml" : "r", c.m_ownDeclaration);
        if (c.m_ownDeclaration) {
            node.AddAttribute("version", "1.0");
            node.AddChild("r");
        }
        ASSERT_EQ(node.WriteFile(path.c_str(), c.m_name, false), XMLParseErrorNone);
        EXPECT_EQ(ReadFile(path), c.m_expected);
    }
}

TEST(XMLWriterTest, FileErrorsAreReported)
{
    XMLTreeNode node = XMLTreeNode::CreateTop("r", false);
    // A path in a missing directory fails at opening, not at writing.
    EXPECT_EQ(node.WriteFile("/nonexistent-dir/x.xml", nullptr, false),
              XMLParseErrorCannotOpenForWriting);
    // /dev/full opens but every write to it fails for lack of space, so the write error is only
    // checked where that device exists.
    if (std::ifstream("/dev/full").good()) {
        EXPECT_EQ(node.WriteFile("/dev/full", nullptr, false), XMLParseErrorWriteFailed);
    }
}

}  // namespace
}  // namespace QEL
