#pragma once

#include <QWidget>

namespace Orvessa {

// A ring in the palette's highlight colour drawn over a widget while it holds the focus that the keyboard
// moved there, for the widgets whose style shows no focus of their own: a scroll area (which takes the
// focus so that the keyboard can scroll it) or a default button. The ring is a child of the widget and
// lives as long as it.
class FocusRing final : public QWidget {
public:
    static void attach(QWidget& target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusRing(QWidget& target);
    void follow();

    QWidget& target_;
};

} // namespace Orvessa
