// Outputs staged in temporary files and moved into place together (see
// output_files.h).
#include "output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/data/errors.h"

namespace alvor::host {

using alvor::data::DataError;

namespace {

// Temporary files of this process, removed when an interrupt or a
// termination request ends it (the handler may only call async-signal-safe
// functions, hence the plain arrays).
constexpr int kMaxPending = 16;
std::array<std::array<char, 4096>, kMaxPending> pendingPaths;
std::atomic<int> pendingCount{0};

void removePendingAndDie(int signal) {
    const int count = pendingCount.load();
    for (int i = 0; i < count && i < kMaxPending; ++i) {
        const char* path = pendingPaths[i].data();
        if (!path[0]) continue;
        ::unlink(path);
        // A database being built keeps its journal beside it.
        char sidecar[4096 + 16];
        const size_t length = std::strlen(path);
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            std::memcpy(sidecar, path, length);
            std::memcpy(sidecar + length, suffix, std::strlen(suffix) + 1);
            ::unlink(sidecar);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void rememberPending(const QString& path) {
    static const bool handlersInstalled = [] {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, removePendingAndDie);
        return true;
    }();
    Q_UNUSED(handlersInstalled);
    const QByteArray encoded = QFile::encodeName(path);
    const int slot = pendingCount.load();
    if (slot >= kMaxPending || encoded.size() >= qsizetype(pendingPaths[0].size())) return;
    std::memcpy(pendingPaths[slot].data(), encoded.constData(), size_t(encoded.size()) + 1);
    pendingCount.store(slot + 1);
}

void forgetPending(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    for (int i = 0; i < pendingCount.load() && i < kMaxPending; ++i)
        if (encoded == pendingPaths[i].data()) pendingPaths[i][0] = '\0';
}

// The permissions a new file gets from the umask, or those of the file it replaces.
mode_t finalMode(const QString& target) {
    struct stat existing {};
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void flushToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void copyToStandardOutput(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QString("Não foi possível ler \"%1\": %2").arg(path, file.errorString()));
    std::fflush(stdout);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 16);
        if (std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stdout) != size_t(chunk.size()))
            throw DataError("Não foi possível escrever na saída padrão.");
    }
    if (std::fflush(stdout) != 0) throw DataError("Não foi possível escrever na saída padrão.");
}

}  // namespace

OutputFiles::~OutputFiles() { discard(); }

QString OutputFiles::problemWith(const QString& target) {
    if (target == "-") return {};
    const QFileInfo info(target);
    if (info.isDir()) return QString("\"%1\" é uma pasta; informe o caminho de um arquivo.").arg(target);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists()) return QString("A pasta \"%1\" não existe.").arg(info.absolutePath());
    if (!folder.isDir()) return QString("\"%1\" não é uma pasta.").arg(info.absolutePath());
    if (!folder.isWritable())
        return QString("A pasta \"%1\" não permite gravação; escolha outra pasta para \"%2\".")
            .arg(info.absolutePath(), info.fileName());
    if (info.exists() && !info.isWritable())
        return QString("O arquivo \"%1\" está protegido contra gravação.").arg(target);
    return {};
}

QString OutputFiles::stage(const QString& target) {
    if (const QString problem = problemWith(target); !problem.isEmpty()) throw DataError(problem);
    const QString folder = target == "-" ? QDir::tempPath() : QFileInfo(target).absolutePath();
    const QString name = target == "-" ? QString("alvor-stdout") : QFileInfo(target).fileName();
    QTemporaryFile file(folder + "/." + name + ".XXXXXX.part");
    file.setAutoRemove(false);
    if (!file.open())
        throw DataError(
            QString("Não foi possível criar um arquivo temporário em \"%1\": %2").arg(folder, file.errorString()));
    const QString temporary = file.fileName();
    file.close();
    rememberPending(temporary);
    staged_.push_back({target, temporary});
    return temporary;
}

void OutputFiles::commit() {
    for (const Staged& s : staged_) {
        if (s.target == "-") continue;
        ::chmod(QFile::encodeName(s.temporary).constData(), finalMode(s.target));
        flushToDisk(s.temporary);
    }
    // Standard output first: it is the one that can still fail (a closed
    // pipe, a full disk), and no file has taken its new content yet.
    for (const Staged& s : staged_)
        if (s.target == "-") copyToStandardOutput(s.temporary);
    for (const Staged& s : staged_) {
        if (s.target == "-") continue;
        if (::rename(QFile::encodeName(s.temporary).constData(), QFile::encodeName(s.target).constData()) != 0)
            throw DataError(QString("Não foi possível gravar \"%1\": %2")
                                .arg(s.target, QString::fromLocal8Bit(std::strerror(errno))));
        forgetPending(s.temporary);
    }
    discard();
}

void OutputFiles::discard() {
    for (const Staged& s : staged_) {
        QFile::remove(s.temporary);
        forgetPending(s.temporary);
    }
    staged_.clear();
}

}  // namespace alvor::host
