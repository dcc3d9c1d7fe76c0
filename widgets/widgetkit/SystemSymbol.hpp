#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <string_view>

namespace WidgetKit {

// A system symbol as the widgets draw it: the glyph that platform/symbols maps the name to, in the
// Material Design Icons font when that font is installed, otherwise a shape drawn here.
struct SystemSymbol {
    std::string_view name;
    char32_t glyph;  // code point in the Material Design Icons font
};

// The table's entry for a name; none for a name that is not in it.
std::optional<SystemSymbol> systemSymbol(std::string_view name);

// The icon font, loaded once; none when it is not installed.
std::optional<QString> symbolFontFamily();

// A system symbol drawn at a point size in the widget's text colour, optionally rotated clockwise
// about its centre.
class SymbolView : public QWidget {
public:
    SymbolView(std::string_view name, int pointSize, QWidget* parent = nullptr);

    const QString& symbolName() const { return name_; }
    void setRotation(double degrees);
    double rotation() const { return rotation_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    int pointSize_;
    double rotation_ = 0.0;
};

} // namespace WidgetKit
