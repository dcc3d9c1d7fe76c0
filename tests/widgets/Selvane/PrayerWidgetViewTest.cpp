// The prayer-times widget: which content an entry gets, the medium rows, the notes and the direction.

#include "widgets/Selvane/PrayerWidgetView.hpp"

#include "widgets/widgetkit/TextTimer.hpp"
#include "widgets/widgetkit/WidgetText.hpp"
#include "widgets/widgetkit/WidgetModifiers.hpp"
#include "widgets/Selvane/WidgetQiblaView.hpp"
#include "Heliq/Qibla.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Records/PlaceNames.hpp"
#include "tests/platform/text/ShownToolTip.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"

#include <QAccessible>
#include <QLayout>

#include <gtest/gtest.h>

using namespace PrayerCore;
using namespace Selvane;
using namespace widget_test;
using WidgetKit::WidgetFamily;

namespace {

// Between Dhuhr and Asr, so that Asr is next.
const Heliq::Date afternoonInJakarta = core_test::local(jakarta(), 2025, 3, 10, 13);

// Builds a view of the entry in the given family, medium unless named, with the environment's
// clock set to the entry's own instant. The caller owns the view.
std::unique_ptr<PrayerWidgetView> view(const PrayerEntry& entry, WidgetFamily family = WidgetFamily::systemMedium)
{
    application();
    return std::make_unique<PrayerWidgetView>(entry, environment(family, entry.date));
}

} // namespace

// With the record's default place and the entry at 13:00 in Jakarta, Asr is next. This checks
// every part the medium size adds, the absent polar estimate, the deep link, and that the place
// name is marked privacy-sensitive.
TEST(PrayerWidgetViewTest, MediumShowsNextPrayerDayRowQiblaAndHijriLine)
{
    const PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, record());
    ASSERT_TRUE(entry.next);
    const auto widget = view(entry);
    EXPECT_EQ(textOf(widget.get(), "placeName"), "Jakarta");
    EXPECT_EQ(textOf(widget.get(), "nextPrayerTitle"), "Asr");
    // The expected time uses the same formatter with Jakarta and the record's preferences, so the
    // check is about which place and preferences the view passes, not a fixed clock string.
    EXPECT_EQ(textOf(widget.get(), "nextPrayerTime"), QString::fromStdString(PrayerFormat::time(entry.next->date, jakarta(), entry.context->preferences)));
    EXPECT_FALSE(textOf(widget.get(), "hijri").isEmpty());
    EXPECT_TRUE(has(widget.get(), "qibla"));
    EXPECT_FALSE(has(widget.get(), "polarEstimate"));
    EXPECT_EQ(WidgetKit::widgetURLOf(widget.get()), "orvessa://today");
    EXPECT_TRUE(WidgetKit::isPrivacySensitive(widget->findChild<QWidget*>("placeName")));
}

// Coordinates are added only when another saved place has the same name. The first case has a
// second saved Bandung name, so -7.3993, 108.2607 reads "-7.40, 108.26". The system place "Current
// location" also has a saved namesake, so -6.2088, 106.8456 reads "-6.21, 106.85". With only
// itself saved, the bare name shows.
TEST(PrayerWidgetViewTest, ThePlaceReadsApartFromASavedPlaceOfItsName)
{
    const std::string westJava = "Bandung, West Java, Indonesia";
    const auto place = [](std::string name, double latitude, double longitude) {
        return Place {UUID::random(), std::move(name), latitude, longitude, "Asia/Jakarta"};
    };
    struct Case {
        const char* what;
        Place place;
        bool automatic;
        std::vector<Place> saved;
        std::string shown;
    };
    // The same garut place is used in two cases; only the list of saved places differs between
    // them.
    const Place garut = place(westJava, -7.3993, 108.2607);
    const Case cases[] = {
        {"the manual place", garut, false, {place(westJava, -6.92222, 107.60694), garut}, westJava + " · -7.40, 108.26"},
        {"the system place", place("Current location", -6.2088, 106.8456), true,
         {place("Current location", -6.9175, 107.6191)}, "Current location · -6.21, 106.85"},
        {"no twin", garut, false, {garut}, westJava},
    };
    for (const Case& c : cases) {
        WidgetContext context = record();
        context.place = c.place;
        context.preferences.automaticLocation = c.automatic;
        // A manual place is set only for the manual cases; the automatic case clears it.
        context.preferences.manualPlace = c.automatic ? std::nullopt : std::optional<Place>(c.place);
        context.preferences.savedPlaces = c.saved;
        const PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, context);
        // Both sizes must show the same place text.
        for (const WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
            const auto widget = view(entry, family);
            EXPECT_EQ(textOf(widget.get(), "placeName").toStdString(), c.shown) << c.what;
        }
    }
}

// Pointing at the place gives its whole name as written, also when the name looks like markup, which Qt's
// tooltip would otherwise show as rich text.
TEST(PrayerWidgetViewTest, ThePlacesTooltipReadsTheNameAsWritten)
{
    // The name mixes tags and an ampersand, so any rich-text reading of the tooltip would change
    // what is shown.
    const QString name = QStringLiteral("<b>Bold</b> & Co");
    WidgetContext context = record();
    context.place = Place {UUID::random(), name.toStdString(), -6.2088, 106.8456, "Asia/Jakarta"};
    const PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, context);
    for (const WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
        const auto widget = view(entry, family);
        QWidget* place = widget->findChild<QWidget*>("placeName");
        ASSERT_NE(place, nullptr);
        const QString tip = place->toolTip();
        // shownToolTip gives the text the tooltip would display. It must equal the raw name, and
        // on failure the tooltip as set is printed.
        EXPECT_EQ(text_test::shownToolTip(tip).toStdString(), name.toStdString()) << tip.toStdString();
        // A screen reader reads the description, which is the tooltip unless set.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(place);
        ASSERT_NE(node, nullptr);
        // The accessible description must also equal the raw name, not a marked-up or escaped
        // form.
        EXPECT_EQ(node->text(QAccessible::Description).toStdString(), name.toStdString());
    }
}

// Two saved places of one long name, used in turn, in English and Indonesian: every widget size keeps the
// coordinates that tell them apart, beside the name where they fit after its first word, else on a line
// of their own. The name is whole or ends at a word, and nothing is pushed out of the widget.
TEST(PrayerWidgetViewTest, TwinsOfALongNameReadApartInEverySize)
{
    // Views are QWidgets, so application() from the test support runs before any is made.
    application();
    const auto place = [](const std::string& name, double latitude, double longitude) {
        return Place {UUID::random(), name, latitude, longitude, "Asia/Jakarta"};
    };
    // The whole name, or a beginning of it that ends between words, with "…".
    const auto wholeOrAtWord = [](const QString& shown, const QString& name) {
        if (shown == name) {
            return true;
        }
        // The first character dropped from the end is taken to be the ellipsis. The rest must be a
        // non-empty start of the name, and the cut must not fall inside a word: the last kept
        // character and the next character of the name may not both be letters or digits. For
        // example, "Sindangbarang,…" keeps "Sindangbarang,", which ends at ',' before ' ', and
        // passes. "Sindang…" cuts between 'g' and 'b' and fails.
        const QString kept = shown.chopped(1);
        return shown.endsWith(QChar(0x2026)) && !kept.isEmpty() && name.startsWith(kept)
               && !(name.at(kept.size() - 1).isLetterOrNumber() && name.at(kept.size()).isLetterOrNumber());
    };
    // The same long name is tried in both languages; only the province words differ.
    for (const auto& [language, name] : {std::pair {AppLanguage::english(), "Sindangbarang, West Java, Indonesia"},
                                         std::pair {AppLanguage::indonesian(), "Sindangbarang, Jawa Barat, Indonesia"}}) {
        // The twins share one name and differ only in coordinates. Both are saved, and each is
        // used in turn.
        const std::vector<Place> twins = {place(name, -7.4544, 107.1294), place(name, -6.5722, 106.7689)};
        for (const WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
            QStringList readings;
            for (const Place& inUse : twins) {
                SCOPED_TRACE(std::string(name) + " at " + std::to_string(inUse.latitude) + " in the "
                             + std::string(WidgetKit::rawValue(family)) + " widget");
                WidgetContext context = record(std::nullopt, language);
                context.place = inUse;
                context.preferences.automaticLocation = false;
                context.preferences.manualPlace = inUse;
                context.preferences.savedPlaces = twins;
                const PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, context);
                // Fixing the family's real size, showing the view and processing events lets the
                // layout settle before widths, heights and drawn text are read.
                PrayerWidgetView view(entry, environment(family, entry.date));
                view.setFixedSize(WidgetKit::widgetSize(family));
                view.show();
                QCoreApplication::processEvents();

                const auto* label = view.findChild<WidgetKit::WidgetText*>("placeName");
                ASSERT_NE(label, nullptr);
                // PlaceNames::shown gives the expected full text and its coordinates. Twins must
                // always carry coordinates.
                const PlaceNames::ShownName shown = PlaceNames::shown(inUse, context.preferences);
                ASSERT_TRUE(shown.coordinates);
                // text() is the full text for tooltips and screen readers; shownText() is what is
                // drawn, which may be cut short or broken onto two lines.
                EXPECT_EQ(label->text().toStdString(), shown.text()) << "the whole text for pointing and reading";
                const QString drawn = label->shownText();
                EXPECT_TRUE(drawn.endsWith(QString::fromStdString(*shown.coordinates))) << drawn.toStdString();
                const QStringList lines = drawn.split(QLatin1Char('\n'));
                ASSERT_LE(lines.size(), 2);
                // On two lines the name is the first line. On one line the distinction suffix is
                // removed from the end to leave the name part.
                const QString nameLine = lines.size() == 2 ? lines[0] : lines[0].chopped(QString::fromStdString(shown.distinction()).size());
                EXPECT_TRUE(wholeOrAtWord(nameLine, QString::fromUtf8(name))) << drawn.toStdString();
                // Every drawn line must fit the label's contents width at the font the label
                // settled on, and its height must hold all the lines.
                const QFontMetricsF metrics(label->fittedFont());
                for (const QString& line : lines) {
                    EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
                }
                EXPECT_GE(label->contentsRect().height(), lines.size() * QFontMetrics(label->fittedFont()).height())
                    << "room for every line";
                // The lines below the name moved down, and all still lie inside the widget.
                const auto* hijri = view.findChild<QWidget*>("hijri");
                ASSERT_NE(hijri, nullptr);
                // The Hijri line must end inside the view and start below the bottom of the place
                // label, however many lines the label took.
                EXPECT_LE(hijri->mapTo(&view, QPoint(0, hijri->height())).y(), view.height());
                EXPECT_GE(hijri->mapTo(&view, QPoint(0, 0)).y(), label->mapTo(&view, QPoint(0, label->height())).y());
                readings << drawn;
            }
            // Within one size and language, the two twins must be drawn differently.
            EXPECT_NE(readings[0], readings[1]);
        }
    }
}

// The day row's layout is walked item by item. Widgets are cells, read by their titles, and
// spacers are counted. Sunrise must not be among the cells.
TEST(PrayerWidgetViewTest, DayRowHasFiveCellsAndFourSpacersWithoutSunrise)
{
    const PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, record());
    const auto widget = view(entry);
    const auto* row = widget->findChild<QWidget*>("dayRow");
    ASSERT_NE(row, nullptr);
    QStringList titles;
    int spacers = 0;
    for (int index = 0; index < row->layout()->count(); ++index) {
        QLayoutItem* item = row->layout()->itemAt(index);
        if (item->spacerItem()) {
            ++spacers;
            // A spacer after the last cell would push Isha off the edge.
            EXPECT_LT(index, row->layout()->count() - 1);
        } else if (const auto* cell = item->widget()) {
            titles << textOf(cell, "dayTitle");
        }
    }
    EXPECT_EQ(titles, QStringList({"Fajr", "Dhuhr", "Asr", "Maghrib", "Isha"}));
    // Five cells with four spacers means exactly one spacer between each pair of neighbours.
    EXPECT_EQ(spacers, 4);
}

// The small size keeps the next prayer but drops both the Qibla and the day row.
TEST(PrayerWidgetViewTest, SmallShowsNeitherQiblaNorDayRow)
{
    const auto widget = view(PrayerEntry::make(afternoonInJakarta, record()), WidgetFamily::systemSmall);
    EXPECT_EQ(textOf(widget.get(), "nextPrayerTitle"), "Asr");
    EXPECT_FALSE(has(widget.get(), "qibla"));
    EXPECT_FALSE(has(widget.get(), "dayRow"));
}

// Ages are in seconds. Exactly one day, 86400, is not stale, while 86401 is, but only with
// automatic location. A manual place never shows the hint, even after ten days.
TEST(PrayerWidgetViewTest, StaleLocationHintAfterMoreThanOneDay)
{
    const struct {
        double age;
        bool automatic;
        bool shown;
    } cases[] = {
        {86400, true, false},
        {86401, true, true},
        {86401, false, false},
        {10 * 86400, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.age << (c.automatic ? " automatic" : " manual"));
        WidgetContext context = record();
        context.preferences.automaticLocation = c.automatic;
        // The record's update time is set back from the entry's instant by the case's age.
        context.updatedAt = afternoonInJakarta - c.age;
        const PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, context);
        // The static predicate and the built view must agree in each case.
        EXPECT_EQ(PrayerWidgetView::showsStaleLocationHint(entry), c.shown);
        const auto widget = view(entry);
        EXPECT_EQ(has(widget.get(), "staleLocationHint"), c.shown);
        if (c.shown) {
            EXPECT_EQ(textOf(widget.get(), "staleLocationHint"), "Open app to update location");
        }
    }
}

// The next prayer is moved 600 s before the entry. The timer then has both bounds at the entry's
// instant and reads zero, instead of running backwards.
TEST(PrayerWidgetViewTest, CountdownToAnInstantInThePastIsAnEmptyInterval)
{
    PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, record());
    entry.next->date = entry.date - 600;
    const auto widget = view(entry);
    const auto* timer = widget->findChild<WidgetKit::TextTimer*>("countdown");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->lowerBound(), entry.date);
    EXPECT_EQ(timer->upperBound(), entry.date);
    EXPECT_EQ(timer->text(), "0:00:00");
}

// The timer runs from the entry's instant to the next prayer. Its text is what countdownText gives
// when the clock reads the entry's instant.
TEST(PrayerWidgetViewTest, CountdownRunsFromTheEntryToTheNextPrayer)
{
    const PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, record());
    const auto widget = view(entry);
    const auto* timer = widget->findChild<WidgetKit::TextTimer*>("countdown");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->lowerBound(), entry.date);
    EXPECT_EQ(timer->upperBound(), entry.next->date);
    EXPECT_EQ(timer->text(), WidgetKit::TextTimer::countdownText(entry.date, entry.next->date, entry.date));
}

TEST(PrayerWidgetViewTest, AirborneEntryShowsTheFlightEvenWithASchedule)
{
    const FlightEstimate estimate = flight();
    // One hour after departure the entry is airborne, with no schedule of its own.
    PrayerEntry entry = PrayerEntry::make(estimate.plan.departure + 3600, record(estimate));
    // A schedule from elsewhere must not win over the flight.
    entry.schedule = PrayerEntry::make(afternoonInJakarta, record()).schedule;
    const auto widget = view(entry);
    EXPECT_TRUE(has(widget.get(), "flightContent"));
    EXPECT_FALSE(has(widget.get(), "scheduleContent"));
    EXPECT_EQ(textOf(widget.get(), "phase"), "In flight · estimated");
}

// Three states lead to the "open the app" texts, and each is checked in its own scope.
TEST(PrayerWidgetViewTest, OpenTheAppStateTexts)
{
    // No record: English, whatever else.
    {
        // With no record there is no language to read, so the English texts show.
        const auto widget = view(PrayerEntry::make(afternoonInJakarta, std::nullopt));
        EXPECT_EQ(textOf(widget.get(), "productName"), "Orvessa");
        EXPECT_EQ(textOf(widget.get(), "openAppMessage"), "Open the app and choose a location.");
    }
    // A schedule but no next prayer.
    {
        PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, record(std::nullopt, AppLanguage::indonesian()));
        // Removing the next prayer while keeping the schedule must still give the message and not
        // the schedule content.
        entry.next.reset();
        const auto widget = view(entry);
        EXPECT_FALSE(has(widget.get(), "scheduleContent"));
        EXPECT_EQ(textOf(widget.get(), "openAppMessage"), "Buka aplikasi dan pilih lokasi.");
    }
    // A calculation error is shown translated.
    {
        WidgetContext context = record(std::nullopt, AppLanguage::indonesian());
        context.preferences.adjustments["maghrib"] = 60;
        context.preferences.adjustments["isha"] = -60;
        const auto widget = view(PrayerEntry::make(afternoonInJakarta, context));
        const QString expected = QString::fromStdString(AppLanguage::indonesian().text(
            PrayerError(PrayerError::invalidSchedule).errorDescription()));
        EXPECT_EQ(textOf(widget.get(), "openAppMessage"), expected);
        // The translation must differ from the English description, or this check could not tell a
        // translated message from an untranslated one.
        EXPECT_NE(expected, QString::fromStdString(PrayerError(PrayerError::invalidSchedule).errorDescription()));
    }
}

TEST(PrayerWidgetViewTest, RightToLeftKeepsTheNextPrayerRowAndDialLeftToRight)
{
    const PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, record());
    const auto widget = view(entry);
    // Nothing sets a direction by default, so the view starts left to right.
    EXPECT_EQ(widget->layoutDirection(), Qt::LeftToRight);
    // No installed translation is written right to left; the direction a right-to-left language would
    // give the widget reaches every child that does not insist on its own.
    widget->setLayoutDirection(Qt::RightToLeft);
    // The next-prayer row and the Qibla dial keep their own left-to-right direction. The day row
    // and the Hijri line take the direction set on the view.
    EXPECT_EQ(widget->findChild<QWidget*>("nextPrayerRow")->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(widget->findChild<QWidget*>("qibla")->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(widget->findChild<QWidget*>("dayRow")->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(widget->findChild<QWidget*>("hijri")->layoutDirection(), Qt::RightToLeft);
}

TEST(PrayerWidgetViewTest, InvalidRecordPlaceOnlyDropsTheQiblaColumn)
{
    PrayerEntry entry = PrayerEntry::make(afternoonInJakarta, record());
    WidgetContext invalid = *entry.context;
    // A latitude of 95 lies beyond the ±90 range, so the place's coordinates are unusable.
    invalid.place.latitude = 95;
    // The context is shared and const, so a changed copy replaces the pointer instead of being
    // edited in place.
    entry.context = std::make_shared<const WidgetContext>(std::move(invalid));
    const auto widget = view(entry);
    EXPECT_FALSE(has(widget.get(), "qibla"));
    // Only the Qibla goes; the day row still shows.
    EXPECT_TRUE(has(widget.get(), "dayRow"));
}

// After landing the times are the arrival airport's; the name, the clock texts and the Qibla must be too.
TEST(PrayerWidgetViewTest, ALandedFlightsEntryNamesAndUsesTheArrivalAirport)
{
    const FlightEstimate estimate = flight();
    const Place arrival = jed().place();
    struct Case {
        const char* when;
        Heliq::Date date;
        const Place& expected;
    };
    // One second before departure the entry is on the ground at Jakarta. From landing on, it is on
    // the ground at the arrival airport.
    const Case cases[] = {
        {"before departure", estimate.plan.departure - 1, jakarta()},
        {"at landing", estimate.plan.arrival, arrival},
        {"three hours after landing", estimate.plan.arrival + 3 * 3600, arrival},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const PrayerEntry entry = PrayerEntry::make(c.date, record(estimate));
        ASSERT_TRUE(entry.next);
        const auto widget = view(entry);
        ASSERT_TRUE(has(widget.get(), "scheduleContent"));
        // groundPreferences gives the preferences that apply on the ground at that instant, the
        // same way the view formats the time.
        const AppPreferences preferences = entry.context->groundPreferences(c.date);
        EXPECT_EQ(textOf(widget.get(), "placeName").toStdString(), c.expected.name);
        EXPECT_EQ(textOf(widget.get(), "nextPrayerTime").toStdString(),
                  PrayerFormat::time(entry.next->date, c.expected, preferences));
        const auto* qibla = dynamic_cast<const WidgetQiblaView*>(widget->findChild<QWidget*>("qibla"));
        ASSERT_NE(qibla, nullptr);
        // The dial's bearing must be the Qibla direction from the expected place's coordinates.
        EXPECT_DOUBLE_EQ(qibla->bearing(), Heliq::Qibla({c.expected.latitude, c.expected.longitude}).direction);
    }
    // Jeddah's clock is four hours behind Jakarta's: a landed entry read on Jakarta's clock was the fault.
    const PrayerEntry landed = PrayerEntry::make(estimate.plan.arrival + 3 * 3600, record(estimate));
    // The landed time read on Jakarta's clock must differ from what the view shows, so the view
    // cannot be using Jakarta's clock.
    EXPECT_NE(textOf(view(landed).get(), "nextPrayerTime").toStdString(),
              PrayerFormat::time(landed.next->date, jakarta(), landed.context->preferences));
}
