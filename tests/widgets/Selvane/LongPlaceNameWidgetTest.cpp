// The place's name on the small and medium prayer widgets, for the longest names of the gazetteer in English
// and Indonesian: the whole name, or its beginning up to a word with "…", within the widget; the whole name
// for pointing at it and for screen readers.
#include "widgets/Selvane/PrayerWidgetView.hpp"

#include "widgets/widgetkit/WidgetFamily.hpp"
#include "widgets/widgetkit/WidgetText.hpp"
#include "tests/services/desktop/LongPlaceNames.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace PrayerCore;
using namespace widget_test;
using WidgetKit::WidgetFamily;

namespace {

// "locality, region, country", as the Locations screen names a found place.
std::string nameOf(const platform::Placemark& mark)
{
    std::string name = mark.locality.value_or("");
    for (const auto& part : {mark.administrativeArea, mark.country}) {
        if (part && !part->empty()) {
            name += ", " + *part;
        }
    }
    return name;
}

TEST(LongPlaceNameWidgetTest, ThePlaceEndsAtAWordInBothFamiliesAndLanguages)
{
    application();
    for (const AppLanguage& language : {AppLanguage::english(), AppLanguage::indonesian()}) {
        for (const platform::Placemark& mark : long_place_names::placemarks(language.locale())) {
            const Place place {UUID::random(), nameOf(mark), *mark.latitude, *mark.longitude, *mark.timeZoneID};
            const QString name = QString::fromStdString(place.name);
            WidgetContext stored = record(std::nullopt, language);
            stored.place = place;
            const Selvane::PrayerEntry entry = Selvane::PrayerEntry::make(core_test::local(place, 2025, 3, 10, 13), stored);
            for (const WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
                SCOPED_TRACE(place.name + " in the " + std::string(WidgetKit::rawValue(family)) + " widget");
                Selvane::PrayerWidgetView view(entry, environment(family, entry.date));
                view.setFixedSize(WidgetKit::widgetSize(family));
                view.show();
                QCoreApplication::processEvents();
                const auto* label = view.findChild<WidgetKit::WidgetText*>("placeName");
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), name);
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(const_cast<WidgetKit::WidgetText*>(label));
                ASSERT_NE(node, nullptr);
                EXPECT_EQ(node->text(QAccessible::Name), name);
                EXPECT_EQ(label->toolTip(), name);
                const int left = label->mapTo(&view, QPoint(0, 0)).x();
                EXPECT_TRUE(left >= 0 && left + label->width() <= view.width()) << "outside the widget";
                const QString shown = label->shownText();
                const QFontMetricsF metrics(label->fittedFont());
                const int width = label->contentsRect().width();
                EXPECT_TRUE(long_place_names::wholeOrCutAtWord(shown, name, metrics, width)) << "shows " << shown.toStdString();
                EXPECT_LE(metrics.horizontalAdvance(shown), width) << "shows " << shown.toStdString();
            }
        }
    }
}

} // namespace
