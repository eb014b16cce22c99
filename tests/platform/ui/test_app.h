#pragma once
// One application object for the whole test program, created on first use.

#include <QApplication>

namespace vermalto {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "vermalto_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace vermalto
