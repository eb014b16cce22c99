/*
 * Completes each import record before it is stored and, after the line loop, gives every stored
 * point its undulation and corrected heights. CompleteRecord shows the first line's status panels,
 * then calls CompleteRecordFields, which empties projected fields for WGS1984, fills missing
 * decimal-degree and decimal-second text from the radian coordinates, and puts the zone number in
 * front of an ETRS89 easting. AssignUndulations runs the geoid tool over the point table, then
 * walks the same rows, passing each undulation and height pair through ApplyUndulation and writing
 * all three columns back.
 */
#include "pointfiles/importcompletion.h"

#include "base/codec.h"
#include "base/errors.h"
#include "base/numtext.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "geodesy/angles.h"
#include "geodesy/zones.h"
#include "runs/heights/geoidheights.h"
#include "runs/heights/geoidtool.h"

#include <memory>
#include <string_view>

namespace vermalto {

namespace {

using namespace daten;

const QString kDaten = QStringLiteral("Daten");
const QString kWgs1984 = QStringLiteral("WGS1984");

QString Metres(double value) {
    return FormatFixed(value, 4);
}

void ShowFirstLinePanels(StatusBar& bar, const EllipsoidDaten& start) {
    bar.SetPanelText(3, QStringLiteral("Zone: ") + NumText(start.Zone) + QStringLiteral("  "));
    bar.SetPanelText(4, QStringLiteral("Maßstab: ") + NumText(start.M) + QStringLiteral("  "));
    bar.SetPanelText(5, QStringLiteral("K0: ") + NumText(start.EllipsKO) + QStringLiteral("m  "));
    // Panels 6 to 8 are emptied so no values from an earlier import stay visible.
    for (const int panel : {6, 7, 8})
        bar.SetPanelText(panel, QString());
}

// Fills a decimal-degree or decimal-second field that the branch left without text.
void FillIfEmpty(ImportRecord& record, int field, double value) {
    // Only an empty field is filled, so text a branch already wrote is kept.
    if (record.Utf8(field).empty()) record.Set(field, NumTextOf(value));
}

// The height rules of one record with its undulation n, each rule reading the heights as the rules before
// left them.
void ApplyHeightRules(QString& sZe, QString& sHg, double n) {
    // The rules run in order on updated values: sZe "0", sHg "0", n 45 gives sHg "45.0000" here,
    // then sZe "90.0000" by the third rule.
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
        // This runs after ShowFirstLinePanels, so for WGS1984 panels 3 to 5 keep only their bare
        // labels.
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
    // Radians to degrees: a latitude of π/4 gives 45, and its decimal-second field gives 162000.
    FillIfEmpty(record, kBgDez, record.latitude * 180 / kPi);
    FillIfEmpty(record, kLgDez, record.longitude * 180 / kPi);
    FillIfEmpty(record, kBgDezSek, 3600 * record.latitude * 180 / kPi);
    FillIfEmpty(record, kLgDezSek, 3600 * record.longitude * 180 / kPi);
    if (etrs89) {
        const std::int16_t digit = ZoneNrAusMittelmeridian(static_cast<std::int16_t>(start.Zone));
        // The zone number times 10^6 is added to the easting: 32 and "500000" give
        // "32500000.0000".
        record.Set(kSYe, FixedTextOf(digit * 1000000.0 + Val(record.Utf8(kSYe)), 4));
    }
}

void ApplyUndulation(double n, bool geographic, QString& undulation, QString& sZe, QString& sHg) {
    // The sentinel values are compared exactly; either one writes kFehler to both sZe and the
    // undulation.
    if (n == kNoUndulation || n == kGeoidKeinWertZahl) {
        sZe = kFehler;
        undulation = kFehler;
        return;
    }
    undulation = FormatFixed(n, 4);
    // Geographic input already carries ellipsoidal heights, so the rules run with n as 0.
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
    // The enumerators index the column lists below and must stay in the same order as those lists.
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
        // A walk that ends before the counted rows means the table changed during the loop, so the
        // run stops with an error.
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

}  // namespace vermalto
