#pragma once
// Every database file this process creates is held with an advisory lock (flock) for as long as the file
// lives, also while no database handle on it is open; so is every other file of the program's that it holds
// with HoldFile. Another running instance of the program that clears out old temporary files skips files
// that are held, and the files that belong to them: a file whose name is a held file's name followed by
// more (its journal "<name>-journal", its work files), so it never deletes a file in use.
//
// Files this process creates are readable and writable by their owner only: they hold the user's points.
// The engine's journal files beside a database take the database file's permissions.
//
// The locks are flock locks on a descriptor of their own; they do not interfere with the engine's own
// byte-range locks.

#include <QString>

namespace vermalto::db {

// Creates a new empty file at the path (it must not exist) and holds it. Fails with an engine error when
// the file exists or cannot be created.
void CreateHeldFile(const QString& path);

// Holds the existing regular file at the path. Fails with an engine error when it is missing or another
// process holds it.
void HoldFile(const QString& path);

// True when a process holds the file at the path: another instance, or this one.
bool IsFileHeld(const QString& path);

// Deletes the file at the path (a database or any other held file) and its journal files, and drops this
// process's hold on it. Fails with an engine error when the file is open in this process's database
// engine, when another process holds it, or when it cannot be deleted. A missing file is no failure.
void DeleteDatabaseFile(const QString& path);

// Renames `from` over `to` in one step (the old file at `to` disappears at the same moment) and moves this
// process's hold along with the file. The journal files of the old file go with it. Fails with an engine
// error when the rename fails, or when a journal file of the old file stays (the file is then renamed).
void ReplaceDatabaseFile(const QString& from, const QString& to);

// Deletes the journal files the database engine may leave beside the database file at the path. Fails with
// an engine error when one exists and cannot be deleted (a folder of that name, or a file another user
// planted in a shared folder), so that the engine never takes it for the database's journal.
void DeleteJournalFiles(const QString& path);

// Deletes every file in the folder whose name begins with the prefix (compared ignoring case), except the
// files that some process holds and the files that belong to them (see above). Returns the number of files
// deleted. A missing folder deletes nothing.
int DeleteUnheldFiles(const QString& folder, const QString& namePrefix);

}  // namespace vermalto::db
