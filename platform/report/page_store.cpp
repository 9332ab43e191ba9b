// The viewer's page store: pages encoded with QDataStream, deflated with
// libdeflate at its fastest level and appended to a temporary file.
#include "platform/report/page_store.h"

#include <libdeflate.h>

#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>
#include <algorithm>

#include "platform/report/report_error.h"

namespace alvor::report {

namespace {

// At most this many decoded pages stay in `recent_`; `page()` drops the oldest one once a fifth is
// added.
constexpr size_t kRecentPages = 4;  // the page shown, its neighbours, a search's last one
// Each primitive is written as one of these byte tags followed by its fields. `page()` reads the
// tag back first, and any tag other than the first four is decoded as a check box.
enum Kind : quint8 { kText, kLine, kRect, kImage, kCheckBox };

// A presence flag comes first and the colour follows only when it is set; `get` reads them back in
// the same order.
void put(QDataStream& out, const std::optional<QColor>& colour) {
    out << bool(colour);
    if (colour) out << *colour;
}

void get(QDataStream& in, std::optional<QColor>& colour) {
    bool present = false;
    in >> present;
    // An absent colour leaves the optional empty and reads nothing more from the stream.
    if (!present) return colour.reset();
    QColor value;
    in >> value;
    colour = value;
}

// Enums travel as one byte and are cast straight back, so the byte must be one that `append` wrote
// from the same enum.
template <class E>
void getEnum(QDataStream& in, E& value) {
    quint8 raw = 0;
    in >> raw;
    value = static_cast<E>(raw);
}

}  // namespace

// Owns one libdeflate compressor at level 1 (the fastest) and one decompressor, and frees both on
// destruction, which is why copying is deleted.
class PageStore::Codec {
public:
    Codec() : compressor_(libdeflate_alloc_compressor(1)), decompressor_(libdeflate_alloc_decompressor()) {}
    ~Codec() {
        libdeflate_free_compressor(compressor_);
        libdeflate_free_decompressor(decompressor_);
    }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // Sizes the buffer to the worst-case compressed size, compresses, then shrinks it to the bytes
    // actually produced. The returned reference points at the internal buffer, which the next
    // `pack` overwrites, so `store` writes it out first.
    const QByteArray& pack(const QByteArray& data) {
        packed_.resize(static_cast<qsizetype>(libdeflate_deflate_compress_bound(compressor_, size_t(data.size()))));
        const size_t size = libdeflate_deflate_compress(compressor_, data.constData(), size_t(data.size()),
                                                        packed_.data(), size_t(packed_.size()));
        packed_.resize(static_cast<qsizetype>(size));
        return packed_;
    }

    // Empty when the data is damaged.
    QByteArray unpack(const QByteArray& packed, quint32 size) const {
        // The exact decoded size is known from the block, so the output buffer is allocated once.
        // Anything other than success with exactly `size` bytes counts as damage.
        QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
        size_t actual = 0;
        if (libdeflate_deflate_decompress(decompressor_, packed.constData(), size_t(packed.size()), data.data(), size,
                                          &actual) != LIBDEFLATE_SUCCESS ||
            actual != size)
            return {};
        return data;
    }

private:
    libdeflate_compressor* compressor_;
    libdeflate_decompressor* decompressor_;
    QByteArray packed_;
};

PageStore::PageStore() : codec_(std::make_unique<Codec>()) {}

PageStore::~PageStore() = default;

// Drops every page, the spool file, the in-memory bytes (squeeze also frees their capacity), the
// shared pictures and the decoded pages, leaving the store as new.
void PageStore::clear() {
    entries_.clear();
    spool_.reset();
    memory_.clear();
    memory_.squeeze();
    stored_ = 0;
    images_.clear();
    imageIndex_.clear();
    recent_.clear();
}

// Each page becomes two blocks, its items and its texts. The stream version is fixed so that
// `page()` reads back the same layout: size, number, item count, then each item as a tag plus its
// fields.
void PageStore::append(const Page& page) {
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << page.sizeMm << qint32(page.number) << quint32(page.items.size());
        for (const Primitive& primitive : page.items) {
            std::visit(
                [&](const auto& item) {
                    using T = std::decay_t<decltype(item)>;
                    if constexpr (std::is_same_v<T, TextPrimitive>) {
                        const FontSpec& font = item.font;
                        out << quint8(kText) << item.box << item.text << font.family << font.pointSize << font.bold
                            << font.italic << font.underline << font.color << quint8(item.hAlign) << quint8(item.vAlign)
                            << item.wordWrap << item.shrinkToFit;
                        put(out, item.background);
                    } else if constexpr (std::is_same_v<T, LinePrimitive>) {
                        out << quint8(kLine) << item.from << item.to << item.widthMm << item.color;
                    } else if constexpr (std::is_same_v<T, RectPrimitive>) {
                        out << quint8(kRect) << item.box << item.penWidthMm << item.penColor;
                        put(out, item.fill);
                    } else if constexpr (std::is_same_v<T, ImagePrimitive>) {
                        qint32 image = -1;
                        if (item.image) {
                            // Pictures are deduplicated by cache key. The first page that shows a
                            // picture adds it to `images_` at the next index, and later pages
                            // write that same index. For example, a logo on 1000 pages is kept
                            // once as index 0. A missing picture is written as -1.
                            const auto known = imageIndex_.try_emplace(item.image->cacheKey(), int(images_.size()));
                            if (known.second) images_.push_back(item.image);
                            image = known.first->second;
                        }
                        out << quint8(kImage) << item.box << image << item.stretch << item.maintainAspect
                            << item.center;
                    } else {
                        out << quint8(kCheckBox) << item.box << item.checked << item.color;
                    }
                },
                primitive);
        }
    }
    Entry entry;
    entry.sizeMm = page.sizeMm;
    entry.items = store(data, page.number);
    // Every text item's text, joined by newlines and stored as raw UTF-16 (2 bytes per character),
    // lets `holds` search a page without decoding its items.
    QString texts;
    for (const Primitive& primitive : page.items)
        if (const auto* text = std::get_if<TextPrimitive>(&primitive)) texts += text->text + u'\n';
    entry.texts = store(QByteArray(reinterpret_cast<const char*>(texts.utf16()), texts.size() * 2), page.number);
    entries_.push_back(entry);
}

PageStore::Block PageStore::store(const QByteArray& data, int pageNumber) {
    const QByteArray& packed = codec_->pack(data);
    Block block;
    block.packedSize = quint32(packed.size());
    block.size = quint32(data.size());
    // The spool is made on the first block only. If it cannot be opened, the pages go to
    // `memory_`, and since `memory_` is then non-empty no spool is tried again, so every block
    // lives in the one place `load` reads from.
    if (!spool_ && memory_.isEmpty()) {
        auto spool = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("alvor-preview-XXXXXX")));
        if (spool->open()) spool_ = std::move(spool);  // else the pages stay in memory
    }
    if (spool_) {
        // Blocks are appended at the end of the file, and the offset is recorded for `load`.
        block.offset = spool_->size();
        spool_->seek(block.offset);
        // A short write, such as on a full disk, throws with the page number; `stored_` is then
        // not increased for that block.
        if (spool_->write(packed) != packed.size()) {
            throw ReportError(QStringLiteral("Não foi possível guardar a página %1 da visualização no arquivo "
                                             "temporário \"%2\": %3. Libere espaço em disco e gere o relatório "
                                             "de novo.")
                                  .arg(pageNumber)
                                  .arg(spool_->fileName(), spool_->errorString()));
        }
    } else {
        block.offset = memory_.size();
        memory_.append(packed);
    }
    stored_ += packed.size();
    return block;
}

// `index` serves only the error message, where it is shown 1-based.
QByteArray PageStore::load(const Block& block, int index) const {
    QByteArray packed;
    if (!spool_) {
        packed = memory_.mid(block.offset, block.packedSize);
    } else {
        // A failed seek leaves `packed` empty, so decoding fails and the error below is thrown.
        if (spool_->seek(block.offset)) packed = spool_->read(block.packedSize);
        // Back at the end, where the next page is appended.
        spool_->seek(spool_->size());
    }
    // A block of size zero, such as the texts of a page without text items, skips decompression
    // and yields empty data.
    QByteArray data = block.size ? codec_->unpack(packed, block.size) : QByteArray();
    if (block.size && data.isEmpty())
        throw ReportError(QStringLiteral("Não foi possível ler a página %1 da visualização no arquivo temporário "
                                         "\"%2\". Feche a visualização e gere o relatório de novo.")
                              .arg(index + 1)
                              .arg(spool_ ? spool_->fileName() : QString()));
    return data;
}

// A recently decoded page is searched in its items directly. Otherwise only the page's texts block
// is loaded and searched.
bool PageStore::holds(int index, const QString& text) const {
    for (const auto& [known, page] : recent_)
        if (known == index)
            return std::any_of(page->items.begin(), page->items.end(), [&](const Primitive& primitive) {
                const auto* item = std::get_if<TextPrimitive>(&primitive);
                return item && item->text.contains(text, Qt::CaseInsensitive);
            });
    const QByteArray data = load(entries_.at(size_t(index)).texts, index);
    // Reinterprets the stored bytes as UTF-16, two bytes per character, as `append` wrote them.
    const QStringView texts(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
    return texts.contains(text, Qt::CaseInsensitive);
}

// A page among the recent ones is returned as the same shared object, without decoding.
PagePtr PageStore::page(int index) const {
    for (const auto& [known, page] : recent_)
        if (known == index) return page;
    const QByteArray data = load(entries_.at(size_t(index)).items, index);
    auto page = std::make_shared<Page>();
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 number = 0;
    quint32 count = 0;
    in >> page->sizeMm >> number >> count;
    page->number = number;
    page->items.reserve(count);
    // Reading stops as soon as the stream goes bad, so short data yields fewer items rather than
    // fields read past its end.
    for (quint32 each = 0; each < count && in.status() == QDataStream::Ok; ++each) {
        quint8 kind = 0;
        in >> kind;
        switch (kind) {
        case kText: {
            TextPrimitive item;
            FontSpec& font = item.font;
            in >> item.box >> item.text >> font.family >> font.pointSize >> font.bold >> font.italic >>
                font.underline >> font.color;
            getEnum(in, item.hAlign);
            getEnum(in, item.vAlign);
            in >> item.wordWrap >> item.shrinkToFit;
            get(in, item.background);
            page->items.emplace_back(std::move(item));
            break;
        }
        case kLine: {
            LinePrimitive item;
            in >> item.from >> item.to >> item.widthMm >> item.color;
            page->items.emplace_back(item);
            break;
        }
        case kRect: {
            RectPrimitive item;
            in >> item.box >> item.penWidthMm >> item.penColor;
            get(in, item.fill);
            page->items.emplace_back(item);
            break;
        }
        case kImage: {
            ImagePrimitive item;
            qint32 image = -1;
            in >> item.box >> image >> item.stretch >> item.maintainAspect >> item.center;
            // An index outside `images_` leaves the picture null, which the painter draws as
            // nothing.
            if (image >= 0 && size_t(image) < images_.size()) item.image = images_[size_t(image)];
            page->items.emplace_back(std::move(item));
            break;
        }
        default: {
            CheckBoxPrimitive item;
            in >> item.box >> item.checked >> item.color;
            page->items.emplace_back(item);
            break;
        }
        }
    }
    // The newest decode goes to the front. A cache hit does not move its page, so pages leave the
    // cache in the order they were decoded.
    recent_.emplace_front(index, page);
    if (recent_.size() > kRecentPages) recent_.pop_back();
    return page;
}

}  // namespace alvor::report
