#include "services/desktop/GeonamesGeocoder.hpp"
#include "services/desktop/MainLoopExecutor.hpp"

#include "platform/tasks/TaskHandle.hpp"

#include "QtTestSupport.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using platform::GeocodingError;
using platform::GeonamesGeocoder;
using platform::Location;
using platform::Placemark;

namespace {

// What one lookup ended with.
struct Outcome {
    std::vector<Placemark> placemarks;
    std::optional<GeocodingError::Code> error;
};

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
    GeonamesGeocoder geocoder_;
};

} // namespace

TEST_F(GeocoderTest, FindsACityByNameWithItsZone)
{
    const Outcome outcome = finish(start(geocoder_.geocodeAddressString("Jakarta")));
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
    const Outcome outcome = finish(start(geocoder_.geocodeAddressString("Qxzzyqq")));
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.placemarks.empty());
}

TEST_F(GeocoderTest, NamesTheNearestCity)
{
    const Outcome outcome = finish(start(geocoder_.reverseGeocodeLocation(at(21.4225, 39.8262))));
    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(outcome.placemarks.size(), 1u);
    const Placemark& place = outcome.placemarks.front();
    ASSERT_TRUE(place.locality);
    EXPECT_TRUE(place.locality->find("Makkah") != std::string::npos || place.locality->find("Mecca") != std::string::npos)
        << *place.locality;
    EXPECT_EQ(place.administrativeArea, "Mecca Region");
    EXPECT_EQ(place.timeZoneID, "Asia/Riyadh");
}

TEST_F(GeocoderTest, NamesPlacesAcrossTheDateLineAndAtThePoles)
{
    // Great-circle distance, not degrees: a point just east of 180° is nearest to a city just west of it.
    const Outcome fiji = finish(start(geocoder_.reverseGeocodeLocation(at(-18.14, 179.99))));
    ASSERT_EQ(fiji.placemarks.size(), 1u);
    EXPECT_EQ(fiji.placemarks.front().country, "Fiji");
    const Outcome pole = finish(start(geocoder_.reverseGeocodeLocation(at(90.0, 0.0))));
    EXPECT_EQ(pole.placemarks.size(), 1u);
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

TEST_F(GeocoderTest, TextThatIsNotUTF8Fails)
{
    for (const std::string& query : {std::string("Jak\xFF" "arta"), std::string("Jak\0arta", 8)}) {
        const Outcome outcome = finish(start(geocoder_.geocodeAddressString(query)));
        EXPECT_EQ(outcome.error, GeocodingError::Code::failed);
    }
}

TEST_F(GeocoderTest, CancellingEndsEveryLookupStillRunningWithCancelled)
{
    auto first = start(geocoder_.geocodeAddressString("San"));
    auto second = start(geocoder_.reverseGeocodeLocation(at(0, 0)));
    // Let both tasks reach the worker, then cancel before the answers are taken.
    QCoreApplication::processEvents();
    geocoder_.cancelGeocode();
    EXPECT_EQ(finish(first).error, GeocodingError::Code::cancelled);
    EXPECT_EQ(finish(second).error, GeocodingError::Code::cancelled);
    // The geocoder goes on working afterwards.
    EXPECT_FALSE(finish(start(geocoder_.geocodeAddressString("Jakarta"))).placemarks.empty());
}

TEST(GeonamesGeocoder, DestructionEndsLookupsWithCancelled)
{
    platform::MainLoopExecutor executor;
    std::optional<GeocodingError::Code> code;
    bool finished = false;
    {
        GeonamesGeocoder geocoder;
        platform::spawn(executor, [&]() -> platform::Task<void> {
            try {
                co_await geocoder.geocodeAddressString("San");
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
