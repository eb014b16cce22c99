/*
 * Runs the right-click menu of the catalogue grids. The mouse-up handlers store the clicked column
 * in the grid's Tag and show MenuPopUp. mnuPopUp_Click then picks the grid and catalogue from the
 * selected tab, runs one item through RunItem and saves that catalogue with KatalogSpeichern, in
 * that order. The BeforeDeleteRows handlers ask before rows go and set cancel on any answer but
 * Yes. Registering an NTv2 grid file copies it into the data folder, reads three header lines of
 * the chosen file and maps its SYSTEM_F and SYSTEM_T values through NTv2SystemAliasOf into a new
 * row. All file items share the one open dialog state held in the controls.
 */
#include "geodesy/catalogueediting.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/lineend.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "geodesy/catalogues.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("Vermalto");
const QString kAddTitle = QStringLiteral("Daten hinzufügen");
const QString kQuote = QStringLiteral("\"");

// These are the tab numbers as SelectedTab() reports them. mnuPopUp_Click edits only tabs 3 and 4
// and answers tab 5 with a message.
constexpr int kTabTrafoSys = 3;
constexpr int kTabNTv2Sys = 4;
constexpr int kTabGeoidmodell = 5;

// The header lines of an NTv2 ASCII grid file that a registration reads (counted from 1).
constexpr int kLineSystemF = 6;
constexpr int kLineSystemT = 7;
constexpr int kLineSubName = 12;

// --- right click and delete confirmation ---

void ShowCataloguePopup(Grid& grid, PopupMenu& menu, const GridMouseEvent& event) {
    // Button 2 is the right button. The column is kept as text in the Tag so that the later "edit
    // row" item can start the cell edit in the column that was clicked.
    if (event.button != 2) return;
    grid.SetTag(QString::number(event.column));
    menu.Popup();
}

void ConfirmDelete(const Grid& grid, int row, bool& cancel) {
    // Row 0 means the grid is about to delete its selected rows, so the question gives their count
    // instead of a row number.
    const QString question =
        row != 0
            ? QString::number(row) + QStringLiteral(". Datensatz löschen?")
            : QStringLiteral("Achtung!\r\nEs sind ") + QString::number(grid.SelectedRowCount()) +
                  QStringLiteral(" Datensätze selektiert.\r\n\r\nAlle selektierten Datenzeilen löschen?   ");
    // Any answer other than Yes, a closed box included, sets cancel. On Yes, cancel is left as the
    // grid passed it.
    if (CurrentServices().MsgBox(question, vbYesNo | vbQuestion, QStringLiteral("Löschen")) != vbYes) {
        cancel = true;
    }
}

// --- helpers of the file items ---

// The last part of a chosen path (split at "/" and at "\"), trimmed, in its letters as chosen.
QString LastPathPart(const QString& path) {
    // With neither separator, lastIndexOf gives -1 for both, so cut + 1 is 0 and the whole path is
    // kept. For example, "C:\data/x.gsa " gives "x.gsa".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return TrimBlanks(QStringView(path).mid(cut + 1)).toString();
}

// The first `count` lines of a file (a line ends at CR LF, at a lone CR or at LF), reading only as much of
// the file as they need: grid files run to many megabytes. Fewer lines when the file is shorter or missing.
QStringList FirstLines(const QString& path, int count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    constexpr qint64 kBlock = 64 * 1024;
    QByteArray head;
    int lineEnds = 0;
    bool afterCr = false;
    // Line ends are counted the way SplitLines splits: every CR counts, and an LF counts only when
    // it does not follow a CR. afterCr carries across block borders, so a CR LF split between two
    // blocks still counts once. The loop ends after the block in which the count-th end occurs.
    while (lineEnds < count) {
        const QByteArray block = file.read(kBlock);
        if (block.isEmpty()) break;
        for (const char byte : block) {
            if (byte == '\r' || (byte == '\n' && !afterCr)) ++lineEnds;
            afterCr = byte == '\r';
        }
        head += block;
    }
    const QString text = FromAnsi(head);
    const QList<QStringView> lines = SplitLines(text);
    QStringList result;
    // The last block usually reaches past the wanted lines; the min keeps only `count` lines, so
    // that tail is dropped. A shorter file gives all of its lines, a last one without line end
    // included.
    for (qsizetype i = 0; i < std::min<qsizetype>(count, lines.size()); ++i)
        result << lines[i].toString();
    return result;
}

// The value of a header line: the text after the keyword, trimmed; empty without the keyword or the line.
QString HeaderValue(const QStringList& lines, int lineNumber, const QString& keyword) {
    // lineNumber counts from 1. A header with fewer lines than lineNumber gives an empty value
    // instead of reading past the list.
    if (lineNumber > lines.size()) return {};
    return GetField(lines[lineNumber - 1], 2, keyword);
}

FileDialogState& PrepareOpenDialog(MainWindowControls& controls, const QString& filter) {
    FileDialogState& dialog = controls.CommonDialog1;
    dialog.cancelError = true;
    dialog.filter = filter;
    // Each filter passed here has a single entry, so index 1 selects it. The caller reads fileName
    // from this shared control after ShowOpen.
    dialog.filterIndex = 1;
    return dialog;
}

// --- the items ---

void EditRow(Grid& grid) {
    grid.SetEditMode(true);
    // The Tag holds the column of the last right click as text. A non-finite reading falls back to
    // column 0.
    const double column = Val(grid.Tag());
    grid.StartCellEdit(grid.CurrentRow(), std::isfinite(column) ? static_cast<int>(column) : 0);
}

void AddParameterFile(MainWindowControls& controls) {
    FileDialogState& dialog =
        PrepareOpenDialog(controls, QStringLiteral("3-D Transformationsparameter (*.dat)|*.dat|"));
    // A cancelled dialog adds nothing, but mnuPopUp_Click still saves the catalogue afterwards.
    if (!CurrentServices().ShowOpen(dialog)) return;
    const QString file = NormalizeVBoxPath(dialog.fileName);
    if (!FileExists(file)) return;
    const QString question = QStringLiteral("Sollen die Transformationsparameter der Datei ") + kQuote +
                             file + kQuote + QStringLiteral(" hinzugefügt werden?   ");
    if (CurrentServices().MsgBox(question, vbYesNo | vbQuestion, kAddTitle) != vbYes) return;
    // The same line layout as the catalogue's ".dat" file; a last line without line end counts too.
    const QStringList rows = CatalogueDatRows(ReadFileText(file));
    Grid& grid = controls.GridTrafoSys;
    // Redraw stays off while the rows are added one by one, so the grid is drawn once at the end.
    // Each row is a line of the file with its semicolons turned into tabs.
    grid.SuspendRedraw(true);
    for (const QString& row : rows)
        grid.AddRow(row);
    grid.SuspendRedraw(false);
}

void RegisterNTv2File(MainWindowControls& controls, const SharedState& state) {
    Services& services = CurrentServices();
    FileDialogState& dialog = PrepareOpenDialog(controls, QStringLiteral("NTV2-ASCII (*.gsa)|*.gsa|"));
    if (!services.ShowOpen(dialog)) return;
    // The name comes from the path as chosen. It is used as the message text, as the target file
    // name in the data folder and as the Trafosatz cell.
    const QString name = LastPathPart(dialog.fileName);
    const QString file = NormalizeVBoxPath(dialog.fileName);
    if (!FileExists(file)) {
        services.MsgBox(QStringLiteral("NTv2-Trafosatz ") + kQuote + name + kQuote +
                            QStringLiteral(" wurde nicht vorgefunden!   "),
                        vbInformation, kTitle);
        return;
    }
    const QString question = QStringLiteral("Soll die NTV2-ASCII Datei ") + kQuote + file + kQuote +
                             QStringLiteral(" hinzugefügt werden?   ");
    if (services.MsgBox(question, vbYesNo | vbQuestion, kAddTitle) != vbYes) return;

    // A file of that name already in the data folder is kept. A failed copy adds no row: the row would name
    // a file that the runs cannot find.
    const QString target = state.DatenVerzeichnis + name;
    // The copy runs only when no file of that name is already there.
    if (!FileExists(target) && !CopyFileApi(file, target, true)) {
        services.MsgBox(QStringLiteral("NTv2-Trafosatz ") + kQuote + name + kQuote +
                            QStringLiteral(" konnte nicht nach ") + state.DatenVerzeichnis +
                            QStringLiteral(" kopiert werden!   "),
                        vbCritical, kTitle);
        return;
    }
    // The conversion works on the file in the data folder, including a file of that name that was
    // already there and kept.
    ConvertLfToCrLf(target);

    // The header is read from the chosen file, not from the copy. When an older file of the same
    // name was kept, the row describes the chosen file. Missing header lines give empty values,
    // and NTv2SystemAliasOf keeps them as an empty system with an empty ellipsoid.
    const QStringList header = FirstLines(file, kLineSubName);
    const NTv2SystemAlias from =
        NTv2SystemAliasOf(HeaderValue(header, kLineSystemF, QStringLiteral("SYSTEM_F")));
    const NTv2SystemAlias to =
        NTv2SystemAliasOf(HeaderValue(header, kLineSystemT, QStringLiteral("SYSTEM_T")));
    // The cells follow the NTv2 column order: Name, Trafosatz, Startsystem, Zielsystem, Ellipsoid
    // A, Ellipsoid B. Geltungsbereich and Lizenz stay empty. For example, SYSTEM_F "DHDN90" fills
    // Startsystem with RD83 and Ellipsoid A with Bessel.
    const QStringList cells = {HeaderValue(header, kLineSubName, QStringLiteral("SUB_NAME")),
                               name,
                               from.system,
                               to.system,
                               from.ellipsoid,
                               to.ellipsoid};
    controls.GridNTv2Sys.AddRow(cells.join(u'\t'));
    services.MsgBox(QStringLiteral("NTv2-Trafosatz ") + kQuote + name + kQuote +
                        QStringLiteral(" wurde vorgefunden und der Datenbank zugefügt.   "),
                    vbInformation, kTitle);
}

// mnuPopUp_Click saves the catalogue again after this item, so the save item writes both files
// twice.
void SaveWithConfirmation(Grid& grid, Catalogue catalogue, const SharedState& state) {
    // KatalogSpeichern reports a failed save itself.
    if (!KatalogSpeichern(grid, CatalogueBaseName(catalogue), state.DatenVerzeichnis)) return;
    // Any catalogue other than SevenParameter gets the NTv2 file names; RunItem calls this only
    // for those two catalogues.
    const QString files = catalogue == Catalogue::SevenParameter
                              ? QStringLiteral("sys_7Parameter.dat und  *.fil gespeichert!   ")
                              : QStringLiteral("sys_NTv2.fil und sys_NTv2.dat gespeichert!   ");
    CurrentServices().MsgBox(QStringLiteral("Daten nach ") + state.DatenVerzeichnis + u'\n' + files,
                             vbInformation, QStringLiteral("Daten speichern"));
}

// Opens the licence link of the current NTv2 row in the browser; nothing without a row or a link.
void OpenLink(const Grid& grid) {
    const int row = grid.CurrentRow();
    // Rows count from 1. A current row outside 1 to RowCount, as when there is no current row,
    // opens nothing.
    if (row < 1 || row > grid.RowCount()) return;
    const QString link = TrimBlanks(grid.CellText(row, QStringLiteral("Lizenz"))).toString();
    if (link.isEmpty()) return;
    CurrentServices().OpenUrl(link);
}

// Only the six kMenu indexes do anything; any other index leaves the grid as it is.
void RunItem(MainWindowControls& controls, SharedState& state, Grid& grid, Catalogue catalogue, int index) {
    switch (index) {
        case kMenuZeileBearbeiten:
            EditRow(grid);
            break;
        case kMenuZeileLoeschen:
            grid.RemoveRows();  // the grid asks BeforeDeleteRows first
            break;
        case kMenuZeileHinzufuegen:
            // A single tab as row text is the tab-separated form the file rows use, with every
            // cell empty.
            grid.AddRow(QStringLiteral("\t"));
            break;
        case kMenuDateiHinzufuegen:
            if (catalogue == Catalogue::SevenParameter) {
                AddParameterFile(controls);
            } else {
                RegisterNTv2File(controls, state);
            }
            break;
        case kMenuDatenSpeichern:
            SaveWithConfirmation(grid, catalogue, state);
            break;
        case kMenuLinkAufrufen:
            // Only the NTv2 catalogue has a Lizenz column; on the seven-parameter catalogue the
            // item does nothing.
            if (catalogue == Catalogue::NTv2) OpenLink(grid);
            break;
        default:
            break;
    }
}

}  // namespace

void GridTrafoSys_PopUpAnzeigen(MainWindowControls& controls, const GridMouseEvent& event) {
    ShowCataloguePopup(controls.GridTrafoSys, controls.MenuPopUp, event);
}

void GridNTv2Sys_PopUpAnzeigen(MainWindowControls& controls, const GridMouseEvent& event) {
    ShowCataloguePopup(controls.GridNTv2Sys, controls.MenuPopUp, event);
}

void GridGeoidmodell_PopUpAnzeigen(MainWindowControls& controls, const GridMouseEvent& event) {
    ShowCataloguePopup(controls.GridGeoidmodell, controls.MenuPopUp, event);
}

void GridTrafoSys_LoeschenBestaetigen(MainWindowControls& controls, int row, bool& cancel) {
    ConfirmDelete(controls.GridTrafoSys, row, cancel);
}

void GridNTv2Sys_LoeschenBestaetigen(MainWindowControls& controls, int row, bool& cancel) {
    ConfirmDelete(controls.GridNTv2Sys, row, cancel);
}

void GridGeoidmodell_LoeschenBestaetigen(MainWindowControls& controls, int row, bool& cancel) {
    ConfirmDelete(controls.GridGeoidmodell, row, cancel);
}

// The quasigeoid tab is checked first, so it gets the message and no save. Any tab other than 3, 4
// and 5 returns silently.
void mnuPopUp_Click(MainWindowControls& controls, SharedState& state, int index) {
    const int tab = controls.sevTabStrip1.SelectedTab();
    if (tab == kTabGeoidmodell) {
        CurrentServices().MsgBox(QStringLiteral("Zur Zeit kann das Geoidmodell nicht bearbeitet werden!   "),
                                 vbInformation, QStringLiteral("Geoidundulation"));
        return;
    }
    if (tab != kTabTrafoSys && tab != kTabNTv2Sys) return;
    // The catalogue and the grid are picked from the same tab, so the save writes the grid to its
    // own files, sys_7Parameter or sys_NTv2.
    const Catalogue catalogue = tab == kTabTrafoSys ? Catalogue::SevenParameter : Catalogue::NTv2;
    Grid& grid = tab == kTabTrafoSys ? controls.GridTrafoSys : controls.GridNTv2Sys;
    // A failing item still leaves the catalogue saved, as every item does.
    Attempt([&] { RunItem(controls, state, grid, catalogue, index); });
    Attempt([&] { KatalogSpeichern(grid, CatalogueBaseName(catalogue), state.DatenVerzeichnis); });
}

// This only switches off edit mode; the catalogues are saved by the menu items, not here.
void sevTabStrip1_BearbeitenBeenden(MainWindowControls& controls, SharedState&) {
    controls.GridTrafoSys.SetEditMode(false);
    controls.GridNTv2Sys.SetEditMode(false);
    controls.GridGeoidmodell.SetEditMode(false);
}

// The lookup is a linear, exact match over the table. For example, "S4283" gives GK42/83 with
// Krassowski, while "ITRF" gives the system "ITRF" with an empty ellipsoid.
NTv2SystemAlias NTv2SystemAliasOf(const QString& value) {
    struct Alias {
        QStringView value;
        QStringView system;
        QStringView ellipsoid;
    };
    static constexpr Alias kAliases[] = {
        {u"GK-83", u"GK42/83", u"Krassowski"}, {u"42/83", u"GK42/83", u"Krassowski"},
        {u"GK83", u"GK42/83", u"Krassowski"},  {u"GK42/83", u"GK42/83", u"Krassowski"},
        {u"S4283", u"GK42/83", u"Krassowski"}, {u"RD-83", u"RD83", u"Bessel"},
        {u"40/83", u"RD83", u"Bessel"},        {u"PD83", u"RD83", u"Bessel"},
        {u"PD-83", u"RD83", u"Bessel"},        {u"RD83", u"RD83", u"Bessel"},
        {u"RD40/83", u"RD83", u"Bessel"},      {u"DHDN90", u"RD83", u"Bessel"},
        {u"DHDN", u"RD83", u"Bessel"},         {u"ETRS89", u"ETRS89", u"GRS1980"},
    };
    for (const Alias& alias : kAliases) {
        if (value == alias.value) return {alias.system.toString(), alias.ellipsoid.toString()};
    }
    return {value, QString()};
}

}  // namespace vermalto
