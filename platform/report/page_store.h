// Where the viewer keeps the pages of a long report: each finished page is
// encoded in a compact form (its items as a byte stream, deflated) and
// spooled to a temporary file; a page is decoded again when it is shown or
// searched. Only the index, the pictures (shared, stored once) and the few
// pages decoded last stay in memory, so a report of thousands of pages takes
// little more memory than one of ten.
#pragma once

#include <QByteArray>
#include <QSizeF>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/report/page.h"

class QTemporaryFile;

namespace alvor::report {

class PageStore {
public:
    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    void clear();
    void append(const Page& page);
    int count() const { return static_cast<int>(entries_.size()); }
    // The page at `index` (0-based), decoded again when it is not among the
    // last ones asked for. Throws ReportError when the spool cannot be read.
    PagePtr page(int index) const;
    QSizeF sizeMm(int index) const { return entries_.at(size_t(index)).sizeMm; }
    // Whether a text item of the page at `index` contains `text` (case
    // ignored), read from the page's texts alone, which are kept apart for
    // this: a search decodes only the pages that hold its text.
    bool holds(int index, const QString& text) const;
    // Bytes the encoded pages take (in the spool file or, when no temporary
    // file could be made, in memory).
    qint64 storedBytes() const { return stored_; }

private:
    // Where an encoded block is: the page's items, or its texts.
    struct Block {
        qint64 offset = 0;
        quint32 packedSize = 0;
        quint32 size = 0;
    };
    struct Entry {
        Block items;
        Block texts;
        QSizeF sizeMm;
    };
    class Codec;

    Block store(const QByteArray& data, int pageNumber);
    QByteArray load(const Block& block, int index) const;

    std::vector<Entry> entries_;
    std::unique_ptr<QTemporaryFile> spool_;
    QByteArray memory_;  // the encoded pages when there is no spool file
    qint64 stored_ = 0;
    std::vector<std::shared_ptr<const QImage>> images_;
    std::map<qint64, int> imageIndex_;  // by cache key
    std::unique_ptr<Codec> codec_;
    mutable std::deque<std::pair<int, PagePtr>> recent_;
};

}  // namespace alvor::report
