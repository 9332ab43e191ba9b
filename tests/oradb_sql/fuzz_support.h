// What the fuzz target and its replay runner share: a catalogue like the
// ERP's and one translation that may only end well or in an OraError.
#pragma once

#include <QString>

// Translates `text`; returns false when it ended in an OraError. Any other
// exception escapes (and fails the run).
bool translateOnce(const QString& text);

// Runs the conversions of TO_CHAR, TO_NUMBER and TO_DATE with the text
// split at its first '|' into value and format model; they may only end
// in a result or an OraError.
void convertOnce(const QString& text);
