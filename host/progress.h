// Progress of long work on standard error, for a person watching a terminal:
// a bar with the share done and an estimate of the time left when the total
// is known, a counter with the time spent otherwise. When standard error is
// no terminal (a pipe, a file, a test) nothing is written at all.
//
//   Progress trips("romaneios", request.trips);
//   ... trips.advanceTo(done); ...
//   trips.finish();   // also done by the destructor
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace alvor::host {

class Progress {
public:
    // `total` 0: unknown, a counter is shown. `unit` names what is counted.
    explicit Progress(QString unit, qint64 total = 0);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void advanceTo(qint64 done);
    void advance(qint64 step = 1) { advanceTo(done_ + step); }
    // A line saying what is awaited (no count), e.g. a locked database.
    void note(const QString& text);
    // Clears the line; later output starts on a clean line.
    void finish();

    // A count and when it was reached (milliseconds since the start).
    struct Mark {
        qint64 done = 0;
        qint64 ms = 0;
    };

    // Standard error is a terminal: progress is shown.
    static bool shown();

private:
    void draw(bool force);

    QString unit_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    QElapsedTimer started_;
    std::optional<Mark> firstCount_;
    qint64 lastDrawMs_ = -1;
    bool drawn_ = false;
    bool enabled_ = false;
};

// While alive, a line with `text` and the time spent, redrawn every second
// from a thread of its own: for one long call that reports nothing, such as a
// query computing its first row. Nothing when standard error is no terminal.
class Ticker {
public:
    explicit Ticker(QString text);
    ~Ticker();  // stops and clears the line
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

private:
    QString text_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

// While alive, a statement waiting for a database that another program has
// locked shows it on the terminal, with the time waited and the most it waits.
class LockWaitProgress {
public:
    LockWaitProgress();
    ~LockWaitProgress();
    LockWaitProgress(const LockWaitProgress&) = delete;
    LockWaitProgress& operator=(const LockWaitProgress&) = delete;
    // The statement got on: the waiting line, if any, goes.
    void done() { line_.reset(); }

private:
    std::unique_ptr<Progress> line_;
};

}  // namespace alvor::host
