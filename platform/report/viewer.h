// The page viewer: the screen device of a report. It receives the pages while
// the report is being generated and shows the first one as soon as it exists
// (generation lets the event loop run between pages, so the viewer stays
// usable meanwhile). It pages, zooms (whole page, page width, or a percentage
// of the real size, in steps by Ctrl and the mouse wheel), scrolls, finds
// text across the pages generated so far, and prints the report it shows.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QString>
#include <vector>

#include "platform/report/device.h"
#include "platform/report/page.h"
#include "platform/report/page_store.h"

namespace alvor::report {

class Report;

class Viewer : public QAbstractScrollArea, public Device {
    Q_OBJECT

public:
    enum class ZoomSetting { WholePage, PageWidth, Percentage };

    static constexpr int kMinZoomPercentage = 25;
    static constexpr int kMaxZoomPercentage = 250;
    static constexpr int kPageSpacing = 30;      // pixels around the page
    static constexpr int kScrollIncrement = 20;  // pixels per scroll step

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // Makes this viewer the report's screen device (nullptr detaches). The
    // report must outlive the attachment.
    void setReport(Report* report);
    Report* report() const { return report_; }

    // Paging. Page numbers are 1-based and absolute; a number below 1 shows
    // the first page, one beyond the pages generated so far shows the last
    // one (while generation runs, the viewer moves on to the asked page when
    // it arrives).
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int absolutePageNo);
    int absolutePageNo() const;  // 0 while no page exists
    int pageCount() const;       // pages generated so far
    bool generating() const { return generating_; }

    // "Página 3 de 12", "Gerando página 5...", or empty before any report.
    QString status() const { return status_; }

    ZoomSetting zoomSetting() const { return zoomSetting_; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return zoomPercentage_; }
    // Switches to percentage mode; the percentage is kept within 25..250.
    void setZoomPercentage(int percentage);
    // Device pixels per millimetre of paper the current zoom draws with.
    double pixelsPerMm() const;
    // The percentage of the real size the current zoom draws at (also in the
    // whole page and page width settings).
    int shownPercentage() const;
    // One step up or down the zoom steps (25% ... 250%) from what is shown;
    // emits zoomStepped.
    void zoomIn();
    void zoomOut();
    static const std::vector<int>& zoomSteps();

    // Finds `text` (case ignored) in the texts of the pages generated so far,
    // after the current hit (before it, backwards), or from the shown page
    // when there is none; past the last page it goes on from the first one.
    // The hit's page is shown, scrolled to the hit, which is highlighted.
    // False when no page holds it. The status line says what was found and,
    // while the report is still being generated, how many pages were searched.
    bool find(const QString& text, bool forward = true);
    // Forgets the hit and its message.
    void clearFind();
    int hitPageNo() const { return hit_.pageIndex + 1; }  // 0: no hit
    QRectF hitBoxMm() const;                              // on the hit's page; empty: no hit

    // Sends the shown report to the printer (the report's print dialog first
    // when it asks for one); the viewer keeps showing its pages. False when
    // the user cancelled the dialog. Throws ReportError (no report, still
    // generating, printer failure).
    bool print();

    // Stops the generation running into this viewer at the next page.
    void cancelGeneration() { cancelRequested_ = true; }

    // The scroll box: positions and ranges in pixels. The range is the
    // height (width) of the whole scrollable area, never less than the
    // client height (width), so "at the bottom" means position equals range
    // minus client height even when the page fits.
    int verticalRange() const;
    int horizontalRange() const;
    int clientHeight() const;
    int clientWidth() const;

    // Device
    void beginDocument(const DocumentInfo& info) override;
    void addPage(PagePtr page) override;
    void endDocument(int pageCount) override;
    bool cancelled() const override { return cancelRequested_; }
    bool resolvesPageCountLater() const override { return true; }

signals:
    void pageChanged();
    void statusChanged();
    void zoomStepped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    PagePtr currentPage() const;
    QSizeF shownPageSizeMm() const;
    QSize pageSizePixels() const;
    void showPageIndex(int index);
    void updateScrollBars();
    void updateStatus();
    void scrollToHit();

    // A text item found: the page's index and the item's in its list.
    struct Hit {
        int pageIndex = -1;
        int item = -1;
    };

    Report* report_ = nullptr;
    DocumentInfo info_;
    Document document_;  // its page size and whether it is complete; the pages are in pages_
    PageStore pages_;
    int currentIndex_ = -1;
    int pendingPageNo_ = 0;  // asked for while generating, not yet arrived
    bool generating_ = false;
    bool cancelRequested_ = false;
    ZoomSetting zoomSetting_ = ZoomSetting::PageWidth;
    int zoomPercentage_ = 100;
    QString status_;
    Hit hit_;
    int wheelDelta_ = 0;
    QString findMessage_;
};

}  // namespace alvor::report
