/*
 * Builds the caption column under a day's schedule and keeps it in step with the store. The
 * constructor creates three rows once: the profile-and-zone line, the precaution line, and a polar
 * row of an orange symbol beside its text. It then connects the store's changed signal to refresh
 * and calls it once. refresh rewrites the texts and switches visibility, and setSchedule replaces
 * the held schedule before calling refresh, so a new schedule and a store change reach the widgets
 * along the same path.
 */
#include "app/views/today/CalculationNote.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/style/SymbolView.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "PrayerCore/Records/CalculationProfile.hpp"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Orvessa {

using ViewStyle::TextStyle;
using ViewStyle::Tone;

CalculationNote::CalculationNote(AppStore& store, PrayerCore::DailySchedule schedule, QWidget* parent)
    : QWidget(parent), store_(store), schedule_(std::move(schedule))
{
    setObjectName(QStringLiteral("calculationNote"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    profile_ = new ToneLabel(TextStyle::caption, Tone::secondary, this);
    profile_->setObjectName(QStringLiteral("calculationProfile"));
    profile_->setWordWrap(true);
    column->addWidget(profile_);

    ihtiyat_ = new ToneLabel(TextStyle::caption, Tone::secondary, this);
    ihtiyat_->setObjectName(QStringLiteral("calculationIhtiyat"));
    ihtiyat_->setWordWrap(true);
    column->addWidget(ihtiyat_);

    polar_ = new QWidget(this);
    polar_->setObjectName(QStringLiteral("calculationPolar"));
    auto* polarRow = new QHBoxLayout(polar_);
    polarRow->setContentsMargins(0, 0, 0, 0);
    polarRow->setSpacing(5);
    const QFont caption = ViewStyle::font(TextStyle::caption);
    // The symbol's size is the caption font's pixel size plus 2, so it scales with the caption
    // text it stands beside.
    auto* info = new SymbolView("info.circle", QFontInfo(caption).pixelSize() + 2, Tone::orange, polar_);
    info->setObjectName(QStringLiteral("calculationPolarSymbol"));
    polarText_ = new ToneLabel(TextStyle::caption, Tone::orange, polar_);
    polarText_->setObjectName(QStringLiteral("calculationPolarText"));
    polarText_->setWordWrap(true);
    // AlignTop keeps the symbol level with the first line when the text beside it wraps onto
    // several lines.
    polarRow->addWidget(info, 0, Qt::AlignTop);
    polarRow->addWidget(polarText_, 1);
    column->addWidget(polar_);

    connect(&store_, &AppStore::changed, this, &CalculationNote::refresh);
    // Runs once here so the labels are filled before the widget is first shown, and again on every
    // store change.
    refresh();
}

void CalculationNote::setSchedule(PrayerCore::DailySchedule schedule)
{
    schedule_ = std::move(schedule);
    refresh();
}

void CalculationNote::refresh()
{
    const auto& language = store_.preferences().language;
    // The language comes from the plain preferences while the profile comes from the effective
    // ones, so the title names whatever profile the store currently applies.
    const PrayerCore::CalculationProfile profile = store_.effectivePreferences().profile;
    profile_->setTextIfChanged(
        QString::fromStdString(PrayerCore::title(profile, language) + " · " + schedule_.place.timeZoneID));
    // Only Indonesian profiles show the precaution line; its text is still set while hidden, so it
    // is ready when the profile changes.
    ihtiyat_->setVisible(PrayerCore::isIndonesian(profile));
    ihtiyat_->setTextIfChanged(QString::fromStdString(
        language.text("Calculated profile with 2-minute ihtiyat. Verify against your local official timetable.")));
    // The polar row depends on schedule_, not on the store, so it changes through setSchedule or
    // the next store refresh after it.
    polar_->setVisible(schedule_.usedPolarFallback);
    polarText_->setTextIfChanged(QString::fromStdString(language.text(
        "Polar estimate: a nearby latitude was used. Maghrib and Hijri rollover are estimates too.")));
}

} // namespace Orvessa
