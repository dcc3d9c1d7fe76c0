/*
 * Checks TimeZone against the system zone database. It covers exact name lookup, GMT, the sorted
 * identifier list, offsets after the last listed transition, instants that cannot be converted,
 * and how the current zone is chosen. The SystemZoneRoot fixture builds a temporary root with its
 * own etc/ and a few copied zone files. It passes that root through TimeZone::Sources, so the
 * choice between TZ, etc/localtime (copied or linked) and etc/timezone is tested without touching
 * the machine's settings.
 */
#include "platform/calendar/TimeZone.hpp"

#include "tests/platform/calendar/TestInstants.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include <unistd.h>

using calendar_test::utc;
using calendar_test::zone;
using platform::TimeZone;

// Facts that the tz data frozen into Debian 12's ICU gets wrong; the system database gets them right.
TEST(TimeZone, FollowsTheSystemDatabaseWhereOlderDataIsWrong)
{
    // Offsets are seconds east of GMT, so -6 * 3600 is six hours behind.
    EXPECT_EQ(zone("America/Mexico_City").secondsFromGMT(utc(2025, 7, 1)), -6 * 3600);
    EXPECT_EQ(zone("Asia/Almaty").secondsFromGMT(utc(2025, 7, 1)), 5 * 3600);
    EXPECT_TRUE(TimeZone::isKnown("America/Ciudad_Juarez"));
    // Ciudad_Juarez must differ between January (-7 h) and July (-6 h).
    EXPECT_EQ(zone("America/Ciudad_Juarez").secondsFromGMT(utc(2025, 1, 15)), -7 * 3600);
    EXPECT_EQ(zone("America/Ciudad_Juarez").secondsFromGMT(utc(2025, 7, 1)), -6 * 3600);
}

TEST(TimeZone, UnknownIdentifiersAreAbsent)
{
    // Identifiers are matched exactly, not treated as file paths. Wrong case, absolute or relative
    // paths, non-zone files, trailing spaces and doubled slashes all fail.
    for (const char* bad : {"", "Mars/Olympus_Mons", "europe/berlin", "../../etc/passwd", "/etc/localtime",
                            "localtime", "posixrules", "Europe/Berlin ", "Europe//Berlin"}) {
        // named and isKnown must agree for every input.
        EXPECT_FALSE(TimeZone::named(bad).has_value()) << bad;
        EXPECT_FALSE(TimeZone::isKnown(bad)) << bad;
    }
}

TEST(TimeZone, GmtIsFixedAtZero)
{
    const TimeZone gmt = TimeZone::gmt();
    EXPECT_EQ(gmt.identifier(), "GMT");
    EXPECT_EQ(gmt.secondsFromGMT(utc(1900, 1, 1)), 0);
    EXPECT_EQ(gmt.secondsFromGMT(utc(2025, 7, 1)), 0);
    EXPECT_EQ(gmt.abbreviation(utc(2025, 7, 1)), "GMT");
    EXPECT_TRUE(TimeZone::isKnown("GMT"));
}

TEST(TimeZone, KnownIdentifiersAreSortedZonesOnly)
{
    const auto& ids = TimeZone::knownIdentifiers();
    // The list must be sorted so that the binary_search calls below are valid.
    EXPECT_GT(ids.size(), 400u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (const char* expected : {"Europe/Berlin", "America/Ciudad_Juarez", "Asia/Jakarta", "UTC"})
        EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), expected)) << expected;
    // Entries that are not zones, such as localtime, are left out of the list.
    EXPECT_FALSE(std::binary_search(ids.begin(), ids.end(), "localtime"));
    for (const auto& id : ids) EXPECT_TRUE(TimeZone::isKnown(id)) << id;
}

// Zone files list transitions only up to 2037; later years follow the rule at the end of the file.
TEST(TimeZone, DaylightSavingContinuesAfterTheListedTransitions)
{
    struct Case {
        const char* zone;
        int year;
        unsigned month;
        int offset;
        bool daylight;
        const char* abbreviation;
    };
    // The New York rows in 2100, 2399 and 2500 show the closing rule being applied centuries
    // ahead. Jakarta shows a zone without daylight saving staying fixed.
    const Case cases[] = {
        {"Europe/Berlin", 2040, 7, 2 * 3600, true, "CEST"},
        {"Europe/Berlin", 2040, 1, 3600, false, "CET"},
        {"America/New_York", 2100, 7, -4 * 3600, true, "EDT"},
        {"America/New_York", 2399, 12, -5 * 3600, false, "EST"},
        {"America/New_York", 2500, 7, -4 * 3600, true, "EDT"},
        {"Australia/Sydney", 2050, 1, 11 * 3600, true, "AEDT"},
        {"Australia/Sydney", 2050, 7, 10 * 3600, false, "AEST"},
        {"Asia/Jakarta", 2300, 7, 7 * 3600, false, "WIB"},
    };
    for (const Case& c : cases) {
        const TimeZone z = zone(c.zone);
        // The 15th keeps every case away from the days when the clocks change.
        const Heliq::Date when = utc(c.year, c.month, 15);
        EXPECT_EQ(z.secondsFromGMT(when), c.offset) << c.zone << " " << c.year;
        EXPECT_EQ(z.isDaylightSavingTime(when), c.daylight) << c.zone << " " << c.year;
        EXPECT_EQ(z.abbreviation(when), c.abbreviation) << c.zone << " " << c.year;
    }
    // The 2040 changes happen on the rule's days: last Sunday of March at 01:00 UTC.
    const TimeZone berlin = zone("Europe/Berlin");
    // 01:00 UTC is 02:00 CET. One second earlier the offset is still one hour, and from then on it
    // is two.
    EXPECT_EQ(berlin.secondsFromGMT(utc(2040, 3, 25, 0, 59, 59)), 3600);
    EXPECT_EQ(berlin.secondsFromGMT(utc(2040, 3, 25, 1, 0, 0)), 7200);
}

TEST(TimeZone, InstantsThatCannotBeToldGiveNoAnswer)
{
    const TimeZone berlin = zone("Europe/Berlin");
    // NaN, the infinities, 1e300 and -1e15 seconds from the reference date cannot be turned into a
    // civil time.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       1e300, -1e15}) {
        const Heliq::Date d = Heliq::Date::sinceReferenceDate(bad);
        // Each query gives its empty answer: no offset, false, and an empty abbreviation.
        EXPECT_FALSE(berlin.secondsFromGMT(d).has_value());
        EXPECT_FALSE(berlin.isDaylightSavingTime(d));
        EXPECT_EQ(berlin.abbreviation(d), "");
    }
    EXPECT_EQ(berlin.secondsFromGMT(utc(1800, 1, 1)), 53 * 60 + 28); // local mean time
}

TEST(TimeZone, CurrentZoneIsReadAfreshFromTZ)
{
    const char* saved = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer getenv returned, and the test
    // must put TZ back afterwards.
    const std::string restore = saved ? saved : "";
    struct Case {
        const char* tz;
        const char* expected;
    };
    // A leading colon and a full path into the database both reduce to the bare identifier. An
    // unknown name gives GMT, but an empty TZ gives UTC.
    const Case cases[] = {
        {"Asia/Tokyo", "Asia/Tokyo"},
        {":Europe/Berlin", "Europe/Berlin"},
        {"/usr/share/zoneinfo/America/New_York", "America/New_York"},
        {"Nowhere/Else", "GMT"},
        {"", "UTC"},
        {"UTC", "UTC"},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        // Each call to current() must read TZ again. A cached answer would repeat the first case.
        EXPECT_EQ(TimeZone::current().identifier(), c.expected) << c.tz;
    }
    // The variable is restored if it was set before, and removed otherwise, so later tests see the
    // original environment.
    if (saved) setenv("TZ", restore.c_str(), 1);
    else unsetenv("TZ");
}

TEST(TimeZone, EqualityFollowsTheZone)
{
    EXPECT_EQ(zone("Europe/Berlin"), zone("Europe/Berlin"));
    // Zones with the same offsets today but different names are not equal.
    EXPECT_FALSE(zone("Europe/Berlin") == zone("Europe/Paris"));
    EXPECT_EQ(zone("Europe/Berlin").identifier(), "Europe/Berlin");
}

// A folder standing in for the machine's root: its own etc/ and a small zone database of copied files.
class SystemZoneRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name make each folder unique, so parallel runs and separate
        // tests never share files.
        root_ = std::filesystem::path(::testing::TempDir()) / ("zone-root-" + std::to_string(::getpid()) + "-" +
                                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This clears anything left behind by an earlier run that stopped before TearDown.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "etc");
        for (const char* name : {"Asia/Tokyo", "Asia/Seoul", "Europe/Paris", "Etc/UTC"}) {
            std::filesystem::create_directories((zoneinfo() / name).parent_path());
            // The zone files are copied from the host's /usr/share/zoneinfo, so these tests need
            // that database to be present.
            std::filesystem::copy_file(std::filesystem::path("/usr/share/zoneinfo") / name, zoneinfo() / name);
        }
        // A link with the same bytes behind it must not be taken for the zone itself.
        std::filesystem::create_symlink("Asia/Tokyo", zoneinfo() / "Japan");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path zoneinfo() const { return root_ / "usr/share/zoneinfo"; }
    // A copy rather than a link means the zone can only be recognised by its bytes.
    void copyAsLocaltime(const char* name) { std::filesystem::copy_file(zoneinfo() / name, root_ / "etc/localtime"); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // current() reads it.
    void writeTimezone(const char* text) { std::ofstream(root_ / "etc/timezone") << text; }
    std::string current(std::optional<std::string> tz = std::nullopt) const
    {
        // The root and TZ value are given explicitly through Sources instead of the process
        // environment. A nullopt tz means no TZ value.
        return TimeZone::current(TimeZone::Sources{root_, std::move(tz)}).identifier();
    }

    std::filesystem::path root_;
};

TEST_F(SystemZoneRoot, ACopiedLocaltimeIsKnownByItsContent)
{
    copyAsLocaltime("Asia/Tokyo");
    // The copy's bytes also match the Japan link, yet the expected answer is the real zone's name.
    EXPECT_EQ(current(), "Asia/Tokyo");
}

TEST_F(SystemZoneRoot, ACopyOutranksAStaleZoneNameBesideIt)
{
    copyAsLocaltime("Asia/Tokyo");
    writeTimezone("Europe/Paris\n");
    // A matching localtime copy wins over the name written in etc/timezone.
    EXPECT_EQ(current(), "Asia/Tokyo");
}

TEST_F(SystemZoneRoot, ALinkIntoTheDatabaseIsReadByItsName)
{
    // A link into the database is resolved by its target's path below zoneinfo.
    std::filesystem::create_symlink(zoneinfo() / "Asia/Seoul", root_ / "etc/localtime");
    EXPECT_EQ(current(), "Asia/Seoul");
}

TEST_F(SystemZoneRoot, WithoutAMatchTheRecordedNameOrGMT)
{
    // The file only starts like a zone file and matches no database entry. Without etc/timezone
    // the answer is GMT, and with it the recorded name is used.
    std::ofstream(root_ / "etc/localtime") << "TZif2 not a zone of this database";
    EXPECT_EQ(current(), "GMT") << "nothing can be known";
    writeTimezone("Europe/Paris\n");
    EXPECT_EQ(current(), "Europe/Paris");
}

TEST_F(SystemZoneRoot, NothingAtAllIsGMT)
{
    // An empty etc/ and no TZ leave nothing to go on.
    EXPECT_EQ(current(), "GMT");
}

TEST_F(SystemZoneRoot, ARuleInTZGivesAZoneOfExactlyThatRule)
{
    copyAsLocaltime("Asia/Tokyo"); // TZ wins over the file
    struct Case {
        const char* tz;
        Heliq::Date at;
        int offset;
        const char* abbreviation;
    };
    // For a POSIX rule in TZ, the identifier is the rule text itself. Fixed offsets apply in any
    // year, even 1950 and 2060. The Australian rule has daylight saving spanning the new year, so
    // January is AEDT.
    const Case cases[] = {
        {"<+0530>-5:30", utc(2025, 7, 1), 5 * 3600 + 30 * 60, "+0530"},
        {"<+0530>-5:30", utc(1950, 1, 1), 5 * 3600 + 30 * 60, "+0530"},
        {"JST-9", utc(2025, 1, 1), 9 * 3600, "JST"},
        {"<-03>3", utc(2060, 7, 1), -3 * 3600, "-03"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2025, 7, 1), 2 * 3600, "CEST"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2025, 1, 15), 3600, "CET"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2300, 7, 1), 2 * 3600, "CEST"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2025, 1, 15), 11 * 3600, "AEDT"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2025, 7, 1), 10 * 3600, "AEST"},
    };
    for (const Case& c : cases) {
        const TimeZone zone = TimeZone::current(TimeZone::Sources{root_, c.tz});
        EXPECT_EQ(zone.identifier(), c.tz);
        EXPECT_EQ(zone.secondsFromGMT(c.at), c.offset) << c.tz;
        EXPECT_EQ(zone.abbreviation(c.at), c.abbreviation) << c.tz;
        // Places keep the identifier: it must name the same zone again, in this process or another.
        EXPECT_TRUE(TimeZone::isKnown(c.tz)) << c.tz;
    }
    // Summer time starts at 02:00 local on the last Sunday of March (30 March 2025).
    const TimeZone cet = TimeZone::current(TimeZone::Sources{root_, "CET-1CEST,M3.5.0,M10.5.0/3"});
    // 01:00 UTC is 02:00 at the one-hour standard offset, when the rule moves the clock forward.
    EXPECT_EQ(cet.secondsFromGMT(utc(2025, 3, 30, 0, 59, 59)), 3600);
    EXPECT_EQ(cet.secondsFromGMT(utc(2025, 3, 30, 1)), 7200);
}

TEST_F(SystemZoneRoot, TZThatNamesNothingIsGMT)
{
    copyAsLocaltime("Asia/Tokyo");
    // An unusable TZ gives GMT rather than falling back to the copied localtime file.
    for (const char* tz : {"Nowhere/Else", "JST", "ABC-99", "<+05", "JST-9,"}) {
        EXPECT_EQ(current(tz), "GMT") << tz;
    }
    // An empty TZ means UTC here too, ignoring the file.
    EXPECT_EQ(current(""), "UTC");
    // The leading colon is stripped before the name is looked up.
    EXPECT_EQ(current(":Asia/Seoul"), "Asia/Seoul");
}
