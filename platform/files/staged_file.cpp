// Staged files: resolving the target, the private folder beside it, the
// final rename or stream, and removal on interrupt (see staged_file.h).
#include "staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace alvor::files {

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// ---- staged files of the process, removed by the signal handler -------------
// The handler may only make async-signal-safe calls: plain arrays, and
// descriptors instead of paths.

struct Pending {
    std::atomic<bool> claimed{false};
    std::atomic<bool> active{false};
    int parent = -1;
    int staging = -1;
    char stagingName[NAME_MAX + 1] = {};
    char fileName[NAME_MAX + 1] = {};
};
constexpr int kPendingSlots = 64;
Pending pending[kPendingSlots];

// Removes a private folder with the staged file and the files a database
// engine keeps beside it while it writes.
void removeStaging(int parent, int staging, const char* stagingName, const char* fileName) {
    char sidecar[NAME_MAX + 16];
    const size_t length = std::strlen(fileName);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const size_t suffixLength = std::strlen(suffix);
        if (length + suffixLength >= sizeof sidecar) continue;
        std::memcpy(sidecar, fileName, length);
        std::memcpy(sidecar + length, suffix, suffixLength + 1);
        ::unlinkat(staging, sidecar, 0);
    }
    ::unlinkat(parent, stagingName, AT_REMOVEDIR);
}

// A slot for a private folder, or -1 when more are staged at once than the
// table holds (such a folder is then not removed on interrupt).
int claimSlot(int parent, int staging, const QByteArray& stagingName, const QByteArray& fileName) {
    for (int i = 0; i < kPendingSlots; ++i) {
        bool expected = false;
        if (!pending[i].claimed.compare_exchange_strong(expected, true)) continue;
        Pending& slot = pending[i];
        slot.parent = parent;
        slot.staging = staging;
        std::memcpy(slot.stagingName, stagingName.constData(), size_t(stagingName.size()) + 1);
        std::memcpy(slot.fileName, fileName.constData(), size_t(fileName.size()) + 1);
        slot.active.store(true);
        return i;
    }
    return -1;
}

void releaseSlot(int index) {
    if (index < 0) return;
    pending[index].active.store(false);
    pending[index].claimed.store(false);
}

void removePendingAndEnd(int signal) {
    for (Pending& slot : pending)
        if (slot.active.load()) removeStaging(slot.parent, slot.staging, slot.stagingName, slot.fileName);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// ---- names and folders ------------------------------------------------------

void closeDescriptor(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

QString shownFolder(const QByteArray& folder) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(QFile::decodeName(folder)).absoluteFilePath()));
}

QString isAFolder(const QString& target) {
    return QString("\"%1\" é uma pasta; informe o caminho de um arquivo.").arg(target);
}

FileError changedMeanwhile(const QString& target) {
    return FileError(QString("\"%1\" foi trocado por outro arquivo enquanto era aberto; tente de novo.").arg(target));
}

int openFolder(const QByteArray& folder) {
    int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written and entered but not listed still takes files.
    if (fd < 0 && errno == EACCES) fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) return fd;
    const int error = errno;
    if (error == ENOENT) throw FileError(QString("A pasta \"%1\" não existe.").arg(shownFolder(folder)));
    if (error == ENOTDIR) throw FileError(QString("\"%1\" não é uma pasta.").arg(shownFolder(folder)));
    throw FileError(QString("Não foi possível abrir a pasta \"%1\": %2.").arg(shownFolder(folder), systemError(error)));
}

// The path the system gives an open file (the target of a followed link).
QByteArray pathOfDescriptor(int fd) {
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0 || length >= ssize_t(sizeof buffer)) return {};
    return QByteArray(buffer, length);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

mode_t processUmask() {
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

StagedFile::StagedFile(const QString& target, Existing existing) : StagedFile(target, existing, true) {}

StagedFile::StagedFile(const QString& target, Existing existing, bool stage) : target_(target), existing_(existing) {
    try {
        resolve();
        checkWritable();
        if (existing_ == Existing::Keep && exists_) throw FileError(QString("\"%1\" já existe.").arg(target_));
        if (!stage) return;
        if (standardOutput_ || stream_ >= 0) stageIn(openTemporaryFolder(), standardOutput_ ? "stdout" : name_);
        else stageIn(folder_, name_);
    } catch (...) {
        release();
        throw;
    }
}

StagedFile::~StagedFile() { release(); }

QString StagedFile::problemWith(const QString& target) {
    try {
        StagedFile probe(target, Existing::Replace, false);
    } catch (const FileError& e) {
        return e.message();
    }
    return {};
}

void StagedFile::removeOnInterrupt() {
    static const bool installed = [] {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, removePendingAndEnd);
        return true;
    }();
    Q_UNUSED(installed);
}

QString StagedFile::openableName() const {
    return QString("/proc/self/fd/%1/%2").arg(staging_).arg(QFile::decodeName(fileName_));
}

// Finds the folder and the name the content is for. A link is followed by
// the system itself (with its rules for links in shared folders), and the
// file it reaches is then checked to be the one found in the opened folder.
void StagedFile::resolve() {
    if (target_ == "-") {
        standardOutput_ = true;
        return;
    }
    if (target_.trimmed().isEmpty()) throw FileError("Informe o nome do arquivo a gravar.");
    QByteArray path = QFile::encodeName(target_);
    struct stat status {};
    struct stat linked {};
    const bool throughLink = ::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode);
    if (throughLink) {
        const int fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error != ENOENT)
                throw FileError(
                    QString("Não foi possível seguir a ligação \"%1\": %2.").arg(target_, systemError(error)));
            char pointee[PATH_MAX] = {};
            ::readlink(path.constData(), pointee, sizeof pointee - 1);
            throw FileError(QString("\"%1\" é uma ligação para \"%2\", que não existe; crie o arquivo ou informe outro "
                                    "nome.")
                                .arg(target_, QFile::decodeName(pointee)));
        }
        ::fstat(fd, &linked);
        path = pathOfDescriptor(fd);
        ::close(fd);
        if (path.isEmpty()) throw FileError(QString("Não foi possível seguir a ligação \"%1\".").arg(target_));
    }
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    name_ = path.mid(slash + 1);
    if (name_.isEmpty() || name_ == "." || name_ == "..") throw FileError(isAFolder(target_));
    folderShown_ = shownFolder(folder);
    folder_ = openFolder(folder);
    if (::fstatat(folder_, name_.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (error != ENOENT)
            throw FileError(QString("Não foi possível ler \"%1\": %2.").arg(target_, systemError(error)));
        if (throughLink) throw changedMeanwhile(target_);
        return;
    }
    exists_ = true;
    if (S_ISLNK(status.st_mode) || (throughLink && !sameFile(status, linked))) throw changedMeanwhile(target_);
    if (S_ISDIR(status.st_mode)) throw FileError(isAFolder(target_));
    if (S_ISREG(status.st_mode)) return;
    if (!S_ISCHR(status.st_mode) && !S_ISBLK(status.st_mode) && !S_ISFIFO(status.st_mode))
        throw FileError(QString("\"%1\" não é um arquivo em que se possa gravar.").arg(target_));
    // A device or a pipe: held by a descriptor, opened for writing when the content is complete.
    stream_ = ::openat(folder_, name_.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    if (stream_ < 0 || ::fstat(stream_, &opened) != 0 || !sameFile(opened, status)) throw changedMeanwhile(target_);
}

void StagedFile::checkWritable() const {
    if (standardOutput_) return;
    if (stream_ >= 0) {
        if (::faccessat(folder_, name_.constData(), W_OK, AT_EACCESS) != 0)
            throw FileError(QString("Não é permitido gravar em \"%1\".").arg(target_));
        return;
    }
    if (::faccessat(folder_, ".", W_OK | X_OK, AT_EACCESS) != 0)
        throw FileError(QString("A pasta \"%1\" não permite gravação; escolha outra pasta para \"%2\".")
                            .arg(folderShown_, QFile::decodeName(name_)));
    if (exists_ && ::faccessat(folder_, name_.constData(), W_OK, AT_EACCESS) != 0)
        throw FileError(QString("O arquivo \"%1\" está protegido contra gravação.").arg(target_));
}

int StagedFile::openTemporaryFolder() const {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const QString reason = systemError(errno);
        throw FileError(
            QString("Não foi possível usar a pasta temporária \"%1\": %2.").arg(QFile::decodeName(folder), reason));
    }
    return fd;
}

// Makes the private folder in `parent` (which this object then owns) and the
// empty staged file in it.
void StagedFile::stageIn(int parent, const QByteArray& targetName) {
    stagingParent_ = parent;
    // The target's name where it can be given back unchanged, so that a file
    // left by a killed run says what it was for.
    const bool plain = targetName.size() <= 200 && QFile::encodeName(QFile::decodeName(targetName)) == targetName;
    fileName_ = plain ? targetName : QByteArray("staged");
    for (int attempt = 0; attempt < 100 && staging_ < 0; ++attempt) {
        const QByteArray random = QByteArray::number(QRandomGenerator::global()->bounded(1u << 24), 16);
        const QByteArray name = "." + fileName_ + "." + random.rightJustified(6, '0') + ".part";
        if (::mkdirat(parent, name.constData(), 0700) != 0) {
            if (errno == EEXIST) continue;
            throw failure("Não foi possível criar um arquivo temporário para %1: %2.");
        }
        const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status {};
        if (fd < 0 || ::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) {
            if (fd >= 0) ::close(fd);
            throw changedMeanwhile(target_);
        }
        staging_ = fd;
        stagingName_ = name;
    }
    if (staging_ < 0) throw FileError(QString("Não foi possível criar um arquivo temporário para %1.").arg(shown()));
    pendingSlot_ = claimSlot(stagingParent_, staging_, stagingName_, fileName_);
    const int fd = ::openat(staging_, fileName_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw failure("Não foi possível criar um arquivo temporário para %1: %2.");
    file_.shownName = standardOutput_ ? QString("-") : target_;
    if (!file_.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileError(QString("Não foi possível criar um arquivo temporário para %1.").arg(shown()));
    }
}

// `sentence` with the target for %1 and the system's reason (errno) for %2.
FileError StagedFile::failure(const char* sentence) const {
    const QString reason = systemError(errno);
    return FileError(QString(sentence).arg(shown(), reason));
}

QString StagedFile::shown() const { return standardOutput_ ? QString("a saída padrão") : "\"" + target_ + "\""; }

// The mode of the file replaced when it belongs to this user; otherwise what
// a new file gets, so that nobody else's file lends its mode to ours.
unsigned StagedFile::finalMode() const {
    struct stat replaced {};
    if (::fstatat(folder_, name_.constData(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(replaced.st_mode) &&
        replaced.st_uid == ::geteuid())
        return replaced.st_mode & 0777;
    return 0666 & ~processUmask();
}

void StagedFile::complete() {
    if (!file_.flush() || file_.error() != QFileDevice::NoError)
        throw FileError(
            QString("Não foi possível gravar %1: %2; nada foi alterado.").arg(shown(), file_.errorString()));
    const int fd = file_.handle();
    if (!standardOutput_ && stream_ < 0 && ::fchmod(fd, finalMode()) != 0)
        throw failure("Não foi possível gravar %1: %2; nada foi alterado.");
    if (::fsync(fd) != 0) throw failure("Não foi possível gravar %1 no disco: %2; nada foi alterado.");
}

void StagedFile::publish() {
    if (published_) return;
    if (standardOutput_) {
        std::fflush(stdout);
        writeToStream(STDOUT_FILENO);
    } else if (stream_ >= 0) {
        // Reopened through the descriptor held since the start, never by name.
        const QByteArray held = "/proc/self/fd/" + QByteArray::number(stream_);
        const int fd = ::open(held.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) throw failure("Não foi possível abrir %1 para gravação: %2.");
        try {
            writeToStream(fd);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0 && errno != EINTR) throw failure("Não foi possível gravar %1: %2.");
    } else {
        moveOverTarget();
    }
    published_ = true;
    release();
}

void StagedFile::commit() {
    complete();
    publish();
}

void StagedFile::discard() {
    if (!published_) release();
}

void StagedFile::writeToStream(int destination) {
    std::array<char, 1 << 16> buffer;
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file_.handle(), buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw failure("Não foi possível ler o conteúdo preparado para %1: %2.");
        if (got == 0) return;
        offset += got;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t written = ::write(destination, buffer.data() + sent, size_t(got - sent));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) throw failure("Não foi possível gravar %1: %2.");
            sent += written;
        }
    }
}

void StagedFile::moveOverTarget() {
    const char* from = fileName_.constData();
    const char* to = name_.constData();
    const FileError appeared(QString("\"%1\" foi criado por outro programa enquanto este o gerava; ele foi mantido "
                                     "como estava.")
                                 .arg(target_));
    if (existing_ == Existing::Replace) {
        if (::renameat(staging_, from, folder_, to) != 0) throw failure("Não foi possível gravar %1: %2.");
    } else if (::renameat2(staging_, from, folder_, to, RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) throw appeared;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) throw failure("Não foi possível gravar %1: %2.");
        // A file system without that rename: a second link to the file
        // cannot take a name that exists either.
        if (::linkat(staging_, from, folder_, to, 0) != 0) {
            if (errno == EEXIST) throw appeared;
            throw failure("Não foi possível gravar %1: %2.");
        }
        ::unlinkat(staging_, from, 0);
    }
    ::fsync(folder_);  // the new name on disk as well; a folder opened only as a path cannot, and need not
}

void StagedFile::release() {
    file_.close();
    if (staging_ >= 0) removeStaging(stagingParent_, staging_, stagingName_.constData(), fileName_.constData());
    releaseSlot(pendingSlot_);
    pendingSlot_ = -1;
    closeDescriptor(staging_);
    if (stagingParent_ != folder_) closeDescriptor(stagingParent_);
    stagingParent_ = -1;
    closeDescriptor(folder_);
    closeDescriptor(stream_);
}

}  // namespace alvor::files
