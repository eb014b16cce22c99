// Vermalto start: the application object, the C number format, then the program.
#include "mainwindow/program.h"

#include <QApplication>
#include <QLocale>

#include <clocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Qt sets the C locale from the environment; every number text of the program uses ".".
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    return vermalto::RunProgram(app);
}
