// The devices the report engine generates into: an in-memory document (the
// viewer's store) and a printer. The PDF file device is in pdf_file_device.cpp.
#include "platform/report/device.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include "platform/report/painter.h"
#include "platform/report/report_error.h"

namespace alvor::report {

namespace {

QPageLayout pageLayoutFor(const DocumentInfo& info) {
    // The paper is given in portrait terms; the page model is already oriented.
    QSizeF portrait = info.pageSizeMm;
    if (info.landscape) portrait.transpose();
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       info.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Draws successive pages on a paged device, starting a new sheet between pages.
class PagePainter {
public:
    bool begin(QPagedPaintDevice& device) { return painter_.begin(&device); }
    void draw(QPagedPaintDevice& device, const Page& page, double resolutionDpi) {
        if (pagesDrawn_++ > 0) device.newPage();
        paintPage(page, painter_, resolutionDpi / 25.4);
    }
    void end() {
        if (painter_.isActive()) painter_.end();
    }
    int pagesDrawn() const { return pagesDrawn_; }

private:
    QPainter painter_;
    int pagesDrawn_ = 0;
};

}  // namespace

void DocumentDevice::beginDocument(const DocumentInfo& info) {
    info_ = info;
    document_ = Document{};
    document_.pageSizeMm = info.pageSizeMm;
}

void DocumentDevice::addPage(PagePtr page) { document_.pages.push_back(std::move(page)); }

void DocumentDevice::endDocument(int) { document_.complete = true; }

struct PrinterDevice::State {
    QPrinter* printer = nullptr;
    PagePainter pages;
};

PrinterDevice::PrinterDevice(QPrinter& printer) : state_(std::make_unique<State>()) { state_->printer = &printer; }

PrinterDevice::~PrinterDevice() { state_->pages.end(); }

void PrinterDevice::beginDocument(const DocumentInfo& info) {
    QPrinter& printer = *state_->printer;
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(info));
    if (!info.title.isEmpty()) printer.setDocName(info.title);
    if (!state_->pages.begin(printer))
        throw ReportError(
            QStringLiteral("Não foi possível iniciar a impressão em \"%1\". Verifique a impressora "
                           "e tente novamente.")
                .arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
}

void PrinterDevice::addPage(PagePtr page) {
    state_->pages.draw(*state_->printer, *page, state_->printer->resolution());
}

void PrinterDevice::endDocument(int) { state_->pages.end(); }

// A printer gets nothing when it can drop the job, else the whole pages
// already sent; a print to a file leaves no file.
void PrinterDevice::abortDocument(int) {
    QPrinter& printer = *state_->printer;
    const QString file = printer.outputFileName();
    if (file.isEmpty()) printer.abort();
    state_->pages.end();
    if (!file.isEmpty()) QFile::remove(file);
}

}  // namespace alvor::report
