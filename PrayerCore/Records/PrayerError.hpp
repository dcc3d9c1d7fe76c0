#pragma once

#include <exception>
#include <string>

namespace PrayerCore {

// The core library's error. Its description is fixed English text that doubles as the translation key
// when it is shown.
class PrayerError : public std::exception {
public:
    enum Case { invalidInput, unavailable, invalidSchedule, notificationCapacity };

    explicit PrayerError(Case value) : value_(value) {}

    Case value() const { return value_; }
    std::string errorDescription() const;
    const char* what() const noexcept override;

    bool operator==(const PrayerError& other) const { return value_ == other.value_; }
    bool operator==(Case other) const { return value_ == other; }

private:
    Case value_;
};

} // namespace PrayerCore
