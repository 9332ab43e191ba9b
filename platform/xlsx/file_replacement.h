// A file written under a temporary name beside its target and moved over the
// target only once it is complete, so a failed write leaves neither a
// half-written file nor a damaged copy of the file it was to replace. The
// workbooks and the PDF exports are written this way.
#pragma once

#include <QString>
#include <stdexcept>

namespace alvor::xlsx {

// What went wrong with a file, in words a user can act on.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class FileReplacement {
public:
    // Creates an empty temporary file in the target's folder (same file
    // system, so the final move is a rename). Throws FileError when the
    // target is empty or its folder cannot be written.
    explicit FileReplacement(const QString& target);
    // Removes the temporary file unless commit() moved it.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const QString& target() const { return target_; }
    const QString& temporaryPath() const { return temporary_; }

    // Moves the complete temporary file over the target in one step (an
    // existing target keeps its permissions). Throws FileError.
    void commit();

private:
    QString target_;
    QString temporary_;
    bool committed_ = false;
};

}  // namespace alvor::xlsx
