#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>

namespace PrayerCore {

// The failures of the flight feature. The description is fixed English text that doubles as the
// translation key when it is shown. Values compare and hash by case.
class FlightError : public std::exception {
public:
    enum Case { invalidPlan, ambiguousRoute, invalidLocalTime };

    explicit FlightError(Case value) : value_(value) {}

    Case value() const { return value_; }
    std::string errorDescription() const;
    const char* what() const noexcept override;

    bool operator==(const FlightError& other) const { return value_ == other.value_; }
    bool operator==(Case other) const { return value_ == other; }

private:
    Case value_;
};

} // namespace PrayerCore

template <>
struct std::hash<PrayerCore::FlightError> {
    std::size_t operator()(const PrayerCore::FlightError& error) const noexcept
    {
        return std::hash<int>()(static_cast<int>(error.value()));
    }
};
