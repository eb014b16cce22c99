#include "runs/heights/heightdatabase.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "foundation/busy.h"
#include "runs/heights/heightdbindex.h"

#include <optional>

namespace vermalto {

namespace {

struct HeightModel {
    QStringView file;   // in the data folder
    double halfSize;    // w [m]
    bool addsToHeight;  // sZeZiel := sZe + mean ("0.000") instead of the mean ("0.0")
};

std::optional<HeightModel> ModelOf(std::int32_t mode) {
    if (mode == 4) return HeightModel{u"DGM200.mdb", 200, false};
    if (mode == 5) return HeightModel{u"hoetra2016.mdb", 1000, true};
    return std::nullopt;
}

const QString kProgramTitle = QStringLiteral("Vermalto");
const QString kRunTitle = QStringLiteral("Höhenberechnung");
const QString kProgressText = QStringLiteral(" Höhen berechnet...");

// Step 1: a missing file, or one that is no database of ours (an Access file copied from Windows), is
// refused before anything else happens.
bool HeightDatabaseUsable(const QString& path) {
    const QString quoted = QStringLiteral("Höhendatenbank: \"") + path + u'"';
    if (!FileExists(path)) {
        CurrentServices().MsgBox(quoted + QStringLiteral(" fehlt! Abbruch!   "), vbCritical | vbOKOnly,
                                 kProgramTitle);
        return false;
    }
    if (!IsSqliteDatabaseFile(path)) {
        CurrentServices().MsgBox(quoted + QStringLiteral(" ist keine SQLite-Datenbank! Abbruch!   "),
                                 vbCritical | vbOKOnly, kProgramTitle);
        return false;
    }
    return true;
}

// A record whose start coordinates or height cannot be read stops the run with a message that names it.
struct UnreadablePoint {
    QString message;
};

struct DatenFields {
    int punkt;
    int sYe;
    int sXe;
    int sZe;
    int sZeZiel;
};

DatenFields FieldsOf(const db::Recordset& records) {
    return {records.FieldIndex(u"Punkt"), records.FieldIndex(u"sYe"), records.FieldIndex(u"sXe"),
            records.FieldIndex(u"sZe"), records.FieldIndex(u"sZeZiel")};
}

// A stored value as a number; null, the empty text and other texts that are not numbers stop the run.
double StoredNumber(const db::Recordset& records, int field, int punktField, QStringView caption) {
    const db::Value value = records.Field(field);
    if (!value.isNull()) {
        try {
            return value.toDouble();
        } catch (const Error& failure) {
            if (failure.kind() != ErrorKind::TypeMismatch) throw;
        }
    }
    throw UnreadablePoint{
        QStringLiteral("Punkt %1: %2 \"%3\" ist keine Zahl! Abbruch!")
            .arg(records.Field(punktField).textOrEmpty().trimmed(), caption.toString(), value.textOrEmpty())};
}

// A window bound as the query text of the run writes it: reduced to 15 significant digits, so that a
// database point exactly w from a point lies inside although e + w is not exact in binary.
double Bound(double value) {
    return CDbl(NumText(value));
}

// Step 3: every record in stored order. Returns the number of points outside the model.
int WalkPoints(MainWindowControls& c, SharedState& state, const HeightModel& model, HeightIndex& index,
               int n) {
    db::Recordset& records = state.PunktRecordset;
    const DatenFields fields = FieldsOf(records);
    const double w = model.halfSize;
    int inside = 0;
    for (int i = 1; i <= n; ++i) {
        records.Edit();
        ZeigeFortschritt(state.progress, i, 0, n - 1, true, kProgressText);
        if (i % 100 == 0) {
            c.xpStatusBar1.SetPanelText(
                10, QStringLiteral("berechnet ") + FormatMask(i * 100.0 / n, u"0") + QStringLiteral(" %  "));
            CurrentServices().DoEvents();
        }
        const double e = StoredNumber(records, fields.sYe, fields.punkt, u"Rechtswert");
        const double y = StoredNumber(records, fields.sXe, fields.punkt, u"Hochwert");
        const double h = StoredNumber(records, fields.sZe, fields.punkt, u"Höhe");
        const HeightWindowSum window = index.Sum(Bound(e - w), Bound(e + w), Bound(y - w), Bound(y + w));
        if (window.count > 0) {
            ++inside;
            const double mean = Round(window.sum / window.count, 3);
            records.SetField(fields.sZeZiel,
                             model.addsToHeight ? FormatFixed(h + mean, 3) : FormatFixed(mean, 1));
        }
        records.Update();
        if (i != n) records.MoveNext();
    }
    return n - inside;
}

// The failure path: the grid drawn again, the cursor and the database closed, the cursor reset. The
// parameter controls stay disabled; the caller enables them.
void Recover(MainWindowControls& c, SharedState& state, std::optional<HeightIndex>& index) {
    Attempt([&] { c.GridKooDb.SuspendRedraw(false); });
    Attempt([&] { c.GridKooDb.RefreshGrid(); });
    Attempt([&] {
        if (state.PunktRecordset.IsOpen()) state.PunktRecordset.Close();
    });
    Attempt([&] { CurrentServices().SetWaitCursor(false); });
    if (index) index->Close();
}

}  // namespace

void Hoehenberechnung(MainWindowControls& c, SharedState& state, std::int32_t mode) {
    const std::optional<HeightModel> model = ModelOf(mode);
    if (!model) return;
    const QString path = state.DatenVerzeichnis + model->file.toString();
    if (!HeightDatabaseUsable(path)) return;

    Services& services = CurrentServices();
    std::optional<HeightIndex> index;
    try {
        // Step 2: preparation.
        services.SetWaitCursor(true);
        FormVisible(c, false);
        services.DoEvents();
        index.emplace(HeightIndex::Open(path, state.TempVerzeichnis, 2 * model->halfSize,
                                        [&services] { services.DoEvents(); }));
        state.PunktRecordset = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        state.PunktRecordset.MoveFirst();
        c.GridKooDb.SuspendRedraw(true);
        const int n = state.PunktRecordset.RecordCount();

        const int outside = WalkPoints(c, state, *model, *index, n);

        // Step 4: end.
        c.GridKooDb.SuspendRedraw(false);
        c.GridKooDb.RefreshGrid();
        state.PunktRecordset.Close();
        index->Close();
        c.xpStatusBar1.SetPanelText(10, QStringLiteral("Punkte ausserhalb Modell: ") + NumText(outside));
        services.DoEvents();
        services.SetWaitCursor(false);
        FormVisible(c, true);
        services.DoEvents();
    } catch (const UnreadablePoint& point) {
        services.MsgBox(point.message, vbCritical | vbOKOnly, kRunTitle);
        Recover(c, state, index);
    } catch (const Error& failure) {
        // A value that is not a number and an empty table end the run without a word.
        if (failure.kind() != ErrorKind::TypeMismatch && failure.kind() != ErrorKind::NoCurrentRecord) {
            services.MsgBox(QStringLiteral("err: ") + NumText(failure.number()) + QStringLiteral(", ") +
                                failure.description() + QStringLiteral(", Abbruch!"),
                            vbCritical | vbOKOnly, kRunTitle);
        }
        Recover(c, state, index);
    }
}

}  // namespace vermalto
