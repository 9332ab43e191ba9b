// The page viewer: the screen device of a report. It receives the pages while
// the report is being generated and shows the first one as soon as it exists
// (generation lets the event loop run between pages, so the viewer stays
// usable meanwhile). It pages, zooms (whole page, page width, or a percentage
// of the real size), scrolls, and prints the report it shows.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QString>

#include "platform/report/device.h"
#include "platform/report/page.h"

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    const Page* currentPage() const;
    QSizeF shownPageSizeMm() const;
    QSize pageSizePixels() const;
    void showPageIndex(int index);
    void updateScrollBars();
    void updateStatus();

    Report* report_ = nullptr;
    DocumentInfo info_;
    Document document_;
    int currentIndex_ = -1;
    int pendingPageNo_ = 0;  // asked for while generating, not yet arrived
    bool generating_ = false;
    bool cancelRequested_ = false;
    ZoomSetting zoomSetting_ = ZoomSetting::PageWidth;
    int zoomPercentage_ = 100;
    QString status_;
};

}  // namespace alvor::report
