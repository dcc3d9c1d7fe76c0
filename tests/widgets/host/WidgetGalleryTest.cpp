// The gallery and the placed windows as people and screen readers meet them: what each button adds, what
// each window is called, and the host's own texts in the widgets' language.

#include "widgets/host/WidgetGallery.hpp"

#include "PrayerCore/Sharing/SharedData.hpp"
#include "platform/storage/Bundle.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"
#include "tests/widgets/host/HostTestSupport.hpp"
#include "widgets/Selvane/OrvessaWidgetBundle.hpp"
#include "widgets/host/WidgetExtensionLoader.hpp"
#include "widgets/host/WidgetHost.hpp"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace PrayerCore;
using namespace widget_test;
using WidgetHost::Host;
using WidgetHost::PlacementStore;
using WidgetKit::WidgetFamily;

namespace {

using host_test::extensionFolder;

class WidgetGalleryTest : public host_test::FreshFolders {};

QStringList menuTexts(WidgetHost::WidgetWindow* window)
{
    QStringList texts;
    const auto menu = window->contextMenu();
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

} // namespace

// Each section has a button per size; each says which widget and which size it adds.
TEST_F(WidgetGalleryTest, EveryAddButtonNamesItsWidgetAndSize)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const struct {
        AppLanguage language;
        QString add;
        QStringList names; // in gallery order
    } cases[] = {
        {AppLanguage::english(),
         "Add",
         {"Add Orvessa · Prayer Times, small", "Add Orvessa · Prayer Times, medium",
          "Add Orvessa · Flight Planner, small", "Add Orvessa · Flight Planner, medium"}},
        {AppLanguage::indonesian(),
         "Tambah",
         {"Tambah Orvessa · Waktu Salat, kecil", "Tambah Orvessa · Waktu Salat, sedang",
          "Tambah Orvessa · Perencana Penerbangan, kecil", "Tambah Orvessa · Perencana Penerbangan, sedang"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.rawValue());
        const Selvane::OrvessaWidgetBundle bundle(source(now, record(std::nullopt, c.language)));
        Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
        host.setLanguageSource([&c] { return c.language; });
        host.showGallery();
        QStringList names;
        for (const QPushButton* button : host.gallery()->findChildren<QPushButton*>()) {
            EXPECT_EQ(button->text(), c.add);
            EXPECT_EQ(button->toolTip(), button->accessibleName());
            names << button->accessibleName();
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    }
}

// A placed window is named after its widget and the place it shows; while the session is locked the
// place is hidden from its name too.
TEST_F(WidgetGalleryTest, APlacedWindowIsNamedByItsWidgetAndPlace)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const struct {
        const char* kind;
        std::optional<WidgetContext> stored;
        AppLanguage language;
        QString name;
    } cases[] = {
        {"Orvessa.Schedule", record(), AppLanguage::english(), "Orvessa · Prayer Times · Jakarta"},
        {"Orvessa.Schedule", record(std::nullopt, AppLanguage::indonesian()), AppLanguage::indonesian(),
         "Orvessa · Waktu Salat · Jakarta"},
        {"Orvessa.Flight", record(flight(now - 600)), AppLanguage::english(), "Orvessa · Flight Planner · CGK → JED"},
        // Nothing to show yet: the widget alone.
        {"Orvessa.Schedule", std::nullopt, AppLanguage::english(), "Orvessa · Prayer Times"},
        {"Orvessa.Flight", record(), AppLanguage::english(), "Orvessa · Flight Planner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Selvane::OrvessaWidgetBundle bundle(source(now, c.stored));
        Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {});
        host.setLanguageSource([&c] { return c.language; });
        WidgetHost::WidgetWindow* window = host.addWidget(c.kind, WidgetFamily::systemMedium, {0, 0});
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->accessibleName(), c.name);
        EXPECT_EQ(window->windowTitle(), c.name);

        host.setLocked(true);
        EXPECT_EQ(window->accessibleName(), QString::fromStdString(host.configuration(c.kind)->displayName()));
        host.setLocked(false);
        EXPECT_EQ(window->accessibleName(), c.name);
    }
}

// The host reads the language where the widgets do, in the shared record: its own texts, the gallery's
// texts and both previews follow it, and stay English without a record.
TEST_F(WidgetGalleryTest, TheHostsTextsFollowTheSharedRecordsLanguage)
{
    const auto loaded = WidgetHost::loadExtension(extensionFolder);
    ASSERT_NE(loaded.bundle, nullptr) << loaded.error.toStdString();
    const auto appGroup = platform::Bundle(extensionFolder).infoValue("PrayerAppGroup");
    ASSERT_TRUE(appGroup && appGroup->asString());
    const auto group = platform::UserDefaults::appGroup(*appGroup->asString());
    ASSERT_TRUE(group);

    const struct {
        std::optional<AppLanguage> recorded; // none: no record
        QString title, add, phase;
        QStringList menu;
    } cases[] = {
        {std::nullopt, "Widgets", "Add", "In flight · estimated", {"Add Widgets…", "Remove Widget"}},
        {AppLanguage::indonesian(), "Widget", "Tambah", "Dalam penerbangan · perkiraan", {"Tambah Widget…", "Hapus Widget"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded ? c.recorded->rawValue() : "no record");
        std::optional<WidgetContext> stored;
        if (c.recorded) {
            stored = record(std::nullopt, *c.recorded);
            stored->updatedAt = platform::SystemClock().now();
        }
        SharedData::writeWidget(stored, group);
        EXPECT_EQ(WidgetHost::widgetLanguage(extensionFolder), c.recorded.value_or(AppLanguage::english()));

        Host host(*loaded.bundle, std::make_shared<platform::SystemClock>(), placements(), [](const QString&) {});
        host.setLanguageSource([] { return WidgetHost::widgetLanguage(extensionFolder); });
        host.showGallery();
        const WidgetHost::WidgetGallery* gallery = host.gallery();
        EXPECT_EQ(gallery->windowTitle(), c.title);
        for (const QPushButton* button : gallery->findChildren<QPushButton*>()) {
            EXPECT_EQ(button->text(), c.add);
        }
        // The flight preview (the sample flight, in the air) speaks the same language as the prayer preview.
        const QWidget* flightSection = gallery->findChild<QWidget*>("gallery.Orvessa.Flight");
        ASSERT_NE(flightSection, nullptr);
        EXPECT_EQ(textOf(flightSection, "phase"), c.phase);

        WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {0, 0});
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(menuTexts(window), c.menu);
    }
}
