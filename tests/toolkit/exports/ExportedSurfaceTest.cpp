// Reads the dynamic symbol table of the toolkit's shared library: the value types and the
// enumeration name functions must be exported in namespace QEL, and internal helpers must not.

#include "core/frame/ApiCallTable.h"

#include <gtest/gtest.h>

#include <brennik.h>
#include <hxr.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Demangled names of the defined dynamic symbols of a library of the build, without addresses
// and kinds.
std::set<std::string> ExportedSymbols(const std::string& library = "toolkit/libQel.so")
{
    // nm lists the dynamic symbol table (-D), demangled (-C), and only symbols the library
    // defines, so names imported from other libraries never appear; the path is single-quoted so a
    // build directory containing spaces reaches nm as one argument.
    const std::string command =
        std::string("nm -DC --defined-only '") + QEL_BINARY_DIR + "/" + library + "'";
    // The pipe runs through the shell, and pclose as the deleter closes it on every return path;
    // if popen fails the set comes back empty, which LibraryHasExports then reports instead of a
    // crash.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> symbols;
    if (!pipe)
        return symbols;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        // Trailing newline and carriage return are stripped so each name compares exactly with the
        // strings the tests spell out.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // "<address> <kind> <name>"
        const std::size_t first = text.find(' ');
        // The name is everything after the second space, so spaces inside demangled names survive:
        // "0000000000012340 T QEL::Foo(int, int)" gives first 16, second 18 and the name
        // "QEL::Foo(int, int)"; a line with fewer than two spaces is dropped.
        const std::size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
        if (second != std::string::npos)
            symbols.insert(text.substr(second + 1));
    }
    // As a set, a name printed more than once by nm is kept once, and the tests look names up by
    // exact text or by prefix.
    return symbols;
}

class ExportedSurface : public ::testing::Test {
protected:
    // nm runs once for the whole suite and every test reads the shared set; s_symbols is non-null
    // only between this call and TearDownTestSuite, so Has and HasAnyStartingWith must not be used
    // outside the tests.
    static void SetUpTestSuite() { s_symbols = new std::set<std::string>(ExportedSymbols()); }
    static void TearDownTestSuite()
    {
        delete s_symbols;
        s_symbols = nullptr;
    }

    // Exact match, so expected names must be spelled as nm's demangler prints them, such as
    // "double const*" and "> >".
    static bool Has(const std::string& symbol) { return s_symbols->count(symbol) != 0; }
    // Prefix test: compare(0, n, start) is nonzero when the symbol is shorter than the prefix, so
    // short names never match; the scan is linear over all exports.
    static bool HasAnyStartingWith(const std::string& start)
    {
        for (const std::string& symbol : *s_symbols)
            if (symbol.compare(0, start.size(), start) == 0)
                return true;
        return false;
    }

    static std::set<std::string>* s_symbols;
};

std::set<std::string>* ExportedSurface::s_symbols = nullptr;

// A floor above zero guards against an empty or wrong set, which would let the tests that expect
// names to be absent pass with nothing checked.
TEST_F(ExportedSurface, LibraryHasExports) { EXPECT_GT(s_symbols->size(), 100u); }

TEST_F(ExportedSurface, ValueTypesAreExportedInQel)
{
    // Each string must match nm's output character for character, including the leading return
    // type nm prints for the operator== written with explicit template arguments.
    const char* expected[] = {
        "QEL::Position::Position(double, double, double)",
        "QEL::Position::Position(double const*)",
        "QEL::Position::operator=(QEL::Position const&)",
        "QEL::operator==(QEL::Position const&, QEL::Position const&)",
        "QEL::Double4x4::Double4x4()",
        "QEL::Double4x4::Double4x4(double const (*) [4])",
        "QEL::operator==(QEL::Double4x4 const&, QEL::Double4x4 const&)",
        "QEL::operator==(QEL::Array<double> const&, QEL::Array<double> const&)",
        "bool QEL::operator==<unsigned char>(QEL::Array<unsigned char> const&, QEL::Array<unsigned "
        "char> const&)",
    };
    for (const char* symbol : expected)
        EXPECT_TRUE(Has(symbol)) << symbol;

    // Every member of each of the six exported instantiations.
    const char* elementTypes[] = {"int",           "double",           "QEL::Double4x4",
                                  "QEL::Position", "QEL::Array<int> ", "QEL::InvalidityType"};
    for (std::string element : elementTypes) {
        const std::string array = "QEL::Array<" + element + ">";
        const std::string ref =
            (element.back() == ' ' ? element.substr(0, element.size() - 1) : element);
        // Every member of each instantiation is checked by exact name, and a missing one is
        // reported with its full signature.
        const std::string members[] = {
            array + "::Array()",
            array + "::Array(int, " + ref + " const*)",
            array + "::~Array()",
            array + "::GetSize() const",
            array + "::Capacity() const",
            array + "::GetData() const",
            array + "::GetAt(int) const",
            array + "::operator[](int)",
            array + "::operator[](int) const",
            array + "::SetAt(int, " + ref + " const&)",
            array + "::Add(" + ref + " const&)",
            array + "::InsertAt(int, " + ref + " const&)",
            array + "::RemoveAt(int)",
            array + "::RemoveAll()",
            array + "::Reserve(int)",
            array + "::Assign(int, " + ref + " const&)",
            array + "::Find(" + ref + " const&) const",
            array + "::Erase(" + ref + " const&)",
            "bool QEL::operator==<" + element + ">(" + array + " const&, " + array + " const&)",
        };
        for (const std::string& symbol : members)
            EXPECT_TRUE(Has(symbol)) << symbol;
    }
}

TEST_F(ExportedSurface, EnumerationNameFunctionsAreExported)
{
    const char* exported[] = {
        "ResultType",
        "BlendIdentifyType",
        "StepFaceType",
        "TaperMethodType",
        "TaperLaminarEdgeType",
        "ReplaceEdgesUseType",
        "ReplaceMergeType",
        "UpdateStatus",
        "ExtractBodyPersistentDataStatus",
        "RestoreBodyPersistentDataStatus",
        "TrackingDataType",
        "PasteType",
        "InvalidityType",
        "ObjectType",
        "FeatureType",
        "ReferenceBehaviour",
        "RelationType",
        "RelationSubtype",
        "FindGeometryType",
        "FindRelationType",
        "PreviewMode",
        "SolutionDataMode",
        "ReplayStatus",
        "RuleState",
        "RuleType",
        "FoundDataType",
        "FoundDataState",
        "OperationType",
    };
    // The count is pinned at 28 so a name added to or dropped from the list has to be matched by
    // changing this number.
    EXPECT_EQ(std::size(exported), 28u);
    for (std::string type : exported) {
        // For example "QEL::ResultTypeToString(QEL::ResultType)": one enumeration parameter passed
        // by value.
        const std::string symbol = "QEL::" + type + "ToString(QEL::" + type + ")";
        EXPECT_TRUE(Has(symbol)) << symbol;
    }
}

TEST_F(ExportedSurface, EveryExportedCallAndTheKernelErrorCountersAreExported)
{
    // ASSERT stops the test when the table is empty, so the loop cannot pass with nothing checked;
    // the trailing "(" in the prefix keeps one call from being satisfied by another whose name
    // merely starts with it.
    const std::vector<QEL::ApiCallEntry> calls = QEL::GetApiCalls();
    ASSERT_FALSE(calls.empty());
    for (const QEL::ApiCallEntry& call : calls)
        EXPECT_TRUE(HasAnyStartingWith(std::string("QEL::") + call.properties->name + "("))
            << call.properties->name;
    // The process-wide calls outside the frame.
    for (const char* call : {"QEL::SystemReset(", "QEL::GetYSKTime(", "QEL::GetYSKCallCounter(",
                             "QEL::ClearYSKCallCounter(", "QEL::YSKManagerYSKCallCounter::report("})
        EXPECT_TRUE(HasAnyStartingWith(call)) << call;
    // These counters are data with unmangled names, so nm prints them bare and they are matched
    // exactly.
    for (const char* data : {"s_countBQArgumentErrors", "s_countBQOtherErrors",
                             "numQELBrennikArgumentErrors", "numQELBrennikOtherErrors"})
        EXPECT_TRUE(Has(data)) << data;
}

TEST_F(ExportedSurface, InternalHelpersStayHidden)
{
    const char* hidden[] = {
        "QEL::ShellTypeToString(",
        "QEL::ShellLocalFaceTypeToString(",
        "QEL::ResultTypeFromString(",
        "QEL::EnumFromString(",
        "QEL::IsEnumTypeName(",
        "QEL::FormatString(",
        "std::vector<int, std::allocator<int> >& QEL::GetArrayVector<int>(",
        "QEL::KernelClassToString(",
        "QEL::DTypeToString(",
        "QEL::Timer::",
        "MultiplyXforms(",
        "Xform::",
        "IsEqualWithinTolerance(",
        "os::",
        // The journal is opened and closed only through the journalling calls, which reset
        // what closing it alone would leave behind.
        "QEL::OpenJournal(",
        "QEL::CloseJournal(",
        "QEL::IsJournalOpen(",
        // The platform layers are linked in whole but stay private to the toolkit.
        "BQ_",
        "HXR_",
        "ZMR3_",
        "brennik::",
        "hxr::",
        "tessik::",
    };
    // Any export starting with one of these prefixes fails, and the message names the prefix, not
    // the symbol.
    for (const char* start : hidden)
        EXPECT_FALSE(HasAnyStartingWith(start)) << start;
}

// Besides its own names the library exports nothing: no instantiation of a standard-library
// template, no type information of a type that is not the toolkit's, no instantiation of its
// internal templates over exported classes.
TEST_F(ExportedSurface, EveryExportIsAToolkitName)
{
    // Allowed starts; "bool QEL::operator==<" is needed because nm prints the return type first
    // for these specializations, so they do not start with "QEL::".
    const std::string starts[] = {"QEL::",
                                  "bool QEL::operator==<",
                                  "vtable for QEL::",
                                  "typeinfo for QEL::",
                                  "typeinfo name for QEL::",
                                  "non-virtual thunk to QEL::",
                                  "virtual thunk to QEL::"};
    const std::set<std::string> data = {"s_countBQArgumentErrors", "s_countBQOtherErrors",
                                        "numQELBrennikArgumentErrors", "numQELBrennikOtherErrors"};
    // Each export must either be one of the four data names or start with an allowed prefix, and
    // separately none may contain an internal template name anywhere, even under a QEL:: prefix.
    for (const std::string& symbol : *s_symbols) {
        bool known = data.count(symbol) != 0;
        for (const std::string& start : starts)
            known = known || symbol.compare(0, start.size(), start) == 0;
        EXPECT_TRUE(known) << symbol;
        for (const char* internal : {"DowncastEntity<", "UpcastEntity<", "Recorded<"})
            EXPECT_EQ(symbol.find(internal), std::string::npos) << symbol;
    }
}

// The platform libraries an application links beside the toolkit export their interfaces, test
// control and fixture builders, and nothing of what they are built on.
TEST(PlatformLibraryExports, InterfacesAreExportedAndWhatTheyAreBuiltOnIsNot)
{
    // library is relative to QEL_BINARY_DIR; exported lists exact names that must be present, and
    // firstWordsOfEveryExport lists the only starts any export may have.
    struct Case {
        const char* library;
        std::vector<std::string> exported;
        std::vector<std::string> firstWordsOfEveryExport;
    };
    const Case cases[] = {
        {"platform/brennik/libbrennik.so",
         {"BQ_SESSION_start(BQ_SESSION_start_o_t const*)",
          "brennik::test::FailNextCall(char const*, int)",
          "brennik::build::Block(double, double, double)"},
         {"BQ_", "HXR_", "brennik::", "hxr::", "typeinfo for hxr::", "typeinfo name for hxr::",
          "vtable for hxr::"}},
        {"platform/tessik/libtessik.so",
         {"ZMR3_dimension_system::ZMR3_dimension_system(void*, double, double)",
          "tessik_test::ForceDragResult(int)"},
         {"ZMR3_", "WOF_", "JUN_", "KEV_", "YSK_", "tessik_test::", "typeinfo for ZMR3_",
          "typeinfo for WOF_", "typeinfo name for ZMR3_", "typeinfo name for WOF_",
          "vtable for ZMR3_", "vtable for WOF_"}},
    };
    for (const Case& c : cases) {
        // Each platform library gets its own nm run rather than the shared suite set, which holds
        // only the toolkit library.
        const std::set<std::string> symbols = ExportedSymbols(c.library);
        for (const std::string& symbol : c.exported)
            EXPECT_TRUE(symbols.count(symbol)) << c.library << ": " << symbol;
        for (const std::string& symbol : symbols) {
            bool known = false;
            for (const std::string& start : c.firstWordsOfEveryExport)
                known = known || symbol.compare(0, start.size(), start) == 0;
            // The message names the library and the unexpected symbol, since one failing case does
            // not stop the loop over the other.
            EXPECT_TRUE(known) << c.library << " exports " << symbol;
        }
    }
}

}  // namespace
