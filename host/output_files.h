// The files a command writes: each is written to a temporary file beside its
// target and moved into place only when the whole run succeeded, so a run that
// fails or is killed halfway leaves every earlier file as it was and never a
// truncated one in its place.
//
//   OutputFiles outputs;
//   const QString csv = outputs.stage("rows.csv");    // write here
//   const QString pdf = outputs.stage("-");            // "-": standard output
//   ... write both ...
//   outputs.commit();   // all moved into place (or copied to stdout)
//
// Without commit() the destructor removes the temporary files.
#pragma once

#include <QString>
#include <vector>

namespace alvor::host {

class OutputFiles {
public:
    OutputFiles() = default;
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // A new empty temporary file for `target` ("-" for standard output), in
    // the target's folder so that the final move is a rename. Throws
    // alvor::data::DataError when the target cannot be written (a folder, a
    // missing or read-only folder).
    QString stage(const QString& target);

    // Moves every staged file into place, in the order staged; standard
    // output gets the content of its file. Throws DataError when a move fails.
    void commit();
    // Removes the temporary files; the targets stay as they were.
    void discard();

    // What is wrong with writing `target`, or empty when it can be written.
    static QString problemWith(const QString& target);

private:
    struct Staged {
        QString target;
        QString temporary;
    };
    std::vector<Staged> staged_;
};

}  // namespace alvor::host
