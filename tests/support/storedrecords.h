#pragma once
// The records of table "Daten" as stored, for tests that compare what an import or a run wrote.

#include "platform/db/database.h"

#include <QHash>
#include <QString>

#include <vector>

namespace vermalto::testing {

// A stored record: field name to text.
using StoredRecord = QHash<QString, QString>;

// The `fields` (a field list as SQL reads it) of every record of "Daten" in the database file, in id order;
// a field without value reads "<null>".
inline std::vector<StoredRecord> StoredRecords(const QString& databasePath,
                                               const QString& fields = QStringLiteral("*")) {
    std::vector<StoredRecord> records;
    db::Database database = db::Database::Open(databasePath);
    db::Recordset rows = database.OpenRecordset(QStringLiteral("SELECT ") + fields +
                                                QStringLiteral(" FROM Daten ORDER BY id"));
    while (!rows.Eof()) {
        StoredRecord record;
        for (int f = 0; f < rows.FieldCount(); ++f) {
            const db::Value value = rows.Field(f);
            record.insert(rows.FieldName(f), value.isNull() ? QStringLiteral("<null>") : value.toText());
        }
        records.push_back(record);
        rows.MoveNext();
    }
    rows.Close();
    database.Close();
    return records;
}

}  // namespace vermalto::testing
