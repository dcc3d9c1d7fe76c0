#pragma once

#include <QWidget>

namespace Orvessa {

class AppStore;
class FlightStatusView;
class NameLabel;
class ToneLabel;

// The Qibla section: the bearing to the Kaaba from the place in use, as a number and as a needle on a
// fixed north-up diagram; the flight card while airborne; the location prompt without a usable place.
class QiblaView : public QWidget {
    Q_OBJECT

public:
    explicit QiblaView(AppStore& store, QWidget* parent = nullptr);

    enum class Form { none, flight, bearing, prompt };
    Form form() const { return form_; }

    // The 300-point diagram for a bearing: rings, a dashed cross, the four cardinal letters and a needle
    // turned clockwise by the bearing. Laid out left to right in every language ("E" stays on the right).
    // In a space narrower than 300 the whole diagram shrinks uniformly; in a wider one it stays 300, centred.
    class CompassDial : public QWidget {
    public:
        explicit CompassDial(QWidget* parent = nullptr);

        double bearing() const { return bearing_; }
        void setBearing(double degrees);
        // The four letters, in the order N, S, E, W.
        void setLetters(const QStringList& letters);
        // The side of the drawn square in the current size: the smaller of the width and 300.
        double side() const;

        QSize sizeHint() const override { return QSize(300, 300); }
        QSize minimumSizeHint() const override { return QSize(0, 300); }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        double bearing_ = 0;
        QStringList letters_ {"N", "S", "E", "W"};
    };

    // "%.1f°": the bearing with one decimal and the degree sign.
    static QString bearingText(double bearing);
    // The bearing rounded to the nearest whole degree, halves away from zero.
    static long roundedDegrees(double bearing);

private:
    void refresh();
    void setForm(Form form);
    QWidget* makeBearingScreen();

    AppStore& store_;
    Form form_ = Form::none;
    QWidget* content_ = nullptr;
    FlightStatusView* flightCard_ = nullptr;
    ToneLabel* flightNote_ = nullptr;
    ToneLabel* title_ = nullptr;
    NameLabel* placeName_ = nullptr;
    CompassDial* dial_ = nullptr;
    ToneLabel* bearing_ = nullptr;
    ToneLabel* clockwise_ = nullptr;
    ToneLabel* note_ = nullptr;
};

} // namespace Orvessa
