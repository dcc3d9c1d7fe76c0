/*
 * Runs gazetteer lookups on one background worker thread and hands each answer back through a
 * continuation that the awaiting coroutine is suspended on. submit adds a shared Lookup to a
 * queue. loop takes the front one, marks it running_ and runs it outside the mutex, then answers
 * it unless it was cancelled, and removes it. cancelAll answers every queued lookup with a
 * cancellation and drops all of them except the running one. The Gazetteer is opened lazily, and
 * only on the worker thread.
 */
#include "services/desktop/GazetteerGeocoder.hpp"

#include "services/desktop/Gazetteer.hpp"

#include "platform/tasks/Continuation.hpp"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace platform {

namespace {

using Placemarks = std::vector<Placemark>;

// Shared by cancelAll for every lookup it ends, whether queued or running.
GeocodingError cancelledError()
{
    return GeocodingError(GeocodingError::Code::cancelled, "The lookup was cancelled.");
}

} // namespace

// One thread that runs the lookups in turn. Only this thread reads the gazetteer.
class GazetteerGeocoder::Worker {
public:
    struct Lookup {
        std::function<Placemarks(const Gazetteer&)> run;
        Continuation<Placemarks> answer;
        // Set by cancelAll under the mutex; loop checks it under the same mutex, so a continuation
        // already answered with a cancellation is never resumed again.
        std::atomic<bool> cancelled = false;

        Lookup(std::function<Placemarks(const Gazetteer&)> r, Continuation<Placemarks> a)
            : run(std::move(r)), answer(std::move(a))
        {
        }
    };

    // thread_ is declared last, so every other member is constructed before loop() starts on the
    // new thread.
    explicit Worker(std::filesystem::path file) : file_(std::move(file)), thread_([this] { loop(); }) {}

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    ~Worker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Cancelling before join leaves at most the running lookup queued. loop erases it when it
        // ends, finds stopping_ with an empty queue, and returns.
        cancelAll();
        wake_.notify_all();
        thread_.join();
    }

    void submit(std::function<Placemarks(const Gazetteer&)> run, Continuation<Placemarks> answer)
    {
        {
            std::lock_guard lock(mutex_);
            // Shared ownership lets loop keep its own reference while it runs the lookup outside
            // the lock.
            lookups_.push_back(std::make_shared<Lookup>(std::move(run), std::move(answer)));
        }
        wake_.notify_one();
    }

    // Answers every queued and running lookup at once; the running one's own answer is dropped.
    void cancelAll()
    {
        std::lock_guard lock(mutex_);
        for (auto& lookup : lookups_) {
            lookup->cancelled = true;
            lookup->answer.resumeThrowing(cancelledError());
        }
        // Queued lookups are answered; only the running one needs the thread to finish it.
        std::erase_if(lookups_, [this](const auto& lookup) { return lookup != running_; });
    }

private:
    // The gazetteer, read at the first lookup. A file that could not be read stays unread: every lookup
    // then fails with the same reason.
    const Gazetteer& gazetteer()
    {
        if (!gazetteer_ && !loadError_) {
            try {
                gazetteer_ = std::make_unique<Gazetteer>(file_);
            } catch (const GazetteerError& error) {
                loadError_ = error.what();
            }
        }
        if (!gazetteer_) {
            throw GeocodingError(GeocodingError::Code::failed, *loadError_);
        }
        return *gazetteer_;
    }

    void loop()
    {
        for (;;) {
            std::shared_ptr<Lookup> lookup;
            {
                std::unique_lock lock(mutex_);
                // stopping_ only wakes the thread; it exits solely once the queue is empty, so
                // anything still queued would run first.
                wake_.wait(lock, [this] { return stopping_ || !lookups_.empty(); });
                if (lookups_.empty()) {
                    return;
                }
                lookup = lookups_.front();
                running_ = lookup;
            }
            std::optional<Placemarks> result;
            std::exception_ptr failure;
            try {
                // Runs without the mutex so submit and cancelAll are not held up by a long search.
                // A GeocodingError from gazetteer() passes through the catch-all unchanged.
                result = lookup->run(gazetteer());
            } catch (const GazetteerError& error) {
                failure = std::make_exception_ptr(GeocodingError(GeocodingError::Code::failed, error.what()));
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            // A cancelled lookup has been answered already; the continuation takes only one answer.
            if (!lookup->cancelled) {
                if (failure) {
                    lookup->answer.resumeThrowing(failure);
                } else {
                    lookup->answer.resume(std::move(*result));
                }
            }
            running_.reset();
            // Erased by value; the entry is the one at the front, since cancelAll never removes
            // running_.
            std::erase(lookups_, lookup);
        }
    }

    std::filesystem::path file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Lookup>> lookups_; // the running one stays at the front until it ends
    std::shared_ptr<Lookup> running_;
    bool stopping_ = false;
    std::unique_ptr<Gazetteer> gazetteer_;  // worker thread only
    std::optional<std::string> loadError_; // worker thread only
    std::thread thread_;
};

GazetteerGeocoder::GazetteerGeocoder(std::filesystem::path file) : worker_(std::make_unique<Worker>(std::move(file))) {}

GazetteerGeocoder::~GazetteerGeocoder() = default;

std::filesystem::path GazetteerGeocoder::bundledFile(const std::filesystem::path& bundleFolder)
{
    return bundleFolder / "Resources" / "Gazetteer.bin";
}

Task<std::vector<Placemark>> GazetteerGeocoder::reverseGeocodeLocation(Location location)
{
    const double latitude = location.latitude;
    const double longitude = location.longitude;
    // Rejected before anything is queued: for example, latitude 90.0 and longitude -180.0 pass,
    // while 90.5, 180.1 or NaN fail.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0
        || std::fabs(longitude) > 180.0)
        throw GeocodingError(GeocodingError::Code::failed, "The location has no valid coordinate.");
    Worker* worker = worker_.get();
    auto start = [&](Continuation<Placemarks> answer) {
        // The coordinate is copied into the lookup because it runs later on the worker thread.
        worker->submit([latitude, longitude](const Gazetteer& gazetteer) {
            Placemarks placemarks;
            if (auto nearest = gazetteer.nearest(latitude, longitude)) {
                placemarks.push_back(std::move(*nearest));
            }
            return placemarks;
        },
                       std::move(answer));
    };
    co_return co_await withContinuation<Placemarks>(start);
}

Task<std::vector<Placemark>> GazetteerGeocoder::geocodeAddressString(std::string query, std::string locale)
{
    Worker* worker = worker_.get();
    auto start = [&](Continuation<Placemarks> answer) {
        // query and locale are moved into the lookup so the worker thread owns its own strings.
        worker->submit([query = std::move(query), locale = std::move(locale)](const Gazetteer& gazetteer) {
            return gazetteer.search(query, locale);
        },
                       std::move(answer));
    };
    co_return co_await withContinuation<Placemarks>(start);
}

void GazetteerGeocoder::cancelGeocode()
{
    // Every pending lookup ends with Code::cancelled; whatever the running one later returns is
    // discarded.
    worker_->cancelAll();
}

} // namespace platform
