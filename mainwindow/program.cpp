#include "mainwindow/program.h"

#include "mainwindow/formlumetra.h"
#include "mainwindow/version.h"
#include "mainwindow/window.h"
#include "platform/services/qtservices.h"

#include <QApplication>
#include <QStringList>

namespace vermalto {

QString KommandozeilenText(const QStringList& argumentsAfterProgram) {
    return argumentsAfterProgram.join(u' ');
}

int ProgrammAusfuehren(QApplication& app) {
    // Message boxes without a title of their own show the program's name.
    QCoreApplication::setApplicationName(kProgrammName);
    QApplication::setWindowIcon(ProgrammIcon());
    InstallGermanQtTranslation(app);
    QtServices services;
    ServicesScope scope(services);
    StartParameter parameter;
    parameter.programmVerzeichnis = QCoreApplication::applicationDirPath();
    parameter.kommandozeile = KommandozeilenText(app.arguments().mid(1));
    FormLumetra form(std::move(parameter));
    FormLumetraWindow window(form);
    form.Form_Load();
    window.show();
    return app.exec();
}

}  // namespace vermalto
