// Generation of a banded report: walks the data pipeline, fires the
// BeforePrint events, places bands on pages (breaking pages where a band no
// longer fits above the page footer) and hands each finished page to the
// device before laying out the next one.
#include "platform/report/report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include "platform/data/query.h"
#include "platform/report/print_progress.h"

namespace alvor::report {

QSizeF PageSetup::pageSizeMm() const {
    return orientation == Orientation::Landscape ? paperSizeMm.transposed() : paperSizeMm;
}

QRectF PageSetup::printableRectMm() const {
    const QSizeF size = pageSizeMm();
    return QRectF(marginsMm.left(), marginsMm.top(), size.width() - marginsMm.left() - marginsMm.right(),
                  size.height() - marginsMm.top() - marginsMm.bottom());
}

bool QueryPipeline::first() { return query_.first() && !query_.eof(); }

bool QueryPipeline::next() { return query_.next() && !query_.eof(); }

QStringList QueryPipeline::fieldNames() const { return query_.fieldNames(); }

data::Variant QueryPipeline::value(int fieldIndex) const { return query_.field(fieldIndex).value(); }

Component* Band::find(const QString& name) const {
    for (const auto& component : components_)
        if (component->name().compare(name, Qt::CaseInsensitive) == 0) return component.get();
    return nullptr;
}

Group::Group(QString name, QString breakField) :
    name_(std::move(name)),
    breakField_(std::move(breakField)),
    header_(BandKind::GroupHeader, name_ + QStringLiteral("Header")),
    footer_(BandKind::GroupFooter, name_ + QStringLiteral("Footer")) {}

qsizetype RenderContext::fieldIndex(const QString& fieldName) const {
    if (indexedNames_ != fieldNames.constData() || indexedCount_ != fieldNames.size()) {
        indexes_.clear();
        indexedNames_ = fieldNames.constData();
        indexedCount_ = fieldNames.size();
    }
    const auto known = indexes_.constFind(fieldName.constData());
    if (known != indexes_.constEnd() && fieldNames[*known] == fieldName) return *known;
    qsizetype index = fieldNames.indexOf(fieldName);
    if (index >= 0) indexes_.insert(fieldName.constData(), index);
    for (qsizetype i = 0; index < 0 && i < fieldNames.size(); ++i)
        if (fieldNames[i].compare(fieldName, Qt::CaseInsensitive) == 0) index = i;
    return index;
}

data::Variant RenderContext::value(const QString& fieldName) const {
    const qsizetype index = fieldIndex(fieldName);
    if (index < 0) {
        if (fieldNames.isEmpty()) return data::Variant::null();
        throw ReportError(QStringLiteral("O relatório usa o campo \"%1\", que a consulta não retorna.").arg(fieldName));
    }
    if (!row) return data::Variant::null();
    return (*row)[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------

namespace {

// Thrown out of a generation pass when the device asks to stop.
struct GenerationCancelled {};

std::vector<Band*> allBands(Report& report) {
    std::vector<Band*> bands{&report.header(), &report.detail(), &report.summary(), &report.footer()};
    for (const auto& group : report.groups()) {
        bands.push_back(&group->header());
        bands.push_back(&group->footer());
    }
    return bands;
}

std::vector<DBCalc*> calcsOf(Report& report) {
    std::vector<DBCalc*> calcs;
    for (Band* band : allBands(report))
        for (const auto& component : band->components())
            if (auto* calc = dynamic_cast<DBCalc*>(component.get())) calcs.push_back(calc);
    return calcs;
}

// The value a group compares to decide that it breaks; Null differs from
// every text (even the empty one, which the ERP database never returns).
QString groupKey(const data::Variant& value) {
    return value.isNullOrEmpty() ? QStringLiteral("\x01null") : value.toString();
}

}  // namespace

// The file the print dialog offers for "print to file", without choosing
// that output: the dialog keeps the system's default printer selected.
static void proposeOutputFile(QPrintDialog& dialog, const QString& fileName) {
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) edit->setText(fileName);
}

// One generation pass over the report. With no device it only counts pages.
class Renderer {
public:
    // With a device, `info` is what the device's document begins with.
    Renderer(Report& report, Device* device, int knownPageCount, DocumentInfo info = {}) :
        report_(report), device_(device), info_(std::move(info)), calcs_(calcsOf(report)) {
        context_.pageCount = knownPageCount;
        context_.printDateTime = report.printDateTime_;
        context_.bandWidth = report.page.printableRectMm().width();
    }

    int run() {
        try {
            generate();
        } catch (const GenerationCancelled&) {
        }
        return pageNumber_;
    }

private:
    void generate() {
        for (DBCalc* calc : calcs_) calc->reset();
        DataPipeline* pipeline = report_.pipeline_;
        if (pipeline) context_.fieldNames = pipeline->fieldNames();
        const bool hasRows = pipeline && pipeline->first();
        if (hasRows) {
            // The first page header already shows the first row's values.
            row_ = readRow(*pipeline);
            context_.row = &row_;
        } else if (pipeline) {
            row_ = pipeline->valuesWithoutRows();
            if (!row_.empty()) context_.row = &row_;
        }
        if (device_) {
            if (report_.describeDocument) report_.describeDocument(info_, context_);
            device_->beginDocument(info_);
        }
        startPage();
        if (hasRows) printRows(*pipeline);
        place(report_.summary());
        finishPage();
    }

    // Prints the rows from the current one (already read into row_) to the end.
    void printRows(DataPipeline& pipeline) {
        const auto& groups = report_.groups();
        std::vector<QString> keys = groupKeys(row_);
        size_t firstBreak = 0;  // groups from here inwards start with this row
        for (;;) {
            context_.row = &row_;
            for (size_t level = firstBreak; level < groups.size(); ++level) startGroup(level);
            for (DBCalc* calc : calcs_) calc->accumulate(context_.value(calc->dataField()));
            place(report_.detail());

            const bool more = pipeline.next();
            std::vector<data::Variant> nextRow;
            std::vector<QString> nextKeys;
            if (more) {
                nextRow = readRow(pipeline);
                nextKeys = groupKeys(nextRow);
            }
            firstBreak = more ? firstDifference(keys, nextKeys) : 0;
            if (!more) keepLastFootersWithSummary();
            // Footers print with the last row of their group current.
            for (size_t level = groups.size(); level-- > firstBreak;) {
                place(groups[level]->footer());
                openGroups_ = level;
            }
            if (!more) return;  // the last row stays current for the summary and page footer
            row_ = std::move(nextRow);
            keys = std::move(nextKeys);
        }
    }

    void startGroup(size_t level) {
        Group& group = *report_.groups()[level];
        for (DBCalc* calc : calcs_)
            if (calc->resetGroup() == &group) calc->reset();
        openGroups_ = level;
        // A header goes to the next page together with the group's first line.
        if (pageHasBody_ && (group.newPage || !fits(visibleHeight(group.header()) + visibleHeight(report_.detail()))))
            breakPage();
        // The entry points at the group's first band, wherever it lands.
        if (!group.outlineCaption.isEmpty())
            pendingOutline_ = group.outlineCaption + u' ' + context_.value(group.breakField()).toString();
        place(group.header());
        openGroups_ = level + 1;
    }

    // The summary does not go to a page of its own while the last footers
    // can go along with it.
    void keepLastFootersWithSummary() {
        double height = visibleHeight(report_.summary());
        for (const auto& group : report_.groups()) height += visibleHeight(group->footer());
        if (pageHasBody_ && !fits(height)) breakPage();
    }

    std::vector<data::Variant> readRow(DataPipeline& pipeline) const {
        std::vector<data::Variant> row;
        row.reserve(static_cast<size_t>(context_.fieldNames.size()));
        for (int index = 0; index < context_.fieldNames.size(); ++index) row.push_back(pipeline.value(index));
        return row;
    }

    std::vector<QString> groupKeys(const std::vector<data::Variant>& row) {
        std::vector<QString> keys;
        const std::vector<data::Variant>* saved = context_.row;
        context_.row = &row;
        for (const auto& group : report_.groups()) keys.push_back(groupKey(context_.value(group->breakField())));
        context_.row = saved;
        return keys;
    }

    static size_t firstDifference(const std::vector<QString>& a, const std::vector<QString>& b) {
        size_t level = 0;
        while (level < a.size() && a[level] == b[level]) ++level;
        return level;
    }

    double bandHeight(const Band& band) const {
        double height = band.height();
        for (const auto& component : band.components())
            if (component->visible())
                height = std::max(height, component->bounds().top() + component->requiredHeight(context_));
        return height;
    }

    double visibleHeight(const Band& band) const { return band.visible() ? bandHeight(band) : 0; }

    bool fits(double height) const { return y_ + height <= bodyBottom() + 1e-6; }

    // Fires the band's BeforePrint, then places it below the previous band,
    // on a new page when it does not fit above the page footer.
    void place(Band& band) {
        if (band.beforePrint) band.beforePrint();
        if (!band.visible()) return;
        const double height = bandHeight(band);
        if (!fits(height) && pageHasBody_) breakPage();
        put(band, height);
    }

    void put(const Band& band, double height) {
        if (!pendingOutline_.isEmpty()) {
            page_->outline.push_back({std::move(pendingOutline_), y_});
            pendingOutline_.clear();
        }
        draw(band, y_, height);
        y_ += height;
        pageHasBody_ = true;
    }

    // A new page; the groups still open that ask for it repeat their headers
    // there, so the lines that follow are not left without them.
    void breakPage() {
        finishPage();
        startPage();
        for (size_t level = 0; level < openGroups_; ++level) {
            Band& header = report_.groups()[level]->header();
            if (!report_.groups()[level]->reprintHeaderOnNewPage) continue;
            if (header.beforePrint) header.beforePrint();
            if (header.visible()) put(header, bandHeight(header));
        }
    }

    void draw(const Band& band, double top, double height) {
        const QPointF origin(report_.page.marginsMm.left(), top);
        for (const auto& component : band.components())
            if (component->visible()) component->render(context_, origin, height, page_->items);
    }

    double bodyBottom() const {
        const Band& footer = report_.footer_;
        return report_.page.printableRectMm().bottom() - (footer.visible() ? footer.height() : 0);
    }

    void startPage() {
        page_ = std::make_shared<Page>();
        page_->sizeMm = report_.page.pageSizeMm();
        page_->number = ++pageNumber_;
        context_.pageNumber = pageNumber_;
        y_ = report_.page.printableRectMm().top();
        pageHasBody_ = false;
        Band& header = report_.header_;
        if (header.beforePrint) header.beforePrint();
        if (header.visible()) {
            const double height = bandHeight(header);
            draw(header, y_, height);
            y_ += height;
        }
    }

    void finishPage() {
        Band& footer = report_.footer_;
        if (footer.beforePrint) footer.beforePrint();
        if (footer.visible()) draw(footer, report_.page.printableRectMm().bottom() - footer.height(), footer.height());
        if (device_) device_->addPage(std::move(page_));
        page_.reset();
        // Let the viewer show what it has and the user act while we go on.
        QCoreApplication::processEvents();
        if (device_ && device_->cancelled()) throw GenerationCancelled{};
    }

    Report& report_;
    Device* device_;
    DocumentInfo info_;
    QString pendingOutline_;  // the outline entry of a group whose first band is not yet placed
    std::vector<DBCalc*> calcs_;
    RenderContext context_;
    std::shared_ptr<Page> page_;
    std::vector<data::Variant> row_;  // the current row, kept past the last one
    int pageNumber_ = 0;
    double y_ = 0;
    bool pageHasBody_ = false;
    size_t openGroups_ = 0;  // groups, outermost first, whose header printed and footer not yet
};

// ---------------------------------------------------------------------------

Report::Report(QString name) : name_(std::move(name)) {
    printDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, dialogPages_.current > 0);
        if (dialogPages_.count > 0) {
            dialog.setMinMax(1, dialogPages_.count);
            dialog.setFromTo(1, dialogPages_.count);
        }
        dialog.setWindowTitle(QStringLiteral("Imprimir"));
        proposeOutputFile(dialog, printToFileTarget());
        return dialog.exec() == QDialog::Accepted;
    };
}

QString Report::printToFileTarget() const {
    if (!textFileName.isEmpty() && QFileInfo(textFileName).absoluteDir().exists())
        return QFileInfo(textFileName).absoluteFilePath();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Report.pdf"));
}

Report::~Report() = default;

Group& Report::addGroup(QString name, QString breakField) {
    groups_.push_back(std::make_unique<Group>(std::move(name), std::move(breakField)));
    return *groups_.back();
}

Component* Report::find(const QString& name) const {
    for (Band* band : allBands(const_cast<Report&>(*this)))
        if (Component* component = band->find(name)) return component;
    return nullptr;
}

bool Report::usesPageCount() const {
    for (Band* band : allBands(const_cast<Report&>(*this)))
        for (const auto& component : band->components())
            if (component->usesPageCount()) return true;
    return false;
}

// Marks the report as being generated while it lives; a second generation
// at the same time is refused.
class Report::Generation {
public:
    explicit Generation(Report& report) : flag_(report.generating_) {
        if (flag_)
            throw ReportError(QStringLiteral("O relatório \"%1\" ainda está sendo gerado. Aguarde o fim da "
                                             "geração e tente novamente.")
                                  .arg(report.name_));
        flag_ = true;
    }
    ~Generation() { flag_ = false; }
    Generation(const Generation&) = delete;
    Generation& operator=(const Generation&) = delete;

private:
    bool& flag_;
};

int Report::countPages() {
    Generation generation(*this);
    printDateTime_ = clock();
    if (beforePrint) beforePrint();
    return Renderer(*this, nullptr, 0).run();
}

void Report::printTo(Device& device) {
    Generation generation(*this);
    printDateTime_ = clock();
    if (beforePrint) beforePrint();
    int knownPageCount = 0;
    if (usesPageCount() && !device.resolvesPageCountLater()) knownPageCount = Renderer(*this, nullptr, 0).run();

    DocumentInfo info;
    info.pageSizeMm = page.pageSizeMm();
    info.landscape = page.orientation == Orientation::Landscape;
    info.title = documentTitle();
    info.created = printDateTime_;
    // The device's document begins once the first row is read.
    pageCount_ = Renderer(*this, &device, knownPageCount, std::move(info)).run();
    if (device.cancelled()) device.abortDocument(pageCount_);
    else device.endDocument(pageCount_);
}

void Report::printToPdf(const QString& fileName) {
    PdfFileDevice device(fileName);
    printTo(device);
}

bool Report::printToPrinter(PrintPages pages) {
    // Without a name the printer is the system's default one.
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName.isEmpty()) printer.setPrinterName(printerName);
    printer.setDocName(documentTitle().isEmpty() ? QStringLiteral("Report") : documentTitle());
    if (showPrintDialog) {
        if (!printDialog) return false;
        // The dialog's page range accepts the report's pages.
        if (pages.count <= 0) pages.count = countPages();
        dialogPages_ = pages;
        struct Reset {
            PrintPages& pages;
            ~Reset() { pages = {}; }
        } reset{dialogPages_};
        if (!printDialog(printer)) return false;
    }
    PrinterDevice printerDevice(printer, PageSelection::chosenOn(printer, pages.current));
    if (!showCancelDialog || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        printTo(printerDevice);
        return true;
    }
    PrintProgressDevice device(printerDevice, documentTitle());
    printTo(device);
    return !device.cancelled();
}

void Report::printToDevices() {
    if (deviceType.compare(kDeviceScreen, Qt::CaseInsensitive) == 0) {
        if (!screenDevice_)
            throw ReportError(QStringLiteral("O relatório \"%1\" deve ser mostrado na tela, mas nenhuma janela de "
                                             "visualização está ligada a ele.")
                                  .arg(name_));
        printTo(*screenDevice_);
    } else if (deviceType.compare(kDevicePrinter, Qt::CaseInsensitive) == 0) {
        printToPrinter();
    } else if (deviceType.compare(kDevicePdfFile, Qt::CaseInsensitive) == 0) {
        printToPdf(textFileName);
    } else {
        throw ReportError(QStringLiteral("Tipo de dispositivo \"%1\" desconhecido. Use \"Screen\", \"Printer\" ou "
                                         "\"PDFFile\".")
                              .arg(deviceType));
    }
}

void Report::print() { printToDevices(); }

}  // namespace alvor::report
