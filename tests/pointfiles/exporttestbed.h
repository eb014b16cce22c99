#pragma once
// What the export tests share: the main window's controls, the shared state, scripted services and table
// "Daten", with the point grid bound and captioned as the import leaves it.

#include "base/services.h"
#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "tests/runs/pointtable_fixture.h"
#include "tests/support/testapp.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace vermalto::testing {

// The captions the import gives the point grid's columns (the others keep their field names).
inline void ImportCaptions(Grid& grid) {
    static const std::pair<const char16_t*, const char16_t*> kCaptions[] = {
        {u"C", u"Code"},
        {u"sYe", u"Rechts"},
        {u"sXe", u"Hoch"},
        {u"sZe", u"Höhe"},
        {u"sXz", u"X"},
        {u"sYz", u"Y"},
        {u"sZz", u"Z"},
        {u"sBg", u"Breite-Lat-N"},
        {u"sLg", u"Länge-Long-E"},
        {u"BgDez", u"Breite in °"},
        {u"LgDez", u"Länge in °"},
        {u"BgDezSek", u"Breite in \""},
        {u"LgDezSek", u"Länge in \""},
        {u"sHg", u"ell.Höhe"},
        {u"sYeZiel", u"Ziel-Rechts"},
        {u"sXeZiel", u"Ziel-Hoch"},
        {u"sZeZiel", u"Ziel-Höhe"},
        {u"sXzZiel", u"Ziel-X"},
        {u"sYzZiel", u"Ziel-Y"},
        {u"sZzZiel", u"Ziel-Z"},
        {u"sBgZiel", u"Ziel-Breite"},
        {u"sLgZiel", u"Ziel-Länge"},
        {u"sHgZiel", u"Ziel-ell.Höhe"},
        {u"radBgZiel", u"ZielradBg"},
        {u"radLgZiel", u"ZielradLg"},
        {u"BgDezZiel", u"Ziel-Breite in °"},
        {u"LgDezZiel", u"Ziel-Länge in °"},
        {u"BgDezSekZiel", u"Ziel-Breite in \""},
        {u"LgDezSekZiel", u"Ziel-Länge in \""},
        {u"EllipsKO", u"Mittelmeridian "},
    };
    for (const auto& [key, caption] : kCaptions) {
        const int column = grid.ColumnIndex(QString::fromUtf16(key));
        if (column > 0) grid.SetColumnCaption(column, QString::fromUtf16(caption));
    }
}

// The captions of the 40 columns in column order, as the dialog lists them.
inline QStringList GridCaptions(const Grid& grid) {
    QStringList captions;
    for (int column = 1; column <= grid.ColumnCount(); ++column)
        captions << grid.ColumnAt(column).caption;
    return captions;
}

struct ExportTestbed {
    ExportTestbed() { TestApp(); }  // the dialog's timer needs an application object
    ~ExportTestbed() { controls.GridKooDb.Unbind(); }

    // Binds the point grid to the table as the import does.
    void Bind() {
        table.Bind(controls.GridKooDb);
        ImportCaptions(controls.GridKooDb);
    }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    PointTableFixture table{state};
};

}  // namespace vermalto::testing
