// The corpus of parts designed elsewhere that the edit tests and benchmarks run over: the
// geometry library's sample parts and the exports of other systems beside the project (each
// solid of their files), every one as received and in four variants another system could send
// of the same part: converted whole to B-splines, turned about an oblique axis by an odd angle,
// scaled by 1,000 and by 0.001.
#pragma once

#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/brennik/fixtures/SharedParts.h"

#include <brennik.h>
#include <brennik_build.h>

#include <ostream>
#include <string>
#include <vector>

namespace QEL {
namespace testing {

struct CorpusVariant {
    int kind;  // a brennik::build::PartVariant, 0 for the part as received
    const char* name;
};

inline const std::vector<CorpusVariant>& CorpusVariants()
{
    static const std::vector<CorpusVariant> s_variants = {
        {0, "received"},
        {brennik::build::PartVariantSplines, "splines"},
        {brennik::build::PartVariantTurned, "turned"},
        {brennik::build::PartVariantLarge, "large"},
        {brennik::build::PartVariantSmall, "small"},
    };
    return s_variants;
}

struct CorpusPart {
    std::string set;   // "sample" (the library's sample data) or "shared" (other systems' exports)
    std::string part;  // the part's name as the tests print it
    std::string file;  // the file it is read from, a full path
    int solid = 0;     // which solid of the file, from 0
    CorpusVariant variant{0, "received"};
    // The part and its variant, as a test's case is named.
    std::string Name() const { return set + "_" + part + "_" + variant.name; }
};

// Every part of the sets named, each in every variant named (a list of names, or "all"); where
// the other systems' exports were not converted (their folder absent), that set is empty.
inline std::vector<CorpusPart> CorpusParts(const std::string& sets = "all",
                                           const std::string& variants = "all")
{
    const auto named = [](const std::string& list, const std::string& name) {
        if (list == "all")
            return true;
        size_t at = 0;
        while (at <= list.size()) {
            const size_t end = std::min(list.find(',', at), list.size());
            if (list.compare(at, end - at, name) == 0)
                return true;
            at = end + 1;
        }
        return false;
    };
    std::vector<CorpusPart> received;
    if (named(sets, "sample"))
        for (const auto& sample : brennik::testing::SampleParts())
            received.push_back({"sample", brennik::testing::SamplePartName(sample),
                                brennik::testing::SampleDataFolder() + sample.file, sample.solid});
    if (named(sets, "shared"))
        for (const auto& shared : brennik::testing::SharedParts())
            received.push_back({"shared", shared.name, shared.file, shared.solid});
    std::vector<CorpusPart> parts;
    for (const CorpusPart& part : received)
        for (const CorpusVariant& variant : CorpusVariants())
            if (named(variants, variant.name)) {
                parts.push_back(part);
                parts.back().variant = variant;
            }
    return parts;
}

// The part in its variant as a body in the current partition of a running session, the only
// body made (0 when it cannot be read, its variant cannot be made, or it has more faces than
// `variantUpTo` and a variant is asked).
inline int LoadCorpusPart(const CorpusPart& part, int variantUpTo = 0)
{
    const int received = brennik::build::SolidFromFile(part.file.c_str(), part.solid);
    if (received == 0 || part.variant.kind == 0)
        return received;
    int faces = 0;
    int* tags = nullptr;
    BQ_BODY_ask_faces(received, &faces, &tags);
    if (tags)
        BQ_MEMORY_free(tags);
    if (variantUpTo > 0 && faces > variantUpTo) {
        BQ_ENTITY_delete(1, &received);
        return 0;
    }
    const int made = brennik::build::VariantOfBody(received, part.variant.kind);
    BQ_ENTITY_delete(1, &received);
    return made;
}

// A part as a failing case prints it.
inline void PrintTo(const CorpusPart& part, std::ostream* out) { *out << part.Name(); }

// The name a parameterised test gives the case of a corpus part.
struct CorpusPartParamName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        return info.param.Name();
    }
};

}  // namespace testing
}  // namespace QEL
