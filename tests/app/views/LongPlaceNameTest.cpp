// The longest place names of the gazetteer, wherever the application shows the place: in the tray panel
// and in the main window at its smallest size, in English and Indonesian. Each label either shows the
// whole name (over as many lines as it needs) or ends it at a word with "…", never cut inside a word or
// by the edge of what holds it; screen readers and the tooltip always get the whole name.
#include "tests/app/views/ShellTesting.hpp"
#include "tests/app/views/WrappedLines.hpp"

#include "app/views/settings/LocationsView.hpp"
#include "app/views/shell/MainView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/shell/OrvessaApp.hpp"
#include "app/views/style/NameLabel.hpp"
#include "tests/services/desktop/LongPlaceNames.hpp"

#include <QAccessible>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace ShellTesting;
using Orvessa::AppSection;
using Orvessa::OrvessaApp;
using Orvessa::qs;

// Where a place's name is shown: in the tray panel (no section) or on a section of the main window.
struct Spot {
    const char* where;
    std::optional<AppSection> section;
    const char* objectName;
    bool withZone; // the line reads "name · zone"
    bool found;    // a row of the city search
};

const Spot spots[] = {
    {"tray panel header", std::nullopt, "menuPlace", false, false},
    {"sidebar footer", AppSection::today, "footerName", false, false},
    {"Today heading", AppSection::today, "placeName", false, false},
    {"Qibla", AppSection::qibla, "qiblaPlace", false, false},
    {"Timetable heading", AppSection::timetable, "placeLine", true, false},
    {"Locations saved row", AppSection::locations, "placeName", false, false},
    {"Locations search row", AppSection::locations, "resultText", true, true},
};

// Whether the widget lies across within each of its ancestors up to its window (so that no edge, such as
// a scroll area's, cuts it off at the side).
bool insideAcross(const QWidget& widget)
{
    for (const QWidget* ancestor = widget.parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        const int left = widget.mapTo(ancestor, QPoint(0, 0)).x();
        if (left < 0 || left + widget.width() > ancestor->width()) {
            return false;
        }
        if (ancestor->isWindow()) {
            break;
        }
    }
    return true;
}

// What a label shows at its present size: a name label's shortened line, any other label its whole text.
QString shownText(const QLabel& label)
{
    const auto* name = qobject_cast<const Orvessa::NameLabel*>(&label);
    return name != nullptr ? name->shownText() : label.text();
}

// `zone`, when the line holds one, stays whole on one line where the name wraps.
void expectReadable(const QLabel& label, const QString& name, const QString& zone = QString())
{
    ASSERT_TRUE(label.isVisibleTo(label.window()));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(&label));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->text(QAccessible::Name).contains(name)) << node->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(label.toolTip().contains(name)) << label.toolTip().toStdString();
    EXPECT_TRUE(insideAcross(label)) << "cut off at the side, " << label.width() << " wide";
    if (label.wordWrap() && shownText(label) == label.text()) {
        // Every word fits a line, and every line fits the height the label was given.
        EXPECT_LE(label.minimumSizeHint().width(), label.width());
        EXPECT_LE(label.heightForWidth(label.width()), label.height()) << label.width() << " wide";
        if (const auto* wrapping = qobject_cast<const Orvessa::NameLabel*>(&label); wrapping && !zone.isEmpty()) {
            const QStringList lines = ViewTesting::wrappedLines(*wrapping);
            EXPECT_TRUE(ViewTesting::onOneLine(lines, zone)) << lines.join(QStringLiteral(" / ")).toStdString();
        }
    } else {
        const QString shown = shownText(label);
        const QFontMetricsF metrics(label.font());
        const int width = label.contentsRect().width();
        EXPECT_TRUE(long_place_names::wholeOrCutAtWord(shown, label.text(), metrics, width))
            << "shows " << shown.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << "shows " << shown.toStdString();
    }
}

class LongPlaceNameTest : public ::testing::TestWithParam<AppLanguage> {
protected:
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<OrvessaApp> app;

    void TearDown() override
    {
        app.reset();
        store.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Saves the place and uses it.
    void choose(const Place& place)
    {
        AppPreferences preferences = store->preferences();
        preferences.manualPlace = place;
        preferences.savedPlaces = {place};
        store->setPreferences(preferences);
        store->savePreferences();
        harness.settle();
        settle();
    }

    // Searches the city on the Locations screen shown, which finds the placemark.
    void search(const platform::Placemark& found)
    {
        QWidget& screen = *app->mainView()->screen();
        screen.findChild<QLineEdit*>("query")->setText(qs(found.locality.value_or("")));
        screen.findChild<QPushButton*>("search")->click();
        harness.executor.runAll();
        ASSERT_FALSE(harness.geocoder.searches.empty());
        harness.geocoder.answerSearch(harness.geocoder.searches.size() - 1, {found});
        harness.executor.runAll();
        settle();
    }
};

TEST_P(LongPlaceNameTest, EveryLabelShowsTheWholeNameOrEndsItAtAWord)
{
    const AppLanguage language = GetParam();
    const std::vector<platform::Placemark> found = long_place_names::placemarks(language.locale());
    AppPreferences preferences = manualPreferences();
    preferences.language = language;
    store = makeStore(harness, preferences);
    app = std::make_unique<OrvessaApp>(*store);
    app->start();
    app->mainWindow()->resize(OrvessaApp::mainWindowMinimumSize);
    app->togglePanel();
    settle();
    ASSERT_EQ(app->mainWindow()->size(), OrvessaApp::mainWindowMinimumSize);

    for (const platform::Placemark& mark : found) {
        const std::optional<Place> place = Orvessa::LocationsView::place(mark);
        ASSERT_TRUE(place);
        const QString name = qs(place->name);
        SCOPED_TRACE(place->name);
        choose(*place);
        for (const Spot& spot : spots) {
            SCOPED_TRACE(spot.where);
            QWidget* root = app->panelWindow();
            if (spot.section) {
                app->mainView()->setSelected(*spot.section);
                settle();
                root = app->mainView();
            }
            if (spot.found) {
                search(mark);
            }
            const QString whole = spot.withZone ? name + QStringLiteral(" · ") + qs(place->timeZoneID) : name;
            const QLabel* label = nullptr;
            for (const QLabel* candidate : root->findChildren<QLabel*>(spot.objectName)) {
                if (candidate->text().contains(name) && candidate->isVisibleTo(root)) {
                    label = candidate;
                }
            }
            ASSERT_NE(label, nullptr) << "no label shows " << place->name;
            EXPECT_EQ(label->text(), whole);
            expectReadable(*label, name, spot.withZone ? qs(place->timeZoneID) : QString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LongPlaceNameTest,
                         ::testing::Values(AppLanguage::english(), AppLanguage::indonesian()),
                         [](const ::testing::TestParamInfo<AppLanguage>& info) {
                             return info.param.rawValue() == "id" ? std::string("Indonesian") : std::string("English");
                         });

} // namespace
