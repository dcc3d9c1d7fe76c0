#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace Orvessa {

class AppStore;

// The full-size invitation shown where a screen has no place to work with: use the computer's location,
// or the preset Jakarta.
class LocationPrompt final : public QWidget {
    Q_OBJECT

public:
    explicit LocationPrompt(AppStore& store, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fitMessage();

    AppStore& store_;
    QLabel* symbol_;
    QLabel* title_;
    QLabel* message_;
    QPushButton* useLocation_;
    QPushButton* useJakarta_;
    QLabel* status_;
};

} // namespace Orvessa
