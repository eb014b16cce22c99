/*
 * Starts the program: sets the name, icon and German translation, installs the Qt services, builds
 * the form from its start settings, binds the window to it and runs the event loop.
 */
#include "mainwindow/program.h"

#include "mainwindow/formlumetra.h"
#include "mainwindow/version.h"
#include "mainwindow/window.h"
#include "platform/services/qtservices.h"

#include <QApplication>
#include <QStringList>

namespace vermalto {

QString CommandLineText(const QStringList& argumentsAfterProgram) {
    return argumentsAfterProgram.join(u' ');
}

int RunProgram(QApplication& app) {
    // Message boxes without a title of their own show the program's name.
    QCoreApplication::setApplicationName(kProgramName);
    QApplication::setWindowIcon(ProgramIcon());
    InstallGermanQtTranslation(app);
    QtServices services;
    // Declared before the form and window, so the services stay installed until both are
    // destroyed.
    ServicesScope scope(services);
    StartSettings settings;
    settings.programFolder = QCoreApplication::applicationDirPath();
    settings.commandLine = CommandLineText(app.arguments().mid(1));
    FormLumetra form(std::move(settings));
    FormLumetraWindow window(form);
    // The form's start-up runs while the window is still hidden; the window is shown only after
    // it.
    form.Form_Load();
    window.show();
    return app.exec();
}

}  // namespace vermalto
