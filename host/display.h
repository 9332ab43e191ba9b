// Whether `alvor` can show windows. Commands that only draw into files run
// anywhere (on Qt's offscreen platform when there is no display); commands
// that open windows (`host`, `statement --preview`) refuse at once when
// nobody could see them, instead of waiting behind an invisible window.
#pragma once

#include <QString>

namespace alvor::host {

// Before the application object exists: when no platform was asked for,
// the display's platform with the offscreen one as a fallback, so a missing
// or unreachable display never stops a command that draws no window.
void choosePlatform();

// After the application object exists: why windows cannot be shown (no
// display, or a platform that shows nothing), or empty when they can.
QString missingDisplay();

}  // namespace alvor::host
