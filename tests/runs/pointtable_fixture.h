#pragma once
// A point table "Daten" in a temporary folder, filled through the point-table API as the import fills it:
// the point database created by PunktDatenbankErzeugen, opened into state.PunktDatenbank, records added
// with AddNew / SetField / Update, and the point grid bound to "SELECT * FROM Daten ORDER BY Punkt".

#include "foundation/maincontrols.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "platform/db/database.h"
#include "platform/grid/dbrowsource.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace vermalto::testing {

class PointTableFixture {
  public:
    using FieldValues = std::vector<std::pair<QStringView, QString>>;

    // Creates the empty table and opens it into state.PunktDatenbank.
    explicit PointTableFixture(SharedState& state) : state_(state) {
        EXPECT_TRUE(folder_.isValid());
        state_.TempVerzeichnis = folder_.path() + QStringLiteral("/");
        PunktDatenbankErzeugen(state_);
        state_.PunktDatenbank = db::Database::Open(state_.PunktDatenbankPfad);
    }
    ~PointTableFixture() { state_.PunktDatenbank.Close(); }
    PointTableFixture(const PointTableFixture&) = delete;
    PointTableFixture& operator=(const PointTableFixture&) = delete;

    // Adds one record; `id` numbers the records from 1 as the import numbers its lines. Point numbers are
    // stored aligned as the import stores them.
    void Add(const QString& punkt, const FieldValues& fields) {
        if (!records_.IsOpen()) records_ = state_.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        records_.AddNew();
        records_.SetField(u"Punkt", AlignedPointNumber(punkt));
        records_.SetField(u"id", ++lastId_);
        for (const auto& [name, value] : fields)
            records_.SetField(name, value);
        records_.Update();
    }

    // Closes the filling cursor (committing its writes) and binds the grid to the table sorted by point
    // number, as the import leaves it.
    void Bind(Grid& grid) {
        records_.Close();
        grid.BindRowSource(std::make_unique<DbRowSource>(state_.PunktDatenbank, QStringLiteral("Daten"),
                                                         QStringLiteral("Punkt")));
    }

    // The text of a field of the record with this id; "<null>" for a field without value.
    QString Text(int id, QStringView field) {
        db::Recordset found = state_.PunktDatenbank.OpenRecordset(
            QStringLiteral("SELECT * FROM Daten WHERE id = ?"), {db::Value(id)});
        if (found.Eof()) return QStringLiteral("<no record>");
        const db::Value value = found.Field(field);
        found.Close();
        return value.isNull() ? QStringLiteral("<null>") : value.toText();
    }

    QString Folder() const { return folder_.path(); }

  private:
    SharedState& state_;
    QTemporaryDir folder_;
    db::Recordset records_;
    int lastId_ = 0;
};

}  // namespace vermalto::testing
