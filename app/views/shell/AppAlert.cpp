#include "app/views/shell/AppAlert.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/style/ScreenReader.hpp"
#include "app/views/style/ViewStyle.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace Orvessa {

AppAlert::AppAlert(AppStore& store, QWidget& window) : QObject(&window), store_(store), window_(&window)
{
    window.installEventFilter(this);
    connect(&store_, &AppStore::changed, this, &AppAlert::scheduleRefresh);
    refresh();
}

AppAlert::~AppAlert()
{
    if (box_) {
        box_->disconnect(this);
    }
}

bool AppAlert::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Show) {
        // Deferred so that the window is on screen before its sheet opens.
        QMetaObject::invokeMethod(this, &AppAlert::refresh, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void AppAlert::scheduleRefresh()
{
    if (!refreshScheduled_) {
        refreshScheduled_ = true;
        QMetaObject::invokeMethod(this, &AppAlert::refresh, Qt::QueuedConnection);
    }
}

void AppAlert::refresh()
{
    refreshScheduled_ = false;
    const std::vector<std::string>& errors = store_.errors();
    if (errors.empty()) {
        shown_.clear();
        if (box_) {
            QMessageBox* box = box_;
            box_ = nullptr;
            box->disconnect(this);
            box->close();
            box->deleteLater();
        }
        return;
    }
    if (!window_ || !window_->isVisible()) {
        return;
    }
    const auto& language = store_.preferences().language;
    const bool opening = !box_;
    if (opening) {
        box_ = new QMessageBox(window_);
        box_->setObjectName(QStringLiteral("appAlert"));
        box_->setWindowModality(Qt::WindowModal);
        box_->setIcon(QMessageBox::Warning);
        box_->setTextFormat(Qt::PlainText);
        // The product name is not translated.
        box_->setWindowTitle(QStringLiteral("Orvessa"));
        box_->setText(QStringLiteral("Orvessa"));
        // The window's title already says the product name, and the warning sign says nothing the alert
        // does not: a listener hears the title once, then the message.
        for (const char* decoration : {"qt_msgbox_label", "qt_msgboxex_icon_label"}) {
            if (auto* label = box_->findChild<QLabel*>(QLatin1String(decoration))) {
                ScreenReader::decoration(*label);
            }
        }
        auto* ok = box_->addButton(QString(), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("appAlertOK"));
        connect(box_, &QMessageBox::finished, this, &AppAlert::dismissed);
        shown_ = errors;
    } else {
        // The open alert keeps to what it shows; what was dismissed elsewhere (a reset) leaves it.
        std::erase_if(shown_, [&errors](const std::string& shown) {
            return std::find(errors.begin(), errors.end(), shown) == errors.end();
        });
        if (shown_.empty()) {
            shown_ = errors;
        }
    }
    box_->setLayoutDirection(window_->layoutDirection());
    QStringList paragraphs;
    for (const std::string& error : shown_) {
        paragraphs.append(QString::fromStdString(language.text(error)));
    }
    box_->setInformativeText(paragraphs.join(QStringLiteral("\n\n")));
    fitToText(paragraphs);
    box_->buttons().front()->setText(ViewStyle::literal(QString::fromStdString(language.text("OK"))));
    // Opened with its texts in place, so that it is sized for them from the start.
    if (opening) {
        box_->open();
    }
}

void AppAlert::fitToText(const QStringList& paragraphs)
{
    // A message box sizes itself for its short title line and wraps the message into a narrow column. The
    // message column is made as wide as the message up to about 64 characters, so most messages take one
    // or two lines, and never narrower than about 36, which leaves the window's title room too.
    auto* label = box_->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label) {
        return;
    }
    const QFontMetrics metrics(label->font());
    const int character = std::max(1, metrics.averageCharWidth());
    int widest = 0;
    for (const QString& paragraph : paragraphs) {
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    }
    const int width = std::clamp(widest + character, 36 * character, 64 * character);
    label->setMinimumWidth(width);
}

void AppAlert::dismissed()
{
    if (box_) {
        box_->deleteLater();
        box_ = nullptr;
    }
    // Failures told while it was open stay, and open the next alert.
    const std::vector<std::string> seen = std::exchange(shown_, {});
    if (!seen.empty()) {
        store_.dismissErrors(seen);
    }
}

} // namespace Orvessa
