// The add-on's thin-wall partner search on the real part (about 800, 2,000 and 3,200 faces):
// every face of a freshly made body asked for the faces across its walls, as the first drag step
// after a part is loaded asks them, then every face asked again from what the body keeps. The
// processor time of each pass over all faces is printed per size, with the faces that have
// partners. QEL_REAL_PART_CELLS names the one cell count to measure (42, 105 or 168).
#include <benchmark/benchmark.h>
#include <brennik.h>
#include <brennik_build.h>
#include <hxr.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include "BenchTiming.h"

namespace {

// The faces that have partners, every face of the body asked once.
int AskEveryFace(const std::vector<int>& faces)
{
    int paired = 0;
    for (int face : faces) {
        int kind = HXR_SHELL_KIND_none, n = 0;
        int* partners = nullptr;
        double thickness = 0.0;
        HXR_FACE_find_shell_partners(face, &kind, &n, &partners, &thickness);
        paired += n > 0 ? 1 : 0;
        BQ_MEMORY_free(partners);
    }
    return paired;
}

void ShellPartnersOfEveryFace(benchmark::State& state)
{
    std::vector<int> cells = {42, 105, 168};
    if (const char* only = std::getenv("QEL_REAL_PART_CELLS"))
        cells = {std::atoi(only)};
    for (auto _ : state) {
        for (int count : cells) {
            BQ_SESSION_start(nullptr);
            const int body = brennik::build::RealPart(count);
            int n = 0;
            int* tags = nullptr;
            BQ_BODY_ask_faces(body, &n, &tags);
            const std::vector<int> faces(tags, tags + n);
            BQ_MEMORY_free(tags);
            double start = ThreadMilliseconds();
            const int paired = AskEveryFace(faces);
            const double first = ThreadMilliseconds() - start;
            start = ThreadMilliseconds();
            const int again = AskEveryFace(faces);
            const double kept = ThreadMilliseconds() - start;
            std::printf("%d faces: first ask %.1f ms, asked again %.1f ms, %d paired%s\n", n, first,
                        kept, paired, again == paired ? "" : " (the second ask differs)");
            std::fflush(stdout);
            state.counters["first_ms_" + std::to_string(n)] = first;
            BQ_SESSION_stop();
        }
    }
}
BENCHMARK(ShellPartnersOfEveryFace)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
