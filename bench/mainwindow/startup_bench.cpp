// Start-up of the main window with the shipped data folder: window created, start-up run (catalogues,
// coordinate-system table, point database), shown and drawn once. Runs offscreen.

#include "base/services.h"
#include "mainwindow/formlumetra.h"
#include "mainwindow/window.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace vermalto {
namespace {

// Returns the running QApplication if there is one; otherwise creates one once on the offscreen
// platform, so the window can be built without a display.
QApplication& App() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication needs argc and argv to stay valid for its whole life, so they are static.
    static int argc = 1;
    static char name[] = "mainwindow_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void StartUpToUsableWindow(benchmark::State& state) {
    App();
    QTemporaryDir programFolder;
    QTemporaryDir tempFolder;
    // Points TMPDIR at a folder of its own, so temporary files written during start-up land there
    // and are removed with it.
    qputenv("TMPDIR", tempFolder.path().toLocal8Bit());
    const QString data = programFolder.path() + QStringLiteral("/Vermalto-Datenbanken");
    QDir().mkpath(data);
    QDirIterator it(QStringLiteral(VERMALTO_DATA_DIR), QDir::Files);
    while (it.hasNext()) {
        it.next();
        QFile::copy(it.filePath(), data + u'/' + it.fileName());
    }
    ScriptedServices services;
    ServicesScope scope(services);
    for (auto _ : state) {
        StartSettings parameter;
        parameter.programFolder = programFolder.path();
        // A no-op, so a request to end the process cannot end the benchmark.
        parameter.processEnd = [](int) {};
        FormLumetra form(std::move(parameter));
        FormLumetraWindow window(form);
        form.Form_Load();
        window.show();
        window.repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.Controls().GridTrafoSys.RowCount());
    }
    // Any message shown in any of the 20 start-ups marks the whole run as failed.
    if (!services.messages.empty()) state.SkipWithError("start-up showed a message");
}
BENCHMARK(StartUpToUsableWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace vermalto
