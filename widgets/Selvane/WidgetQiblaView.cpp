#include "widgets/Selvane/WidgetQiblaView.hpp"

#include "widgets/widgetkit/SystemSymbol.hpp"
#include "widgets/widgetkit/WidgetText.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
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

// The diagram as screen readers meet it: one picture with the spoken label and the hint; the ring, the
// letter, the arrow and the caption inside it are not elements of their own.
class QiblaAccessible final : public QAccessibleWidget {
public:
    explicit QiblaAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Graphic) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Help) {
            return widget()->accessibleDescription();
        }
        return QAccessibleWidget::text(type);
    }
};

// The views have no meta-object of their own, so the factory is asked about them as plain widgets.
void installQiblaAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
            if (key == QLatin1String("QWidget")) {
                if (auto* view = dynamic_cast<WidgetQiblaView*>(object)) {
                    return new QiblaAccessible(view);
                }
            }
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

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

    // One element for assistive technology; the ring, the letter and the arrow say nothing alone, and the
    // caption says again what the label says.
    installQiblaAccessible();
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
