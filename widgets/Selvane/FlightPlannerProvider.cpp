/*
 * Supplies the flight widget's entries. The placeholder, and a preview snapshot when no record or
 * no flight is stored, show a sample flight from Jakarta to Jeddah that is in the air at the
 * current instant. When an airport is missing from the catalog or the estimate throws, they fall
 * back to PrayerProvider's sample entry instead. Every other snapshot and every timeline is built
 * from the record that `source_` reads, at the instant it gives.
 */
#include "widgets/Selvane/FlightPlannerProvider.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"

#include <exception>

namespace Selvane {

PrayerEntry FlightPlannerProvider::sampleFlightEntry(Heliq::Date now, const PrayerCore::AppLanguage& language)
{
    const auto departure = PrayerCore::AirportCatalog::airport("CGK");
    const auto arrival = PrayerCore::AirportCatalog::airport("JED");
    if (!departure || !arrival) {
        return PrayerProvider::sampleEntry(now);
    }
    PrayerCore::FlightPlan plan;
    plan.id = PrayerCore::UUID::random();
    plan.departureAirport = *departure;
    plan.arrivalAirport = *arrival;
    // The flight leaves an hour before `now` and lands nine hours after it, a ten-hour flight with
    // `now` inside it.
    plan.departure = now - 3600;
    plan.arrival = now + 32400;
    plan.profile = PrayerCore::CalculationProfile::kemenag;
    plan.asr = PrayerCore::AsrConvention::standard;
    plan.fajrAngle = 20;
    plan.ishaAngle = 18;
    plan.ramadanIshaExtension = true;
    plan.hijriMethod = PrayerCore::HijriMethod::ummAlQura;
    // If the estimate throws, the entry falls back to the plain sample, with no flight in it.
    try {
        PrayerCore::FlightEstimate estimate = PrayerCore::FlightPrayerEngine::estimate(plan);
        PrayerCore::AppPreferences preferences;
        preferences.language = language;
        PrayerCore::WidgetContext sample {departure->place(), preferences, now, std::move(estimate)};
        return PrayerEntry::make(now, sample);
    } catch (const std::exception&) {
        return PrayerProvider::sampleEntry(now);
    }
}

PrayerEntry FlightPlannerProvider::placeholder(const WidgetKit::TimelineProviderContext&) const
{
    return sampleFlightEntry(source_.now());
}

void FlightPlannerProvider::getSnapshot(const WidgetKit::TimelineProviderContext& context,
                                        const std::function<void(PrayerEntry)>& completion) const
{
    const Heliq::Date now = source_.now();
    const auto record = source_.readRecord();
    // Only previews get the sample; a real snapshot with no flight, or with no record, is still
    // made from what is stored.
    if (context.isPreview && (!record || !record->flight)) {
        // The sample uses the record's language when a record exists, and English when none does.
        completion(sampleFlightEntry(now, record ? record->preferences.language : PrayerCore::AppLanguage::english()));
        return;
    }
    completion(PrayerEntry::make(now, record));
}

// The timeline never uses the sample; it is built from the stored record even when that record is
// empty, and the context is not read.
void FlightPlannerProvider::getTimeline(const WidgetKit::TimelineProviderContext&,
                                        const std::function<void(WidgetKit::Timeline<PrayerEntry>)>& completion) const
{
    const Heliq::Date now = source_.now();
    completion(widgetTimeline(now, source_.readRecord()));
}

} // namespace Selvane
