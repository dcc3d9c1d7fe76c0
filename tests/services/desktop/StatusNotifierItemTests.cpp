/*
 * Tests StatusNotifierItem on a private D-Bus with two connections: one is the application that
 * owns the item, the other is a panel that hosts a watcher and calls back into the item.
 * TestWatcher records each registration. It then lets Qt answer normally, answers with an
 * AccessDenied error, or keeps the call unanswered, so each start-up path can be driven.
 * SignalCatcher collects the item's signals as the panel receives them. The tests check what a
 * host reads, how clicks come back as Qt signals, how repeated or batched changes are announced,
 * re-registration when a watcher reappears, and that slow or missing watchers end in noWatcher
 * while the event loop keeps turning.
 */
#include "services/desktop/StatusNotifierItem.hpp"

#include "PrivateBus.hpp"
#include "QtTestSupport.hpp"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QTimer>

using platform::StatusNotifierItem;

namespace {

// What a panel offers: a StatusNotifierWatcher that takes items, refuses them, or never answers.
class TestWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    // With accept, the slot simply returns and Qt sends an empty reply. Refuse and never both take
    // over the reply with setDelayedReply: refuse sends an error, and never keeps the call in
    // held_.
    enum class Answer { accept, refuse, never };

    explicit TestWatcher(QDBusConnection connection, Answer answer = Answer::accept)
        : connection_(std::move(connection)), answer_(answer)
    {
    }
    // The destructor calls leave() again even after an explicit leave(), as in the late-panel
    // test. Either way, the next watcher in a test can take the same name and path.
    ~TestWatcher() override { leave(); }

    bool appear()
    {
        // The object is exported before the well-known name is taken, so a client reacting to the
        // name's appearance finds the path already answering. The && skips taking the name if
        // export fails.
        return connection_.registerObject(QStringLiteral("/StatusNotifierWatcher"), this, QDBusConnection::ExportAllSlots)
            && connection_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    void leave()
    {
        // Releasing the name is the part other bus clients can see as the watcher going away; the
        // object path is dropped after it.
        connection_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    }

    // Holds every service name the item asked to register, in call order. It is recorded before
    // deciding how to answer, so refused and unanswered attempts are counted too.
    QStringList registered;

public Q_SLOTS:
    // Qt fills the trailing QDBusMessage with the incoming call; it is not part of the D-Bus
    // signature, so the method still takes one string.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        registered << service;
        if (answer_ == Answer::refuse) {
            // The delayed reply stops Qt's automatic empty reply when the slot returns, leaving
            // the error below as the only answer.
            message.setDelayedReply(true);
            connection_.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("not here")));
        } else if (answer_ == Answer::never) {
            message.setDelayedReply(true);
            // Nothing is ever sent for a held call, so the item's call stays pending. The tests
            // then expect the item to give up through its time limit or through the watcher
            // leaving.
            held_ << message;
        }
    }

private:
    QDBusConnection connection_;
    Answer answer_;
    QList<QDBusMessage> held_;
};

// Catches the item's signals on the panel's side of the bus.
class SignalCatcher : public QObject {
    Q_OBJECT

public:
    // These counts are compared after the loop has run a while longer, so a duplicated signal
    // shows up as an extra entry.
    int newTitle = 0;
    QList<QStringList> newLabels;
    QList<QVariantMap> changedProperties;

public Q_SLOTS:
    void onNewTitle() { ++newTitle; }
    void onNewLabel(const QString& label, const QString& guide) { newLabels << QStringList {label, guide}; }
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        // PropertiesChanged also arrives for other interfaces, so only changes to the item's own
        // interface are recorded.
        if (interface == QLatin1String("org.kde.StatusNotifierItem"))
            changedProperties << changed;
    }
};

class StatusNotifierItemTest : public ::testing::Test {
protected:
    PrivateBus bus;
    // QDBusConnection has no default constructor, so these start as unopened named connections
    // until SetUp assigns live ones.
    QDBusConnection application {QStringLiteral("unset")};
    QDBusConnection panel {QStringLiteral("unset")};

    void SetUp() override
    {
        // Without a dbus-daemon, every test of this fixture is skipped rather than failed.
        if (!bus.available())
            GTEST_SKIP() << "dbus-daemon is not installed";
        application = bus.connect(QStringLiteral("application"));
        panel = bus.connect(QStringLiteral("panel"));
        ASSERT_TRUE(application.isConnected());
        ASSERT_TRUE(panel.isConnected());
    }

    // A call from the panel to the item, answered while this thread's loop keeps turning.
    QDBusMessage callItem(const QString& interface, const QString& method, const QVariantList& arguments = {})
    {
        // The destination is the application connection's unique name, so the call reaches the
        // object that connection exports at /StatusNotifierItem.
        QDBusMessage message = QDBusMessage::createMethodCall(application.baseService(), QStringLiteral("/StatusNotifierItem"),
                                                              interface, method);
        message.setArguments(arguments);
        // BlockWithGui keeps processing this thread's events while waiting, so the item, handled
        // on the same thread, can answer. After 5000 ms an error message is returned instead of
        // hanging.
        return panel.call(message, QDBus::BlockWithGui, 5000);
    }
};

TEST_F(StatusNotifierItemTest, RegistersWithTheWatcherAndShowsEveryPropertyToThePanel)
{
    // The watcher is exported on the panel connection, a different bus client from the
    // application, as a separate panel process would be.
    TestWatcher watcher(panel);
    ASSERT_TRUE(watcher.appear());
    StatusNotifierItem item(application, QStringLiteral("org.orvessa.Orvessa"));
    item.setTitle(QStringLiteral("Orvessa"));
    item.setIcon(QStringLiteral("org.orvessa.Orvessa-symbolic"), QStringLiteral("/opt/icons"),
                 {platform::StatusNotifierPixmap {1, 1, QByteArray("\xff\x10\x20\x30", 4)}});
    item.setToolTip(QStringLiteral("Masjid al-Haram and Ka'bah · Orvessa"), QStringLiteral("Asr 15:10 (in 1 h)"));
    item.setLabel(QStringLiteral("Asr 15:10 (in 1 h)"), QStringLiteral("Maghrib 18:00 (in 12 h 59 min)"));
    EXPECT_EQ(item.state(), StatusNotifierItem::State::starting);
    item.start();
    // Registration finishes asynchronously, so the state is polled while events run.
    ASSERT_TRUE(waitUntil([&] { return item.state() == StatusNotifierItem::State::registered; }));
    // Expects exactly one registration, carrying the application's unique name.
    EXPECT_EQ(watcher.registered, QStringList {application.baseService()});

    // Hosts read the properties through introspection: each one is listed with its type.
    const QDBusMessage introspection = callItem(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage) << introspection.errorMessage().toStdString();
    const QString xml = introspection.arguments().value(0).toString();
    // Each pair is a property name and its D-Bus signature. For example, IconPixmap's a(iiay) is a
    // list of width, height and bytes, matching the {1, 1, four bytes} pixmap set above.
    const std::vector<std::pair<const char*, const char*>> properties {
        {"Category", "s"}, {"Id", "s"}, {"Title", "s"}, {"Status", "s"}, {"IconName", "s"},
        {"IconThemePath", "s"}, {"IconPixmap", "a(iiay)"}, {"ToolTip", "(sa(iiay)ss)"}, {"ItemIsMenu", "b"},
        {"Menu", "o"}, {"XAyatanaLabel", "s"}, {"XAyatanaLabelGuide", "s"}};
    for (const auto& [name, type] : properties) {
        // Matching the whole attribute text also checks that every property is read-only.
        EXPECT_TRUE(xml.contains(QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"read\"").arg(name, type)))
            << name;
    }
    for (const char* member : {"<method name=\"Activate\"", "<method name=\"SecondaryActivate\"", "<method name=\"ContextMenu\"",
                               "<signal name=\"NewTitle\"", "<signal name=\"XAyatanaNewLabel\"", "<signal name=\"NewToolTip\""}) {
        EXPECT_TRUE(xml.contains(QLatin1String(member))) << member;
    }

    const QDBusMessage all = callItem(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"),
                                      {QStringLiteral("org.kde.StatusNotifierItem")});
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
    // GetAll answers with an a{sv}, which is unpacked here into a map keyed by property name.
    const QVariantMap values = qdbus_cast<QVariantMap>(all.arguments().value(0));
    EXPECT_EQ(values.value("Id").toString(), "org.orvessa.Orvessa");
    EXPECT_EQ(values.value("Category").toString(), "ApplicationStatus");
    EXPECT_EQ(values.value("Status").toString(), "Active");
    EXPECT_EQ(values.value("Title").toString(), "Orvessa");
    EXPECT_EQ(values.value("IconName").toString(), "org.orvessa.Orvessa-symbolic");
    EXPECT_EQ(values.value("IconThemePath").toString(), "/opt/icons");
    EXPECT_EQ(values.value("ItemIsMenu").toBool(), false);
    // Menu is an object path, so it arrives as QDBusObjectPath rather than a string.
    EXPECT_EQ(qdbus_cast<QDBusObjectPath>(values.value("Menu")).path(), "/NO_DBUSMENU");
    EXPECT_EQ(values.value("XAyatanaLabel").toString(), "Asr 15:10 (in 1 h)");
    EXPECT_EQ(values.value("XAyatanaLabelGuide").toString(), "Maghrib 18:00 (in 12 h 59 min)");
    const auto toolTip = qdbus_cast<platform::StatusNotifierToolTip>(values.value("ToolTip"));
    EXPECT_EQ(toolTip.title, "Masjid al-Haram and Ka'bah · Orvessa");
    EXPECT_EQ(toolTip.description, "Asr 15:10 (in 1 h)");
    const auto pixmaps = qdbus_cast<QList<platform::StatusNotifierPixmap>>(values.value("IconPixmap"));
    ASSERT_EQ(pixmaps.size(), 1);
    EXPECT_EQ(pixmaps[0].width, 1);
    EXPECT_EQ(pixmaps[0].argb, QByteArray("\xff\x10\x20\x30", 4));

    // Clicks on the panel reach the application with their position.
    QList<std::pair<QString, QPoint>> clicks;
    QObject::connect(&item, &StatusNotifierItem::activateRequested, [&](QPoint p) { clicks.append({"activate", p}); });
    QObject::connect(&item, &StatusNotifierItem::secondaryActivateRequested, [&](QPoint p) { clicks.append({"secondary", p}); });
    QObject::connect(&item, &StatusNotifierItem::contextMenuRequested, [&](QPoint p) { clicks.append({"context", p}); });
    for (const char* method : {"Activate", "SecondaryActivate", "ContextMenu"}) {
        // {40, 2} is the x and y a host passes. Each call must get a normal reply, and the
        // position must come out as QPoint(40, 2).
        const QDBusMessage reply = callItem(QStringLiteral("org.kde.StatusNotifierItem"), QLatin1String(method), {40, 2});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method;
    }
    const QList<std::pair<QString, QPoint>> expected {{"activate", {40, 2}}, {"secondary", {40, 2}}, {"context", {40, 2}}};
    // The order of the entries also shows that each method reaches its own signal.
    EXPECT_EQ(clicks, expected);
}

TEST_F(StatusNotifierItemTest, ChangesAreAnnouncedOnceInEveryWayTheHostsListen)
{
    TestWatcher watcher(panel);
    ASSERT_TRUE(watcher.appear());
    StatusNotifierItem item(application, QStringLiteral("org.orvessa.Orvessa"));
    item.setLabel(QStringLiteral("Prayer Times"), QStringLiteral("Prayer Times"));
    item.start();
    ASSERT_TRUE(waitUntil([&] { return item.state() == StatusNotifierItem::State::registered; }));

    SignalCatcher catcher;
    const QString sender = application.baseService();
    const QString path = QStringLiteral("/StatusNotifierItem");
    // The match rules name the application's unique name and the item's path, so only this item's
    // signals are caught.
    ASSERT_TRUE(panel.connect(sender, path, "org.kde.StatusNotifierItem", "NewTitle", &catcher, SLOT(onNewTitle())));
    ASSERT_TRUE(panel.connect(sender, path, "org.kde.StatusNotifierItem", "XAyatanaNewLabel", &catcher,
                              SLOT(onNewLabel(QString, QString))));
    ASSERT_TRUE(panel.connect(sender, path, "org.freedesktop.DBus.Properties", "PropertiesChanged", &catcher,
                              SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))));
    // Called before any change, so the signals below are not emitted ahead of the panel's
    // subscriptions.
    waitForMatchRules(panel);

    item.setLabel(QStringLiteral("Asr 15:10 (in 1 h)"), QStringLiteral("Maghrib 18:00 (in 12 h 59 min)"));
    // The identical second call must add neither a label signal nor a PropertiesChanged. The 100
    // ms run below gives any extra signal time to arrive before the counts are compared.
    item.setLabel(QStringLiteral("Asr 15:10 (in 1 h)"), QStringLiteral("Maghrib 18:00 (in 12 h 59 min)")); // unchanged
    ASSERT_TRUE(waitUntil([&] { return catcher.newLabels.size() == 1 && catcher.changedProperties.size() == 1; }));
    runEventsFor(100);
    EXPECT_EQ(catcher.newLabels, (QList<QStringList> {{"Asr 15:10 (in 1 h)", "Maghrib 18:00 (in 12 h 59 min)"}}));
    EXPECT_EQ(catcher.newTitle, 0); // the item's title is the application's name, not the label
    // A new title gives one NewTitle and a second PropertiesChanged carrying Title.
    item.setTitle(QStringLiteral("Orvessa"));
    ASSERT_TRUE(waitUntil([&] { return catcher.newTitle == 1 && catcher.changedProperties.size() == 2; }));
    EXPECT_EQ(catcher.changedProperties[1].value("Title").toString(), "Orvessa");
    EXPECT_EQ(catcher.changedProperties[0].value("XAyatanaLabel").toString(), "Asr 15:10 (in 1 h)");
    EXPECT_EQ(catcher.changedProperties[0].value("XAyatanaLabelGuide").toString(), "Maghrib 18:00 (in 12 h 59 min)");
    EXPECT_EQ(item.label(), "Asr 15:10 (in 1 h)");

    // What a tick changes (the label and the tooltip's line) goes out in one PropertiesChanged.
    item.setToolTip(QStringLiteral("Masjidilharam dan Kakbah · Orvessa"), QStringLiteral("Asar 15.10 (1 j lagi)"));
    // The tooltip and label are set back to back with no event processing between them, yet
    // exactly one PropertiesChanged is expected. The keys of a QVariantMap come out sorted, so the
    // expected list is alphabetical, not in setter order.
    item.setLabel(QStringLiteral("Asar 15.10 (1 j lagi)"), QStringLiteral("Asar 00.00 (0 j lagi)"));
    ASSERT_TRUE(waitUntil([&] { return catcher.changedProperties.size() == 3; }));
    runEventsFor(50);
    EXPECT_EQ(catcher.changedProperties.size(), 3);
    EXPECT_EQ(catcher.changedProperties[2].keys(), (QStringList {"ToolTip", "XAyatanaLabel", "XAyatanaLabelGuide"}));
    // The label change still raises its own XAyatanaNewLabel, the second one counted.
    EXPECT_EQ(catcher.newLabels.size(), 2);
}

TEST_F(StatusNotifierItemTest, APanelThatStartsLaterOrRestartsGetsTheItemAgain)
{
    StatusNotifierItem item(application, QStringLiteral("org.orvessa.Orvessa"));
    QList<StatusNotifierItem::State> states;
    // Every transition is recorded, so the final comparison also shows that no state was reported
    // twice in a row.
    QObject::connect(&item, &StatusNotifierItem::stateChanged, [&](StatusNotifierItem::State s) { states << s; });
    item.start();
    // No watcher exists yet, so start() settles in noWatcher.
    ASSERT_TRUE(waitUntil([&] { return item.state() == StatusNotifierItem::State::noWatcher; }));

    // The first watcher uses its own connection, so the later one on panel is a different bus
    // client, as a restarted panel would be.
    QDBusConnection firstPanel = bus.connect(QStringLiteral("first panel"));
    {
        TestWatcher late(firstPanel);
        ASSERT_TRUE(late.appear());
        ASSERT_TRUE(waitUntil([&] { return item.state() == StatusNotifierItem::State::registered; }));
        EXPECT_EQ(late.registered, QStringList {application.baseService()});
        // Releasing the name, with the watcher object still alive, is enough for the item to fall
        // back to noWatcher.
        late.leave();
        ASSERT_TRUE(waitUntil([&] { return item.state() == StatusNotifierItem::State::noWatcher; }));
    }
    TestWatcher restarted(panel);
    ASSERT_TRUE(restarted.appear());
    ASSERT_TRUE(waitUntil([&] { return item.state() == StatusNotifierItem::State::registered; }));
    EXPECT_EQ(restarted.registered, QStringList {application.baseService()});
    using S = StatusNotifierItem::State;
    // starting never appears because the item begins in that state before anything is recorded.
    EXPECT_EQ(states, (QList<S> {S::noWatcher, S::registered, S::noWatcher, S::registered}));
}

// A panel that refuses, never answers, or goes away in the middle costs the main loop nothing: the item
// counts as not shown and the loop keeps turning meanwhile.
TEST_F(StatusNotifierItemTest, ABrokenPanelNeverHoldsUpTheLoopAndCountsAsAbsent)
{
    // Each case gives how the watcher answers and whether it then leaves the bus.
    struct Case {
        const char* name;
        TestWatcher::Answer answer;
        bool leaves;
    };
    for (const Case& c : {Case {"refuses", TestWatcher::Answer::refuse, false},
                          Case {"never answers", TestWatcher::Answer::never, false},
                          Case {"leaves without answering", TestWatcher::Answer::never, true}}) {
        SCOPED_TRACE(c.name);
        QDBusConnection connection = bus.connect(QString::fromLatin1(c.name));
        TestWatcher watcher(connection, c.answer);
        ASSERT_TRUE(watcher.appear());
        // A long limit where the panel leaves: the item notices the departure, not the time-out.
        const int limitMs = c.leaves ? 60000 : 1500;
        // limitMs is passed as the fourth argument.
        StatusNotifierItem item(application, QStringLiteral("org.orvessa.Orvessa"), nullptr, limitMs);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // A 10 ms timer counts turns of the loop. A positive count while the call is held shows
        // the loop was not blocked.
        ticker.start(10);
        QElapsedTimer sinceStart;
        sinceStart.start();
        item.start();
        // Waiting until the watcher records the call ensures the item has actually asked before
        // the outcome is checked.
        ASSERT_TRUE(waitUntil([&] { return watcher.registered.size() == 1; }));
        if (c.answer == TestWatcher::Answer::never) {
            runEventsFor(100);
            // Still waiting while its limit has not passed (a loaded machine may take longer than the
            // limit to get here; then the time-out below is all there is to see).
            if (sinceStart.elapsed() < limitMs) {
                EXPECT_EQ(item.state(), StatusNotifierItem::State::starting);
            }
            EXPECT_GT(ticks, 0);
        }
        if (c.leaves) {
            // The call is still held here. With the 60000 ms limit, reaching noWatcher within the
            // 20000 ms wait below can only come from noticing the departure.
            watcher.leave();
        }
        // 20000 ms is only this wait's bound, well above the 1500 ms limit of the first two cases,
        // leaving room for a slow machine.
        ASSERT_TRUE(waitUntil([&] { return item.state() == StatusNotifierItem::State::noWatcher; }, 20000));
        runEventsFor(50);
        // Checked again after 50 ms, so a late reply or error cannot have moved the state back.
        EXPECT_EQ(item.state(), StatusNotifierItem::State::noWatcher);
    }
}

TEST(StatusNotifierItemWithoutBus, CountsAsNotShownAtOnce)
{
    // A connection looked up by a name that was never connected stays disconnected, so no bus is
    // involved.
    StatusNotifierItem item(QDBusConnection(QStringLiteral("orvessa-test-no-bus")), QStringLiteral("org.orvessa.Orvessa"));
    item.start();
    // There is no waitUntil here, so the state must already be noWatcher when start() returns.
    EXPECT_EQ(item.state(), StatusNotifierItem::State::noWatcher);
    // Changes without a bus are kept and harm nothing.
    item.setLabel(QStringLiteral("Isha 19:20 (in 5 min)"), QStringLiteral("Isha 19:20 (in 5 min)"));
    EXPECT_EQ(item.label(), "Isha 19:20 (in 5 min)");
}

} // namespace

#include "StatusNotifierItemTests.moc"
