#pragma once

namespace Heliq {

// An angle in degrees. Trigonometric functions take radians, so every use converts through
// radians() and every result comes back through fromRadians().
struct Angle {
    double degrees = 0.0;

    constexpr Angle() = default;
    constexpr Angle(double value) : degrees(value) {}

    static constexpr double pi = 3.141592653589793;

    constexpr double radians() const { return degrees * pi / 180; }
    static constexpr Angle fromRadians(double radians) { return Angle(radians * 180 / pi); }

    bool operator==(const Angle&) const = default;
};

} // namespace Heliq
