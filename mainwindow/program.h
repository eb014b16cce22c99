#pragma once
// The program's start: services, the main window's start-up, the event loop.

#include <QString>
#include <QStringList>

class QApplication;

namespace vermalto {

// The text of the command line after the program path: the arguments joined by blanks.
QString CommandLineText(const QStringList& argumentsAfterProgram);

// Runs Vermalto in the application: the Qt services, the main window loaded and shown, the event loop.
// Returns only when the event loop ends without the program's own end.
int RunProgram(QApplication& app);

}  // namespace vermalto
