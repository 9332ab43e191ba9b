// The cancel dialog of a print: shows how many pages have gone to the printer
// and lets the user stop. Generation stops at the next page boundary, so
// what was sent is whole pages; the device then discards what it can.
#pragma once

#include <QString>
#include <memory>

#include "platform/report/device.h"

class QProgressDialog;
class QWidget;

namespace alvor::report {

// Forwards the pages to `target` while the dialog is shown.
class PrintProgressDevice : public Device {
public:
    PrintProgressDevice(Device& target, QString title, QWidget* parent = nullptr);
    ~PrintProgressDevice() override;

    void beginDocument(const DocumentInfo& info) override;
    void addPage(PagePtr page) override;
    void endDocument(int pageCount) override;
    void abortDocument(int pagesGenerated) override;
    bool cancelled() const override;
    bool resolvesPageCountLater() const override { return target_.resolvesPageCountLater(); }
    bool takesPage(int pageNumber) const override { return target_.takesPage(pageNumber); }

    QProgressDialog* dialog() const { return dialog_.get(); }

private:
    Device& target_;
    QString title_;
    QWidget* parent_;
    std::unique_ptr<QProgressDialog> dialog_;
    bool aborted_ = false;
};

}  // namespace alvor::report
