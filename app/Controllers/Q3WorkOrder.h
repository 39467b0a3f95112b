#pragma once

#include "Controllers/Q3ElementLocator.h"
#include "bwFileErrors.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

class BWFileReaderWriter;

// One background write of one element block at a place that the file
// controller chose on the main thread. The order is made and placed on the
// main thread, executed on the notebook's work queue, and completed back on
// the main thread (Q3FileController::workOrderFinished), where the directory
// in memory changes. Execution touches nothing but the file and the order.
class Q3WorkOrder
{
public:
    enum class Status : int32_t { NotRun = 0, Failed = 1, Done = 2, Running = 3 };

    Q3WorkOrder(const QString &guid, const Q3ElementLocator &locator, uint64_t modificationTime);

    const QString &guid() const { return m_guid; }
    Q3ElementLocator &locator() { return m_locator; }
    const Q3ElementLocator &locator() const { return m_locator; }
    // The bytes to write; sets the locator's length.
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data);
    // An outside file to copy instead of data; sets the locator's length to
    // its size and, for format UNKN, the extension to its path's.
    const QString &filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    // Extension bytes written between prefix and data (format UNKN only).
    const QByteArray &extension() const { return m_extension; }
    void setExtension(const QString &extension);
    const QString &pageGuid() const { return m_pageGuid; }
    void setPageGuid(const QString &guid) { m_pageGuid = guid; }
    uint64_t modificationTime() const { return m_modificationTime; }
    bool deleteFile() const { return m_deleteFile; }
    void setDeleteFile(bool deleteFile) { m_deleteFile = deleteFile; }
    bool largeWorkOrder() const { return m_large; }
    void setLargeWorkOrder(bool large) { m_large = large; }
    bool storeElement() const { return m_storeElement; }
    void setStoreElement(bool storeElement) { m_storeElement = storeElement; }
    // A move: the element's block as it is (prefix, extension and data) is
    // copied from this place in the same file to the locator's.
    const std::optional<uint64_t> &moveSource() const { return m_moveSource; }
    void setMoveSource(uint64_t location) { m_moveSource = location; }

    // The bytes the element needs: prefix, extension and data (no slack).
    uint64_t elementLength() const { return kQ3RecordSize + m_locator.length + m_locator.extensionLength; }

    Status status() const { return m_status.load(); }
    FileErrorCode error() const { return m_error.load(); }

    // On the work queue: writes prefix, extension and data (or the outside
    // file's contents) at the locator's place.
    void execute(BWFileReaderWriter &writer);

private:
    bool executeCore(BWFileReaderWriter &writer);
    bool copyFileTo(BWFileReaderWriter &writer, uint64_t offset);
    bool copyBlock(BWFileReaderWriter &writer, uint64_t source);

    QString m_guid;
    Q3ElementLocator m_locator;
    QByteArray m_data;
    QString m_filePath;
    QByteArray m_extension;
    QString m_pageGuid;
    uint64_t m_modificationTime = 0;
    bool m_deleteFile = false;
    bool m_large = false;
    bool m_storeElement = false;
    std::optional<uint64_t> m_moveSource;
    std::atomic<Status> m_status{Status::NotRun};
    std::atomic<FileErrorCode> m_error{0};
};

// The buffer in which an outside file of the size is copied: the size itself
// up to 4096 bytes, else the first of 4096, 8192, 16384 ... that holds the
// smaller of the size and 4 MiB.
uint64_t Q3CopyBufferSize(uint64_t fileSize);
