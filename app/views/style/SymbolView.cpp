#include "app/views/style/SymbolView.hpp"

#include "app/views/style/ScreenReader.hpp"
#include "platform/symbols/SystemSymbols.hpp"

#include <QPainter>

namespace Orvessa {

SymbolView::SymbolView(std::string symbolName, int pixelSize, ViewStyle::Tone tone, QWidget* parent)
    : QWidget(parent), symbolName_(std::move(symbolName)), pixelSize_(pixelSize), tone_(tone)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A symbol always stands beside the text that says what it means (a prayer's name, the Qibla bearing,
    // the reminder line): read aloud it would only be an element without a name.
    ScreenReader::decoration(*this);
}

void SymbolView::setSymbolName(std::string symbolName)
{
    if (symbolName != symbolName_) {
        symbolName_ = std::move(symbolName);
        update();
    }
}

void SymbolView::setTone(ViewStyle::Tone tone)
{
    if (tone != tone_) {
        tone_ = tone;
        update();
    }
}

void SymbolView::setRotation(double degrees)
{
    if (degrees != rotation_) {
        rotation_ = degrees;
        update();
    }
}

QSize SymbolView::sizeHint() const
{
    return QSize(pixelSize_, pixelSize_);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    const QString glyph = platform::SystemSymbols::glyphText(symbolName_);
    if (glyph.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(rotation_);
    painter.translate(-centre);
    painter.setPen(ViewStyle::colour(tone_, *this));
    painter.setFont(platform::SystemSymbols::font(pixelSize_));
    painter.drawText(rect(), Qt::AlignCenter, glyph);
}

} // namespace Orvessa
