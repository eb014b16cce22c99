/*
 * Imports target latitudes and longitudes from a ".bl" file into the target fields of table
 * "Daten", as one of two variants of a single TargetImport class. Run checks the grid, reads the
 * whole file, and calls Begin to open the table. It then runs either the record-order loop or the
 * point-number loop, and ends with Finish. Any thrown error instead goes to Restore and a critical
 * message. All steps share state.PunktRecordset, which Begin opens and Finish or Restore close and
 * reset. WriteTargetPosition is the one place where the derived target fields are written.
 */
#include "runs/ntv2/ntv2targets.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/pointdb.h"
#include "geodesy/angles.h"

#include <QList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <exception>
#include <initializer_list>

namespace vermalto {

namespace {

const QString kTitle = QStringLiteral("NTv2");
const QString kFailureTitle = QStringLiteral("Umrechnung NTv2");
const QString kProgressText = QStringLiteral(" Zeilen eingelesen...");

// Chooses the loop in Run. It also decides whether Finish resets the table index, since only
// PointNumber sets index "Punkt".
enum class Pairing { RecordOrder, PointNumber };

// The fields an import writes, by number.
struct TargetFields {
    // Looks each field up once per loop, so records are written by field number inside the loop.
    explicit TargetFields(const db::Recordset& records)
        : punkt(records.FieldIndex(u"Punkt")),
          c(records.FieldIndex(u"C")),
          bgDez(records.FieldIndex(u"BgDezZiel")),
          lgDez(records.FieldIndex(u"LgDezZiel")),
          bgSek(records.FieldIndex(u"BgDezSekZiel")),
          lgSek(records.FieldIndex(u"LgDezSekZiel")),
          radBg(records.FieldIndex(u"radBgZiel")),
          radLg(records.FieldIndex(u"radLgZiel")),
          sBg(records.FieldIndex(u"sBgZiel")),
          sLg(records.FieldIndex(u"sLgZiel")),
          sXe(records.FieldIndex(u"sXeZiel")),
          sYe(records.FieldIndex(u"sYeZiel")) {}

    // The fields the delete mode empties.
    std::array<int, 10> Emptied() const {
        return {bgDez, lgDez, bgSek, lgSek, radBg, radLg, sBg, sLg, sXe, sYe};
    }

    int punkt, c, bgDez, lgDez, bgSek, lgSek, radBg, radLg, sBg, sLg, sXe, sYe;
};

// A line's fields: TABs count as blanks and runs of blanks as one.
QString CleanLine(QStringView line) {
    // Turning TABs into blanks first lets TrimSpaces collapse mixed runs of TABs and blanks. That
    // way the field numbers stay the same whatever separator the file uses.
    QString text = line.toString();
    text.replace(u'\t', u' ');
    return TrimSpaces(text);
}

// The loops use field 1 as point number, 2 as code, 3 as latitude and 4 as longitude.
QString Field(const QString& line, int n) {
    return GetField(line, n, u" ");
}

// The target position of the record being edited, from the two texts of the line. A text that is not a
// number fails with TypeMismatch.
void WriteTargetPosition(db::Recordset& records, const TargetFields& f, const QString& latitude,
                         const QString& longitude) {
    // The texts are stored before CDbl converts them. If the conversion throws, only these two
    // fields are set in the pending edit, and Restore drops that edit with the close.
    records.SetField(f.bgDez, latitude);
    records.SetField(f.lgDez, longitude);
    const double lat = CDbl(latitude);
    const double lon = CDbl(longitude);
    // Example: latitude "52.5" gives 52.5 × 3600 = 189000 seconds and 52.5 × kPi / 180 ≈ 0.9163
    // rad.
    records.SetField(f.bgSek, NumText(lat * 3600));
    records.SetField(f.lgSek, NumText(lon * 3600));
    const QString radBg = NumText(lat * kPi / 180);
    const QString radLg = NumText(lon * kPi / 180);
    records.SetField(f.radBg, radBg);
    records.SetField(f.radLg, radLg);
    // The angle texts come from Val of the stored radian texts, so they match what radBgZiel and
    // radLgZiel hold rather than the unrounded value.
    records.SetField(f.sBg, RadInGrad(Val(radBg)));
    records.SetField(f.sLg, RadInGrad(Val(radLg)));
}

class TargetImport {
  public:
    TargetImport(MainWindowControls& controls, SharedState& state, Pairing pairing)
        : c_(controls), s_(state), pairing_(pairing), services_(CurrentServices()) {}

    void Run();

  private:
    QString ChooseAndRead();
    void Begin();
    void ByRecordOrder(const QList<QStringView>& lines);
    int ByPointNumber(const QList<QStringView>& lines);
    void ShowTargetColumns();
    void Finish();
    void Restore();

    MainWindowControls& c_;
    SharedState& s_;
    const Pairing pairing_;
    Services& services_;
};

void TargetImport::Run() {
    if (c_.GridKooDb.RowCount() == 0) {
        services_.MsgBox(QStringLiteral("Keine Startsystemkoordinaten gefunden! Bitte laden Sie zuerst ein "
                                        "Startsystem! Abbruch!"),
                         vbCritical, kTitle);
        return;
    }
    // The notice is shown before the dialog, so the user sees the expected file layout first.
    services_.MsgBox(
        pairing_ == Pairing::RecordOrder
            ? QStringLiteral("Zieldatei aus identischen Startdaten inklusive RU und LO im Zielsystem "
                             "Breite/Länge (Dezimalgrad)!")
            : QStringLiteral(
                  "Die Zieldaten werden nach Punktnummer den Startdaten zugeordnet und "
                  "überschrieben. Bei fehlenden Zieldaten werden die originalen Werte beibehalten! "
                  "Zieldaten bitte in Breite/Länge (Dezimalgrad)!"),
        vbInformation, kTitle);

    // Stays 0 in record order, so the closing count message comes only from the point-number loop.
    int misses = 0;
    try {
        // The file is read before Begin, so a cancelled dialog throws before the table is opened
        // or the window is disabled.
        const QString text = ChooseAndRead();
        const QList<QStringView> lines = SplitLines(text);
        Begin();
        if (pairing_ == Pairing::RecordOrder)
            ByRecordOrder(lines);
        else
            misses = ByPointNumber(lines);
        Finish();
    } catch (const std::exception& failure) {
        // Restore runs before the message, so the window is usable again while the message is up.
        Restore();
        services_.MsgBox(QString::fromUtf8(failure.what()) + QStringLiteral(", Abbruch!"), vbCritical,
                         kFailureTitle);
        return;
    }
    if (misses > 0)
        services_.MsgBox(NumText(misses) +
                             QStringLiteral(" Punkte wurden nicht gefunden oder hatten NULL-Koordinaten!   "),
                         vbInformation, QStringLiteral("NTv2 Zieldaten-Import"));
}

// The open dialog; a cancel is a failure. The chosen file's text ("" for a missing file).
QString TargetImport::ChooseAndRead() {
    FileDialogState& dialog = c_.CommonDialog1;
    // With cancelError set, a cancel makes ShowOpen return false. The thrown error then goes
    // through Run's failure path like any other.
    dialog.cancelError = true;
    dialog.filter = QStringLiteral("alle (*.bl)|*.bl|");
    dialog.initialFolder = s_.VorgabeVerzeichnis;
    if (!services_.ShowOpen(dialog)) throw Error::Engine(32755, QStringLiteral("Abbrechen wurde gewählt"));
    return ReadFileText(dialog.fileName);
}

void TargetImport::Begin() {
    services_.SetWaitCursor(true);
    s_.progress.LoadFormStatus().Show();
    FormVisible(c_, false);
    // Lets the window repaint with the frames disabled and the progress window showing before the
    // long loop starts.
    services_.DoEvents();
    s_.PunktRecordset = s_.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
}

void TargetImport::ByRecordOrder(const QList<QStringView>& lines) {
    db::Recordset& records = s_.PunktRecordset;
    const TargetFields fields(records);
    records.MoveFirst();
    // In this mode the line count follows the records, not the file.
    s_.ZeilenAnzahl = records.RecordCount();
    c_.GridKooDb.SuspendRedraw(true);
    for (int i = 1; i <= s_.ZeilenAnzahl; ++i) {
        ZeigeFortschritt(s_.progress, i, 0, s_.ZeilenAnzahl, true, kProgressText);
        // Edit comes before the missing-line check, so that failure leaves an edit pending, which
        // the close in Restore discards.
        records.Edit();
        if (i > lines.size())
            throw Error::Engine(
                9, QStringLiteral("Zeile ") + NumText(i) + QStringLiteral(" fehlt in der Zieldatei"));
        const QString line = CleanLine(lines[i - 1]);
        // Both sides go through Val, so "0017" and "17" match.
        if (Val(Field(line, 1)) != Val(records.Field(fields.punkt).textOrEmpty())) {
            services_.MsgBox(QStringLiteral("Punktnummer in Zeile ") + NumText(i) +
                                 QStringLiteral(" nicht identisch! Abbruch!"),
                             vbCritical, kFailureTitle);
            // A mismatch is not a thrown failure. The edit is cancelled, the loop stops, and
            // Finish still runs, keeping the records before line i.
            records.CancelUpdate();
            break;
        }
        WriteTargetPosition(records, fields, Field(line, 3), Field(line, 4));
        records.Update();
        // The cursor moves only while records remain, so it never steps past the last record.
        if (i < s_.ZeilenAnzahl) records.MoveNext();
    }
}

// Returns the number of lines whose point was not found or had latitude 0.
int TargetImport::ByPointNumber(const QList<QStringView>& lines) {
    db::Recordset& records = s_.PunktRecordset;
    const TargetFields fields(records);
    records.SetIndex(QStringLiteral("Punkt"));
    // Here the count follows the file's lines, whatever number of records the table has.
    s_.ZeilenAnzahl = static_cast<std::int32_t>(lines.size());
    c_.GridKooDb.SuspendRedraw(true);
    int misses = 0;
    for (int i = 0; i < s_.ZeilenAnzahl; ++i) {
        ZeigeFortschritt(s_.progress, i, 0, s_.ZeilenAnzahl - 1, true, kProgressText);
        const QString line = CleanLine(lines[i]);
        // The point number is first brought to its stored form, because Seek compares it against
        // index "Punkt".
        if (!records.Seek(u"=", db::Value(AlignedPointNumber(Field(line, 1))))) {
            ++misses;
            continue;
        }
        // A latitude whose leading number is 0 is counted as a miss and leaves the found record
        // unwritten.
        if (Val(Field(line, 3)) != 0) {
            records.Edit();
            records.SetField(fields.c, Field(line, 2));
            WriteTargetPosition(records, fields, Field(line, 3), Field(line, 4));
            records.SetField(fields.sXe, QString());
            records.SetField(fields.sYe, QString());
            records.Update();
        } else {
            ++misses;
        }
        // This step is independent of the latitude check. Every found point is emptied, including
        // one just written, so the written values do not survive.
        if (s_.NTv2ZielLoeschen) {
            records.Edit();
            for (const int field : fields.Emptied())
                records.SetField(field, QString());
            records.Update();
        }
    }
    return misses;
}

// Only the point number, the code and the start and target seconds stay visible.
void TargetImport::ShowTargetColumns() {
    Grid& grid = c_.GridKooDb;
    grid.SuspendRedraw(true);
    // Every column is hidden first, so only the six listed ones remain visible.
    for (int column = 1; column <= grid.ColumnCount(); ++column)
        grid.SetColumnVisible(column, false);
    for (const char* key : {"Punkt", "C", "BgDezSek", "LgDezSek", "BgDezSekZiel", "LgDezSekZiel"}) {
        const int column = grid.ColumnIndex(QString::fromLatin1(key));
        // A listed column that the grid lacks is skipped.
        if (column > 0) grid.SetColumnVisible(column, true);
    }
    grid.SuspendRedraw(false);
    grid.RefreshGrid();
}

void TargetImport::Finish() {
    // The targets are imported only once their last batch is in the file.
    s_.PunktDatenbank.Flush();
    c_.GridKooDb.SuspendRedraw(false);
    c_.GridKooDb.RefreshGrid();
    ShowTargetColumns();
    FormVisible(c_, true);
    s_.progress.UnloadFormStatus();
    // Restores id order, which only the point-number mode changed.
    if (pairing_ == Pairing::PointNumber) s_.PunktRecordset.SetIndex(QStringLiteral("id"));
    s_.PunktRecordset.Close();
    // Clears the shared handle so no later code finds a closed recordset in state.
    s_.PunktRecordset = {};
    services_.SetWaitCursor(false);
}

// The failure path: the window usable again, the records saved so far kept, a pending edit dropped.
void TargetImport::Restore() {
    // Each step is wrapped separately, so one failing step does not skip the ones after it.
    Attempt([&] { FormVisible(c_, true); });
    Attempt([&] { s_.progress.UnloadFormStatus(); });
    Attempt([&] {
        c_.GridKooDb.SuspendRedraw(false);
        c_.GridKooDb.RefreshGrid();
    });
    Attempt([&] { s_.PunktRecordset.Close(); });
    // Runs outside Attempt, so the handle is cleared even when Close fails.
    s_.PunktRecordset = {};
    Attempt([&] { services_.SetWaitCursor(false); });
}

}  // namespace

// Pairs lines with records by position.
void NTv2ZielImportReihenfolge(MainWindowControls& controls, SharedState& state) {
    TargetImport(controls, state, Pairing::RecordOrder).Run();
}

// Pairs lines with records by point number.
void NTv2ZielImportPunktnummer(MainWindowControls& controls, SharedState& state) {
    TargetImport(controls, state, Pairing::PointNumber).Run();
}

}  // namespace vermalto
