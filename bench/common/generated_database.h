// The generated ERP databases the benchmarks run on: made once per size in a
// work folder and reused by later runs.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <cstdio>

#include "platform/oradb/demo_data.h"
#include "platform/oradb/erp_database.h"

namespace alvor::bench {

inline QString ensureGeneratedDatabase(const QString& workdir, int trips) {
    QDir().mkpath(workdir);
    const QString path = QDir(workdir).filePath(QString("trips-%1.db").arg(trips));
    if (QFileInfo::exists(path)) return path;
    QElapsedTimer timer;
    timer.start();
    auto db = alvor::oradb::ErpDatabaseWriter::create(
        path, {.replaceExisting = true, .deferIndexes = true, .rolePassword = {}});
    const auto counts = alvor::oradb::generateDemoData(*db, {.seed = 1, .trips = trips});
    db->createIndexes();
    std::printf("generated %s: %lld invoices in %.1f s\n", qPrintable(path),
                (long long)counts.at("ALVOR_MAT.NOTA_SAIDA"), timer.nsecsElapsed() / 1e9);
    return path;
}

}  // namespace alvor::bench
