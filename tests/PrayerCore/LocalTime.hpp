#pragma once

#include "PrayerCore/Records/Place.hpp"
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Records/UUID.hpp"

#include <cstdint>
#include <string>
#include <utility>

// Places and wall-clock instants for the engine-level tests, read through the same local calendar the
// engine uses.
namespace core_test {

inline PrayerCore::Place makePlace(std::string name, double latitude, double longitude, std::string zone)
{
    return PrayerCore::Place {PrayerCore::UUID::random(), std::move(name), latitude, longitude, std::move(zone)};
}

// The instant of a wall time in the place's zone.
inline Heliq::Date local(const PrayerCore::Place& place, std::int64_t year, std::int64_t month, std::int64_t day,
                         std::int64_t hour = 0, std::int64_t minute = 0, std::int64_t second = 0)
{
    return PrayerCore::PrayerEngine::calendar(place).date({year, month, day, hour, minute, second}).value();
}

// The place's calendar fields of an instant.
inline Heliq::DateComponents localFields(const PrayerCore::Place& place, Heliq::Date instant)
{
    return PrayerCore::PrayerEngine::calendar(place).components(instant).value();
}

} // namespace core_test
