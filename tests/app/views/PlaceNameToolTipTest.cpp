// A place whose name looks like markup: wherever the application puts the name into a tooltip (the tray
// panel and every section of the main window), the tooltip reads the name exactly as it is written.
#include "tests/app/views/ShellTesting.hpp"

#include "app/views/shell/MainView.hpp"
#include "app/views/shell/OrvessaApp.hpp"
#include "tests/platform/text/ShownToolTip.hpp"

#include <QAccessible>

#include <gtest/gtest.h>

namespace {

using namespace ShellTesting;
using Orvessa::AppSection;
using Orvessa::OrvessaApp;

TEST(PlaceNameToolTipTest, ANameThatLooksLikeMarkupReadsAsWrittenInEveryTooltip)
{
    const QString name = QStringLiteral("<b>Bold</b> & Co");
    ASSERT_TRUE(Qt::mightBeRichText(name));
    const Place place {UUID::random(), name.toStdString(), -6.2088, 106.8456, "Asia/Jakarta"};
    AppPreferences preferences = manualPreferences(place);
    preferences.savedPlaces = {place};
    StoreHarness harness;
    std::unique_ptr<AppStore> store = makeStore(harness, preferences);
    auto app = std::make_unique<OrvessaApp>(*store);
    app->start();
    app->togglePanel();
    QCoreApplication::processEvents();

    // Where the name is known to go into a tooltip; any other tooltip that carries it is checked too.
    const struct {
        std::optional<AppSection> section; // none: the tray panel
        const char* objectName;
    } spots[] = {
        {std::nullopt, "menuPlace"},
        {AppSection::today, "footerName"},
        {AppSection::today, "placeName"},
        {AppSection::qibla, "qiblaPlace"},
        {AppSection::timetable, "placeLine"},
        {AppSection::locations, "placeName"},
    };
    for (const auto& spot : spots) {
        QWidget* root = app->panelWindow();
        if (spot.section) {
            app->mainView()->setSelected(*spot.section);
            QCoreApplication::processEvents();
            root = app->mainView();
        }
        SCOPED_TRACE(std::string(spot.objectName) + (spot.section ? " in the main window" : " in the tray panel"));
        ASSERT_NE(root, nullptr);
        int carrying = 0;
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            const QString read = text_test::shownToolTip(widget->toolTip());
            if (widget->objectName() == QLatin1String(spot.objectName) && widget->isVisibleTo(root)) {
                EXPECT_TRUE(read.contains(name)) << "reads " << read.toStdString();
                // A screen reader reads the description, which is the tooltip unless set: the name as written.
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
                ASSERT_NE(node, nullptr);
                EXPECT_TRUE(node->text(QAccessible::Description).contains(name))
                    << "heard " << node->text(QAccessible::Description).toStdString();
                ++carrying;
            } else if (read.contains(QStringLiteral("Bold"))) {
                EXPECT_TRUE(read.contains(name)) << widget->objectName().toStdString() << " reads " << read.toStdString();
            }
        }
        EXPECT_GT(carrying, 0) << "no shown element of that name";
    }
    app.reset();
    store.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
