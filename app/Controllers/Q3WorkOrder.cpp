/*
 * Carries out one element write in the notebook container and records how it went. The setters
 * keep the locator's lengths in step with the content, since block size and offsets are worked out
 * from them. execute then takes one of three routes through executeCore: a move copies a finished
 * block within the file, data in memory goes out in one write, and an outside file is streamed in
 * after its prefix and extension. The result is left in the order's status and error code.
 */
#include "Controllers/Q3WorkOrder.h"

#include "BWFileReader.h"
#include "BWFileReaderWriter.h"
#include "bwLog.h"
#include "bwSafeFileReplace.h"

#include <QFileInfo>

#include <exception>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint64_t kSmallCopy = 4096;
constexpr uint64_t kLargestCopyBuffer = 4194304;

} // namespace

// 10000 bytes give a buffer of 16384 and 10 MiB give 4194304. The cap is itself 4096 doubled ten
// times, so the doubling can't step past it.
uint64_t Q3CopyBufferSize(uint64_t fileSize)
{
    if (fileSize <= kSmallCopy)
        return fileSize;
    const uint64_t wanted = std::min(fileSize, kLargestCopyBuffer);
    uint64_t size = kSmallCopy;
    while (size < wanted)
        size *= 2;
    return size;
}

Q3WorkOrder::Q3WorkOrder(const QString &guid, const Q3ElementLocator &locator, uint64_t modificationTime)
    : m_guid(guid), m_locator(locator), m_modificationTime(modificationTime)
{
}

void Q3WorkOrder::setData(const QByteArray &data)
{
    m_data = data;
    m_locator.length = uint64_t(data.size());
}

void Q3WorkOrder::setFilePath(const QString &path)
{
    m_filePath = path;
    const QFileInfo info(path);
    // copyFileTo holds the file to the size taken here, both before and after it copies. A missing
    // file counts as 0 bytes.
    m_locator.length = info.exists() ? uint64_t(info.size()) : 0;
    // The locator's format must be set before this call, as it decides whether the extension is
    // kept. With UNKN, "notes.tar.gz" gives "gz" and an extension length of 2; another format
    // clears it, which executeCore asserts.
    setExtension(m_locator.format == kQ3FormatUnknown ? info.suffix() : QString());
}

void Q3WorkOrder::setExtension(const QString &extension)
{
    m_extension = extension.toUtf8();
    // The entry counts extension bytes in 16 bits; no real extension comes near.
    if (m_extension.size() > UINT16_MAX)
        m_extension.clear();
    m_locator.extensionLength = uint16_t(m_extension.size());
}

void Q3WorkOrder::execute(BWFileReaderWriter &writer)
{
    m_status = Status::Running;
    bool success = false;
    try {
        success = executeCore(writer);
    } catch (const std::exception &) {
        LogString(QStringLiteral("Work order for %1 failed due to exception").arg(m_guid));
        success = false;
    }
    // Stored last, after any error code, so that a thread that sees Done or Failed also sees the
    // code that goes with it. After an exception the status can be Failed while the code is still
    // 0.
    m_status = success ? Status::Done : Status::Failed;
}

bool Q3WorkOrder::executeCore(BWFileReaderWriter &writer)
{
    if (m_moveSource)
        return copyBlock(writer, *m_moveSource);
    uint8_t record[kQ3RecordSize];
    // The prefix has 32 bits for the time, so a larger value is held at the maximum instead of
    // wrapping: 5000000000 becomes 4294967295.
    const uint32_t time = uint32_t(std::min<uint64_t>(m_modificationTime, UINT32_MAX));
    m_locator.elementPrefix(m_guid, time).pack(record);
    BW_ASSERT(m_extension.isEmpty() || m_locator.format == kQ3FormatUnknown, "Extension with known data format");
    // Prefix, extension and the data in memory go in one write.
    std::vector<iovec> pieces{{record, kQ3RecordSize},
                              {const_cast<char *>(m_extension.constData()), m_locator.extensionLength}};
    if (m_filePath.isEmpty())
        pieces.push_back({const_cast<char *>(m_data.constData()), size_t(m_data.size())});
    const bool written = writer.writeData(pieces, m_locator.location);
    if (!m_filePath.isEmpty()) {
        // A failed prefix or extension write keeps code 0 ("Unknown error").
        return written && copyFileTo(writer, m_locator.location + kQ3RecordSize + m_locator.extensionLength);
    }
    m_error = writer.error();
    PassReplacementStep("element written");
    return written;
}

bool Q3WorkOrder::copyFileTo(BWFileReaderWriter &writer, uint64_t offset)
{
    FileErrorCode code = 0;
    const std::unique_ptr<BWFileReader> reader = BWFileReader::create(m_filePath, kWriteMutexNone, nullptr, &code);
    if (!reader) {
        m_error = kFileErrorCantRead;
        return false;
    }
    // The block and its prefix were sized for the file when the order was
    // made. A file whose size differs now, or changes while it is read, is
    // being written by someone else: the order fails rather than store it cut
    // short or padded, and the next commit takes the file again.
    const uint64_t size = m_locator.length;
    if (reader->fileSize() != size) {
        m_error = kFileErrorCantRead;
        return false;
    }
    if (size == 0)
        return true;
    uint64_t bufferSize = Q3CopyBufferSize(size);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bufferSize]);
    // When memory is short, half the size is tried once, such as 2 MiB after 4 MiB. bufferSize
    // must shrink with the buffer, because the loop below cuts its pieces by it.
    if (!buffer) {
        bufferSize /= 2;
        buffer.reset(new (std::nothrow) uint8_t[bufferSize]);
    }
    if (!buffer) {
        m_error = kFileErrorNoMemory;
        return false;
    }
    // Reads go in parts of at most 4096 bytes, writes in whole pieces. A 10000-byte file is read
    // as 4096, 4096 and 1808 bytes and goes out in one write.
    for (uint64_t done = 0; done < size;) {
        const uint64_t piece = std::min(bufferSize, size - done);
        for (uint64_t read = 0; read < piece;) {
            const uint64_t part = std::min(kSmallCopy, piece - read);
            if (!reader->readDataTo(buffer.get() + read, part, done + read)) {
                m_error = reader->error() ? reader->error() : kFileErrorCantRead;
                return false;
            }
            read += part;
        }
        if (!writer.writeData(buffer.get(), piece, offset + done)) {
            m_error = writer.error();
            return false;
        }
        done += piece;
    }
    if (reader->actualFileSize() != size) {
        m_error = kFileErrorCantRead;
        return false;
    }
    PassReplacementStep("element written");
    return true;
}

bool Q3WorkOrder::copyBlock(BWFileReaderWriter &writer, uint64_t source)
{
    const uint64_t size = elementLength();
    const uint64_t bufferSize = Q3CopyBufferSize(size);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bufferSize]);
    if (!buffer) {
        m_error = kFileErrorNoMemory;
        return false;
    }
    // The copy runs from front to back and reads each piece before writing it. If the new place
    // lies before the source the two blocks may overlap, because a write then ends before the
    // first byte not yet read.
    for (uint64_t done = 0; done < size;) {
        const uint64_t piece = std::min(bufferSize, size - done);
        if (!writer.readDataTo(buffer.get(), piece, source + done) ||
            !writer.writeData(buffer.get(), piece, m_locator.location + done)) {
            m_error = writer.error() ? writer.error() : kFileErrorCantWrite;
            return false;
        }
        done += piece;
    }
    PassReplacementStep("element moved");
    return true;
}
