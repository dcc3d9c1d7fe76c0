#include "platform/calendar/DateFormatter.hpp"

#include "platform/calendar/Instant.hpp"
#include "platform/calendar/ZoneData.hpp"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

namespace platform {

namespace {

// ICU's earliest representable instant: a change date this early makes the calendar proleptic,
// matching the day arithmetic of the calendar layer.
constexpr UDate prolepticChange = -184303902528000000.0;

} // namespace

struct DateFormatter::Impl {
    TimeZone zone;
    std::unique_ptr<icu::SimpleDateFormat> format;
};

std::optional<DateFormatter> DateFormatter::make(std::string_view pattern, std::string_view localeIdentifier,
                                                 TimeZone zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(std::string(localeIdentifier).c_str());
    auto format = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        locale, status);
    if (U_FAILURE(status)) return std::nullopt;

    // Always the Gregorian calendar, whatever calendar the locale prefers.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.data().icuZone().clone(), locale, status);
    if (U_FAILURE(status)) return std::nullopt;
    calendar->setGregorianChange(prolepticChange, status);
    if (U_FAILURE(status)) return std::nullopt;
    calendar->setLenient(false);
    format->adoptCalendar(calendar.release());

    // Parse exactly what the pattern says: no extra spaces, no digits for month names, no partial literals.
    format->setLenient(false);
    format->setBooleanAttribute(UDAT_PARSE_ALLOW_WHITESPACE, false, status);
    format->setBooleanAttribute(UDAT_PARSE_ALLOW_NUMERIC, false, status);
    format->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    format->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, status);
    if (U_FAILURE(status)) return std::nullopt;
    return DateFormatter(std::make_unique<Impl>(Impl{zone, std::move(format)}));
}

std::optional<DateFormatter> DateFormatter::posix(std::string_view pattern)
{
    return make(pattern, "en_US_POSIX", TimeZone::gmt());
}

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DateFormatter::DateFormatter(const DateFormatter& other)
    : impl_(std::make_unique<Impl>(Impl{other.impl_->zone,
                                        std::unique_ptr<icu::SimpleDateFormat>(other.impl_->format->clone())}))
{
}

DateFormatter& DateFormatter::operator=(const DateFormatter& other)
{
    if (this != &other) *this = DateFormatter(other);
    return *this;
}

DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

const TimeZone& DateFormatter::timeZone() const { return impl_->zone; }

void DateFormatter::setTimeZone(TimeZone zone)
{
    impl_->zone = zone;
    impl_->format->setTimeZone(zone.data().icuZone());
}

std::optional<std::string> DateFormatter::format(Heliq::Date instant) const
{
    if (!detail::split(instant)) return std::nullopt;
    icu::UnicodeString text;
    impl_->format->format(instant.secondsSince1970() * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::optional<Heliq::Date> DateFormatter::parse(std::string_view text) const
{
    if (text.size() > 4096) return std::nullopt;
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // ICU skips leading white space even when parsing strictly; a strict parse must not.
    icu::UnicodeString pattern;
    impl_->format->toPattern(pattern);
    const auto startsWithSpace = [](const icu::UnicodeString& s) {
        return s.length() > 0 && u_isUWhiteSpace(s.char32At(0));
    };
    if (startsWithSpace(input) && !startsWithSpace(pattern)) return std::nullopt;
    icu::ParsePosition position(0);
    const UDate millis = impl_->format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    const Heliq::Date result = Heliq::Date::since1970(millis / 1000.0);
    if (!detail::split(result)) return std::nullopt;
    return result;
}

} // namespace platform
