// Report: a banded report over a data pipeline. Page setup in millimetres;
// a page header and footer on every page; groups that break on a field, each
// with a header and a footer (a footer for every group, even of one line);
// the detail band once per row; the summary once at the end. BeforePrint
// events fire on the report before generation and on each band before each
// print of it. Generation hands pages to the devices one by one.
#pragma once

#include <QDateTime>
#include <QMarginsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/data/variant.h"
#include "platform/report/components.h"
#include "platform/report/device.h"
#include "platform/report/report_error.h"

class QPrinter;

namespace alvor::data {
class Query;
}

namespace alvor::report {

class RenderContext;

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    QString paperName = QStringLiteral("A4");
    QSizeF paperSizeMm{210.0, 297.0};  // portrait: width, height
    Orientation orientation = Orientation::Portrait;
    QMarginsF marginsMm{6.35, 6.35, 6.35, 6.35};

    QSizeF pageSizeMm() const;       // in the orientation
    QRectF printableRectMm() const;  // inside the margins
};

// Where a report reads its rows. The report moves it from the first row to
// the end, reading the fields of each row.
class DataPipeline {
public:
    virtual ~DataPipeline() = default;
    virtual bool first() = 0;  // false when there are no rows
    virtual bool next() = 0;   // false past the last row
    virtual QStringList fieldNames() const = 0;
    virtual data::Variant value(int fieldIndex) const = 0;  // of the current row
    // What the page header, footer and summary read when there are no rows,
    // by field index (say, the values the run was asked for); empty: Null.
    virtual std::vector<data::Variant> valuesWithoutRows() const { return {}; }
};

// The pipeline over an open query (the layouts' data pipelines).
class QueryPipeline : public DataPipeline {
public:
    explicit QueryPipeline(data::Query& query) : query_(query) {}
    bool first() override;
    bool next() override;
    QStringList fieldNames() const override;
    data::Variant value(int fieldIndex) const override;

private:
    data::Query& query_;
};

enum class BandKind { PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

class Band {
public:
    Band(BandKind kind, QString name, double heightMm = 0) : kind_(kind), name_(std::move(name)), height_(heightMm) {}
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    double height() const { return height_; }
    void setHeight(double heightMm) { height_ = heightMm; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    std::function<void()> beforePrint;

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        components_.push_back(std::move(component));
        return ref;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* find(const QString& name) const;

private:
    BandKind kind_;
    QString name_;
    double height_;
    bool visible_ = true;
    std::vector<std::unique_ptr<Component>> components_;
};

class Group {
public:
    Group(QString name, QString breakField);
    const QString& name() const { return name_; }
    const QString& breakField() const { return breakField_; }
    Band& header() { return header_; }
    Band& footer() { return footer_; }
    const Band& header() const { return header_; }
    const Band& footer() const { return footer_; }
    bool newPage = false;  // start each group on a new page
    // Print the header again at the top of each page the group continues on.
    bool reprintHeaderOnNewPage = false;
    // Not empty: each group gets an entry in the document's outline, this
    // caption and the break field's value ("Romaneio 12"), pointing at the
    // place where the group starts.
    QString outlineCaption;

private:
    QString name_;
    QString breakField_;
    Band header_;
    Band footer_;
};

// What a print dialog offers: the pages of the report (0: counted by a
// generation pass before the dialog opens) and the page the user is looking
// at, offered as "current page" (0: not offered).
struct PrintPages {
    int count = 0;
    int current = 0;
};

class Report {
public:
    explicit Report(QString name = {});
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return name_; }
    // The report's title: the document title of what it prints (a PDF's
    // title, a print job's name). Empty: the report's name.
    QString title;
    QString documentTitle() const { return title.isEmpty() ? name_ : title; }
    PageSetup page;

    // "Screen", "Printer" or "PDFFile".
    QString deviceType = kDeviceScreen;
    // The file a "PDFFile" report writes, and the default target offered by
    // the print dialog when printing to a file.
    QString textFileName;
    bool showPrintDialog = true;
    // While printing, a dialog shows the pages sent and lets the user cancel.
    bool showCancelDialog = true;
    QString printerName;  // empty: the default printer

    std::function<void()> beforePrint;
    // Fills in the document's author and subject from the first row (or the
    // values the pipeline gives without rows) before the first page.
    std::function<void(DocumentInfo&, const RenderContext&)> describeDocument;

    void setDataPipeline(DataPipeline* pipeline) { pipeline_ = pipeline; }
    DataPipeline* dataPipeline() const { return pipeline_; }

    Band& header() { return header_; }
    Band& detail() { return detail_; }
    Band& summary() { return summary_; }
    Band& footer() { return footer_; }
    Group& addGroup(QString name, QString breakField);
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
    Component* find(const QString& name) const;  // in any band

    // The viewer that shows this report attaches itself here (nullptr to detach).
    void setScreenDevice(Device* device) { screenDevice_ = device; }
    Device* screenDevice() const { return screenDevice_; }

    // Generates into the device the device type names: the attached screen
    // device, a printer (print dialog first when showPrintDialog), or a PDF
    // written to textFileName. Throws ReportError.
    void printToDevices();
    // As printToDevices; the usual entry for "print this report".
    void print();
    // Sends the report to a printer whatever the device type (the viewer's
    // print button), with the print dialog when showPrintDialog; only the
    // pages and as many copies as chosen there. False when the user
    // cancelled the dialog or the print (a cancelled print to a file leaves
    // an earlier file as it was, and no new one).
    bool printToPrinter(PrintPages pages = {});
    // The pages the print dialog open now offers.
    const PrintPages& printDialogPages() const { return dialogPages_; }
    // The file the print dialog proposes for printing to a file: textFileName
    // when its folder exists, else Report.pdf in the documents folder (the
    // home folder when there is none).
    QString printToFileTarget() const;
    // Generates into one given device.
    void printTo(Device& device);
    // Writes a PDF file with embedded fonts.
    void printToPdf(const QString& fileName);

    int pageCount() const { return pageCount_; }  // of the last generation
    QDateTime printDateTime() const { return printDateTime_; }

    // Asks the user for printer settings; the default shows QPrintDialog.
    // Tests replace it. Returns false when cancelled.
    std::function<bool(QPrinter&)> printDialog;
    // The clock of "date and time of printing"; tests fix it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

private:
    friend class Renderer;
    bool usesPageCount() const;
    class Generation;
    int countPages();

    QString name_;
    DataPipeline* pipeline_ = nullptr;
    Device* screenDevice_ = nullptr;
    Band header_{BandKind::PageHeader, QStringLiteral("header")};
    Band detail_{BandKind::Detail, QStringLiteral("detail")};
    Band summary_{BandKind::Summary, QStringLiteral("summary")};
    Band footer_{BandKind::PageFooter, QStringLiteral("footer")};
    std::vector<std::unique_ptr<Group>> groups_;
    bool generating_ = false;
    int pageCount_ = 0;
    PrintPages dialogPages_;
    QDateTime printDateTime_;
};

// What components read while printing: the current row, page numbers and the
// time of printing.
class RenderContext {
public:
    QStringList fieldNames;
    const std::vector<data::Variant>* row = nullptr;  // null: no current row
    int pageNumber = 0;
    int pageCount = 0;  // 0: not yet known, printed as kPageCountPlaceholder
    QDateTime printDateTime;
    double bandWidth = 0;  // the printable width, mm

    // The field's value in the current row; Null when there is no row.
    // Throws ReportError naming the field when the pipeline has no such field.
    data::Variant value(const QString& fieldName) const;

private:
    qsizetype fieldIndex(const QString& fieldName) const;
    // Components ask for their field by the same string on every line: the
    // index found for a string's text is kept by its storage (and checked
    // against the name before use), for the field names it was found in.
    mutable QHash<const QChar*, qsizetype> indexes_;
    mutable const QString* indexedNames_ = nullptr;
    mutable qsizetype indexedCount_ = 0;
};

}  // namespace alvor::report
