#pragma once

#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Sharing/WidgetContext.hpp"
#include "services/interfaces/Clock.hpp"
#include "widgets/widgetkit/WidgetEnvironment.hpp"
#include "tests/PrayerCore/LocalTime.hpp"
#include "widgets/Selvane/WidgetDataSource.hpp"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Showing a window makes Qt's font setup hand fontconfig a pattern that fontconfig keeps until a clean-up
// nobody calls at exit; the leak checker of the sanitizer build would report those few bytes. Only
// fontconfig's own allocations are excused. Weak, so that any number of translation units may include this.
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Fixtures shared by the widget extension's and the host's tests: an offscreen application, a clock the
// test sets, and records with and without a flight.
namespace widget_test {

// The one application of the test process, offscreen (the suite runs without a display).
inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "widget-test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *instance;
}

class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(Heliq::Date now) : current(now) {}
    Heliq::Date now() const override { return current; }
    Heliq::Date current;
};

inline WidgetKit::WidgetEnvironment environment(WidgetKit::WidgetFamily family, Heliq::Date now)
{
    return {family, std::make_shared<FakeClock>(now)};
}

inline const PrayerCore::Place& jakarta()
{
    static const PrayerCore::Place place {PrayerCore::UUID::random(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};
    return place;
}

inline PrayerCore::FlightAirport cgk()
{
    return {"CGK", "Soekarno-Hatta International Airport", "Jakarta", "Indonesia", -6.12557, 106.6559, "Asia/Jakarta"};
}

inline PrayerCore::FlightAirport jed()
{
    return {"JED", "King Abdulaziz International Airport", "Jeddah", "Saudi Arabia", 21.679564, 39.156536,
            "Asia/Riyadh"};
}

// CGK on 2025-03-10 at 08:00 Jakarta time to JED, 9 h 30 min, Umm al-Qura on board.
inline PrayerCore::FlightEstimate flight(Heliq::Date departure = core_test::local(jakarta(), 2025, 3, 10, 8),
                                         double duration = 9.5 * 3600)
{
    PrayerCore::FlightPlan plan;
    plan.id = *PrayerCore::UUID::fromString("0F8E1D2C-3B4A-4596-8877-665544332211");
    plan.departureAirport = cgk();
    plan.arrivalAirport = jed();
    plan.departure = departure;
    plan.arrival = departure + duration;
    plan.profile = PrayerCore::CalculationProfile::ummAlQura;
    return PrayerCore::FlightPrayerEngine::estimate(plan);
}

inline PrayerCore::WidgetContext record(std::optional<PrayerCore::FlightEstimate> flight = std::nullopt,
                                        PrayerCore::AppLanguage language = PrayerCore::AppLanguage::english())
{
    PrayerCore::AppPreferences preferences;
    preferences.language = std::move(language);
    return {jakarta(), preferences, core_test::local(jakarta(), 2025, 3, 10, 6), std::move(flight)};
}

inline Selvane::WidgetDataSource source(Heliq::Date now, std::optional<PrayerCore::WidgetContext> stored)
{
    return {[now] { return now; }, [stored] { return stored; }};
}

// The text of the descendant with the object name; fails the test when there is none.
inline QString textOf(const QWidget* root, const QString& objectName)
{
    const auto* label = root->findChild<QLabel*>(objectName);
    EXPECT_NE(label, nullptr) << "no text named " << objectName.toStdString();
    return label ? label->text() : QString();
}

inline bool has(const QWidget* root, const QString& objectName)
{
    return root->findChild<QWidget*>(objectName) != nullptr;
}

} // namespace widget_test
