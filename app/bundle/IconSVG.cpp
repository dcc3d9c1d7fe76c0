// orvessa-icon-svg <file>: writes the application icon as SVG, drawn from the mark's path: the mark in
// white on a rounded square of the tint.
#include "app/views/today/KaabaIcon.hpp"
#include "app/views/style/Theme.hpp"

#include <QPainterPath>

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.svg>\n", argv[0]);
        return 2;
    }
    const QPainterPath& path = Orvessa::kaabaIconPath();
    std::ostringstream d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (i > 0) {
                d << "Z ";
            }
            d << "M" << e.x << ' ' << e.y << ' ';
        } else if (e.isLineTo()) {
            d << "L" << e.x << ' ' << e.y << ' ';
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d << "C" << e.x << ' ' << e.y << ' ' << c2.x << ' ' << c2.y << ' ' << end.x << ' ' << end.y << ' ';
            i += 2;
        }
    }
    d << "Z";
    const QColor tint = Orvessa::Theme::tint();
    std::ofstream out(argv[1]);
    // The design space has y upwards; the SVG's goes down, hence the flip. 14 units of margin each side.
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 128 128\">\n"
        << "  <rect width=\"128\" height=\"128\" rx=\"28\" fill=\"" << tint.name().toStdString() << "\"/>\n"
        << "  <path transform=\"translate(14 114) scale(1 -1)\" fill=\"#ffffff\" fill-rule=\"evenodd\" d=\""
        << d.str() << "\"/>\n"
        << "</svg>\n";
    return out.good() ? 0 : 1;
}
