#include "services/desktop/GazetteerGeocoder.hpp"
#include "services/desktop/MainLoopExecutor.hpp"

#include "platform/tasks/TaskHandle.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include "QtTestSupport.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using platform::GeocodingError;
using platform::GazetteerGeocoder;
using platform::Location;
using platform::Placemark;

namespace {

// The gazetteer the application ships.
const std::filesystem::path shippedFile = std::filesystem::path(ORVESSA_SOURCE_DIR) / "app/resources/Gazetteer.bin";

// What one lookup ended with.
struct Outcome {
    std::vector<Placemark> placemarks;
    std::optional<GeocodingError::Code> error;
};

// Whether a thread of this process waits in the kernel to open a file (a running thread's entry names
// no call).
bool aThreadWaitsToOpenAFile()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "syscall");
        long number = -1;
        if (in >> number && number == SYS_openat)
            return true;
    }
    return false;
}

class GeocoderTest : public ::testing::Test {
protected:
    platform::TaskHandle<Outcome> start(platform::Task<std::vector<Placemark>> lookup)
    {
        return platform::spawn(executor_, [lookup = std::move(lookup)]() mutable -> platform::Task<Outcome> {
            Outcome outcome;
            try {
                outcome.placemarks = co_await std::move(lookup);
            } catch (const GeocodingError& error) {
                outcome.error = error.code();
            }
            co_return outcome;
        });
    }

    Outcome finish(const platform::TaskHandle<Outcome>& handle)
    {
        EXPECT_TRUE(waitUntil([&] { return handle.isFinished(); }, 20000));
        return handle.isFinished() ? handle.value() : Outcome{};
    }

    static Location at(double latitude, double longitude)
    {
        Location location;
        location.latitude = latitude;
        location.longitude = longitude;
        location.horizontalAccuracy = 100;
        return location;
    }

    platform::MainLoopExecutor executor_;
    GazetteerGeocoder geocoder_ {shippedFile};
};

} // namespace

TEST_F(GeocoderTest, FindsACityByNameWithItsZone)
{
    const Outcome outcome = finish(start(geocoder_.geocodeAddressString("Jakarta", "en_US")));
    ASSERT_FALSE(outcome.error);
    ASSERT_FALSE(outcome.placemarks.empty());
    const Placemark& first = outcome.placemarks.front();
    EXPECT_EQ(first.name, "Jakarta");
    EXPECT_EQ(first.locality, "Jakarta");
    EXPECT_EQ(first.country, "Indonesia");
    EXPECT_EQ(first.timeZoneID, "Asia/Jakarta");
    ASSERT_TRUE(first.latitude && first.longitude);
    EXPECT_NEAR(*first.latitude, -6.2, 0.2);
    EXPECT_NEAR(*first.longitude, 106.8, 0.2);
}

TEST_F(GeocoderTest, AnUnknownNameFindsNothing)
{
    const Outcome outcome = finish(start(geocoder_.geocodeAddressString("Qxzzyqq", "en_US")));
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.placemarks.empty());
}

TEST_F(GeocoderTest, NamesTheNearestPlace)
{
    const Outcome outcome = finish(start(geocoder_.reverseGeocodeLocation(at(21.4225, 39.8262))));
    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(outcome.placemarks.size(), 1u);
    const Placemark& place = outcome.placemarks.front();
    EXPECT_EQ(place.locality, "Mecca");
    EXPECT_EQ(place.country, "Saudi Arabia");
    EXPECT_EQ(place.timeZoneID, "Asia/Riyadh");
}

TEST_F(GeocoderTest, CountriesAreNamedInTheLocaleAskedFor)
{
    const Outcome outcome = finish(start(geocoder_.geocodeAddressString("Mekah", "id_ID")));
    ASSERT_FALSE(outcome.placemarks.empty());
    EXPECT_EQ(outcome.placemarks.front().name, "Mecca");
    EXPECT_EQ(outcome.placemarks.front().country, "Arab Saudi");
}

TEST_F(GeocoderTest, PlacesFarFromEverythingGetNoName)
{
    // The North Pole: no populated place within reach, which is an answer, not a failure.
    const Outcome pole = finish(start(geocoder_.reverseGeocodeLocation(at(90.0, 0.0))));
    EXPECT_FALSE(pole.error);
    EXPECT_TRUE(pole.placemarks.empty());
}

TEST_F(GeocoderTest, CoordinatesThatAreNotALocationFail)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Location& location : {at(nan, 10), at(10, nan), at(inf, 0), at(90.5, 0), at(0, -180.5)}) {
        const Outcome outcome = finish(start(geocoder_.reverseGeocodeLocation(location)));
        EXPECT_EQ(outcome.error, GeocodingError::Code::failed);
    }
}

TEST_F(GeocoderTest, TextThatIsNotUTF8FindsNothing)
{
    for (const std::string& query : {std::string("Jak\xFF" "arta"), std::string("Jak\0arta", 8)}) {
        const Outcome outcome = finish(start(geocoder_.geocodeAddressString(query, "en_US")));
        EXPECT_FALSE(outcome.error);
        EXPECT_TRUE(outcome.placemarks.empty());
    }
}

TEST_F(GeocoderTest, AMissingOrDamagedFileFailsEveryLookup)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                         / ("orvessa-gazetteer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path damaged = folder / "Gazetteer.bin";
    {
        // The shipped file with one byte changed in its name index.
        std::ifstream in(shippedFile, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1000u);
        bytes[bytes.size() - 500] = static_cast<char>(bytes[bytes.size() - 500] ^ 0x20);
        std::ofstream(damaged, std::ios::binary) << bytes;
    }
    for (const std::filesystem::path& file : {folder / "missing.bin", damaged}) {
        GazetteerGeocoder geocoder(file);
        // Asking again does not help, and does not crash either.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(finish(start(geocoder.geocodeAddressString("Jakarta", "en_US"))).error, GeocodingError::Code::failed)
                << file;
            EXPECT_EQ(finish(start(geocoder.reverseGeocodeLocation(at(-6.2, 106.8)))).error, GeocodingError::Code::failed)
                << file;
        }
    }
    std::filesystem::remove_all(folder);
}

TEST_F(GeocoderTest, CancellingEndsEveryLookupStillRunningWithCancelled)
{
    // A gazetteer that is a named pipe holds the worker in its first lookup: opening the pipe waits for a
    // writer. A lookup of the real file takes a few milliseconds, which a loaded machine may well let
    // pass before the cancel comes.
    storage_test::TemporaryFolder folder;
    const std::filesystem::path pipe = folder.path() / "Gazetteer.bin";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    int writer = -1; // opened once the lookups are cancelled; closed after the geocoder is gone
    {
        GazetteerGeocoder geocoder(pipe);
        auto first = start(geocoder.geocodeAddressString("San", "en_US"));
        auto second = start(geocoder.reverseGeocodeLocation(at(0, 0)));
        // Let both tasks reach the worker and the worker start the first, then cancel.
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitUntil(aThreadWaitsToOpenAFile));
        geocoder.cancelGeocode();
        EXPECT_EQ(finish(first).error, GeocodingError::Code::cancelled);
        EXPECT_EQ(finish(second).error, GeocodingError::Code::cancelled);
        // Let the worker go (reading and writing, the opening waits for nobody); the pipe is no gazetteer.
        writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(writer, 0);
        // The geocoder goes on working afterwards: the next lookup gets its own answer.
        EXPECT_EQ(finish(start(geocoder.geocodeAddressString("Jakarta", "en_US"))).error, GeocodingError::Code::failed);
    }
    if (writer >= 0)
        ::close(writer);
    // And so does one on the real file, cancelled with nothing running.
    geocoder_.cancelGeocode();
    EXPECT_FALSE(finish(start(geocoder_.geocodeAddressString("Jakarta", "en_US"))).placemarks.empty());
}

TEST(GazetteerGeocoder, DestructionEndsLookupsWithCancelled)
{
    platform::MainLoopExecutor executor;
    std::optional<GeocodingError::Code> code;
    bool finished = false;
    {
        GazetteerGeocoder geocoder(shippedFile);
        platform::spawn(executor, [&]() -> platform::Task<void> {
            try {
                co_await geocoder.geocodeAddressString("San", "en_US");
            } catch (const GeocodingError& error) {
                code = error.code();
            }
            finished = true;
        });
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // Either the search had already answered, or it was cancelled; it never hangs.
    if (code) {
        EXPECT_EQ(*code, GeocodingError::Code::cancelled);
    }
}
