#include "app/views/shell/MainView.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/style/BusyIndicator.hpp"
#include "app/views/style/NameLabel.hpp"
#include "app/views/shell/SectionScreens.hpp"
#include "app/views/style/ScreenReader.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "PrayerCore/Records/PlaceNames.hpp"
#include "platform/symbols/SystemSymbols.hpp"

#include <QEvent>
#include <QKeySequence>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Orvessa {

using ViewStyle::TextStyle;
using ViewStyle::Tone;

namespace {

bool isSchemeCharacter(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (first) {
        return letter;
    }
    return letter || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

// Whether the text could be a URL at all: printable ASCII without the characters a URL may not hold, and
// every percent sign followed by two hexadecimal digits.
bool isURLText(const QString& text)
{
    static const QString forbidden = QStringLiteral(" \"<>\\^`{|}");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u <= 0x20 || u >= 0x7f || forbidden.contains(text.at(i))) {
            return false;
        }
        if (u == '%') {
            auto hex = [](char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
            if (i + 2 >= text.size() || !hex(text.at(i + 1).unicode()) || !hex(text.at(i + 2).unicode())) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::optional<AppSection> MainView::sectionForURL(const QString& url)
{
    if (!isURLText(url)) {
        return std::nullopt;
    }
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(url.at(i), i == 0)) {
            return std::nullopt;
        }
    }
    // Links are matched exactly: "Orvessa:" and "ORVESSA:" are not this application's scheme.
    if (QStringView(url).left(colon) != QLatin1String("orvessa")) {
        return std::nullopt;
    }
    const QStringView rest = QStringView(url).mid(colon + 1);
    if (!rest.startsWith(QLatin1String("//"))) {
        return AppSection::today;
    }
    QStringView authority = rest.mid(2);
    const qsizetype end = [&] {
        for (qsizetype i = 0; i < authority.size(); ++i) {
            const QChar c = authority.at(i);
            if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
                return i;
            }
        }
        return authority.size();
    }();
    authority = authority.left(end);
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        authority = authority.mid(at + 1);
    }
    if (!authority.startsWith(QLatin1Char('['))) {
        if (const qsizetype port = authority.indexOf(QLatin1Char(':')); port >= 0) {
            authority = authority.left(port);
        }
    }
    return authority == QLatin1String("flight") ? AppSection::flights : AppSection::today;
}

MainView::MainView(AppStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("mainView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split_ = split;
    split->setObjectName(QStringLiteral("mainSplit"));
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    // detail column
    auto* detail = new QWidget(split);
    detail->setObjectName(QStringLiteral("detailColumn"));
    detail->setAutoFillBackground(true);
    detail->setBackgroundRole(QPalette::Window);
    auto* detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(16, 10, 12, 10);
    toolbar->setSpacing(8);
    detailTitle_ = new ToneLabel(TextStyle::title3, Tone::primary, detail);
    detailTitle_->setObjectName(QStringLiteral("detailTitle"));
    QFont titleFont = detailTitle_->font();
    titleFont.setWeight(QFont::Bold);
    detailTitle_->setFont(titleFont);
    toolbar->addWidget(detailTitle_, 1);
    spinner_ = new BusyIndicator(detail);
    spinner_->setObjectName(QStringLiteral("locationSpinner"));
    toolbar->addWidget(spinner_);
    refreshButton_ = new QToolButton(detail);
    refreshButton_->setObjectName(QStringLiteral("refreshButton"));
    refreshButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    refreshButton_->setAutoRaise(true);
    toolbar->addWidget(refreshButton_);
    detailColumn->addLayout(toolbar);
    detailColumn->addWidget(ViewStyle::divider(detail));
    screenHolder_ = new QVBoxLayout;
    screenHolder_->setContentsMargins(0, 0, 0, 0);
    detailColumn->addLayout(screenHolder_, 1);

    // sidebar
    auto* side = new QWidget;
    side->setAutoFillBackground(true);
    side->setBackgroundRole(QPalette::Base);
    side->setObjectName(QStringLiteral("sidebarColumn"));
    side->setMinimumWidth(175);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(0);
    sidebarTitle_ = new ToneLabel(TextStyle::headline, Tone::secondary, side);
    sidebarTitle_->setObjectName(QStringLiteral("sidebarTitle"));
    sidebarTitle_->setContentsMargins(12, 12, 12, 6);
    sideColumn->addWidget(sidebarTitle_);
    sidebar_ = new QListWidget(side);
    sidebar_->setObjectName(QStringLiteral("sidebar"));
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setIconSize(QSize(18, 18));
    sidebar_->viewport()->setAutoFillBackground(false);
    for (const AppSection section : PrayerCore::allCases<AppSection>()) {
        auto* item = new QListWidgetItem(sidebar_);
        item->setSizeHint(QSize(0, 28));
        const auto raw = rawValue(section);
        item->setData(Qt::UserRole, QString::fromUtf8(raw.data(), static_cast<int>(raw.size())));
    }
    sidebar_->setCurrentRow(-1);
    ScreenReader::currentItemTakesFocus(*sidebar_);
    sideColumn->addWidget(sidebar_, 1);

    auto* footer = new QWidget(side);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(16, 16, 16, 16);
    footerColumn->setSpacing(5);
    // The sidebar is narrow but has room below the sections: a long name (and the coordinates that tell a
    // twin apart) runs over more lines rather than losing its end.
    footerName_ = new NameLabel(TextStyle::headline, Tone::primary, footer);
    footerName_->setObjectName(QStringLiteral("footerName"));
    footerName_->setWordWrap(true);
    footerZone_ = new ToneLabel(TextStyle::caption, Tone::secondary, footer);
    footerZone_->setObjectName(QStringLiteral("footerZone"));
    footerColumn->addWidget(footerName_);
    footerColumn->addWidget(footerZone_);
    // Quit lives in the window too: on a desktop without a tray it is the only way out.
    quitButton_ = new QToolButton(footer);
    quitButton_->setObjectName(QStringLiteral("quitButton"));
    quitButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    quitButton_->setAutoRaise(true);
    footerColumn->addSpacing(6);
    footerColumn->addWidget(quitButton_, 0, Qt::AlignLeading);
    sideColumn->addWidget(footer);

    split->insertWidget(0, side);

    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({190, 830});
    // The handle is only for the pointer; a listener meets the sidebar and the screen beside it.
    ScreenReader::grouping(*split);
    for (int i = 0; i < split->count(); ++i) {
        ScreenReader::decoration(*split->handle(i));
    }

    // Choosing a row sets the selection; merely focusing the list does not.
    connect(sidebar_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = sidebar_->selectedItems();
        if (!chosen.isEmpty()) {
            setSelected(PrayerCore::allCases<AppSection>().at(static_cast<std::size_t>(sidebar_->row(chosen.front()))));
        }
    });
    connect(refreshButton_, &QToolButton::clicked, this, &MainView::refreshButtonClicked);
    connect(quitButton_, &QToolButton::clicked, this, &MainView::quitRequested);
    connect(&store_, &AppStore::changed, this, &MainView::refresh);
    refresh();

    // Tab goes as the eye does: the sidebar, Quit at its foot, Refresh above the screen, then the screen
    // (each screen joins the end of the chain as it is made). The window's first focus stays on Refresh
    // rather than marking a sidebar row as current before the user chose one.
    QWidget::setTabOrder(quitButton_, refreshButton_);
    refreshButton_->setFocus(Qt::OtherFocusReason);
}

void MainView::setSelected(std::optional<AppSection> section)
{
    selected_ = section;
    const int row = section ? static_cast<int>(*section) : -1;
    if (sidebar_->currentRow() != row) {
        const QSignalBlocker block(sidebar_);
        if (row < 0) {
            sidebar_->clearSelection();
        }
        sidebar_->setCurrentRow(row);
    }
    showScreen();
    refresh();
}

void MainView::showScreen()
{
    const AppSection section = shownSection();
    if (shown_ == section && screen_ != nullptr) {
        return;
    }
    shown_ = section;
    if (screen_ != nullptr) {
        // The old screen may be the sender of what got us here; it goes once control has left it.
        screen_->hide();
        screen_->deleteLater();
    }
    screen_ = makeSectionScreen(section, store_, this);
    screenHolder_->addWidget(screen_);
}

void MainView::openURL(const QString& url)
{
    if (const auto section = sectionForURL(url)) {
        setSelected(*section);
    }
    emit activateRequested();
}

void MainView::refreshButtonClicked()
{
    store_.refresh();
    if (store_.preferences().automaticLocation) {
        store_.requestLocation();
    }
}

void MainView::refresh()
{
    if (screen_ == nullptr) {
        showScreen();
    }
    const auto& language = store_.preferences().language;
    sidebarTitle_->setTextIfChanged(qs(language.text("Prayer Times")));
    // The list of sections is spoken under the heading it sits below.
    if (sidebar_->accessibleName() != sidebarTitle_->text()) {
        sidebar_->setAccessibleName(sidebarTitle_->text());
    }
    const auto& sections = PrayerCore::allCases<AppSection>();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        QListWidgetItem* item = sidebar_->item(static_cast<int>(i));
        const QString text = qs(title(sections[i], language));
        if (item->text() != text) {
            item->setText(text);
        }
    }
    if (const auto place = store_.effectivePlace()) {
        footerName_->setTextIfChanged(qs(PrayerCore::PlaceNames::shown(*place, store_.preferences()).text()));
        footerZone_->setTextIfChanged(qs(place->timeZoneID));
    } else {
        footerName_->setTextIfChanged(qs(language.text("Welcome")));
        footerZone_->setTextIfChanged(QStringLiteral("Orvessa"));
    }
    detailTitle_->setTextIfChanged(qs(title(shownSection(), language)));
    spinner_->setVisible(store_.locationBusy());
    const QString refreshText = qs(language.text("Refresh"));
    if (refreshButton_->text() != refreshText) {
        refreshButton_->setText(refreshText);
    }
    refreshButton_->setToolTip(qs(language.text("Refresh prayer times and location")));
    const QString quitText = qs(language.text("Quit"));
    if (quitButton_->text() != quitText) {
        quitButton_->setText(quitText);
        quitButton_->setAccessibleName(quitText);
        const QKeySequence key = QKeySequence::keyBindings(QKeySequence::Quit).value(0, QKeySequence(Qt::CTRL | Qt::Key_Q));
        quitButton_->setToolTip(quitText + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    }
}

void MainView::refreshIcons()
{
    // Only the sizes shown, at double density (sharp on every screen): drawing every size of every symbol
    // ahead would slow the window's first appearance.
    const qreal ratio = std::max<qreal>(devicePixelRatioF(), 2.0);
    auto icon = [ratio](std::string_view symbol, int size, const QColor& colour) {
        return QIcon(platform::SystemSymbols::pixmap(symbol, size, colour, ratio));
    };
    const QColor tint = ViewStyle::colour(Tone::tint, *this);
    const auto& sections = PrayerCore::allCases<AppSection>();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        sidebar_->item(static_cast<int>(i))->setIcon(icon(symbolName(sections[i]), sidebar_->iconSize().width(), tint));
    }
    refreshButton_->setIcon(icon("arrow.clockwise", 16, ViewStyle::colour(Tone::primary, *this)));
}

void MainView::showEvent(QShowEvent* event)
{
    // The tint belongs to the window; it is known once the view sits in it.
    refreshIcons();
    QWidget::showEvent(event);
}

void MainView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshIcons();
    }
    // The splitter places its panes for the new direction only at its next resize; the sidebar moves to the
    // other side as soon as the language turns the window round.
    if (event->type() == QEvent::LayoutDirectionChange && split_ != nullptr) {
        split_->refresh();
    }
}

} // namespace Orvessa
