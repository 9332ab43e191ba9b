// The outputs of a run, checked together and moved into place together (see
// output_files.h).
#include "output_files.h"

#include "language.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

namespace alvor::host {

namespace {

// The file a name writes to: the one it reaches (links followed) when it
// exists, else its absolute path with the folder's links and ".." resolved.
struct Place {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString path;
};

Place placeOf(const QString& name) {
    Place place;
    struct stat status {};
    if (::stat(QFile::encodeName(name).constData(), &status) == 0) {
        place.exists = true;
        place.device = status.st_dev;
        place.inode = status.st_ino;
    }
    const QFileInfo info(name);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    place.path = (folder.isEmpty() ? info.absolutePath() : folder) + '/' + info.fileName();
    return place;
}

bool samePlace(const Place& a, const Place& b) {
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.path == b.path;
}

bool isTerminal(const QString& target) {
    if (target == "-") return ::isatty(STDOUT_FILENO);
    struct stat status {};
    const QByteArray name = QFile::encodeName(target);
    if (::stat(name.constData(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const bool terminal = fd >= 0 && ::isatty(fd);
    if (fd >= 0) ::close(fd);
    return terminal;
}

QString quoted(const Output& output) { return output.option + " \"" + output.target + "\""; }

}  // namespace

OutputFiles::OutputFiles() { StagedFile::removeOnInterrupt(); }

OutputFiles::~OutputFiles() { discard(); }

QString OutputFiles::problemWith(const std::vector<Output>& outputs, const QString& database) {
    std::vector<const Output*> asked;
    for (const Output& output : outputs)
        if (!output.target.isEmpty()) asked.push_back(&output);
    for (const Output* output : asked)
        if (const QString problem = StagedFile::problemWith(output->target); !problem.isEmpty()) return problem;
    const Place input = database.isEmpty() ? Place{} : placeOf(database);
    for (const Output* output : asked) {
        if (output->target == "-") continue;
        if (!database.isEmpty() && samePlace(placeOf(output->target), input))
            return say("%1 é o próprio banco de dados \"%2\"; escolha outro arquivo para a saída.",
                       "%1 is the database \"%2\" itself; choose another file for the output.")
                .arg(quoted(*output), database);
    }
    for (size_t i = 0; i < asked.size(); ++i) {
        for (size_t j = i + 1; j < asked.size(); ++j) {
            const Output& first = *asked[i];
            const Output& second = *asked[j];
            if (first.target == "-" && second.target == "-")
                return say("%1 - e %2 - não podem dividir a saída padrão.",
                           "%1 - and %2 - cannot share standard output.")
                    .arg(first.option, second.option);
            if (first.target != "-" && second.target != "-" && samePlace(placeOf(first.target), placeOf(second.target)))
                return say("%1 e %2 são o mesmo arquivo; escolha um arquivo para cada saída.",
                           "%1 and %2 are the same file; choose one file for each output.")
                    .arg(quoted(first), quoted(second));
        }
    }
    for (const Output* output : asked)
        if (!output->binary.isEmpty() && isTerminal(output->target))
            return say("%1 é um arquivo binário; redirecione a saída para um arquivo.",
                       "%1 is binary; redirect it to a file.")
                .arg(output->binary);
    return {};
}

StagedFile& OutputFiles::stage(const QString& target, StagedFile::Existing existing) {
    staged_.push_back(std::make_unique<StagedFile>(target, existing));
    return *staged_.back();
}

void OutputFiles::commit() {
    for (const auto& file : staged_) file->complete();
    // Streams first: they are the ones that can still fail (a closed pipe, a
    // full disk behind standard output), and no file has its new content yet.
    for (const auto& file : staged_)
        if (file->isStream()) file->publish();
    for (const auto& file : staged_)
        if (!file->isStream()) file->publish();
    staged_.clear();
}

void OutputFiles::discard() { staged_.clear(); }

}  // namespace alvor::host
