#include "Model/NBNotebook.h"

#include "BWAlertService.h"
#include "BWXmlDecoder.h"
#include "Core/xmlFileKeys.h"
#include "bwPathStrings.h"

namespace {

// A file worth compacting: this large, and at least half of it free.
constexpr uint64_t kCompactableFileSize = 1'500'000;
// Section records up to this version come from notebooks made before the
// workbench had its own pane.
constexpr uint64_t kLastSectionVersionBeforeWorkbench = 2;

enum WorkbenchFunction : int32_t {
    kWorkbenchFormerDefault = 2,
    kWorkbenchDefault = 7,
};

} // namespace

bool NBNotebook::loadContentsFromController(bool reportErrors)
{
    const std::optional<QString> record = m_storage ? m_storage->copyString(guid()) : std::nullopt;
    std::unique_ptr<BWXmlDecoder> decoder = record ? BWXmlDecoder::create(*record) : nullptr;
    if (decoder) {
        decoder->setKeyDecoder(NotebookKeyTable());
        if (decoder->getNextTag() && loadFromXml(*decoder)) {
            setLockOnOpen();
            return finishNotebookOpen();
        }
    }
    if (reportErrors) {
        const QString name = fileNameMinusExtension(m_notebookPath);
        const QString text =
            m_notebookVersion <= kNotebookRecordVersion
                ? QStringLiteral("The notebook you're trying to open, \"%1\", has been damaged. Its contents can't be "
                                 "identified, so it can't be opened.")
                : QStringLiteral("The notebook you're trying to open, \"%1\", was created by a later version of "
                                 "Quilo, so it can't be opened.\n\nPlease go to our website and download the latest "
                                 "version.");
        GiveAlert(QStringLiteral("Can't open notebook."), text.arg(name));
    }
    return false;
}

bool NBNotebook::finishNotebookOpen()
{
    if (isUserNotebook())
        m_workbenchFunction = m_highestSectionVersion <= kLastSectionVersionBeforeWorkbench ? kWorkbenchFormerDefault
                                                                                            : kWorkbenchDefault;
    if (m_lockReason != kLockReasonNone)
        addMessageMask(kMessageLock);
    if (m_masterLocator)
        addMessageMask(kMessageShared);
    if (m_fileController) {
        const uint64_t size = m_fileController->fileSize();
        if (size > kCompactableFileSize && 2 * m_fileController->freeSpaceSize() >= size)
            addMessageMask(kMessageCompress);
    }
    return true;
}
