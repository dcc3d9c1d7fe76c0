#pragma once

#include <QGraphicsEffect>

namespace WidgetHost {

// Draws a widget as a plain rounded bar of its size instead of its content: how a privacy-sensitive
// text looks while the session is locked. The text's tooltip stays hidden with it.
class RedactionEffect : public QGraphicsEffect {
public:
    // Installed on `widget` (which owns it) with QWidget::setGraphicsEffect.
    explicit RedactionEffect(QWidget* widget);

protected:
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace WidgetHost
