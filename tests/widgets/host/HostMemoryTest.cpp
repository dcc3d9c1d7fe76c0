// The widget host program with a hostile App Group record: its memory must stay bounded whatever the
// record holds. Runs the real host (offscreen, in temporary XDG folders) and reads its resident size.
#include "PrayerCore/Sharing/WidgetContext.hpp"
#include "platform/storage/Bundle.hpp"
#include "platform/storage/UserDefaults.hpp"
#include "services/interfaces/Clock.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace PrayerCore;
using namespace widget_test;

namespace {

const std::filesystem::path bundleFolder = std::filesystem::path(ORVESSA_BINARY_DIR) / "Orvessa";

// A size line of a running process's status in /proc ("VmRSS", "VmHWM"), in kB; 0 when it cannot be read.
long statusKB(qint64 pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return 0;
}

// A record as the application writes it, but whose flight route is repeated until the record is about
// `bytes` long, every point a little later than the one before, all within the host's next hours.
std::string hostileRecord(std::size_t bytes)
{
    const Heliq::Date now = platform::SystemClock().now();
    WidgetContext context = record(flight(now - 3600, 10 * 3600));
    context.updatedAt = now;
    JSON json = context.toJSON();
    const JSON point = json["flight"]["route"].at(0);
    JSON& route = json["flight"]["route"];
    route = JSON::array();
    const std::size_t pointBytes = point.dump().size() + 1;
    const std::size_t count = bytes / pointBytes;
    for (std::size_t i = 0; i < count; ++i) {
        JSON copy = point;
        copy["date"] = point["date"].get<double>() + 0.05 * static_cast<double>(i);
        route.push_back(std::move(copy));
    }
    return json.dump();
}

} // namespace

TEST(WidgetHostMemory, AThirtyMegabyteRecordLeavesTheHostUnderOneHundredMegabytes)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own bookkeeping makes resident sizes meaningless";
#endif
    const QString host = QString::fromStdString((bundleFolder / "orvessa-widget-host").string());
    ASSERT_TRUE(std::filesystem::exists(host.toStdString())) << "build the host first";
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = folders.path() + "/" + variable;
        std::filesystem::create_directories(path.toStdString());
        std::filesystem::permissions(path.toStdString(), std::filesystem::perms::owner_all);
        environment.insert(variable, path);
        ::setenv(variable, path.toLocal8Bit().constData(), 1);
    }
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    // The host says when it has shown its widgets.
    environment.insert("ORVESSA_WIDGET_HOST_PROBE", "1");

    // One widget of each kind, as a user would have them.
    const std::filesystem::path config = (folders.path() + "/XDG_CONFIG_HOME/orvessa").toStdString();
    std::filesystem::create_directories(config);
    std::ofstream(config / "org.orvessa.widget-host.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>placements</key>
	<array>
		<dict><key>id</key><string>a</string><key>kind</key><string>Orvessa.Schedule</string><key>family</key><string>systemMedium</string><key>x</key><integer>20</integer><key>y</key><integer>20</integer></dict>
		<dict><key>id</key><string>b</string><key>kind</key><string>Orvessa.Flight</string><key>family</key><string>systemMedium</string><key>x</key><integer>20</integer><key>y</key><integer>220</integer></dict>
	</array>
</dict>
</plist>
)";

    const auto group = platform::Bundle(bundleFolder / "PlugIns" / "Selvane.widget").infoValue("PrayerAppGroup");
    ASSERT_TRUE(group && group->asString());
    const auto store = platform::UserDefaults::appGroup(*group->asString());
    ASSERT_TRUE(store);
    const std::string text = hostileRecord(30 * 1024 * 1024);
    ASSERT_GE(text.size(), 29u * 1024 * 1024);
    store->set("widgetContext.v1", platform::PropertyListValue::data(text));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(host, {});
    ASSERT_TRUE(process.waitForStarted(20000));
    // Reading a defaults file this large costs its bytes a few times over while it is read; what must stay
    // bounded is what the host keeps once it has read the record, built its timelines and shown them, which
    // it says on its standard output. A loaded machine may take long to get there; the deadline only keeps a
    // host that never does from hanging the test.
    const QDeadlineTimer deadline(std::chrono::minutes(5));
    while (!process.canReadLine() && process.state() == QProcess::Running && !deadline.hasExpired()) {
        process.waitForReadyRead(1000);
    }
    const QByteArray shown = process.readLine();
    const long resident = statusKB(process.processId(), "VmRSS");
    const long peak = statusKB(process.processId(), "VmHWM");
    const bool running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished(5000);
    ASSERT_TRUE(running) << "the host must not fall over on a record it cannot use";
    ASSERT_EQ(shown.toStdString(), "widgets-shown 2 on offscreen\n") << "the host did not show its widgets within five minutes";
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, 100 * 1024) << "resident " << resident << " kB, peak " << peak << " kB";
}
