/*
 * Tests the XML property list codec by converting values to text and back, comparing output
 * against exact expected text, and reading hand-written input in the forms other writers produce.
 * It also checks that malformed, truncated or too deeply nested input is refused with
 * PropertyListError, as are values the form cannot represent. The last test runs Python's plistlib
 * through a shell to check that files pass between the two in both directions. roundTrip and
 * nested build the inputs for these checks, and runPython returns whatever the Python process
 * prints.
 */
#include "platform/storage/PropertyListXML.hpp"

#include "platform/storage/PropertyListError.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

using namespace platform;
using Value = PropertyListValue;

namespace {

// Passes a value through the encoder and straight back through the decoder, with no file in
// between.
Value roundTrip(const Value& value) { return PropertyListXML::decode(PropertyListXML::encode(value)); }

// Wraps an empty array depth times, so the result has depth + 1 array levels; nested(2) is [[[]]].
Value nested(int depth)
{
    Value value = Value::array({});
    // Each pass makes the previous value the only element of a new array, so the empty array ends
    // up innermost.
    for (int i = 0; i < depth; ++i)
        value = Value::array({value});
    return value;
}

// Returns everything the Python process prints, error messages included, so a test can compare it
// as one string.
std::string runPython(const std::string& script)
{
    // The script sits inside single quotes, so it must contain none of its own; callers append "'
    // '" and a path, which closes the quote and passes the path as sys.argv[1].
    const std::string command = "python3 -c '" + script + "' 2>&1";
    // popen runs the command through the shell and gives a read end on its output.
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "popen failed";
    std::string output;
    char buffer[4096];
    std::size_t got = 0;
    // fread returns 0 at end of output or on error, which ends the loop either way.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

} // namespace

// Every kind comes back as the same kind with the same content, including the values that are easy to
// get wrong in text: padding lengths of base64, markup characters, carriage returns, whitespace-only
// texts, the integer limits, negative zero, subnormal reals, fractional and pre-2001 dates.
TEST(PropertyListXML, EveryKindRoundTripsWithItsKindAndContent)
{
    // Holds every byte value 0 through 255 once, so the base64 path sees each possible input byte.
    PropertyListData allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(std::uint8_t(b));
    // Data lengths 0 to 3 cover each base64 padding case; 1000 bytes gives output long enough to
    // need line wrapping if the encoder wraps.
    const std::vector<Value> values = {
        Value::data(PropertyListData{}),
        Value::data("h"),
        Value::data("he"),
        Value::data("hel"),
        Value::data("hello"), // bytes that happen to be text stay data
        Value::data(allBytes),
        Value::data(std::string(1000, 'x')),
        Value::string(""),
        Value::string(" "),
        Value::string("\n\t "),
        Value::string("  padded  "),
        Value::string("a & b < c > d ]]> \"q\" 'a'"),
        Value::string("line\r\nbreak\r"),
        Value::string("42"), // digits that are text stay text
        Value::string("الفجر 🕌 \x7f"),
        Value::integer(0),
        Value::integer(-1),
        Value::integer(std::numeric_limits<std::int64_t>::min()),
        Value::integer(std::numeric_limits<std::int64_t>::max()),
        Value::real(3.0), // a whole real stays real
        Value::real(0.1),
        Value::real(-0.0),
        Value::real(1e300),
        Value::real(5e-324),
        Value::real(std::numeric_limits<double>::infinity()),
        Value::real(-std::numeric_limits<double>::infinity()),
        Value::boolean(true),
        Value::boolean(false),
        Value::date(Heliq::Date::sinceReferenceDate(0)),
        Value::date(Heliq::Date::sinceReferenceDate(730902896.25)),
        Value::date(Heliq::Date::sinceReferenceDate(773020800.123456789)),
        Value::date(Heliq::Date::sinceReferenceDate(-992490140.5)),
        Value::date(Heliq::Date::sinceReferenceDate(-63113904000.0)), // 0001-01-01T00:00:00Z
        Value::date(Heliq::Date::sinceReferenceDate(252423993599.0)), // 9999-12-31T23:59:59Z
        Value::array({}),
        Value::array({Value::integer(1), Value::string("two"), Value::array({Value::boolean(true)})}),
        Value::dictionary({}),
        Value::dictionary({{"", Value::integer(1)}, {"a&b<c>", Value::string("x")}, {"مفتاح", Value::dictionary({})}}),
    };
    for (const auto& value : values) {
        // The encoded text goes into the failure message, so a failing case shows the XML that was
        // produced.
        SCOPED_TRACE(PropertyListXML::encode(value));
        const Value back = roundTrip(value);
        // Checking the kind on its own line makes a failure report a changed kind directly, before
        // the full comparison.
        EXPECT_EQ(back.kind(), value.kind());
        EXPECT_EQ(back, value);
    }
    // -0.0 == 0.0 holds for doubles, so the comparison above cannot tell whether the sign
    // survived; signbit checks it.
    EXPECT_TRUE(std::signbit(*roundTrip(Value::real(-0.0)).asReal()));
    // NaN never compares equal to itself, which is why it is left out of the list and checked here
    // with isnan.
    EXPECT_TRUE(std::isnan(*roundTrip(Value::real(std::nan(""))).asReal()));
}

TEST(PropertyListXML, WritesThePropertyListXMLForm)
{
    const Value root = Value::dictionary({
        {"blob", Value::data("hi")},
        {"flag", Value::boolean(true)},
        {"list", Value::array({Value::integer(-7), Value::real(2.5)})},
        {"when", Value::date(Heliq::Date::sinceReferenceDate(730902896.5))},
        {"words", Value::string("a<b")},
    });
    // The expected text pins the header, the tab indentation by depth, base64 written on its own
    // indented line, markup escaped with entities, and a fractional date with only the digits it
    // needs (".5").
    EXPECT_EQ(PropertyListXML::encode(root),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>blob</key>\n"
              "\t<data>\n"
              "\taGk=\n"
              "\t</data>\n"
              "\t<key>flag</key>\n"
              "\t<true/>\n"
              "\t<key>list</key>\n"
              "\t<array>\n"
              "\t\t<integer>-7</integer>\n"
              "\t\t<real>2.5</real>\n"
              "\t</array>\n"
              "\t<key>when</key>\n"
              "\t<date>2024-02-29T12:34:56.5Z</date>\n"
              "\t<key>words</key>\n"
              "\t<string>a&lt;b</string>\n"
              "</dict>\n"
              "</plist>\n");
}

// Files written by other tools carry a doctype, comments, CDATA, wrapped and unpadded base64, signs and
// whitespace around numbers.
TEST(PropertyListXML, ReadsTheFormAsOtherToolsWriteIt)
{
    // The input adds leading bytes before the declaration, a doctype, a comment, whitespace
    // between elements, base64 split over two lines, base64 without padding, CDATA, a signed
    // integer with surrounding spaces, an exponent, "-infinity", an empty-bodied <false></false>,
    // and character references.
    const Value root = PropertyListXML::decode(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist SYSTEM \"plist.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<!-- written by hand -->\n"
        "<dict>\n"
        "  <key>PrayerAppGroup</key> <string>group.example.prayer</string>\n"
        "  <key>blob</key>\n"
        "  <data>\n    aGVs\n    bG8=\n  </data>\n"
        "  <key>unpadded</key><data>aGk</data>\n"
        "  <key>raw</key><string><![CDATA[<raw> & text]]></string>\n"
        "  <key>n</key><integer> +42 </integer>\n"
        "  <key>r</key><real>-1.5E2</real>\n"
        "  <key>low</key><real>-infinity</real>\n"
        "  <key>d</key><date>2024-02-29T12:34:56Z</date>\n"
        "  <key>no</key><false></false>\n"
        "  <key>cr</key><string>a&#13;&#10;b</string>\n"
        "</dict>\n"
        "</plist>\n");
    // Traced through: "aGVs" and "bG8=" join to "hello"; " +42 " becomes 42; "-1.5E2" becomes
    // -150; "&#13;&#10;" becomes "\r\n"; a date without a fraction gives a whole number of
    // seconds.
    const Value expected = Value::dictionary({
        {"PrayerAppGroup", Value::string("group.example.prayer")},
        {"blob", Value::data("hello")},
        {"unpadded", Value::data("hi")},
        {"raw", Value::string("<raw> & text")},
        {"n", Value::integer(42)},
        {"r", Value::real(-150)},
        {"low", Value::real(-std::numeric_limits<double>::infinity())},
        {"d", Value::date(Heliq::Date::sinceReferenceDate(730902896))},
        {"no", Value::boolean(false)},
        {"cr", Value::string("a\r\nb")},
    });
    EXPECT_EQ(root, expected);
}

TEST(PropertyListXML, RejectsWhatIsNotAPropertyList)
{
    // Covers empty and blank text, text in other formats, a root that is missing or repeated,
    // unknown or misplaced elements, keys without values and duplicate keys, bad base64 padding,
    // integers that are not whole or exceed the int64 maximum by one, reals that overflow a
    // double, impossible or wrongly formatted dates, malformed UTF-8 and an unterminated document.
    const std::vector<std::string> texts = {
        "",
        "   \n",
        "bplist00\xd1\x01\x02",
        "{\"preferences.v1\": 1}",
        std::string("\0\0\0", 3),
        "<dict/>",
        "<plist/>",
        "<plist><true/><false/></plist>",
        "<plist><dict/></plist><plist><dict/></plist>",
        "<plist><foo/></plist>",
        "<plist>text<dict/></plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>x</string></dict></plist>",
        "<plist><dict><key>a</key><key>b</key><string/></dict></plist>",
        "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>",
        "<plist><dict>stray<key>a</key><true/></dict></plist>",
        "<plist><string>a<b/></string></plist>",
        "<plist><true>yes</true></plist>",
        "<plist><data>@@@@</data></plist>",
        "<plist><data>a</data></plist>",
        "<plist><data>aG=k</data></plist>",
        "<plist><data>aGk===</data></plist>",
        "<plist><integer>12a</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><integer>1.5</integer></plist>",
        "<plist><integer>9223372036854775808</integer></plist>",
        "<plist><real>abc</real></plist>",
        "<plist><real></real></plist>",
        "<plist><real>--1</real></plist>",
        "<plist><real>1e999</real></plist>",
        "<plist><date>2023-02-29T00:00:00Z</date></plist>",
        "<plist><date>2024-01-01 00:00:00Z</date></plist>",
        "<plist><date>2024-01-01T24:00:00Z</date></plist>",
        "<plist><date>2024-01-01T00:00:00</date></plist>",
        "<plist><date>2024-01-01T00:00:00.Z</date></plist>",
        "<plist><date>2024-01-01T00:00:00+01:00</date></plist>",
        "<plist><date>0000-01-01T00:00:00Z</date></plist>",
        "<plist><string>\xff</string></plist>",
        "<plist><string>\xc0\xaf</string></plist>",
        "<plist><string>\xed\xa0\x80</string></plist>",
        "<plist><string>&#1;</string></plist>",
        "<plist><dict><key>\xfe</key><true/></dict></plist>",
        "<plist><dict><key>a</key><true/>",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        // Each must throw PropertyListError itself, not just any exception.
        EXPECT_THROW(PropertyListXML::decode(text), PropertyListError);
    }
}

// What a write torn at any byte would leave behind never reads as a (smaller) property list.
TEST(PropertyListXML, EveryTruncationOfAFileIsRejected)
{
    // The 200-byte data value makes a long base64 run, so many cuts land inside an element's
    // content rather than between tags.
    const std::string text = PropertyListXML::encode(Value::dictionary({
        {"preferences.v1", Value::data(std::string(200, '{'))},
        {"list", Value::array({Value::string("a"), Value::integer(2)})},
    }));
    // Lengths stop just before the end of "</plist>"; dropping only the trailing newline still
    // leaves a complete document and is meant to be accepted.
    const std::size_t end = text.rfind("</plist>") + std::string("</plist>").size();
    for (std::size_t length = 0; length < end; ++length) {
        SCOPED_TRACE(length);
        EXPECT_THROW(PropertyListXML::decode(text.substr(0, length)), PropertyListError);
    }
}

TEST(PropertyListXML, NestingIsBoundedBothWays)
{
    // maximumDepth is the deepest value accepted in both directions; one more level must already
    // fail when encoding.
    EXPECT_NO_THROW(roundTrip(nested(PropertyListXML::maximumDepth)));
    EXPECT_THROW(PropertyListXML::encode(nested(PropertyListXML::maximumDepth + 1)), PropertyListError);

    // A hostile file nests far deeper than any stack would survive if the reader recursed without limit.
    std::string deep = "<plist>";
    // The elements are opened but never closed, so this text is also truncated.
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    EXPECT_THROW(PropertyListXML::decode(deep), PropertyListError);
    for (int i = 0; i < 100000; ++i)
        deep += "</array>";
    deep += "</plist>";
    // Once closed, the text is well formed, so only a depth limit can explain the rejection.
    EXPECT_THROW(PropertyListXML::decode(deep), PropertyListError);
}

// What the form cannot carry is refused instead of being written as a file no reader accepts.
TEST(PropertyListXML, RefusesValuesTheFormCannotHold)
{
    // These are invalid UTF-8, an embedded NUL, a control character, an invalid key, dates that
    // are not finite, and dates one second outside the 0001 to 9999 range that round-tripped
    // above.
    const std::vector<Value> values = {
        Value::string("\xff"),
        Value::string(std::string("a\0b", 3)),
        Value::string("bell\a"),
        Value::dictionary({{"\xc3", Value::boolean(true)}}),
        Value::date(Heliq::Date::sinceReferenceDate(std::nan(""))),
        Value::date(Heliq::Date::sinceReferenceDate(std::numeric_limits<double>::infinity())),
        Value::date(Heliq::Date::sinceReferenceDate(-63113904000.0 - 1)),
        Value::date(Heliq::Date::sinceReferenceDate(252423993599.0 + 1)),
    };
    // Each value is placed under a key, so the refusal must also happen below the root.
    for (const auto& value : values)
        EXPECT_THROW(PropertyListXML::encode(Value::dictionary({{"key", value}})), PropertyListError);
}

// Python's plistlib, which nobody here wrote, reads our files and we read its files.
TEST(PropertyListXML, InterchangesWithPythonsPlistlib)
{
    storage_test::TemporaryFolder folder;
    const auto ours = folder.path() / "ours.plist";
    // -9007199254740993 lies below -2^53, where doubles can no longer hold every integer, so a
    // reader that parsed integers as doubles would change it.
    storage_test::writeBytes(ours, PropertyListXML::encode(Value::dictionary({
                                       {"data", Value::data("\x01\x02\xff")},
                                       {"text", Value::string("a&<b>\r\n🕌")},
                                       {"int", Value::integer(-9007199254740993)},
                                       {"real", Value::real(0.1)},
                                       {"yes", Value::boolean(true)},
                                       {"when", Value::date(Heliq::Date::sinceReferenceDate(730902896))},
                                       {"list", Value::array({Value::dictionary({})})},
                                   })));
    // Prints the keys in sorted order with each value's Python type name and an ASCII-only repr,
    // which gives a stable text to compare.
    const std::string readScript =
        "import plistlib,sys\n"
        "d = plistlib.load(open(sys.argv[1], \"rb\"))\n"
        "for k in sorted(d): print(k, type(d[k]).__name__, ascii(d[k]))\n";
    // The expected output shows 730902896 seconds read back as 2024-02-29 12:34:56, and the bytes,
    // text and integer unchanged.
    EXPECT_EQ(runPython(readScript + "' '" + ours.string()),
              "data bytes b'\\x01\\x02\\xff'\n"
              "int int -9007199254740993\n"
              "list list [{}]\n"
              "real float 0.1\n"
              "text str 'a&<b>\\r\\n\\U0001f54c'\n"
              "when datetime datetime.datetime(2024, 2, 29, 12, 34, 56)\n"
              "yes bool True\n");

    const auto theirs = folder.path() / "theirs.plist";
    // Uses plistlib's XML format explicitly, since its binary form would be rejected by this
    // reader.
    const std::string writeScript =
        "import plistlib,sys,datetime\n"
        "d = {\"data\": bytes(range(100)), \"text\": \"\\u0627\\u0644 & <\", \"int\": -5, \"real\": 2.5,\n"
        "     \"no\": False, \"when\": datetime.datetime(2001, 1, 1, 0, 0, 1), \"list\": [1, \"x\"]}\n"
        "plistlib.dump(d, open(sys.argv[1], \"wb\"), fmt=plistlib.FMT_XML)\n";
    // stderr is merged into the output, so an empty result means Python raised nothing.
    ASSERT_EQ(runPython(writeScript + "' '" + theirs.string()), "");
    // Matches bytes(range(100)) in the script: values 0 through 99.
    PropertyListData hundred;
    for (int b = 0; b < 100; ++b)
        hundred.push_back(std::uint8_t(b));
    // Python's 2001-01-01 00:00:01 is one second after the reference date, so it reads back as
    // sinceReferenceDate(1).
    EXPECT_EQ(PropertyListXML::decode(storage_test::readBytes(theirs)),
              Value::dictionary({
                  {"data", Value::data(hundred)},
                  {"text", Value::string("\u0627\u0644 & <")},
                  {"int", Value::integer(-5)},
                  {"real", Value::real(2.5)},
                  {"no", Value::boolean(false)},
                  {"when", Value::date(Heliq::Date::sinceReferenceDate(1))},
                  {"list", Value::array({Value::integer(1), Value::string("x")})},
              }));
}
