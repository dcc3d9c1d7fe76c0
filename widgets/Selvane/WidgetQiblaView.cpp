#include "widgets/Selvane/WidgetQiblaView.hpp"

#include "widgets/widgetkit/SystemSymbol.hpp"
#include "widgets/widgetkit/WidgetText.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace Selvane {

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

// The ring and the north mark; the arrow is a child on top.
class QiblaDial : public QWidget {
public:
    QiblaDial(QString north, QWidget* parent) : QWidget(parent), north_(std::move(north))
    {
        setFixedSize(38, 38);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ring = WidgetKit::color(WidgetKit::TextColor::secondary, palette());
        ring.setAlphaF(ring.alphaF() * 0.3f);
        QPen pen(ring, 1.0);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawEllipse(QRectF(0.5, 0.5, 37, 37));

        QFont font;
        font.setPixelSize(7);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, -14, 38, 38), Qt::AlignCenter, north_);
    }

private:
    QString north_;
};

} // namespace

WidgetQiblaView::WidgetQiblaView(double bearing, PrayerCore::AppLanguage language, QWidget* parent)
    : QWidget(parent), bearing_(bearing)
{
    setObjectName(QStringLiteral("qibla"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* dial = new QiblaDial(qt(language.text("N")), this);
    arrow_ = new WidgetKit::SymbolView("location.north.fill", 19, dial);
    arrow_->setFixedSize(38, 38);
    arrow_->setRotation(bearing);
    column->addWidget(dial, 0, Qt::AlignHCenter);

    caption_ = new WidgetKit::WidgetText(captionText(bearing, language), WidgetKit::TextStyle::caption2);
    caption_->setObjectName(QStringLiteral("qiblaCaption"));
    QFont captionFont = caption_->font();
    captionFont.setPixelSize(9);
    caption_->setFont(captionFont);
    caption_->setMinimumScaleFactor(0.75);
    caption_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(caption_, 0, Qt::AlignHCenter);

    // One element for assistive technology; the ring, the letter and the arrow say nothing alone.
    setAccessibleName(accessibilityLabel(bearing, language));
    setAccessibleDescription(qt(language.text("Clockwise from true north · north is up")));
}

QString WidgetQiblaView::caption() const
{
    return caption_->text();
}

QString WidgetQiblaView::captionText(double bearing, const PrayerCore::AppLanguage& language)
{
    return qt(language.text("Qibla")) + QLatin1Char(' ') + QString::number(bearing, 'f', 1) + QChar(0x00B0);
}

QString WidgetQiblaView::accessibilityLabel(double bearing, const PrayerCore::AppLanguage& language)
{
    const long long degrees = std::isfinite(bearing) ? std::llround(bearing) : 0;
    return qt(language.text("Qibla: {degrees} degrees clockwise from true north",
                            {{"degrees", std::to_string(degrees)}}));
}

} // namespace Selvane
