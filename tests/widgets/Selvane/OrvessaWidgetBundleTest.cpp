// The widget bundle: its two widgets in order, their kinds, families and gallery texts.

#include "widgets/Selvane/OrvessaWidgetBundle.hpp"

#include "tests/widgets/WidgetTestSupport.hpp"

#include <gtest/gtest.h>

using namespace PrayerCore;
using namespace Selvane;
using namespace widget_test;
using WidgetKit::WidgetFamily;

// The bundle is built over a source with no stored record, so this checks the bundle's fixed
// structure. The kinds tell the schedule widget at index 0 from the flight widget at index 1. The
// family vectors are compared in order, so each widget must list small before medium.
TEST(OrvessaWidgetBundleTest, TwoWidgetsInOrderWithSmallBeforeMedium)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const auto widgets = OrvessaWidgetBundle(source(now, std::nullopt)).body();
    ASSERT_EQ(widgets.size(), 2u);
    EXPECT_EQ(widgets[0]->kind(), "Orvessa.Schedule");
    EXPECT_EQ(widgets[1]->kind(), "Orvessa.Flight");
    for (const auto& widget : widgets) {
        EXPECT_EQ(widget->supportedFamilies(), std::vector<WidgetFamily>({WidgetFamily::systemSmall, WidgetFamily::systemMedium}));
    }
}

// Each case pairs a stored record, or none, with the two expected names and descriptions, indexed
// like the bundle's widgets. Having no record gives the English texts.
TEST(OrvessaWidgetBundleTest, GalleryTextsFollowTheRecordsLanguage)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const struct {
        std::optional<WidgetContext> stored;
        const char* names[2];
        const char* descriptions[2];
    } cases[] = {
        {std::nullopt,
         {"Orvessa · Prayer Times", "Orvessa · Flight Planner"},
         {"Next prayer, today’s schedule, and the Hijri date for your active location.",
          "Your active flight, departure countdown, prayer times and estimated Qibla."}},
        {record(std::nullopt, AppLanguage::indonesian()),
         {"Orvessa · Waktu Salat", "Orvessa · Perencana Penerbangan"},
         {"Salat berikutnya, jadwal hari ini, dan tanggal Hijriah untuk lokasi aktif Anda.",
          "Penerbangan aktif Anda, hitung mundur keberangkatan, waktu salat, dan perkiraan arah kiblat."}},
    };
    for (const auto& c : cases) {
        const auto widgets = OrvessaWidgetBundle(source(now, c.stored)).body();
        // Index 0 is the schedule widget and index 1 the flight widget, the order the first test
        // fixes.
        for (int index = 0; index < 2; ++index) {
            EXPECT_EQ(widgets[index]->displayName(), c.names[index]);
            EXPECT_EQ(widgets[index]->description(), c.descriptions[index]);
        }
    }
}

TEST(OrvessaWidgetBundleTest, ConfigurationsHandEntriesToTheirOwnViews)
{
    // Views are QWidgets, so application() from the test support runs before any is made.
    application();
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const auto widgets = OrvessaWidgetBundle(source(now, record())).body();
    const char* names[] = {"PrayerWidgetView", "FlightPlannerWidgetView"};
    for (int index = 0; index < 2; ++index) {
        const auto context = WidgetKit::TimelineProviderContext::forFamily(WidgetFamily::systemSmall);
        int calls = 0;
        // The callback must run before getTimeline returns; calls is checked right after the call,
        // so a deferred or repeated delivery fails the test.
        widgets[index]->getTimeline(context, [&](WidgetKit::AnyTimeline timeline) {
            ++calls;
            ASSERT_FALSE(timeline.entries.empty());
            EXPECT_EQ(timeline.entries.front().date, now);
            // With no parent, the unique_ptr owns the view and deletes it at the end of the
            // callback.
            std::unique_ptr<QWidget> view(widgets[index]->makeView(timeline.entries.front(),
                                                                   environment(WidgetFamily::systemSmall, now), nullptr));
            // The object name tells which view class each widget's configuration built for the
            // entry.
            EXPECT_EQ(view->objectName(), names[index]);
        });
        EXPECT_EQ(calls, 1);
    }
}
