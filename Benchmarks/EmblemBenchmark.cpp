// The suite's emblems: all 82 drawn at 32 pixels (goal: under 50 ms together), and the cached
// image lookup every view paint makes (goal: under 10 µs; measured 1,000 at a time, so the
// milliseconds of a batch are the microseconds of one).
#include "VantoKit/Emblems/VantoEmblemRenderer.h"

#include <benchmark/benchmark.h>

namespace {

void DrawAll82EmblemsAt32px(benchmark::State &state)
{
    const QList<VantoAppIdentity> all = VantoAppIdentity::allCases();
    for (auto _ : state) {
        for (const VantoAppIdentity identity : all) {
            QImage image = VantoEmblemRenderer::bitmap(identity, 32);
            benchmark::DoNotOptimize(image);
        }
    }
}
BENCHMARK(DrawAll82EmblemsAt32px)->Unit(benchmark::kMillisecond);

void CachedEmblemImageLookupsX1000(benchmark::State &state)
{
    VantoEmblemRenderer::image(VantoAppIdentity::parvel, 16, 2, true);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            auto image = VantoEmblemRenderer::image(VantoAppIdentity::parvel, 16, 2, true);
            benchmark::DoNotOptimize(image);
        }
    }
}
BENCHMARK(CachedEmblemImageLookupsX1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
