// The CSV and iCalendar forms of a timetable. Besides the exact texts, whole files are read back by
// Python's csv module and by Debian's icalendar package, so that both forms are checked by parsers that
// were not written here.

#include "PrayerCore/Export/TimetableExport.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"
#include "tests/PrayerCore/LocalTime.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace PrayerCore;
using Heliq::Date;

using core_test::local;

namespace {

// The identifiers in the UID tests come from these coordinates, with the sign of the latitude
// kept.
const Place jakarta {UUID(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};

// Asks with noon on the 15th, an instant well inside the requested month in the place's zone, so
// the engine returns that whole month.
std::vector<DailySchedule> month(const Place& place, std::int64_t year, std::int64_t monthNumber,
                                 const AppPreferences& preferences = {},
                                 TimetableCalendar type = TimetableCalendar::gregorian)
{
    return PrayerEngine::month(local(place, year, monthNumber, 15, 12), place, preferences, type);
}

// A text without the separator gives one piece. A trailing separator gives a final empty piece,
// which linesOf then drops.
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The logical lines of a text whose every line ends with CR LF (the last, empty piece dropped).
std::vector<std::string> linesOf(const std::string& text)
{
    // Every exported file must end in CR LF. Otherwise the last real line would be taken for the
    // empty remainder and removed.
    EXPECT_GE(text.size(), 2U);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the file ends with CR LF";
    auto lines = split(text, "\r\n");
    lines.pop_back();
    return lines;
}

// The ICS content lines with their folds undone.
std::vector<std::string> unfolded(const std::string& text)
{
    // A fold is CR LF followed by one space. Removing all three octets before splitting rebuilds
    // each content line whole.
    std::string joined = text;
    std::string::size_type at;
    while ((at = joined.find("\r\n ")) != std::string::npos) {
        joined.erase(at, 3);
    }
    return linesOf(joined);
}

std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& line : lines) {
        // `rfind` starting at position 0 only matches at the start, so this is a starts-with test.
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// Runs the reader script on a file holding `text` and gives its JSON output; fails the test when the
// foreign parser reports a problem.
JSON readBack(const std::string& mode, const std::string& text)
{
    // The text goes to a file in a temporary folder that the Python reader opens by path. Its JSON
    // output shows what an outside parser made of the export.
    storage_test::TemporaryFolder folder;
    const auto file = folder.path() / ("timetable." + mode);
    storage_test::writeBytes(file, text);
    // Debian's interpreter carries python3-icalendar; another python3 earlier in PATH may not.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = python + " '" ORVESSA_SOURCE_DIR "/tests/PrayerCore/Export/read_timetable_export.py' "
        + mode + " '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return JSON();
    }
    std::string output;
    char buffer[4096];
    // Reads the pipe until `fread` returns 0, since the output size is unknown.
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    // A non-zero exit status means the reader failed. The empty JSON returned then makes the
    // caller's size checks fail as well.
    if (status != 0) {
        ADD_FAILURE() << mode << " reader rejected the file: " << output;
        return JSON();
    }
    return JSON::parse(output);
}

std::string utc(Date date)
{
    char text[32];
    // The fields are taken from the GMT calendar, so the text is the UTC form `YYYYMMDDTHHMMSSZ`
    // used in DTSTART and DTSTAMP; 32 bytes hold it with room to spare.
    const auto fields = platform::Calendar::gregorianGMT().components(date).value();
    std::snprintf(text, sizeof text, "%04lld%02lld%02lldT%02lld%02lld%02lldZ", (long long)*fields.year,
                  (long long)*fields.month, (long long)*fields.day, (long long)*fields.hour,
                  (long long)*fields.minute, (long long)*fields.second);
    return text;
}

} // namespace

// ---- Cells, escaping and folding ----

TEST(TimetableExportCells, CsvCellQuotesAndDisarmsFormulas)
{
    // Each cell is quoted, with inner quotes doubled. An apostrophe goes in front when the first
    // non-space character is `=`, `+`, `-` or `@`; leading tabs, line breaks and Unicode spaces
    // count as space, while an `=` further in does not.
    const std::pair<std::string, std::string> cases[] = {
        {"Jakarta", "\"Jakarta\""},
        {"", "\"\""},
        {" =SUM(A1)", "\"' =SUM(A1)\""},
        {"=SUM(A1)", "\"'=SUM(A1)\""},
        {"+62 21", "\"'+62 21\""},
        {"-Kampung", "\"'-Kampung\""},
        {"@home", "\"'@home\""},
        {"\t=cmd|' /C calc'!A0", "\"'\t=cmd|' /C calc'!A0\""},
        {"\r\n@x", "\"'\r\n@x\""},
        {"\u00A0\u3000=1", "\"'\u00A0\u3000=1\""},  // no-break and ideographic spaces are white space too
        {"Jl. Thamrin = Pusat", "\"Jl. Thamrin = Pusat\""},
        {"2025-03-01", "\"2025-03-01\""},
        {"   ", "\"   \""},
        {"Kedai \"Kopi\"", "\"Kedai \"\"Kopi\"\"\""},
        {"=\"x\"", "\"'=\"\"x\"\"\""},
        {"a,b\nc", "\"a,b\nc\""},
        // Stray bytes are not characters at all, so not the white space whose code points they share.
        {"\xA0=1", "\"\xA0=1\""},
        {"\x85@x", "\"\x85@x\""},
        {"\xC2\xA0=1", "\"'\xC2\xA0=1\""},
    };
    // Structured bindings take each expected pair apart; the input is streamed so that a failure
    // names its case.
    for (const auto& [text, cell] : cases) {
        EXPECT_EQ(csvCell(text), cell) << text;
    }
}

TEST(TimetableExportCells, IcsEscapeInOrder)
{
    // Backslash, comma and semicolon gain a backslash. Each line break, whether CR LF, a lone CR
    // or a lone LF, becomes `\n`. So `\r\r\n` is a lone CR and then a CR LF, two breaks.
    const std::pair<std::string, std::string> cases[] = {
        {"Masjid Istiqlal", "Masjid Istiqlal"},
        {"a,b;c", "a\\,b\\;c"},
        {"C:\\Prayer", "C:\\\\Prayer"},
        {"one\r\ntwo\rthree\nfour", "one\\ntwo\\nthree\\nfour"},
        {"\r\r\n", "\\n\\n"},
        {"\\n is not a line break", "\\\\n is not a line break"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(icsEscape(text), escaped) << text;
    }
}

TEST(TimetableExportCells, IcsFoldAtSeventyFiveOctets)
{
    // A first line holds 75 octets and each continuation holds a space plus 74. So 150 octets
    // split into 75, 74 and 1.
    EXPECT_EQ(icsFold(std::string(75, 'a')), std::string(75, 'a'));
    EXPECT_EQ(icsFold(std::string(76, 'a')), std::string(75, 'a') + "\r\n a");
    EXPECT_EQ(icsFold(std::string(75 + 74 + 1, 'a')),
              std::string(75, 'a') + "\r\n " + std::string(74, 'a') + "\r\n a");
    EXPECT_EQ(icsFold(""), "");
    // A 4-octet character that would end at octet 76 moves whole to the next line.
    EXPECT_EQ(icsFold(std::string(72, 'a') + "\U0001F54C"), std::string(72, 'a') + "\r\n \U0001F54C");
    // 71 + 4 = 75 octets still fits on the first line.
    EXPECT_EQ(icsFold(std::string(71, 'a') + "\U0001F54C"), std::string(71, 'a') + "\U0001F54C");
}

TEST(TimetableExportCells, IcsFoldKeepsArabicCharactersWhole)
{
    // Arabic letters are two octets each, the spaces one: folds fall at odd and even offsets alike.
    const std::string description = "DESCRIPTION:"
        + icsEscape("أم القرى · Asia/Riyadh · التاريخ الهجري نهارًا: ١ رمضان ١٤٤٦ هـ، تقدير قطبي؛ "
                    "وقت المغرب والتاريخ الهجري تقديريان أيضًا في هذا اليوم");
    // The escaped Arabic description runs to several folds, so the assertion below can require
    // more than two physical lines.
    const std::string folded = icsFold(description);
    const auto physical = split(folded, "\r\n");
    ASSERT_GT(physical.size(), 2U);
    for (std::size_t i = 0; i < physical.size(); ++i) {
        const std::string& line = physical[i];
        EXPECT_LE(line.size(), 75U);
        if (i > 0) {
            ASSERT_EQ(line.front(), ' ');
            EXPECT_LE(line.size() - 1, 74U);
            // In UTF-8 a byte whose top two bits are `10` continues a character, so no
            // continuation line may start with one.
            EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << "no line starts inside a character";
        }
        // Each line ends on a character boundary: a full line would take the next two-octet letter.
        if (i + 1 < physical.size()) {
            EXPECT_GE(line.size(), 74U);
        }
    }
    // Removing the leading space of each continuation line must give back the exact unfolded text.
    std::string joined;
    for (std::size_t i = 0; i < physical.size(); ++i) {
        joined += i == 0 ? physical[i] : physical[i].substr(1);
    }
    EXPECT_EQ(joined, description);
}

// ---- CSV ----

TEST(TimetableExportCSV, GregorianMonthHasElevenColumns)
{
    const AppPreferences preferences;
    const auto schedules = month(jakarta, 2025, 3);
    // March has 31 days, so the export has a header line plus 31 rows, 32 lines in all.
    ASSERT_EQ(schedules.size(), 31U);
    const std::string text = TimetableExport::csv(schedules, preferences, TimetableCalendar::gregorian);

    const auto lines = linesOf(text);
    ASSERT_EQ(lines.size(), 32U);
    EXPECT_EQ(lines[0],
              "\"Date\",\"Location\",\"Time zone\",\"Method\",\"Polar estimate\","
              "\"Fajr\",\"Sunrise\",\"Dhuhr\",\"Asr\",\"Maghrib\",\"Isha\"");
    // The expected row is built from PrayerFormat::time for all six events, sunrise included, so
    // the CSV shows times exactly as the app does.
    std::string first = "\"2025-03-01\",\"Jakarta\",\"Asia/Jakarta\",\"Indonesia \u00B7 Kemenag (calculated)\",\"No\"";
    for (const auto& event : schedules[0].events) {
        first += ",\"" + PrayerFormat::time(event.date, jakarta, preferences) + "\"";
    }
    EXPECT_EQ(lines[1], first);
    EXPECT_EQ(lines[31].substr(0, 13), "\"2025-03-31\",");

    const JSON read = readBack("csv", text);
    ASSERT_EQ(read["rows"].size(), 32U);
    // The Python csv reader must see exactly 11 cells in every row, header included, whatever the
    // quoting.
    for (const auto& row : read["rows"]) {
        EXPECT_EQ(row.size(), 11U);
    }
}

TEST(TimetableExportCSV, HijriMonthHasTwelveColumnsWithTheDaytimeDate)
{
    AppPreferences preferences;
    preferences.hijriAdjustment = 1;
    const auto schedules = month(jakarta, 2025, 3, preferences, TimetableCalendar::hijri);
    // A Hijri month has 29 or 30 days, and the one-day adjustment decides where the month falls
    // within March.
    ASSERT_GE(schedules.size(), 29U);
    const std::string text = TimetableExport::csv(schedules, preferences, TimetableCalendar::hijri);

    const JSON read = readBack("csv", text);
    const auto& rows = read["rows"];
    ASSERT_EQ(rows.size(), schedules.size() + 1);
    EXPECT_EQ(rows[0][1], "Hijri date (daytime)");
    for (std::size_t i = 0; i < schedules.size(); ++i) {
        ASSERT_EQ(rows[i + 1].size(), 12U);
        // The second column must equal the daytime Hijri text of the same schedule, which includes
        // the user's adjustment.
        EXPECT_EQ(rows[i + 1][1], hijriDaytimeText(schedules[i], preferences));
    }
    // The adjusted month starts on its first day: the daytime date of the first row is day 1.
    EXPECT_EQ(rows[1][1].get<std::string>().substr(0, 2), "1 ");
}

TEST(TimetableExportCSV, PlaceNamesSurviveASpreadsheetReaderUnarmed)
{
    const std::vector<std::string> names {
        " =SUM(A1)", "Kedai \"Kopi\", Blok M", "-Ujung Kulon", "@mosque", "Line one\nLine two", "Cikini;Menteng",
    };
    auto schedules = month(jakarta, 2025, 3);
    // Only the first six days are kept, each given one of the awkward names.
    schedules.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        schedules[i].place.name = names[i];
    }
    const JSON read = readBack("csv", TimetableExport::csv(schedules, AppPreferences(), TimetableCalendar::gregorian));
    ASSERT_EQ(read["rows"].size(), names.size() + 1);
    // After parsing, the apostrophe stays on the names that start with `=`, `-` or `@` after
    // optional spaces. The quote, comma, semicolon and line break come back unchanged.
    const std::vector<std::string> expected {
        "' =SUM(A1)", "Kedai \"Kopi\", Blok M", "'-Ujung Kulon", "'@mosque", "Line one\nLine two", "Cikini;Menteng",
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(read["rows"][i + 1][1], expected[i]);
        EXPECT_EQ(read["rows"][i + 1][0].get<std::string>().front(), '2') << "a date cell never gets the apostrophe";
    }
}

TEST(TimetableExportCSV, TranslatedCellsAndPolarEstimate)
{
    // Tromsø at midsummer gets no ordinary twilight times, so the engine falls back to a polar
    // estimate; the assertion below checks this.
    const Place tromso {UUID(), "Tromsø", 69.65, 18.96, "Europe/Oslo"};
    AppPreferences preferences;
    preferences.language = AppLanguage::indonesian();
    preferences.profile = CalculationProfile::muslimWorldLeague;
    const auto polar = PrayerEngine::schedule(local(tromso, 2025, 6, 21, 12), tromso, preferences);
    ASSERT_TRUE(polar.usedPolarFallback);
    const auto ordinary = PrayerEngine::schedule(local(jakarta, 2025, 6, 21, 12), jakarta, preferences);

    const auto lines = linesOf(TimetableExport::csv({polar, ordinary}, preferences, TimetableCalendar::gregorian));
    ASSERT_EQ(lines.size(), 3U);
    // Indonesian preferences translate the header and the yes/no cells, here `Ya` for the polar
    // row and `Tidak` for Jakarta.
    EXPECT_EQ(lines[0].substr(0, 10), "\"Tanggal\",");
    EXPECT_NE(lines[1].find(",\"Ya\","), std::string::npos);
    EXPECT_NE(lines[2].find(",\"Tidak\","), std::string::npos);
}

TEST(TimetableExportCSV, EmptyListGivesTheHeaderLineOnly)
{
    // With no schedules, the output is the header alone, still ending in CR LF.
    EXPECT_EQ(TimetableExport::csv({}, AppPreferences(), TimetableCalendar::gregorian),
              "\"Date\",\"Location\",\"Time zone\",\"Method\",\"Polar estimate\","
              "\"Fajr\",\"Sunrise\",\"Dhuhr\",\"Asr\",\"Maghrib\",\"Isha\"\r\n");
    const auto hijri = TimetableExport::csv({}, AppPreferences(), TimetableCalendar::hijri);
    EXPECT_EQ(linesOf(hijri).size(), 1U);
    // The Hijri header adds the daytime date column, so it has 12 cells; none of its header texts
    // contains a comma.
    EXPECT_EQ(split(linesOf(hijri)[0], ",").size(), 12U);
}

// ---- iCalendar ----

TEST(TimetableExportICS, ThirtyDayMonthGivesOneHundredFiftyEvents)
{
    const AppPreferences preferences;
    const auto schedules = month(jakarta, 2025, 6);
    ASSERT_EQ(schedules.size(), 30U);
    const Date generatedAt = Date::since1970(1740802320);  // 2025-03-01 04:12:00 UTC
    const std::string text = TimetableExport::ics(schedules, preferences, generatedAt, TimetableCalendar::gregorian);

    const auto lines = unfolded(text);
    // Five fixed lines (four opening, one closing) plus ten lines per event. 30 days times 5
    // prayers gives 150 events, because sunrise is never exported.
    ASSERT_EQ(lines.size(), 5 + 150 * 10U);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string> {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Orvessa//Prayer Timetable//EN",
                                         "CALSCALE:GREGORIAN"}));
    EXPECT_EQ(lines.back(), "END:VCALENDAR");
    EXPECT_EQ(linesStartingWith(lines, "BEGIN:VEVENT").size(), 150U);
    EXPECT_TRUE(linesStartingWith(lines, "SUMMARY:Sunrise").empty());
    // One event in full.
    const auto& fajr = schedules[0].events[0];
    // The first event follows the four opening lines: a one-minute, transparent event whose start
    // is the Fajr instant in UTC.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 14),
              (std::vector<std::string> {
                  "BEGIN:VEVENT",
                  "UID:20250601-fajr--6.2088-106.8456@orvessa.invalid",
                  "DTSTAMP:20250301T041200Z",
                  "DTSTART:" + utc(fajr.date),
                  "DURATION:PT1M",
                  "SUMMARY:Fajr",
                  "LOCATION:Jakarta",
                  "DESCRIPTION:Indonesia \u00B7 Kemenag (calculated) \u00B7 Asia/Jakarta",
                  "TRANSP:TRANSPARENT",
                  "END:VEVENT",
              }));

    const JSON read = readBack("ics", text);
    EXPECT_EQ(read["version"], "2.0");
    EXPECT_EQ(read["prodid"], "-//Orvessa//Prayer Timetable//EN");
    ASSERT_EQ(read["events"].size(), 150U);
    // Events are read back in file order. The same walk over the schedules, skipping sunrise,
    // pairs each parsed event with its source.
    std::size_t index = 0;
    for (const auto& schedule : schedules) {
        for (const auto& event : schedule.events) {
            if (event.prayer == Prayer::sunrise) {
                continue;
            }
            const auto& parsed = read["events"][index++];
            EXPECT_EQ(parsed["dtstart"], utc(event.date));
            EXPECT_EQ(parsed["dtstamp"], "20250301T041200Z");
            EXPECT_EQ(parsed["duration"], 60);
            EXPECT_EQ(parsed["summary"], title(event.prayer, preferences.language));
            EXPECT_EQ(parsed["transp"], "TRANSPARENT");
        }
    }
}

TEST(TimetableExportICS, UIDsUseFixedForms)
{
    const AppPreferences preferences;
    const Date day = local(jakarta, 2025, 3, 1, 12);
    const auto schedule = PrayerEngine::schedule(day, jakarta, preferences);
    auto lines = unfolded(TimetableExport::ics({schedule}, preferences, day, TimetableCalendar::gregorian));
    // The UID is the local date, the prayer in lower case, the latitude and the longitude, joined
    // by hyphens. A negative latitude therefore gives a double hyphen.
    EXPECT_EQ(linesStartingWith(lines, "UID:"),
              (std::vector<std::string> {
                  "UID:20250301-fajr--6.2088-106.8456@orvessa.invalid",
                  "UID:20250301-dhuhr--6.2088-106.8456@orvessa.invalid",
                  "UID:20250301-asr--6.2088-106.8456@orvessa.invalid",
                  "UID:20250301-maghrib--6.2088-106.8456@orvessa.invalid",
                  "UID:20250301-isha--6.2088-106.8456@orvessa.invalid",
              }));

    // Whole and tiny coordinates keep a fractional digit and never use an exponent; the day is the
    // place's local day even where it differs from the UTC day.
    DailySchedule moved = schedule;
    // 21 must print as `21.0`, and -0.00001 must print as written, with no exponent.
    moved.place.latitude = 21;
    moved.place.longitude = -0.00001;
    moved.place.timeZoneID = "Pacific/Kiritimati";
    // The day is midnight of 1 March in the Kiritimati zone; the UID must take its date from that
    // local day.
    moved.day = PrayerEngine::calendar(moved.place).date({2025, 3, 1, 0, 0, 0}).value();
    lines = unfolded(TimetableExport::ics({moved}, preferences, day, TimetableCalendar::gregorian));
    EXPECT_EQ(linesStartingWith(lines, "UID:")[0], "UID:20250301-fajr-21.0--0.00001@orvessa.invalid");
}

TEST(TimetableExportICS, TextFieldsAreEscapedAndReadBackExactly)
{
    const Place tromso {UUID(), "Tromsø", 69.65, 18.96, "Europe/Oslo"};
    AppPreferences preferences;
    preferences.profile = CalculationProfile::muslimWorldLeague;
    auto polar = PrayerEngine::schedule(local(tromso, 2025, 6, 21, 12), tromso, preferences);
    ASSERT_TRUE(polar.usedPolarFallback);
    // The name holds a comma, a semicolon, a quote and a line break, plus enough Arabic to need
    // folding once escaped.
    const std::string name = "Masjid, Tromsø; \"Nord\"\nمسجد النور في مدينة ترومسو الواقعة في شمال النرويج قرب الدائرة القطبية";
    polar.place.name = name;
    // A Hijri timetable adds the daytime Hijri date to each description, and a polar schedule adds
    // the estimate note.
    const std::string text = TimetableExport::ics({polar}, preferences, Date(), TimetableCalendar::hijri);

    const auto lines = unfolded(text);
    EXPECT_EQ(linesStartingWith(lines, "LOCATION:")[0], "LOCATION:" + icsEscape(name));
    EXPECT_NE(linesStartingWith(lines, "LOCATION:")[0].find("Masjid\\, Tromsø\\; \"Nord\"\\n"), std::string::npos);
    const std::string description = "Muslim World League \u00B7 Europe/Oslo \u00B7 Hijri daytime: "
        + hijriDaytimeText(polar, preferences) + " \u00B7 Polar estimate";
    EXPECT_EQ(linesStartingWith(lines, "DESCRIPTION:")[0], "DESCRIPTION:" + icsEscape(description));

    // Every physical line, continuation lines included, stays within 75 octets after folding.
    for (const auto& physical : split(text, "\r\n")) {
        EXPECT_LE(physical.size(), 75U);
    }
    const JSON read = readBack("ics", text);
    // One day gives five events, sunrise left out.
    ASSERT_EQ(read["events"].size(), 5U);
    for (const auto& event : read["events"]) {
        EXPECT_EQ(event["location"], name);
        EXPECT_EQ(event["description"], description);
    }
}

TEST(TimetableExportICS, EmptyListGivesTheFiveFixedLines)
{
    const std::string text = TimetableExport::ics({}, AppPreferences(), Date(), TimetableCalendar::gregorian);
    // Without schedules only the four opening lines and the closing line remain, each ending in CR
    // LF.
    EXPECT_EQ(text,
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvessa//Prayer Timetable//EN\r\nCALSCALE:GREGORIAN\r\n"
              "END:VCALENDAR\r\n");
    EXPECT_EQ(readBack("ics", text)["events"].size(), 0U);
}
