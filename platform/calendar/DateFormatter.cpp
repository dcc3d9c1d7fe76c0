#include "platform/calendar/DateFormatter.hpp"

#include "platform/calendar/Instant.hpp"
#include "platform/calendar/ZoneData.hpp"

#include <list>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

namespace platform {

namespace {

// ICU's earliest representable instant: a change date this early makes the calendar proleptic,
// matching the day arithmetic of the calendar layer.
constexpr UDate prolepticChange = -184303902528000000.0;

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::unique_ptr<icu::SimpleDateFormat> buildFormat(const std::string& pattern, const std::string& localeIdentifier,
                                                   const detail::ZoneData& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeIdentifier.c_str());
    auto format = std::make_unique<icu::SimpleDateFormat>(unicode(pattern), locale, status);
    if (U_FAILURE(status)) return nullptr;

    // Always the Gregorian calendar, whatever calendar the locale prefers.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.icuZone().clone(), locale, status);
    if (U_FAILURE(status)) return nullptr;
    calendar->setGregorianChange(prolepticChange, status);
    if (U_FAILURE(status)) return nullptr;
    calendar->setLenient(false);
    format->adoptCalendar(calendar.release());

    // Parse exactly what the pattern says: no extra spaces, no digits for month names, no partial literals.
    format->setLenient(false);
    format->setBooleanAttribute(UDAT_PARSE_ALLOW_WHITESPACE, false, status);
    format->setBooleanAttribute(UDAT_PARSE_ALLOW_NUMERIC, false, status);
    format->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    format->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, status);
    if (U_FAILURE(status)) return nullptr;
    return format;
}

// Building an ICU formatter (and the zone names it loads on first use) costs far more than using
// one, and one must not be used by two threads at once. So a formatter of ours is only its settings,
// and each thread keeps the ICU formatters it used last.
icu::SimpleDateFormat* threadFormat(const std::string& pattern, const std::string& locale,
                                    const detail::ZoneData& zone)
{
    struct Entry {
        std::string pattern;
        std::string locale;
        const detail::ZoneData* zone;
        std::unique_ptr<icu::SimpleDateFormat> format;
    };
    constexpr std::size_t capacity = 24;
    thread_local std::list<Entry> recent;
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (it->zone == &zone && it->pattern == pattern && it->locale == locale) {
            recent.splice(recent.begin(), recent, it);
            return recent.front().format.get();
        }
    }
    auto format = buildFormat(pattern, locale, zone);
    if (!format) return nullptr;
    if (recent.size() >= capacity) recent.pop_back();
    recent.push_front(Entry{pattern, locale, &zone, std::move(format)});
    return recent.front().format.get();
}

} // namespace

struct DateFormatter::Impl {
    std::string pattern;
    std::string locale;
    TimeZone zone;

    icu::SimpleDateFormat* format() const { return threadFormat(pattern, locale, zone.data()); }
};

std::optional<DateFormatter> DateFormatter::make(std::string_view pattern, std::string_view localeIdentifier,
                                                 TimeZone zone)
{
    // ICU reads the locale identifier as a C string; text after a NUL would be ignored anyway.
    std::string locale(localeIdentifier.substr(0, localeIdentifier.find('\0')));
    auto impl = std::make_unique<Impl>(Impl{std::string(pattern), std::move(locale), zone});
    if (!impl->format()) return std::nullopt;
    return DateFormatter(std::move(impl));
}

std::optional<DateFormatter> DateFormatter::posix(std::string_view pattern)
{
    return make(pattern, "en_US_POSIX", TimeZone::gmt());
}

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DateFormatter::DateFormatter(const DateFormatter& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other)
{
    if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
    return *this;
}

DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

const TimeZone& DateFormatter::timeZone() const { return impl_->zone; }

void DateFormatter::setTimeZone(TimeZone zone) { impl_->zone = zone; }

std::optional<std::string> DateFormatter::format(Heliq::Date instant) const
{
    if (!detail::split(instant)) return std::nullopt;
    icu::SimpleDateFormat* format = impl_->format();
    if (!format) return std::nullopt;
    icu::UnicodeString text;
    format->format(instant.secondsSince1970() * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::optional<Heliq::Date> DateFormatter::parse(std::string_view text) const
{
    if (text.size() > 4096) return std::nullopt;
    icu::SimpleDateFormat* format = impl_->format();
    if (!format) return std::nullopt;
    const icu::UnicodeString input = unicode(text);
    // ICU skips leading white space even when parsing strictly; a strict parse must not.
    const auto startsWithSpace = [](const icu::UnicodeString& s) {
        return s.length() > 0 && u_isUWhiteSpace(s.char32At(0));
    };
    if (startsWithSpace(input) && !startsWithSpace(unicode(impl_->pattern))) return std::nullopt;
    icu::ParsePosition position(0);
    const UDate millis = format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    const Heliq::Date result = Heliq::Date::since1970(millis / 1000.0);
    if (!detail::split(result)) return std::nullopt;
    return result;
}

} // namespace platform
