#pragma once

#include <QGraphicsEffect>

namespace WidgetHost {

// Draws a widget as a plain rounded bar of its size instead of its content: how a privacy-sensitive
// text looks while the session is locked.
class RedactionEffect : public QGraphicsEffect {
public:
    explicit RedactionEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

protected:
    void draw(QPainter* painter) override;
};

} // namespace WidgetHost
