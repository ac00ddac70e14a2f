// Starting, writing and stopping the debug report file.
#include "DebugReport.h"

#include "BodyWiring.h"
#include "hxr.h"

#include <cstdio>
#include <memory>

namespace hxr {
namespace {

// Deleter for s_report: resetting or destroying the pointer closes the file, and the null check
// means fclose is never handed a null stream.
struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file != nullptr)
            std::fclose(file);
    }
};

// The one report file open at a time. Null means no report runs, and every writer checks that
// before writing anything.
std::unique_ptr<std::FILE, FileCloser> s_report;

// Attribute text with the characters XML reserves escaped.
std::string Escaped(const std::string& text)
{
    std::string out;
    // Each reserved character becomes its entity and every other byte is copied unchanged, so
    // "a<b" becomes "a&lt;b". The double quote is escaped because every attribute below is written
    // inside double quotes.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void Close()
{
    // With no report running nothing is written, so a stop without a start, or a second stop, does
    // nothing.
    if (!s_report)
        return;
    // The closing root tag is written before reset closes the file, so it closes the root element
    // that the start call opened.
    std::fputs("</HXRReport>\n", s_report.get());
    s_report.reset();
}

}  // namespace

bool DebugReportRunning() { return s_report != nullptr; }

void DebugReportCall(const char* name, const std::string& arguments)
{
    if (!s_report)
        return;
    std::fprintf(s_report.get(), "  <Call name=\"%s\" arguments=\"%s\"/>\n", Escaped(name).c_str(),
                 Escaped(arguments).c_str());
    // Flushing after each record keeps the file current up to the last call, even if the report is
    // never stopped.
    std::fflush(s_report.get());
}

void DebugReportFailure(int code, const engine::Why& why, int face, bool replayed)
{
    if (!s_report)
        return;
    // For face 12 with replayed true, at becomes ` face="12" replayed="true"`. Face 0 adds no face
    // attribute.
    std::string at = face != 0 ? " face=\"" + std::to_string(face) + "\"" : "";
    if (replayed)
        at += " replayed=\"true\"";
    std::fprintf(s_report.get(), "  <Failure code=\"%d\"%s why=\"%s\" reason=\"%s\"/>\n", code,
                 at.c_str(), Escaped(why.Names()).c_str(), Escaped(why.Text()).c_str());
    std::fflush(s_report.get());
}

// A plain reason text is wrapped into a Why and written like any other failure, never marked as
// replayed.
void DebugReportFailure(int code, const std::string& reason, int face)
{
    DebugReportFailure(code, engine::Why::FromText(reason), face);
}

void DebugReportNote(const engine::Why& why)
{
    if (!s_report)
        return;
    std::fprintf(s_report.get(), "  <Note why=\"%s\" reason=\"%s\"/>\n",
                 Escaped(why.Names()).c_str(), Escaped(why.Text()).c_str());
    std::fflush(s_report.get());
}

// A plain text note is wrapped the same way as a text failure.
void DebugReportNote(const std::string& reason) { DebugReportNote(engine::Why::FromText(reason)); }

}  // namespace hxr

int HXR_DEBUG_report_start(const char* file_name, const HXR_DEBUG_report_start_o_s* options)
{
    // A missing or empty name, or an options record of another version, is refused before the
    // running report is touched, so that report keeps going.
    if (file_name == nullptr || file_name[0] == '\0' ||
        (options != nullptr && options->version != 1)) {
        return hxr::wired::RefuseCall(__func__, HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadArgument);
    }
    // A report still running is finished first: one report file at a time.
    hxr::Close();
    // Mode "w" truncates an existing file. If opening fails, the earlier report has already been
    // closed, and no report runs afterwards.
    std::FILE* file = std::fopen(file_name, "w");
    if (file == nullptr)
        return hxr::wired::RefuseCall(__func__, HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallReportNotOpened);
    // Ownership passes to s_report before the header is written, so DebugReportRunning is true
    // from here on.
    hxr::s_report.reset(file);
    // The root element carries the layer's version as major.minor.build and stays open until Close
    // writes its end tag.
    std::fprintf(file, "<?xml version=\"1.0\"?>\n<HXRReport version=\"%d.%d.%d\">\n",
                 hxr_layer_version::kMajor, hxr_layer_version::kMinor, hxr_layer_version::kBuild);
    std::fflush(file);
    return HXR_ERROR_none;
}

int HXR_DEBUG_report_stop(const HXR_DEBUG_report_stop_o_s* options)
{
    // Only the options version is checked; null options stop the report too.
    if (options != nullptr && options->version != 1)
        return hxr::wired::RefuseCall(__func__, HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallBadOptions);
    // Stopping when no report runs still returns success.
    hxr::Close();
    return HXR_ERROR_none;
}
