// The symmetric serializer: cursor, layout, value forms, ids, body maps and the header.

#include "core/persist/XMLIO.h"

#include "core/enums/EnumNames.h"
#include "core/kernel/KernelFacade.h"
#include "core/support/Environment.h"
#include "core/xml/XMLCharEncoding.h"
#include "core/xml/XMLStreamWriter.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <system_error>
#include <type_traits>

namespace QEL {

namespace {

// Compares two C strings ignoring ASCII case; two nulls are equal, a single null never matches,
// and "tru" against "true" fails because both strings must end together.
bool EqualNoCase(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// Number of ancestors of a node: the root has none.
int Depth(const XMLTreeNode& node)
{
    int depth = 0;
    // Walks parent links up to the empty node above the root, so a node two levels under the root
    // gives 2.
    for (XMLTreeNode parent = node.GetParent(); !parent.IsEmpty(); parent = parent.GetParent())
        ++depth;
    return depth;
}

// Each level is two blanks after a line break: Indent(2) gives a newline and four spaces.
std::string Indent(int blanks) { return "\n" + std::string(static_cast<size_t>(blanks) * 2, ' '); }

bool HasContent(const XMLTreeNode& node)
{
    // An element holding only attributes counts as having no content, so EndElement puts no
    // closing indent before its end tag.
    return node.CountChildren() > 0 || node.CountTexts() > 0;
}

// A parsed document holds an element: a named top node or a named child.
bool HasElement(const XMLTreeNode& top)
{
    // Recurses through the children, so an unnamed wrapper node still counts when some descendant
    // is a named node that is not a declaration.
    if (top.IsEmpty())
        return false;
    if (top.GetName() && !top.IsDeclaration())
        return true;
    for (int i = 0; i < top.CountChildren(); ++i)
        if (HasElement(top.GetChild(i)))
            return true;
    return false;
}

}  // namespace

// A writer by default: Clear builds the root under the given name, or "QELXML" for null, and
// writes the header into it at once.
XMLIO::XMLIO(const char* rootName, bool journal)
    : m_journal(journal), m_rootName(rootName ? rootName : "QELXML")
{
    Clear();
}

XMLIO::XMLIO(ForReading, const char* rootName, bool journal)
    : m_state(std::make_unique<XMLIOState>()),
      m_reading(true),
      m_journal(journal),
      m_rootName(rootName ? rootName : "QELXML")
{
    // This is the base level of the reading cursor. EndElement never pops it, so the root's
    // children always have a position map to live in.
    m_state->childPositions.emplace_back();
}

XMLIO::~XMLIO() = default;

// Forgets the seen ids, the errors and the body id contexts, but leaves the tree and the direction
// as they are.
void XMLIO::Reset()
{
    m_seenIds.clear();
    m_errors.clear();
    m_bodyIdContexts.clear();
}

void XMLIO::Clear()
{
    m_state = std::make_unique<XMLIOState>();
    m_state->root = XMLTreeNode::CreateTop(m_rootName.c_str(), false);
    m_state->current = m_state->root;
    m_state->childPositions.emplace_back();
    m_state->root.AddText("\n");
    m_reading = false;
    m_output = nullptr;
    m_stream.reset();
    Reset();
    // Runs after Reset with the cursor at the root, so the header's DoIO calls write straight into
    // the fresh root.
    WriteHeader();
}

void XMLIO::WriteComponentVersion(const char* name, int major, int minor, int build)
{
    BeginElement("ComponentVersion");
    DoIO("name", name);
    DoIO("major", major);
    DoIO("minor", minor);
    DoIO("build", build);
    EndElement(true);
}

void XMLIO::WriteHeader()
{
    // The header has a fixed order: an Info element about the machine and run, the toolkit
    // version, then one ComponentVersion per component, with a line break in the root after each
    // block.
    BeginElement("Info");
    DoIO("dateTime", GetDateTimeText().c_str());
    DoIO("os", GetOsVersionText().c_str());
    DoIO("user", GetUserNameText().c_str());
    DoIO("node", GetComputerNameText().c_str());
    DoIO("appName", GetApplicationFileName().c_str());
    EndElement(true);
    m_state->root.AddText("\n");

    BeginElement("QELVersion");
    int major = 1, minor = 2, build = 4;
    DoIO("major", major);
    DoIO("minor", minor);
    DoIO("build", build);
    DoIO("date", "21/04/2008 13:59:54");
    DoIO("buildType", GetBuildType().c_str());
    DoIO("platform", GetPlatformName().c_str());
    EndElement(true);
    m_state->root.AddText("\n");

    // Both triples start at zero, which is what gets written for any entry GetKernelVersions
    // leaves unset.
    int kernel[3] = {0, 0, 0};
    int addOn[3] = {0, 0, 0};
    GetKernelVersions(kernel, addOn);
    WriteComponentVersion("Brennik", kernel[0], kernel[1], kernel[2]);
    WriteComponentVersion("HXR", addOn[0], addOn[1], addOn[2]);
    for (const char* name : {"ZMR", "YSK", "KEV", "WOF", "JUN"})
        WriteComponentVersion(name, 38, 2, 8);
    m_state->root.AddText("\n");
}

bool XMLIO::FinishLoad(XMLTreeNode parsed, const XMLParseResult& result, bool wellFormed)
{
    // Any earlier document is dropped even when loading fails, so after a failure the cursor stays
    // empty and reading calls return false.
    m_state = std::make_unique<XMLIOState>();
    m_state->childPositions.emplace_back();
    // Result 1 (unclosed elements) still leaves a usable tree, but a truncated file is not a
    // well-formed one: it is refused like any other malformed input.
    if (result.m_error != XMLParseErrorNone) {
        // A wrong root is reported only when the second parse found a well-formed document with
        // elements. Every other parse error, including an empty file, is recorded under key 0 as
        // unreadable.
        AddError(0, result.m_error == XMLParseErrorRootNotFound && wellFormed
                        ? XMLErrorCodeWrongRoot
                        : XMLErrorCodeFileUnreadable);
        return false;
    }
    // The root name comparison ignores case, so "qelxml" is accepted for "QELXML".
    if (parsed.IsEmpty() || !EqualNoCase(parsed.GetName(), m_rootName.c_str())) {
        AddError(0, XMLErrorCodeWrongRoot);
        return false;
    }
    m_state->root = parsed;
    m_state->current = parsed;
    return true;
}

bool XMLIO::Load(const char* path, const char* rootName)
{
    Reset();
    m_reading = true;
    if (rootName)
        m_rootName = rootName;
    if (path) {
        // Only the first 200 bytes are read, to guess the encoding before the real parse. A file
        // that cannot be opened skips this, and ParseFile then reports the failure.
        if (FILE* file = std::fopen(path, "rb")) {
            unsigned char head[200];
            const size_t length = std::fread(head, 1, sizeof head, file);
            std::fclose(file);
            SetTreeOptions(GuessCharEncoding(head, length, true), true, true);
        }
    }
    XMLParseResult result;
    XMLTreeNode parsed =
        path ? XMLTreeNode::ParseFile(path, m_rootName.c_str(), &result) : XMLTreeNode();
    if (!path)
        result.m_error = XMLParseErrorCannotOpenForReading;
    // "Another root element" is only said of a document that has elements at all; an empty
    // or garbled file is an unreadable one.
    bool wellFormed = false;
    // A second parse with no required root tells a document that has some other root element apart
    // from one that is empty or not XML at all.
    if (result.m_error == XMLParseErrorRootNotFound) {
        XMLParseResult plain;
        XMLTreeNode any = XMLTreeNode::ParseFile(path, nullptr, &plain);
        wellFormed = plain.m_error == XMLParseErrorNone && HasElement(any);
    }
    return FinishLoad(parsed, result, wellFormed);
}

bool XMLIO::LoadText(const char* text, const char* rootName)
{
    Reset();
    m_reading = true;
    if (rootName)
        m_rootName = rootName;
    SetTreeOptions(XMLCharEncodingUTF8, true, true);
    XMLParseResult result;
    XMLTreeNode parsed =
        text ? XMLTreeNode::ParseText(text, m_rootName.c_str(), &result) : XMLTreeNode();
    if (!text)
        result.m_error = XMLParseErrorNoText;
    bool wellFormed = false;
    if (result.m_error == XMLParseErrorRootNotFound) {
        XMLParseResult plain;
        XMLTreeNode any = XMLTreeNode::ParseText(text, nullptr, &plain);
        wellFormed = plain.m_error == XMLParseErrorNone && HasElement(any);
    }
    return FinishLoad(parsed, result, wellFormed);
}

bool XMLIO::Save(const char* path)
{
    // Save clears the errors and seen ids, so GetErrors no longer shows what was recorded while
    // writing.
    Reset();
    if (m_output) {
        // In streamed mode everything but the root's end tag has already gone out, and the path is
        // ignored.
        const std::string end = "\n</" + m_rootName + ">\n";
        return m_output->Write(end.data(), end.size());
    }
    if (!path || m_state->root.IsEmpty())
        return false;
    // The tree options are process-wide: the ones saving needs are put back afterwards, so
    // that a later parse elsewhere does not silently keep white space.
    const XMLTreeOptions previous = GetTreeOptions();
    // UTF-8 output with white space kept, so the indent text added while writing reaches the file.
    SetTreeOptions(XMLCharEncodingUTF8, true, false);
    // A final line break after the last written piece puts the root's end tag on its own line. A
    // read tree is written as it was parsed.
    if (!m_reading && !m_state->current.IsEmpty())
        m_state->current.AddText("\n");
    const bool saved = m_state->root.WriteFile(path, "utf-8", true) == XMLParseErrorNone;
    SetTreeOptions(previous.m_encoding, previous.m_guessWideCharacters, previous.m_dropWhiteSpace);
    return saved;
}

// Writes what the root holds in document order as one piece and drops the written elements,
// so that the tree keeps only the short line-break pieces of the root.
bool XMLIO::WriteRootContent()
{
    XMLTreeNode& root = m_state->root;
    std::string text;
    std::vector<XMLTreeNode> children;
    // The loop starts past the first CountAttributes() contents, which it treats as the root's
    // attributes, so only child elements and text pieces are gathered, in document order.
    for (int index = root.CountAttributes(); index < root.CountContents(); ++index) {
        const XMLTreeContent content = root.GetContent(index);
        if (content.m_kind == XMLContentKindChild) {
            text += content.m_child.ToText(false);
            children.push_back(content.m_child);
        } else if (content.m_kind == XMLContentKindText && content.m_text) {
            text += content.m_text;
        }
    }
    text += "\n\n";
    // Children are deleted only after the whole text is built, so the deletions cannot shift the
    // content indices the loop still walks.
    for (XMLTreeNode& child : children)
        child.DeleteContent(true);
    m_state->current = root;
    return m_output->Write(text.data(), text.size());
}

bool XMLIO::SetOutput(XMLOutput* output)
{
    // Any earlier output and stream writer are dropped first. The stream writer is made only after
    // the head and the root's content have been written.
    m_output = nullptr;
    m_stream.reset();
    m_state->current = m_state->root;
    if (!output || m_state->root.IsEmpty())
        return false;
    m_output = output;
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + m_rootName + ">\n";
    if (!output->Write(head.data(), head.size()) || !WriteRootContent())
        return false;
    m_stream = std::make_unique<XMLStreamWriter>(*output);
    return true;
}

std::string XMLIO::ToText() const
{
    return m_state->root.IsEmpty() ? std::string() : m_state->root.ToText(false);
}

bool XMLIO::BeginElement(const char* name, int index)
{
    if (!name || m_state->current.IsEmpty())
        return false;
    if (!m_reading && m_stream) {
        // Layout goes into elements only: the root's never reaches the output.
        if (const int depth = m_stream->Depth())
            m_stream->AddIndent(depth);
        m_stream->BeginElement(name);
        return true;
    }
    if (!m_reading) {
        // The indent follows the parent's depth: a child of the root gets a bare line break, and a
        // grandchild gets two blanks.
        m_state->current.AddText(Indent(Depth(m_state->current)).c_str());
        XMLTreeNode child = m_state->current.AddChild(name);
        if (child.IsEmpty())
            return false;
        m_state->current = child;
        return true;
    }
    // A reference into the current level's map is taken so the found position can be stored back;
    // a name not seen yet starts at 0.
    int& stored = m_state->childPositions.back()[name];
    int position = stored;
    // An explicit index restarts at the first child of that name and steps over that many
    // children: with index 2, two are skipped and the third is entered. Too few children returns
    // false without moving the cursor.
    if (index >= 0) {
        position = 0;
        for (int skipped = 0; skipped < index; ++skipped)
            if (m_state->current.GetChild(name, &position).IsEmpty())
                return false;
    }
    XMLTreeNode child = m_state->current.GetChild(name, &position);
    if (child.IsEmpty())
        return false;
    // Storing the position makes the next BeginElement with -1 for the same name enter the
    // following child, which DoIOObjectReferences uses to walk a list.
    stored = position;
    m_state->current = child;
    // Each entered element gets its own empty position map, which EndElement pops again.
    m_state->childPositions.emplace_back();
    return true;
}

bool XMLIO::BeginElement(const XMLPreparedStart& start)
{
    // Streamed writing hands the whole prepared start to the stream writer. The tree path below
    // rebuilds it with one DoIO per attribute, which leaves out empty values.
    if (!m_reading && m_stream && !m_state->current.IsEmpty()) {
        if (const int depth = m_stream->Depth())
            m_stream->AddIndent(depth);
        m_stream->BeginElement(start);
        return true;
    }
    if (m_reading || !BeginElement(start.name.c_str()))
        return false;
    for (const auto& attribute : start.attributes)
        DoIO(attribute.first.c_str(), attribute.second.c_str());
    return true;
}

bool XMLIO::WriteElement(const XMLPreparedStart& start, const char* name, const char* value,
                         std::size_t valueLength)
{
    // The shortcut needs an open element in the stream, so a leaf directly under the root goes
    // through BeginElement and EndElement instead.
    if (!m_reading && m_stream && !m_state->current.IsEmpty() && m_stream->Depth() > 0) {
        m_stream->AddLeaf(m_stream->Depth(), start, name, value, valueLength);
        return true;
    }
    if (!BeginElement(start))
        return false;
    // A zero length writes no attribute, matching DoIO leaving empty values out.
    if (valueLength)
        DoIO(name, std::string(value, valueLength).c_str());
    EndElement(false);
    return true;
}

void XMLIO::EndElement(bool multiLine)
{
    if (!m_reading && m_stream) {
        const int depth = m_stream->Depth();
        if (depth == 0)
            return;
        // Whether the element has children is taken before it is closed. After an element with
        // children below the top level, a bare line break follows its end.
        const bool hasChildren = m_stream->HasChildren();
        if (multiLine && m_stream->HasContent())
            m_stream->AddIndent(depth - 1);
        // The text given with the end tag is a blank line for a multi-line element and a single
        // line break otherwise.
        m_stream->EndElement(multiLine ? "\n\n" : "\n");
        if (hasChildren && depth > 1)
            m_stream->AddIndent(0);
        return;
    }
    XMLTreeNode element = m_state->current;
    if (element.IsEmpty())
        return;
    XMLTreeNode parent = element.GetParent();
    if (m_reading) {
        // The root is never left, so a surplus EndElement cannot lose the cursor.
        if (parent.IsEmpty() || element.IsSameNode(m_state->root))
            return;
        m_state->current = parent;
        if (m_state->childPositions.size() > 1)
            m_state->childPositions.pop_back();
        return;
    }
    if (parent.IsEmpty())
        return;
    const bool hasChildren = element.CountChildren() > 0;
    // The closing indent uses the parent's depth so the end tag lines up with its start tag; an
    // element under the root ends with a bare line break.
    if (multiLine && HasContent(element))
        element.AddText(Indent(Depth(parent)).c_str());
    m_state->current = parent;
    // An element that holds other elements is followed by a line break in its parent, so the next
    // sibling starts on a new line; a leaf is not.
    if (hasChildren)
        parent.AddText("\n");
}

int XMLIO::GetChildElementCount(const char* name) const
{
    return m_state->current.IsEmpty() || !name ? 0 : m_state->current.CountChildren(name);
}

bool XMLIO::DoIO(const char* name, const char* value)
{
    // Reading never writes through this overload; the reference and number overloads branch on the
    // direction themselves.
    if (m_reading || m_state->current.IsEmpty())
        return false;
    // Null or empty values are left out but still count as written, so a reader later finds the
    // attribute absent and gets empty text.
    if (!value || !*value)
        return true;
    if (m_stream) {
        if (name)
            m_stream->SetAttribute(name, value);
        else
            m_stream->AddText(value);
        return true;
    }
    // A named value becomes an attribute of the cursor element; a null name appends the value as
    // element text.
    if (name)
        m_state->current.AddAttribute(name, value);
    else
        m_state->current.AddText(value);
    return true;
}

bool XMLIO::DoIO(const char* text) { return DoIO(nullptr, text); }

bool XMLIO::DoIOName(const char* name) { return DoIO("name", name); }

void XMLIO::AddNewline()
{
    if (m_reading || m_state->current.IsEmpty())
        return;
    if (m_stream)
        m_stream->AddIndent(0);
    else
        m_state->current.AddText("\n");
}

bool XMLIO::ReadText(const char* name, std::string& value) const
{
    value.clear();
    if (m_state->current.IsEmpty())
        return false;
    // An absent attribute still returns true with an empty value; only a missing cursor fails. A
    // null name reads the element's first text piece.
    const char* text = name ? m_state->current.GetAttribute(name) : m_state->current.GetText(0);
    if (text)
        value = text;
    return true;
}

bool XMLIO::DoIO(const char* name, std::string& value)
{
    if (!m_reading)
        return DoIO(name, value.c_str());
    return ReadText(name, value);
}

bool XMLIO::DoIO(const char* name, bool& value, bool defaultValue)
{
    if (!m_reading)
        return DoIO(name, value ? "true" : "false");
    std::string text;
    if (!ReadText(name, text)) {
        value = false;
        return false;
    }
    // Empty or absent text gives the default. Any other text is true only when it is "true" in any
    // case, so "1" or "yes" read as false.
    value = text.empty() ? defaultValue : EqualNoCase(text.c_str(), "true");
    return true;
}

namespace {

// The digits a stream writes for the number at that precision ("%g" form), appended without
// setting a stream up for each of the many numbers a save file holds. Sixteen digits or more
// ask for the double itself: sixteen do not always read back as the same double (pi/2 is
// 1.570796326794897 at sixteen), so a number they would change is written with seventeen,
// which always read back exactly. Numbers sixteen digits keep are written as before.
void AppendNumber(std::string& text, double value, int precision)
{
    char digits[64];
    char* const end = digits + sizeof digits;
    // A negative precision falls back to six digits. to_chars does not terminate the digits, so
    // their end comes from written.ptr.
    std::to_chars_result written = std::to_chars(digits, end, value, std::chars_format::general,
                                                 precision < 0 ? 6 : precision);
    // Non-finite values and precisions below sixteen are kept as written. For example, 0.1 at
    // sixteen digits is "0.1", which reads back as the same double and stays.
    if (precision >= 16 && std::isfinite(value)) {
        double read = 0.0;
        const std::from_chars_result back = std::from_chars(digits, written.ptr, read);
        if (back.ec != std::errc() || read != value)
            written = std::to_chars(digits, end, value, std::chars_format::general,
                                    std::numeric_limits<double>::max_digits10);
    }
    text.append(digits, written.ptr);
}

}  // namespace

std::string XMLIO::NumberText(double value)
{
    std::string text;
    AppendNumber(text, value, 16);
    return text;
}

bool XMLIO::WriteNumber(const char* name, double value, int precision)
{
    std::string text;
    AppendNumber(text, value, precision);
    return DoIO(name, text.c_str());
}

// The number at the start of a text, read as a stream reads it but without setting one up for
// each of the many numbers a document holds: blanks skipped, an optional sign, then the
// longest run that makes a number. Nothing readable, a number out of range, an exponent without
// digits, or a word (nan, inf) that a stream does not take is no number.
template <typename T>
static bool ParseLeadingNumber(const char* text, T& value)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // The plus is stepped over because from_chars takes no leading plus. "+-5" is left alone and
    // then refused below, as is "++5".
    if (text[0] == '+' && text[1] != '-')
        ++text;
    const char* digits = *text == '-' ? text + 1 : text;
    // After an optional minus there must be a digit; floating types may also start with a point,
    // so "-.5" reads as -0.5 while an integer refuses it.
    if (!std::isdigit(static_cast<unsigned char>(*digits)) &&
        (std::is_integral<T>::value || *digits != '.'))
        return false;
    // Trailing text after the number is allowed, so "12px" reads 12. A value out of range gives
    // result_out_of_range and is refused.
    const std::from_chars_result read = std::from_chars(text, text + std::strlen(text), value);
    if (read.ec != std::errc())
        return false;
    // A stream takes "1e" or "1e+" whole and then refuses it; the reader stops before it.
    return std::is_integral<T>::value || (*read.ptr != 'e' && *read.ptr != 'E');
}

// Numbers share one reading path: absent or unreadable text leaves 0.
template <typename T>
static bool ReadNumber(XMLIO& xmlio, const char* name, T& value)
{
    // False only when there is no cursor. Text that is not a number still returns true with 0, so
    // the result does not tell "abc" from "0".
    value = 0;
    std::string text;
    if (!xmlio.DoIO(name, text))
        return false;
    T read = 0;
    if (ParseLeadingNumber(text.c_str(), read))
        value = read;
    return true;
}

bool XMLIO::DoIO(const char* name, int& value)
{
    // The same digits as a stream writes, without setting up a stream for each of the many
    // whole numbers a journal writes.
    if (!m_reading) {
        // Sixteen characters hold any 32-bit int, whose longest form "-2147483648" has eleven,
        // leaving room for the terminator added below.
        char digits[16];
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
        if (m_stream && name && !m_state->current.IsEmpty()) {
            m_stream->SetAttribute(name, digits, static_cast<size_t>(written.ptr - digits));
            return true;
        }
        *written.ptr = '\0';
        return DoIO(name, digits);
    }
    return ReadNumber(*this, name, value);
}

bool XMLIO::DoIO(const char* name, double& value, int precision)
{
    if (!m_reading)
        return WriteNumber(name, value, precision);
    return ReadNumber(*this, name, value);
}

bool XMLIO::DoIO(const char* name, Position& value)
{
    if (!m_reading) {
        std::string text;
        for (double coordinate : {value.x, value.y, value.z}) {
            if (!text.empty())
                text += ' ';
            AppendNumber(text, coordinate, 16);
        }
        return DoIO(name, text.c_str());
    }
    value = Position(0, 0, 0);
    std::string text;
    if (!DoIO(name, text))
        return false;
    // Reading stops at the first coordinate that fails and leaves it and the rest at 0, so "1 2"
    // gives (1, 2, 0).
    std::istringstream stream(text);
    double xyz[3] = {0, 0, 0};
    for (double& coordinate : xyz)
        if (!(stream >> coordinate)) {
            coordinate = 0;
            break;
        }
    value = Position(xyz);
    return true;
}

XMLErrorCode XMLIO::GetError(int objectId) const
{
    auto found = m_errors.find(objectId);
    return found == m_errors.end() ? XMLErrorCodeNone : found->second;
}

int XMLIO::ParseIdReference(const char* text)
{
    if (!text)
        return 0;
    // Everything before the first digit is skipped, whatever it is: "id42" and "x42" both give 42,
    // and "null" gives 0.
    while (*text && !std::isdigit(static_cast<unsigned char>(*text)))
        ++text;
    // Digits are summed in 64 bits so the range check comes before any wrap: "id2147483647" gives
    // the int maximum, and one more gives 0.
    long long id = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        id = id * 10 + (*text - '0');
        // An id beyond the int range names no object; it must not wrap into one that does.
        if (id > 0x7fffffff)
            return 0;
    }
    return static_cast<int>(id);
}

bool XMLIO::DoIOIDReference(const char* name, int& id)
{
    // Zero is written as the word "null" and any other id as "id" followed by its digits, so 7
    // becomes "id7".
    if (!m_reading)
        return DoIO(name, id ? ("id" + std::to_string(id)).c_str() : "null");
    id = 0;
    std::string text;
    if (!DoIO(name, text))
        return false;
    id = ParseIdReference(text.c_str());
    return true;
}

bool XMLIO::DoIOID(int& id, bool unique)
{
    // In a journal the seen-id set is never consulted, so an id may repeat there.
    const bool checked = unique && !m_journal;
    if (!m_reading) {
        if (id == 0) {
            // Id 0 is refused in both directions and recorded under key 0, which load errors
            // share; it overwrites any code already there.
            AddError(0, XMLErrorCodeBadObjectId);
            return false;
        }
        // A repeated id is recorded under the id itself. The seen-id set is cleared by Reset, so
        // each load starts a fresh set.
        if (checked && !m_seenIds.insert(id).second) {
            AddError(id, XMLErrorCodeBadObjectId);
            return false;
        }
        return DoIOIDReference("id", id);
    }
    if (!DoIOIDReference("id", id))
        return false;
    if (id == 0) {
        AddError(0, XMLErrorCodeBadObjectId);
        return false;
    }
    if (checked && !m_seenIds.insert(id).second) {
        AddError(id, XMLErrorCodeBadObjectId);
        id = 0;
        return false;
    }
    return true;
}

bool XMLIO::DoIOObjectReferences(const char* elementName, const char* attributeName,
                                 std::vector<int>& ids)
{
    if (!m_reading) {
        for (int id : ids) {
            // Each id becomes its own child element carrying one reference attribute, and an empty
            // list writes nothing.
            if (!BeginElement(elementName))
                return false;
            const bool written = DoIOIDReference(attributeName, id);
            EndElement(true);
            if (!written)
                return false;
        }
        return true;
    }
    ids.clear();
    // Reading enters successive children of that name until none is left. EndElement runs before
    // the result is checked, so the cursor is back at the parent either way.
    while (BeginElement(elementName, -1)) {
        int id = 0;
        const bool read = DoIOIDReference(attributeName, id);
        EndElement(true);
        if (!read)
            return false;
        ids.push_back(id);
    }
    return true;
}

bool XMLIO::DoIO(Xform& xform, bool wrapped)
{
    if (!m_reading) {
        if (wrapped && !BeginElement("Transform"))
            return false;
        double matrix[4][4];
        xform.Get4x4(matrix);
        std::string text;
        // The matrix is written column by column, so the first four numbers are column 0, rows 0
        // to 3, separated by single blanks.
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row) {
                if (column || row)
                    text += ' ';
                AppendNumber(text, matrix[row][column], 16);
            }
        const bool written = DoIO(nullptr, text.c_str());
        if (wrapped)
            EndElement(true);
        return written;
    }
    xform.SetIdentity();
    // A missing Transform child is not an error: the transform stays identity and true is
    // returned.
    if (wrapped && !BeginElement("Transform", -1))
        return true;
    std::string text;
    const bool read = DoIO(nullptr, text);
    if (read) {
        double matrix[4][4] = {};
        std::istringstream stream(text);
        // A short or bad list stops at the failing number, and that entry and every one after it
        // stay 0 when SetFrom4x4 runs.
        for (int column = 0; column < 4 && stream; ++column)
            for (int row = 0; row < 4; ++row)
                if (!(stream >> matrix[row][column])) {
                    matrix[row][column] = 0;
                    break;
                }
        xform.SetFrom4x4(matrix);
    }
    if (wrapped)
        EndElement(true);
    return read;
}

namespace {

// Ids and indices are never negative in a file the toolkit wrote; a hostile file's are refused
// before they reach the key.
bool IsBodyIdAndIndex(int id, int index) { return id >= 0 && index >= 0; }

long long IdAndIndexKey(int id, int index)
{
    // The id fills the high 32 bits and the index the low ones, so distinct non-negative pairs
    // give distinct keys: id 3 with index 2 gives 12884901890.
    return static_cast<long long>((static_cast<unsigned long long>(id) << 32) |
                                  static_cast<unsigned>(index));
}

}  // namespace

XMLBodyMap& XMLIO::CurrentBodyMap()
{
    // A map is made on first use, so calls made before any BeginBodyIdContext share one base
    // context.
    if (m_bodyIdContexts.empty())
        m_bodyIdContexts.emplace_back();
    return m_bodyIdContexts.back();
}

void XMLIO::BeginBodyIdContext() { m_bodyIdContexts.emplace_back(); }

void XMLIO::EndBodyIdContext()
{
    if (!m_bodyIdContexts.empty())
        m_bodyIdContexts.pop_back();
}

bool XMLIO::AddToBodyMap(int body, int id, int index, bool isVirtualGeomPart)
{
    if (!IsBodyIdAndIndex(id, index))
        return false;
    XMLBodyMap& map = CurrentBodyMap();
    // The key is tried first. A pair already present is not recorded again, and the call succeeds
    // only when that pair names the same body.
    const auto added = map.byIdAndIndex.emplace(IdAndIndexKey(id, index), map.records.size());
    if (!added.second)
        return map.records[added.first->second].body == body;
    // emplace keeps the first record of a body, so a body added under several pairs is found under
    // its first one.
    map.firstOfBody.emplace(body, map.records.size());
    map.records.push_back({body, isVirtualGeomPart, id, index});
    // largestId starts at 0 and only grows; FindNextBodyId builds on it.
    map.largestId = id > map.largestId ? id : map.largestId;
    return true;
}

bool XMLIO::FindBodyIDAndIndex(int body, int& id, int& index)
{
    const XMLBodyMap& map = CurrentBodyMap();
    const auto found = map.firstOfBody.find(body);
    if (found == map.firstOfBody.end()) {
        id = 0;
        index = 0;
        return false;
    }
    id = map.records[found->second].id;
    index = map.records[found->second].index;
    return true;
}

int XMLIO::FindBodyByIdAndIndex(int id, int index, bool* isVirtualGeomPart)
{
    if (!IsBodyIdAndIndex(id, index))
        return 0;
    const XMLBodyMap& map = CurrentBodyMap();
    const auto found = map.byIdAndIndex.find(IdAndIndexKey(id, index));
    if (found == map.byIdAndIndex.end())
        return 0;
    const XMLBodyRecord& record = map.records[found->second];
    if (isVirtualGeomPart)
        *isVirtualGeomPart = record.isVirtualGeomPart;
    return record.body;
}

// One more than the largest id added in the current context: 1 when none were added, 6 after ids 2
// and 5.
int XMLIO::FindNextBodyId() { return CurrentBodyMap().largestId + 1; }

}  // namespace QEL
