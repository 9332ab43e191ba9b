// Showing a report in the preview window from outside a report dialog (the
// command line's "--preview").
#pragma once

namespace alvor::report {
class Report;
}

// Opens `report` in a new preview window on the screen device, modally, and
// returns when the user closes it. Errors of generation and printing go to
// the application's exception handler, as in any preview.
void showPreviewWindow(alvor::report::Report& report);
