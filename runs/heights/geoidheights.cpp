#include "runs/heights/geoidheights.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/pointdb.h"
#include "runs/heights/geoidtool.h"
#include "runs/targetsystem.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

namespace vermalto {

namespace {

const QString kTitel = QStringLiteral("Vermalto");
const QString kDaten = QStringLiteral("Daten");

// Stores text(i) in the field of every record, in the recordset's order. A failure at a record is reported
// with its point number; false then.
bool StoreInEveryRecord(SharedState& state, db::Recordset& records, QStringView field,
                        const std::function<QString()>& text) {
    try {
        const std::int32_t count = state.ZeilenAnzahl;
        if (count > 0) records.MoveFirst();
        db::TableWalk walk = records.Walk({}, {field.toString()});
        for (std::int32_t i = 1; i <= count; ++i) {
            ZeigeFortschritt(state.progress, i, 0, count, true,
                             QStringLiteral(" Zeilen, Geoidundulation einlesen..."));
            if (!walk.Next()) throw Error::NoCurrentRecord();
            walk.SetText(0, text());
            walk.Update();
        }
        return true;
    } catch (const std::exception& failure) {
        Attempt([&] { SayGeoidFailure(state, PointFailureMessage(records, failure), vbCritical); });
        return false;
    }
}

void Refuse(MainWindowControls& c, const QString& message) {
    CurrentServices().MsgBox(message, vbCritical, kTitel);
    c.ComboTrafoPara.SetText(QStringLiteral("ohne"));
}

// Step 5: the undulations from the tool and the target heights, in one walk over the records that pairs
// OUTPUT.USR line i with record i as it goes.
void ConvertHeights(MainWindowControls& c, SharedState& state) {
    db::Recordset& records = state.PunktRecordset;
    GeoidToolRun tool(state);
    const bool ok = tool.Run(records, u"radBg", u"radLg", state.GeoidApp) == GeoidToolRun::Outcome::Output;

    enum Write { kUndulation, kTargetHeight };
    const std::int32_t count = records.RecordCount();
    state.ZeilenAnzahl = count;
    if (count > 0) records.MoveFirst();
    db::TableWalk walk =
        records.Walk({QStringLiteral("sZe")}, {QStringLiteral("Geoidundulation"), QStringLiteral("sZeZiel")});
    for (std::int32_t i = 1; i <= count; ++i) {
        ZeigeFortschritt(state.progress, i, 0, count, true,
                         QStringLiteral(" Zeilen, Geoidundulation zuordnen..."));
        if (!walk.Next()) throw Error::NoCurrentRecord();
        const double n = ok ? UndulationOfLine(tool.NextLine()) : kGeoidKeinWertZahl;
        if (n == kGeoidKeinWertZahl) {
            walk.SetText(kTargetHeight, kFehlerUtf8);
            walk.SetText(kUndulation, kFehlerUtf8);
        } else {
            walk.SetText(kUndulation, FixedTextOf(n, 4).text());
            const std::string_view startHeight = walk.Utf8(0);
            if (IsFehler(startHeight)) {
                walk.SetText(kTargetHeight, kFehlerUtf8);  // no target height from a start height that failed
            } else {
                const double start = Val(startHeight);
                const double target = c.chkUndulationMinus.Value() == 1 ? start - n : start + n;
                walk.SetText(kTargetHeight, FixedTextOf(target, 4).text());
            }
        }
        walk.Update();
    }
}

// Step 6, also after a failure: each part on its own.
void Close(MainWindowControls& c, SharedState& state) {
    Attempt([&] {
        c.GridKooDb.SuspendRedraw(false);
        c.GridKooDb.RefreshGrid();
    });
    Attempt([&] { FormVisible(c, true); });
    Attempt([&] {
        state.PunktRecordset.Close();
        state.PunktRecordset = db::Recordset();
    });
    Attempt([&] { CurrentServices().SetWaitCursor(false); });
}

}  // namespace

bool BerechneGeoidundulation(SharedState& state, db::Recordset& records, QStringView latitudeField,
                             QStringView longitudeField, QStringView resultField, const QString& toolName) {
    try {
        GeoidToolRun tool(state);
        switch (tool.Run(records, latitudeField, longitudeField, toolName)) {
            case GeoidToolRun::Outcome::Output:
                return StoreInEveryRecord(state, records, resultField,
                                          [&] { return TrimBlanks(tool.NextLine()).toString(); });
            case GeoidToolRun::Outcome::Unusable:
                StoreInEveryRecord(state, records, resultField, [] { return kFehler; });
                return false;
            case GeoidToolRun::Outcome::NoTool:
            case GeoidToolRun::Outcome::NotStarted:
            case GeoidToolRun::Outcome::NoOutput:
            case GeoidToolRun::Outcome::Failed:
                break;
        }
    } catch (const std::exception&) {
        // The steps pass over their failures; the result says that no undulations came back.
    }
    return false;
}

void UmrechnungHoehe(MainWindowControls& c, SharedState& state) {
    if (TrimBlanks(c.cmbGeoidmodell.Text()) == u"ohne" || !state.GeoidBereit) {
        Refuse(c, QStringLiteral("Geoidmodell fehlt! Abbruch!"));
        return;
    }
    if (c.GridKooDb.RowCount() == 0) {
        Refuse(c, QStringLiteral("Daten fehlen! Abbruch!"));
        return;
    }
    try {
        CurrentServices().SetWaitCursor(true);
        FormVisible(c, false);
        CurrentServices().DoEvents();
        state.PunktRecordset = state.PunktDatenbank.OpenTable(kDaten);
        c.GridKooDb.SuspendRedraw(true);
        // Step 4: the target system's zone, scale and false easting as the last computation left them.
        ShowTargetPanels(c, state.EllipsoidDatenB);
        ConvertHeights(c, state);
        // The heights are written only once their last batch is in the file.
        state.PunktDatenbank.Flush();
    } catch (const std::exception&) {
        Attempt([&] {
            CurrentServices().MsgBox(QStringLiteral("Einlesefehler! Abbruch!"), vbCritical,
                                     kUmrechnungHoeheTitel);
        });
    }
    Close(c, state);
}

}  // namespace vermalto
