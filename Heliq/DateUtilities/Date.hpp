#pragma once

#include <compare>

namespace Heliq {

// An absolute instant, held as seconds since the reference date 2001-01-01 00:00:00 UTC in double
// precision. That is the form stored records use, so converting through it loses nothing.
class Date {
public:
    // Seconds between 1970-01-01 and 2001-01-01, both 00:00:00 UTC.
    static constexpr double referenceDateSince1970 = 978307200.0;

    constexpr Date() = default;

    static constexpr Date sinceReferenceDate(double seconds) { return Date(seconds); }
    static constexpr Date since1970(double seconds) { return Date(seconds - referenceDateSince1970); }

    constexpr double secondsSinceReferenceDate() const { return seconds_; }
    constexpr double secondsSince1970() const { return seconds_ + referenceDateSince1970; }

    constexpr Date operator+(double seconds) const { return Date(seconds_ + seconds); }
    constexpr Date operator-(double seconds) const { return Date(seconds_ - seconds); }
    constexpr Date& operator+=(double seconds) { seconds_ += seconds; return *this; }
    constexpr Date& operator-=(double seconds) { seconds_ -= seconds; return *this; }
    // Seconds from `other` to this instant.
    constexpr double operator-(Date other) const { return seconds_ - other.seconds_; }

    constexpr auto operator<=>(const Date&) const = default;

private:
    constexpr explicit Date(double seconds) : seconds_(seconds) {}
    double seconds_ = 0.0;
};

} // namespace Heliq
