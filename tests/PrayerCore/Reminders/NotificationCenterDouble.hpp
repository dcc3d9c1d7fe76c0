#pragma once

// An in-memory notification center for tests and benchmarks: it keeps the pending requests, replaces a
// request added under a pending identifier, and records every call. It can answer at once or hold each
// asynchronous answer until the test releases it, fail an add, and report any permission state.

#include "PrayerCore/Reminders/NotificationError.hpp"
#include "PrayerCore/Reminders/PrayerNotificationAuthorization.hpp"
#include "PrayerCore/Reminders/PrayerNotificationCenter.hpp"
#include "platform/tasks/Continuation.hpp"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PrayerCoreTesting {

using namespace PrayerCore;

class NotificationCenterDouble : public PrayerNotificationCenter, public PrayerNotificationAuthorization {
public:
    // ---- state and knobs ----

    std::vector<NotificationRequest> pending;

    // Hold every asynchronous answer until answerNext() / answerAll().
    bool answersLate = false;

    // The add with this zero-based number (counted over the double's life) fails with `addError`
    // and changes nothing.
    std::optional<std::size_t> failingAdd;
    std::exception_ptr addError =
        std::make_exception_ptr(NotificationError(NotificationError::notificationUnavailable, "add failed"));

    NotificationAuthorizationStatus status = NotificationAuthorizationStatus::authorized;
    // The answer to a permission request: granted or not, or thrown when `requestError` is set.
    bool grants = true;
    std::exception_ptr requestError;

    // ---- what was asked ----

    std::size_t pendingReads = 0;
    std::vector<std::string> addedIdentifiers;  // every add that went through, in order
    std::size_t addCalls = 0;                  // every add asked for, including failed ones
    std::vector<std::vector<std::string>> removeCalls;
    std::vector<NotificationAuthorizationOptions> requestedOptions;
    std::size_t mostPending = 0;  // the largest number of requests held at any moment

    // ---- late answers ----

    std::size_t heldCount() const { return held_.size(); }

    // Answers the oldest held call; false when none is held.
    bool answerNext()
    {
        if (held_.empty())
            return false;
        auto answer = std::move(held_.front());
        held_.pop_front();
        answer();
        return true;
    }

    void answerAll()
    {
        while (answerNext()) {
        }
    }

    // ---- queries ----

    std::vector<std::string> pendingIdentifiers() const
    {
        std::vector<std::string> result;
        for (const auto& request : pending)
            result.push_back(request.identifier);
        std::sort(result.begin(), result.end());
        return result;
    }

    const NotificationRequest* find(const std::string& identifier) const
    {
        auto it = std::find_if(pending.begin(), pending.end(),
                               [&](const NotificationRequest& r) { return r.identifier == identifier; });
        return it == pending.end() ? nullptr : &*it;
    }

    // ---- PrayerNotificationCenter ----

    platform::Task<std::vector<NotificationRequest>> pendingNotificationRequests() override
    {
        ++pendingReads;
        co_return co_await platform::withContinuation<std::vector<NotificationRequest>>(
            [this](platform::Continuation<std::vector<NotificationRequest>> done) {
                answer([this, done] { done.resume(pending); });
            });
    }

    platform::Task<void> add(NotificationRequest request) override
    {
        const std::size_t number = addCalls++;
        // A named starter rather than a temporary lambda in the co_await expression: g++ 12 mishandles
        // temporaries with non-trivial captures there.
        auto start = [this, number, &request](platform::Continuation<void> done) {
            answer([this, number, request, done] {
                if (failingAdd == number) {
                    done.resumeThrowing(addError);
                    return;
                }
                store(request);
                done.resume();
            });
        };
        co_await platform::withContinuation<void>(start);
    }

    void removePendingNotificationRequests(const std::vector<std::string>& identifiers) override
    {
        removeCalls.push_back(identifiers);
        std::erase_if(pending, [&](const NotificationRequest& r) {
            return std::find(identifiers.begin(), identifiers.end(), r.identifier) != identifiers.end();
        });
    }

    // ---- PrayerNotificationAuthorization ----

    platform::Task<NotificationAuthorizationStatus> currentAuthorizationStatus() override
    {
        co_return co_await platform::withContinuation<NotificationAuthorizationStatus>(
            [this](platform::Continuation<NotificationAuthorizationStatus> done) {
                answer([this, done] { done.resume(status); });
            });
    }

    platform::Task<bool> requestAuthorization(NotificationAuthorizationOptions options) override
    {
        requestedOptions.push_back(options);
        co_return co_await platform::withContinuation<bool>([this](platform::Continuation<bool> done) {
            answer([this, done] {
                if (requestError)
                    done.resumeThrowing(requestError);
                else
                    done.resume(grants);
            });
        });
    }

    // Adds a request directly, as another program (or an earlier run) would have.
    void seed(const std::string& identifier)
    {
        NotificationRequest request;
        request.identifier = identifier;
        request.trigger = TimeIntervalNotificationTrigger{60.0, false};
        pending.push_back(std::move(request));
        mostPending = std::max(mostPending, pending.size());
    }

private:
    void answer(std::function<void()> reply)
    {
        if (answersLate)
            held_.push_back(std::move(reply));
        else
            reply();
    }

    void store(NotificationRequest request)
    {
        addedIdentifiers.push_back(request.identifier);
        auto it = std::find_if(pending.begin(), pending.end(),
                               [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
        if (it != pending.end())
            *it = std::move(request);
        else
            pending.push_back(std::move(request));
        mostPending = std::max(mostPending, pending.size());
    }

    std::deque<std::function<void()>> held_;
};

} // namespace PrayerCoreTesting
