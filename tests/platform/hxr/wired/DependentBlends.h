// The blends the kernel finds rolling on a face, for tests that move planes beside blends.
#pragma once

#include <brennik.h>

#include <vector>

namespace hxr::testing {

// The blends dependent on the face, chains and corner patches with them, as the kernel finds
// them at the modelling tolerance.
inline std::vector<int> DependentBlends(int face)
{
    BQ_FACE_identify_blends_o_t options{};
    options.o_t_version = 3;
    options.form = BQ_BLEND_form_any;
    options.convexity = BQ_BLEND_convexity_any;
    options.have_tolerance = true;
    options.tolerance = 1e-6;
    options.want_radius = true;
    options.chain = BQ_BLEND_chain_any;
    BQ_FACE_identify_blends_r_t found{0, nullptr};
    std::vector<int> blends;
    if (BQ_FACE_identify_blends(1, &face, BQ_BLEND_identify_dependent, &options, &found) == 0) {
        for (int i = 0; i < found.n_blends; ++i)
            blends.insert(blends.end(), found.blends[i].faces,
                          found.blends[i].faces + found.blends[i].n_faces);
    }
    BQ_FACE_identify_blends_r_f(&found);
    return blends;
}

}  // namespace hxr::testing
