#include "services/desktop/GeonamesGeocoder.hpp"

#include "platform/tasks/Continuation.hpp"

#include <geonames.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <list>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>
#include <utility>

namespace platform {

namespace {

using Placemarks = std::vector<Placemark>;

std::optional<std::string> nonEmpty(const char* text)
{
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    return std::string(text);
}

Placemark placemarkOfCity(gint index)
{
    GeonamesCity* city = geonames_get_city(index);
    Placemark placemark;
    if (city == nullptr)
        return placemark;
    placemark.name = nonEmpty(geonames_city_get_name(city));
    placemark.locality = placemark.name;
    placemark.administrativeArea = nonEmpty(geonames_city_get_state(city));
    placemark.country = nonEmpty(geonames_city_get_country(city));
    placemark.latitude = geonames_city_get_latitude(city);
    placemark.longitude = geonames_city_get_longitude(city);
    placemark.timeZoneID = nonEmpty(geonames_city_get_timezone(city));
    geonames_city_free(city);
    return placemark;
}

struct CityPoint {
    gint index;
    double latitude;  // radians
    double longitude; // radians
};

constexpr double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The haversine of the central angle: monotonic in the distance, so it ranks without the arcsine.
double haversine(double lat1, double lon1, double lat2, double lon2)
{
    const double dLat = std::sin((lat2 - lat1) / 2.0);
    const double dLon = std::sin((lon2 - lon1) / 2.0);
    return dLat * dLat + std::cos(lat1) * std::cos(lat2) * dLon * dLon;
}

GeocodingError cancelledError()
{
    return GeocodingError(GeocodingError::Code::cancelled, "The lookup was cancelled.");
}

} // namespace

// One thread that runs the lookups in turn. Only this thread calls into libgeonames.
class GeonamesGeocoder::Worker {
public:
    struct Lookup {
        std::function<Placemarks(GCancellable*)> run;
        Continuation<Placemarks> answer;
        GCancellable* cancellable = g_cancellable_new();

        Lookup(std::function<Placemarks(GCancellable*)> r, Continuation<Placemarks> a)
            : run(std::move(r)), answer(std::move(a))
        {
        }
        Lookup(const Lookup&) = delete;
        Lookup& operator=(const Lookup&) = delete;
        ~Lookup() { g_object_unref(cancellable); }
    };

    Worker() : thread_([this] { loop(); }) {}

    ~Worker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cancelAll();
        wake_.notify_all();
        thread_.join();
    }

    void submit(std::function<Placemarks(GCancellable*)> run, Continuation<Placemarks> answer)
    {
        {
            std::lock_guard lock(mutex_);
            lookups_.push_back(std::make_shared<Lookup>(std::move(run), std::move(answer)));
        }
        wake_.notify_one();
    }

    // Answers every queued and running lookup at once; the running one stops at its next check.
    void cancelAll()
    {
        std::lock_guard lock(mutex_);
        for (auto& lookup : lookups_) {
            g_cancellable_cancel(lookup->cancellable);
            lookup->answer.resumeThrowing(cancelledError());
        }
        // Queued lookups are answered; only the running one needs the thread to finish it.
        std::erase_if(lookups_, [this](const auto& lookup) { return lookup != running_; });
    }

    // Ranks every city by distance; the table is built on first use, on this thread.
    Placemarks nearest(double latitude, double longitude, GCancellable* cancellable)
    {
        if (cities_.empty()) {
            const gint count = geonames_get_n_cities();
            cities_.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
            for (gint i = 0; i < count; ++i) {
                GeonamesCity* city = geonames_get_city(i);
                if (city == nullptr)
                    continue;
                cities_.push_back({i, radians(geonames_city_get_latitude(city)),
                                   radians(geonames_city_get_longitude(city))});
                geonames_city_free(city);
            }
        }
        if (g_cancellable_is_cancelled(cancellable))
            throw cancelledError();
        const double lat = radians(latitude);
        const double lon = radians(longitude);
        const CityPoint* best = nullptr;
        double bestValue = std::numeric_limits<double>::infinity();
        for (const CityPoint& city : cities_) {
            const double value = haversine(lat, lon, city.latitude, city.longitude);
            if (value < bestValue) {
                bestValue = value;
                best = &city;
            }
        }
        if (best == nullptr)
            return {};
        return {placemarkOfCity(best->index)};
    }

private:
    void loop()
    {
        for (;;) {
            std::shared_ptr<Lookup> lookup;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !lookups_.empty(); });
                if (lookups_.empty())
                    return;
                lookup = lookups_.front();
                running_ = lookup;
            }
            try {
                Placemarks result = lookup->run(lookup->cancellable);
                if (g_cancellable_is_cancelled(lookup->cancellable))
                    lookup->answer.resumeThrowing(cancelledError());
                else
                    lookup->answer.resume(std::move(result));
            } catch (...) {
                lookup->answer.resumeThrowing(std::current_exception());
            }
            std::lock_guard lock(mutex_);
            running_.reset();
            std::erase(lookups_, lookup);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Lookup>> lookups_; // the running one stays at the front until it ends
    std::shared_ptr<Lookup> running_;
    bool stopping_ = false;
    std::vector<CityPoint> cities_; // worker thread only
    std::thread thread_;
};

GeonamesGeocoder::GeonamesGeocoder() : worker_(std::make_unique<Worker>()) {}

GeonamesGeocoder::~GeonamesGeocoder() = default;

Task<std::vector<Placemark>> GeonamesGeocoder::reverseGeocodeLocation(Location location)
{
    const double latitude = location.latitude;
    const double longitude = location.longitude;
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0
        || std::fabs(longitude) > 180.0)
        throw GeocodingError(GeocodingError::Code::failed, "The location has no valid coordinate.");
    Worker* worker = worker_.get();
    auto start = [&](Continuation<Placemarks> answer) {
        worker->submit([worker, latitude, longitude](GCancellable* cancellable) {
            return worker->nearest(latitude, longitude, cancellable);
        },
                       std::move(answer));
    };
    co_return co_await withContinuation<Placemarks>(start);
}

Task<std::vector<Placemark>> GeonamesGeocoder::geocodeAddressString(std::string query)
{
    // libgeonames reads the text as a C string of UTF-8.
    if (!g_utf8_validate(query.data(), static_cast<gssize>(query.size()), nullptr))
        throw GeocodingError(GeocodingError::Code::failed, "The search text is not valid text.");
    Worker* worker = worker_.get();
    auto start = [&](Continuation<Placemarks> answer) {
        worker->submit([query](GCancellable* cancellable) {
            guint length = 0;
            GError* error = nullptr;
            gint* indices = geonames_query_cities_sync(query.c_str(), GEONAMES_QUERY_DEFAULT, &length,
                                                        cancellable, &error);
            if (indices == nullptr) {
                const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                const std::string message = error != nullptr ? error->message : "The city search failed.";
                g_clear_error(&error);
                if (cancelled)
                    throw cancelledError();
                throw GeocodingError(GeocodingError::Code::failed, message);
            }
            g_clear_error(&error);
            Placemarks placemarks;
            placemarks.reserve(length);
            for (guint i = 0; i < length && !g_cancellable_is_cancelled(cancellable); ++i)
                placemarks.push_back(placemarkOfCity(indices[i]));
            g_free(indices);
            return placemarks;
        },
                       std::move(answer));
    };
    co_return co_await withContinuation<Placemarks>(start);
}

void GeonamesGeocoder::cancelGeocode()
{
    worker_->cancelAll();
}

} // namespace platform
