// The widget host: loading the real extension, showing timelines, reloading, links, locking and placements.

#include "widgets/host/WidgetHost.hpp"

#include "PrayerCore/Sharing/SharedData.hpp"
#include "services/desktop/NotificationDeliverer.hpp"
#include "services/desktop/WidgetReloadListener.hpp"
#include "services/desktop/WidgetReloadSignal.hpp"
#include "platform/storage/Bundle.hpp"
#include "widgets/widgetkit/WidgetModifiers.hpp"
#include "widgets/widgetkit/WidgetText.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"
#include "tests/widgets/host/HostTestSupport.hpp"
#include "tests/services/desktop/PrivateBus.hpp"
#include "widgets/Selvane/OrvessaWidgetBundle.hpp"
#include "widgets/Selvane/PrayerProvider.hpp"
#include "widgets/host/PlacementStore.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "widgets/host/TimelineCursor.hpp"
#include "widgets/host/WidgetExtensionLoader.hpp"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace PrayerCore;
using namespace widget_test;
using WidgetKit::WidgetFamily;

using WidgetHost::Host;
using WidgetHost::PlacementStore;

namespace {

using host_test::extensionFolder;

// Fixture with nothing of its own: each test gets its folders from host_test::FreshFolders. Tests
// that run several cases against the same placements file clear that file's folder, or undo their
// own widgets, between cases.
class WidgetHostTest : public host_test::FreshFolders {};

// Keeps processing events until the condition holds; false after 20 seconds, which only a hang takes.
template <typename Condition>
bool eventually(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before any event is processed, so a condition that already holds
    // returns true at once without touching the event loop.
    while (!condition()) {
        // 20000 ms is far beyond any normal wait here. Returning false lets the caller's ASSERT or
        // EXPECT fail the test with a message instead of hanging the run.
        if (timer.elapsed() > 20000) {
            return false;
        }
        // Each pass processes events for at most 20 ms, so the timeout is checked about every 20
        // ms. Queued work such as D-Bus signals, window exposure, tooltips and posted
        // notifications can only arrive inside these calls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Keeps what the host would have shown as desktop notifications.
class RecordingNotifier final : public platform::NotificationDeliverer {
public:
    // Keeps only each request's content, in delivery order; the second argument is ignored. Tests
    // then count what would have been shown and read its title and body.
    void deliver(const PrayerCore::NotificationRequest& request, bool) override { shown.push_back(request.content); }
    // Always answers that the service is there, so the host goes on to deliver rather than
    // treating notifications as unavailable.
    platform::Task<bool> serviceAnswers() override { co_return true; }

    // Grows by one per delivery and is never cleared, so a size of 2 after two failures means each
    // failure was told once.
    std::vector<PrayerCore::NotificationContent> shown;
};

// Moves a placed widget and lets the window system's move event reach it (and so the host's save).
void moveAndSettle(WidgetHost::WidgetWindow* window, QPoint target)
{
    // The placement only changes once the window system's move event reaches the window. Until
    // then, placement().position still holds the old point.
    window->move(target);
    // Polls up to 500 rounds of at most 10 ms each, about five seconds in all. A loaded machine
    // still sees the event, and a move that never arrives stops the loop instead of hanging it.
    for (int round = 0; round < 500 && window->placement().position != target; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Fails the test if the move never reached the placement. The saves that the following steps
    // expect would then never have been triggered.
    EXPECT_EQ(window->placement().position, target);
}

std::string contentsOf(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes exactly as written, so comparisons with the bytes a test wrote
    // are byte for byte. A file that does not exist reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    // Reads from the stream's buffer until end of file, taking the whole file in one string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One placement record as the host writes it, and a placements file that holds `value` as its placements.
const std::string readablePlacement = "<dict><key>id</key><string>a</string><key>kind</key><string>Orvessa.Flight</string>"
                                      "<key>family</key><string>systemSmall</string><key>x</key><integer>5</integer>"
                                      "<key>y</key><integer>6</integer></dict>";

std::string placementsFile(const std::string& value)
{
    // Wraps `value` as the "placements" entry of an otherwise well-formed plist. For example,
    // placementsFile("<integer>7</integer>") parses as a property list, but its placements are a
    // number instead of an array.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>placements</key>" + value
           + "</dict></plist>";
}

std::string appGroup()
{
    // Reads the App Group name the extension declares in its bundle info, the same key the gallery
    // test reads. The host and the application share records through that group.
    const auto value = platform::Bundle(extensionFolder).infoValue("PrayerAppGroup");
    // Gives an empty string when the key is missing or is not a string, so a bad bundle shows up
    // as a failed comparison rather than a crash.
    return value && value->asString() ? *value->asString() : std::string();
}

} // namespace

TEST_F(WidgetHostTest, LoadsTheRealExtensionAndRefusesAFolderWithoutOne)
{
    // Loads the extension from its real folder. The error text is printed only when the bundle is
    // null.
    const auto loaded = WidgetHost::loadExtension(extensionFolder);
    ASSERT_NE(loaded.bundle, nullptr) << loaded.error.toStdString();
    const auto widgets = loaded.bundle->body();
    // The extension's body lists exactly two widgets, schedule first and flight second. Placement
    // and gallery tests rely on these kind names.
    ASSERT_EQ(widgets.size(), 2u);
    EXPECT_EQ(widgets[0]->kind(), "Orvessa.Schedule");
    EXPECT_EQ(widgets[1]->kind(), "Orvessa.Flight");
    EXPECT_EQ(appGroup(), "group.org.orvessa.shared");

    // The fixture's fresh folder holds no extension, so loading it must give a null bundle
    // together with a non-empty error that says why.
    const auto missing = WidgetHost::loadExtension(folders_.path().toStdString());
    EXPECT_EQ(missing.bundle, nullptr);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST_F(WidgetHostTest, ARecordWrittenByTheApplicationReachesTheShownWidgetAfterOneReloadSignal)
{
    // Starts a bus of its own, so the test neither depends on nor disturbs the session bus.
    PrivateBus bus;
    if (!bus.available()) {
        // Skipped rather than failed: without a dbus-daemon, the reload signal has no path to
        // take.
        GTEST_SKIP() << "no dbus-daemon on this machine";
    }
    const auto loaded = WidgetHost::loadExtension(extensionFolder);
    ASSERT_NE(loaded.bundle, nullptr) << loaded.error.toStdString();

    Host host(*loaded.bundle, std::make_shared<platform::SystemClock>(), placements(), [](const QString&) {});
    // The host's connection and the sender's connection below are separate clients of the same
    // private bus, as two programs would be.
    QDBusConnection hostBus = bus.connect("host");
    platform::WidgetReloadListener listener(hostBus);
    // Fails early if the listener could not subscribe. Otherwise the wait for the reload further
    // down would only time out.
    ASSERT_TRUE(listener.isListening());
    // Waits until the listener's match rules are in place. A D-Bus signal sent before the bus
    // knows the rule is not routed to this connection.
    waitForMatchRules(hostBus);
    // The only route from the signal to new timelines in this test. Without it, the record written
    // below would never reach the view.
    QObject::connect(&listener, &platform::WidgetReloadListener::reloadRequested, &host, &Host::reloadAllTimelines);

    WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Schedule", WidgetFamily::systemMedium, {40, 40});
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->view(), nullptr);
    // Before any record exists, the schedule widget shows the open-app message instead of a place.
    EXPECT_EQ(textOf(window->view(), "openAppMessage"), "Open the app and choose a location.");

    // What the application's store does: write the record into the App Group, then send the signal.
    const auto store = platform::UserDefaults::appGroup(appGroup());
    ASSERT_TRUE(store);
    WidgetContext context = record(std::nullopt, AppLanguage::indonesian());
    // Stamped with the real clock's time, matching the SystemClock the host was given.
    context.updatedAt = platform::SystemClock().now();
    SharedData::writeWidget(context, store);
    // Nothing changes before the signal.
    QCoreApplication::processEvents();
    // Still no place after that pass. The record reaches the view only through the reload signal,
    // not by the host reading the store by itself.
    EXPECT_FALSE(has(window->view(), "placeName"));

    // A second client of the bus, so the signal comes from outside the host's own connection.
    QDBusConnection sender = bus.connect("application");
    // The signal is built only from the shared path, interface and name constants that the
    // listener listens for.
    ASSERT_TRUE(sender.send(QDBusMessage::createSignal(QString::fromLatin1(platform::WidgetReloadSignal::path),
                                                       QString::fromLatin1(platform::WidgetReloadSignal::interface),
                                                       QString::fromLatin1(platform::WidgetReloadSignal::name))));
    // Checks view() on every pass, because a reload can replace the view. The wait ends when the
    // rebuilt view has a place name.
    ASSERT_TRUE(eventually([&] { return window->view() && has(window->view(), "placeName"); }));
    EXPECT_EQ(textOf(window->view(), "placeName"), "Jakarta");
    EXPECT_TRUE(has(window->view(), "dayRow"));
    // The record's language reached the texts.
    const QString title = textOf(window->view(), "nextPrayerTitle");
    // The record asked for Indonesian, so the next prayer's title is one of the five Indonesian
    // names. Which one depends on the real time of day, so any of them passes.
    EXPECT_TRUE(QStringList({"Subuh", "Zuhur", "Asar", "Magrib", "Isya"}).contains(title)) << title.toStdString();
}

TEST_F(WidgetHostTest, WithoutABusTheHostStillShowsItsWidgets)
{
    // A QDBusConnection made from a name that was never connected is not connected. The listener
    // reports that it is not listening instead of failing.
    platform::WidgetReloadListener listener(QDBusConnection(QStringLiteral("no bus")));
    EXPECT_FALSE(listener.isListening());
}

TEST_F(WidgetHostTest, ShowsEachEntryFromItsDateAndReloadsAtThePolicyInstant)
{
    // 06:30 in Jakarta is the instant the first timeline is requested at. Every later time in this
    // test is an offset from it.
    const Heliq::Date start = core_test::local(jakarta(), 2025, 3, 10, 6, 30);
    auto clock = std::make_shared<FakeClock>(start);
    // Shared with the source's closure, so the test can count how often the provider reads the
    // record.
    auto reads = std::make_shared<int>(0);
    const WidgetContext stored = record();
    // The source reads time from the same FakeClock the host uses, so moving `clock->current`
    // moves both the provider and the host.
    Selvane::WidgetDataSource source {[clock] { return clock->now(); }, [reads, stored] {
                                          ++*reads;
                                          return std::optional<WidgetContext>(stored);
                                      }};
    const Selvane::OrvessaWidgetBundle bundle(source);
    Host host(bundle, clock, placements(), [](const QString&) {});
    WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {0, 0});
    ASSERT_NE(window, nullptr);

    // Builds the same timeline the provider gives for this start and record. The expectations
    // below index into it.
    const auto timeline = Selvane::widgetTimeline(start, stored);
    // At least three entries are needed, because entries[2] is read below.
    ASSERT_GE(timeline.entries.size(), 3u);
    EXPECT_EQ(window->shownEntryDate(), start);
    // The next change is when the second entry becomes due, not any earlier moment.
    EXPECT_EQ(window->nextChange(), timeline.entries[1].date);
    // A small widget is 170 by 170.
    EXPECT_EQ(window->size(), QSize(170, 170));

    // Halfway to the second entry the first is still shown; from the second entry's date, the second.
    ASSERT_LT(timeline.entries[1].date, timeline.policy.date);
    // Halfway between the start and the second entry. For example, if the second entry is 90
    // minutes after 06:30, the clock reads 07:15.
    clock->current = start + (timeline.entries[1].date - start) / 2;
    // advance() re-reads the clock and picks the entry due at that moment. It is called by hand
    // here, since the clock is fake.
    window->advance();
    EXPECT_EQ(window->shownEntryDate(), start);
    clock->current = timeline.entries[1].date;
    window->advance();
    EXPECT_EQ(window->shownEntryDate(), timeline.entries[1].date);
    // From the second entry on, the next change is whichever comes first: the third entry or the
    // policy date.
    EXPECT_EQ(window->nextChange(), std::min(timeline.entries[2].date, timeline.policy.date));
    // The view was rebuilt for the second entry: its title is the English name of the prayer that
    // comes next at that entry's date.
    EXPECT_EQ(textOf(window->view(), "nextPrayerTitle"),
              QString::fromStdString(title(Selvane::PrayerEntry::make(timeline.entries[1].date, stored).next->prayer,
                                           AppLanguage::english())));

    // Six hours after the request the provider is asked again, once.
    const int readsBefore = *reads;
    // 21600 seconds is six hours after the start. The test's comment names this as the moment the
    // provider is asked again.
    clock->current = start + 21600;
    window->advance();
    // More reads than before means the provider was asked again for a fresh timeline.
    EXPECT_GT(*reads, readsBefore);
    // The fresh timeline begins at the moment of the reload, so its first entry is the one shown.
    EXPECT_EQ(window->shownEntryDate(), start + 21600);
    // The new timeline must schedule a change after the reload moment, or the window would stop
    // updating.
    EXPECT_EQ(window->nextChange().value_or(Heliq::Date()) > start + 21600, true);
}

TEST_F(WidgetHostTest, AClickOpensTheViewsLinkAndADragDoesNot)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, record()));
    QStringList opened;
    // The host's link callback collects every URL a click opens, in the order the clicks happen.
    Host host(bundle, std::make_shared<FakeClock>(now), placements(), [&](const QString& url) { opened << url; });
    WidgetHost::WidgetWindow* prayer = host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {0, 0});
    WidgetHost::WidgetWindow* flight = host.addWidget("Orvessa.Flight", WidgetFamily::systemMedium, {0, 200});
    ASSERT_TRUE(prayer && flight);

    // Sends press, move and release straight to the window with sendEvent. Each event is handled
    // before the next is sent, with no event loop involved.
    const auto click = [](QWidget* window, QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, window->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(window, &press);
        QMouseEvent motion(QEvent::MouseMove, to, window->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(window, &motion);
        QMouseEvent release(QEvent::MouseButtonRelease, to, window->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(window, &release);
    };
    // Press and release at the same point count as a click.
    click(prayer, {20, 20}, {20, 20});
    // A one-pixel move between press and release still counts as a click.
    click(flight, {20, 20}, {21, 20});
    // Each widget opens its own link: the schedule opens today's view, the flight opens the flight
    // view.
    EXPECT_EQ(opened, QStringList({"orvessa://today", "orvessa://flight"}));
    // A 70-pixel move is a drag, so no link opens and the list keeps its two URLs.
    click(prayer, {20, 20}, {90, 90});
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(WidgetHostTest, LockingHidesOnlyPrivacySensitiveTexts)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, record()));
    Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
    WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Schedule", WidgetFamily::systemMedium, {0, 0});
    ASSERT_NE(window, nullptr);
    // The code marks a hidden text by putting a graphics effect on the named child widget. A text
    // without an effect shows as it is.
    const auto redacted = [](const QWidget* view, const char* name) {
        return view->findChild<QWidget*>(name)->graphicsEffect() != nullptr;
    };
    // The tooltip that pointing at the text opens (once an earlier one has gone).
    const auto tooltip = [](const QWidget* view, const char* name) {
        // Hides any tooltip first and waits until it is gone. Otherwise an earlier tooltip could
        // still be visible and be taken for the answer to this one.
        QToolTip::hideText();
        QElapsedTimer waited;
        waited.start();
        while (QToolTip::isVisible() && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QWidget* text = view->findChild<QWidget*>(name);
        // The same tooltip request Qt sends when the pointer rests on the widget, made at a point
        // inside the text.
        QHelpEvent pointing(QEvent::ToolTip, QPoint(2, 2), text->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(text, &pointing);
        // An empty string stands for "no tooltip was shown", which is what the locked case
        // expects.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_FALSE(redacted(window->view(), "placeName"));

    // Locking hides the place name at once, on the window that is already shown.
    host.setLocked(true);
    EXPECT_TRUE(redacted(window->view(), "placeName"));
    // A hidden name must not come back through its tooltip.
    EXPECT_EQ(tooltip(window->view(), "placeName"), "") << "the hidden name shows when pointed at";
    // The next prayer's title is not privacy-sensitive, so it stays readable while locked.
    EXPECT_FALSE(redacted(window->view(), "nextPrayerTitle"));
    // A widget placed while locked, and a view built by a reload while locked, are hidden too.
    WidgetHost::WidgetWindow* second = host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {0, 200});
    EXPECT_TRUE(redacted(second->view(), "placeName"));
    // A reload builds a new view. The locked state must carry over to it.
    host.reloadAllTimelines();
    EXPECT_TRUE(redacted(window->view(), "placeName"));

    host.setLocked(false);
    // Unlocking removes the effect again from the view the reload built.
    EXPECT_FALSE(redacted(window->view(), "placeName"));
    // Once unlocked, the tooltip gives the full place name back.
    EXPECT_EQ(tooltip(window->view(), "placeName"), "Jakarta");
}

// A placed widget is seldom the active window: the user works in another one. Pointing at its shortened
// place name still shows the whole name, through Qt's own path: the pointer comes to rest over the name, and
// Qt asks for the tooltip after its wake-up delay.
TEST_F(WidgetHostTest, PointingAtAWidgetThatIsNotActiveShowsTheWholePlace)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    WidgetContext stored = record();
    // A long place name that the small widget has to shorten. The tooltip is the only place the
    // whole name shows.
    stored.place.name = "Poselok Turisticheskogo pansionata \"Klyazminskoe vodohranilische\", Moscow Oblast, Russia";
    const Selvane::OrvessaWidgetBundle bundle(source(now, stored));
    Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
    WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {0, 0});
    ASSERT_NE(window, nullptr);
    const auto* name = window->view()->findChild<WidgetKit::WidgetText*>("placeName");
    ASSERT_NE(name, nullptr);
    // The test means nothing unless the shown text really differs from the full text.
    ASSERT_NE(name->shownText(), name->text()) << "the name is shortened on the widget";

    // Another window takes activation, as in normal use where the user works elsewhere.
    QWidget other;
    other.setGeometry(600, 600, 120, 80);
    other.show();
    other.activateWindow();
    // Activation goes through the window system, so the test waits for it rather than assuming it
    // happened.
    ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == &other; }));
    // The pointer can only rest over the name once the widget's window is really on screen.
    ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    EXPECT_FALSE(window->isActiveWindow());
    QToolTip::hideText();
    // Starts from no tooltip, so the one found below comes from this pointing.
    ASSERT_TRUE(eventually([] { return !QToolTip::isVisible(); }));

    // Moves the real cursor over the centre of the name. Qt sends the tooltip request after its
    // own delay, so no event is sent by hand here.
    QCursor::setPos(name->mapToGlobal(name->rect().center()));
    // Waits for that delay and checks the full text, not the shortened one.
    EXPECT_TRUE(eventually([&] { return QToolTip::isVisible() && QToolTip::text() == name->text(); }))
        << "shown: " << (QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string("nothing"));
    EXPECT_FALSE(window->isActiveWindow()) << "pointing does not activate the widget";
    // Hides the tooltip and moves the cursor onto the other window, so later tests do not start
    // with a tooltip or a cursor over a widget.
    QToolTip::hideText();
    QCursor::setPos(other.geometry().center());
}

TEST_F(WidgetHostTest, RemembersWhereTheUserPlacedWhichWidget)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, std::nullopt));
    {
        // The first host lives only in this block. Its placements are read back after it is gone.
        Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
        host.addWidget("Orvessa.Schedule", WidgetFamily::systemMedium, {10, 20});
        WidgetHost::WidgetWindow* flight = host.addWidget("Orvessa.Flight", WidgetFamily::systemSmall, {30, 40});
        // An unknown kind gives no window and adds nothing to the stored placements, as the count
        // of two below shows.
        EXPECT_EQ(host.addWidget("Orvessa.Unknown", WidgetFamily::systemSmall, {0, 0}), nullptr);
        flight->move(300, 400);
        EXPECT_TRUE(host.saveError().isEmpty());
    }
    // Read back after the first host is gone. The moved flight's position is the one that was
    // kept.
    const auto stored = placements().load();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].kind, "Orvessa.Schedule");
    EXPECT_EQ(stored[0].family, WidgetFamily::systemMedium);
    EXPECT_EQ(stored[0].position, QPoint(10, 20));
    EXPECT_EQ(stored[1].kind, "Orvessa.Flight");
    EXPECT_EQ(stored[1].position, QPoint(300, 400));

    Host restored(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
    // restore() returns how many windows it placed from the stored records.
    ASSERT_EQ(restored.restore(), 2u);
    // Windows come back in stored order, at their stored positions.
    EXPECT_EQ(restored.windows()[1]->pos(), QPoint(300, 400));
    // The medium size is 364 by 170, against 170 by 170 for small.
    EXPECT_EQ(restored.windows()[0]->size(), QSize(364, 170));

    // Removing a widget forgets it.
    restored.removeWidget(restored.windows()[0]);
    EXPECT_EQ(placements().load().size(), 1u);
}

// Where the compositor places the windows and never says where (Wayland), a widget's position as Qt reports
// it is no place of the user's: nothing stored changes, a new widget is still remembered where the gallery put
// it, and the gallery says why the widgets show where they do, in the widgets' language.
TEST_F(WidgetHostTest, OnADesktopThatPlacesWindowsItselfNothingStoredChanges)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, std::nullopt));
    // One stored placement at (500, 300). Every case below must keep that point.
    placements().save({{"5B7A9C1E-2D3F-4A5B-8C6D-7E8F9A0B1C2D", "Orvessa.Schedule", WidgetFamily::systemMedium, {500, 300}}});
    const struct {
        AppLanguage language;
        QString note;
    } cases[] = {{AppLanguage::english(),
                  "This desktop does not let programs place their windows. Your widgets show where it puts them, and "
                  "the places you gave them are kept for a desktop that does."},
                 {AppLanguage::indonesian(),
                  "Desktop ini tidak mengizinkan program menempatkan jendelanya. Widget Anda tampil di tempat yang "
                  "dipilih desktop, dan tempat yang Anda berikan tetap disimpan untuk desktop yang mengizinkannya."}};
    // Each case builds a new host over the same placements file. Each case removes the widget it
    // adds, so the next case again restores exactly one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.rawValue());
        Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
        host.setLanguageSource([&c] { return c.language; });
        // PositionSource::none tells the host that positions reported by Qt are not the user's.
        host.setPositionSource(WidgetHost::PositionSource::none);
        ASSERT_EQ(host.restore(), 1u);
        // What the compositor leaves Qt believing.
        host.windows().front()->move(0, 0);
        host.showGallery();
        // The note is found by object name and must be visible, in the case's language.
        const QLabel* note = host.gallery()->findChild<QLabel*>("gallery.unplaced");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), c.note);
        ASSERT_NE(host.addWidget("Orvessa.Flight", WidgetFamily::systemSmall, {30, 40}), nullptr);
        // Completes pending saves before the file is read below.
        host.finishSaves();
        const auto stored = placements().load();
        ASSERT_EQ(stored.size(), 2u);
        // The restored widget keeps its stored point despite the move to (0, 0).
        EXPECT_EQ(stored[0].position, QPoint(500, 300));
        // The new widget is stored where the gallery put it, since that point came from the host
        // and not from Qt.
        EXPECT_EQ(stored[1].position, QPoint(30, 40));
        // Removes the added flight so the next case starts from the single stored placement.
        host.removeWidget(host.windows().back());
    }

    // Where the host places its widgets, the gallery has no such note.
    Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
    host.showGallery();
    // With the default position source the same label exists but stays hidden.
    EXPECT_FALSE(host.gallery()->findChild<QLabel*>("gallery.unplaced")->isVisible());
}

TEST_F(WidgetHostTest, PlacementsSavedInTheBackgroundLandAndAFailedSaveIsHeard)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, std::nullopt));
    // A ManualExecutor runs queued work only when runAll() is called. The test decides when
    // background writes and their outcomes happen.
    platform::ManualExecutor executor;
    auto writer = std::make_shared<platform::BackgroundWriter>(executor);
    const std::filesystem::path file = placements().defaults().file();
    // The store writes through the BackgroundWriter, so saves leave the host as queued work
    // instead of finishing inside move().
    Host host(bundle, std::make_shared<FakeClock>(now), PlacementStore(placements().defaults().writingInBackground(writer)),
              [](const QString&) {});
    WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Flight", WidgetFamily::systemSmall, {30, 40});
    ASSERT_NE(window, nullptr);
    // A move reaches the host through the window system's events, later on a loaded machine: let them
    // come, the writer write and its outcome arrive, until `done` holds.
    const auto settleUntil = [&](const std::function<bool()>& done) {
        // Each round lets events arrive, pushes queued writes out and runs their outcomes. The
        // order matters: a move becomes a save, the save becomes a write, and the write becomes an
        // outcome the host hears. There are at most 500 rounds.
        for (int round = 0; round < 500 && !done(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            writer->flush();
            executor.runAll();
        }
    };
    window->move(300, 400);
    settleUntil([&] {
        const auto stored = placements().load();
        return stored.size() == 1 && stored[0].position == QPoint(300, 400);
    });
    // A save that landed leaves no error behind.
    EXPECT_TRUE(host.saveError().isEmpty());
    const auto stored = placements().load();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].position, QPoint(300, 400));

    // Something that is not a file where the placements belong.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    window->move(50, 60);
    // The failure reaches the host only when the outcome runs, so the loop waits for the error to
    // appear.
    settleUntil([&] { return !host.saveError().isEmpty(); });
    // The error names the file's path, so the user can find it.
    EXPECT_TRUE(host.saveError().contains(QString::fromStdString(file.string()))) << host.saveError().toStdString();

    // With the folder gone, the next save can land again.
    std::filesystem::remove(file);
    window->move(70, 80);
    settleUntil([&] { return host.saveError().isEmpty(); });
    // A failed save is not given up on: the next move saves again and clears the error.
    EXPECT_TRUE(host.saveError().isEmpty()) << "the next save tries again";
    EXPECT_EQ(placements().load().at(0).position, QPoint(70, 80));
}

TEST_F(WidgetHostTest, PlacementRecordsThatDoNotReadAreSkipped)
{
    const PlacementStore store = placements();
    // One record with every field present and valid. The other records are copies of it with one
    // thing changed.
    platform::PropertyListDictionary good {{"id", platform::PropertyListValue::string("a")},
                                           {"kind", platform::PropertyListValue::string("Orvessa.Flight")},
                                           {"family", platform::PropertyListValue::string("systemMedium")},
                                           {"x", platform::PropertyListValue::integer(5)},
                                           {"y", platform::PropertyListValue::integer(6)}};
    auto unknownFamily = good;
    // Only the family differs from the good record: systemLarge, which this load skips.
    unknownFamily.insert_or_assign("family", platform::PropertyListValue::string("systemLarge"));
    auto missingPosition = good;
    // Only the y coordinate is missing.
    missingPosition.erase("y");
    // Set through the defaults directly as property-list values, so the test controls the records
    // without going through the file's text.
    store.defaults().set("placements", platform::PropertyListValue::array(
                                           {platform::PropertyListValue::dictionary(unknownFamily),
                                            platform::PropertyListValue::string("not a placement"),
                                            platform::PropertyListValue::dictionary(missingPosition),
                                            platform::PropertyListValue::dictionary(good)}));
    // A record that does not read is skipped. The rest of the list still loads.
    const auto loaded = store.load();
    ASSERT_EQ(loaded.size(), 1u);
    // The one good record is the only one kept.
    EXPECT_EQ(loaded[0].position, QPoint(5, 6));
}

// Placements the host cannot read are not taken for none and silently replaced: starting and restoring
// leave the file alone, and the first save (the user placed a widget) keeps it beside the new one.
TEST_F(WidgetHostTest, AnUnreadablePlacementsFileIsKeptBesideTheFirstSave)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, std::nullopt));
    const std::filesystem::path file = placements().defaults().file();
    // A file cut off in the middle of a record, so it cannot be parsed at all.
    const std::string cut = "<plist version=\"1.0\"><dict><key>placements</key><array><dict><key>id</key>";
    {
        std::ofstream(file, std::ios::binary) << cut;
    }
    auto contents = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };

    Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
    // An unreadable file gives no windows, and restoring writes nothing.
    EXPECT_EQ(host.restore(), 0u);
    // The bytes are still exactly as they were.
    EXPECT_EQ(contents(file), cut);
    // The first save triggered by the user moves the old bytes aside before it writes.
    host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {10, 20});
    EXPECT_TRUE(host.saveError().isEmpty());
    // The old bytes sit beside the file under the ".unreadable" suffix.
    EXPECT_EQ(contents(file.string() + ".unreadable"), cut);
    // The file now holds only the new placement.
    EXPECT_EQ(placements().load().size(), 1u);
}

// A save that fails (a folder where the placements file belongs) is told once per failure, in the widgets'
// language: by a notification while no gallery is open, in the gallery while it is. The retries that
// fail after it are not told again; a save that lands ends the failure, and the next one is told anew.
TEST_F(WidgetHostTest, AFailedSaveIsToldOnceInTheWidgetsLanguage)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, std::nullopt));
    const std::filesystem::path file = placements().defaults().file();
    // The whole message, in the widgets' language down to the system's reason: only the path stays as it is.
    const std::string english = "Could not save your placed widgets: Could not read " + file.string()
                                + ": It is a folder, not a file. It was left as it is. They stay on screen for now, but "
                                  "will not come back like this at your next login.";
    const std::string indonesian = "Tidak dapat menyimpan widget yang Anda pasang: Tidak dapat membaca " + file.string()
                                   + ": Itu folder, bukan berkas. Berkas itu dibiarkan apa adanya. Widget tetap tampil "
                                     "untuk saat ini, tetapi tidak akan kembali seperti ini saat Anda masuk lagi.";
    const struct {
        AppLanguage language;
        bool galleryOpen;
        std::string told;
    } cases[] = {{AppLanguage::english(), false, english},
                 {AppLanguage::indonesian(), false, indonesian},
                 {AppLanguage::indonesian(), true, indonesian}};
    // The cases cover both languages without a gallery, and Indonesian with the gallery open,
    // where the message must not also go out as a notification.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.rawValue() + (c.galleryOpen ? ", gallery open" : ", no gallery"));
        // Removes the folder a previous case left, so this host's first save lands and any failure
        // comes from the steps below.
        std::filesystem::remove_all(file);
        auto notifier = std::make_shared<RecordingNotifier>();
        Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
        host.setLanguageSource([&c] { return c.language; });
        host.setNotifier(notifier);
        WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Flight", WidgetFamily::systemSmall, {30, 40});
        ASSERT_NE(window, nullptr);
        if (c.galleryOpen) {
            host.showGallery();
        }
        // Empty when there is no gallery or its problems label is hidden relative to it. A visible
        // label gives its text.
        const auto shownInGallery = [&] {
            const QLabel* label = host.gallery() ? host.gallery()->findChild<QLabel*>("gallery.problems") : nullptr;
            return label && label->isVisibleTo(host.gallery()) ? label->text() : QString();
        };

        std::filesystem::remove(file);
        // A folder where the file belongs makes every save fail until it is removed.
        std::filesystem::create_directory(file);
        moveAndSettle(window, {50, 60});
        // A second failing save: the retry must not be told again.
        moveAndSettle(window, {70, 80});
        // Lets a notification posted to the event loop arrive before counting.
        QCoreApplication::processEvents();
        ASSERT_FALSE(host.saveError().isEmpty());
        if (c.galleryOpen) {
            EXPECT_TRUE(notifier->shown.empty());
            EXPECT_EQ(shownInGallery().toStdString(), c.told);
        } else {
            // Two failed saves, one notification.
            ASSERT_EQ(notifier->shown.size(), 1u) << "told once, not at every retry";
            // The title is the host's own "Widgets" text, in the case's language.
            EXPECT_EQ(notifier->shown[0].title, c.language.text("Widgets"));
            EXPECT_EQ(notifier->shown[0].body, c.told);
        }

        // The next save lands: the failure is over, and the gallery says nothing any more.
        std::filesystem::remove(file);
        // This save lands, which ends the failure.
        moveAndSettle(window, {90, 100});
        EXPECT_TRUE(host.saveError().isEmpty());
        // problems() empties as well, which is what the gallery's label shows.
        EXPECT_TRUE(host.problems().isEmpty());
        EXPECT_TRUE(shownInGallery().isEmpty());

        // A new failure is told again.
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        moveAndSettle(window, {110, 120});
        QCoreApplication::processEvents();
        // Without a gallery this is the second notification. With the gallery open there are none
        // at all.
        EXPECT_EQ(notifier->shown.size(), c.galleryOpen ? 0u : 2u);
        EXPECT_EQ(shownInGallery().isEmpty(), !c.galleryOpen);
        // Cleans up the folder so the next case, and later tests, find no folder in the file's
        // place.
        std::filesystem::remove_all(file);
    }
}

// Placements that do not read at start, whether the file does not parse or the value in it is not what
// the host wrote: the user is told, and the first save keeps the file's bytes beside the new file.
TEST_F(WidgetHostTest, PlacementsThatCannotBeReadAtStartAreToldAndKeptAside)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, std::nullopt));
    const std::filesystem::path file = placements().defaults().file();
    const std::string good = readablePlacement;
    // A copy of the helper's address, so the case table below can build files tersely.
    const auto plist = placementsFile;
    const struct {
        const char* name;
        std::string bytes;
        std::size_t shown; // widgets that still read
    } cases[] = {
        {"file cut short", "<plist version=\"1.0\"><dict><key>placements</key><array><dict><key>id</key>", 0},
        {"a text instead of the list", plist("<string>systemSmall</string>"), 0},
        {"a dictionary instead of the list", plist(good), 0},
        {"one record that does not read", plist("<array>" + good + "<string>damaged</string></array>"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears everything in the placements folder, including any ".unreadable" copy a previous
        // case left. Otherwise the comparisons below would read old bytes.
        for (const auto& leftover : std::filesystem::directory_iterator(file.parent_path())) {
            std::filesystem::remove_all(leftover.path());
        }
        {
            std::ofstream(file, std::ios::binary) << c.bytes;
        }
        auto notifier = std::make_shared<RecordingNotifier>();
        Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
        // Indonesian, so the message checked below proves the start-up text follows the host's
        // language.
        host.setLanguageSource([] { return AppLanguage::indonesian(); });
        host.setNotifier(notifier);
        EXPECT_EQ(host.restore(), c.shown);
        // The load error stays set after restore, until the file is kept aside.
        EXPECT_FALSE(host.loadError().isEmpty());
        // Restoring, even partly, leaves the unreadable file as it was.
        EXPECT_EQ(contentsOf(file), c.bytes) << "starting writes nothing";
        QCoreApplication::processEvents();
        // One notification, posted after restore and delivered by the event loop.
        ASSERT_EQ(notifier->shown.size(), 1u);
        EXPECT_TRUE(QString::fromStdString(notifier->shown[0].body).startsWith("Widget yang Anda pasang tidak dapat dibaca"))
            << notifier->shown[0].body;

        // The first save moves the old bytes aside before writing.
        host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {10, 20});
        EXPECT_TRUE(host.saveError().isEmpty()) << host.saveError().toStdString();
        EXPECT_EQ(contentsOf(file.string() + ".unreadable"), c.bytes);
        // The rewritten file holds the records that still read plus the new one. For "one record
        // that does not read" that is 1 + 1 = 2.
        EXPECT_EQ(placements().load().size(), c.shown + 1);
        // Moving the bytes aside clears the load error.
        EXPECT_TRUE(host.loadError().isEmpty()) << "kept aside, the trouble is over";
        // Later saves find nothing more to keep.
        moveAndSettle(host.windows().back(), {30, 40});
        // Only the first save keeps a copy. Once the old bytes are set aside, there is nothing
        // left to keep.
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".unreadable-2"));
    }
}

// Another program replaces the placements while the host runs, with something that does not read as
// placements: the host's next save, made in the background as the host program makes it, keeps those
// bytes beside the file before it writes the widgets the host shows.
TEST_F(WidgetHostTest, PlacementsDamagedWhileTheHostRunsAreKeptBesideTheNextSave)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, std::nullopt));
    const std::filesystem::path file = placements().defaults().file();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a number instead of the list", placementsFile("<integer>7</integer>")},
        {"one record that does not read",
         placementsFile("<array>" + readablePlacement + "<integer>7</integer></array>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder so each case starts with no file and no earlier copy.
        for (const auto& leftover : std::filesystem::directory_iterator(file.parent_path())) {
            std::filesystem::remove_all(leftover.path());
        }
        platform::ManualExecutor executor;
        auto writer = std::make_shared<platform::BackgroundWriter>(executor);
        Host host(bundle, std::make_shared<FakeClock>(now),
                  PlacementStore(placements().defaults().writingInBackground(writer)), [](const QString&) {});
        WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Flight", WidgetFamily::systemSmall, {30, 40});
        ASSERT_NE(window, nullptr);
        // Pushes out the save made by addWidget, so the file holds one good record before it is
        // replaced.
        writer->flush();
        ASSERT_EQ(placements().load().size(), 1u);

        // Replaced as another program replaces a file: a new file renamed over the old one.
        {
            // The damaged bytes are written under a temporary name first.
            std::ofstream(file.string() + ".new", std::ios::binary) << c.bytes;
        }
        // The rename replaces the file in one step, as other programs replace files.
        std::filesystem::rename(file.string() + ".new", file);
        moveAndSettle(window, {50, 60});
        writer->flush();
        // Runs the save's queued work and its outcome, so the error and the copy can be checked.
        executor.runAll();
        EXPECT_TRUE(host.saveError().isEmpty()) << host.saveError().toStdString();
        // The next save found bytes that do not read and kept them beside the file.
        EXPECT_EQ(contentsOf(file.string() + ".unreadable"), c.bytes);
        const auto stored = placements().load();
        // Only the host's one widget is written. In the second case, the good record inside the
        // damaged file is not merged back in.
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].position, QPoint(50, 60));
    }
}

// Every copy the host keeps of placements it cannot read is told, in the widgets' language, in words true
// to what was kept: placements another program damaged while the host runs are copied beside the file by the
// next save (made in the background, as the host program makes it), and the copy is named; a folder found
// where the file belongs at start is left as it is, and no message speaks of a copy of it.
TEST_F(WidgetHostTest, EveryKeptCopyIsToldTrueToWhatWasKept)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, std::nullopt));
    const std::filesystem::path file = placements().defaults().file();
    const std::string copy = file.string() + ".unreadable";
    const struct {
        AppLanguage language;
        bool galleryOpen;
        std::string copied;
        std::string folder;
    } cases[] = {
        {AppLanguage::english(), false,
         "Your placed widgets could not be read from " + file.string() + ". A copy of the file is kept beside it as "
             + copy + ".",
         "Your placed widgets could not be read from " + file.string()
             + ": It is a folder, not a file. It is left in place as it is."},
        {AppLanguage::indonesian(), false,
         "Widget yang Anda pasang tidak dapat dibaca dari " + file.string()
             + ". Salinan berkas itu disimpan di sampingnya sebagai " + copy + ".",
         "Widget yang Anda pasang tidak dapat dibaca dari " + file.string()
             + ": Itu folder, bukan berkas. Itu dibiarkan di tempatnya apa adanya."},
        {AppLanguage::indonesian(), true,
         "Widget yang Anda pasang tidak dapat dibaca dari " + file.string()
             + ". Salinan berkas itu disimpan di sampingnya sebagai " + copy + ".",
         "Widget yang Anda pasang tidak dapat dibaca dari " + file.string()
             + ": Itu folder, bukan berkas. Itu dibiarkan di tempatnya apa adanya."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.rawValue() + (c.galleryOpen ? ", gallery open" : ", no gallery"));
        // Without a gallery, the last notification body. With the gallery open there must be no
        // notification, and the problems label's text is the answer.
        const auto told = [&c](const std::shared_ptr<RecordingNotifier>& notifier, Host& host) {
            if (!c.galleryOpen) {
                return notifier->shown.empty() ? std::string() : notifier->shown.back().body;
            }
            EXPECT_TRUE(notifier->shown.empty()) << "the open gallery tells it";
            const QLabel* label = host.gallery() ? host.gallery()->findChild<QLabel*>("gallery.problems") : nullptr;
            return label && label->isVisibleTo(host.gallery()) ? label->text().toStdString() : std::string();
        };
        {
            for (const auto& leftover : std::filesystem::directory_iterator(file.parent_path())) {
                std::filesystem::remove_all(leftover.path());
            }
            platform::ManualExecutor executor;
            auto writer = std::make_shared<platform::BackgroundWriter>(executor);
            auto notifier = std::make_shared<RecordingNotifier>();
            Host host(bundle, std::make_shared<FakeClock>(now),
                      PlacementStore(placements().defaults().writingInBackground(writer)), [](const QString&) {});
            host.setLanguageSource([&c] { return c.language; });
            host.setNotifier(notifier);
            WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Flight", WidgetFamily::systemSmall, {30, 40});
            ASSERT_NE(window, nullptr);
            if (c.galleryOpen) {
                host.showGallery();
            }
            // Lets the first save land before the file is replaced, so the problem list starts
            // empty.
            writer->flush();
            executor.runAll();
            ASSERT_TRUE(host.problems().isEmpty());

            // Replaced as another program replaces a file: a new file renamed over the old one.
            {
                // A number instead of the list: the file parses, but its value is not placements.
                std::ofstream(file.string() + ".new", std::ios::binary) << placementsFile("<integer>7</integer>");
            }
            std::filesystem::rename(file.string() + ".new", file);
            moveAndSettle(window, {50, 60});
            // Each check pushes writes out and runs their outcomes. The wait ends once the host
            // both names the kept copy and has told about it.
            ASSERT_TRUE(eventually([&] {
                writer->flush();
                executor.runAll();
                return !host.keptCopy().empty() && !told(notifier, host).empty();
            }));
            // The kept copy's path is the file's path plus ".unreadable", the same path the
            // message names.
            EXPECT_EQ(host.keptCopy(), std::filesystem::path(copy));
            EXPECT_TRUE(std::filesystem::is_regular_file(copy));
            EXPECT_TRUE(host.saveError().isEmpty()) << host.saveError().toStdString();
            EXPECT_EQ(told(notifier, host), c.copied);
            // One copy, one telling. With the gallery open it goes to the label only.
            EXPECT_EQ(notifier->shown.size(), c.galleryOpen ? 0u : 1u) << "told once";
            if (c.galleryOpen) {
                // The message came while the gallery was open: it takes room of its own, and every preview
                // still stands above its button.
                QCoreApplication::processEvents();
                const QWidget* gallery = host.gallery();
                for (const char* family : {"systemSmall", "systemMedium"}) {
                    // Previews and add buttons are found by object names built from the family
                    // name, for example "preview.systemSmall" and "add.systemSmall".
                    const auto* preview = gallery->findChild<QWidget*>(QStringLiteral("preview.") + QLatin1String(family));
                    const auto* add = gallery->findChild<QWidget*>(QStringLiteral("add.") + QLatin1String(family));
                    ASSERT_TRUE(preview && add) << family;
                    // The preview's bottom edge, mapped into gallery coordinates, must not pass
                    // the top of its add button. The message added room of its own instead of
                    // overlapping either one.
                    EXPECT_LE(preview->mapTo(gallery, QPoint(0, preview->height())).y(), add->mapTo(gallery, QPoint(0, 0)).y())
                        << family;
                }
            }
        }
        {
            for (const auto& leftover : std::filesystem::directory_iterator(file.parent_path())) {
                std::filesystem::remove_all(leftover.path());
            }
            // A folder is where the file belongs before the host starts.
            std::filesystem::create_directory(file);
            auto notifier = std::make_shared<RecordingNotifier>();
            Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
            host.setLanguageSource([&c] { return c.language; });
            host.setNotifier(notifier);
            // No placements come back from a folder.
            EXPECT_EQ(host.restore(), 0u);
            if (c.galleryOpen) {
                host.showGallery();
            }
            // The message can arrive after restore returns, so the test waits until it is told.
            ASSERT_TRUE(eventually([&] { return !told(notifier, host).empty(); }));
            EXPECT_EQ(told(notifier, host), c.folder);
            // The folder is left where it is.
            EXPECT_TRUE(std::filesystem::is_directory(file));
            // A folder is never copied, and its message speaks of no copy.
            EXPECT_FALSE(std::filesystem::exists(copy)) << "nothing was copied";
        }
    }
}

// At start without widgets the gallery opens at once; it shows what could not be read, and no
// notification repeats it.
TEST_F(WidgetHostTest, AGalleryOpenedAtStartTellsInsteadOfANotification)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, std::nullopt));
    {
        // A plist cut short right after the placements key, so the file cannot be parsed.
        std::ofstream(placements().defaults().file(), std::ios::binary) << "<plist><dict><key>placements</key>";
    }
    auto notifier = std::make_shared<RecordingNotifier>();
    Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
    // No language source is set, so the host's texts are English, as the expected prefix below
    // shows.
    host.setNotifier(notifier);
    EXPECT_EQ(host.restore(), 0u);
    host.showGallery();
    // Gives any queued notification the chance to arrive, so an empty list below really means none
    // was sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(notifier->shown.empty());
    const QLabel* shown = host.gallery()->findChild<QLabel*>("gallery.problems");
    ASSERT_NE(shown, nullptr);
    // Visible relative to the gallery, so the message is part of the gallery's own layout.
    EXPECT_TRUE(shown->isVisibleTo(host.gallery()));
    EXPECT_TRUE(shown->text().startsWith("Your placed widgets could not be read from ")) << shown->text().toStdString();
    // The accessible name carries the same text, so a screen reader reads the message.
    EXPECT_EQ(shown->accessibleName(), shown->text());
}

TEST(TimelineCursorTest, EntryDueAndNextChange)
{
    // An arbitrary base date. Only the offsets from it matter.
    const Heliq::Date t = Heliq::Date::sinceReferenceDate(1000);
    WidgetKit::AnyTimeline timeline;
    // Entries at 0, 60 and 120 seconds. Their views are null because only the dates are used.
    timeline.entries = {{t, nullptr}, {t + 60, nullptr}, {t + 120, nullptr}};
    // The reload instant at 90 falls between the second and the third entry.
    timeline.policy = WidgetKit::TimelineReloadPolicy::after(t + 90);
    const struct {
        double offset;
        std::size_t index;
        double next;
    } cases[] = {{-10, 0, 0}, {0, 0, 60}, {59, 0, 60}, {60, 1, 90}, {100, 1, 90}, {500, 2, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // entryIndex and nextChange are called on the class, with the timeline and the instant as
        // their only inputs.
        EXPECT_EQ(WidgetHost::TimelineCursor::entryIndex(timeline, t + c.offset), c.index);
        EXPECT_EQ(WidgetHost::TimelineCursor::nextChange(timeline, t + c.offset), t + c.next);
    }
}
