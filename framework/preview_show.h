// Showing a report in the preview window from outside a report dialog: the
// command line's "--preview", and a picture of the window for documentation.
#pragma once

#include <QSize>
#include <QString>

namespace alvor::report {
class Report;
}

struct PreviewShowOptions {
    // Not empty: instead of waiting for the user, the window is shown at
    // `windowSize`, the report generated, the page and zoom item below
    // applied, the window saved as a PNG picture here, and closed.
    QString screenshotPath;
    QSize windowSize{1280, 800};
    int page = 1;
    QString zoomItem;  // one of the zoom box's items; empty keeps page width
};

// Opens `report` in a new preview window on the screen device, modally;
// returns 0 when the user closes it (or the picture was saved), 1 when the
// picture could not be written. Errors of generation and printing go to the
// application's exception handler, as in any preview.
int showPreviewWindow(alvor::report::Report& report, const PreviewShowOptions& options = {});
