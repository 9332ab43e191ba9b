// The PDF file device: the report lays pages out on the calling thread and
// hands them over; a writer thread turns each into PDF objects, compresses
// and writes it. A few pages wait at most, so memory stays flat however long
// the document.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/files/staged_file.h"
#include "platform/report/device.h"
#include "platform/report/pdf_writer.h"
#include "platform/report/report_error.h"

namespace alvor::report {

namespace {
constexpr size_t kPagesWaiting = 8;
}

struct PdfFileDevice::State {
    QString fileName;
    QIODevice* given = nullptr;                        // written into, its owner publishes it
    std::unique_ptr<alvor::files::StagedFile> staged;  // or staged here and published at the end
    std::unique_ptr<pdf::PdfWriter> writer;
    std::atomic<bool> cancelled{false};

    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<PagePtr> waiting;
    bool ending = false;
    std::exception_ptr failure;

    void run() {
        for (;;) {
            PagePtr page;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return ending || !waiting.empty(); });
                if (waiting.empty()) return;
                page = std::move(waiting.front());
                waiting.pop_front();
            }
            changed.notify_all();
            try {
                writer->writePage(*page);
            } catch (...) {
                std::lock_guard lock(mutex);
                failure = std::current_exception();
                waiting.clear();
                ending = true;
                changed.notify_all();
                return;
            }
        }
    }

    // Waits for the writer thread to write what it was given.
    void stop() {
        if (!worker.joinable()) return;
        {
            std::lock_guard lock(mutex);
            ending = true;
        }
        changed.notify_all();
        worker.join();
    }

    void rethrowFailure() {
        std::lock_guard lock(mutex);
        if (failure) std::rethrow_exception(failure);
    }
};

PdfFileDevice::PdfFileDevice(QString fileName) : state_(std::make_unique<State>()) {
    state_->fileName = std::move(fileName);
}

PdfFileDevice::PdfFileDevice(QIODevice& out) : state_(std::make_unique<State>()) { state_->given = &out; }

PdfFileDevice::~PdfFileDevice() {
    // Not ended: the staged file goes with its object.
    state_->stop();
}

bool PdfFileDevice::cancelled() const { return state_->cancelled; }

void PdfFileDevice::cancel() { state_->cancelled = true; }

void PdfFileDevice::abortDocument(int pagesGenerated) {
    state_->cancelled = true;
    endDocument(pagesGenerated);
}

void PdfFileDevice::beginDocument(const DocumentInfo& info) {
    QIODevice* out = state_->given;
    if (!out) {
        if (state_->fileName.isEmpty()) throw ReportError(QStringLiteral("Informe o nome do arquivo PDF a gerar."));
        try {
            state_->staged = std::make_unique<alvor::files::StagedFile>(state_->fileName);
        } catch (const alvor::files::FileError& e) {
            throw ReportError(e.message());
        }
        out = &state_->staged->file();
    }
    state_->writer = std::make_unique<pdf::PdfWriter>(*out, info);
    state_->worker = std::thread([state = state_.get()] { state->run(); });
}

void PdfFileDevice::addPage(PagePtr page) {
    State& state = *state_;
    {
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&] { return state.ending || state.waiting.size() < kPagesWaiting; });
        if (!state.ending) state.waiting.push_back(std::move(page));
    }
    state.changed.notify_all();
    state.rethrowFailure();
}

void PdfFileDevice::endDocument(int pageCount) {
    State& state = *state_;
    state.stop();
    if (state.cancelled) {
        state.staged.reset();
        return;
    }
    state.rethrowFailure();
    state.writer->finish(pageCount);
    if (!state.staged) return;
    try {
        state.staged->commit();
    } catch (const alvor::files::FileError& e) {
        throw ReportError(e.message() + QStringLiteral(" Verifique o espaço livre em disco."));
    }
}

}  // namespace alvor::report
