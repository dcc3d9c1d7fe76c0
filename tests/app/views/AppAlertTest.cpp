// The application's alert: sized to its message instead of a narrow column, with its texts in place from
// the moment it opens.

#include "app/views/shell/AppAlert.hpp"
#include "tests/app/views/ViewTesting.hpp"

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace AppStoreTesting;

class AppAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewTesting::application();
        store = harness.makeStore();
        harness.settle();
        window = std::make_unique<QWidget>();
        window->resize(1020, 740);
        alert = new Orvessa::AppAlert(*store, *window);
        window->show();
    }

    StoreHarness harness;
    std::unique_ptr<Orvessa::AppStore> store;
    std::unique_ptr<QWidget> window;
    Orvessa::AppAlert* alert = nullptr;
};

TEST_F(AppAlertTest, TheMessageTakesFewLinesAndTheBoxLeavesItsTitleRoom)
{
    const struct {
        const char* name;
        std::string message;
        int mostLines;
    } cases[] = {
        {"short", "Invalid coordinates.", 1},
        {"a sentence", "Could not schedule reminders: The pending notifications could not be written.", 2},
        {"a paragraph",
         "Launch at login could not be turned on. Check that your desktop starts the programs in "
                            "your autostart folder, then try again from the Settings screen of the application.",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->setError(c.message);
        QCoreApplication::processEvents();
        QMessageBox* box = alert->box();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text().toStdString(), c.message);

        const QFontMetrics metrics(message->font());
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, message->contentsRect().width(), 10000),
                                                   Qt::TextWordWrap, message->text());
        const int lines = (wrapped.height() + metrics.leading()) / metrics.lineSpacing();
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, c.mostLines) << "the message wraps in a column " << message->width() << " pixels wide";
        // Room for the title "Orvessa" beside a title bar's icon and buttons, as on any desktop.
        EXPECT_GE(box->width(), metrics.horizontalAdvance(QStringLiteral("Orvessa")) + 200);
        EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("appAlertOK"))->text(), QStringLiteral("OK"));

        store->setError(std::nullopt);
        QCoreApplication::processEvents();
        EXPECT_EQ(alert->box(), nullptr);
    }
}

// Failures told together open one alert that names each, in its own paragraph, translated when shown;
// one told while it is open waits for the next alert rather than change the message being read, and OK
// dismisses only what the alert showed.
TEST_F(AppAlertTest, FailuresToldTogetherShareOneAlertAndALaterOneOpensTheNext)
{
    const std::string flight = "The flight was not saved. Could not create a file in /home/user/.config/orvessa: "
                               "Permission denied.";
    const std::string widgets = "Could not update widgets: Could not create a file in /home/user/.local/share/orvessa: "
                                "Permission denied.";
    const std::string later = "Check the coordinates, time zone, and calculation settings.";
    AppPreferences preferences;
    preferences.language = AppLanguage::indonesian();
    store->setPreferences(preferences);
    const auto shownText = [this] {
        QCoreApplication::processEvents();
        return alert->box() ? alert->box()->informativeText().toStdString() : std::string("no alert");
    };
    const auto clickOK = [this] {
        if (alert->box() == nullptr) {
            ADD_FAILURE() << "no alert to dismiss";
            return;
        }
        alert->box()->findChild<QPushButton*>(QStringLiteral("appAlertOK"))->click();
        QCoreApplication::processEvents();
    };

    store->setError(flight);
    store->setError(widgets);
    const AppLanguage& indonesian = preferences.language;
    EXPECT_EQ(shownText(), indonesian.text(flight) + "\n\n" + indonesian.text(widgets));
    store->setError(later);
    EXPECT_EQ(shownText(), indonesian.text(flight) + "\n\n" + indonesian.text(widgets));

    clickOK();
    EXPECT_EQ(store->errors(), std::vector {later});
    EXPECT_EQ(shownText(), indonesian.text(later));
    EXPECT_NE(indonesian.text(later), later) << "translated when shown";
    clickOK();
    EXPECT_TRUE(store->errors().empty());
    EXPECT_EQ(shownText(), "no alert");
}

// What a screen reader reads of the alert: the window, then the elements it shows from top to bottom.
void readAloud(QAccessibleInterface* node, std::vector<std::pair<QRect, std::string>>& heard)
{
    if (node == nullptr || node->state().invisible) {
        return;
    }
    if (const QString name = node->text(QAccessible::Name); !name.isEmpty()) {
        heard.emplace_back(node->rect(), name.toStdString());
    }
    for (int i = 0; i < node->childCount(); ++i) {
        readAloud(node->child(i), heard);
    }
}

// The title once, then the message, then the button; the warning sign beside them says nothing more and is
// left out, in every language.
TEST_F(AppAlertTest, AListenerHearsTheTitleOnceThenTheMessage)
{
    for (const char* code : {"en", "id"}) {
        SCOPED_TRACE(code);
        AppPreferences preferences;
        preferences.language = AppLanguage(code);
        store->setPreferences(preferences);
        store->setError("City search failed. You can enter coordinates offline.");
        QCoreApplication::processEvents();
        ASSERT_NE(alert->box(), nullptr);
        const std::string message = preferences.language.text("City search failed. You can enter coordinates offline.");
        const std::string ok = preferences.language.text("OK");

        std::vector<std::pair<QRect, std::string>> found;
        readAloud(QAccessible::queryAccessibleInterface(alert->box()), found);
        ASSERT_FALSE(found.empty());
        std::stable_sort(found.begin() + 1, found.end(),
                         [](const auto& a, const auto& b) { return a.first.top() < b.first.top(); });
        std::vector<std::string> heard;
        for (const auto& [where, name] : found) {
            heard.push_back(name);
        }
        EXPECT_EQ(heard, (std::vector<std::string> {"Orvessa", message, ok}));

        store->setError(std::nullopt);
        QCoreApplication::processEvents();
    }
}

} // namespace
