/*
 * Builds the blocks the flight planner's form is assembled from: sections (a bold header over a
 * rounded Panel whose vertical layout holds the rows), captions, label-and-control rows,
 * warning-coloured buttons and steppers. Each factory creates its widgets under the given parent,
 * so Qt's parent chain owns them, and returns raw pointers in a small struct for the caller to
 * fill. Object names derive from `name` with suffixes such as ".header", ".panel" and ".stepper".
 */
#include "app/views/planner/FlightPlannerForm.hpp"

#include "app/views/planner/PlannerStepper.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace Orvessa::PlannerForm {

namespace {

// The rounded panel under a section header, in the palette's base colour with a hairline edge.
class Panel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // Inset by half a pixel so the 1-pixel pen falls on pixel centres and stays inside the
        // widget, with corners of radius 8.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(outline, palette().color(QPalette::Base));
        QColor edge = palette().color(QPalette::WindowText);
        // The edge is the text colour at 14% opacity, so it follows light and dark palettes.
        edge.setAlphaF(0.14f);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(outline);
    }
};

} // namespace

Section makeSection(QWidget* parent, const char* name)
{
    Section section;
    section.widget = new QWidget(parent);
    section.widget->setObjectName(QString::fromUtf8(name));
    auto* column = new QVBoxLayout(section.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    section.header = new QLabel(section.widget);
    section.header->setObjectName(QString::fromUtf8(name) + ".header");
    QFont heading = section.header->font();
    heading.setWeight(QFont::DemiBold);
    section.header->setFont(heading);
    section.header->setWordWrap(true);
    section.header->setContentsMargins(4, 0, 4, 0);

    section.panel = new Panel(section.widget);
    section.panel->setObjectName(QString::fromUtf8(name) + ".panel");
    section.rows = new QVBoxLayout(section.panel);
    section.rows->setContentsMargins(14, 12, 14, 12);
    section.rows->setSpacing(10);

    column->addWidget(section.header);
    column->addWidget(section.panel);
    return section;
}

QFont captionFont(const QFont& base)
{
    QFont font = base;
    // The size is in points if positive; otherwise it is in pixels. For example, 12 pt becomes
    // 10.2 pt, and 14 px becomes 14*85/100 = 11 px with integer division, never below 9 px.
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() * 0.85);
    } else {
        font.setPixelSize(qMax(9, base.pixelSize() * 85 / 100));
    }
    return font;
}

QLabel* caption(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setFont(captionFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

QWidget* formRow(QWidget* parent, QLabel* label, QWidget* control)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // The buddy lets the label's mnemonic move focus to the control.
    label->setBuddy(control);
    line->addWidget(label);
    // The stretch pushes the control to the trailing edge, however wide the row is.
    line->addStretch(1);
    line->addWidget(control);
    return row;
}

void destructive(QPushButton* button)
{
    QPalette palette = button->palette();
    // Only ButtonText changes, so the button keeps its background and every other role from the
    // palette it had.
    const QColor warning(0xd0, 0x3a, 0x32);
    palette.setColor(QPalette::ButtonText, warning);
    button->setPalette(palette);
}

Stepper makeStepper(QWidget* parent, const char* name, double minimum, double maximum, double step)
{
    Stepper stepper;
    stepper.row = new QWidget(parent);
    stepper.row->setObjectName(QString::fromUtf8(name));
    auto* line = new QHBoxLayout(stepper.row);
    line->setContentsMargins(0, 0, 0, 0);
    stepper.label = new QLabel(stepper.row);
    stepper.label->setObjectName(QString::fromUtf8(name) + ".label");
    stepper.stepper = new PlannerStepper(minimum, maximum, step, stepper.row);
    stepper.stepper->setObjectName(QString::fromUtf8(name) + ".stepper");
    line->addWidget(stepper.label);
    line->addStretch(1);
    line->addWidget(stepper.stepper);
    return stepper;
}

} // namespace Orvessa::PlannerForm
