#include "geodesy/systemlookup.h"

#include "foundation/numtext.h"
#include "geodesy/systems.h"
#include "geodesy/zones.h"
#include "platform/services/services.h"

namespace vermalto {

namespace {

enum class Side { A, B };

void FillZielZone(SystemControls& controls, const QStringList& items) {
    controls.ClearZielZone();
    for (const QString& item : items)
        controls.AddZielZone(item);
    controls.SetZielZoneText(QStringLiteral("automatisch"));
}

// The zone list for a name, or an empty list when the name leaves the list as it is. On the start side
// WGS1984 offers only "automatisch"; on the target side it gets the UTM zones.
QStringList ZoneListFor(Side side, const QString& name) {
    if (name == u"GRS1980") return UtmZonenListe();
    if (name == u"Krassowski" || name == u"Bessel") return GaussKruegerZonenListe();
    if (name == u"WGS1984")
        return side == Side::A ? QStringList{QStringLiteral("automatisch")} : UtmZonenListe();
    return {};
}

bool LookUp(SystemControls& controls, Side side, const QString name) {
    // The option's handler may run the same lookup nested; it is complete before this one goes on.
    if (side == Side::A)
        controls.SelectZoneStart();
    else
        controls.SelectZoneZiel();

    KoordSysGrid& grid = controls.GridKoordSys();
    const int row = grid.FindEllipsoidRow(name);
    if (row > 0) {
        EllipsoidDaten& record = side == Side::A ? EllipsoidDatenA : EllipsoidDatenB;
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
    if (!zones.isEmpty()) FillZielZone(controls, zones);
    return row > 0;
}

bool SetStartEllipsoid(SystemControls& controls, std::int16_t index) {
    const QStringList& names = StartEllipsoidNamen();
    if (index >= 0 && index < names.size()) StartEllipsoid = names[index];
    const bool found = EllipsoidADatenZuordnen(controls, StartEllipsoid);
    // Every item containing the name becomes the list's text in turn; with the four names exactly one does.
    for (const QString& item : controls.StartsysItems())
        if (item.contains(StartEllipsoid)) controls.SetStartsysText(item);
    EllipsoidDatenA.Ellipsoidname = StartEllipsoid;
    return found;
}

}  // namespace

void KoordSystemTabelleAufbauen(SystemControls& controls) {
    for (const QString& name : StartEllipsoidNamen())
        controls.AddStartsysItem(name);

    KoordSysGrid& grid = controls.GridKoordSys();
    grid.SuspendRedraw(true);
    grid.ClearGrid();
    for (const KoordSystemSpalte& column : KoordSystemSpalten())
        grid.AddColumn(column.key, column.key, column.widthTwips);
    for (const KoordSystem& row : KoordSystemTabelle())
        grid.AddRow(KoordSystemZeile(row));
    grid.FitColumnWidths();
    grid.SuspendRedraw(false);
    grid.RefreshGrid();
}

bool EllipsoidADatenZuordnen(SystemControls& controls, const QString& name) {
    return LookUp(controls, Side::A, name);
}

bool EllipsoidBDatenZuordnen(SystemControls& controls, const QString& name) {
    return LookUp(controls, Side::B, name);
}

bool Startsys_EllipsoidSetzen(SystemControls& controls, std::int16_t index) {
    const bool found = SetStartEllipsoid(controls, index);
    controls.ShowZielZoneDropDown();
    return found;
}

bool StartEllipsoidSetzen(SystemControls& controls, std::int16_t index) {
    return SetStartEllipsoid(controls, index);
}

}  // namespace vermalto
