#include "geodesy/systemlookup.h"

#include "base/numtext.h"
#include "base/services.h"
#include "geodesy/systems.h"
#include "geodesy/zones.h"

namespace vermalto {

namespace {

enum class Side { A, B };

void FillZoneList(ComboBox& zielZone, const QStringList& items) {
    zielZone.Clear();
    for (const QString& item : items)
        zielZone.AddItem(item);
    zielZone.SetText(QStringLiteral("automatisch"));
}

// The zone list for a name, or an empty list when the name leaves the list as it is. On the start side
// WGS1984 offers only "automatisch"; on the target side it gets the UTM zones.
QStringList ZoneListFor(Side side, const QString& name) {
    if (name == u"GRS1980") return UtmZoneList();
    if (name == u"Krassowski" || name == u"Bessel") return GaussKruegerZoneList();
    if (name == u"WGS1984")
        return side == Side::A ? QStringList{QStringLiteral("automatisch")} : UtmZoneList();
    return {};
}

// `name` is a copy: the caller may pass a field of the state that a nested handler could change.
bool LookUp(MainWindowControls& controls, SharedState& state, Side side, const QString name) {
    // The option's handler may run the same lookup nested; it is complete before this one goes on.
    if (side == Side::A)
        controls.BtZoneStart.Select();
    else
        controls.BtZoneZiel.Select();

    const Grid& grid = controls.GridKoordSys;
    const int row = grid.FindRow(name, grid.ColumnIndex(QStringLiteral("Ellipsoidname")), 1, true);
    if (row > 0) {
        EllipsoidDaten& record = side == Side::A ? state.EllipsoidDatenA : state.EllipsoidDatenB;
        // Read all cells before writing, so a cell that is no number leaves the record untouched.
        const QString systemname = grid.CellText(row, QStringLiteral("Systemname"));
        const double a = CDbl(grid.CellText(row, QStringLiteral("A")));
        const double f = CDbl(grid.CellText(row, QStringLiteral("F")));
        const double m = CDbl(grid.CellText(row, QStringLiteral("M")));
        record.Systemname = systemname;
        record.A = a;
        record.F = f;
        record.M = m;
        if (side == Side::B) record.Ellipsoidname = grid.CellText(row, QStringLiteral("Ellipsoidname"));
    } else {
        CurrentServices().MsgBox(
            side == Side::A
                ? QStringLiteral("Koordinatensystem A mit den angegebenen Kriterien nicht gefunden!")
                : QStringLiteral("Koordinatensystem B mit den angegebenen Kriterien nicht gefunden!"),
            vbOKOnly);
    }

    const QStringList zones = ZoneListFor(side, name);
    if (!zones.isEmpty()) FillZoneList(controls.zielZone, zones);
    return row > 0;
}

bool SetStartEllipsoid(MainWindowControls& controls, SharedState& state, std::int16_t index) {
    const QStringList& names = StartEllipsoidNames();
    if (index >= 0 && index < names.size()) state.StartEllipsoid = names[index];
    const bool found = EllipsoidADatenZuordnen(controls, state, state.StartEllipsoid);
    // Every item containing the name becomes the list's text in turn; with the four names exactly one does.
    for (const QString& item : controls.cmbStartsys.Items())
        if (item.contains(state.StartEllipsoid)) controls.cmbStartsys.SetText(item);
    state.EllipsoidDatenA.Ellipsoidname = state.StartEllipsoid;
    return found;
}

}  // namespace

void BuildCoordinateSystemTable(MainWindowControls& controls) {
    for (const QString& name : StartEllipsoidNames())
        controls.cmbStartsys.AddItem(name);

    Grid& grid = controls.GridKoordSys;
    grid.SuspendRedraw(true);
    grid.ClearGrid();
    for (const CoordinateSystemColumn& column : CoordinateSystemColumns())
        grid.AddColumn(column.key, column.key, column.widthTwips);
    for (const KoordSystem& row : CoordinateSystemTable())
        grid.AddRow(CoordinateSystemRowText(row));
    FitColumnsToCaptions(grid, controls.measureText);
    grid.SuspendRedraw(false);
    grid.RefreshGrid();
}

bool EllipsoidADatenZuordnen(MainWindowControls& controls, SharedState& state, const QString& name) {
    return LookUp(controls, state, Side::A, name);
}

bool EllipsoidBDatenZuordnen(MainWindowControls& controls, SharedState& state, const QString& name) {
    return LookUp(controls, state, Side::B, name);
}

bool Startsys_EllipsoidSetzen(MainWindowControls& controls, SharedState& state, std::int16_t index) {
    const bool found = SetStartEllipsoid(controls, state, index);
    controls.zielZone.ShowDropDown();
    return found;
}

bool StartEllipsoidSetzen(MainWindowControls& controls, SharedState& state, std::int16_t index) {
    return SetStartEllipsoid(controls, state, index);
}

}  // namespace vermalto
