/*
 * Builds the caption block that sits under a day's schedule. The constructor lays out three lines
 * in one column: the profile and time zone, the precaution note, and an icon-and-text polar
 * warning. refresh() rewrites every text and visibility from the store and the held schedule_. It
 * runs at construction, after setSchedule, and on each AppStore::changed signal, so a new
 * language, profile or schedule shows without rebuilding the widget.
 */
#include "app/views/CalculationNote.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/ViewStyle.hpp"

#include "PrayerCore/Records/CalculationProfile.hpp"
#include "platform/symbols/SystemSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Orvessa {

using namespace PrayerCore;

namespace {

// Shared by the polar text's palette and the info icon, so the icon and its text keep the same
// colour.
const QColor orange(0xe0, 0x7a, 0x10);

} // namespace

CalculationNote::CalculationNote(AppStore& store, DailySchedule schedule, QWidget* parent)
    : QWidget(parent), store_(store), schedule_(std::move(schedule))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    profileLine_ = ViewStyle::caption(QString(), this);
    profileLine_->setObjectName("calculationProfile");
    ihtiyatLine_ = ViewStyle::caption(QString(), this);
    ihtiyatLine_->setObjectName("ihtiyatNote");
    polarLine_ = new QWidget(this);
    polarLine_->setObjectName("polarWarning");
    auto* polarRow = new QHBoxLayout(polarLine_);
    polarRow->setContentsMargins(0, 0, 0, 0);
    polarRow->setSpacing(5);
    polarIcon_ = new QLabel(polarLine_);
    polarText_ = new QLabel(polarLine_);
    polarText_->setObjectName("polarWarningText");
    polarText_->setWordWrap(true);
    polarText_->setFont(ViewStyle::scaledFont(polarText_->font(), ViewStyle::captionScale));
    QPalette palette = polarText_->palette();
    palette.setColor(QPalette::WindowText, orange);
    polarText_->setPalette(palette);
    polarRow->addWidget(polarIcon_, 0, Qt::AlignTop);
    polarRow->addWidget(polarText_, 1);
    column->addWidget(profileLine_);
    column->addWidget(ihtiyatLine_);
    column->addWidget(polarLine_);
    // Filled before connecting, so the lines already have text when first shown.
    refresh();
    connect(&store_, &AppStore::changed, this, &CalculationNote::refresh);
}

void CalculationNote::setSchedule(DailySchedule schedule)
{
    schedule_ = std::move(schedule);
    refresh();
}

void CalculationNote::refresh()
{
    const AppLanguage& language = store_.preferences().language;
    // The profile comes from effectivePreferences(), while the language comes from the stored
    // preferences().
    const CalculationProfile profile = store_.effectivePreferences().profile;
    // The profile title joined to the schedule's zone ID, e.g. "<profile title> · Europe/London".
    profileLine_->setText(QString::fromStdString(title(profile, language) + " · " + schedule_.place.timeZoneID));
    ihtiyatLine_->setText(QString::fromStdString(
        language.text("Calculated profile with 2-minute ihtiyat. Verify against your local official timetable.")));
    // The note's text is always set, so a change of profile only has to toggle this visibility.
    ihtiyatLine_->setVisible(isIndonesian(profile));
    // The icon follows the text's actual pixel size: an 11-pixel caption gives a 13-pixel icon.
    const int iconSize = QFontInfo(polarText_->font()).pixelSize() + 2;
    polarIcon_->setPixmap(platform::SystemSymbols::pixmap("info.circle", iconSize, orange, devicePixelRatioF()));
    polarText_->setText(QString::fromStdString(language.text(
        "Polar estimate: a nearby latitude was used. Maghrib and Hijri rollover are estimates too.")));
    // The whole polar row, icon included, is hidden unless the schedule used the polar fallback.
    polarLine_->setVisible(schedule_.usedPolarFallback);
}

} // namespace Orvessa
