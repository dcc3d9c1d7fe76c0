#include "platform/storage/PropertyListXML.hpp"
#include "platform/storage/UserDefaults.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace platform;

namespace {

// A private folder for one benchmark, removed at the end.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// A data value of about the size of the stored preferences (their JSON text is under 1 KB).
PropertyListValue kilobyte(char fill) { return PropertyListValue::data(std::string(1024, fill)); }

} // namespace

// One save as the application does it: read the domain, encode it with the new value, write a temporary
// file, flush it, rename it over the old one and flush the folder.
void BM_SaveOneKilobyteValue(benchmark::State& state)
{
    ScratchFolder folder;
    const UserDefaults defaults(folder.path / "org.orvessa.app.plist");
    defaults.set("flight.v1", kilobyte('f'));
    const PropertyListValue values[] = {kilobyte('a'), kilobyte('b')};
    std::size_t i = 0;
    for (auto _ : state)
        defaults.set("preferences.v1", values[i++ % 2]);
}
BENCHMARK(BM_SaveOneKilobyteValue)->Unit(benchmark::kMicrosecond);

// The encoding part of a save alone, without the disk.
void BM_EncodeDomainWithOneKilobyteValue(benchmark::State& state)
{
    const PropertyListValue domain =
        PropertyListValue::dictionary({{"preferences.v1", kilobyte('a')}, {"flight.v1", kilobyte('f')}});
    for (auto _ : state)
        benchmark::DoNotOptimize(PropertyListXML::encode(domain));
}
BENCHMARK(BM_EncodeDomainWithOneKilobyteValue);

// A lookup: read the file, parse it, find the key.
void BM_LookUpOneKilobyteValue(benchmark::State& state)
{
    ScratchFolder folder;
    const UserDefaults defaults(folder.path / "org.orvessa.app.plist");
    defaults.set("flight.v1", kilobyte('f'));
    defaults.set("preferences.v1", kilobyte('a'));
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults.data("preferences.v1"));
}
BENCHMARK(BM_LookUpOneKilobyteValue);
