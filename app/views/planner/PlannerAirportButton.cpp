/*
 * Shows a push button whose face is a vertical column of three labels: caption, airport title and
 * time zone. The setters write the labels and the accessible name and description, then call
 * updateGeometry so the enclosing layout asks again for this button's size. The size hints come
 * from that column layout, not from QPushButton's own text.
 */
#include "app/views/planner/PlannerAirportButton.hpp"

#include "app/views/planner/FlightPlannerForm.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace Orvessa {

PlannerAirportButton::PlannerAirportButton(QWidget* parent) : QPushButton(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 7, 12, 7);
    column->setSpacing(3);
    caption_ = PlannerForm::caption(this, "airportButton.caption");
    caption_->setWordWrap(false);
    title_ = new QLabel(this);
    title_->setObjectName("airportButton.title");
    zone_ = PlannerForm::caption(this, "airportButton.zone");
    zone_->setWordWrap(false);
    for (QLabel* label : {caption_, title_, zone_}) {
        // Clicks and hovers on a label pass through to the button, so the whole face presses it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        column->addWidget(label);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PlannerAirportButton::setCaption(const QString& caption)
{
    caption_->setText(caption);
    // Spoken as what the button chooses ("Departure airport"); the airport it holds is its description.
    setAccessibleName(caption);
    updateGeometry();
}

void PlannerAirportButton::setAirport(const QString& title, const QString& zone)
{
    title_->setText(title);
    zone_->setText(zone);
    zone_->setVisible(!zone.isEmpty());
    setAccessibleDescription(zone.isEmpty() ? title : title + QStringLiteral(", ") + zone);
    // The button's own text stays empty so QPushButton paints nothing over the labels.
    setText(QString());
    updateGeometry();
}

QString PlannerAirportButton::captionText() const
{
    return caption_->text();
}

QString PlannerAirportButton::titleText() const
{
    return title_->text();
}

QString PlannerAirportButton::zoneText() const
{
    // A hidden zone line reads as empty, matching the empty zone that hid it.
    return zone_->isVisibleTo(this) ? zone_->text() : QString();
}

QSize PlannerAirportButton::sizeHint() const
{
    // The button's own text is empty, so its natural size is the column's.
    return layout()->sizeHint();
}

QSize PlannerAirportButton::minimumSizeHint() const
{
    // The width may shrink to half the column's minimum (200 gives 100), while the height keeps
    // all three lines.
    return QSize(layout()->minimumSize().width() / 2, layout()->sizeHint().height());
}

} // namespace Orvessa
