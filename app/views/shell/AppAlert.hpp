#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

namespace Orvessa {

class AppStore;

// The application-wide alert on the main window: shown while the store holds an error, titled with the
// product name, the error looked up as a translation key, and one "OK" button. Dismissing it clears the
// error. An error set while the window is hidden shows when the window is next shown.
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
    void refresh();
    void dismissed();
    void fitToText(const QString& message);

    AppStore& store_;
    QPointer<QWidget> window_;
    QPointer<QMessageBox> box_;
};

} // namespace Orvessa
