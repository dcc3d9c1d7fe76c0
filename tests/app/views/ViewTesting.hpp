#pragma once

// Views are tested below the pixels: built offscreen on a store of test doubles, found by object name,
// and checked for the texts and states they show.
#include "tests/app/state/AppStoreFakes.hpp"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

// Under LeakSanitizer: fontconfig, which Qt's font database uses, keeps its caches and the patterns of
// application fonts (the symbol font) until the process ends. Nothing of this project's own is listed.
// Weak, so that any number of translation units may include this header.
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:QFontconfigDatabase::addApplicationFont\n";
}

namespace ViewTesting {

// The one application object of a view test program, on the offscreen platform (no display needed).
inline QApplication& application()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The child of `root` with this object name and type, or null.
template <class T>
T* find(const QWidget& root, const char* objectName)
{
    return root.findChild<T*>(QString::fromUtf8(objectName));
}

} // namespace ViewTesting
