// Definitions compared through the library's own written form of a curve or surface: it names
// each kind and lists every number that defines it, nested kinds included, so one walk over
// two such texts compares any kind the library has.
#include "GeomDefinitions.h"

#include <GeomTools.hxx>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace brennik {
namespace {

template <class Geometry>
std::string Written(const Geometry& geometry)
{
    std::ostringstream out;
    out.precision(17);
    GeomTools::Write(geometry, out);
    return out.str();
}

// The next word of the text from `at` on; empty at its end.
std::string NextWord(const std::string& text, std::size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const std::size_t begin = at;
    while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return text.substr(begin, at - begin);
}

bool Number(const std::string& word, double* value)
{
    char* end = nullptr;
    *value = std::strtod(word.c_str(), &end);
    return !word.empty() && end == word.c_str() + word.size();
}

// Word by word: the same words, and numbers within the tolerance. Counts, degrees and kinds are
// numbers too, which only agree when equal.
bool SameWritten(const std::string& a, const std::string& b, double tolerance)
{
    std::size_t atA = 0, atB = 0;
    for (;;) {
        const std::string wordA = NextWord(a, atA);
        const std::string wordB = NextWord(b, atB);
        if (wordA.empty() || wordB.empty())
            return wordA.empty() && wordB.empty();
        double x = 0, y = 0;
        const bool numberA = Number(wordA, &x);
        if (numberA != Number(wordB, &y))
            return false;
        if (numberA ? !(std::fabs(x - y) <= tolerance) : wordA != wordB)
            return false;
    }
}

template <class Handle>
bool SameOrNone(const Handle& a, const Handle& b, double tolerance)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a == b || SameWritten(Written(a), Written(b), tolerance);
}

}  // namespace

bool SameDefinition(const Handle(Geom_Curve) & a, const Handle(Geom_Curve) & b, double tolerance)
{
    return SameOrNone(a, b, tolerance);
}

bool SameDefinition(const Handle(Geom_Surface) & a, const Handle(Geom_Surface) & b,
                    double tolerance)
{
    return SameOrNone(a, b, tolerance);
}

bool SameDefinition(const Handle(Geom2d_Curve) & a, const Handle(Geom2d_Curve) & b,
                    double tolerance)
{
    return SameOrNone(a, b, tolerance);
}

}  // namespace brennik
