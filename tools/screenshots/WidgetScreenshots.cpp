// Renders both widgets in both families, in English and Indonesian, light and dark, and one mirrored
// right-to-left (and the prayer widget with a long place name, and with either of two saved places of one name), into PNG files of a folder, through the
// host's own widget windows:
//
//   widget-screenshots <output folder>
//
// Every picture is drawn at a fixed instant (2025-03-10, 13:00 in Jakarta) with fixed records, so two runs
// give the same pictures.
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "widgets/Selvane/OrvessaWidgetBundle.hpp"
#include "widgets/host/WidgetWindow.hpp"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <cstdio>
#include <cstdlib>

using namespace PrayerCore;
using WidgetKit::WidgetFamily;

namespace {

// A clock that answers every call with the instant it was made with, so the widget window's time
// cannot move between building the timeline and grabbing the picture.
class FixedClock final : public platform::Clock {
public:
    explicit FixedClock(Heliq::Date now) : now_(now) {}
    Heliq::Date now() const override { return now_; }

private:
    Heliq::Date now_;
};

const Place& jakarta()
{
    // Made once per run and returned by reference on every call, so every record and calendar
    // below shares one place and one id.
    static const Place place {UUID::random(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};
    return place;
}

Heliq::Date local(int day, int hour, int minute = 0)
{
    // Reads the fields as year, month, day, hour, minute and second in Jakarta's zone, always in
    // March 2025; local(10, 13) is 13:00 on the 10th.
    return PrayerEngine::calendar(jakarta()).date({2025, 3, day, hour, minute, 0}).value();
}

// Estimates a 9.5-hour flight from Jakarta to Jeddah leaving at `departure`. With the picture's
// clock at 13:00, a departure at 12:00 lands at 21:30 and is in the air, one at 14:30 has not left
// yet, and one at 01:00 landed at 10:30.
FlightEstimate flight(Heliq::Date departure)
{
    FlightPlan plan;
    plan.id = UUID::random();
    plan.departureAirport = {"CGK", "Soekarno-Hatta International Airport", "Jakarta", "Indonesia", -6.12557, 106.6559, "Asia/Jakarta"};
    plan.arrivalAirport = {"JED", "King Abdulaziz International Airport", "Jeddah", "Saudi Arabia", 21.679564, 39.156536, "Asia/Riyadh"};
    plan.departure = departure;
    plan.arrival = departure + 9.5 * 3600;
    return FlightPrayerEngine::estimate(plan);
}

// Builds the widgets' stored record: Jakarta, the given language and clock format, written at
// 06:00 on the 10th, so a picture drawn at 13:00 that day sees a record seven hours old.
// `estimate` is the flight it carries, none by default.
WidgetContext record(const AppLanguage& language, std::optional<FlightEstimate> estimate = std::nullopt, bool use24Hour = true)
{
    AppPreferences preferences;
    preferences.language = language;
    preferences.use24Hour = use24Hour;
    return {jakarta(), preferences, local(10, 6), std::move(estimate)};
}

// A place whose name, as the city search gives it in the language, is longer than a widget's line.
WidgetContext longNameRecord(const AppLanguage& language)
{
    WidgetContext result = record(language);
    // Only the country is put in the language; the rest of the name stays the same for both
    // languages.
    const std::string country = language.rawValue() == "id" ? "Rusia" : "Russia";
    result.place = {UUID::random(),
                    "Poselok Turisticheskogo pansionata \"Klyazminskoe vodohranilische\", Moscow Oblast, " + country,
                    55.99507, 37.67199, "Europe/Moscow"};
    return result;
}

// One of two saved places that share a long name, in use: the widget tells it from the other by its
// coordinates.
WidgetContext twinRecord(const AppLanguage& language, bool second)
{
    WidgetContext result = record(language);
    const std::string name = language.rawValue() == "id" ? "Sindangbarang, Jawa Barat, Indonesia"
                                                         : "Sindangbarang, West Java, Indonesia";
    // The two places share the name and the zone and differ only in coordinates and random ids.
    // Both are saved and the chosen one is the manual place, so the widget has only the
    // coordinates to tell them apart.
    const Place twins[] = {{UUID::random(), name, -7.4544, 107.1294, "Asia/Jakarta"},
                           {UUID::random(), name, -6.5722, 106.7689, "Asia/Jakarta"}};
    result.place = twins[second ? 1 : 0];
    result.preferences.manualPlace = result.place;
    result.preferences.savedPlaces = {twins[0], twins[1]};
    return result;
}

// Sets only the window background and text; every other role keeps QPalette's defaults.
QPalette palette(bool dark)
{
    QPalette result;
    if (dark) {
        result.setColor(QPalette::Window, QColor(40, 40, 44));
        result.setColor(QPalette::WindowText, QColor(245, 245, 247));
    } else {
        result.setColor(QPalette::Window, QColor(246, 246, 248));
        result.setColor(QPalette::WindowText, QColor(28, 28, 30));
    }
    return result;
}

// One picture to draw: its file name without extension, the widget kind, the size family, the
// record the widget reads (empty for none) and the instant it is drawn at.
struct Shot {
    QString name;
    // Compared with each configuration's kind; a kind that no configuration has gives an empty
    // image.
    const char* kind;
    WidgetFamily family;
    std::optional<WidgetContext> stored;
    Heliq::Date now;
    // Both default to off, so the brace lists below may stop after `now`; the dark shots add true,
    // and the right-to-left ones add false then true.
    bool dark = false;
    bool mirrored = false;
};

// Builds the whole widget bundle over a fixed source, draws the one configuration of the shot's
// kind in a host window and returns its grab. It returns a null image when no configuration
// matches.
QImage render(const Shot& shot)
{
    auto clock = std::make_shared<FixedClock>(shot.now);
    const std::optional<WidgetContext> stored = shot.stored;
    // The source's two functions hand back the shot's instant and a copy of its record on every
    // call, the same instant the window's clock gives.
    const Selvane::OrvessaWidgetBundle bundle(
        {[now = shot.now] { return now; }, [stored] { return stored; }});
    for (const auto& configuration : bundle.body()) {
        if (configuration->kind() != shot.kind) {
            continue;
        }
        // The deleter does nothing, so the window can hold the configuration while the bundle
        // keeps owning it; the window is declared after the bundle and is destroyed first.
        std::shared_ptr<const WidgetKit::WidgetConfiguration> shared(configuration.get(), [](auto*) {});
        WidgetHost::WidgetWindow window({QStringLiteral("shot"), QString::fromLatin1(shot.kind), shot.family, {}}, clock);
        window.setPalette(palette(shot.dark));
        // The timeline reaches the window only inside the completion, so the grab below shows it
        // only if the completion has run by the time getTimeline returns, as the flight provider's
        // getTimeline does.
        configuration->getTimeline(WidgetKit::TimelineProviderContext::forFamily(shot.family),
                                   [&](WidgetKit::AnyTimeline timeline) { window.setTimeline(shared, std::move(timeline)); });
        // Mirrors just the widget's view, after its timeline is set.
        if (shot.mirrored) {
            window.view()->setLayoutDirection(Qt::RightToLeft);
        }
        // Polishing first applies the palette and style, so adjustSize measures the widget as it
        // will be drawn, and the grab takes that size.
        window.ensurePolished();
        window.adjustSize();
        return window.grab().toImage();
    }
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Created after the offscreen platform is requested, unless the caller chose another, so no
    // display is needed.
    QApplication application(argc, argv);
    // Exit code 2 means a wrong call; 1 means a folder that cannot be made or a picture that
    // cannot be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: widget-screenshots <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "widget-screenshots: cannot create %s\n", argv[1]);
        return 1;
    }

    // Every shot but the stale ones is drawn at 13:00 on the 10th. The three flights leave an hour
    // before it, an hour and a half after it, and twelve hours before it.
    const Heliq::Date afternoon = local(10, 13);
    const FlightEstimate inTheAir = flight(afternoon - 3600);
    const FlightEstimate later = flight(afternoon + 5400);
    const FlightEstimate landed = flight(afternoon - 12 * 3600);

    std::vector<Shot> shots;
    // Two languages, two families and ten shots each give 40 pictures, named like
    // prayer-small-inflight-en. The loop after adds six per family, twelve more, so 52 in all.
    for (const auto& [code, language] : {std::pair {"en", AppLanguage::english()}, std::pair {"id", AppLanguage::indonesian()}}) {
        const QString suffix = QString::fromLatin1(code);
        for (const auto& [familyName, family] :
             {std::pair {"small", WidgetFamily::systemSmall}, std::pair {"medium", WidgetFamily::systemMedium}}) {
            const QString f = QString::fromLatin1(familyName);
            shots.push_back({"prayer-" + f + "-" + suffix, "Orvessa.Schedule", family, record(language), afternoon});
            shots.push_back({"prayer-" + f + "-inflight-" + suffix, "Orvessa.Schedule", family, record(language, inTheAir), afternoon});
            shots.push_back({"prayer-" + f + "-arrived-" + suffix, "Orvessa.Schedule", family, record(language, landed), afternoon});
            shots.push_back({"prayer-" + f + "-longname-" + suffix, "Orvessa.Schedule", family, longNameRecord(language), afternoon});
            shots.push_back({"prayer-" + f + "-twin-a-" + suffix, "Orvessa.Schedule", family, twinRecord(language, false), afternoon});
            shots.push_back({"prayer-" + f + "-twin-b-" + suffix, "Orvessa.Schedule", family, twinRecord(language, true), afternoon});
            shots.push_back({"flight-" + f + "-inflight-" + suffix, "Orvessa.Flight", family, record(language, inTheAir), afternoon});
            shots.push_back({"flight-" + f + "-scheduled-" + suffix, "Orvessa.Flight", family, record(language, later), afternoon});
            shots.push_back({"flight-" + f + "-arrived-" + suffix, "Orvessa.Flight", family, record(language, landed), afternoon});
            shots.push_back({"flight-" + f + "-empty-" + suffix, "Orvessa.Flight", family, record(language), afternoon});
        }
    }
    for (const auto& [familyName, family] :
         {std::pair {"small", WidgetFamily::systemSmall}, std::pair {"medium", WidgetFamily::systemMedium}}) {
        const QString f = QString::fromLatin1(familyName);
        // With no record at all, the prayer widget reads an empty stored record.
        shots.push_back({"prayer-" + f + "-norecord", "Orvessa.Schedule", family, std::nullopt, afternoon});
        shots.push_back({"prayer-" + f + "-dark-en", "Orvessa.Schedule", family, record(AppLanguage::english()), afternoon, true});
        shots.push_back({"flight-" + f + "-dark-en", "Orvessa.Flight", family, record(AppLanguage::english(), inTheAir), afternoon, true});
        shots.push_back({"prayer-" + f + "-rtl", "Orvessa.Schedule", family, record(AppLanguage::english()), afternoon, false, true});
        // Drawn on the 12th at 13:00 while the record is still from the 10th at 06:00, and in the
        // 12-hour format.
        shots.push_back({"prayer-" + f + "-12h-stale-id", "Orvessa.Schedule", family,
                         record(AppLanguage::indonesian(), std::nullopt, false), local(12, 13)});
        // The most a small widget holds: a twin's two lines and the two-line hint.
        shots.push_back({"prayer-" + f + "-twin-stale-id", "Orvessa.Schedule", family,
                         twinRecord(AppLanguage::indonesian(), false), local(12, 13)});
    }

    int failures = 0;
    std::vector<QImage> images;
    for (const Shot& shot : shots) {
        const QImage image = render(shot);
        const QString file = folder.filePath(shot.name + ".png");
        // A null image, from a kind that no configuration has, counts as a failure just as a
        // failed save does.
        if (image.isNull() || !image.save(file)) {
            std::fprintf(stderr, "widget-screenshots: could not write %s\n", qPrintable(file));
            ++failures;
        }
        // Kept even when null, so each picture's place on the sheet follows its order in `shots`;
        // a null image leaves its cell empty.
        images.push_back(image);
    }
    // Every picture on one sheet, four to a row, on a neutral grey that both palettes stand out from.
    const int columns = 4;
    // Each cell is a picture's space plus 8 pixels on every side, matching the offset at which
    // each picture is drawn.
    const QSize cell(364 + 16, 170 + 16);
    // Rounds up: 52 pictures at four to a row make 13 rows, a sheet of 1520 by 2418 pixels.
    const int rows = static_cast<int>((images.size() + columns - 1) / columns);
    QImage sheet(cell.width() * columns, cell.height() * rows, QImage::Format_ARGB32);
    sheet.fill(QColor(160, 160, 166));
    QPainter painter(&sheet);
    for (std::size_t index = 0; index < images.size(); ++index) {
        const int column = static_cast<int>(index % columns);
        const int row = static_cast<int>(index / columns);
        painter.drawImage(QPoint(column * cell.width() + 8, row * cell.height() + 8), images[index]);
    }
    painter.end();
    sheet.save(folder.filePath(QStringLiteral("contact-sheet.png")));
    std::printf("%zu pictures in %s\n", shots.size() - failures, qPrintable(folder.absolutePath()));
    // Any failed picture makes the exit code 1, though the other pictures and the sheet are still
    // written.
    return failures == 0 ? 0 : 1;
}
