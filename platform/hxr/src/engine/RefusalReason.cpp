/*
 * Backs the reason enumeration with a table of names and descriptions built from the same list,
 * and assembles a refusal's report text. Text fills each "{}" of the description with figures
 * first, then with the texts of causes, and appends the causes left over. Names gives a compact
 * bracketed tree of reason names, and Holds searches the tree. Equality and streaming are built on
 * these.
 */
#include "engine/RefusalReason.h"

#include <ostream>
#include <utility>

namespace hxr::engine {
namespace {

// One row per reason: the reason's name turned into a string by the macro, and its description.
struct ReasonRow {
    const char* name;
    const char* description;
};

// Expands the same list as the enumeration, so the row at each index belongs to the reason of that
// value.
constexpr ReasonRow kReasons[] = {
#define HXR_ENGINE_REASON_ROW(name, text) {#name, text},
    HXR_ENGINE_REASONS(HXR_ENGINE_REASON_ROW)
#undef HXR_ENGINE_REASON_ROW
};
// A row count that differs from the enumeration's count stops the build.
static_assert(sizeof(kReasons) / sizeof(kReasons[0]) == static_cast<size_t>(Reason::ReasonCount),
              "a reason has no row");

const ReasonRow& RowOf(Reason reason)
{
    const int at = static_cast<int>(reason);
    // A value outside the enumeration falls back to row 0, the None row, which has an empty
    // description.
    return kReasons[at >= 0 && at < static_cast<int>(Reason::ReasonCount) ? at : 0];
}

}  // namespace

const char* ReasonName(Reason reason) { return RowOf(reason).name; }

const char* ReasonDescription(Reason reason) { return RowOf(reason).description; }

Reason ReasonNamed(const std::string& name)
{
    // A linear search over all rows. An unknown name and "None" both give ReasonNone.
    for (int at = 0; at < static_cast<int>(Reason::ReasonCount); ++at) {
        if (name == kReasons[at].name)
            return static_cast<Reason>(at);
    }
    return Reason::ReasonNone;
}

// The Text reason's description is a single "{}", so the given text comes back unchanged from
// Text.
Why Why::FromText(std::string text) { return Why(Reason::ReasonText, {std::move(text)}); }

Why& Why::At(const TopoDS_Shape& shape)
{
    // A null shape is left out, so a caller can pass a shape that may be null without testing it
    // first.
    if (!shape.IsNull())
        shapes.push_back(shape);
    return *this;
}

Why& Why::Because(Why cause)
{
    causes.push_back(std::move(cause));
    return *this;
}

std::string Why::Text() const
{
    const std::string description = ReasonDescription(reason);
    std::string text;
    size_t figure = 0, cause = 0, from = 0;
    // Scans the description from one "{}" to the next, copying the plain text between them.
    for (size_t at = description.find("{}"); at != std::string::npos;
         at = description.find("{}", from)) {
        text.append(description, from, at - from);
        // Figures fill the placeholders first, causes after them. A "{}" with neither left is
        // dropped.
        if (figure < figures.size())
            text += figures[figure++];
        else if (cause < causes.size())
            text += causes[cause++].Text();
        from = at + 2;
    }
    text.append(description, from, std::string::npos);
    // Causes no "{}" took are joined with "; ", and there is no separator before the first one
    // when the text so far is empty.
    for (; cause < causes.size(); ++cause)
        text += (text.empty() ? "" : "; ") + causes[cause].Text();
    return text;
}

std::string Why::Names() const
{
    std::string names = ReasonName(reason);
    // Each cause contributes its own Names recursively, the first after "(" and the rest after
    // ",".
    for (size_t i = 0; i < causes.size(); ++i)
        names += (i == 0 ? "(" : ",") + causes[i].Names();
    if (!causes.empty())
        names += ")";
    return names;
}

bool Holds(const Why& why, Reason reason)
{
    // A depth-first search that stops at the first match, whether that is this refusal or any
    // cause at any depth.
    if (why.reason == reason)
        return true;
    for (const Why& cause : why.causes) {
        if (Holds(cause, reason))
            return true;
    }
    return false;
}

bool operator==(const Why& one, const Why& other)
{
    // Compares the cause vectors element by element, which recurses through this operator.
    return one.reason == other.reason && one.figures == other.figures && one.causes == other.causes;
}

// Streams the filled text, not the names.
std::ostream& operator<<(std::ostream& out, const Why& why) { return out << why.Text(); }

// Streams the reason's bare name, such as "NoBody".
std::ostream& operator<<(std::ostream& out, Reason reason) { return out << ReasonName(reason); }

}  // namespace hxr::engine
