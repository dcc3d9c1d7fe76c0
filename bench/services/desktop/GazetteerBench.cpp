// The offline gazetteer: opening the file and answering the first search, further searches, and naming a
// location fix.
#include "services/desktop/Gazetteer.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const std::filesystem::path shippedFile = std::filesystem::path(ORVESSA_SOURCE_DIR) / "app/resources/Gazetteer.bin";

const std::vector<std::string> queries = {"Jakarta",  "Mekah",  "new york", "Jakarta, Indonesia", "München",
                                          "القاهرة", "Medina Saudi Arabia", "s", "Springfield", "ja\u200Bkarta"};

// What the application pays at its first city search: mapping and checking the file, then the search.
void BM_OpenAndFirstSearch(benchmark::State& state)
{
    for (auto _ : state) {
        platform::Gazetteer gazetteer(shippedFile);
        benchmark::DoNotOptimize(gazetteer.search("Jakarta", "en_US"));
    }
}
BENCHMARK(BM_OpenAndFirstSearch)->Unit(benchmark::kMillisecond);

// The same with the file out of the page cache, as after a reboot: the first search reads it from disk.
void BM_OpenAndFirstSearchFromDisk(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = ::open(shippedFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
        state.ResumeTiming();
        platform::Gazetteer gazetteer(shippedFile);
        benchmark::DoNotOptimize(gazetteer.search("Jakarta", "en_US"));
    }
}
BENCHMARK(BM_OpenAndFirstSearchFromDisk)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Search(benchmark::State& state)
{
    const platform::Gazetteer gazetteer(shippedFile);
    const std::string& query = queries.at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(query);
    gazetteer.search(query, "id_ID"); // country names of the locale are built once per run
    for (auto _ : state) {
        benchmark::DoNotOptimize(gazetteer.search(query, "id_ID"));
    }
}
BENCHMARK(BM_Search)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

void BM_Nearest(benchmark::State& state)
{
    const platform::Gazetteer gazetteer(shippedFile);
    struct Point {
        const char* label;
        double latitude;
        double longitude;
    };
    const Point points[] = {{"Jakarta", -6.1754, 106.8272}, {"20 km off Jakarta", -5.93, 106.85},
                            {"mid-Pacific", -30.0, -140.0}, {"near the North Pole", 89.9, 10.0}};
    const Point& point = points[state.range(0)];
    state.SetLabel(point.label);
    for (auto _ : state) {
        benchmark::DoNotOptimize(gazetteer.nearest(point.latitude, point.longitude));
    }
}
BENCHMARK(BM_Nearest)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
