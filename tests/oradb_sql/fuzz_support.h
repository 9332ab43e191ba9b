// What the fuzz target and its replay runner share: a catalogue like the
// ERP's and one translation that may only end well or in an OraError.
#pragma once

#include <QString>

// Translates `text`; returns false when it ended in an OraError. Any other
// exception escapes (and fails the run).
bool translateOnce(const QString& text);
