/*
 * Walks the nested boxes of an ISO media file to find its video tracks' headers, and can overwrite
 * the matrix of the first one. The device is scanned by box headers alone until the "moov" box,
 * which is then read whole into memory. From there offsets count from the start of that buffer,
 * until ReadVideoTrackHeaders adds the buffer's place in the file. WriteFirstVideoTrackMatrix
 * depends on that sum, as it seeks straight to it.
 */
#include "Media/NBMovieTracks.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <optional>

namespace {

// A movie box larger than this is not read: real ones hold a few megabytes
// of sample tables at most.
constexpr qint64 kLargestMovieBox = 64 * 1024 * 1024;

struct Box {
    QByteArray type;
    qint64 start = 0; // of the contents, after the header
    qint64 size = 0;  // of the contents
};

// Checks no bounds: the caller makes sure that four bytes are there.
uint32_t Read32(const QByteArray &bytes, qint64 at)
{
    return qFromBigEndian<uint32_t>(bytes.constData() + at);
}

// The box whose header starts at offset in a span of limit bytes; none when
// the header or the contents would pass the limit.
std::optional<Box> BoxAt(const QByteArray &header, qint64 offset, qint64 limit)
{
    if (header.size() < 8 || limit - offset < 8)
        return std::nullopt;
    // The size field counts the header too. 1 means that the real size follows as 64 bits, 0 that
    // the box runs to the end of the span. So a field of 24 at offset 100 gives contents of 16
    // bytes starting at 108.
    quint64 size = Read32(header, 0);
    qint64 headerSize = 8;
    if (size == 1) {
        if (header.size() < 16 || limit - offset < 16)
            return std::nullopt;
        size = qFromBigEndian<quint64>(header.constData() + 8);
        headerSize = 16;
    } else if (size == 0) {
        size = quint64(limit - offset);
    }
    // A size below the header's would give negative contents and could keep a walk from moving on.
    // With this check each box moves its walk forward by at least 8 bytes.
    if (size < quint64(headerSize) || size > quint64(limit - offset))
        return std::nullopt;
    return Box{header.mid(4, 4), offset + headerSize, qint64(size) - headerSize};
}

// The child boxes in bytes[start, start + size).
std::vector<Box> Children(const QByteArray &bytes, qint64 start, qint64 size)
{
    std::vector<Box> boxes;
    const qint64 end = start + size;
    for (qint64 at = start; at < end;) {
        // Near the end mid() gives fewer than 16 bytes, which BoxAt checks for. A bad box ends the
        // walk, and the boxes found before it are kept.
        const auto box = BoxAt(bytes.mid(at, 16), at, end);
        if (!box)
            break;
        boxes.push_back(*box);
        at = box->start + box->size;
    }
    return boxes;
}

// The first box of the type, as a pointer into the vector: it holds only while the caller keeps
// that vector alive and unchanged.
const Box *Find(const std::vector<Box> &boxes, const char *type)
{
    for (const Box &box : boxes)
        if (box.type == type)
            return &box;
    return nullptr;
}

// The header of a track whose handler is "vide"; none otherwise.
std::optional<NBVideoTrackHeader> VideoTrack(const QByteArray &moov, const Box &trak)
{
    const auto boxes = Children(moov, trak.start, trak.size);
    const Box *tkhd = Find(boxes, "tkhd");
    const Box *mdia = Find(boxes, "mdia");
    if (!tkhd || !mdia)
        return std::nullopt;
    const auto media = Children(moov, mdia->start, mdia->size);
    const Box *hdlr = Find(media, "hdlr");
    // The handler type follows the version, the flags and a 4-byte field, hence offset 8 and at
    // least 12 bytes.
    if (!hdlr || hdlr->size < 12 || moov.mid(hdlr->start + 8, 4) != "vide")
        return std::nullopt;
    // Version 1 widens the times and the duration to 64 bits.
    const qint64 matrixAt = tkhd->start + (moov.at(tkhd->start) == 1 ? 52 : 40);
    // 44 bytes are the nine matrix numbers (36) and the width and height (4 each) read below.
    if (tkhd->start + tkhd->size < matrixAt + 44)
        return std::nullopt;
    NBVideoTrackHeader header;
    for (size_t i = 0; i < header.matrix.size(); ++i)
        header.matrix[i] = Read32(moov, matrixAt + qint64(4 * i));
    header.matrixOffset = matrixAt;
    header.turned = Read32(moov, matrixAt) == 0;
    // 16.16 fixed point: a stored 0x02800000 is 640.0.
    header.width = Read32(moov, matrixAt + 36) / 65536.0;
    header.height = Read32(moov, matrixAt + 40) / 65536.0;
    return header;
}

} // namespace

std::vector<NBVideoTrackHeader> ReadVideoTrackHeaders(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadVideoTrackHeaders(file);
}

std::vector<NBVideoTrackHeader> ReadVideoTrackHeaders(QIODevice &file)
{
    const qint64 length = file.size();
    std::optional<Box> moovBox;
    for (qint64 at = 0; at < length && !moovBox;) {
        if (!file.seek(at))
            return {};
        // Only the header is read; the contents are skipped by seeking, so large sound and picture
        // data before "moov" costs nothing.
        const auto box = BoxAt(file.read(16), at, length);
        if (!box)
            return {};
        if (box->type == "moov")
            moovBox = box;
        at = box->start + box->size;
    }
    if (!moovBox || moovBox->size > kLargestMovieBox || !file.seek(moovBox->start))
        return {};
    const QByteArray moov = file.read(moovBox->size);
    if (moov.size() != moovBox->size)
        return {};
    std::vector<NBVideoTrackHeader> headers;
    for (const Box &box : Children(moov, 0, moov.size()))
        if (box.type == "trak")
            if (auto header = VideoTrack(moov, box)) {
                // VideoTrack counted from the start of the moov contents; this makes it a position
                // in the file.
                header->matrixOffset += moovBox->start;
                headers.push_back(*header);
            }
    return headers;
}

// Replaces 36 bytes where they lie, so the file's length and the other boxes' offsets stay as they
// are. The same open file serves for finding the place and for writing.
bool WriteFirstVideoTrackMatrix(const QString &path, const std::array<uint32_t, 9> &matrix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const std::vector<NBVideoTrackHeader> headers = ReadVideoTrackHeaders(file);
    if (headers.empty() || !file.seek(headers.front().matrixOffset))
        return false;
    QByteArray bytes(qsizetype(4 * matrix.size()), Qt::Uninitialized);
    for (size_t i = 0; i < matrix.size(); ++i)
        qToBigEndian(matrix[i], bytes.data() + 4 * i);
    // Flushing brings out a failure of the buffered write here, while it can still be returned.
    return file.write(bytes) == bytes.size() && file.flush();
}
