// Temporary bodies so that dependants can link while the layer is being written.
#include "platform/calendar/Calendar.hpp"
#include "platform/calendar/DateFormatter.hpp"
#include "platform/calendar/LocaleServices.hpp"

namespace platform {
namespace detail { struct ZoneData { std::string identifier; }; }

namespace { const detail::ZoneData gmtData{"GMT"}; }

// Only the exact identifier "GMT" is found. Every other name, "UTC" included, gives nullopt.
std::optional<TimeZone> TimeZone::named(std::string_view identifier)
{
    if (identifier == "GMT") return gmt();
    return std::nullopt;
}
// Every TimeZone built here points at the single gmtData, so any two compare equal under
// operator==.
TimeZone TimeZone::gmt() { return TimeZone(&gmtData); }
// TZ and the machine's files are not read; the answer is always GMT.
TimeZone TimeZone::current() { return gmt(); }
// The list holds just "GMT", matching isKnown and named.
const std::vector<std::string>& TimeZone::knownIdentifiers() { static const std::vector<std::string> ids{"GMT"}; return ids; }
bool TimeZone::isKnown(std::string_view identifier) { return identifier == "GMT"; }
const std::string& TimeZone::identifier() const { return data_->identifier; }
// For every instant, even a non-finite one, these give offset 0, no daylight time and the
// abbreviation "GMT".
std::optional<int> TimeZone::secondsFromGMT(Heliq::Date) const { return 0; }
bool TimeZone::isDaylightSavingTime(Heliq::Date) const { return false; }
std::string TimeZone::abbreviation(Heliq::Date) const { return "GMT"; }

// Every Calendar operation answers nullopt whatever its arguments, so callers take their failure
// paths.
std::optional<Heliq::Date> Calendar::startOfDay(Heliq::Date) const { return std::nullopt; }
std::optional<Heliq::DateComponents> Calendar::components(Heliq::Date) const { return std::nullopt; }
std::optional<Heliq::Date> Calendar::date(const Heliq::DateComponents&) const { return std::nullopt; }
std::optional<Heliq::Date> Calendar::addingDays(std::int64_t, Heliq::Date) const { return std::nullopt; }
std::optional<Heliq::Date> Calendar::addingMonths(std::int64_t, Heliq::Date) const { return std::nullopt; }
std::optional<std::int64_t> Calendar::wholeDays(Heliq::Date, Heliq::Date) const { return std::nullopt; }
std::optional<std::int64_t> Calendar::ordinalDayInYear(Heliq::Date) const { return std::nullopt; }
std::optional<DateInterval> Calendar::monthInterval(Heliq::Date) const { return std::nullopt; }
std::optional<DayRange> Calendar::dayRangeOfMonth(Heliq::Date) const { return std::nullopt; }
std::optional<Heliq::Date> Calendar::noon(Heliq::Date) const { return std::nullopt; }
std::optional<Heliq::Date> Calendar::nextDate(Heliq::Date, const Heliq::DateComponents&, RepeatedTimePolicy) const { return std::nullopt; }

// Impl holds only the zone. The pattern and locale given to make are dropped, and make never
// returns nullopt.
struct DateFormatter::Impl { TimeZone zone; };
std::optional<DateFormatter> DateFormatter::make(std::string_view, std::string_view, TimeZone zone)
{
    return DateFormatter(std::make_unique<Impl>(Impl{zone}));
}
std::optional<DateFormatter> DateFormatter::posix(std::string_view pattern) { return make(pattern, "en_US_POSIX", TimeZone::gmt()); }
DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Copying duplicates Impl, so setTimeZone on one formatter leaves its copies' zones as they were.
DateFormatter::DateFormatter(const DateFormatter& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
DateFormatter& DateFormatter::operator=(const DateFormatter& other) { impl_ = std::make_unique<Impl>(*other.impl_); return *this; }
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;
const TimeZone& DateFormatter::timeZone() const { return impl_->zone; }
void DateFormatter::setTimeZone(TimeZone zone) { impl_->zone = zone; }
// format and parse always answer nullopt.
std::optional<std::string> DateFormatter::format(Heliq::Date) const { return std::nullopt; }
std::optional<Heliq::Date> DateFormatter::parse(std::string_view) const { return std::nullopt; }

// None of these answers depends on the locale.
std::string rawValue(PluralCategory) { return "other"; }
template <> std::optional<PluralCategory> fromRawValue<PluralCategory>(std::string_view) { return std::nullopt; }
// allCases is empty here, unlike the table-driven version in LocaleServices.cpp.
template <> std::vector<PluralCategory> allCases<PluralCategory>() { return {}; }
PluralCategory pluralCategory(std::int64_t, std::string_view) { return PluralCategory::other; }
bool isRightToLeft(std::string_view) { return false; }
// Integers come out as ASCII decimal digits, and no text is found to contain any query.
std::string integerText(std::int64_t value, std::string_view) { return std::to_string(value); }
std::optional<std::string> decimalText(double, int, std::string_view) { return std::nullopt; }
bool localizedStandardContains(std::string_view, std::string_view, std::string_view) { return false; }
} // namespace platform
