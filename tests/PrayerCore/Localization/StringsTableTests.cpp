/*
 * Tests for parseStringsTable, which turns the text of a strings table into a map from key to
 * text, or into an empty result when the text is malformed. The cases cover comments, whitespace,
 * unquoted words, repeated keys and escape sequences. They also cover UTF-16 input in either byte
 * order, UTF-8 input with or without a byte order mark, and inputs that must be refused as a whole
 * rather than partly read.
 */
#include "PrayerCore/Localization/StringsTable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PrayerCore;

namespace {

// Encodes text as UTF-16 bytes in the chosen byte order, led by the matching byte order mark, so
// the parser must detect the order from the first two bytes. Characters above U+FFFF are already
// split into surrogate pairs by the u16string, so each code unit becomes two bytes. For example,
// U+00B7 is written 00 B7 big-endian or B7 00 little-endian.
std::string utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string { high, low } : std::string { low, high };
    }
    return bytes;
}

} // namespace

// The expected size is 5 because "Fajr" appears twice but counts once, keeping the later text, and
// the commented-out pair never enters. A lone "same"; maps a key to itself. Unquoted words such as
// bare_word-1.0 and other/word are read whole, including the dashes, dots and slashes.
TEST(StringsTable, PairsWithCommentsAndWhiteSpace)
{
    const auto table = parseStringsTable(R"table(
/* A block comment
   over two lines with "quotes" = ; */
"Fajr" = "Subuh";   // a line comment
"Remove {place} from saved locations"="Hapus {place} dari lokasi tersimpan";
// "commented" = "out";
	"tab"	=	"separated"	;
"same";
bare_word-1.0 = other/word;
"Fajr" = "Subuh (later entry wins)";
)table");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 5u);
    EXPECT_EQ(table->at("Fajr"), "Subuh (later entry wins)");
    EXPECT_EQ(table->at("Remove {place} from saved locations"), "Hapus {place} dari lokasi tersimpan");
    EXPECT_EQ(table->at("tab"), "separated");
    EXPECT_EQ(table->at("same"), "same");
    EXPECT_EQ(table->at("bare_word-1.0"), "other/word");
    EXPECT_FALSE(table->count("commented"));
}

TEST(StringsTable, Escapes)
{
    // \U takes at most four hex digits, so \U0041BC yields A followed by a literal BC. Two
    // surrogate escapes join into one character, while a lone half becomes U+FFFD. Octal
    // \101\102\060 gives A, B and 0. An unknown escape drops the backslash and keeps the
    // character. The last two entries are ordinary C++ strings, so that key holds real quote
    // characters and a real newline.
    const auto table = parseStringsTable(
        R"("a" = "line\nbreak\ttab\rreturn";)"
        R"("b" = "quote \" backslash \\ apostrophe \'";)"
        R"("c" = "\U00B7 \u2192 \U00e9 \U0041BC";)"
        R"("d" = "\UD83D\UDD4C mosque";)"
        R"("e" = "\UD83D alone \UDD4C";)"
        R"("f" = "\101\102\060";)"
        R"("g" = "unknown \q escape";)"
        R"("h" = "no digits \Uxyz";)"
        "\"\\\"quoted key\\\"\" = \"x\";"
        "\"raw\nnewline\" = \"kept\";");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->at("a"), "line\nbreak\ttab\rreturn");
    EXPECT_EQ(table->at("b"), "quote \" backslash \\ apostrophe '");
    EXPECT_EQ(table->at("c"), "\u00B7 \u2192 \u00E9 \u0041BC");  // at most four digits
    EXPECT_EQ(table->at("d"), "\U0001F54C mosque");
    EXPECT_EQ(table->at("e"), "\uFFFD alone \uFFFD");
    EXPECT_EQ(table->at("f"), "AB0");
    EXPECT_EQ(table->at("g"), "unknown q escape");
    EXPECT_EQ(table->at("h"), "no digits Uxyz");
    EXPECT_EQ(table->at("\"quoted key\""), "x");
    EXPECT_EQ(table->at("raw\nnewline"), "kept");
}

TEST(StringsTable, Encodings)
{
    // The character above U+FFFF makes the UTF-16 input carry a surrogate pair in both byte
    // orders, and the parsed text is compared as UTF-8.
    const std::u16string text = u"/* UTF-16 */ \"Qibla\" = \"Kiblat \u00B7 \U0001F54C\";";
    for (bool bigEndian : { false, true }) {
        const auto table = parseStringsTable(utf16(text, bigEndian));
        ASSERT_TRUE(table) << bigEndian;
        EXPECT_EQ(table->at("Qibla"), "Kiblat \u00B7 \U0001F54C");
    }
    // A leading UTF-8 byte order mark is skipped. Input with no mark is read as UTF-8, as the
    // two-byte sequence C2 B7 for U+00B7 shows.
    const auto withMark = parseStringsTable("\xEF\xBB\xBF\"Asr\" = \"Asar\";");
    ASSERT_TRUE(withMark);
    EXPECT_EQ(withMark->at("Asr"), "Asar");
    const auto plain = parseStringsTable("\"Hijri\" = \"Hijriah \xC2\xB7\";");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->at("Hijri"), "Hijriah \u00B7");
}

TEST(StringsTable, EmptyInputsHoldNoEntries)
{
    // Whitespace or comments alone still parse into a table, one with no entries. This differs
    // from the malformed inputs below, which give no table at all.
    for (const char* text : { "", "   \n", "/* only a comment */", "// only a line comment" }) {
        const auto table = parseStringsTable(text);
        ASSERT_TRUE(table) << text;
        EXPECT_TRUE(table->empty());
    }
}

TEST(StringsTable, MalformedInputsReadAsNothing)
{
    // Each input must fail as a whole: one bad byte or one missing terminator anywhere rejects the
    // table rather than keeping the pairs before it. The explicit lengths keep embedded NUL bytes
    // that a C string would cut short.
    const std::vector<std::string> malformed {
        "\"a\" = \"b\"",                      // no semicolon
        "\"a\" \"b\";",                       // no equals sign
        "\"a\" = ;",                          // no value
        "= \"b\";",                           // no key
        "\"a\" = \"b",                        // unterminated text
        "\"a\" = \"b\\",                      // backslash at the end
        "/* never closed \"a\" = \"b\";",     // unterminated comment
        "\"a\" = \"b\"; junk!",               // stray characters
        "\"a\" = \"b\";;",                    // stray semicolon
        "\"a\" = \"\xC3\x28\";",              // invalid UTF-8
        "\"a\" = \"\xED\xA0\x80\";",          // encoded surrogate
        "\"a\" = \"\xC0\xAF\";",              // overlong form
        std::string("\xFF\xFE\"\0a", 5),      // UTF-16 with an odd length
        std::string("\xFF\xFE\x00\xD8", 4),   // UTF-16 with an unpaired high surrogate
        std::string("\"a\" = \"b\"\0;", 11),  // NUL between the text and the semicolon
    };
    for (const std::string& text : malformed) {
        EXPECT_FALSE(parseStringsTable(text)) << text;
    }
}
