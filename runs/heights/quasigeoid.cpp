/*
 * Handles the choice of a quasigeoid model. A catalogue row's model file and target name are
 * checked, the model is copied to the target name under the data folder's geoid lock, and the
 * choice is recorded in the shared state. ProgramDataFileNames gathers every name the copy may
 * never overwrite, from the fixed shipped list and the catalogue grids. Decline is the single
 * failure path: it shows the message and clears the whole choice. cmbGeoidmodell_Click runs the
 * preparation for a chosen entry, then updates the start button and the description.
 */
#include "runs/heights/quasigeoid.h"

#include "base/services.h"
#include "geodesy/catalogues.h"
#include "geodesy/parameterset.h"
#include "runs/heights/geoidtool.h"

namespace vermalto {

namespace {

const QString kTitel = QStringLiteral("Vermalto");
const QString kOhne = QStringLiteral("ohne");

// The files the program ships beside the catalogues, by the names the build and the runs use.
const QStringList& ShippedFileNames() {
    // Function-local static, built once on the first call and shared by every later call.
    static const QStringList names = {
        QStringLiteral("BETA2007.gsa"),
        QStringLiteral("EGM96_Deutschland.ogr"),
        QStringLiteral("ondrel.exe"),
        QStringLiteral("DGM200.mdb"),
        QStringLiteral("hoetra2016.mdb"),
        QStringLiteral("VermaltoHilfe.htm"),
        kInputUsr,
        kOutputUsr,
        kGeoidLockFile,
    };
    return names;
}

// The cells of one column of a catalogue grid, for every row.
void AddColumnCells(const Grid& grid, const QString& key, QStringList& names) {
    // Rows run from 1 to RowCount inclusive; an empty cell adds no name, so unfilled rows never
    // put "" into the list.
    for (int row = 1; row <= grid.RowCount(); ++row) {
        const QString cell = grid.CellText(row, key);
        if (!cell.isEmpty()) names << cell;
    }
}

// An NTv2 grid file's cache database lies beside it under the same name with ".mdb" for ".gsa".
QString CacheNameOf(const QString& gridFile) {
    // "BETA2007.gsa" gives "BETA2007.mdb" and "x.GSA" gives "x.mdb" (chopped(4) drops the
    // extension whatever its case); any other name gives an empty string, which the caller skips.
    if (!gridFile.endsWith(QStringLiteral(".gsa"), Qt::CaseInsensitive)) return {};
    return gridFile.chopped(4) + QStringLiteral(".mdb");
}

// Always returns false, so every failure in PrepareGeoidModel can end with return Decline(...).
bool Decline(SharedState& state, const QString& message) {
    CurrentServices().MsgBox(message, vbCritical, kTitel);
    state.GeoidApp.clear();
    state.GeoidModellDatei.clear();
    state.GeoidName.clear();
    state.GeoidBereit = false;
    return false;
}

}  // namespace

QStringList ProgramDataFileNames(const MainWindowControls& c) {
    QStringList names = ShippedFileNames();
    for (const Catalogue catalogue : {Catalogue::SevenParameter, Catalogue::NTv2, Catalogue::GeoidModel}) {
        names << CatalogueBaseName(catalogue) + QStringLiteral(".dat")
              << CatalogueBaseName(catalogue) + QStringLiteral(".fil");
    }
    AddColumnCells(c.GridGeoidmodell, QStringLiteral("Quasigeoidmodell"), names);
    AddColumnCells(c.GridGeoidmodell, QStringLiteral("Geoid-App"), names);
    // Grid files are gathered apart from the other names so that each one can be followed by its
    // cache name.
    QStringList gridFiles;
    AddColumnCells(c.GridNTv2Sys, QStringLiteral("Trafosatz"), gridFiles);
    for (const QString& gridFile : gridFiles) {
        names << gridFile;
        if (const QString cache = CacheNameOf(gridFile); !cache.isEmpty()) names << cache;
    }
    return names;
}

bool PrepareGeoidModel(MainWindowControls& c, SharedState& state, int row) {
    // The ready flag and name are cleared first, so any early return leaves no half-made choice
    // marked ready.
    state.GeoidBereit = false;
    state.GeoidName.clear();
    state.GeoidModellDatei = c.GridGeoidmodell.CellText(row, QStringLiteral("Quasigeoidmodell"));
    state.GeoidApp = c.GridGeoidmodell.CellText(row, QStringLiteral("Geoid-App"));
    const QString gridName = c.GridGeoidmodell.CellText(row, QStringLiteral("Geoid-Name"));
    const QString& folder = state.DatenVerzeichnis;

    const QString model = FindDataFile(folder, state.GeoidModellDatei);
    if (model.isEmpty()) {
        return Decline(state, QStringLiteral("Die Geoidfelddatei '") + folder + state.GeoidModellDatei +
                                  QStringLiteral("' fehlt! Abbruch!"));
    }
    if (!IsPlainFileName(gridName)) {
        return Decline(state, QStringLiteral("Der Geoid-Name '") + gridName +
                                  QStringLiteral("' ist kein Dateiname im Datenverzeichnis! Abbruch!"));
    }
    // The list holds every catalogue model file, this row's own included, so a Geoid-Name equal to
    // the model's name is refused and the copy never writes onto its own source.
    if (ProgramDataFileNames(c).contains(gridName, Qt::CaseInsensitive)) {
        return Decline(state, QStringLiteral("Der Geoid-Name '") + gridName +
                                  QStringLiteral("' würde die Programmdatei '") + folder + gridName +
                                  QStringLiteral("' überschreiben! Abbruch!"));
    }

    // An existing file whose name differs only in case is reused as the target; otherwise a new
    // path is built in the data folder.
    QString target = FindDataFile(folder, gridName);
    if (target.isEmpty()) target = folder + gridName;
    FileStepFailure failure;
    bool written = false;
    {
        // The lock lives in its own block, so it is released before any message box appears and
        // before the state is updated.
        const GeoidFolderLock lock(folder, state.progress);
        if (lock.Held()) {
            written = WriteGeoidGridCopy(model, target, false, &failure);
        } else {
            failure = lock.Failure();
        }
    }
    if (!written) return Decline(state, FileStepText(failure) + QStringLiteral(" Abbruch!"));
    // The name and ready flag are set only after the copy was written.
    state.GeoidName = gridName;
    state.GeoidBereit = true;
    return true;
}

void cmbGeoidmodell_Click(MainWindowControls& c, SharedState& state) {
    state.GeoidBereit = false;
    c.chkUndulationMinus.SetEnabled(true);
    const int index = c.cmbGeoidmodell.ListIndex();
    if (index != 0) {
        // A failed preparation ends the handler, leaving cmdTrafoStart and the description
        // untouched.
        if (!PrepareGeoidModel(c, state, index)) return;
    } else {
        state.GeoidApp.clear();
        state.GeoidModellDatei.clear();
        state.GeoidName.clear();
        c.chkUndulationMinus.SetValue(0);
        c.chkUndulationMinus.SetEnabled(false);
    }
    // Example: with entry -1 and ComboTrafoPara showing "ohne" the button is disabled; with entry
    // 2 it is enabled whatever ComboTrafoPara shows.
    c.cmdTrafoStart.SetEnabled(index > 0 || c.ComboTrafoPara.Text() != kOhne);
    TrafoBeschreibungAktualisieren(c, state);
}

}  // namespace vermalto
