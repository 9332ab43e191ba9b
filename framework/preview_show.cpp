// Preview window outside a report dialog.
#include "preview_show.h"

#include "U_Preview.h"
#include "platform/report/report.h"

void showPreviewWindow(alvor::report::Report& report) {
    report.deviceType = alvor::report::kDeviceScreen;
    TF_Preview janela;
    janela.Execute(report);
}
