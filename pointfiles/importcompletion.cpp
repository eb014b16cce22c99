#include "pointfiles/importcompletion.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/numtext.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "geodesy/angles.h"
#include "geodesy/zones.h"
#include "pointfiles/pointedit.h"
#include "runs/heights/geoidheights.h"
#include "runs/heights/geoidtool.h"

#include <memory>
#include <string_view>

namespace vermalto {

namespace {

using namespace daten;

const QString kDaten = QStringLiteral("Daten");
const QString kFehler = QStringLiteral("Fehler");
const QString kWgs1984 = QStringLiteral("WGS1984");
constexpr double kOutsideGrid = 999999;

QString Metres(double value) {
    return FormatFixed(value, 4);
}

void ShowFirstLinePanels(StatusBar& bar, const EllipsoidDaten& start) {
    bar.SetPanelText(3, QStringLiteral("Zone: ") + NumText(start.Zone) + QStringLiteral("  "));
    bar.SetPanelText(4, QStringLiteral("Maßstab: ") + NumText(start.M) + QStringLiteral("  "));
    bar.SetPanelText(5, QStringLiteral("K0: ") + NumText(start.EllipsKO) + QStringLiteral("m  "));
    for (const int panel : {6, 7, 8})
        bar.SetPanelText(panel, QString());
}

// Fills a decimal-degree or decimal-second field that the branch left without text.
void FillIfEmpty(ImportRecord& record, int field, double value) {
    if (record.Utf8(field).empty()) record.Set(field, NumTextOf(value));
}

// The height rules of one record with its undulation n, each rule reading the heights as the rules before
// left them.
void ApplyHeightRules(QString& sZe, QString& sHg, double n) {
    if (Val(sHg) == Val(sZe)) sHg = Metres(Val(sZe) + n);
    if (Val(sZe) > 0 && Val(sHg) == 0) sZe = Metres(Val(sZe) + n);
    if (Val(sZe) == 0 && Val(sHg) > 0) sZe = Metres(Val(sHg) + n);
    if (Val(sZe) == 0 && Val(sHg) == 0) sZe = QString();
}

}  // namespace

void CompleteRecord(MainWindowControls& controls, const EllipsoidDaten& start, std::int32_t lineNumber,
                    ImportRecord& record) {
    StatusBar& bar = controls.xpStatusBar1;
    if (lineNumber == 1) {
        ShowFirstLinePanels(bar, start);
        if (start.Ellipsoidname == kWgs1984) {
            bar.SetPanelText(3, QStringLiteral("Zone: "));
            bar.SetPanelText(4, QStringLiteral("Maßstab: "));
            bar.SetPanelText(5, QStringLiteral("K0: "));
        }
    }
    CompleteRecordFields(start, controls.Startsys.Value(0), record);
}

void CompleteRecordFields(const EllipsoidDaten& start, bool etrs89, ImportRecord& record) {
    if (start.Ellipsoidname == kWgs1984) {
        for (const int field : {kSXe, kSYe, kSZe})
            record.Set(field, QString());
    }
    FillIfEmpty(record, kBgDez, record.latitude * 180 / kPi);
    FillIfEmpty(record, kLgDez, record.longitude * 180 / kPi);
    FillIfEmpty(record, kBgDezSek, 3600 * record.latitude * 180 / kPi);
    FillIfEmpty(record, kLgDezSek, 3600 * record.longitude * 180 / kPi);
    if (etrs89) {
        const std::int16_t digit = ZoneNrAusMittelmeridian(static_cast<std::int16_t>(start.Zone));
        record.Set(kSYe, FixedTextOf(digit * 1000000.0 + Val(record.Utf8(kSYe)), 4));
    }
}

void ApplyUndulation(double n, bool geographic, QString& undulation, QString& sZe, QString& sHg) {
    if (n == kNoUndulation || n == kOutsideGrid) {
        sZe = kFehler;
        undulation = kFehler;
        return;
    }
    undulation = FormatFixed(n, 4);
    ApplyHeightRules(sZe, sHg, geographic ? 0 : n);
}

double UndulationOfResult(QStringView text) {
    return UndulationOfLine(TrimSpacesFast(text));
}

void AssignUndulations(SharedState& state) {
    db::Recordset& records = state.PunktRecordset;
    const bool toolRan =
        BerechneGeoidundulation(state, records, u"radBg", u"radLg", u"Geoidundulation", state.GeoidApp);
    records.MoveFirst();
    state.ZeilenAnzahl = records.RecordCount();
    enum Read { kReadUndulation, kReadSZe, kReadSHg };
    enum Write { kWriteUndulation, kWriteSZe, kWriteSHg };
    db::TableWalk walk =
        records.Walk({QStringLiteral("Geoidundulation"), QStringLiteral("sZe"), QStringLiteral("sHg")},
                     {QStringLiteral("Geoidundulation"), QStringLiteral("sZe"), QStringLiteral("sHg")});
    const auto text = [&walk](Read field) {
        const std::string_view utf8 = walk.Text(field);
        return FromUtf8Text(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    };
    const bool geographic = state.StartKoordArtText == u"geographisch";
    const std::int32_t count = state.ZeilenAnzahl;
    for (std::int32_t i = 1; i <= count; ++i) {
        ZeigeFortschritt(state.progress, i, 0, count, true,
                         QStringLiteral(" Zeilen, Geoidundulation zuordnen..."));
        if (!walk.Next()) throw Error::NoCurrentRecord();
        const double n = toolRan ? UndulationOfResult(text(kReadUndulation)) : kNoUndulation;
        QString undulation;
        QString sZe = text(kReadSZe);
        QString sHg = text(kReadSHg);
        ApplyUndulation(n, geographic, undulation, sZe, sHg);
        walk.SetText(kWriteUndulation, undulation);
        walk.SetText(kWriteSZe, sZe);
        walk.SetText(kWriteSHg, sHg);
        walk.Update();
    }
}

const std::vector<PointGridColumn>& PointGridColumns() {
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

void BindPointGrid(MainWindowControls& controls, SharedState& state) {
    Grid& grid = controls.GridKooDb;
    grid.ClearGrid(true);
    grid.BindRowSource(PointGridSource(controls, state, QStringLiteral("Punkt")));
    const int count = grid.ColumnCount();
    for (int i = 1; i <= count; ++i) {
        grid.SetColumnWidth(i, 1300);
        // Every setting is a test of its own on the caption as the settings before left it.
        for (const PointGridColumn& column : PointGridColumns()) {
            if (grid.ColumnAt(i).caption != column.key) continue;
            grid.SetColumnCaption(i, column.caption);
            grid.SetColumnWidth(i, column.width);
            if (!column.visible) grid.SetColumnVisible(i, false);
        }
    }
}

void BindPointGridUnsorted(MainWindowControls& controls, SharedState& state) {
    controls.GridKooDb.BindRowSource(PointGridSource(controls, state, QString()));
}

}  // namespace vermalto
