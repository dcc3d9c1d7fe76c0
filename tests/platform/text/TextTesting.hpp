#pragma once
// What the tests of text layout share.

#include <QGuiApplication>
#include <QString>

#include <cstdlib>
#include <ostream>

// Failures show the texts as they read.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace text_test {

// The test program's application, made on first use, without a display.
inline QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

} // namespace text_test
