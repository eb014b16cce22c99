#include "runs/heights/heightdatabase.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "foundation/busy.h"
#include "foundation/pointdb.h"
#include "runs/heights/heightdbindex.h"

#include <optional>
#include <string_view>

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

// The fields the walk reads and the one it writes.
enum DatenRead { kSYe, kSXe, kSZe };
const QStringList kReads = {QStringLiteral("sYe"), QStringLiteral("sXe"), QStringLiteral("sZe")};
const QStringList kWrites = {QStringLiteral("sZeZiel")};

// A stored value as a number; null, the empty text and other texts that are not numbers stop the run.
double StoredNumber(db::TableWalk& walk, DatenRead field, const db::Recordset& records, QStringView caption) {
    if (!walk.IsNull(field)) {
        try {
            return walk.Number(field);
        } catch (const Error& failure) {
            if (failure.kind() != ErrorKind::TypeMismatch) throw;
        }
    }
    const std::string_view text = walk.Utf8(field);
    throw UnreadablePoint{QStringLiteral("Punkt %1: %2 \"%3\" ist keine Zahl! Abbruch!")
                              .arg(records.Field(u"Punkt").textOrEmpty().trimmed(), caption.toString(),
                                   QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))};
}

// A window bound as the query text of the run writes it: reduced to 15 significant digits, so that a
// database point exactly w from a point lies inside although e + w is not exact in binary.
double Bound(double value) {
    return NumTextOf(value).value();
}

// Step 3: every record in stored order. Returns the number of points outside the model.
int WalkPoints(MainWindowControls& c, SharedState& state, const HeightModel& model, HeightIndex& index,
               int n) {
    db::Recordset& records = state.PunktRecordset;
    db::TableWalk walk = records.Walk(kReads, kWrites);
    const double w = model.halfSize;
    int inside = 0;
    for (int i = 1; i <= n; ++i) {
        if (!walk.Next()) throw Error::NoCurrentRecord();
        ZeigeFortschritt(state.progress, i, 0, n - 1, true, kProgressText);
        if (i % 100 == 0) {
            c.xpStatusBar1.SetPanelText(
                kReportPanel,
                QStringLiteral("berechnet ") + FormatMask(i * 100.0 / n, u"0") + QStringLiteral(" %  "));
            CurrentServices().DoEvents();
        }
        const double e = StoredNumber(walk, kSYe, records, u"Rechtswert");
        const double y = StoredNumber(walk, kSXe, records, u"Hochwert");
        const double h = StoredNumber(walk, kSZe, records, u"Höhe");
        const HeightWindowSum window = index.Sum(Bound(e - w), Bound(e + w), Bound(y - w), Bound(y + w));
        if (window.count > 0) {
            ++inside;
            const double mean = Round(window.sum / window.count, 3);
            walk.SetText(0, (model.addsToHeight ? FixedTextOf(h + mean, 3) : FixedTextOf(mean, 1)).text());
        }
        walk.Update();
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
        index.emplace(HeightIndex::Open(path, RequireTempFolder(state), 2 * model->halfSize,
                                        [&services] { services.DoEvents(); }));
        state.PunktRecordset = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        state.PunktRecordset.MoveFirst();
        c.GridKooDb.SuspendRedraw(true);
        const int n = state.PunktRecordset.RecordCount();

        const int outside = WalkPoints(c, state, *model, *index, n);
        // The heights are written only once their last batch is in the file.
        state.PunktDatenbank.Flush();

        // Step 4: end.
        c.GridKooDb.SuspendRedraw(false);
        c.GridKooDb.RefreshGrid();
        state.PunktRecordset.Close();
        index->Close();
        c.xpStatusBar1.SetPanelText(kReportPanel,
                                    QStringLiteral("Punkte ausserhalb Modell: ") + NumText(outside));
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
