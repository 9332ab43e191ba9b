// Devices: where a report's pages go as they are generated. The report hands
// each page over as soon as it is laid out, so a viewer can show page 1 while
// the rest is still being generated.
//
// The device type of a report is a text, as the layouts store it:
// "Screen" (the viewer attached to the report), "Printer" (a QPrinter) or
// "PDFFile" (a PDF written to the report's output file name).
#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QPageRanges>
#include <QSizeF>
#include <QString>
#include <memory>

#include "platform/report/page.h"

class QPrinter;

namespace alvor::report {

inline const QString kDeviceScreen = QStringLiteral("Screen");
inline const QString kDevicePrinter = QStringLiteral("Printer");
inline const QString kDevicePdfFile = QStringLiteral("PDFFile");

struct DocumentInfo {
    QSizeF pageSizeMm;  // in the report's orientation
    bool landscape = false;
    QString title;      // the report's name, used as the document title
    QString author;     // who printed it (the session's user); may be empty
    QString subject;    // what it is about (say, the company and the period); may be empty
    QDateTime created;  // the time of printing; invalid: when the file is written
};

class Device {
public:
    virtual ~Device() = default;

    virtual void beginDocument(const DocumentInfo& info) = 0;
    // Called once per page, in order, as soon as the page is laid out.
    virtual void addPage(PagePtr page) = 0;
    // `pageCount` is final here; pages added earlier may show the page count
    // placeholder, which a device that keeps pages resolves from now on.
    virtual void endDocument(int pageCount) = 0;
    // Generation stopped because the device was cancelled, after
    // `pagesGenerated` whole pages: a device that writes a file removes it.
    virtual void abortDocument(int pagesGenerated) { endDocument(pagesGenerated); }
    // Generation stops at the next page boundary when this turns true.
    virtual bool cancelled() const { return false; }
    // False for a page the device is handed but leaves out (a print of
    // some pages only).
    virtual bool takesPage(int pageNumber) const {
        (void)pageNumber;
        return true;
    }
    // True when the device can show "page N of M" before M is known (the
    // viewer repaints when the document ends). Otherwise the report runs a
    // counting pass first, so every page already carries its total.
    virtual bool resolvesPageCountLater() const { return false; }
};

// Keeps every page in memory (the viewer's store, and tests).
class DocumentDevice : public Device {
public:
    void beginDocument(const DocumentInfo& info) override;
    void addPage(PagePtr page) override;
    void endDocument(int pageCount) override;
    bool resolvesPageCountLater() const override { return true; }

    const Document& document() const { return document_; }
    const DocumentInfo& info() const { return info_; }

private:
    DocumentInfo info_;
    Document document_;
};

// The pages of a document a print sends, and how many times.
struct PageSelection {
    QPageRanges pages;  // empty: every page
    // Copies this device makes itself: 1 when the printer makes them.
    int copies = 1;
    bool collate = true;  // whole documents one after the other, else each page N times

    bool contains(int pageNumber) const { return pages.isEmpty() || pages.contains(pageNumber); }
    // What the user chose in the print dialog on `printer`; `currentPage` is
    // the page "current page" stands for (0: none).
    static PageSelection chosenOn(const QPrinter& printer, int currentPage);
};

// Sends pages to a QPrinter (a real printer, or a PDF when the printer's
// output file name is set). The printer's page layout is set from the report.
// Only the selected pages go, as many times as the selection asks. A file is
// written beside its name and takes it only when the document is complete
// (platform/files): a cancelled or failed print leaves an earlier file as it
// was.
class PrinterDevice : public Device {
public:
    explicit PrinterDevice(QPrinter& printer, PageSelection selection = {});
    ~PrinterDevice() override;
    void beginDocument(const DocumentInfo& info) override;
    void addPage(PagePtr page) override;
    void endDocument(int pageCount) override;
    void abortDocument(int pagesGenerated) override;
    bool takesPage(int pageNumber) const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Writes a PDF file with embedded font subsets (see pdf_writer.h) in one
// pass: finished pages are compressed and written on a second thread while
// the next ones are laid out. The file appears only when the document is
// complete: until then it is staged beside it (platform/files), and a
// cancelled or failed generation removes it. Throws ReportError when the file
// cannot be written.
class PdfFileDevice : public Device {
public:
    explicit PdfFileDevice(QString fileName);
    // Writes into `out` (a file staged with other outputs of a run); its
    // owner checks and publishes it.
    explicit PdfFileDevice(QIODevice& out);
    ~PdfFileDevice() override;
    void beginDocument(const DocumentInfo& info) override;
    void addPage(PagePtr page) override;
    void endDocument(int pageCount) override;
    bool resolvesPageCountLater() const override { return true; }
    bool cancelled() const override;
    // Stops generation at the next page; no file is written.
    void cancel();
    // Generation was cancelled: no file is written.
    void abortDocument(int pagesGenerated) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace alvor::report
