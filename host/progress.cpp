// Progress lines on standard error (see progress.h).
#include "progress.h"

#include <unistd.h>

#include <algorithm>

#include "language.h"
#include "platform/oradb/database_file.h"

namespace alvor::host {

namespace {

constexpr qint64 kRedrawEveryMs = 100;
constexpr int kBarWidth = 24;

QString duration(qint64 ms) {
    const qint64 seconds = (ms + 500) / 1000;
    if (seconds < 60) return QString("%1 s").arg(seconds);
    return QString("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

// The ticker's thread and the main thread may both draw.
std::mutex& terminalLock() {
    static std::mutex lock;
    return lock;
}

void writeErr(const QString& text) {
    const std::lock_guard<std::mutex> hold(terminalLock());
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// Rows per second between the first count and now, grouped in thousands.
QString rate(qint64 done, qint64 elapsedMs, const Progress::Mark& since) {
    const qint64 ms = elapsedMs - since.ms;
    if (ms < 300 || done <= since.done) return {};
    const double perSecond = double(done - since.done) * 1000.0 / double(ms);
    return say(", %1/s", ", %1/s").arg(qint64(perSecond + 0.5));
}

// One progress line (without the line control characters). The time left is
// estimated from the pace since the first count (`since`), so a slow start
// before the counting began does not inflate it.
QString progressLine(const QString& unit, qint64 done, qint64 total, qint64 elapsedMs, const Progress::Mark& since) {
    if (total <= 0)
        return QString("%1: %2 (%3%4)")
            .arg(unit)
            .arg(done)
            .arg(duration(elapsedMs - since.ms), rate(done, elapsedMs, since));
    const double share = std::clamp(double(done) / double(total), 0.0, 1.0);
    const int filled = int(share * kBarWidth);
    QString text = QString("%1 [%2%3] %4% %5/%6")
                       .arg(unit, QString(filled, '#'), QString(kBarWidth - filled, '-'))
                       .arg(int(share * 100), 3)
                       .arg(done)
                       .arg(total);
    if (done > since.done && done < total && elapsedMs - since.ms >= 300)
        text +=
            rate(done, elapsedMs, since) +
            say(", faltam ~%1", ", ~%1 left")
                .arg(duration(qint64(double(elapsedMs - since.ms) * double(total - done) / double(done - since.done))));
    return text;
}

}  // namespace

Progress::Progress(QString unit, qint64 total) : unit_(std::move(unit)), total_(total), enabled_(shown()) {
    started_.start();
}

Progress::~Progress() { finish(); }

bool Progress::shown() { return isatty(STDERR_FILENO) == 1; }

void Progress::advanceTo(qint64 done) {
    if (!firstCount_) firstCount_ = Mark{done_, started_.elapsed()};
    done_ = done;
    draw(total_ > 0 && done_ >= total_);
}

void Progress::note(const QString& text) {
    if (!enabled_) return;
    writeErr("\r\033[K" + text);
    drawn_ = true;
}

void Progress::draw(bool force) {
    if (!enabled_) return;
    const qint64 now = started_.elapsed();
    if (!force && lastDrawMs_ >= 0 && now - lastDrawMs_ < kRedrawEveryMs) return;
    lastDrawMs_ = now;
    writeErr("\r\033[K" + progressLine(unit_, done_, total_, now, firstCount_.value_or(Mark{})));
    drawn_ = true;
}

void Progress::finish() {
    if (!drawn_) return;
    writeErr("\r\033[K");
    drawn_ = false;
}

Ticker::Ticker(QString text) : text_(std::move(text)) {
    if (!Progress::shown()) return;
    thread_ = std::thread([this] {
        QElapsedTimer started;
        started.start();
        std::unique_lock<std::mutex> lock(mutex_);
        do writeErr("\r\033[K" + text_ + " " + duration(started.elapsed()));
        while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; }));
        writeErr("\r\033[K");
    });
}

Ticker::~Ticker() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

LockWaitProgress::LockWaitProgress() {
    alvor::oradb::setLockWaitObserver([this](int waitedMs, int limitMs) {
        if (!line_) line_ = std::make_unique<Progress>(QString());
        line_->note(say("o banco de dados está bloqueado por outro programa: aguardando, %1 de no máximo %2",
                        "the database is locked by another program: waiting, %1 of at most %2")
                        .arg(duration(waitedMs), duration(limitMs)));
    });
}

LockWaitProgress::~LockWaitProgress() { alvor::oradb::setLockWaitObserver({}); }

}  // namespace alvor::host
