/*
 * Holds the point grid's column settings in one table, built on the first call and then shared by
 * reference. PointGridColumns gives SetUpColumns the order in which settings are tested against
 * column captions. PointGridCaption turns a field number of "Daten" into its grid caption by
 * taking the field's name from kDatenFields and looking it up among the settings; this is how edit
 * messages name the cell the user sees.
 */
#include "pointfiles/pointgridcolumns.h"

#include "foundation/pointdb.h"

namespace vermalto {

const std::vector<PointGridColumn>& PointGridColumns() {
    // A function-local static is built once, on the first call, and lives to the end of the
    // program, so the returned reference stays valid.
    static const std::vector<PointGridColumn> columns = {
        {QStringLiteral("id"), QStringLiteral("id"), 1300, false},
        {QStringLiteral("Punkt"), QStringLiteral("Punkt"), 1800},
        {QStringLiteral("C"), QStringLiteral("Code"), 700},
        {QStringLiteral("sYe"), QStringLiteral("Rechts"), 1300},
        {QStringLiteral("sXe"), QStringLiteral("Hoch"), 1300},
        {QStringLiteral("sZe"), QStringLiteral("Höhe"), 1300},
        {QStringLiteral("sXz"), QStringLiteral("X"), 1300},
        {QStringLiteral("sYz"), QStringLiteral("Y"), 1300},
        {QStringLiteral("sZz"), QStringLiteral("Z"), 1300},
        {QStringLiteral("sBg"), QStringLiteral("Breite-Lat-N"), 1600},
        {QStringLiteral("sLg"), QStringLiteral("Länge-Long-E"), 1600},
        {QStringLiteral("BgDez"), QStringLiteral("Breite in °"), 1600},
        {QStringLiteral("LgDez"), QStringLiteral("Länge in °"), 1600},
        {QStringLiteral("BgDezSek"), QStringLiteral("Breite in \""), 1600},
        {QStringLiteral("LgDezSek"), QStringLiteral("Länge in \""), 1600},
        {QStringLiteral("sHg"), QStringLiteral("ell.Höhe"), 1300},
        {QStringLiteral("radBg"), QStringLiteral("radBg"), 1600},
        {QStringLiteral("radLg"), QStringLiteral("radLg"), 1600},
        {QStringLiteral("sYeZiel"), QStringLiteral("Ziel-Rechts"), 1300},
        {QStringLiteral("sXeZiel"), QStringLiteral("Ziel-Hoch"), 1300},
        {QStringLiteral("sZeZiel"), QStringLiteral("Ziel-Höhe"), 1300},
        {QStringLiteral("sXzZiel"), QStringLiteral("Ziel-X"), 1300},
        {QStringLiteral("sYzZiel"), QStringLiteral("Ziel-Y"), 1300},
        {QStringLiteral("sZzZiel"), QStringLiteral("Ziel-Z"), 1300},
        {QStringLiteral("sBgZiel"), QStringLiteral("Ziel-Breite"), 1600},
        {QStringLiteral("sLgZiel"), QStringLiteral("Ziel-Länge"), 1600},
        {QStringLiteral("sHgZiel"), QStringLiteral("Ziel-ell.Höhe"), 1300},
        {QStringLiteral("radBgZiel"), QStringLiteral("ZielradBg"), 1600},
        {QStringLiteral("radLgZiel"), QStringLiteral("ZielradLg"), 1600},
        {QStringLiteral("BgDezZiel"), QStringLiteral("Ziel-Breite in °"), 1600},
        {QStringLiteral("LgDezZiel"), QStringLiteral("Ziel-Länge in °"), 1600},
        {QStringLiteral("BgDezSekZiel"), QStringLiteral("Ziel-Breite in \""), 1600},
        {QStringLiteral("LgDezSekZiel"), QStringLiteral("Ziel-Länge in \""), 1600},
        {QStringLiteral("Geoidundulation"), QStringLiteral("Geoidundulation"), 1300},
        {QStringLiteral("Zone"), QStringLiteral("Zone"), 1000},
        {QStringLiteral("EllipsKO"), QStringLiteral("Mittelmeridian "), 1200},
        {QStringLiteral("sYori"), QStringLiteral("sYori"), 1300},
        {QStringLiteral("sXori"), QStringLiteral("sXori"), 1300},
        {QStringLiteral("sZori"), QStringLiteral("sZori"), 1300},
        {QStringLiteral("Zeile"), QStringLiteral("Zeile"), 1300},
    };
    return columns;
}

QString PointGridCaption(int field) {
    // The field must be a field number of "Daten", since it indexes kDatenFields directly.
    const QString name = kDatenFields[static_cast<std::size_t>(field)].name.toString();
    // The first setting whose key equals the name wins; a field named "C", for example, gets the
    // caption "Code", and a field without a setting keeps its own name.
    for (const PointGridColumn& column : PointGridColumns())
        if (column.key == name) return column.caption;
    return name;
}

}  // namespace vermalto
