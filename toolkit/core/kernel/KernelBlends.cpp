// Blend identification and part transmit of the kernel facade.
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"
#include "core/support/TextUtils.h"

#include <brennik.h>

#include <algorithm>
#include <cstring>

namespace QEL {

// The facade's chain kinds reach the kernel as plain ints, so the build stops if their values ever
// differ from the kernel's tokens.
static_assert(static_cast<int>(KernelBlendChainExcludingCorners) ==
                      static_cast<int>(BQ_BLEND_identify_exc_min_chain) &&
                  static_cast<int>(KernelBlendChainIncludingCorners) ==
                      static_cast<int>(BQ_BLEND_identify_inc_min_chain) &&
                  static_cast<int>(KernelBlendChainMaximal) ==
                      static_cast<int>(BQ_BLEND_identify_max_chain),
              "the blend chain kinds are the kernel's tokens");

namespace {

// Any form, convexity and chain are accepted, and only the tolerance narrows what counts as a
// blend. The radius is requested because IdentifyBlendFace and IdentifyBlendSets read it.
BQ_FACE_identify_blends_o_t MakeIdentifyOptions(double tolerance)
{
    BQ_FACE_identify_blends_o_t options = {};
    options.o_t_version = 3;
    options.form = BQ_BLEND_form_any;
    options.convexity = BQ_BLEND_convexity_any;
    options.have_tolerance = true;
    options.tolerance = tolerance;
    options.want_radius = true;
    options.chain = BQ_BLEND_chain_any;
    return options;
}

// The kernel's blend result, freed when the scope ends.
class IdentifiedBlends {
public:
    // Only success is recorded. The destructor frees m_result whether or not the call succeeded,
    // starting from its zeroed default.
    IdentifiedBlends(const std::vector<int>& faces, int kind, double tolerance)
    {
        const BQ_FACE_identify_blends_o_t options = MakeIdentifyOptions(tolerance);
        m_ok = BQ_FACE_identify_blends(static_cast<int>(faces.size()), faces.data(), kind, &options,
                                       &m_result) == BQ_ERROR_no_errors;
    }
    // Copying is deleted because two copies would free the same result.
    IdentifiedBlends(const IdentifiedBlends&) = delete;
    IdentifiedBlends& operator=(const IdentifiedBlends&) = delete;
    ~IdentifiedBlends() { BQ_FACE_identify_blends_r_f(&m_result); }

    bool IsOk() const { return m_ok; }
    const BQ_FACE_identify_blends_r_t& Result() const { return m_result; }

private:
    BQ_FACE_identify_blends_r_t m_result = {0, nullptr};
    bool m_ok = false;
};

}  // namespace

bool IdentifyBlendFace(int face, double tolerance, bool skipMutualCheck, double* radius)
{
    if (!IsFace(face))
        return false;
    double foundRadius = 0.0;
    {
        // This is scoped so the kernel's result is freed before the mutual check, which makes
        // identify calls of its own.
        const IdentifiedBlends blends({face}, BQ_BLEND_identify_face, tolerance);
        // Exactly one blend set is required; zero sets or several mean the face is not reported as
        // a blend.
        if (!blends.IsOk() || blends.Result().n_blends != 1)
            return false;
        foundRadius = blends.Result().blends[0].radius;
    }
    // skipMutualCheck ends the recursion, because IsMutualBlendUnder calls back here with it set
    // to true.
    if (!skipMutualCheck && IsMutualBlendUnder(face, tolerance))
        return false;
    if (radius)
        *radius = foundRadius;
    return true;
}

bool IsMutualBlendUnder(int face, double tolerance)
{
    // Only faces on cylinders are checked; any other face is never a mutual blend.
    if (GetGeometryClassOfTopology(face) != KernelClassCylinder)
        return false;
    std::vector<int> unders;
    GetBlendUnderFaces(face, tolerance, &unders);
    for (int under : unders) {
        // An under face that is itself a blend and lists this face among its own unders makes the
        // pair mutual. For example, cylinders A and B that each find the other as an under give
        // true for A.
        if (!IdentifyBlendFace(under, tolerance, true, nullptr))
            continue;
        std::vector<int> underUnders;
        GetBlendUnderFaces(under, tolerance, &underUnders);
        if (std::find(underUnders.begin(), underUnders.end(), face) != underUnders.end())
            return true;
    }
    return false;
}

void GetBlendUnderFaces(int blendFace, double tolerance, std::vector<int>* unders)
{
    KernelArray<int> found;
    // On failure unders is left unchanged.
    if (BQ_FACE_find_blend_unders(blendFace, tolerance, found.Count(), found.Slot()) ==
        BQ_ERROR_no_errors)
        found.AppendTo(*unders);
}

void IdentifyBlendFacesOfSet(const std::set<int>& faces, int blendKind, double tolerance,
                             bool skipMutualCheck, std::vector<int>* out)
{
    // The set gives the kernel a sorted list with no duplicates.
    const std::vector<int> ordered(faces.begin(), faces.end());
    std::vector<int> found;
    {
        const IdentifiedBlends blends(ordered, blendKind, tolerance);
        if (!blends.IsOk())
            return;
        for (int i = 0; i < blends.Result().n_blends; ++i) {
            const BQ_FACE_blend_set_t& set = blends.Result().blends[i];
            // The faces of all sets are flattened into one list, so a face that lies in two sets
            // appears twice.
            found.insert(found.end(), set.faces, set.faces + set.n_faces);
        }
    }
    // Mutual checks run after the result is freed. With skipMutualCheck, every face found is kept,
    // and out is only appended to.
    for (int face : found)
        if (skipMutualCheck || !IsMutualBlendUnder(face, tolerance))
            out->push_back(face);
}

void IdentifyBlendFacesOfFace(int face, int blendKind, double tolerance, bool skipMutualCheck,
                              std::vector<int>* out)
{
    IdentifyBlendFacesOfSet(std::set<int>{face}, blendKind, tolerance, skipMutualCheck, out);
}

bool IdentifyBlendSets(int face, int blendKind, double tolerance, std::vector<BlendSet>* sets)
{
    const IdentifiedBlends blends({face}, blendKind, tolerance);
    if (!blends.IsOk())
        return false;
    for (int i = 0; i < blends.Result().n_blends; ++i) {
        const BQ_FACE_blend_set_t& set = blends.Result().blends[i];
        // Each set keeps its faces and radius together, and sets is appended to rather than
        // cleared.
        sets->push_back(BlendSet{std::vector<int>(set.faces, set.faces + set.n_faces), set.radius});
    }
    return true;
}

int GetTransmitFormat(const char* fileName)
{
    // The extension starts at the first dot in the whole name. So "a.b_b" and "a.B_B" give binary,
    // while "x.y.b_b" gives text because ".y.b" does not match.
    const char* extension = fileName ? std::strchr(fileName, '.') : nullptr;
    if (extension && IsEqualNoCaseN(extension, ".b_b", 4) && std::strlen(extension) >= 4)
        return BQ_PART_format_binary;
    return BQ_PART_format_text;
}

bool TransmitParts(const std::vector<int>& parts, const char* fileName)
{
    // A null file name yields the text format.
    const BQ_PART_transmit_o_t options = {2, GetTransmitFormat(fileName), true};
    return BQ_PART_transmit(static_cast<int>(parts.size()), parts.data(), fileName, &options) ==
           BQ_ERROR_no_errors;
}

}  // namespace QEL
