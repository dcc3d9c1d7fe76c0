#pragma once

#include <QPushButton>

class QLabel;

namespace Orvessa {

// The button that opens the airport search for one side of a flight. Its label is a column: the caption
// ("Departure airport"), the airport ("CGK · Soekarno–Hatta International Airport" or "Choose airport")
// and, when an airport is set, its time-zone identifier.
class PlannerAirportButton final : public QPushButton {
    Q_OBJECT

public:
    explicit PlannerAirportButton(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    // An empty zone hides the zone line.
    void setAirport(const QString& title, const QString& zone);

    QString captionText() const;
    QString titleText() const;
    QString zoneText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel* caption_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* zone_ = nullptr;
};

} // namespace Orvessa
