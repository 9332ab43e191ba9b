// Opening an embedded ERP database file, with failures worded for the person
// who has to act on them: a missing file, a folder given for a file, a damaged
// file, a file that is no database, a folder where the database cannot keep
// its journal. And waiting for a database another program has locked, which
// a command can show while it lasts.
#pragma once

#include <QString>
#include <functional>

struct sqlite3;

namespace alvor::oradb {

// How long a statement waits for a database locked by another connection
// before it fails with ORA-00054.
constexpr int kLockWaitMs = 10000;

// Opens an existing ERP database file for reading and writing, with the lock
// wait set. Throws DataError saying what is wrong with the file.
sqlite3* openErpDatabaseFile(const QString& path);

// Told while a statement waits for a locked database: the milliseconds waited
// so far in this wait, and the most it waits (process-wide; empty: nobody).
using LockWaitObserver = std::function<void(int waitedMs, int limitMs)>;
void setLockWaitObserver(LockWaitObserver observer);

// A clock offset in seconds as a setting or option gives it. Throws DataError
// naming `origin` when it is no number or lies beyond a hundred years.
double parseClockOffset(const QString& text, const QString& origin);

}  // namespace alvor::oradb
