#pragma once
// The lookups of the start system (A) and the target system (B) in the coordinate-system table, the choice
// of the start ellipsoid by index, and the building of the table at start-up.
//
// These reach controls of the main window: the zone options "Zone-Start"/"Zone-Ziel", the target-zone list,
// the start-ellipsoid list and the grid that shows the table. They work through SystemControls, which the
// main window implements over its controls. Selecting a zone option runs that option's handler at once, and
// only when the selection changes; the main window's handlers look the side's system up again, so a lookup
// can run nested inside another one. The outer lookup finishes last, so its values win.
// Messages go through CurrentServices().

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace vermalto {

// The grid that shows the coordinate-system table (rows and columns 1-based).
class KoordSysGrid {
  public:
    virtual ~KoordSysGrid() = default;
    virtual void SuspendRedraw(bool suspend) = 0;
    virtual void ClearGrid() = 0;
    virtual void AddColumn(const QString& key, const QString& caption, int widthTwips) = 0;
    // One row from a TAB-separated text.
    virtual void AddRow(const QString& tabSeparated) = 0;
    // The main window's width rule for every column (1.2 × the caption's width in the window's font,
    // rounded, at least 500 twips).
    virtual void FitColumnWidths() = 0;
    virtual void RefreshGrid() = 0;
    // The first row whose "Ellipsoidname" cell equals the text exactly, or 0.
    virtual int FindEllipsoidRow(const QString& ellipsoidName) const = 0;
    // The text of a cell by row and column key.
    virtual QString CellText(int row, const QString& key) const = 0;
};

// The main-window controls the lookups reach.
class SystemControls {
  public:
    virtual ~SystemControls() = default;
    // Select the zone option "Zone-Start" / "Zone-Ziel" (the other one is deselected); the option's handler
    // runs when this changes the selection.
    virtual void SelectZoneStart() = 0;
    virtual void SelectZoneZiel() = 0;
    // The target-zone list: empty it, add an item, set the shown text (raises nothing), open the drop-down.
    virtual void ClearZielZone() = 0;
    virtual void AddZielZone(const QString& item) = 0;
    virtual void SetZielZoneText(const QString& text) = 0;
    virtual void ShowZielZoneDropDown() = 0;
    // The start-ellipsoid list: add an item, its items, set the shown text (raises nothing).
    virtual void AddStartsysItem(const QString& item) = 0;
    virtual QStringList StartsysItems() const = 0;
    virtual void SetStartsysText(const QString& text) = 0;
    // The grid of the coordinate-system table.
    virtual KoordSysGrid& GridKoordSys() = 0;
};

// Fills the start-ellipsoid list with "GRS1980", "Krassowski", "Bessel", "WGS1984" (nothing selected) and
// builds the grid anew: columns, the four rows, the width rule. Run once at start-up.
void KoordSystemTabelleAufbauen(SystemControls& controls);

// Looks system A up by ellipsoid name (exact): selects "Zone-Start" first, then copies Systemname, A, F and M
// of the first matching row into EllipsoidDatenA (Ellipsoidname stays). No matching row: the message
// "Koordinatensystem A mit den angegebenen Kriterien nicht gefunden!" (OK, no icon, program's title) and
// the record keeps all its values. Then, by the name whether found or not, the target-zone list is refilled
// and shows "automatisch": "GRS1980" the UTM list, "Krassowski"/"Bessel" the Gauss-Krüger list, "WGS1984"
// "automatisch" alone; any other name leaves the list as it was.
// Returns whether a row was found, so callers can stop instead of computing with the previous system.
// Cells that are not numbers give Error::TypeMismatch.
bool EllipsoidADatenZuordnen(SystemControls& controls, const QString& name);

// The same for system B: selects "Zone-Ziel" first, also copies Ellipsoidname, reports
// "Koordinatensystem B mit den angegebenen Kriterien nicht gefunden!", and gives "WGS1984" the UTM list.
bool EllipsoidBDatenZuordnen(SystemControls& controls, const QString& name);

// Handler of the start-system options (index 0 to 3): StartEllipsoid := the ellipsoid name of the index
// (another index keeps the previous value), looks system A up, shows every start-ellipsoid list item that
// contains StartEllipsoid in turn as the list's text, sets EllipsoidDatenA.Ellipsoidname := StartEllipsoid
// and opens the target-zone drop-down. Returns the lookup's result.
bool Startsys_EllipsoidSetzen(SystemControls& controls, std::int16_t index);

// The same without opening the drop-down; called by the import road with the start-data dialog's index.
bool StartEllipsoidSetzen(SystemControls& controls, std::int16_t index);

}  // namespace vermalto
