#include "pointfiles/exportroad.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/services.h"
#include "foundation/busy.h"
#include "pointfiles/exportwriters.h"
#include "pointfiles/limeshipwriters.h"

#include <exception>

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("Vermalto");

// Step 4: the save dialog until a file is accepted. False when the export ends here (cancelled, no path).
bool ChooseExportFile(MainWindowControls& controls, SharedState& state) {
    Services& services = CurrentServices();
    FileDialogState& dialog = controls.CommonDialog2;
    while (true) {
        // 4.1 The offered name "export_" and the import file's base name.
        dialog.fileName = QStringLiteral("export_") + FileNameWithoutExt(state.ImportDatei, u"\\", u".");
        dialog.filter = kExportFilter;
        dialog.initialFolder = controls.CommonDialog1.fileName;
        dialog.overwritePrompt = true;
        // 4.2
        if (!services.ShowSave(dialog)) return false;
        // 4.3, 4.4 The type's extension, compared ignoring case; the path keeps its letters.
        // 4.5
        state.ExportDatei = NormalizeVBoxPath(WithExportExtension(dialog.fileName, dialog.filterIndex));
        if (state.ExportDatei.isEmpty()) return false;
        // 4.6 An existing file is replaced only when the new one is complete.
        if (!FileExists(state.ExportDatei)) return true;
        if (services.MsgBox(QStringLiteral("Datei schon vorhanden! Überschreiben?    "), vbYesNo | vbQuestion,
                            QStringLiteral("Datei überschreiben?")) == vbYes)
            return true;
    }
}

// Step 6.
void RunWriter(int type, MainWindowControls& controls, SharedState& state) {
    switch (type) {
        case kExportAscii:
            AsciiExport(controls, state, QStringLiteral(" "));
            break;
        case kExportAsciiTab:
            AsciiExport(controls, state, QStringLiteral("\t"));
            break;
        case kExportXls:
            ExcelXlsExport(controls, state);
            break;
        case kExportCsv:
            ExcelCsvExport(controls, state);
            break;
        case kExportVarnel:
            VarnelExport(controls, state);
            break;
        case kExportLgo:
            LgoAsc(controls, state);
            break;
        case kExportWpl:
            MikrokopterWpl(controls, state);
            break;
        case kExportGeograf:
            GeografIn(controls, state);
            break;
        default:
            break;
    }
}

QString FailureText(const std::exception& failure) {
    if (const auto* error = dynamic_cast<const Error*>(&failure)) return error->description();
    return QString::fromUtf8(failure.what());
}

// A reason as a sentence of the message: the system's and the engine's texts often end without a full stop.
QString AsSentence(const QString& reason) {
    const QString text = reason.trimmed();
    if (text.isEmpty() || text.endsWith(u'.') || text.endsWith(u'!') || text.endsWith(u'?')) return text;
    return text + u'.';
}

}  // namespace

int ExportTypeForPreset(const QString& exportVorlage) {
    if (exportVorlage == u"Eingabe Mikrokopter aus Startsystem" ||
        exportVorlage == u"Eingabe Mikrokopter aus Zielsystem")
        return kExportWpl;
    if (exportVorlage == u"Ziel Kalkschiff Varnel") return kExportVarnel;
    if (exportVorlage == u"Eingabe LGO ETRS89" || exportVorlage == u"Eingabe LGO Geodetic") return kExportLgo;
    return kExportGeograf;
}

QString ExportExtension(int type) {
    switch (type) {
        case kExportAscii:
        case kExportAsciiTab:
            return QStringLiteral(".pkt");
        case kExportXls:
            return QStringLiteral(".xls");
        case kExportCsv:
        case kExportVarnel:
            return QStringLiteral(".csv");
        case kExportLgo:
            return QStringLiteral(".asc");
        case kExportWpl:
            return QStringLiteral(".wpl");
        case kExportGeograf:
            return QStringLiteral(".in");
        default:
            return {};
    }
}

QString WithExportExtension(const QString& name, int type) {
    const QString extension = ExportExtension(type);
    if (name.endsWith(extension, Qt::CaseInsensitive)) return name;
    return name + extension;
}

void DatenExportieren(MainWindowControls& controls, SharedState& state) {
    Services& services = CurrentServices();
    // 1.
    if (controls.GridKooDb.RowCount() == 0) {
        services.MsgBox(QStringLiteral("Daten fehlen! Abbruch!"), vbCritical, kTitle);
        return;
    }
    // 2. The writers build their lines themselves.
    // 3.
    controls.CommonDialog2.filterIndex = ExportTypeForPreset(state.ExportVorlage);
    // 4.
    if (!ChooseExportFile(controls, state)) return;
    const int type = controls.CommonDialog2.filterIndex;

    // 5.
    services.SetWaitCursor(true);
    state.progress.LoadFormStatus();

    // 6. A failed write leaves the target as it was and is reported. Writes still waiting to be committed
    // go to the file first: the file must not hold values that the table lost.
    try {
        if (state.PunktDatenbank.IsOpen()) state.PunktDatenbank.Flush();
        RunWriter(type, controls, state);
    } catch (const std::exception& failure) {
        services.MsgBox(QStringLiteral("Die Datei \"") + state.ExportDatei +
                            QStringLiteral("\" konnte nicht geschrieben werden: ") +
                            AsSentence(FailureText(failure)) + QStringLiteral(" Abbruch!"),
                        vbCritical, kTitle);
    }

    // 7.
    services.SetWaitCursor(false);
    state.progress.UnloadFormStatus();
}

}  // namespace vermalto
