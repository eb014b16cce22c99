#pragma once
// Every database file this process creates is held with an advisory lock (flock) for as long as the file
// lives, also while no database handle on it is open. Another running instance of the program that clears
// out old temporary databases skips files that are held, so it never deletes a database in use.
//
// The locks are flock locks on a descriptor of their own; they do not interfere with the engine's own
// byte-range locks.

#include <QString>

namespace vermalto::db {

// Creates a new empty file at the path (it must not exist) and holds it. Fails with an engine error when
// the file exists or cannot be created.
void CreateHeldFile(const QString& path);

// True when a process holds the file at the path: another instance, or this one.
bool IsFileHeld(const QString& path);

// Deletes the file at the path and drops this process's hold on it. Fails with an engine error when the
// file is open in this process's database engine, when another process holds it, or when it cannot be
// deleted. A missing file is no failure.
void DeleteDatabaseFile(const QString& path);

// Renames `from` over `to` in one step (the old file at `to` disappears at the same moment) and moves this
// process's hold along with the file. Fails with an engine error when the rename fails.
void ReplaceDatabaseFile(const QString& from, const QString& to);

// Deletes every file in the folder whose name begins with the prefix (compared ignoring case), except the
// files that some process holds. Returns the number of files deleted. A missing folder deletes nothing.
int DeleteUnheldFiles(const QString& folder, const QString& namePrefix);

}  // namespace vermalto::db
