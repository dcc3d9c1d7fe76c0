// orvessa-screenshots <folder> [scene name filter]
// Renders every registered scene offscreen into <folder> as PNG files named
// <scene>-<language>-<light|dark>[-rtl|@2x].png.
#include "tools/screenshots/ScreenshotScenes.hpp"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>

namespace Screenshots {

// A function-local static is built on its first call, so scenes added while other files are
// statically initialized find the list ready, whatever the order of initialization.
std::vector<Scene>& scenes()
{
    static std::vector<Scene> all;
    return all;
}

} // namespace Screenshots

namespace {

// The dark renderings' palette, built anew on each call; in its disabled group, text, window text
// and button text are grey.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    p.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x37));
    p.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::ToolTipText, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Highlight, QColor(0x2e, 0x8b, 0x57));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

// One way to draw every scene: its language code, palette, pixel density, and the text added to
// the file name, which is empty for the plain renderings.
struct Rendering {
    const char* language;
    bool dark;
    qreal ratio;
    const char* suffix;
};

} // namespace

int main(int argc, char** argv)
{
    // Checked before QApplication is made, so a wrong call prints the usage and exits with 2
    // without starting Qt.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [scene filter]\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Fusion draws the same on every host, and its standard palette is taken once below as the
    // light palette.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(folder);
    const QPalette light = QApplication::style()->standardPalette();

    // Six renderings per scene: both languages in light and dark, then English mirrored and
    // English at double density, both light.
    const Rendering renderings[] = {
        {"en", false, 1.0, ""}, {"en", true, 1.0, ""}, {"id", false, 1.0, ""},
        {"id", true, 1.0, ""},  {"en", false, 1.0, "-rtl"}, {"en", false, 2.0, "@2x"},
    };
    int written = 0;
    for (const Screenshots::Scene& scene : Screenshots::scenes()) {
        // The filter matches any part of the scene's name; an empty filter keeps every scene.
        if (!filter.isEmpty() && !QString::fromStdString(scene.name).contains(filter)) {
            continue;
        }
        for (const Rendering& r : renderings) {
            QApplication::setPalette(r.dark ? darkPalette() : light);
            // Only English and Indonesian are installed, so the right-to-left rendering mirrors the English
            // screens the way a right-to-left language would.
            QApplication::setLayoutDirection(std::string_view(r.suffix) == "-rtl" ? Qt::RightToLeft : Qt::LeftToRight);
            // A fresh context for each rendering, so nothing a scene's build changes carries into
            // the next rendering.
            Screenshots::SceneContext context(PrayerCore::AppLanguage(r.language));
            std::unique_ptr<QWidget> widget = scene.build(context);
            widget->resize(scene.size);
            widget->show();
            // Lets the shown widget lay out and handle pending events, such as an alert raised
            // during the build, before it is grabbed.
            QApplication::processEvents();
            const QPixmap picture = widget->grab();
            QPixmap scaled = picture;
            if (r.ratio != 1.0) {
                // Render again at the higher density so text and icons are drawn for it, not scaled up.
                QPixmap dense(scene.size * r.ratio);
                // A 1020 by 740 scene gives a 2040 by 1480 pixmap; with the ratio set, the widget
                // paints in its logical size and Qt draws it at double density.
                dense.setDevicePixelRatio(r.ratio);
                dense.fill(Qt::transparent);
                widget->render(&dense);
                scaled = dense;
            }
            const QString name = QString("%1/%2-%3-%4%5.png")
                                     .arg(folder, QString::fromStdString(scene.name), r.language,
                                          r.dark ? "dark" : "light", r.suffix);
            // The first file that cannot be saved ends the run with 1, and the files after it are
            // not written.
            if (!scaled.save(name)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(name));
                return 1;
            }
            ++written;
            // The widget is destroyed before the next rendering's palette, direction and context
            // are set.
            widget.reset();
        }
    }
    std::printf("%d screenshots in %s\n", written, qPrintable(folder));
    return 0;
}
