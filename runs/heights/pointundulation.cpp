/*
 * Works out the geoid undulation of a single point by running the same table-driven geoid routine
 * used for stored points on a scratch database that holds only that point. ScratchTable owns the
 * database and deletes its file when it goes out of scope, so the cleanup happens whether
 * UndulationAt returns normally or throws.
 */
#include "runs/heights/pointundulation.h"

#include "base/errors.h"
#include "base/text.h"
#include "foundation/pointdb.h"
#include "platform/db/database.h"
#include "platform/db/filelocks.h"
#include "runs/heights/geoidheights.h"
#include "runs/heights/geoidtool.h"

namespace vermalto {

namespace {

const QString kDaten = QStringLiteral("Daten");

// A table of its own in the temporary folder, removed with this object.
class ScratchTable {
  public:
    explicit ScratchTable(const QString& folder) {
        path_ = CreatePointDatabaseFile(folder, QStringLiteral("e_") + DatumZeitStempel(), database_);
    }
    ~ScratchTable() {
        // Close and delete each run in their own Attempt, so a failed close still lets the delete
        // be tried.
        Attempt([&] { database_.Close(); });
        Attempt([&] { db::DeleteDatabaseFile(path_); });
    }
    ScratchTable(const ScratchTable&) = delete;
    ScratchTable& operator=(const ScratchTable&) = delete;
    db::Database& Database() { return database_; }

  private:
    db::Database database_;
    QString path_;
};

}  // namespace

std::optional<double> UndulationAt(SharedState& state, std::string_view radBg, std::string_view radLg) {
    ScratchTable scratch(RequireTempFolder(state));
    db::Database& database = scratch.Database();
    database.CreateTable(kDaten, {QStringLiteral("radBg")});
    database.AddField(kDaten, {QStringLiteral("radLg")});
    database.AddField(kDaten, {QStringLiteral("Geoidundulation")});
    {
        // The append is scoped to this block so that it has ended before the table is opened for
        // reading below.
        db::TableAppend append =
            database.AppendTo(kDaten, {QStringLiteral("radBg"), QStringLiteral("radLg")});
        append.SetText(0, radBg);
        append.SetText(1, radLg);
        append.Append();
    }
    db::Recordset records = database.OpenTable(kDaten);
    std::optional<double> n;
    if (BerechneGeoidundulation(state, records, u"radBg", u"radLg", u"Geoidundulation", state.GeoidApp)) {
        // The table holds exactly the one appended record, so the first record is the point's own.
        records.MoveFirst();
        n = UndulationOfLine(records.Field(u"Geoidundulation").textOrEmpty());
    }
    // Closed here, before ScratchTable's destructor closes and deletes the database under it.
    records.Close();
    return n;
}

}  // namespace vermalto
