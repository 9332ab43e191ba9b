// The devices the report engine generates into: an in-memory document (the
// viewer's store) and a printer. The PDF file device is in pdf_file_device.cpp.
#include "platform/report/device.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "platform/files/staged_file.h"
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

PageSelection PageSelection::chosenOn(const QPrinter& printer, int currentPage) {
    PageSelection selection;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        selection.pages = printer.pageRanges();
        if (selection.pages.isEmpty() && printer.fromPage() > 0)
            selection.pages.addRange(printer.fromPage(), std::max(printer.fromPage(), printer.toPage()));
        break;
    case QPrinter::CurrentPage:
        if (currentPage > 0) selection.pages.addPage(currentPage);
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    // A print queue makes collated copies of a job itself. A file gets its
    // copies written into it, and so does a job whose copies go page by page
    // (queues are not reliable at that).
    const bool queueMakesCopies =
        printer.outputFileName().isEmpty() && printer.supportsMultipleCopies() && printer.collateCopies();
    if (!queueMakesCopies) {
        selection.copies = std::max(1, printer.copyCount());
        selection.collate = printer.collateCopies();
    }
    return selection;
}

struct PrinterDevice::State {
    QPrinter* printer = nullptr;
    PageSelection selection;
    PagePainter pages;
    std::vector<PagePtr> kept;  // the selected pages, for the copies after the first
    QString target;             // the file printed to, empty for a printer
    std::unique_ptr<alvor::files::StagedFile> staged;

    void draw(const Page& page) { pages.draw(*printer, page, printer->resolution()); }
    // The printer names the file again (its name was the staged file's).
    void restoreTarget() {
        if (staged) printer->setOutputFileName(target);
    }
};

PrinterDevice::PrinterDevice(QPrinter& printer, PageSelection selection) : state_(std::make_unique<State>()) {
    state_->printer = &printer;
    state_->selection = std::move(selection);
}

PrinterDevice::~PrinterDevice() {
    state_->pages.end();
    state_->restoreTarget();
}

void PrinterDevice::beginDocument(const DocumentInfo& info) {
    QPrinter& printer = *state_->printer;
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(info));
    if (!info.title.isEmpty()) printer.setDocName(info.title);
    // The copies made here are the job's only copy.
    if (state_->selection.copies > 1) printer.setCopyCount(1);
    state_->target = printer.outputFileName();
    if (!state_->target.isEmpty()) {
        try {
            state_->staged = std::make_unique<alvor::files::StagedFile>(state_->target);
        } catch (const alvor::files::FileError& e) {
            throw ReportError(e.message());
        }
        printer.setOutputFileName(state_->staged->openableName());
    }
    if (!state_->pages.begin(printer))
        throw ReportError(
            QStringLiteral("Não foi possível iniciar a impressão em \"%1\". Verifique a impressora "
                           "e tente novamente.")
                .arg(state_->target.isEmpty() ? printer.printerName() : state_->target));
}

bool PrinterDevice::takesPage(int pageNumber) const { return state_->selection.contains(pageNumber); }

void PrinterDevice::addPage(PagePtr page) {
    State& state = *state_;
    if (!state.selection.contains(page->number)) return;
    const int copies = state.selection.copies;
    if (copies > 1 && state.selection.collate) state.kept.push_back(page);
    for (int copy = 0; copy < (state.selection.collate ? 1 : copies); ++copy) state.draw(*page);
}

void PrinterDevice::endDocument(int) {
    State& state = *state_;
    for (int copy = 1; copy < state.selection.copies && state.selection.collate; ++copy)
        for (const PagePtr& page : state.kept) state.draw(*page);
    state.kept.clear();
    state.pages.end();
    if (!state.staged) return;
    try {
        state.staged->commit();
    } catch (const alvor::files::FileError& e) {
        throw ReportError(e.message() + QStringLiteral(" Verifique o espaço livre em disco."));
    }
}

// A printer gets nothing when it can drop the job, else the whole pages
// already sent; a print to a file leaves the file as it was before.
void PrinterDevice::abortDocument(int) {
    State& state = *state_;
    if (state.target.isEmpty()) state.printer->abort();
    state.kept.clear();
    state.pages.end();
    if (state.staged) state.staged->discard();
}

}  // namespace alvor::report
