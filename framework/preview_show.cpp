// Preview window outside a report dialog: modal showing, or a saved picture.
#include "preview_show.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>

#include "NumEdit.h"
#include "U_Preview.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"

namespace {

// Lets the window appear and the report be generated into it.
void waitForGeneration(TF_Preview& window) {
    QElapsedTimer clock;
    clock.start();
    while (!window.Executed && clock.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        // Without a window manager the window may never become active:
        // entering the page box is what generates the report.
        if (!window.Executed && clock.elapsed() > 500) window.NumEdit1->setFocus();
    }
    while (window.ppViewer1->generating()) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

int savePicture(TF_Preview& window, alvor::report::Report& report, const PreviewShowOptions& options) {
    window.ppViewer1->setReport(&report);
    window.resize(options.windowSize);
    window.show();
    waitForGeneration(window);
    if (!options.zoomItem.isEmpty()) {
        window.AdrockComboBox1->setCurrentText(options.zoomItem);
        window.AdrockComboBox1Change(window.AdrockComboBox1);
    }
    window.ppViewer1->gotoPage(options.page);
    QApplication::processEvents();
    const bool saved = window.grab().toImage().save(options.screenshotPath, "PNG");
    window.close();
    window.ppViewer1->setReport(nullptr);
    return saved ? 0 : 1;
}

}  // namespace

int showPreviewWindow(alvor::report::Report& report, const PreviewShowOptions& options) {
    report.deviceType = alvor::report::kDeviceScreen;
    TF_Preview window;
    if (!options.screenshotPath.isEmpty()) return savePicture(window, report, options);
    window.Execute(report);
    return 0;
}
