// Qt's own diagnostics ("QPainter::begin(): Returned false", "could not
// connect to display") are words for developers, not for the person running
// `alvor`: every command checks the outcome of what it asked Qt for and
// reports a failure in its own words. This handler keeps Qt's texts off the
// terminal; ALVOR_QT_MESSAGES=1 lets them through for a developer chasing a
// fault. A fatal message still ends the program with Qt's text, as Qt would.
#pragma once

namespace alvor::host {

void installQtMessageHandler();

}  // namespace alvor::host
