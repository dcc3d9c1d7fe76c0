/*
 * Checks the locale helpers against fixed expectations: plural categories by locale and count, the
 * categories' raw names, right-to-left detection, integer and decimal text, and case- and
 * accent-folding substring search. The cases include negative, extreme and non-finite inputs,
 * empty strings and the unknown locale "zz_NOWHERE". That unknown locale is expected to give a
 * usable answer rather than a failure.
 */
#include "platform/calendar/LocaleServices.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace platform;

TEST(LocaleServices, PluralCategories)
{
    struct Case {
        const char* locale;
        std::int64_t count;
        PluralCategory expected;
    };
    // The Arabic rows show that 3–10 are few, 11–99 are many and 100 is other, while 103 is few
    // again. The category therefore follows the last two digits, not the size. The int64 maximum
    // checks that large counts do not overflow. -1 in en is one.
    const Case cases[] = {
        {"en", 0, PluralCategory::other},  {"en", 1, PluralCategory::one},    {"en", 2, PluralCategory::other},
        {"en_US", 1, PluralCategory::one}, {"id", 1, PluralCategory::other},  {"id", 0, PluralCategory::other},
        {"ar", 0, PluralCategory::zero},   {"ar", 1, PluralCategory::one},    {"ar", 2, PluralCategory::two},
        {"ar", 3, PluralCategory::few},    {"ar", 10, PluralCategory::few},   {"ar", 11, PluralCategory::many},
        {"ar", 99, PluralCategory::many},  {"ar", 100, PluralCategory::other}, {"ar", 103, PluralCategory::few},
        {"ru", 21, PluralCategory::one},   {"fr", 0, PluralCategory::one},    {"en", -1, PluralCategory::one},
        {"zz_NOWHERE", 1, PluralCategory::other},
        {"en", std::numeric_limits<std::int64_t>::max(), PluralCategory::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rawValue(pluralCategory(c.count, c.locale)), rawValue(c.expected)) << c.locale << " " << c.count;
}

TEST(LocaleServices, PluralCategoryRawValues)
{
    const auto all = allCases<PluralCategory>();
    // Six categories exist, and each must survive a round trip through its raw name.
    ASSERT_EQ(all.size(), 6u);
    for (PluralCategory category : all) EXPECT_EQ(fromRawValue<PluralCategory>(rawValue(category)), category);
    EXPECT_EQ(rawValue(PluralCategory::few), "few");
    // Raw names are matched exactly, so a capitalised name or an empty string gives no category.
    EXPECT_FALSE(fromRawValue<PluralCategory>("One"));
    EXPECT_FALSE(fromRawValue<PluralCategory>(""));
}

TEST(LocaleServices, CharacterDirection)
{
    for (const char* rtl : {"ar", "ar_SA", "he", "fa", "ur"}) EXPECT_TRUE(isRightToLeft(rtl)) << rtl;
    // The empty locale and an unknown locale both count as left-to-right.
    for (const char* ltr : {"en", "en_US", "id", "ms", "tr", "", "zz_NOWHERE"}) EXPECT_FALSE(isRightToLeft(ltr)) << ltr;
}

TEST(LocaleServices, WholeNumbersWithoutGroupingInTheLocaleDigits)
{
    EXPECT_EQ(integerText(1446, "en"), "1446");
    // integerText never groups digits, unlike decimalText below.
    EXPECT_EQ(integerText(1234567, "en_US"), "1234567");
    EXPECT_EQ(integerText(1446, "id"), "1446");
    EXPECT_EQ(integerText(-42, "en"), "-42");
    EXPECT_EQ(integerText(1446, "ar"), "\u0661\u0664\u0664\u0666");
    // The int64 minimum has no positive counterpart in int64, so its sign and digits must be
    // produced without negating it.
    EXPECT_EQ(integerText(std::numeric_limits<std::int64_t>::min(), "en"), "-9223372036854775808");
    EXPECT_EQ(integerText(7, "zz_NOWHERE"), "7");
}

TEST(LocaleServices, DecimalNumbers)
{
    EXPECT_EQ(decimalText(21.4226, 1, "en"), "21.4");
    EXPECT_EQ(decimalText(-6.2, 3, "en"), "-6.200");
    // The id locale groups with a dot and separates the fraction with a comma.
    EXPECT_EQ(decimalText(1234.5, 1, "id"), "1.234,5");
    // With zero fraction digits, 39.8262 rounds to 40, not 39.
    EXPECT_EQ(decimalText(39.8262, 0, "en"), "40");
    EXPECT_FALSE(decimalText(std::nan(""), 1, "en"));
    EXPECT_FALSE(decimalText(std::numeric_limits<double>::infinity(), 1, "en"));
    // Both -1 and 21 lie outside the accepted fraction-digit count, so the call gives no text.
    EXPECT_FALSE(decimalText(1.0, -1, "en"));
    EXPECT_FALSE(decimalText(1.0, 21, "en"));
}

TEST(LocaleServices, LocalizedStandardContainment)
{
    struct Case {
        const char* text;
        const char* query;
        bool expected;
    };
    // An empty query matches nothing, even though every string trivially contains it. Accents and
    // case are ignored, as "São Paulo" and "sao" show.
    const Case cases[] = {
        {"JEDDAH", "jed", true},
        {"King Abdulaziz International", "abdulAZIZ", true},
        {"São Paulo", "sao", true},
        {"Zürich", "ZURICH", true},
        {"Düsseldorf", "dusseldorf", true},
        {"Soekarno-Hatta", "hatta", true},
        {"Jakarta", "Jakarta", true},
        {"Jakarta", "jakartaa", false},
        {"Jakarta", "bandung", false},
        {"abc", "", false},
        {"", "a", false},
        {"\xff\xfe Medina", "medina", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localizedStandardContains(c.text, c.query, "en"), c.expected) << c.text << " / " << c.query;
    // Without a locale argument the same folding still applies, and so it does for an unknown
    // locale.
    EXPECT_TRUE(localizedStandardContains("Makkah", "MAK"));
    EXPECT_TRUE(localizedStandardContains("Makkah", "mak", "zz_NOWHERE"));
}
