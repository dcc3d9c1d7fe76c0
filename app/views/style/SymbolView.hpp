#pragma once

#include "app/views/style/ViewStyle.hpp"

#include <QWidget>

#include <string>

namespace Orvessa {

// One named system symbol ("sun.max", "location.north.fill", ...) drawn from the symbol table at a pixel
// size, in a tone, optionally turned clockwise about its centre. Unknown names draw nothing.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(std::string symbolName, int pixelSize, ViewStyle::Tone tone, QWidget* parent = nullptr);

    const std::string& symbolName() const { return symbolName_; }
    void setSymbolName(std::string symbolName);
    ViewStyle::Tone tone() const { return tone_; }
    void setTone(ViewStyle::Tone tone);
    // Degrees clockwise; 0 draws the symbol upright.
    double rotation() const { return rotation_; }
    void setRotation(double degrees);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbolName_;
    int pixelSize_;
    ViewStyle::Tone tone_;
    double rotation_ = 0.0;
};

} // namespace Orvessa
