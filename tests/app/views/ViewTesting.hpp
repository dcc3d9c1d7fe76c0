#pragma once

// Views are tested below the pixels: built offscreen on a store of test doubles, found by object name,
// and checked for the texts and states they show.
#include "tests/app/state/AppStoreFakes.hpp"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

// Qt's font database holds fontconfig patterns for the whole run (the one application object lives until
// exit) through references LeakSanitizer cannot follow; only those are let through in view tests.
extern "C" inline __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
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
