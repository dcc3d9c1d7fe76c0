/*
 * Parses the POSIX TZ rule form into a PosixRule and turns its change dates into instants. A
 * private Reader walks the text once, left to right. Each of its methods consumes what it
 * recognises and returns nullopt on a mismatch, which makes parse reject the whole text. dayOf
 * maps a When to a local day number for a given year. startInstant and endInstant add the When's
 * local time and subtract the offset in force before the change. Offsets are stored as seconds
 * east of GMT, with POSIX's west-positive sign flipped during parsing.
 */
#include "platform/calendar/PosixRule.hpp"

#include "platform/calendar/CivilDays.hpp"

#include <cctype>

namespace platform::detail {

namespace {

class Reader {
public:
    // Only a view is held, so the text must outlive the Reader.
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    // Returning NUL at the end lets the checks below compare characters without a separate bounds
    // test, since no letter, digit or punctuation equals it.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    bool take(char c)
    {
        // A character is consumed only when it matches, so callers can try alternatives in turn,
        // as duration does with '-' and then '+'.
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    // A zone name: three or more letters, or anything but '>' between angle brackets.
    std::optional<std::string> name()
    {
        // The bracketed form accepts digits and signs, as in "<+05>", and the result excludes the
        // brackets. An unclosed bracket fails.
        std::string result;
        if (take('<')) {
            while (!atEnd() && peek() != '>') result += text_[pos_++];
            if (!take('>')) return std::nullopt;
        } else {
            while (std::isalpha(static_cast<unsigned char>(peek()))) result += text_[pos_++];
        }
        // The three-character minimum applies to both forms, so "<+5>" fails.
        if (result.size() < 3) return std::nullopt;
        return result;
    }

    // maxDigits counts leading zeros too, so "0007" fails when 3 digits are allowed. Digits read
    // before a failure stay consumed, but parse then rejects the whole rule.
    std::optional<std::int64_t> number(int maxDigits)
    {
        std::int64_t value = 0;
        int digits = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            if (++digits > maxDigits) return std::nullopt;
            value = value * 10 + (text_[pos_++] - '0');
        }
        if (digits == 0) return std::nullopt;
        return value;
    }

    // [+-]hh[:mm[:ss]] in seconds; hours up to 167 as later zone files allow.
    std::optional<std::int64_t> duration()
    {
        // For example, "-5:30" gives -19800 and "2" gives 7200.
        std::int64_t sign = 1;
        if (take('-')) sign = -1;
        else take('+');
        auto h = number(3);
        // number(3) accepts up to 999, so the limit of 167 hours is checked separately.
        if (!h || *h > 167) return std::nullopt;
        std::int64_t total = *h * 3600;
        if (take(':')) {
            auto m = number(2);
            if (!m || *m > 59) return std::nullopt;
            total += *m * 60;
            if (take(':')) {
                auto s = number(2);
                if (!s || *s > 59) return std::nullopt;
                total += *s;
            }
        }
        return sign * total;
    }

    // The three forms are "J60" (Julian), "M3.5.0" (month, week, weekday) and a bare "59"
    // (zero-based day). Without a "/time" part, the change happens at the default 7200 seconds,
    // 02:00.
    std::optional<PosixRule::When> when()
    {
        PosixRule::When w;
        if (take('J')) {
            auto n = number(3);
            if (!n || *n < 1 || *n > 365) return std::nullopt;
            w.kind = PosixRule::When::Kind::julianNoLeap;
            w.dayOrWeekday = static_cast<int>(*n);
        } else if (take('M')) {
            auto m = number(2);
            if (!m || *m < 1 || *m > 12 || !take('.')) return std::nullopt;
            auto wk = number(1);
            if (!wk || *wk < 1 || *wk > 5 || !take('.')) return std::nullopt;
            auto d = number(1);
            // The weekday is 0 to 6, and POSIX counts 0 as Sunday.
            if (!d || *d > 6) return std::nullopt;
            w.kind = PosixRule::When::Kind::monthWeekDay;
            w.month = static_cast<int>(*m);
            w.week = static_cast<int>(*wk);
            w.dayOrWeekday = static_cast<int>(*d);
        } else {
            auto n = number(3);
            if (!n || *n > 365) return std::nullopt;
            w.kind = PosixRule::When::Kind::zeroBased;
            w.dayOrWeekday = static_cast<int>(*n);
        }
        // The time goes through duration, so it may be negative or run up to 167 hours.
        if (take('/')) {
            auto t = duration();
            if (!t) return std::nullopt;
            w.time = *t;
        }
        return w;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Local day number on which a change falls in the given year.
std::int64_t dayOf(const PosixRule::When& w, std::int64_t year)
{
    const std::int64_t jan1 = daysFromCivil(year, 1, 1);
    switch (w.kind) {
    case PosixRule::When::Kind::julianNoLeap:
        // Julian days never count 29 February, so in a leap year day 60 and later shift one day
        // on. For example, J60 is jan1 + 59 + 1, which is 1 March.
        return jan1 + w.dayOrWeekday - 1 + (isLeapYear(year) && w.dayOrWeekday >= 60 ? 1 : 0);
    case PosixRule::When::Kind::zeroBased:
        // Zero-based days do count 29 February, so 59 in a leap year is that day.
        return jan1 + w.dayOrWeekday;
    case PosixRule::When::Kind::monthWeekDay: {
        const std::int64_t first = daysFromCivil(year, w.month, 1);
        // This finds the first wanted weekday of the month and moves on (week - 1) weeks. Week 5
        // means the last such weekday: when the month has only four, day passes monthEnd and the
        // loop steps back 7 days.
        std::int64_t day = first + floorMod(w.dayOrWeekday - weekday(first), 7) + (w.week - 1) * 7;
        const std::int64_t monthEnd = first + daysInMonth(year, w.month);
        while (day >= monthEnd) day -= 7;
        return day;
    }
    }
    // Reached only for a kind value outside the enum's three.
    return jan1;
}

} // namespace

std::optional<PosixRule> PosixRule::parse(std::string_view text)
{
    Reader r(text);
    PosixRule rule;
    auto stdName = r.name();
    if (!stdName) return std::nullopt;
    auto stdOffset = r.duration();
    if (!stdOffset) return std::nullopt;
    rule.standardName = *stdName;
    rule.standardOffset = -*stdOffset; // POSIX counts west of GMT as positive
    // A rule with no daylight part keeps hasDaylight false and start and end at their defaults.
    if (r.atEnd()) return rule;

    auto dstName = r.name();
    if (!dstName) return std::nullopt;
    rule.hasDaylight = true;
    rule.daylightName = *dstName;
    // The daylight offset defaults to one hour ahead of standard time.
    rule.daylightOffset = rule.standardOffset + 3600;
    // An explicit daylight offset is present when the next character is neither ',' nor the end.
    if (r.peek() != ',' && !r.atEnd()) {
        auto dstOffset = r.duration();
        if (!dstOffset) return std::nullopt;
        rule.daylightOffset = -*dstOffset;
    }
    if (r.atEnd()) {
        // No dates given: the traditional United States rule.
        rule.start = When{When::Kind::monthWeekDay, 3, 2, 0, 7200};
        rule.end = When{When::Kind::monthWeekDay, 11, 1, 0, 7200};
        return rule;
    }
    if (!r.take(',')) return std::nullopt;
    auto start = r.when();
    if (!start || !r.take(',')) return std::nullopt;
    auto end = r.when();
    // Any characters left after the end date make the whole rule invalid.
    if (!end || !r.atEnd()) return std::nullopt;
    rule.start = *start;
    rule.end = *end;
    return rule;
}

// For "CET-1CEST,M3.5.0,M10.5.0/3", standardOffset is 3600, so the start falls at day * 86400 +
// 7200 - 3600, which is 01:00 GMT.
std::int64_t PosixRule::startInstant(std::int64_t year) const
{
    // The start is written in standard time, the end in daylight time.
    return dayOf(start, year) * secondsPerDay + start.time - standardOffset;
}

std::int64_t PosixRule::endInstant(std::int64_t year) const
{
    // For the same rule, the end at 03:00 with daylightOffset 7200 also falls at 01:00 GMT.
    return dayOf(end, year) * secondsPerDay + end.time - daylightOffset;
}

} // namespace platform::detail
