// Vermalto start: the application object, the C number locale, then the main window.
#include <QApplication>
#include <QLabel>
#include <QLocale>

#include <clocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Qt sets the C locale from the environment; every number text of the program uses ".".
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    QLabel window(QStringLiteral("Vermalto"));
    window.setWindowTitle(QStringLiteral("Vermalto"));
    window.resize(640, 400);
    window.show();
    return app.exec();
}
