#pragma once
// What follows each record of the import and what follows its line loop: the completion of a record before
// it is stored and the quasigeoid undulations with the height rules.

#include "foundation/maincontrols.h"
#include "foundation/sharedstate.h"
#include "platform/db/database.h"
#include "pointfiles/importrecords.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace vermalto {

// Completes a record filled by a branch: the status-bar panels 3 to 8 after the file's first line (line
// number 1), the projected fields emptied for WGS1984, the decimal-degree and decimal-second fields still
// empty computed from record.latitude and record.longitude, and, while the main window's start system is
// ETRS89, the UTM zone digit put in front of the easting.
void CompleteRecord(MainWindowControls& controls, const EllipsoidDaten& start, std::int32_t lineNumber,
                    ImportRecord& record);
// The same without the status bar, for a start system read as ETRS89 (`etrs89`) or not.
void CompleteRecordFields(const EllipsoidDaten& start, bool etrs89, ImportRecord& record);

// The undulation the import gives every record when the geoid tool did not run. Like the tool's mark for a
// position without a value (kGeoidKeinWertZahl), it means no undulation, also where the tool itself gave
// exactly -1.
inline constexpr double kNoUndulation = -1;

// What the undulation n of a record (kNoUndulation or kGeoidKeinWertZahl for none) makes of its undulation
// and heights: without a value "Fehler" in sZe and the undulation, sHg unchanged; otherwise the undulation
// ("0.0000") and the height rules on sZe and sHg, with n counted as 0 for geographic input, which carries
// ellipsoidal heights already.
void ApplyUndulation(double n, bool geographic, QString& undulation, QString& sZe, QString& sHg);

// The undulation of a result line of the geoid tool: the leading number of its first field;
// kGeoidKeinWertZahl (no value) when that field does not begin with a number.
double UndulationOfResult(QStringView text);

// Asks the geoid tool (state.GeoidApp) for the undulation of every record of state.PunktRecordset, stores
// it in "Geoidundulation" and applies the height rules to sZe and sHg; a record without undulation (and
// every record when the tool could not run) gets "Fehler" in sZe and "Geoidundulation". Sets
// state.ZeilenAnzahl to the record count. Failures (an empty table included) reach the caller as Error.
void AssignUndulations(SharedState& state);

}  // namespace vermalto
