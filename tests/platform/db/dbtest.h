#pragma once
// Shared fixture of the engine tests: a fresh folder per test and a few small tables.

#include "base/errors.h"
#include "platform/db/database.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace vermalto::db {

class DbTest : public ::testing::Test {
  protected:
    void TearDown() override { CloseAll(); }

    QString PathOf(const QString& name) const { return dir_.filePath(name); }

    // A table "Daten" with the text field Punkt, the whole-number field id, an index "Punkt" and a primary
    // index "id".
    Database MakePointTable(const QString& name = QStringLiteral("p.mdb"),
                            Rollback rollback = Rollback::InMemory) {
        Database database = Database::Create(PathOf(name), rollback);
        database.CreateTable(QStringLiteral("Daten"), {QStringLiteral("Punkt"), FieldType::Text});
        database.AddField(QStringLiteral("Daten"), {QStringLiteral("id"), FieldType::Long});
        database.AddField(QStringLiteral("Daten"), {QStringLiteral("Wert"), FieldType::Text});
        database.CreateIndex(QStringLiteral("Daten"),
                             {QStringLiteral("id"), QStringLiteral("id"), true, true});
        database.CreateIndex(QStringLiteral("Daten"),
                             {QStringLiteral("Punkt"), QStringLiteral("Punkt"), false, false});
        return database;
    }

    static void Add(Recordset& table, const QString& punkt, int id, const Value& wert = {}) {
        table.AddNew();
        table.SetField(u"Punkt", punkt);
        table.SetField(u"id", id);
        if (!wert.isNull()) table.SetField(u"Wert", wert);
        table.Update();
    }

    // The values of one field over a walk from the first record.
    static QStringList Walk(Recordset& table, QStringView field) {
        QStringList values;
        if (table.RecordCount() == 0) return values;
        for (table.MoveFirst(); !table.Eof(); table.MoveNext())
            values << table.Field(field).textOrEmpty();
        return values;
    }

    // Counts the records of a table through a connection of its own, as a reader outside the engine would.
    static int CountOutside(const QString& path, const char* table) {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM \"") + table + "\"";
        int count = -1;
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return count;
    }

    // Runs one statement through a connection of its own, as a writer outside the engine would; SQLite's
    // result code.
    static int WriteOutside(const QString& path, const char* sql) {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
        const int code = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
        sqlite3_close(handle);
        return code;
    }

    QTemporaryDir dir_;
};

// The engine error number of a call, or 0 when it did not fail; kinds other than engine errors give -kind.
inline int ErrorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.kind() == ErrorKind::EngineError ? error.number() : -1 - static_cast<int>(error.kind());
    }
    return 0;
}

inline ErrorKind KindOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no failure";
    return ErrorKind::EngineError;
}

}  // namespace vermalto::db
