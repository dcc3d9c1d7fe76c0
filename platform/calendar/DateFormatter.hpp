#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "platform/calendar/TimeZone.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Formats and parses instants with a Unicode date pattern ("d MMM · h:mm a zzz") in a locale and a
// time zone, always in the proleptic Gregorian calendar. Month names, the AM/PM marker and zone names
// come from the locale; offsets come from the system tz database. Parsing is strict (not lenient) and
// must consume the whole text. A small value: copies are independent, and any thread may use any formatter.
class DateFormatter {
public:
    // A formatter, or nullopt when ICU cannot build one. Any pattern text is accepted, as on the platform
    // this stands in for: letters that name no field are left out of the result, an unclosed quote runs to the end.
    static std::optional<DateFormatter> make(std::string_view pattern, std::string_view localeIdentifier,
                                             TimeZone zone);
    // Shorthand for the common fixed-format case: locale "en_US_POSIX", zone GMT.
    static std::optional<DateFormatter> posix(std::string_view pattern);

    DateFormatter(const DateFormatter& other);
    DateFormatter& operator=(const DateFormatter& other);
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    const TimeZone& timeZone() const;
    void setTimeZone(TimeZone zone);

    // The instant as UTF-8 text; nullopt for an instant that is not finite or beyond ±10000 years.
    std::optional<std::string> format(Heliq::Date instant) const;
    // The instant the whole UTF-8 text names under the pattern; nullopt when it does not parse exactly.
    std::optional<Heliq::Date> parse(std::string_view text) const;

private:
    struct Impl;
    explicit DateFormatter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
