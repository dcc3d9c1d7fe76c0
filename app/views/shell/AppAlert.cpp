#include "app/views/shell/AppAlert.hpp"

#include "app/state/AppStore.hpp"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace Orvessa {

AppAlert::AppAlert(AppStore& store, QWidget& window) : QObject(&window), store_(store), window_(&window)
{
    window.installEventFilter(this);
    connect(&store_, &AppStore::changed, this, &AppAlert::refresh);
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

void AppAlert::refresh()
{
    const auto& error = store_.error();
    if (!error) {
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
    if (!box_) {
        box_ = new QMessageBox(window_);
        box_->setObjectName(QStringLiteral("appAlert"));
        box_->setWindowModality(Qt::WindowModal);
        box_->setIcon(QMessageBox::Warning);
        box_->setTextFormat(Qt::PlainText);
        // The product name is not translated.
        box_->setWindowTitle(QStringLiteral("Orvessa"));
        box_->setText(QStringLiteral("Orvessa"));
        auto* ok = box_->addButton(QString(), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("appAlertOK"));
        connect(box_, &QMessageBox::finished, this, &AppAlert::dismissed);
        box_->open();
    }
    box_->setLayoutDirection(window_->layoutDirection());
    box_->setInformativeText(QString::fromStdString(language.text(*error)));
    box_->buttons().front()->setText(QString::fromStdString(language.text("OK")));
}

void AppAlert::dismissed()
{
    if (box_) {
        box_->deleteLater();
        box_ = nullptr;
    }
    if (store_.error()) {
        store_.setError(std::nullopt);
    }
}

} // namespace Orvessa
