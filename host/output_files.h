// The files one run of a command writes. Each is a staged file
// (platform/files/staged_file.h); all of them take their targets together,
// only when the whole run succeeded, so a run that fails or is killed halfway
// leaves every earlier file as it was and never a truncated one in its place.
//
//   if (QString problem = OutputFiles::problemWith({{"--csv", csvName}, {"--pdf", pdfName, "a PDF"}}, database);
//       !problem.isEmpty()) ... refuse before any work
//   OutputFiles outputs;
//   StagedFile& csv = outputs.stage(csvName);
//   StagedFile& pdf = outputs.stage(pdfName);   // "-": standard output
//   ... write both ...
//   outputs.commit();   // all in place (standard output written)
//
// Without commit() the destructor removes the staged files.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "platform/files/staged_file.h"

namespace alvor::host {

using alvor::files::StagedFile;

// One output a command was asked for.
struct Output {
    QString option;  // as the user gave it: "--csv", "PATH"
    QString target;  // a file name, "-" for standard output; empty: not asked for
    QString binary;  // what a binary output is ("a PDF"); empty for text
};

class OutputFiles {
public:
    // Staged files are removed when an interrupt or a termination request ends the program.
    OutputFiles();
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // What is wrong with writing `outputs` in one run that reads the file
    // `database` (empty: none), or empty: a target that cannot be written,
    // an output that is the database itself, two outputs that are one file
    // (links and ".." resolved), two outputs on standard output, a binary
    // output for a terminal.
    static QString problemWith(const std::vector<Output>& outputs, const QString& database = {});

    // A new staged file for `target`. Throws alvor::files::FileError when the
    // target cannot be written.
    StagedFile& stage(const QString& target, StagedFile::Existing existing = StagedFile::Existing::Replace);

    // Completes every staged file, then writes the streams (standard output,
    // devices, pipes) and moves the files into place, in the order staged.
    // Throws FileError.
    void commit();
    // Removes the staged files; the targets stay as they were.
    void discard();

private:
    std::vector<std::unique_ptr<StagedFile>> staged_;
};

}  // namespace alvor::host
