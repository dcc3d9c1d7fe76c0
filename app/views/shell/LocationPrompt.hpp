#pragma once

#include <QWidget>

class QPushButton;

namespace Orvessa {

class AppStore;
class ToneLabel;

// The full-size invitation shown where a screen has no usable place: use the computer's location, or the
// preset place Jakarta. Its buttons change the preferences through the store, which saves and refreshes.
class LocationPrompt : public QWidget {
    Q_OBJECT

public:
    explicit LocationPrompt(AppStore& store, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void useMyLocation();
    void useJakarta();
    void styleProminentButton();

    AppStore& store_;
    ToneLabel* title_;
    ToneLabel* message_;
    QPushButton* useLocation_;
    QPushButton* useJakarta_;
    ToneLabel* status_;
};

} // namespace Orvessa
