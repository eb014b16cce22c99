/*
 * Thin wrappers over the db layer that turn its Error exceptions into boolean or text results,
 * some with a critical message box and others silently. Table and field creation first map the
 * numeric type codes to db::FieldType. Compaction goes through a work file beside the database and
 * uses the services' wait cursor and event turns.
 */
#include "foundation/dao.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/services.h"
#include "base/text.h"
#include "platform/db/filelocks.h"

#include <QFileInfo>

namespace vermalto {

namespace {

db::FieldType TypeOfCode(int type) {
    db::FieldType fieldType = db::FieldType::Other;
    db::FieldTypeFromCode(type, fieldType);  // an unknown code stays Other, which no table can take
    return fieldType;
}

QString NumberText(int number) {
    return QString::number(number);
}

// The work file of a compaction: the extension of the file name replaced by ".$$$" (appended when the name
// has none), so the work file always lies beside the database.
QString CompactionWorkFile(const QString& path) {
    // Example: for C:\data\punkte.mdb the name starts after the last backslash and the dot lies
    // inside it, giving C:\data\punkte.$$$. For dir.v2/punkte the only dot is at index 3, before
    // the name start 7, so .$$$ is appended: dir.v2/punkte.$$$.
    const qsizetype nameStart = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot >= nameStart ? path.left(dot) : path) + QStringLiteral(".$$$");
}

}  // namespace

void DAO_CloseAll(bool close) {
    if (close) db::CloseAll();
}

bool DAO_TableExists(const db::Database& database, const QString& table) {
    try {
        return database.TableExists(table);
    } catch (const Error&) {
        return false;
    }
}

bool DAO_CreatedNewTable(db::Database& database, const QString& table, const QString& field, int type) {
    // Checked first so that an existing table gives false without a message; only a failing
    // creation reports.
    if (DAO_TableExists(database, table)) return false;
    try {
        database.CreateTable(table, db::FieldDef{field, TypeOfCode(type)});
        return true;
    } catch (const Error& error) {
        CurrentServices().MsgBox(QStringLiteral("Fehler ") + NumberText(error.number()) +
                                     QStringLiteral(": ") + error.description() +
                                     QStringLiteral(", Tabellenname: ") + table +
                                     QStringLiteral(", Feldname: ") + field,
                                 vbCritical, QStringLiteral("modKap02.DAO_CreatedNewTable"));
        return false;
    }
}

bool DAO_AddField(db::Database& database, const QString& table, const QString& field, int type,
                  int /*size*/) {
    bool added = false;
    try {
        database.AddField(table, db::FieldDef{field, TypeOfCode(type)});
        added = true;
    } catch (const Error&) {
    }
    // The event turn follows the attempt on success and failure alike.
    CurrentServices().DoEvents();
    return added;
}

bool DAO_CreateIndex(db::Database& database, const QString& table, const QString& field, bool primary,
                     bool unique, const QString& indexName) {
    try {
        const QString name = indexName.isEmpty() ? field : indexName;
        database.CreateIndex(table, db::IndexDef{name, field, primary, unique});
        return true;
    } catch (const Error& error) {
        CurrentServices().MsgBox(QStringLiteral("DAO_CreateIndex: Fehler ") + NumberText(error.number()) +
                                     QStringLiteral(": ") + error.description(),
                                 vbCritical, QStringLiteral("modKap03.DAO_CreateIndex"));
        return false;
    }
}

void DAO_CreateDB(db::Database& database, const QString& path, bool keepOpen) {
    // Closing everything first releases a database this program still has open at the path, so the
    // delete below can succeed.
    if (!keepOpen) DAO_CloseAll(true);
    if (FileExists(path)) db::DeleteDatabaseFile(path);
    database = db::Database::Create(path);
}

QString DAO_SeekValue(db::Recordset& recordset, const QString& index, const QString& fields,
                      const QString& key) {
    // A blank key returns empty text before the index is touched; a key without a match gives
    // "-1".
    if (key.trimmed().isEmpty()) return {};
    QString result;
    try {
        recordset.SetIndex(index);
        if (!recordset.Seek(u"=", db::Value(key))) return QStringLiteral("-1");
        if (!fields.contains(u'#')) return recordset.Field(fields).toText();
        // Example: fields "Ost # Nord" split into "Ost " and " Nord", each trimmed before the
        // lookup. The values collect as "#x#y", and mid(1) drops the leading separator to give
        // "x#y".
        for (const QString& name : fields.split(u'#'))
            result += u'#' + recordset.Field(name.trimmed()).textOrEmpty().trimmed();
        return result.mid(1);
    } catch (const Error&) {
        return result;
    }
}

bool DAO_CompactDB(const QString& path, CompactionFailure failure) {
    Services& services = CurrentServices();
    const bool report = failure == CompactionFailure::Reported;
    if (!QFileInfo(path).isFile()) {
        if (report)
            services.MsgBox(QStringLiteral("Datenbank ") + path + QStringLiteral(" nicht gefunden!"),
                            vbCritical, QStringLiteral("Fehler"));
        return false;
    }
    // The cursor is switched off again only on a reported failure; on success and on a silent
    // failure it stays on.
    services.SetWaitCursor(true);
    const QString work = CompactionWorkFile(path);
    try {
        // A work file left by an interrupted compaction of this name is ours to replace.
        db::DeleteDatabaseFile(work);
        db::CompactDatabase(path, work);
        services.DoEvents();
        db::ReplaceDatabaseFile(work, path);
        services.DoEvents();
        return true;
    } catch (const Error& error) {
        // Errors of this cleanup are swallowed, so the message shows the compaction's own error.
        try {
            // The work file is deleted only while the database file still exists at the path;
            // otherwise it is left in place.
            if (QFileInfo::exists(path)) db::DeleteDatabaseFile(work);
        } catch (const Error&) {
        }
        if (!report) return false;
        services.MsgBox(
            error.description() + QStringLiteral(" (") + NumberText(error.number()) + QStringLiteral(")"),
            vbCritical, QStringLiteral("Fehler"));
        services.SetWaitCursor(false);
        return false;
    }
}

// Counts by table name only, through IstZiffernfolge.
int DAO_CountDigitTables(const db::Database& database) {
    int count = 0;
    for (const QString& name : database.TableNames())
        if (IstZiffernfolge(name)) ++count;
    return count;
}

}  // namespace vermalto
