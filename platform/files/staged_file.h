// A file written whole or not at all. The content goes to a file of its own
// inside a private folder (mode 0700, owned by the running user) made beside
// the target, and takes the target's name in one rename only when complete:
// a run that fails or is killed halfway leaves the target as it was.
//
// Everything after the target is resolved goes through descriptors: the
// staged file is written through the descriptor that created it (or, for
// code that can only open a name, through its folder's descriptor), its mode
// is set on that descriptor, and the final rename is made relative to the
// folders opened at the start. Another user who can write the target's
// folder may rename names there, but cannot make this process write, chmod
// or rename anything else.
//
//   StagedFile csv("rows.csv");
//   csv.file().write(...);
//   csv.commit();   // "rows.csv" now holds what was written
//
// Targets:
// - a regular file, or a name not yet taken: replaced by rename. A new file
//   gets the umask's mode; a replaced one keeps its mode only when it
//   belongs to the running user.
// - a symbolic link: followed; the file it points to is replaced (staged
//   beside that file) and the link stays a link. A link to nothing is
//   refused.
// - a device or a named pipe: written in place, as a stream, when the
//   content is complete; never renamed over.
// - "-": standard output, also written when complete.
#pragma once

#include <QFile>
#include <QString>
#include <stdexcept>

namespace alvor::files {

// What went wrong with a file, in words a user can act on.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class StagedFile {
public:
    enum class Existing {
        Replace,  // an existing target is replaced
        Keep,     // a target that exists, or appears before publish(), is kept and the run fails
    };

    // Resolves the target and makes the empty staged file. Throws FileError
    // with what problemWith() would say.
    explicit StagedFile(const QString& target, Existing existing = Existing::Replace);
    // Removes the staged file unless it was published.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const QString& target() const { return target_; }
    // The content goes to standard output, a device or a pipe, written in
    // place by publish().
    bool isStream() const { return standardOutput_ || stream_ >= 0; }

    // The staged file, open for reading and writing.
    QFile& file() { return file_; }
    // A name of the staged file for code that can only open files by name
    // (the workbook library, the database engine). It goes through the
    // private folder's descriptor, so it reaches that folder whatever is done
    // to names meanwhile; files such code makes beside it (a database's
    // journal) stay in the private folder and go with it.
    QString openableName() const;

    // Flushes the content, gives the file its final mode and puts it on disk.
    // Throws FileError; the target is still untouched.
    void complete();
    // Moves the complete file over the target, or writes it to the stream.
    // Throws FileError.
    void publish();
    // complete() and publish().
    void commit();
    // Removes the staged file; the target stays as it was.
    void discard();

    // What is wrong with writing `target` (a folder, a folder that is missing
    // or cannot be written, a protected file, a link to nothing), or empty.
    static QString problemWith(const QString& target);

    // Makes an interrupt, a termination request, a hang-up or a closed pipe
    // remove every staged file of the process before it ends. For programs
    // that own their signals (the command-line tool), not for a library
    // loaded into another program.
    static void removeOnInterrupt();

private:
    StagedFile(const QString& target, Existing existing, bool stage);
    void resolve();
    void checkWritable() const;
    int openTemporaryFolder() const;
    void stageIn(int parent, const QByteArray& targetName);
    QString shown() const;
    FileError failure(const char* sentence) const;
    unsigned finalMode() const;
    void writeToStream(int destination);
    void moveOverTarget();
    void release();

    // The staged file's device. Messages that name it name the target;
    // nothing opens it by a name.
    class Content : public QFile {
    public:
        QString shownName;
        QString fileName() const override { return shownName; }
    };

    QString target_;
    Existing existing_;
    bool standardOutput_ = false;
    int folder_ = -1;         // the folder that holds the target's name
    QByteArray name_;         // the target's name in that folder
    QString folderShown_;     // that folder, for messages
    bool exists_ = false;     // the name is taken
    int stream_ = -1;         // a device or pipe target, held as a path descriptor
    int stagingParent_ = -1;  // the folder the private folder was made in
    int staging_ = -1;        // the private folder
    QByteArray stagingName_;  // its name in stagingParent_
    QByteArray fileName_;     // the staged file's name in the private folder
    int pendingSlot_ = -1;    // its entry for removal on interrupt
    Content file_;
    bool published_ = false;
};

}  // namespace alvor::files
