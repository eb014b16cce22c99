#pragma once
// Heights through the quasigeoid: the undulation of every stored point from the geoid tool (ondrel), and
// the height conversion of the start button that adds it to, or subtracts it from, the start height.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringView>

namespace vermalto {

// The title of the height conversion's failure message.
inline const QString kUmrechnungHoeheTitel = QStringLiteral("Umrechnung Höhe");

// Asks the geoid tool for the undulation of every record of `records` and stores the trimmed OUTPUT.USR
// line of record i ("N lat lon": the undulation in metres with three decimals, "999999.000" for none, then
// the position in decimal degrees) in its field `resultField`. Both callers pass state.PunktRecordset open
// on table "Daten", "radBg", "radLg", "Geoidundulation" and state.GeoidApp.
//
// The exchange runs in the data folder state.DatenVerzeichnis under its lock (a second instance sharing the
// folder waits, its progress window saying so): the old INPUT.USR and OUTPUT.USR are deleted; INPUT.USR gets
// one line per record in the recordset's order ("<latitude text> <longitude text>" and CR LF), also for a
// record without a position; the grid copy of the chosen model (state.GeoidName) is renewed when it no
// longer holds the model's bytes; the tool `toolName`, found in the data folder by its exact name or else
// ignoring case, runs there without arguments and without a shell, for at most 60 s plus 1 s per 10,000
// records; OUTPUT.USR is read back; both files are deleted. The program's own current folder never
// changes. Progress on the progress window; state.ZeilenAnzahl becomes the record count.
//
// True when the tool ran and OUTPUT.USR came back; a record without its own line in it then gets
// "999999.000" (no value). False, with the records unchanged, when the tool's program file is missing or
// cannot be started, OUTPUT.USR did not come back, the lock file cannot be opened, an old exchange file
// cannot be deleted, INPUT.USR cannot be written or the grid copy cannot be renewed. False, with "Fehler"
// in `resultField` of every record, when the tool crashed, ended with an error code, or outran its time
// limit and was stopped. Each failure of the tool itself (missing, not started, no OUTPUT.USR, crashed,
// error code, time limit) shows one message that names the tool's path and the cause, with the critical
// icon; each failure of a file step before it (lock file, old exchange file, INPUT.USR, grid copy) one
// warning that names the file and the system's reason, with the exclamation icon (GeoidToolRun). A
// failure at a record is reported as "Punkt <point number>: err: <number>, <description>, Abbruch!" with
// the critical icon and gives false. Messages carry the title "Vermalto". Never throws.
bool BerechneGeoidundulation(SharedState& state, db::Recordset& records, QStringView latitudeField,
                             QStringView longitudeField, QStringView resultField, const QString& toolName);

// The height conversion through the quasigeoid ("nur Höhe", and after a seven-parameter or NTv2 run with a
// model chosen).
// - The model list shows "ohne" (blanks trimmed) or no model is ready (GeoidBereit false): "Geoidmodell
//   fehlt! Abbruch!"; GridKooDb shows no rows: "Daten fehlen! Abbruch!". Both with the critical icon and
//   the title "Vermalto"; the text of ComboTrafoPara becomes "ohne" and nothing else happens.
// - Otherwise, with the wait cursor, the parameter controls disabled and the drawing of GridKooDb
//   suspended: panels 6 to 8 of xpStatusBar1 show "Ziel-Zone: <Zone>  ", "Ziel-Maßstab: <M>  " and
//   "Ziel-K0: <EllipsKO>m  " of EllipsoidDatenB; the tool runs over table "Daten" (state.PunktRecordset)
//   as BerechneGeoidundulation runs it, with state.GeoidApp; then every record gets, from its own
//   OUTPUT.USR line, Geoidundulation := N ("0.0000") and sZeZiel := the leading number of sZe + N, or - N
//   while chkUndulationMinus is ticked (read for every record), "0.0000"; a start height "Fehler" gives
//   the undulation and sZeZiel "Fehler", never a height computed from 0. A record whose N is 999999 (no
//   value, also for a record without its own line) or whose line does not begin with a number
//   (UndulationOfLine), and every record of a run whose tool did not give a usable OUTPUT.USR, gets
//   "Fehler" in both fields; a failure of the tool itself has shown its message. Then the grid is redrawn,
//   the parameter controls enabled, PunktRecordset closed and the cursor restored.
// - Any failure after the guards: "Einlesefehler! Abbruch!" (critical, kUmrechnungHoeheTitel), then the
//   same closing steps; records saved before the failure keep their new values.
void UmrechnungHoehe(MainWindowControls& controls, SharedState& state);

}  // namespace vermalto
