// What the fuzz targets and their replay runner share: a catalogue like the
// ERP's, one translation that may only end well or in an OraError, and one
// run of a translation on a small database.
#pragma once

#include <QString>

// Translates `text`; returns false when it ended in an OraError. Any other
// exception escapes (and fails the run).
bool translateOnce(const QString& text);

// Runs the conversions of TO_CHAR, TO_NUMBER and TO_DATE with the text
// split at its first '|' into value and format model; they may only end
// in a result or an OraError.
void convertOnce(const QString& text);

// How one statement ended on the fixture database.
enum class Executed {
    Refused,  // the translator refused it with an OraError
    Failed,   // it ran and failed with an ORA- error
    Stopped,  // it ran past the limit of steps, or the engine refused it otherwise
    Ran,      // it ran to its end (at most the limit of rows read per statement)
};

// Translates `text` and runs what comes out on a small database opened once
// per process (a few rows of dates, NULLs, decimals and a hierarchy with a
// loop), inside a transaction that is rolled back, so no input sees what
// another changed. Each input runs at most a fixed number of engine steps
// and reads at most a fixed number of rows per statement. `engineMessage`,
// when given, receives the engine's message for Failed and Stopped.
Executed executeOnce(const QString& text, QString* engineMessage = nullptr);
