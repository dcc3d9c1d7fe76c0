// The two timeline providers: placeholders, snapshots with their preview rules, and the shared timeline.

#include "widgets/Selvane/FlightPlannerProvider.hpp"
#include "widgets/Selvane/PrayerProvider.hpp"

#include "PrayerCore/Sharing/WidgetTimeline.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"

#include <gtest/gtest.h>

using namespace PrayerCore;
using namespace Selvane;
using namespace widget_test;
using WidgetKit::TimelineProviderContext;
using WidgetKit::WidgetFamily;

namespace {

// A fixed instant in Jakarta, before the departure of the test support's sample flight.
const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 6, 30);

// A small-family provider context, with the preview flag as given.
TimelineProviderContext context(bool preview)
{
    return TimelineProviderContext::forFamily(WidgetFamily::systemSmall, preview);
}

// Runs getSnapshot and requires the completion to have been called exactly once before it returns.
// The delivered entry is the result.
template <typename Provider>
PrayerEntry snapshot(const Provider& provider, bool preview)
{
    int calls = 0;
    PrayerEntry result;
    provider.getSnapshot(context(preview), [&](PrayerEntry entry) {
        ++calls;
        result = std::move(entry);
    });
    EXPECT_EQ(calls, 1);
    return result;
}

// Runs getTimeline for a placed, non-preview widget, with the same single-call check as the
// snapshot helper.
template <typename Provider>
WidgetKit::Timeline<PrayerEntry> timeline(const Provider& provider)
{
    int calls = 0;
    WidgetKit::Timeline<PrayerEntry> result;
    provider.getTimeline(context(false), [&](WidgetKit::Timeline<PrayerEntry> t) {
        ++calls;
        result = std::move(t);
    });
    EXPECT_EQ(calls, 1);
    return result;
}

// The Jakarta sample has a manual place named like Place::jakarta(), no flight, and both a
// schedule and a next prayer. The manual place tells it apart from the default record, whose
// location is automatic.
bool isJakartaSample(const PrayerEntry& entry)
{
    return entry.context && entry.context->place.name == Place::jakarta().name && !entry.context->flight &&
           !entry.context->preferences.automaticLocation && entry.schedule && entry.next;
}

// The flight sample is the CGK → JED route, departing 3600 s before the entry's instant and
// arriving 32400 s after it. The entry is therefore airborne, with no schedule and no error.
bool isFlightSample(const PrayerEntry& entry)
{
    return entry.context && entry.context->flight && entry.context->flight->plan.routeName() == "CGK → JED" &&
           entry.context->flight->plan.departure == entry.date - 3600 &&
           entry.context->flight->plan.arrival == entry.date + 32400 && !entry.schedule && !entry.error;
}

} // namespace

// Both providers act alike without a record: a single empty entry at now, with the reload set 900
// s later.
TEST(ProviderTest, TimelineWithoutRecordIsOneEmptyEntryReloadedAfterFifteenMinutes)
{
    for (const bool flightProvider : {false, true}) {
        SCOPED_TRACE(flightProvider ? "flight provider" : "prayer provider");
        const auto result = flightProvider ? timeline(FlightPlannerProvider(source(now, std::nullopt)))
                                           : timeline(PrayerProvider(source(now, std::nullopt)));
        ASSERT_EQ(result.entries.size(), 1u);
        const PrayerEntry& entry = result.entries.front();
        EXPECT_EQ(entry.date, now);
        EXPECT_FALSE(entry.context || entry.schedule || entry.next || entry.error);
        EXPECT_EQ(result.policy.date, now + 900);
    }
}

// With a record, each provider's entries fall exactly on the instants WidgetTimeline::dates gives.
// Each entry matches what PrayerEntry::make builds for that instant, and the reload is set 21600 s
// after now, the same with or without a flight.
TEST(ProviderTest, TimelineWithRecordHasOneEntryPerChangeInstantAndReloadsAfterSixHours)
{
    const struct {
        const char* name;
        std::optional<FlightEstimate> flight;
    } cases[] = {{"no flight", std::nullopt}, {"flight departing at 08:00", widget_test::flight()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WidgetContext stored = record(c.flight);
        const auto expectedDates = WidgetTimeline::dates(now, stored.place, stored.preferences, stored.flight);
        for (const bool flightProvider : {false, true}) {
            const auto result = flightProvider ? timeline(FlightPlannerProvider(source(now, stored)))
                                               : timeline(PrayerProvider(source(now, stored)));
            ASSERT_EQ(result.entries.size(), expectedDates.size());
            for (std::size_t index = 0; index < expectedDates.size(); ++index) {
                const PrayerEntry& entry = result.entries[index];
                EXPECT_EQ(entry.date, expectedDates[index]);
                const PrayerEntry expected = PrayerEntry::make(expectedDates[index], stored);
                EXPECT_EQ(entry.schedule.has_value(), expected.schedule.has_value());
                EXPECT_EQ(entry.next, expected.next);
            }
            EXPECT_EQ(result.policy.date, now + 21600);
        }
    }
}

TEST(ProviderTest, SnapshotsFollowThePreviewRules)
{
    const WidgetContext withoutFlight = record();
    // This flight departs 600 s before now, so the record holds a flight that is already under
    // way.
    const WidgetContext withFlight = record(widget_test::flight(now - 600));

    // No record: the gallery gets the samples, a placed widget the empty entry.
    EXPECT_TRUE(isJakartaSample(snapshot(PrayerProvider(source(now, std::nullopt)), true)));
    // A placed widget with no record gets the empty entry, not a sample.
    EXPECT_FALSE(snapshot(PrayerProvider(source(now, std::nullopt)), false).context);
    EXPECT_TRUE(isFlightSample(snapshot(FlightPlannerProvider(source(now, std::nullopt)), true)));
    EXPECT_FALSE(snapshot(FlightPlannerProvider(source(now, std::nullopt)), false).context);

    // A record without a flight: the prayer widget's preview shows the real record, the flight widget's
    // preview the sample flight.
    const PrayerEntry prayerPreview = snapshot(PrayerProvider(source(now, withoutFlight)), true);
    ASSERT_TRUE(prayerPreview.context);
    EXPECT_EQ(prayerPreview.context->place, jakarta());
    // Automatic location marks this as the real record and not the Jakarta sample, whose location
    // is manual.
    EXPECT_TRUE(prayerPreview.context->preferences.automaticLocation);
    // The flight widget shows the sample whenever the record has no flight.
    EXPECT_TRUE(isFlightSample(snapshot(FlightPlannerProvider(source(now, withoutFlight)), true)));

    // A record with a flight is shown as it is.
    const PrayerEntry flightPreview = snapshot(FlightPlannerProvider(source(now, withFlight)), true);
    ASSERT_TRUE(flightPreview.context && flightPreview.context->flight);
    // A record with a flight is previewed with that same plan, matched by id.
    EXPECT_EQ(flightPreview.context->flight->plan.id, withFlight.flight->plan.id);
}

// The gallery shows the flight sample beside the prayer widget's real record: both speak the record's
// language, and the sample is otherwise the same flight.
TEST(ProviderTest, TheFlightPreviewSpeaksTheRecordsLanguage)
{
    const struct {
        std::optional<WidgetContext> stored;
        AppLanguage language;
    } cases[] = {{std::nullopt, AppLanguage::english()},
                 {record(std::nullopt, AppLanguage::english()), AppLanguage::english()},
                 {record(std::nullopt, AppLanguage::indonesian()), AppLanguage::indonesian()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.rawValue() + (c.stored ? " record" : " no record"));
        const PrayerEntry preview = snapshot(FlightPlannerProvider(source(now, c.stored)), true);
        EXPECT_TRUE(isFlightSample(preview));
        ASSERT_TRUE(preview.context);
        EXPECT_EQ(preview.context->preferences.language, c.language);
        // With or without a record, the flight preview's context has automatic location and the
        // record's language, which is English when there is no record.
        EXPECT_TRUE(preview.context->preferences.automaticLocation);
    }
}

TEST(ProviderTest, PlaceholdersAreTheSamples)
{
    // Placeholders are the samples even when a record exists; the record is not read.
    EXPECT_TRUE(isJakartaSample(PrayerProvider(source(now, record())).placeholder(context(false))));
    EXPECT_TRUE(isFlightSample(FlightPlannerProvider(source(now, record())).placeholder(context(false))));
}
