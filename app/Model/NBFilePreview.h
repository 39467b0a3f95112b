#pragma once

#include "BWAsyncOperation.h"

#include <QImage>
#include <QString>

#include <cstdint>

class QThreadPool;

// The longest side of a file note's preview, in pixels.
inline constexpr int kFilePreviewSize = 512;

// What a preview made in the background hands to the main thread: the
// file's name, the note, whether the change is an undo step, and on success
// the picture, when it was made and the GUID its reference is to take.
struct NBFilePreviewResult {
    QString name;
    QString noteGuid;
    bool undo = false;
    QImage image;  // null when no picture could be had
    uint64_t lastSave = 0;
    QString ref;
};

// Makes the picture of a file note's content on the application's queue
// and hands it to the main thread (FilePreviewCreated). It reads only the
// file: every change of the notebook happens on the main thread.
class NBMakePreviewOperation : public BWAsyncOperation
{
public:
    NBMakePreviewOperation(const QString &filePath, const QString &fileRefGuid, const QString &noteGuid, bool undo,
                           bool warnOnErrror);

    // True when a picture was made. Without one, only a warned operation
    // hands its result on, so that the user is told.
    bool performOperation() override;

    const QString &filePath() const { return m_filePath; }
    const QString &fileRefGuid() const { return m_fileRefGuid; }
    const QString &noteGuid() const { return m_noteGuid; }
    bool undo() const { return m_undo; }
    bool warnOnErrror() const { return m_warnOnErrror; }

private:
    QString m_filePath;
    QString m_fileRefGuid;
    QString m_noteGuid;
    bool m_undo;
    bool m_warnOnErrror;
};

// A picture of the file's content at most kFilePreviewSize pixels wide and
// high: through Qt's image readers, the first page of a PDF, or the
// desktop's thumbnailers; null for a type none of them knows.
QImage MakeFilePreview(const QString &path);

// On the main thread: gives the note the preview, or, without a picture,
// tells the user "Can't use preview for file.". A note no open notebook
// holds any more is left alone.
void FilePreviewCreated(const NBFilePreviewResult &result);

// The application's queue of background work; the process's global pool
// until the application installs its own (null restores that).
QThreadPool &PreviewOperationQueue();
void SetPreviewOperationQueue(QThreadPool *queue);
