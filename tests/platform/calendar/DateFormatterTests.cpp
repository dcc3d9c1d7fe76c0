#include "platform/calendar/DateFormatter.hpp"

#include "tests/platform/calendar/TestInstants.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using calendar_test::utc;
using platform::DateFormatter;
using platform::TimeZone;

namespace {

std::string formatted(const char* pattern, const char* locale, const char* zone, Heliq::Date instant)
{
    auto z = TimeZone::named(zone);
    EXPECT_TRUE(z) << zone;
    auto f = DateFormatter::make(pattern, locale, z.value_or(TimeZone::gmt()));
    EXPECT_TRUE(f) << pattern;
    if (!f) return "(no formatter)";
    return f->format(instant).value_or("(no text)");
}

} // namespace

TEST(DateFormatter, FormatsInTheLocaleAndTheSystemZone)
{
    struct Case {
        const char* pattern;
        const char* locale;
        const char* zone;
        Heliq::Date instant;
        const char* expected;
    };
    const Case cases[] = {
        // The zone facts reach formatted text too (older ICU data would say 07:05 CDT and 18:05).
        {"d MMMM yyyy h:mm a zzz", "en_US", "America/Mexico_City", utc(2025, 7, 1, 12, 5), "1 July 2025 6:05 AM CST"},
        {"HH:mm zzz", "en_US", "Asia/Almaty", utc(2025, 7, 1, 12, 5), "17:05 GMT+5"},
        {"HH:mm zzz", "en_US", "America/Ciudad_Juarez", utc(2025, 7, 1, 12, 5), "06:05 GMT-6"},
        {"HH:mm zzz", "en_US", "America/New_York", utc(2025, 1, 1, 12, 5), "07:05 EST"},
        // Clock times at 13:05 local, both clock styles, and another zone's clock for the same instant.
        {"HH:mm", "en", "Asia/Jakarta", utc(2025, 3, 1, 6, 5), "13:05"},
        {"h:mm a", "en", "Asia/Jakarta", utc(2025, 3, 1, 6, 5), "1:05 PM"},
        {"h:mm a", "en", "Asia/Riyadh", utc(2025, 3, 1, 6, 5), "9:05 AM"},
        {"d MMM · HH:mm zzz", "en", "GMT", utc(2025, 3, 1, 6, 5), "1 Mar · 06:05 GMT"},
        // Indonesian month and day names and the zone's local name.
        {"EEEE, d MMMM yyyy", "id", "Asia/Jakarta", utc(2025, 3, 1, 6), "Sabtu, 1 Maret 2025"},
        {"d MMM", "id", "Asia/Jakarta", utc(2025, 8, 17, 6), "17 Agu"},
        {"HH:mm zzz", "id", "Asia/Jakarta", utc(2025, 8, 17, 6), "13:00 WIB"},
        // Arabic digits.
        {"d", "ar", "Asia/Riyadh", utc(2025, 3, 1, 6), "\u0661"},
        // Fixed machine forms.
        {"yyyyMMdd'T'HHmmss'Z'", "en_US_POSIX", "GMT", utc(2025, 3, 1, 4, 12), "20250301T041200Z"},
        {"yyyy-MM-dd", "en", "Pacific/Kiritimati", utc(2025, 2, 28, 10), "2025-03-01"},
        // Years past the database's listed transitions keep daylight-saving time.
        {"HH:mm", "en", "Europe/Berlin", utc(2040, 7, 1, 12), "14:00"},
        // Before the Gregorian reform the calendar stays Gregorian, like the day arithmetic.
        {"yyyy-MM-dd", "en", "GMT", utc(1000, 3, 1), "1000-03-01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatted(c.pattern, c.locale, c.zone, c.instant), c.expected) << c.pattern << " " << c.zone;
}

TEST(DateFormatter, ParsesStrictlyInThePosixLocale)
{
    auto f = DateFormatter::posix("yyyy-MM-dd'T'HH:mm");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->parse("2025-07-01T12:05"), utc(2025, 7, 1, 12, 5));
    EXPECT_EQ(f->parse("2024-02-29T00:00"), utc(2024, 2, 29));
    for (const char* bad : {"2025-02-30T10:00", "2025-13-01T10:00", "2025-07-01T24:00", "2025-07-01T12:60",
                            "2025-07-01T12:05 ", " 2025-07-01T12:05", "2025-07-01 12:05", "2025-07-01", "",
                            "2025-07-01T12:05Z", "\xff\xfe", "two thousand"})
        EXPECT_FALSE(f->parse(bad)) << bad;
    // A text that parses but is not in canonical form does not format back to itself.
    auto loose = f->parse("2025-7-01T12:05");
    if (loose) {
        EXPECT_NE(f->format(*loose), "2025-7-01T12:05");
    }

    auto berlin = TimeZone::named("Europe/Berlin");
    ASSERT_TRUE(berlin);
    f->setTimeZone(*berlin);
    EXPECT_EQ(f->timeZone(), *berlin);
    EXPECT_EQ(f->parse("2025-07-01T12:05"), utc(2025, 7, 1, 10, 5));
    EXPECT_EQ(f->format(utc(2025, 10, 26, 0, 30)), "2025-10-26T02:30");
    EXPECT_EQ(f->format(utc(2025, 10, 26, 1, 30)), "2025-10-26T02:30");
    // The first instant after the spring gap shows 03:00; no instant shows 02:30 that day.
    EXPECT_EQ(f->format(utc(2025, 3, 30, 1)), "2025-03-30T03:00");
    EXPECT_EQ(f->format(utc(2025, 3, 30, 0, 59)), "2025-03-30T01:59");
}

TEST(DateFormatter, CopiesAreIndependent)
{
    auto f = DateFormatter::make("HH:mm", "en", TimeZone::gmt());
    ASSERT_TRUE(f);
    DateFormatter copy = *f;
    copy.setTimeZone(*TimeZone::named("Asia/Jakarta"));
    EXPECT_EQ(f->format(utc(2025, 3, 1, 6, 5)), "06:05");
    EXPECT_EQ(copy.format(utc(2025, 3, 1, 6, 5)), "13:05");
    copy = *f;
    EXPECT_EQ(copy.format(utc(2025, 3, 1, 6, 5)), "06:05");
}

TEST(DateFormatter, OddPatternsAndInstantsNeverFail)
{
    const double nan = std::nan("");
    auto f = DateFormatter::make("d MMM yyyy", "en", TimeZone::gmt());
    ASSERT_TRUE(f);
    for (double bad : {nan, std::numeric_limits<double>::infinity(), 1e300, -1e300})
        EXPECT_FALSE(f->format(Heliq::Date::sinceReferenceDate(bad))) << bad;

    // Text that is not much of a pattern still formats, keeping what it can.
    for (const char* pattern : {"date.full", "'unclosed", "", "\xff\xfe", "{}[]%$#@!"}) {
        auto odd = DateFormatter::make(pattern, "en", TimeZone::gmt());
        ASSERT_TRUE(odd) << pattern;
        EXPECT_TRUE(odd->format(utc(2025, 3, 1))) << pattern;
        EXPECT_FALSE(odd->parse("2025-03-01T00:00"));
    }
    auto unknownLocale = DateFormatter::make("d MMMM", "zz_NOWHERE", TimeZone::gmt());
    ASSERT_TRUE(unknownLocale);
    EXPECT_EQ(unknownLocale->format(utc(2025, 3, 1)), "1 March");
}

// Formatters see each zone through a rule-based ICU zone built from the database's periods; its
// offsets must be the database's for every zone, from local mean time to the rule-driven future.
TEST(DateFormatter, IcuZonesAgreeWithTheDatabaseForEveryZone)
{
    const Heliq::Date instants[] = {utc(1850, 1, 1), utc(1942, 6, 1), utc(1999, 12, 31, 23), utc(2025, 1, 15),
                                    utc(2025, 7, 1), utc(2070, 7, 1), utc(2070, 12, 1)};
    for (const std::string& id : TimeZone::knownIdentifiers()) {
        const TimeZone zone = *TimeZone::named(id);
        auto f = DateFormatter::make("xxxxx", "en_US_POSIX", zone);
        ASSERT_TRUE(f);
        for (Heliq::Date instant : instants) {
            const int offset = *zone.secondsFromGMT(instant);
            const int magnitude = std::abs(offset);
            char expected[32];
            if (magnitude % 60 != 0)
                std::snprintf(expected, sizeof expected, "%c%02d:%02d:%02d", offset < 0 ? '-' : '+', magnitude / 3600,
                              magnitude / 60 % 60, magnitude % 60);
            else
                std::snprintf(expected, sizeof expected, "%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 3600,
                              magnitude / 60 % 60);
            EXPECT_EQ(f->format(instant), expected) << id << " at " << instant.secondsSince1970();
        }
    }
}
