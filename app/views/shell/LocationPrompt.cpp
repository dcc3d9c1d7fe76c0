/*
 * Builds a centred column of globe symbol, title, message, two buttons and a spoken status line,
 * and rewrites its texts in the current language on every store change. Each button copies the
 * store's preferences, changes the location fields, hands the copy back with setPreferences and
 * saves it. Only the first button also asks the store for a location. That button is filled with
 * the theme tint, and the fill is applied again whenever the palette changes.
 */
#include "app/views/shell/LocationPrompt.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/style/FocusRing.hpp"
#include "app/views/style/ScreenReader.hpp"
#include "app/views/style/SymbolView.hpp"
#include "app/views/style/Theme.hpp"
#include "app/views/style/ViewStyle.hpp"

#include <QEvent>
#include <QFontInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace Orvessa {

using ViewStyle::TextStyle;
using ViewStyle::Tone;

LocationPrompt::LocationPrompt(AppStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("locationPrompt"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);
    // Matching stretches above and below keep the content vertically centred in whatever height
    // the prompt gets.
    column->addStretch(1);

    // The symbol's pixel size is the pixel size of a 54-point view font, so it scales with the
    // text rather than with a fixed pixel count.
    const int globeSize = QFontInfo(ViewStyle::fontOfSize(54)).pixelSize();
    auto* globe = new SymbolView("globe.asia.australia", globeSize, Tone::tint, this);
    globe->setObjectName(QStringLiteral("promptSymbol"));
    column->addWidget(globe, 0, Qt::AlignHCenter);

    title_ = new ToneLabel(TextStyle::title2, Tone::primary, this);
    title_->setObjectName(QStringLiteral("promptTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    column->addWidget(title_);

    message_ = new ToneLabel(TextStyle::body, Tone::secondary, this);
    message_->setObjectName(QStringLiteral("promptMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    column->addLayout(ViewStyle::centred(message_, 390));

    useLocation_ = new QPushButton(this);
    useLocation_->setObjectName(QStringLiteral("useMyLocation"));
    // As the default button it is the one Return presses.
    useLocation_->setDefault(true);
    // Drawn as the default button, it looks the same with the focus and without.
    FocusRing::attach(*useLocation_);
    column->addWidget(useLocation_, 0, Qt::AlignHCenter);
    useJakarta_ = new QPushButton(this);
    useJakarta_->setObjectName(QStringLiteral("useJakarta"));
    column->addWidget(useJakarta_, 0, Qt::AlignHCenter);

    status_ = new ToneLabel(TextStyle::caption, Tone::secondary, this);
    status_->setObjectName(QStringLiteral("promptStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    ScreenReader::statusLine(*status_);
    column->addWidget(status_);
    column->addStretch(1);

    connect(useLocation_, &QPushButton::clicked, this, &LocationPrompt::useMyLocation);
    connect(useJakarta_, &QPushButton::clicked, this, &LocationPrompt::useJakarta);
    // Connected before the first refresh, so every later language or location change rewrites the
    // texts and the status.
    connect(&store_, &AppStore::changed, this, &LocationPrompt::refresh);
    // Styled before the first show, so the button never appears without its fill.
    styleProminentButton();
    refresh();
}

void LocationPrompt::refresh()
{
    const auto& language = store_.preferences().language;
    auto text = [&](const char* key) { return QString::fromStdString(language.text(key)); };
    title_->setTextIfChanged(text("Prayer times, wherever you are"));
    message_->setTextIfChanged(text("Use your Mac’s location or choose a place in Locations. Your calculation "
                                    "method stays under your control."));
    useLocation_->setText(text("Use My Location"));
    useJakarta_->setText(text("Use Jakarta"));
    ScreenReader::setStatus(*status_, QString::fromStdString(store_.locationText()));
}

void LocationPrompt::useMyLocation()
{
    // Works on a copy, then replaces the whole record and saves it. The location is requested only
    // after automatic location is set and saved.
    PrayerCore::AppPreferences preferences = store_.preferences();
    preferences.automaticLocation = true;
    store_.setPreferences(preferences);
    store_.savePreferences();
    store_.requestLocation();
}

void LocationPrompt::useJakarta()
{
    PrayerCore::AppPreferences preferences = store_.preferences();
    // The preset place and automatic location off go in the same record, so one save stores both
    // and no location is requested.
    preferences.manualPlace = PrayerCore::Place::jakarta();
    preferences.automaticLocation = false;
    store_.setPreferences(preferences);
    store_.savePreferences();
}

void LocationPrompt::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A theme switch arrives as a palette change, and the tint is read again so the fill follows
    // it.
    if (event->type() == QEvent::PaletteChange) {
        styleProminentButton();
    }
}

void LocationPrompt::styleProminentButton()
{
    // The prominent button is filled with the tint; white text reads on it in light and dark themes.
    QPalette palette = useLocation_->palette();
    const QColor fill = Theme::tint();
    // The palette is set only when the fill differs, so a palette change that leaves the tint as
    // it was makes no further change to the button.
    if (palette.color(QPalette::Button) != fill) {
        palette.setColor(QPalette::Button, fill);
        palette.setColor(QPalette::ButtonText, Qt::white);
        useLocation_->setPalette(palette);
    }
}

} // namespace Orvessa
