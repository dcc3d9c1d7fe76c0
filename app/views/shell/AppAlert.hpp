#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <string>
#include <vector>

namespace Orvessa {

class AppStore;

// The application-wide alert on the main window: shown while the store holds failures, titled with the
// product name, each failure looked up as a translation key in a paragraph of its own, and one "OK"
// button. Failures told together (one action that failed in two places) open one alert; one told while
// the alert is open waits for the next, so that a message never changes while it is read. Dismissing it
// clears the failures it showed. Failures told while the window is hidden show when it is next shown.
class AppAlert : public QObject {
    Q_OBJECT

public:
    AppAlert(AppStore& store, QWidget& window);
    ~AppAlert() override;

    // The message box while it is shown, else null.
    QMessageBox* box() const { return box_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After the store changed, once the event loop is back: by then every failure of one action is told.
    void scheduleRefresh();
    void refresh();
    void dismissed();
    void fitToText(const QStringList& paragraphs);

    AppStore& store_;
    QPointer<QWidget> window_;
    QPointer<QMessageBox> box_;
    // The failures the open alert shows, untranslated.
    std::vector<std::string> shown_;
    bool refreshScheduled_ = false;
};

} // namespace Orvessa
