// A report of numbered lines spread over many pages, with "page N of M" in
// its footer: the viewer's and the preview window's test report. It counts
// how often it is generated.
#pragma once

#include <QStringList>
#include <vector>

#include "platform/report/report.h"
#include "tests/report/memory_pipeline.h"

namespace alvor::report::testing {

struct PagedReport {
    static constexpr int kLinesPerPage = 25;  // 250 mm of body, 10 mm a line

    explicit PagedReport(int pages) : pipeline({"LINE"}, linesFor(pages)) {
        report.setDataPipeline(&pipeline);
        report.showPrintDialog = false;
        report.beforePrint = [this] { ++generations; };
        report.header().setHeight(15);
        report.header().add<Label>("title", QRectF(0, 0, 100, 8), "Linhas numeradas");
        report.detail().setHeight(10);
        report.detail().add<DBText>("line", QRectF(0, 0, 60, 8), "LINE");
        report.footer().setHeight(10);
        report.footer().add<SystemVariable>("pages", QRectF(100, 0, 80, 8), SystemVariableKind::PageNofM);
    }

    static std::vector<std::vector<data::Variant>> linesFor(int pages) {
        std::vector<std::vector<data::Variant>> rows;
        for (int line = 1; line <= pages * kLinesPerPage; ++line)
            rows.push_back({data::Variant(QStringLiteral("Linha %1").arg(line))});
        return rows;
    }

    MemoryPipeline pipeline;
    Report report{"Linhas"};
    int generations = 0;
};

}  // namespace alvor::report::testing
