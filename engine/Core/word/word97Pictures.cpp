/*
 * Brings the document's pictures in as picture knots, by two routes. ImportWordPicture handles a
 * picture in the text, whose data lies at a given position in the data stream; ImportWordShapes
 * handles floating shapes, joining each anchor to its shape by spid and each shape to a stored
 * image by index. Both decode the image with _ExtractOartImage and pass it to SetImageKnotForWord,
 * which stores it and records a pending knot, and then release their own hold on it. Records are
 * views into fetched tables, so a table must outlive the records taken from it.
 */
#include "word/word97Structures.h"

#include "bwEmfOpen.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "import/imageServices.h"
#include "knots/knotRecords.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "lumx/lumxPictureFiles.h"
#include "word/wordImportState.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

// Pictures of the drawing layer: records of an 8-byte header (version and
// instance, type, body length) holding other records or data. The bytes are
// the file's: every record is checked against the bytes around it before its
// body is read.

namespace {

constexpr uint16_t kBlipStore = 0xF001;
constexpr uint16_t kDrawing = 0xF002;
constexpr uint16_t kGroup = 0xF003;
constexpr uint16_t kShape = 0xF004;
constexpr uint16_t kBlipEntry = 0xF007;
constexpr uint16_t kShapeRecord = 0xF00A;
constexpr uint16_t kEmf = 0xF01A;
constexpr uint16_t kWmf = 0xF01B;
constexpr uint16_t kPict = 0xF01C;
constexpr uint16_t kJpeg = 0xF01D;
constexpr uint16_t kPng = 0xF01E;
constexpr uint16_t kDib = 0xF01F;
constexpr uint16_t kTiff = 0xF029;
constexpr uint16_t kJpegCmyk = 0xF02A;
constexpr uint32_t kDrawingGroupHeader = 0xF000000F;
constexpr uint32_t kShapeContainerHeader = 0xF004000F;

constexpr int kHeaderBytes = 8;
constexpr int kUidBytes = 16;
constexpr int kBlipEntryBody = 36;  // without its name
constexpr int kPicfBytes = 68;
constexpr int kSpaBytes = 26;
constexpr uint16_t kShapeMapMode = 100;
constexpr char16_t kAnchorBullet = 0x2022;

// Engine image formats and their file-name extensions.
enum : int32_t { kNoFormat = 0, kJpegFormat = 2, kPdfFormat = 3, kPngFormat = 4, kTiffFormat = 5 };

// Deflate never shrinks data by more than this: a larger claimed size is damage.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint16_t U16(QByteArrayView bytes, qsizetype at)
{
    return WordU16(reinterpret_cast<const uint8_t *>(bytes.data()) + at);
}
uint32_t U32(QByteArrayView bytes, qsizetype at)
{
    return WordU32(reinterpret_cast<const uint8_t *>(bytes.data()) + at);
}

// Owns no bytes. body() needs a whole of at least eight bytes, which RecordAt sees to.
struct OartRecord
{
    uint16_t instance = 0;
    uint16_t type = 0;
    QByteArrayView whole;  // header and body
    QByteArrayView body() const { return whole.sliced(kHeaderBytes); }
};

// The record at offset of bytes, when its header and body lie inside them.
std::optional<OartRecord> RecordAt(QByteArrayView bytes, qsizetype offset)
{
    if (offset < 0 || bytes.size() - offset < kHeaderBytes)
        return std::nullopt;
    const uint64_t length = U32(bytes, offset + 4);
    // The length is compared with the room left rather than added to the offset, so a huge claimed
    // length cannot overflow the sum.
    if (length > uint64_t(bytes.size() - offset - kHeaderBytes))
        return std::nullopt;
    // The first 16 bits hold the version in the low four and the instance above them: 0x6E00 is
    // instance 0x6E0.
    return OartRecord{uint16_t(U16(bytes, offset) >> 4), U16(bytes, offset + 2),
                      bytes.sliced(offset, kHeaderBytes + qsizetype(length))};
}

// Calls visit for each record of a container's body in turn, until it answers false.
template <typename Visit>
void ForEachChild(QByteArrayView body, Visit visit)
{
    // Stops at the first record that does not fit, which is also how the end of the body is met. A
    // record is at least its eight-byte header, so the offset moves on each time.
    for (qsizetype at = 0; std::optional<OartRecord> child = RecordAt(body, at);) {
        if (!visit(*child))
            return;
        at += child->whole.size();
    }
}

std::optional<QByteArray> Inflate(QByteArrayView compressed, uint32_t size)
{
    // The claimed size is allocated before anything is decoded, so the caller must have bounded
    // it; _GetMetafileData does.
    QByteArray output(qsizetype(size), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    // With Z_FINISH the whole stream has to end in this one call. Data that is cut short, or that
    // needs more room than the claimed size, gives another result and is refused; data that comes
    // out shorter is accepted and the buffer trimmed to it.
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    output.truncate(qsizetype(produced));
    return output;
}

QString ExtensionOfFormat(int32_t format)
{
    static const char *const kExtensions[] = {"heic", "jpg", "pdf", "png", "tiff", "bmp", "emf", "gif", "pict"};
    // The names start at format 1, so 2 is jpg and 4 is png. Anything outside 1 to 9, such as
    // kNoFormat, falls to tiff.
    if (format >= 1 && format <= 9)
        return QString::fromLatin1(kExtensions[format - 1]);
    return QStringLiteral("tiff");
}

WordBlipImage ImageOf(const QByteArray &data, const QString &type, int32_t format)
{
    WordBlipImage picture;
    picture.image = CreateImageFromFlavour(data, type);
    // The format is set only when an image was made. The caller releases the image with
    // ReleaseObject.
    picture.format = picture.image ? format : kNoFormat;
    return picture;
}

// A BLIP record (not a store entry).
WordBlipImage BlipImage(QByteArrayView record, uint16_t type, uint16_t instance)
{
    switch (type) {
    case kEmf:
    case kPict: {
        // The instance tells whether a second 16-byte identifier stands before the data. Missing
        // it would shift every later offset by 16.
        const bool secondUid = type == kEmf ? instance == 0x3D5 : instance == 0x543;
        const std::optional<QByteArray> metafile = _GetMetafileData(record, secondUid);
        if (!metafile)
            return {};
        // Metafiles are given the PDF format, so a file name made for one ends in pdf.
        return ImageOf(*metafile, type == kEmf ? QStringLiteral("emf") : QStringLiteral("pict"), kPdfFormat);
    }
    case kJpeg:
    case kJpegCmyk:
    case kPng:
    case kTiff: {
        const bool secondUid = type == kPng    ? instance == 0x6E1
                               : type == kTiff ? instance == 0x6E5
                                               : instance == 0x46B || instance == 0x6E3;
        // The image data starts after the header, the identifiers and one more byte: at 25 with
        // one identifier, at 41 with two.
        const qsizetype start = kHeaderBytes + kUidBytes * (secondUid ? 2 : 1) + 1;
        if (record.size() <= start)
            return {};
        const QByteArray data = record.sliced(start).toByteArray();
        if (type == kPng)
            return ImageOf(data, QStringLiteral("png"), kPngFormat);
        if (type == kTiff)
            return ImageOf(data, QStringLiteral("tiff"), kTiffFormat);
        return ImageOf(data, QStringLiteral("jpg"), kJpegFormat);
    }
    default:  // WMF and DIB among them: nothing here draws them
        return {};
    }
}

// A store entry either holds its BLIP or points to it. The inner calls pass entryAllowed false, so
// an entry found inside an entry gives no image and the recursion goes no deeper than one step.
WordBlipImage ExtractRecord(WordImportContext &context, QByteArrayView bytes, bool entryAllowed)
{
    const std::optional<OartRecord> record = RecordAt(bytes, 0);
    if (!record)
        return {};
    if (record->type != kBlipEntry)
        return BlipImage(record->whole, record->type, record->instance);
    const QByteArrayView body = record->body();
    if (!entryAllowed || body.size() < kBlipEntryBody)
        return {};
    const uint8_t nameBytes = uint8_t(body[33]);
    // A body that ends right after the name has no BLIP in it.
    if (body.size() == kBlipEntryBody + nameBytes) {
        // The BLIP itself is kept in the WordDocument stream.
        const uint32_t size = U32(record->whole, 28);
        // These offsets count from the record's header, so 28 and 36 are bytes 20 and 28 of the
        // body.
        const uint32_t delay = U32(record->whole, 36);
        const std::optional<QByteArray> delayed = FetchWordData(context, WordStream::kWordDocument, delay, size);
        return delayed ? ExtractRecord(context, *delayed, false) : WordBlipImage{};
    }
    const qsizetype blipAt = kHeaderBytes + kBlipEntryBody + nameBytes;
    if (blipAt >= record->whole.size())
        return {};
    return ExtractRecord(context, record->whole.sliced(blipAt), false);
}

// The {spid, blip index} of one shape container, when it names both.
std::optional<std::pair<uint32_t, uint32_t>> _HandleShapeContainer(QByteArrayView body)
{
    std::optional<uint32_t> spid;
    std::optional<uint32_t> blip;
    ForEachChild(body, [&](const OartRecord &child) {
        if (child.type == kShapeRecord && child.body().size() >= 4) {
            spid = U32(child.body(), 0);
            return true;
        }
        const bool properties = child.type == 0xF00B || child.type == 0xF121 || child.type == 0xF122;
        // A property table that comes before the shape record is passed over, because there is no
        // spid yet to join it to.
        if (!spid || !properties)
            return true;
        const QByteArrayView table = child.body();
        // The instance of a property table is its number of entries, held here to the six-byte
        // entries that really fit.
        const qsizetype count = std::min<qsizetype>(child.instance, table.size() / 6);
        for (qsizetype k = 0; k < count; ++k) {
            // The first property with either of its top two bits set is taken to name the picture.
            if (U16(table, 6 * k) >= 0x4000) {
                // Stored indexes start at 1. A stored 0 wraps to the largest 32-bit value, which
                // no entry of the store can reach, so the shape gets no picture.
                blip = U32(table, 6 * k + 2) - 1;
                break;
            }
        }
        return false;  // only the first table after the shape record counts
    });
    if (spid && blip)
        return std::make_pair(*spid, *blip);
    return std::nullopt;
}

void ReplaceWithBullet(LumaretDoc *document, int32_t cp)
{
    // One character replaces one character, so the cps of the text after it do not move.
    ReplaceRangeSimple({document, cp, cp + 1}, nullptr, &kAnchorBullet, 1);
}

std::optional<QByteArray> ReadTable(WordImportContext &context, FibPair pair)
{
    const uint32_t length = context.fib.lcbOf(pair);
    if (length == 0)
        return std::nullopt;
    return FetchWordData(context, WordStream::kTable0, context.fib.fcOf(pair), length);
}

} // namespace

std::optional<QByteArray> _GetMetafileData(QByteArrayView record, bool secondUid)
{
    // The metafile header follows the identifiers. Relative to it, the full size is at 0, the
    // stored size at 28 and the compression byte at 32.
    const qsizetype header = kHeaderBytes + kUidBytes * (secondUid ? 2 : 1);
    constexpr qsizetype kMetafileHeaderBytes = 34;
    if (record.size() < header + kMetafileHeaderBytes)
        return std::nullopt;
    const uint32_t size = U32(record, header);
    const uint32_t saved = U32(record, header + 28);
    const uint8_t compression = uint8_t(record[header + 32]);
    const QByteArrayView data = record.sliced(header + kMetafileHeaderBytes);
    // 0xFE marks data stored as it is, so the full size alone gives its length.
    if (compression == 0xFE) {
        if (size > uint64_t(data.size()))
            return std::nullopt;
        return data.first(size).toByteArray();
    }
    // Refuses an impossible size before Inflate allocates it: 10 stored bytes may claim at most 10
    // * 1032 + 64 = 10384, and never more than kMaxEmfBytes.
    if (compression != 0 || saved > uint64_t(data.size()) || size == 0
        || size > std::min<uint64_t>(uint64_t(kMaxEmfBytes), uint64_t(saved) * kMaxDeflateRatio + 64))
        return std::nullopt;
    return Inflate(data.first(saved), size);
}

WordBlipImage _ExtractOartImage(WordImportContext &context, QByteArrayView record)
{
    return ExtractRecord(context, record, true);
}

bool SetImageKnotForWord(LumaretDoc *document, const WordBlipImage &picture, int32_t cp, double widthPoints,
                         double heightPoints)
{
    // Also turns away the empty result of a failed extraction, and keeps a null image's zero width
    // and height out of the divisions below.
    const LumaretImage *image = ObjectImage(picture.image);
    if (!image || image->image().isNull())
        return false;
    const QString name = picture.fileName.isEmpty()
                             ? NewGuidString() + u'.' + ExtensionOfFormat(picture.format)
                             : picture.fileName;
    const uint32_t index = StorePicture(document, picture.image, name);
    if (index == kNoIndex)
        return false;
    // A knot has one scale for both directions, in points per thousand pixels, and the larger one
    // is used. An image of 200 by 100 pixels shown at 100 by 80 points gives 500 and 800, so 800.
    const double scale = std::max(widthPoints * 1000 / image->image().width(),
                                  heightPoints * 1000 / image->image().height());
    // Clamped before the conversion, as a negative or huge value would not fit the unsigned type.
    // A zero or negative size ends up as 1.
    const auto thousandths = uint32_t(std::clamp(std::trunc(scale), 1.0, 16000.0));
    return RecordWordPendingKnot(cp, WordPendingKnot{kKnotPicture, 0, index, thousandths});
}

void ImportWordPicture(WordImportContext &context, int32_t cp, uint32_t dataPosition)
{
    LumaretDoc *document = context.document;
    uint8_t picf[kPicfBytes];
    // The size test is done in 64 bits, so a position near the 32-bit limit cannot wrap and pass.
    if (context.streams.streamSize(WordStream::kData) >= uint64_t(dataPosition) + kPicfBytes
        && context.streams.read(WordStream::kData, dataPosition, kPicfBytes, picf)
        && WordU16(picf + 6) == kShapeMapMode) {
        const uint32_t total = WordU32(picf);
        const uint16_t header = WordU16(picf + 4);
        // The difference is taken only when total is larger; otherwise it would wrap to a huge
        // length.
        const std::optional<QByteArray> shape =
            total > header ? FetchWordData(context, WordStream::kData, uint64_t(dataPosition) + header, total - header)
                           : std::nullopt;
        const std::optional<OartRecord> container = shape ? RecordAt(*shape, 0) : std::nullopt;
        if (container && U32(*shape, 0) == kShapeContainerHeader) {
            // The image record comes straight after the shape container, so the container's full
            // size is its offset.
            WordBlipImage picture = _ExtractOartImage(context, QByteArrayView(*shape).sliced(container->whole.size()));
            // Twips times a scale in thousandths: 1440 at 1000 is 1440 * 1000 / 20000 = 72 points.
            const double width = double(WordU16(picf + 28)) * WordU16(picf + 32) / 20000;
            const double height = double(WordU16(picf + 30)) * WordU16(picf + 34) / 20000;
            const bool placed = SetImageKnotForWord(document, picture, cp, width, height);
            ReleaseObject(picture.image);
            if (placed)
                return;
        }
    }
    // Reached whenever no picture was placed, whatever the cause, so a visible mark stays in its
    // stead.
    ReplaceWithBullet(document, cp);
}

void ImportWordShapes(WordImportContext &context)
{
    const uint32_t anchorBytes = context.fib.lcbOf(FibPair::kPlcSpaMom);
    if (anchorBytes == 0)
        return;
    const DynamicCPArray anchors = FetchWordCPArray(context, context.fib.fcOf(FibPair::kPlcSpaMom), anchorBytes, kSpaBytes);
    const std::optional<QByteArray> group = ReadTable(context, FibPair::kDggInfo);
    // The mask leaves out the instance bits, so only the version and the type are compared.
    if (!anchors || !group || group->size() < kHeaderBytes || (U32(*group, 0) & 0xFFFF000F) != kDrawingGroupHeader)
        return;
    const std::optional<OartRecord> groupRecord = RecordAt(*group, 0);
    if (!groupRecord)
        return;
    std::optional<OartRecord> store;
    ForEachChild(groupRecord->body(), [&](const OartRecord &child) {
        if (child.type == kBlipStore)
            store = child;
        // Ends the search at the first blip store.
        return !store;
    });
    if (!store)
        return;

    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    auto handle = [&](const OartRecord &shape) {
        if (const auto pair = _HandleShapeContainer(shape.body()))
            pairs.push_back(*pair);
    };
    const QByteArrayView all(*group);
    // Drawings follow the group record, each with one byte before it that tells which text it
    // belongs to; 0 is the main text. Other drawings are still measured, as their size leads to
    // the next one.
    for (qsizetype at = groupRecord->whole.size(); at < all.size();) {
        const bool main = all[at] == 0;
        const std::optional<OartRecord> drawing = RecordAt(all, at + 1);
        if (!drawing)
            break;
        at += 1 + drawing->whole.size();
        if (!main || drawing->type != kDrawing)
            continue;
        ForEachChild(drawing->body(), [&](const OartRecord &child) {
            if (child.type == kShape)
                handle(child);
            else if (child.type == kGroup)
                ForEachChild(child.body(), [&](const OartRecord &inner) {
                    if (inner.type == kShape)
                        handle(inner);
                    return true;
                });
            return true;
        });
    }

    LumaretDoc *document = context.document;
    for (uint64_t index = 0; index < anchors->count(); ++index) {
        uint8_t spa[kSpaBytes];
        // Anchors count from the start of the imported text, so the place where it was inserted is
        // added. The sum is 64-bit and is checked against the inserted range before it is
        // narrowed.
        const int64_t cp = int64_t(anchors->cpGetEntry(spa, index)) + context.firstCp;
        // Only an anchor character stands for a shape: other text stays.
        if (cp < context.firstCp || cp >= context.insertCp || CharacterAtCp(document, int32_t(cp)) != kAnchorBullet)
            continue;
        const uint32_t spid = WordU32(spa);
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const auto &p) { return p.first == spid; });
        if (pair == pairs.end())
            continue;
        std::optional<OartRecord> entry;
        uint32_t position = 0;
        // The index counts the store's records in order from 0, including any that hold no usable
        // image, so none may be skipped in the count.
        ForEachChild(store->body(), [&](const OartRecord &child) {
            if (position++ == pair->second)
                entry = child;
            return !entry;
        });
        if (!entry)
            continue;
        WordBlipImage picture = _ExtractOartImage(context, entry->whole);
        // Takes one edge from the opposite edge eight bytes on, in twips: left 1440 and right 4320
        // give 2880 / 20 = 144 points. The 64-bit difference cannot overflow for edges far apart.
        const auto points = [&](int at) {
            return double(int64_t(int32_t(WordU32(spa + at + 8))) - int32_t(WordU32(spa + at))) / 20;
        };
        // The result is not needed: if no knot is made, the anchor character simply stays in the
        // text.
        SetImageKnotForWord(document, picture, int32_t(cp), points(4), points(8));
        ReleaseObject(picture.image);
    }
}
