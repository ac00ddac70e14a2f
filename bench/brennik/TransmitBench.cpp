// What transmitting and receiving a body costs against OCCT's own binary write and read of
// its shape: a plate with 100 holes (106 faces) sent to memory in the binary form and received
// back with every check of a received body, in rounds alternating with the plain round trip.
// Prints both sides' medians and their ratio. Then 1,000 small blocks transmitted in one call
// and received in one, each direction against OCCT's own binary write or read of every block's
// shape on its own, where the fixed cost of each body counts rather than the size of one, and of
// all the blocks as one compound shape.
#include "brennik.h"
#include "brennik_build.h"
#include "brennik_test.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <vector>
#include "BenchTiming.h"

namespace {

// The processor time of the measuring thread, so that a loaded machine taking the processor
// away counts against neither side.
template <class Step>
double Milliseconds(Step step)
{
    const double start = ThreadMilliseconds();
    step();
    return ThreadMilliseconds() - start;
}

void TransmitAndReceiveAgainstPlainShapeRoundTrip(benchmark::State& state)
{
    brennik::test::RestartSession();
    const int body = brennik::build::PlateWithManyHoles(100);
    int nFaces = 0;
    int* faces = nullptr;
    BQ_BODY_ask_faces(body, &nFaces, &faces);
    BQ_MEMORY_free(faces);
    const BQ_PART_transmit_o_t transmitOptions{1, BQ_PART_format_binary, true};
    const BQ_PART_receive_o_t receiveOptions{1, BQ_PART_format_binary, true};
    for (auto _ : state) {
        std::vector<double> kernel, plain;
        for (int round = 0; round < 15; ++round) {
            bool ok = true;
            kernel.push_back(Milliseconds([&] {
                BQ_MEMORY_block_t* block = nullptr;
                ok = BQ_PART_transmit_b(1, &body, &transmitOptions, &block) == 0;
                int n = 0;
                int* parts = nullptr;
                ok = ok && BQ_PART_receive_b(block, &receiveOptions, &n, &parts) == 0 && n == 1;
                if (ok)
                    BQ_ENTITY_delete(n, parts);
                BQ_MEMORY_free(parts);
                BQ_MEMORY_block_f(block);
            }));
            plain.push_back(
                Milliseconds([&] { ok = ok && brennik::test::PlainShapeRoundTrip(body) > 0; }));
            if (!ok) {
                state.SkipWithError("transmit or receive failed");
                return;
            }
        }
        state.counters["faces"] = nFaces;
        state.counters["kernel_ms"] = Median(kernel);
        state.counters["plain_ms"] = Median(plain);
        state.counters["ratio"] = Median(kernel) / Median(plain);
    }
}

void ManySmallBodiesAgainstPlainShapeWriteAndRead(benchmark::State& state)
{
    brennik::test::RestartSession();
    constexpr int kBodies = 1000;
    std::vector<int> bodies;
    for (int i = 0; i < kBodies; ++i)
        bodies.push_back(brennik::build::Block(10 + 0.01 * i, 20, 30));
    const BQ_PART_transmit_o_t transmitOptions{1, BQ_PART_format_binary, true};
    const BQ_PART_receive_o_t receiveOptions{1, BQ_PART_format_binary, true};
    for (auto _ : state) {
        std::vector<double> transmit, write, writeTogether, receive, read, readTogether;
        for (int round = 0; round < 9; ++round) {
            BQ_MEMORY_block_t* block = nullptr;
            bool ok = true;
            transmit.push_back(Milliseconds([&] {
                ok = BQ_PART_transmit_b(kBodies, bodies.data(), &transmitOptions, &block) == 0;
            }));
            std::vector<std::string> shapes, compound;
            write.push_back(Milliseconds([&] { shapes = brennik::test::PlainShapeWrite(bodies); }));
            writeTogether.push_back(
                Milliseconds([&] { compound = brennik::test::PlainShapeWrite(bodies, true); }));
            int n = 0;
            int* parts = nullptr;
            receive.push_back(Milliseconds([&] {
                ok = ok && BQ_PART_receive_b(block, &receiveOptions, &n, &parts) == 0 &&
                     n == kBodies;
            }));
            read.push_back(
                Milliseconds([&] { ok = ok && brennik::test::PlainShapeRead(shapes) == kBodies; }));
            readTogether.push_back(Milliseconds(
                [&] { ok = ok && brennik::test::PlainShapeRead(compound) == kBodies; }));
            if (ok)
                BQ_ENTITY_delete(n, parts);
            BQ_MEMORY_free(parts);
            BQ_MEMORY_block_f(block);
            if (!ok) {
                state.SkipWithError("transmit or receive failed");
                return;
            }
        }
        state.counters["bodies"] = kBodies;
        state.counters["transmit_ms"] = Median(transmit);
        state.counters["write_ms"] = Median(write);
        state.counters["receive_ms"] = Median(receive);
        state.counters["read_ms"] = Median(read);
        state.counters["write_compound_ms"] = Median(writeTogether);
        state.counters["read_compound_ms"] = Median(readTogether);
        state.counters["transmit_ratio"] = Median(transmit) / Median(write);
        state.counters["receive_ratio"] = Median(receive) / Median(read);
        state.counters["transmit_ratio_compound"] = Median(transmit) / Median(writeTogether);
        state.counters["receive_ratio_compound"] = Median(receive) / Median(readTogether);
    }
}

BENCHMARK(TransmitAndReceiveAgainstPlainShapeRoundTrip)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ManySmallBodiesAgainstPlainShapeWriteAndRead)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
