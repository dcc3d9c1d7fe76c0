// The refresh cycle: schedule, next prayer, widget record and reminders for the place in use; the tick
// that decides when they are due again; system changes; flight mode.
#include "app/state/AppStore.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Localization/ErrorText.hpp"
#include "PrayerCore/Records/LocationRefresh.hpp"
#include "PrayerCore/Reminders/ReminderPlanner.hpp"
#include "PrayerCore/Sharing/SharedData.hpp"
#include "platform/storage/BackgroundWriter.hpp"

#include <exception>

namespace Orvessa {

using namespace PrayerCore;

std::optional<FlightPhase> AppStore::flightPhase() const
{
    const auto flight = activeFlight();
    if (!flight) {
        return std::nullopt;
    }
    if (now_ < flight->plan.departure) {
        return FlightPhase::beforeDeparture;
    }
    if (now_ < flight->plan.arrival) {
        return FlightPhase::airborne;
    }
    return FlightPhase::arrived;
}

std::optional<WidgetContext> AppStore::widgetRecord(const Place& placeInUse) const
{
    const auto flight = activeFlight();
    std::optional<Place> place = selectedPlace();
    if (!place && flight) {
        // The widgets fall back to the departure airport even after landing; they switch to the arrival
        // airport themselves from the flight they are given.
        place = flight->plan.departureAirport.place();
    }
    if (!place) {
        place = placeInUse;
    }
    return WidgetContext {*place, preferences_, locationUpdatedAt_.value_or(now_), flight};
}

void AppStore::refresh()
{
    publish(now_, services_.clock.now());
    lastFlightPhase_ = flightPhase();

    const std::optional<Place> place = effectivePlace();
    if (!place) {
        publish(schedule_, std::nullopt);
        publish(next_, std::nullopt);
        publishWidget(std::nullopt);
        scheduleReminders({});
        return;
    }

    const bool airborne = inFlightEstimate().has_value();
    const AppPreferences calculation = effectivePreferences();
    try {
        if (airborne) {
            publish(schedule_, std::nullopt);
        } else {
            publish(schedule_, PrayerEngine::schedule(now_, *place, calculation));
        }
        if (airborne) {
            publish(next_, std::nullopt);
        } else {
            publish(next_, PrayerEngine::nextPrayer(now_, *place, calculation));
        }
    } catch (const std::exception& failure) {
        failRefresh(failure.what());
        return;
    }

    lastScheduledDay_ = schedule_ ? std::optional<Heliq::Date>(schedule_->day) : std::nullopt;
    publishWidget(widgetRecord(*place));

    std::vector<PrayerReminder> reminders;
    try {
        reminders = ReminderPlanner::reminders(now_, selectedPlace().value_or(*place), preferences_, activeFlight());
    } catch (const std::exception& failure) {
        failRefresh(failure.what());
        return;
    }
    scheduleReminders(std::move(reminders));
}

void AppStore::failRefresh(const std::string& description)
{
    publish(schedule_, std::nullopt);
    publish(next_, std::nullopt);
    tell(description);
    publishWidget(std::nullopt);
    scheduleReminders({});
}

void AppStore::tick()
{
    publish(now_, services_.clock.now());

    if (flightPhase() != lastFlightPhase_) {
        refresh();
    }

    const std::optional<Place> place = effectivePlace();
    if (place && !inFlightEstimate()) {
        const std::optional<Heliq::Date> today = PrayerEngine::calendar(*place).startOfDay(now_);
        if (!lastScheduledDay_ || !today || *lastScheduledDay_ != *today) {
            refresh();
        } else if (next_ && next_->date <= now_) {
            refresh();
        }
    }

    if (preferences_.automaticLocation && authorizedAlways()
        && LocationRefresh::isDue(now_, locationUpdatedAt_, lastLocationAttempt_, locationBusy_)) {
        requestLocation();
    }
}

void AppStore::handleSystemChange()
{
    if (systemPlace_) {
        Place place = *systemPlace_;
        place.timeZoneID = services_.currentTimeZoneIdentifier();
        publish(systemPlace_, std::move(place));
    }
    refresh();
    if (preferences_.automaticLocation && authorizedAlways()) {
        requestLocation();
    }
}

void AppStore::saveFlight(const FlightPlan& plan, bool active)
{
    if (flightLoadFailed_) {
        return;
    }
    FlightEstimate estimate;
    try {
        estimate = FlightPrayerEngine::estimate(plan);
    } catch (const std::exception& failure) {
        tell(failure.what());
        return;
    }
    SavedFlight record {plan, active};
    // On failure the stored and the shown flight stay as they were, in agreement. (A record written in
    // the background fails later: then the alert says so and the store goes back to the stored flight.)
    if (storeRecord(SharedData::flightKey, [&record] { return record.toJSON(); }, &AppStore::flightValueReads,
                    &AppStore::storedFlightUnreadable, "The flight was not saved. {error}")
        != StoreOutcome::stored) {
        return;
    }
    publish(savedFlight_, std::move(record));
    publish(flightEstimate_, std::move(estimate));
    refresh();
}

void AppStore::removeFlight()
{
    try {
        if (services_.storage.standard) {
            // Nothing can be taken out of a file that cannot be read; resetting the settings sets it aside.
            if (services_.storage.standard->lookup(SharedData::flightKey).status
                == platform::UserDefaults::LookupStatus::unreadable) {
                settingsFileUnreadable();
                return;
            }
            // The user's word to let the flight go; one that does not read is kept with a copy of the file.
            services_.storage.standard->remove(SharedData::flightKey, &AppStore::flightValueReads);
        }
    } catch (const std::exception& failure) {
        // The flight stays stored, so it stays on screen too.
        tell(translated("The flight was not removed. {error}",
                                   {{"error", errorText(failure, preferences_.language)}}));
        return;
    }
    publish(savedFlight_, std::nullopt);
    publish(flightEstimate_, std::nullopt);
    publish(flightLoadFailed_, false);
    refresh();
}

void AppStore::publishWidget(const std::optional<WidgetContext>& context)
{
    std::optional<platform::UserDefaults> store;
    if (services_.storage.groupDefaults) {
        store = services_.storage.groupDefaults();
    }
    publish(widgetAvailable_, store.has_value());
    if (!store) {
        return;
    }
    try {
        SharedData::writeWidget(context, store);
    } catch (const std::exception& failure) {
        tell(translated("Could not update widgets: {error}", {{"error", errorText(failure, preferences_.language)}}));
        return;
    }
    if (platform::BackgroundWriter* writer = store->writer()) {
        // The widgets read the record when told to reload: not before it is on the disk.
        const std::weak_ptr<AppStore*> weak = alive_;
        writer->afterWrites([weak] {
            if (auto alive = weak.lock()) {
                (*alive)->services_.widgetCenter.reloadAllTimelines();
            }
        });
        return;
    }
    services_.widgetCenter.reloadAllTimelines();
}

} // namespace Orvessa
