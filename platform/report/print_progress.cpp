// The cancel dialog shown while a report prints.
#include "platform/report/print_progress.h"

#include <QProgressDialog>

namespace alvor::report {

PrintProgressDevice::PrintProgressDevice(Device& target, QString title, QWidget* parent) :
    target_(target), title_(std::move(title)), parent_(parent) {}

PrintProgressDevice::~PrintProgressDevice() = default;

void PrintProgressDevice::beginDocument(const DocumentInfo& info) {
    target_.beginDocument(info);
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setObjectName(QStringLiteral("PrintProgress"));
    dialog_->setWindowTitle(title_);
    dialog_->setLabelText(QStringLiteral("Preparando a impressão..."));
    dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setMinimumDuration(0);
    dialog_->setRange(0, 0);  // busy: the page count may not be known yet
    dialog_->show();
}

void PrintProgressDevice::addPage(PagePtr page) {
    const int number = page->number;
    const bool taken = target_.takesPage(number);
    target_.addPage(std::move(page));
    // The pages left out are laid out too (the page numbers run on), but only
    // those sent show.
    if (taken) dialog_->setLabelText(QStringLiteral("Página %1 enviada para a impressora...").arg(number));
}

void PrintProgressDevice::endDocument(int pageCount) {
    dialog_.reset();
    target_.endDocument(pageCount);
}

void PrintProgressDevice::abortDocument(int pagesGenerated) {
    aborted_ = true;
    dialog_.reset();
    target_.abortDocument(pagesGenerated);
}

bool PrintProgressDevice::cancelled() const {
    return aborted_ || (dialog_ && dialog_->wasCanceled()) || target_.cancelled();
}

}  // namespace alvor::report
