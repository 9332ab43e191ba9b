// The page viewer: keeps the generated pages, lays the current one out at the
// zoom in a scroll area and draws it with the page painter.
#include "platform/report/viewer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "platform/report/painter.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"

namespace alvor::report {

// Both scroll bars step by kScrollIncrement. The vertical bar stays on even when the page fits,
// and the horizontal one appears only when the page is wider than the viewport; the dark viewport
// fill is the backdrop around the page drawn in paintEvent.
Viewer::Viewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);  // the keys belong to the window's page box
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(kScrollIncrement);
    horizontalScrollBar()->setSingleStep(kScrollIncrement);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

// Detaching here clears the report's screen device, so the report keeps no pointer to this viewer
// once it is gone.
Viewer::~Viewer() { setReport(nullptr); }

void Viewer::setReport(Report* report) {
    if (report_ == report) return;
    // The old report's screen device is cleared only while it still points at this viewer, so a
    // viewer attached to that report since then stays attached.
    if (report_ && report_->screenDevice() == this) report_->setScreenDevice(nullptr);
    report_ = report;
    if (report_) report_->setScreenDevice(this);
}

// ---- pages ---------------------------------------------------------------------

int Viewer::pageCount() const { return pages_.count(); }

// One-based; currentIndex_ is -1 while no page is shown, which gives 0, the value PrintPages reads
// as "current page not offered".
int Viewer::absolutePageNo() const { return currentIndex_ + 1; }

// Returns nullptr when no page is shown; fetching a stored page can throw ReportError, which
// paintEvent catches.
PagePtr Viewer::currentPage() const {
    if (currentIndex_ < 0 || currentIndex_ >= pageCount()) return nullptr;
    return pages_.page(currentIndex_);
}

void Viewer::firstPage() { gotoPage(1); }
void Viewer::priorPage() { gotoPage(absolutePageNo() - 1); }
void Viewer::nextPage() { gotoPage(absolutePageNo() + 1); }
// INT_MAX is clamped to the last stored page. During generation it also stays pending, so
// endDocument moves the view to the final last page.
void Viewer::lastPage() { gotoPage(INT_MAX); }

void Viewer::gotoPage(int absolutePageNo) {
    // During generation a page beyond those stored is remembered. For example, gotoPage(5) with 3
    // pages shows page 3 now and page 5 when addPage stores it. Any other call clears the request.
    pendingPageNo_ = generating_ && absolutePageNo > pageCount() ? absolutePageNo : 0;
    // With no pages yet, only the pending request is kept.
    if (pageCount() == 0) return;
    showPageIndex(std::clamp(absolutePageNo, 1, pageCount()) - 1);
}

// The scroll ranges are recomputed because pages may differ in size. pageChanged fires only on a
// real change, but the status is always refreshed.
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
    // A new generation drops the stored pages, the find hit and message, and any pending page. It
    // also returns to "no page" (-1), so the first addPage shows page 1.
    info_ = info;
    document_ = Document{};
    document_.pageSizeMm = info.pageSizeMm;
    pages_.clear();
    cancelRequested_ = false;
    generating_ = true;
    hit_ = {};
    findMessage_.clear();
    pendingPageNo_ = 0;
    const bool hadPage = currentIndex_ >= 0;
    currentIndex_ = -1;
    updateScrollBars();
    viewport()->update();
    updateStatus();
    if (hadPage) emit pageChanged();
}

void Viewer::addPage(PagePtr page) {
    // Kept encoded: the page's objects go once it is stored.
    pages_.append(*page);
    page.reset();
    // The first page that arrives is shown at once; later pages only move the view when a pending
    // request has now been reached.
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
    // A request beyond the final count lands on the last page: pending 5 with 3 pages shows page
    // 3. INT_MAX from lastPage ends up here the same way.
    if (pending > 0 && pageCount() > 0) showPageIndex(std::min(pending, pageCount()) - 1);
    else updateStatus();
    viewport()->update();  // "page N of M" placeholders now resolve
}

void Viewer::updateStatus() {
    QString status;
    // The guard runs after whichever branch below sets the text. It appends the find message and
    // emits statusChanged only when the combined text differs from the last one.
    const auto withFind = qScopeGuard([&] {
        if (!findMessage_.isEmpty())
            status = status.isEmpty() ? findMessage_ : status + QStringLiteral(" — ") + findMessage_;
        if (status == status_) return;
        status_ = status;
        emit statusChanged();
    });
    // While generating, the status names the page being made, one past those stored.
    if (generating_) status = QStringLiteral("Gerando página %1...").arg(pageCount() + 1);
    else if (document_.complete && pageCount() == 0) status = QStringLiteral("O relatório não tem páginas.");
    else if (pageCount() > 0) status = QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount());
}

// ---- finding text ---------------------------------------------------------------------

bool Viewer::find(const QString& text, bool forward) {
    // Empty text or no pages clears any earlier hit and message, which removes the highlight.
    if (text.isEmpty() || pageCount() == 0) {
        clearFind();
        return false;
    }
    const int pages = pageCount();
    // Start just after (before) the current hit, else at the start (end) of the shown page.
    int pageIndex = hit_.pageIndex >= 0 && hit_.pageIndex < pages ? hit_.pageIndex : std::max(currentIndex_, 0);
    int item = hit_.pageIndex >= 0 && hit_.pageIndex < pages ? hit_.item : (forward ? -1 : INT_MAX);
    // While generating, the message notes how many pages were searched, since later pages may
    // still hold the text.
    const QString searched =
        generating_
            ? QStringLiteral(" (procurado nas %1 páginas já geradas; o relatório ainda está sendo gerado)").arg(pages)
            : QString();
    // Every page once, and the starting page a second time for the items before (after) the start.
    for (int visited = 0; visited <= pages; ++visited) {
        // Pages that holds() rules out are skipped without fetching their items. Search resumes on
        // the next page from its first (forward) or last (backward) item. With 3 pages and a hit
        // on page 2, a forward search visits pages 2, 3, 1 and then page 2 again from its first
        // item, so a single match is found again.
        if (!pages_.holds(pageIndex, text)) {
            pageIndex = forward ? (pageIndex + 1) % pages : (pageIndex + pages - 1) % pages;
            item = forward ? -1 : INT_MAX;
            continue;
        }
        const PagePtr page = pages_.page(pageIndex);
        const std::vector<Primitive>& items = page->items;
        const int count = static_cast<int>(items.size());
        // Forward starts after the current item (-1 gives 0). Backward starts before it, and
        // min(item, count) turns INT_MAX into the last item: with 10 items it starts at 9.
        int index = forward ? item + 1 : std::min(item, count) - 1;
        for (; index >= 0 && index < count; index += forward ? 1 : -1) {
            const auto* candidate = std::get_if<TextPrimitive>(&items[size_t(index)]);
            // Only text primitives match, ignoring case.
            if (!candidate || !candidate->text.contains(text, Qt::CaseInsensitive)) continue;
            hit_ = {pageIndex, index};
            findMessage_ =
                QStringLiteral("\"%1\" encontrado na página %2%3").arg(text).arg(pageIndex + 1).arg(searched);
            showPageIndex(pageIndex);
            scrollToHit();
            updateStatus();
            return true;
        }
        pageIndex = forward ? (pageIndex + 1) % pages : (pageIndex + pages - 1) % pages;
        item = forward ? -1 : INT_MAX;
    }
    // With no match the hit is cleared, so the highlight goes and the next search starts again
    // from the shown page.
    hit_ = {};
    findMessage_ = QStringLiteral("\"%1\" not found%2").arg(text, searched);
    viewport()->update();
    updateStatus();
    return false;
}

void Viewer::clearFind() {
    hit_ = {};
    findMessage_.clear();
    viewport()->update();
    updateStatus();
}

// A hit that no longer fits the stored pages, or points at an item that is not text, gives an
// empty box. scrollToHit and paintEvent then do nothing with it.
QRectF Viewer::hitBoxMm() const {
    if (hit_.pageIndex < 0 || hit_.pageIndex >= pageCount()) return {};
    const PagePtr page = pages_.page(hit_.pageIndex);
    const auto& items = page->items;
    if (hit_.item < 0 || hit_.item >= static_cast<int>(items.size())) return {};
    const auto* text = std::get_if<TextPrimitive>(&items[size_t(hit_.item)]);
    return text ? text->box : QRectF();
}

// Brings the hit into the view, a little below the top edge when it was out of it.
void Viewer::scrollToHit() {
    const QRectF box = hitBoxMm();
    if (box.isEmpty()) return;
    const double scale = pixelsPerMm();
    // Page content starts kPageSpacing below the top of the scroll range, as paintEvent draws it.
    const int top = kPageSpacing + qRound(box.top() * scale);
    const int bottom = kPageSpacing + qRound(box.bottom() * scale);
    QScrollBar* vertical = verticalScrollBar();
    if (top < vertical->value() || bottom > vertical->value() + clientHeight())
        vertical->setValue(top - clientHeight() / 4);
    // When a narrow page is centred the horizontal range is 0, so setValue leaves the bar at 0.
    const int left = kPageSpacing + qRound(box.left() * scale);
    const int right = kPageSpacing + qRound(box.right() * scale);
    QScrollBar* horizontal = horizontalScrollBar();
    if (left < horizontal->value() || right > horizontal->value() + clientWidth())
        horizontal->setValue(left - kPageSpacing);
}

// ---- zoom and layout ---------------------------------------------------------------

void Viewer::setZoomSetting(ZoomSetting setting) {
    // The scale, and with it the scroll ranges, depends on the setting, so both are redone.
    zoomSetting_ = setting;
    updateScrollBars();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percentage) {
    // Out-of-range percentages are clamped before switching to percentage mode.
    zoomPercentage_ = std::clamp(percentage, kMinZoomPercentage, kMaxZoomPercentage);
    setZoomSetting(ZoomSetting::Percentage);
}

const std::vector<int>& Viewer::zoomSteps() {
    static const std::vector<int> steps{25, 33, 50, 67, 75, 100, 125, 150, 175, 200, 250};
    return steps;
}

// Converts the scale in use back to a percentage of real size, so zooming steps from a fitted view
// too. For example, at 96 dpi real size is about 3.78 px/mm, and a fit of 5.67 px/mm reads as
// 150%.
int Viewer::shownPercentage() const { return qRound(pixelsPerMm() / (logicalDpiX() / 25.4) * 100); }

void Viewer::zoomIn() {
    const int shown = shownPercentage();
    const auto& steps = zoomSteps();
    // Picks the first step above the shown zoom; from 250% or more it goes to kMaxZoomPercentage.
    // The find hit is then scrolled back into view.
    const auto next = std::find_if(steps.begin(), steps.end(), [&](int step) { return step > shown; });
    setZoomPercentage(next == steps.end() ? kMaxZoomPercentage : *next);
    scrollToHit();
    emit zoomStepped();
}

void Viewer::zoomOut() {
    const int shown = shownPercentage();
    const auto& steps = zoomSteps();
    // Searching in reverse finds the largest step below the shown zoom; below 25% it goes to
    // kMinZoomPercentage.
    const auto next = std::find_if(steps.rbegin(), steps.rend(), [&](int step) { return step < shown; });
    setZoomPercentage(next == steps.rend() ? kMinZoomPercentage : *next);
    scrollToHit();
    emit zoomStepped();
}

void Viewer::wheelEvent(QWheelEvent* event) {
    // Without Ctrl the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A notch is 120; a touchpad sends smaller deltas, which add up to a step.
    wheelDelta_ += event->angleDelta().y();
    // Deltas of 60 and 60 make one zoomIn, and 240 makes two. Any remainder is kept for the next
    // event.
    while (wheelDelta_ >= 120) {
        wheelDelta_ -= 120;
        zoomIn();
    }
    while (wheelDelta_ <= -120) {
        wheelDelta_ += 120;
        zoomOut();
    }
    event->accept();
}

QSizeF Viewer::shownPageSizeMm() const {
    // Before the first page arrives, the size comes from the document info given to beginDocument.
    if (currentIndex_ >= 0 && currentIndex_ < pageCount()) return pages_.sizeMm(currentIndex_);
    return document_.pageSizeMm;
}

double Viewer::pixelsPerMm() const {
    const QSizeF paper = shownPageSizeMm();
    // Pixels per millimetre at 100%, from the logical DPI and 25.4 mm per inch.
    const double realSize = logicalDpiX() / 25.4;
    if (zoomSetting_ == ZoomSetting::Percentage || paper.isEmpty()) return realSize * zoomPercentage_ / 100.0;
    // Fitting leaves kPageSpacing on each side. A 210 mm page with 640 px left after the spacing
    // gives 640 / 210 ≈ 3.05 px/mm.
    const double widthFit = (viewport()->width() - 2 * kPageSpacing) / paper.width();
    const double heightFit = (viewport()->height() - 2 * kPageSpacing) / paper.height();
    const double fit = zoomSetting_ == ZoomSetting::PageWidth ? widthFit : std::min(widthFit, heightFit);
    // The floor keeps the scale positive when the viewport is smaller than the spacing.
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
    // With no page shown, both ranges collapse to 0.
    const QSize page = currentIndex_ >= 0 && currentIndex_ < pageCount() ? pageSizePixels() : QSize();
    const int contentWidth = page.isEmpty() ? 0 : page.width() + 2 * kPageSpacing;
    const int contentHeight = page.isEmpty() ? 0 : page.height() + 2 * kPageSpacing;
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    vertical->setPageStep(clientHeight());
    // The range is the content size less one viewport, never negative, and one page step scrolls a
    // viewport.
    vertical->setRange(0, std::max(0, contentHeight - clientHeight()));
    horizontal->setPageStep(clientWidth());
    horizontal->setRange(0, std::max(0, contentWidth - clientWidth()));
}

void Viewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes the fitted scale and the viewport, so the ranges are redone.
    updateScrollBars();
}

// Nothing is shifted; paintEvent redraws from the scroll bar values.
void Viewer::scrollContentsBy(int, int) { viewport()->update(); }

void Viewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (currentIndex_ < 0 || currentIndex_ >= pageCount()) return;
    PagePtr page;
    try {
        // A page that cannot be read shows its error message instead of the page.
        page = currentPage();
    } catch (const ReportError& error) {
        painter.drawText(viewport()->rect().adjusted(kPageSpacing, kPageSpacing, -kPageSpacing, -kPageSpacing),
                         Qt::AlignCenter | Qt::TextWordWrap, error.message());
        return;
    }
    const QSize size = pageSizePixels();
    // A page narrower than the client area is centred.
    const int left = size.width() + 2 * kPageSpacing < clientWidth() ? (clientWidth() - size.width()) / 2
                                                                     : kPageSpacing - horizontalScrollBar()->value();
    // The page's top sits kPageSpacing into the content, moved up by the vertical scroll.
    const QRect pageRect(QPoint(left, kPageSpacing - verticalScrollBar()->value()), size);
    painter.fillRect(pageRect.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(pageRect, palette().color(QPalette::Base));
    painter.translate(pageRect.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), size));
    PaintContext context;
    // A page count of 0 keeps "page N of M" placeholders unresolved until endDocument completes
    // the document.
    context.pageCount = document_.complete ? pageCount() : 0;
    paintPage(*page, painter, pixelsPerMm(), context);
    if (hit_.pageIndex == currentIndex_) {
        const QRectF box = hitBoxMm();
        const double scale = pixelsPerMm();
        // Clipping is turned off so the padded, translucent highlight can reach past the page
        // edge.
        painter.setClipping(false);
        painter.fillRect(QRectF(box.topLeft() * scale, box.size() * scale).adjusted(-2, -1, 2, 1),
                         QColor(255, 200, 0, 110));
    }
}

// ---- printing ------------------------------------------------------------------------

bool Viewer::print() {
    if (!report_)
        throw ReportError(
            QStringLiteral("Não há relatório para imprimir: nenhum relatório está ligado a esta "
                           "visualização."));
    // The dialog offers the pages on screen and the one shown as the current page.
    PrintPages pages;
    // The count is offered only for a finished generation. Otherwise 0 makes printToPrinter count
    // the pages itself before the dialog opens.
    if (document_.complete && !generating_) pages.count = pageCount();
    pages.current = absolutePageNo();
    return report_->printToPrinter(pages);
}

}  // namespace alvor::report
