// A one-page report over the export sample query: a title and the NOME
// column, for the PDF exports.
#pragma once

#include "platform/report/report.h"

namespace export_testing {

struct NameReport {
    explicit NameReport(alvor::data::Query& query) : pipeline(query) {
        report.setDataPipeline(&pipeline);
        report.header().setHeight(8);
        report.header().add<alvor::report::Label>("titulo", QRectF(0, 0, 150, 8), "Lista de clientes");
        report.detail().setHeight(5);
        report.detail().add<alvor::report::DBText>("nome", QRectF(0, 0, 80, 5), "NOME");
    }
    alvor::report::QueryPipeline pipeline;
    alvor::report::Report report{"Lista"};
};

}  // namespace export_testing
