// The page viewer: keeps the generated pages, lays the current one out at the
// zoom in a scroll area and draws it with the page painter.
#include "platform/report/viewer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "platform/report/painter.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"

namespace alvor::report {

Viewer::Viewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);  // the keys belong to the window's page box
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(kScrollIncrement);
    horizontalScrollBar()->setSingleStep(kScrollIncrement);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

Viewer::~Viewer() { setReport(nullptr); }

void Viewer::setReport(Report* report) {
    if (report_ == report) return;
    if (report_ && report_->screenDevice() == this) report_->setScreenDevice(nullptr);
    report_ = report;
    if (report_) report_->setScreenDevice(this);
}

// ---- pages ---------------------------------------------------------------------

int Viewer::pageCount() const { return document_.pageCount(); }

int Viewer::absolutePageNo() const { return currentIndex_ + 1; }

const Page* Viewer::currentPage() const {
    if (currentIndex_ < 0 || currentIndex_ >= pageCount()) return nullptr;
    return document_.pages[size_t(currentIndex_)].get();
}

void Viewer::firstPage() { gotoPage(1); }
void Viewer::priorPage() { gotoPage(absolutePageNo() - 1); }
void Viewer::nextPage() { gotoPage(absolutePageNo() + 1); }
void Viewer::lastPage() { gotoPage(INT_MAX); }

void Viewer::gotoPage(int absolutePageNo) {
    pendingPageNo_ = generating_ && absolutePageNo > pageCount() ? absolutePageNo : 0;
    if (pageCount() == 0) return;
    showPageIndex(std::clamp(absolutePageNo, 1, pageCount()) - 1);
}

void Viewer::showPageIndex(int index) {
    const bool changed = index != currentIndex_;
    currentIndex_ = index;
    updateScrollBars();
    viewport()->update();
    updateStatus();
    if (changed) emit pageChanged();
}

// ---- the device side -------------------------------------------------------------

void Viewer::beginDocument(const DocumentInfo& info) {
    info_ = info;
    document_ = Document{};
    document_.pageSizeMm = info.pageSizeMm;
    cancelRequested_ = false;
    generating_ = true;
    pendingPageNo_ = 0;
    const bool hadPage = currentIndex_ >= 0;
    currentIndex_ = -1;
    updateScrollBars();
    viewport()->update();
    updateStatus();
    if (hadPage) emit pageChanged();
}

void Viewer::addPage(PagePtr page) {
    document_.pages.push_back(std::move(page));
    if (currentIndex_ < 0) {
        showPageIndex(0);
    } else if (pendingPageNo_ > 0 && pageCount() >= pendingPageNo_) {
        const int pageNo = pendingPageNo_;
        pendingPageNo_ = 0;
        showPageIndex(pageNo - 1);
    } else {
        updateStatus();
    }
}

void Viewer::endDocument(int) {
    generating_ = false;
    document_.complete = true;
    const int pending = pendingPageNo_;
    pendingPageNo_ = 0;
    if (pending > 0 && pageCount() > 0) showPageIndex(std::min(pending, pageCount()) - 1);
    else updateStatus();
    viewport()->update();  // "page N of M" placeholders now resolve
}

void Viewer::updateStatus() {
    QString status;
    if (generating_) status = QStringLiteral("Gerando página %1...").arg(pageCount() + 1);
    else if (document_.complete && pageCount() == 0) status = QStringLiteral("O relatório não tem páginas.");
    else if (pageCount() > 0) status = QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount());
    if (status == status_) return;
    status_ = status;
    emit statusChanged();
}

// ---- zoom and layout ---------------------------------------------------------------

void Viewer::setZoomSetting(ZoomSetting setting) {
    zoomSetting_ = setting;
    updateScrollBars();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percentage) {
    zoomPercentage_ = std::clamp(percentage, kMinZoomPercentage, kMaxZoomPercentage);
    setZoomSetting(ZoomSetting::Percentage);
}

QSizeF Viewer::shownPageSizeMm() const {
    if (const Page* page = currentPage()) return page->sizeMm;
    return document_.pageSizeMm;
}

double Viewer::pixelsPerMm() const {
    const QSizeF paper = shownPageSizeMm();
    const double realSize = logicalDpiX() / 25.4;
    if (zoomSetting_ == ZoomSetting::Percentage || paper.isEmpty()) return realSize * zoomPercentage_ / 100.0;
    const double widthFit = (viewport()->width() - 2 * kPageSpacing) / paper.width();
    const double heightFit = (viewport()->height() - 2 * kPageSpacing) / paper.height();
    const double fit = zoomSetting_ == ZoomSetting::PageWidth ? widthFit : std::min(widthFit, heightFit);
    return std::max(fit, 0.05);
}

QSize Viewer::pageSizePixels() const {
    const QSizeF paper = shownPageSizeMm();
    const double scale = pixelsPerMm();
    return QSize(qRound(paper.width() * scale), qRound(paper.height() * scale));
}

int Viewer::clientHeight() const { return viewport()->height(); }
int Viewer::clientWidth() const { return viewport()->width(); }
int Viewer::verticalRange() const { return verticalScrollBar()->maximum() + clientHeight(); }
int Viewer::horizontalRange() const { return horizontalScrollBar()->maximum() + clientWidth(); }

void Viewer::updateScrollBars() {
    const QSize page = currentPage() ? pageSizePixels() : QSize();
    const int contentWidth = page.isEmpty() ? 0 : page.width() + 2 * kPageSpacing;
    const int contentHeight = page.isEmpty() ? 0 : page.height() + 2 * kPageSpacing;
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    vertical->setPageStep(clientHeight());
    vertical->setRange(0, std::max(0, contentHeight - clientHeight()));
    horizontal->setPageStep(clientWidth());
    horizontal->setRange(0, std::max(0, contentWidth - clientWidth()));
}

void Viewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void Viewer::scrollContentsBy(int, int) { viewport()->update(); }

void Viewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const Page* page = currentPage();
    if (!page) return;
    const QSize size = pageSizePixels();
    // A page narrower than the client area is centred.
    const int left = size.width() + 2 * kPageSpacing < clientWidth() ? (clientWidth() - size.width()) / 2
                                                                     : kPageSpacing - horizontalScrollBar()->value();
    const QRect pageRect(QPoint(left, kPageSpacing - verticalScrollBar()->value()), size);
    painter.fillRect(pageRect.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(pageRect, palette().color(QPalette::Base));
    painter.translate(pageRect.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), size));
    PaintContext context;
    context.pageCount = document_.complete ? pageCount() : 0;
    paintPage(*page, painter, pixelsPerMm(), context);
}

// ---- printing ------------------------------------------------------------------------

bool Viewer::print() {
    if (!report_)
        throw ReportError(
            QStringLiteral("Não há relatório para imprimir: nenhum relatório está ligado a esta "
                           "visualização."));
    // The dialog offers the pages on screen and the one shown as the current page.
    PrintPages pages;
    if (document_.complete && !generating_) pages.count = pageCount();
    pages.current = absolutePageNo();
    return report_->printToPrinter(pages);
}

}  // namespace alvor::report
