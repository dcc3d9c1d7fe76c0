/*
 * Implements the full-size prompt that asks for a place. It holds a symbol, a title, a message,
 * two buttons and a status line, centred between stretches. The location button turns on automatic
 * location and asks the store for a fix; the Jakarta button sets a manual place. Both write new
 * preferences to the store and save them. refresh() rewrites all texts from the current language
 * and the store's location text on every store change. resizeEvent() and fitMessage() keep the
 * wrapped message at a usable width and at the height its lines need.
 */
#include "app/views/LocationPrompt.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/Theme.hpp"
#include "app/views/ViewStyle.hpp"

#include "platform/symbols/SystemSymbols.hpp"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace Orvessa {

using namespace PrayerCore;

LocationPrompt::LocationPrompt(AppStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    auto* column = new QVBoxLayout(this);
    // The 32-point margins on each side are the 64 that resizeEvent subtracts from the width.
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);
    column->addStretch(1);
    symbol_ = new QLabel(this);
    symbol_->setObjectName("promptSymbol");
    symbol_->setAlignment(Qt::AlignCenter);
    title_ = new QLabel(this);
    title_->setObjectName("promptTitle");
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setFont(ViewStyle::scaledFont(title_->font(), 1.4, QFont::Bold));
    message_ = new QLabel(this);
    message_->setObjectName("promptMessage");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // A starting width only: each resize replaces it.
    message_->setFixedWidth(390);
    ViewStyle::makeSecondary(*message_);
    useLocation_ = new QPushButton(this);
    useLocation_->setObjectName("useMyLocation");
    useLocation_->setDefault(true);
    useJakarta_ = new QPushButton(this);
    useJakarta_->setObjectName("useJakarta");
    status_ = ViewStyle::caption(QString(), this);
    status_->setObjectName("promptStatus");
    status_->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol_, 0, Qt::AlignHCenter);
    column->addWidget(title_);
    column->addWidget(message_, 0, Qt::AlignHCenter);
    column->addWidget(useLocation_, 0, Qt::AlignHCenter);
    column->addWidget(useJakarta_, 0, Qt::AlignHCenter);
    column->addWidget(status_);
    column->addStretch(1);

    // The preference is set and saved before the request, so the store already holds
    // automaticLocation = true when the location request starts.
    connect(useLocation_, &QPushButton::clicked, this, [this] {
        AppPreferences preferences = store_.preferences();
        preferences.automaticLocation = true;
        store_.setPreferences(std::move(preferences));
        store_.savePreferences();
        store_.requestLocation();
    });
    // Turns automatic location off and stores the preset place. No location request is made.
    connect(useJakarta_, &QPushButton::clicked, this, [this] {
        AppPreferences preferences = store_.preferences();
        preferences.manualPlace = Place::jakarta();
        preferences.automaticLocation = false;
        store_.setPreferences(std::move(preferences));
        store_.savePreferences();
    });
    // Filled before connecting, so the first showing has text.
    refresh();
    connect(&store_, &AppStore::changed, this, &LocationPrompt::refresh);
}

void LocationPrompt::resizeEvent(QResizeEvent* event)
{
    // The message keeps to 390 points, or to the room there is; a wrapping label would otherwise shrink to
    // a narrow column when centred.
    message_->setFixedWidth(std::max(120, std::min(390, event->size().width() - 64)));
    // Run after the width changes, because the needed height depends on it.
    fitMessage();
    QWidget::resizeEvent(event);
}

void LocationPrompt::fitMessage()
{
    // The page stack above does not pass height-for-width on, so the wrapped lines claim their height here.
    message_->setMinimumHeight(message_->heightForWidth(message_->width()));
}

void LocationPrompt::refresh()
{
    const AppLanguage& language = store_.preferences().language;
    auto t = [&](const char* key) { return QString::fromStdString(language.text(key)); };
    symbol_->setPixmap(platform::SystemSymbols::pixmap("globe.asia.australia", 54, Theme::tint(), devicePixelRatioF()));
    title_->setText(t("Prayer times, wherever you are"));
    message_->setText(t("Use your Mac’s location or choose a place in Locations. Your calculation method stays under "
                        "your control."));
    // New text can wrap into a different number of lines, so the height is fitted again.
    fitMessage();
    // Passed through literal() so an ampersand in a translation is not taken as a shortcut marker.
    useLocation_->setText(ViewStyle::literal(t("Use My Location")));
    useJakarta_->setText(ViewStyle::literal(t("Use Jakarta")));
    status_->setText(QString::fromStdString(store_.locationText()));
}

} // namespace Orvessa
