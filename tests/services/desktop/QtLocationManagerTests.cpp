/*
 * Tests the location manager that turns a Qt position source into calls on a delegate. A
 * FakeSource, owned by the manager, answers or fails as each test sets it, possibly from inside
 * requestUpdate. A Recorder delegate logs every call it receives, in order. Each request is
 * answered once, later, on the event loop. Requests made while one is outstanding share a single
 * source request. Fixes become Location values whose accuracy is negative when unusable. An access
 * error reports a failure and then a denied authorization. LocationTest builds a manager around
 * its own source and keeps a raw pointer to that source so the test can steer it.
 */
#include "services/desktop/QtLocationManager.hpp"

#include "QtTestSupport.hpp"

#include <QDateTime>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using platform::Location;
using platform::LocationAuthorizationStatus;
using platform::LocationManager;
using platform::QtLocationManager;

namespace {

// A position source whose answers the test decides; it may answer inside requestUpdate().
class FakeSource final : public QGeoPositionInfoSource {
public:
    // Built without a Qt parent; ownership passes to the manager through unique_ptr.
    FakeSource() : QGeoPositionInfoSource(nullptr) {}

    // When set, requestUpdate emits this fix at once, so the test can check that the manager still
    // answers later.
    std::optional<QGeoPositionInfo> answerAtOnce;
    // When set, requestUpdate emits this error at once, after any fix.
    std::optional<Error> failAtOnce;
    int requests = 0;
    // -1 until the first request; then the timeout the manager passed last.
    int lastTimeout = -1;

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int timeout) override
    {
        // Counts source requests, so the tests can tell whether the manager reused an outstanding
        // one.
        ++requests;
        lastTimeout = timeout;
        if (answerAtOnce)
            emit positionUpdated(*answerAtOnce);
        if (failAtOnce)
            emit errorOccurred(*failAtOnce);
    }
};

struct Recorder final : platform::LocationManagerDelegate {
    std::vector<std::string> calls;
    std::vector<Location> locations;
    int statusAtAuthorizationChange = -1;

    // Records the status as it is during the callback, because it can change right after; see the
    // access-error test.
    void locationManagerDidChangeAuthorization(LocationManager& manager) override
    {
        calls.push_back("authorization");
        statusAtAuthorizationChange = manager.authorizationStatus();
    }
    void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>& fixes) override
    {
        calls.push_back("update");
        // Keeps only the last batch of fixes.
        locations = fixes;
    }
    void locationManagerDidFailWithError(LocationManager&, const std::string&) override { calls.push_back("fail"); }
};

// Accuracy is set only when given, so a fix can lack the HorizontalAccuracy attribute altogether.
QGeoPositionInfo fix(double latitude, double longitude, std::optional<double> accuracy, QDateTime when)
{
    QGeoPositionInfo info(QGeoCoordinate(latitude, longitude), when);
    if (accuracy)
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, *accuracy);
    return info;
}

// 1,750,000,000 seconds after the epoch in UTC; the update test checks that the timestamp keeps
// this value.
const QDateTime someInstant = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);

class LocationTest : public ::testing::Test {
protected:
    LocationTest()
    {
        // The raw pointer is taken before the move and stays valid while manager_ owns the source.
        auto source = std::make_unique<FakeSource>();
        source_ = source.get();
        manager_.emplace(std::move(source));
        manager_->setDelegate(&delegate_);
    }

    FakeSource* source_ = nullptr;
    // Optional, so a test can destroy the manager while the delegate lives on.
    std::optional<QtLocationManager> manager_;
    Recorder delegate_;
};

} // namespace

TEST(QtLocationManager, WithoutASourceLocationServicesAreDisabled)
{
    // A null source: requests must still be answered, with a failure.
    QtLocationManager manager(nullptr);
    Recorder delegate;
    manager.setDelegate(&delegate);
    EXPECT_FALSE(manager.locationServicesEnabled());
    EXPECT_EQ(manager.authorizationStatus(), int(LocationAuthorizationStatus::notDetermined));
    manager.setDesiredAccuracy(1000); // nothing to set, nothing breaks
    manager.requestLocation();
    // Even the failure waits for the event loop.
    EXPECT_TRUE(delegate.calls.empty());
    ASSERT_TRUE(waitUntil([&] { return !delegate.calls.empty(); }));
    // Extra events, to catch a second answer.
    runEventsFor(20);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"fail"});
}

TEST(QtLocationManager, AnUnreachableServiceCountsAsDisabled)
{
    // The second argument makes the service count as unreachable; having a source is then not
    // enough.
    QtLocationManager manager(std::make_unique<FakeSource>(), false);
    EXPECT_FALSE(manager.locationServicesEnabled());
    EXPECT_EQ(manager.authorizationStatus(), int(LocationAuthorizationStatus::notDetermined));
}

TEST_F(LocationTest, AFixAnswersOnceOnTheEventLoopNeverInsideTheRequest)
{
    EXPECT_TRUE(manager_->locationServicesEnabled());
    // With a reachable source, permission counts as granted always.
    EXPECT_EQ(manager_->authorizationStatus(), int(LocationAuthorizationStatus::authorizedAlways));
    source_->answerAtOnce = fix(-6.2, 106.8, 65.9, someInstant);
    manager_->requestLocation();
    EXPECT_TRUE(delegate_.calls.empty());
    // The manager passes its own timeout constant to the source.
    EXPECT_EQ(source_->lastTimeout, QtLocationManager::requestTimeoutMilliseconds);
    ASSERT_TRUE(waitUntil([&] { return !delegate_.calls.empty(); }));
    // A second fix without a request is not an answer.
    emit source_->positionUpdated(fix(1, 2, 10, someInstant));
    runEventsFor(20);
    ASSERT_EQ(delegate_.calls, std::vector<std::string>{"update"});
    ASSERT_EQ(delegate_.locations.size(), 1u);
    const Location& location = delegate_.locations.front();
    EXPECT_DOUBLE_EQ(location.latitude, -6.2);
    EXPECT_DOUBLE_EQ(location.longitude, 106.8);
    EXPECT_DOUBLE_EQ(location.horizontalAccuracy, 65.9);
    // The timestamp survives the conversion as 1,750,000,000 seconds.
    EXPECT_DOUBLE_EQ(location.timestamp.secondsSince1970(), 1'750'000'000.0);
}

TEST_F(LocationTest, ARequestWhileOneIsOutstandingIsAnsweredByTheSameAnswer)
{
    manager_->requestLocation();
    manager_->requestLocation();
    // The second request joins the first, so the source is asked only once.
    EXPECT_EQ(source_->requests, 1);
    emit source_->positionUpdated(fix(1, 2, 10, someInstant));
    ASSERT_TRUE(waitUntil([&] { return !delegate_.calls.empty(); }));
    runEventsFor(20);
    // One fix answers both requests with a single update call.
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"update"});
}

TEST(QtLocationManager, FixesWithoutAUsablePositionGetANegativeAccuracy)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        QGeoPositionInfo info;
        bool usable;
    };
    // A fix is usable only with a finite, in-range coordinate, a finite non-negative accuracy and
    // a valid time; an accuracy of 0.0 still counts as usable.
    const std::vector<Case> cases = {
        {"good", fix(21.4, 39.8, 0.0, someInstant), true},
        {"NaN latitude", fix(nan, 39.8, 10, someInstant), false},
        {"NaN longitude", fix(21.4, nan, 10, someInstant), false},
        {"latitude out of range", fix(91, 39.8, 10, someInstant), false},
        {"longitude out of range", fix(21.4, 181, 10, someInstant), false},
        {"no accuracy", fix(21.4, 39.8, std::nullopt, someInstant), false},
        {"NaN accuracy", fix(21.4, 39.8, nan, someInstant), false},
        {"negative accuracy", fix(21.4, 39.8, -5, someInstant), false},
        {"no time", fix(21.4, 39.8, 10, QDateTime()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A static conversion, tested without a manager or a delegate.
        const Location location = QtLocationManager::locationFromFix(c.info);
        if (c.usable)
            EXPECT_GE(location.horizontalAccuracy, 0.0);
        else
            EXPECT_LT(location.horizontalAccuracy, 0.0);
    }
}

TEST_F(LocationTest, AnAccessErrorFailsTheRequestThenTurnsThePermissionToDenied)
{
    source_->failAtOnce = QGeoPositionInfoSource::AccessError;
    manager_->requestLocation();
    EXPECT_TRUE(delegate_.calls.empty());
    ASSERT_TRUE(waitUntil([&] { return delegate_.calls.size() == 2; }));
    // The failure comes first, then the change of authorization.
    EXPECT_EQ(delegate_.calls, (std::vector<std::string>{"fail", "authorization"}));
    EXPECT_EQ(delegate_.statusAtAuthorizationChange, int(LocationAuthorizationStatus::denied));
    // Once the refusal is known, the permission counts as unknown: the next request asks again.
    EXPECT_EQ(manager_->authorizationStatus(), int(LocationAuthorizationStatus::notDetermined));
    // The manager does not retry after an access error.
    EXPECT_EQ(source_->requests, 1);
}

// Refused, then allowed in the desktop's settings while the program runs: the next request (the
// permission request the receiver makes for an unknown permission, then the fix) gets a location.
TEST_F(LocationTest, AccessAllowedAfterARefusalIsNoticedAtTheNextRequest)
{
    source_->failAtOnce = QGeoPositionInfoSource::AccessError;
    manager_->requestLocation();
    ASSERT_TRUE(waitUntil([&] { return delegate_.calls.size() == 2; }));
    ASSERT_EQ(manager_->authorizationStatus(), int(LocationAuthorizationStatus::notDetermined));

    source_->failAtOnce.reset();
    source_->answerAtOnce = fix(-6.2, 106.8, 25.0, someInstant);
    delegate_.calls.clear();
    // Asking for permission reports authorizedAlways again, through an authorization callback on
    // the event loop.
    manager_->requestWhenInUseAuthorization();
    ASSERT_TRUE(waitUntil([&] { return !delegate_.calls.empty(); }));
    EXPECT_EQ(delegate_.statusAtAuthorizationChange, int(LocationAuthorizationStatus::authorizedAlways));
    manager_->requestLocation();
    ASSERT_TRUE(waitUntil([&] { return delegate_.calls.size() == 2; }));
    EXPECT_EQ(delegate_.calls, (std::vector<std::string>{"authorization", "update"}));
    // One source request for each requestLocation; asking for permission did not query the source.
    EXPECT_EQ(source_->requests, 2);
    ASSERT_EQ(delegate_.locations.size(), 1u);
    EXPECT_GE(delegate_.locations.front().horizontalAccuracy, 0.0);

    // Refused once more: announced once more.
    source_->answerAtOnce.reset();
    source_->failAtOnce = QGeoPositionInfoSource::AccessError;
    delegate_.calls.clear();
    manager_->requestLocation();
    ASSERT_TRUE(waitUntil([&] { return delegate_.calls.size() == 2; }));
    EXPECT_EQ(delegate_.calls, (std::vector<std::string>{"fail", "authorization"}));
    EXPECT_EQ(delegate_.statusAtAuthorizationChange, int(LocationAuthorizationStatus::denied));
}

TEST_F(LocationTest, ATimeoutFailsTheRequestOnce)
{
    manager_->requestLocation();
    // Two timeout errors for one request: only the first one answers it.
    emit source_->errorOccurred(QGeoPositionInfoSource::UpdateTimeoutError);
    emit source_->errorOccurred(QGeoPositionInfoSource::UpdateTimeoutError);
    ASSERT_TRUE(waitUntil([&] { return !delegate_.calls.empty(); }));
    runEventsFor(20);
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"fail"});
    // Unlike an access error, a timeout leaves the permission as it was.
    EXPECT_EQ(manager_->authorizationStatus(), int(LocationAuthorizationStatus::authorizedAlways));
}

TEST_F(LocationTest, AskingForPermissionAnswersWithAnAuthorisationChangeLater)
{
    manager_->requestWhenInUseAuthorization();
    EXPECT_TRUE(delegate_.calls.empty());
    ASSERT_TRUE(waitUntil([&] { return !delegate_.calls.empty(); }));
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"authorization"});
    EXPECT_EQ(delegate_.statusAtAuthorizationChange, int(LocationAuthorizationStatus::authorizedAlways));
}

TEST_F(LocationTest, DesiredAccuracyChoosesThePositioningMethods)
{
    // A desired accuracy of 1000 leaves out satellite positioning, and 10 allows every method.
    manager_->setDesiredAccuracy(1000);
    EXPECT_EQ(source_->preferredPositioningMethods(), QGeoPositionInfoSource::NonSatellitePositioningMethods);
    manager_->setDesiredAccuracy(10);
    EXPECT_EQ(source_->preferredPositioningMethods(), QGeoPositionInfoSource::AllPositioningMethods);
}

TEST_F(LocationTest, AnswersQueuedWhenTheManagerGoesAreDropped)
{
    source_->answerAtOnce = fix(1, 2, 10, someInstant);
    manager_->requestLocation();
    // The fix emitted inside requestUpdate is still waiting for the loop when the manager goes;
    // running the loop afterwards must not reach the delegate.
    manager_.reset();
    runEventsFor(20);
    EXPECT_TRUE(delegate_.calls.empty());
}
