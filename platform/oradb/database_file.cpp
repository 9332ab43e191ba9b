// Opening ERP database files and waiting for locked ones (see database_file.h).
#include "database_file.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "../data/errors.h"

namespace alvor::oradb {

using alvor::data::DataError;

namespace {

// A function-local static, built on first use and shared by every connection's busy handler. It is
// empty until setLockWaitObserver is called.
LockWaitObserver& lockWaitObserver() {
    static LockWaitObserver observer;
    return observer;
}

// SQLite's own back-off, with the observer told after every pause.
int waitForLock(void*, int attempt) {
    // SQLite passes the number of earlier calls in this wait, starting at 0. The time already
    // waited is the sum of the pauses for those calls, with each call past the table adding its
    // last entry.
    static constexpr int kPauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kCount = int(std::size(kPauses));
    int waited = 0;
    for (int i = 0; i < std::min(attempt, kCount); ++i) waited += kPauses[i];
    // Worked example: the table sums to 328 ms. At attempt 108, waited is 328 + 96 × 100 = 9928.
    if (attempt > kCount) waited += (attempt - kCount) * kPauses[kCount - 1];
    // Returning 0 makes SQLite stop waiting and fail the statement as busy.
    if (waited >= kLockWaitMs) return 0;
    // The last pause is cut to what is left of the limit: 72 ms in the example above, so the total
    // lands exactly on kLockWaitMs.
    const int pause = std::min(attempt < kCount ? kPauses[attempt] : kPauses[kCount - 1], kLockWaitMs - waited);
    sqlite3_sleep(pause);
    // The observer is called only when one is set, with the time including this pause.
    if (const auto& observer = lockWaitObserver()) observer(waited + pause, kLockWaitMs);
    return 1;
}

// Why a file that SQLite opened cannot be read as a database.
QString unreadable(const QString& path, int code, const QString& detail) {
    const QFileInfo info(path);
    // The mask reduces an extended result code to its primary code.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
        return QString("O banco de dados \"%1\" está danificado (%2); restaure uma cópia de segurança.")
            .arg(path, detail);
    case SQLITE_NOTADB:
        return QString("O arquivo \"%1\" não é um banco de dados, ou está danificado (%2).").arg(path, detail);
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_IOERR:
        // The folder is checked first because the journal files are created there, even when the
        // file itself is writable.
        if (!QFileInfo(info.absolutePath()).isWritable())
            return QString(
                       "A pasta \"%1\" não permite gravação, e o banco de dados \"%2\" precisa criar nela os "
                       "arquivos de diário (\"%2-wal\", \"%2-shm\"). Dê permissão de gravação na pasta ou "
                       "copie o banco para outra pasta; o arquivo em si está intacto.")
                .arg(info.absolutePath(), info.fileName());
        if (!info.isWritable())
            return QString("O banco de dados \"%1\" está protegido contra gravação; dê permissão de gravação a ele.")
                .arg(path);
        // When both the folder and the file are writable, the generic message with SQLite's detail
        // is used.
        break;
    default: break;
    }
    return QString("Não foi possível ler o banco de dados \"%1\": %2.").arg(path, detail);
}

// True when the file holds the ERP schema; throws when it cannot be read.
bool hasErpSchema(sqlite3* db, const QString& path) {
    sqlite3_stmt* stmt = nullptr;
    // The schema is recognised by one table whose name contains a dot. A missing table gives
    // SQLITE_DONE, and any prepare or step error falls through to the throw.
    int rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ALVOR.MENSAGEM_ERRO'",
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    // The message is taken before the statement is finalized.
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The extended code is preferred, and rc is used when the extended code is 0.
    throw DataError(unreadable(path, sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : rc, detail));
}

}  // namespace

sqlite3* openErpDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    // A folder also "exists", so the folder test must come first.
    if (info.isDir()) throw DataError(QString("\"%1\" é uma pasta, não um arquivo de banco de dados.").arg(path));
    if (!info.exists())
        throw DataError(QString("O banco de dados \"%1\" não existe; crie-o com 'alvor db create'.").arg(path));
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is never created. The handle SQLite may return on
    // failure is read for its message and then closed.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString message = unreadable(path, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        throw DataError(message);
    }
    // Later errors on this handle carry extended codes, which unreadable() masks.
    sqlite3_extended_result_codes(db, 1);
    // The busy handler is installed before the schema probe, so probing a locked file also waits.
    sqlite3_busy_handler(db, waitForLock, nullptr);
    // The handle is closed both when the schema is absent and when the probe throws, then the same
    // exception is rethrown.
    try {
        if (!hasErpSchema(db, path))
            throw DataError(
                QString("O arquivo \"%1\" não é um banco de dados ERP; crie-o com 'alvor db create'.").arg(path));
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

void setLockWaitObserver(LockWaitObserver observer) { lockWaitObserver() = std::move(observer); }

double parseClockOffset(const QString& text, const QString& origin) {
    // This uses 366-day years, a bound of 3,162,240,000 seconds.
    constexpr double kHundredYears = 100 * 366 * 86400.0;
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        throw DataError(QString("%1 inválido: \"%2\" não é um número de segundos.").arg(origin, text));
    if (std::abs(seconds) > kHundredYears)
        throw DataError(QString("%1 fora do intervalo: %2 segundos; o relógio pode ser deslocado em até %3 segundos "
                                "(cem anos) para a frente ou para trás.")
                            .arg(origin, text)
                            .arg(qint64(kHundredYears)));
    return seconds;
}

}  // namespace alvor::oradb
