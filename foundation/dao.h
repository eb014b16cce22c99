#pragma once
// The database helpers of the program's temporary databases (the point database, the matching database of
// the special import modes, the NTv2 caches): create databases, tables, fields and indexes, look a value up
// by key, compact a database file, count the sub-grid tables of an NTv2 cache and close everything open.
// Some of them report their failures in message boxes of their own, titled with the routine's name.
//
// Sort order: databases sort and compare texts ignoring the case of ASCII letters, the engine's stand-in
// for the general sort order of the Windows-1252 code page.

#include "platform/db/database.h"

#include <QString>

namespace vermalto {

// Field type codes.
inline constexpr int dbLong = 4;
inline constexpr int dbSingle = 6;
inline constexpr int dbDouble = 7;
inline constexpr int dbDate = 8;
inline constexpr int dbText = 10;
inline constexpr int dbMemo = 12;

// Closes every open cursor and database (newest first) when `close` is true; false closes nothing.
void DAO_CloseAll(bool close);

// True when the database has a table of that name; false also when the database cannot be asked.
bool DAO_TableExists(const db::Database& database, const QString& table);

// Creates the table with its first field unless a table of that name exists (then false, silently). A
// failure shows "Fehler <number>: <text>, Tabellenname: <table>, Feldname: <field>" (critical icon, title
// "modKap02.DAO_CreatedNewTable") and gives false.
bool DAO_CreatedNewTable(db::Database& database, const QString& table, const QString& field, int type);

// Appends a field to the table (text fields take any length; `size` is accepted for the callers' sake).
// False on failure, without a message. Lets the window system run pending events once before it returns.
bool DAO_AddField(db::Database& database, const QString& table, const QString& field, int type, int size);

// Creates an index over one field, named `indexName`, or after the field when that is empty. A failure
// shows "DAO_CreateIndex: Fehler <number>: <text>" (critical icon, title "modKap03.DAO_CreateIndex") and
// gives false.
bool DAO_CreateIndex(db::Database& database, const QString& table, const QString& field, bool primary,
                     bool unique, const QString& indexName);

// Creates a new database at the path and leaves it open in `database`. Unless `keepOpen`, every open
// database is closed first. A file of that path is deleted first; a file that another instance holds, or
// that is open in this one, is not, and the creation fails. Failures reach the caller as Error.
void DAO_CreateDB(db::Database& database, const QString& path, bool keepOpen);

// The value of `fields` in the first record whose key in the index equals `key`: the empty text when the
// trimmed key is empty, "-1" when no record matches. `fields` is one field name, or names joined by "#",
// which gives the trimmed values joined by "#" (a field without a value gives an empty item). A failure
// gives what was built so far.
QString DAO_SeekValue(db::Recordset& recordset, const QString& index, const QString& fields,
                      const QString& key);

// Compacts the closed database file at the path: into a work file beside it (the path with its extension
// replaced by ".$$$") that then takes the file's place in one step. True when done; the wait cursor then
// stays on for the caller. A missing file shows "Datenbank <path> nicht gefunden!" (critical icon, title
// "Fehler"); any other failure shows "<text> (<number>)" the same way, restores the cursor and leaves the
// file as it was. Never waits for the file: a database still open in this program is a failure.
// With CompactionFailure::Silent nothing is shown and the cursor stays: for a caller that goes on with the
// file as it is, where the compaction only gives back room.
enum class CompactionFailure { Reported, Silent };
bool DAO_CompactDB(const QString& path, CompactionFailure failure = CompactionFailure::Reported);

// The number of tables whose name is a run of digits (the sub-grid tables "1", "2", ... of an NTv2 cache).
int DAO_CountDigitTables(const db::Database& database);

}  // namespace vermalto
