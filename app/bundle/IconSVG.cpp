// orvessa-icon-svg [--symbolic] <file>: writes the application icon as SVG, drawn from the mark's path:
// the mark in white on a rounded square of the tint. With --symbolic, the tray's symbolic icon instead:
// the mark alone as one plain path in one colour, which the desktop's panels recolour to suit themselves.
#include "app/views/today/KaabaIcon.hpp"
#include "app/views/style/Theme.hpp"

#include <QPainterPath>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

int main(int argc, char** argv)
{
    const bool symbolic = argc == 3 && std::string_view(argv[1]) == "--symbolic";
    if (argc != 2 && !symbolic) {
        std::fprintf(stderr, "usage: %s [--symbolic] <output.svg>\n", argv[0]);
        return 2;
    }
    const QPainterPath& path = Orvessa::kaabaIconPath();
    // The symbolic icon has no transform at all, so its y is flipped here (the design space's y goes up).
    auto y = [symbolic](double value) { return symbolic ? 100 - value : value; };
    std::ostringstream d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (i > 0) {
                d << "Z ";
            }
            d << "M" << e.x << ' ' << y(e.y) << ' ';
        } else if (e.isLineTo()) {
            d << "L" << e.x << ' ' << y(e.y) << ' ';
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d << "C" << e.x << ' ' << y(e.y) << ' ' << c2.x << ' ' << y(c2.y) << ' ' << end.x << ' ' << y(end.y) << ' ';
            i += 2;
        }
    }
    d << "Z";
    std::ofstream out(argv[argc - 1]);
    if (symbolic) {
        // The grey of symbolic icons; the panels replace it with their own foreground colour.
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 100 100\">\n"
            << "  <path fill=\"#bebebe\" fill-rule=\"evenodd\" d=\"" << d.str() << "\"/>\n"
            << "</svg>\n";
        return out.good() ? 0 : 1;
    }
    const QColor tint = Orvessa::Theme::tint();
    // The design space has y upwards; the SVG's goes down, hence the flip. 14 units of margin each side.
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 128 128\">\n"
        << "  <rect width=\"128\" height=\"128\" rx=\"28\" fill=\"" << tint.name().toStdString() << "\"/>\n"
        << "  <path transform=\"translate(14 114) scale(1 -1)\" fill=\"#ffffff\" fill-rule=\"evenodd\" d=\""
        << d.str() << "\"/>\n"
        << "</svg>\n";
    return out.good() ? 0 : 1;
}
