/*
 * Turns an old notebook, or the old page-template folder, into one new container file.
 * ConvertOldNotebook drives the steps over a single ConversionContext, which carries the open
 * writer, the in-memory directory, the next free offset, the first failure and the items still
 * pending. Items met while the old notebook is read pass through EnterItem, which writes some at
 * once and parks data items in the pending map until HandlePendingData, when more is known about
 * the notes that use them. The order matters: StartContainer writes a provisional prefix, the
 * items and notes follow, and FinishContainer appends the directory before it replaces the prefix.
 * A failure at any step ends with the partly written file being removed.
 */
#include "Controllers/Q3ConversionContext.h"

#include "BWArray.h"
#include "BWFileReader.h"
#include "BWFileLocator.h"
#include "BWFileWriter.h"
#include "BWXmlEncoder.h"
#include "CompoundFileReader.h"
#include "Core/Q3DB.h"
#include "Core/fileSupport.h"
#include "Model/NBFileRef.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNote.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBSaveInfo.h"
#include "NotebookFileReader.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwStrings.h"
#include "bwUniqueName.h"
#include "bwWholeFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

// Largest item that ReadItem takes into memory: 2,147,483,647 bytes, the highest value of a signed
// 32-bit integer.
constexpr uint32_t kMaxItemBytes = 0x7fffffff;

// The whole extension is compared, so "HFquilo" does not match a path ending in ".HFquilo2", while
// ".hfquilo2" matches "HFquilo2".
bool HasExtension(const QString &path, const char *extension)
{
    return pathExtension(path).compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// The first failure wins: a later call leaves the message and the contact flag alone. Callers can
// therefore add a general message on the way out without hiding the specific one. The result is
// always false, so that a caller can return it directly.
bool Fail(ConversionContext &context, const QString &message, bool contact)
{
    if (context.failure.message.isEmpty()) {
        context.failure.message = message;
        context.failure.contact = contact;
    }
    return false;
}

// A full disk is something the user can put right, so it does not set the contact flag; every
// other write error does.
bool FailWrite(ConversionContext &context, FileErrorCode code)
{
    if (code == kFileErrorDiskFull)
        return Fail(context, QStringLiteral("Your disk is full."), false);
    return Fail(context, QStringLiteral("The version 3 notebook could not be created due to a write error."), true);
}

// The folder that receives recordings copied out of an old notebook.
QString RecordingsFolder()
{
    const NBFileRefHost *host = FileRefHost();
    // Without a host, or with no recording path chosen, recordings go to the notebook folder.
    const QString chosen = host ? host->recordingPath() : QString();
    return chosen.isEmpty() ? NotebookFolderPath() : chosen;
}

// Audio and video of old notebooks become recordings: data inside the old
// notebook is copied into the recordings folder once, outside files are
// referred to where they are.
bool HandleAudioVideo(ConversionContext &context, const QString &guid, const Q3ConversionLocator &locator)
{
    // Returns false only when the reference element cannot be written. A recording that cannot be
    // exported or copied is logged and the conversion goes on.
    const bool video = locator.noteType == kNoteTypeVideo;
    const QString extension = SafeFileExtension(pathExtension(locator.filePath));
    const QString name = VideoFileName(video, QDateTime::fromSecsSinceEpoch(qint64(locator.creationDate)));
    const QString target = QDir(RecordingsFolder()).filePath(extension.isEmpty() ? name : name + u'.' + extension);
    // Outside version 1 the bytes are read through ReadItem and written out as a file of their
    // own. A target that already exists is left as it is, and NewOnly keeps the open from
    // overwriting one that appears after the check.
    if (!context.version1) {
        if (!QFileInfo::exists(target)) {
            const std::optional<QByteArray> bytes = ReadItem(context, locator);
            QFile file(target);
            if (!bytes || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(*bytes) != bytes->size())
                LogString(QStringLiteral("_HandleAudioVideo: Can't export a/v file %1 to recordings folder")
                              .arg(locator.filePath));
        }
        return WriteExternalFileRef(context, guid, target, true, true);
    }
    // From here on the notebook is version 1, where the first character of the path decides: "."
    // and "@" paths are kept as they stand and get no locator, "~" paths get one, and the rest are
    // resolved against the media folder.
    const QString &path = locator.filePath;
    if (path.startsWith(u'.') || path.startsWith(u'@'))
        return WriteExternalFileRef(context, guid, path, false, true);
    if (path.startsWith(u'~'))
        return WriteExternalFileRef(context, guid, path, true, true);
    const QString media = QDir::cleanPath(context.mediaPath);
    // Cleaning both paths first resolves ".." parts, so the prefix test sees where the path really
    // leads. With media "/n/Media", the path "a/../../x.mov" becomes "/n/x.mov" and is not inside.
    // The slash added to the prefix keeps "/n/Media2/x.mov" from counting as inside.
    const QString source = QDir::cleanPath(path.startsWith(u'/') ? path : media + u'/' + path);
    const bool inMedia = source.startsWith(media + u'/');
    if (path.startsWith(u'/') && !inMedia)
        return WriteExternalFileRef(context, guid, path, true, true);
    // A relative path that leads out of the "Media" folder names nothing of
    // the notebook's: it is not followed.
    if (!inMedia) {
        LogString(QStringLiteral("_HandleAudioVideo: %1 is outside the notebook's media").arg(path));
        // True means the item is skipped, not that the conversion failed.
        return true;
    }
    if (!QFileInfo::exists(target)) {
        QString reason;
        if (!CopyWholeFile(source, target, reason))
            LogString(QStringLiteral("_HandleAudioVideo: Failed to copy a/v file %1 to recordings folder. %2")
                          .arg(path, reason));
    }
    return WriteExternalFileRef(context, guid, target, true, true);
}

bool HandlePendingData(ConversionContext &context)
{
    // The GUIDs are gathered first because handling an item can register further entries in the
    // same map.
    std::vector<QString> guids;
    for (const auto &[guid, locator] : context.pending)
        guids.push_back(guid);
    for (const QString &guid : guids) {
        Q3ConversionLocator &locator = context.pending[guid];
        // No note has claimed this item, so its type is taken from the file itself.
        if (locator.noteType == 0)
            locator.noteType = TypeOfFile(locator.filePath, nullptr);
        // Set before the item can be skipped below, so that the second pass does not pick up an
        // entry this pass has already looked at.
        locator.handled = true;
        // Entries with no path are skipped, and so are those of length 0. The exception is a
        // version-1 recording, which needs only its path: an empty picture is passed over, a
        // version-1 audio entry of length 0 is not.
        const bool recording = locator.noteType == kNoteTypeAudio || locator.noteType == kNoteTypeVideo;
        // A version-1 recording is referred to by its path, whether its file
        // is there today or not.
        if (locator.filePath.isEmpty() || (locator.length == 0 && !(recording && context.version1)))
            continue;
        // A copy is handed on, so that changes the handlers make to the map cannot alter the item
        // while it is being written.
        const Q3ConversionLocator item = locator;
        const bool handled = recording ? HandleAudioVideo(context, guid, item)
                                       : HandleFileData(context, guid, item, item.type);
        if (!handled)
            return false;
    }
    // Pictures that text met while the pass ran.
    guids.clear();
    // Entries the first pass saw are already marked handled, which leaves those registered since
    // then with the text note type.
    for (const auto &[guid, locator] : context.pending)
        if (!locator.handled && locator.noteType == kNoteTypeText)
            guids.push_back(guid);
    for (const QString &guid : guids) {
        Q3ConversionLocator &locator = context.pending[guid];
        locator.handled = true;
        BW_ASSERT(locator.dataFormat != kQ3FormatRtf, "RTF not handled but has textNoteType", {});
        if (!HandleFileData(context, guid, Q3ConversionLocator(locator), kQ3TypeData))
            return false;
    }
    return true;
}

// Writes the directory and the file prefix: the new file becomes a
// committed container.
bool FinishContainer(ConversionContext &context)
{
    BWArray &directory = *context.directory;
    const uint64_t count = directory.count();
    // Entry 0 is the place StartContainer reserved for the notebook's table of contents. A
    // location still at 0 means that it was never written.
    Q3DBDirectoryEntry notebookEntry = Q3DBDirectoryEntry::unpack(static_cast<const uint8_t *>(directory.entryAtIndex(0)));
    if (notebookEntry.location == 0)
        return Fail(context, QStringLiteral("The notebook is incomplete: the table of contents is missing."), true);
    if (!IsValidQ3DBGuid(context.notebookGuid))
        return Fail(context, QStringLiteral("The notebook identity could not be determined."), true);

    Q3DBElementPrefix prefix;
    prefix.type = kQ3TypeDirectory;
    prefix.format = kQ3FormatDirectory;
    // The length covers the entries but not this header record. With 3 entries the data is 3
    // records long, while the directory takes up 4 records in the file.
    prefix.dataLength = count * kQ3RecordSize;
    prefix.guid = context.notebookGuid.toLatin1();
    uint8_t record[kQ3RecordSize];
    prefix.pack(record);
    // The directory goes after the last item, so nothing may be appended to the container once
    // this offset is taken.
    const uint64_t directoryOffset = context.nextOffset;
    if (!context.writer->writeData(record, kQ3RecordSize, directoryOffset))
        return FailWrite(context, context.writer->error());
    QByteArray entries(qsizetype(count * kQ3RecordSize), '\0');
    for (uint64_t index = 0; index < count; ++index) {
        auto *slot = reinterpret_cast<uint8_t *>(entries.data()) + index * kQ3RecordSize;
        Q3DBDirectoryEntry entry = Q3DBDirectoryEntry::unpack(static_cast<const uint8_t *>(directory.entryAtIndex(index)));
        // The embedded flag is filled in only now, because a note may claim its data after the
        // data's entry was made. An entry with no pending item gets false; entry 0, the notebook's
        // own, keeps what it has.
        if (index > 0) {
            const auto found = context.pending.find(QString::fromLatin1(entry.guid));
            entry.embeddedInText = found != context.pending.end() && found->second.embeddedInText;
        }
        entry.pack(*reinterpret_cast<uint8_t(*)[kQ3RecordSize]>(slot));
    }
    if (!context.writer->writeData(entries.constData(), uint64_t(entries.size()), directoryOffset + kQ3RecordSize))
        return FailWrite(context, context.writer->error());

    // The prefix at offset 0 is written last, since it is what makes the directory reachable. If
    // an earlier step fails, the provisional prefix from StartContainer is still in place.
    Q3DBFilePrefix filePrefix;
    filePrefix.masterFlag = context.master ? 1 : 0;
    filePrefix.directoryOffset = directoryOffset;
    // The end of the directory: its offset, one header record and all the entries.
    filePrefix.logicalSize = directoryOffset + kQ3RecordSize + uint64_t(entries.size());
    filePrefix.guid = context.notebookGuid.toLatin1();
    filePrefix.pack(record);
    if (!context.writer->writeData(record, kQ3RecordSize, 0) || !context.writer->sync())
        return FailWrite(context, context.writer->error());
    return true;
}

bool StartContainer(ConversionContext &context, const QString &oldPath, const QString &folder)
{
    context.directory = BWArray::create(kQ3RecordSize, 200);
    if (!context.directory)
        return Fail(context, QStringLiteral("An unknown error occurred."), true);
    // Reserves index 0 for the notebook before any item is added. FinishContainer and
    // DropDirectoryEntry both rely on the notebook being there.
    Q3DBDirectoryEntry reserved;
    reserved.type = kQ3TypeNotebook;
    uint8_t record[kQ3RecordSize];
    reserved.pack(record);
    context.directory->addEntry(record);

    // The new file is meant for the folder asked for; the notebook folder stands in when that one
    // cannot be written to.
    const QString target = CanWriteToFolder(folder) ? folder : NotebookFolderPath();
    context.newPath = UniqueFileName(target, fileNameMinusExtension(oldPath), kQ3Extension);
    FileErrorCode code = 0;
    context.writer = BWFileWriter::create(context.newPath, &code);
    if (!context.writer) {
        // An empty path tells ConvertOldNotebook that there is no file of this conversion to
        // remove.
        context.newPath.clear();
        return FailWrite(context, code);
    }
    // Provisional until the directory is written: a file left by a crash
    // has no directory and is refused.
    Q3DBFilePrefix prefix;
    prefix.pack(record);
    if (!context.writer->writeData(record, kQ3RecordSize, 0))
        return FailWrite(context, context.writer->error());
    // Items start right after the prefix record.
    context.nextOffset = kQ3RecordSize;
    // A notebook that exists only in memory, with a GUID of its own, in which WriteExternalFileRef
    // can make its file references.
    context.scratchNotebook = std::make_shared<NBNotebook>(guidString());
    return true;
}

bool ConvertItems(ConversionContext &context, const QString &oldPath)
{
    if (HasExtension(oldPath, "HFquilo2"))
        return ConvertV2(context, oldPath);
    if (HasExtension(oldPath, "HFquilo"))
        return ConvertV1(context, oldPath);
    // The old page-template folder: a notebook of its own, named "Templates".
    context.notebookGuid = guidString();
    // This has to run before the XML below is built, because the section list is read from the
    // context afterwards.
    if (!ConvertV1(context, oldPath))
        return false;
    QString sections;
    for (const QString &section : context.sections)
        sections += QStringLiteral("\t\t<section>%1</section>\n").arg(section);
    const QString xml = QStringLiteral("%1\t<notebook id=\"%2\">\n\t<name>Templates</name>\n\t<nopreview>1</nopreview>\n"
                                       "\t<sections>\n%3\t</sections>\n\t</notebook>\n")
                            .arg(QLatin1String(kXmlDeclaration), context.notebookGuid, sections);
    return WriteNotebookXmlFromToc(context, xml, context.notebookGuid);
}

bool ConvertOldNotebookCore(ConversionContext &context, const QString &oldPath, const QString &folder)
{
    if (!StartContainer(context, oldPath, folder))
        return false;
    // The general message counts only if no step recorded a more exact one, since Fail keeps the
    // first.
    if (!ConvertItems(context, oldPath) || !HandlePendingData(context))
        return Fail(context, QLatin1String(kOldNotebookUnreadable), true);
    if (!WriteConvertedNotes(context))
        return false;
    return FinishContainer(context);
}

} // namespace

// On success path is changed to the new file. On failure it keeps its old value, failure is filled
// in and the new file is removed. Exceptions do not leave this function: they are logged and take
// the same clean-up path as an ordinary failure.
bool ConvertOldNotebook(QString &path, const QString &folder, Q3ConversionFailure &failure)
{
    ConversionContext context;
    bool converted = false;
    try {
        converted = ConvertOldNotebookCore(context, path, folder);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Conversion failed"));
        converted = false;
    }
    // The writer is released before the file may be removed, because some platforms refuse to
    // delete a file that is still open.
    context.writer.reset();
    // There is no scratch notebook if StartContainer stopped before making it.
    if (context.scratchNotebook)
        context.scratchNotebook->prepareToClose(false);
    if (!converted) {
        if (!context.newPath.isEmpty())
            QFile::remove(context.newPath);
        failure = context.failure;
        // Some steps can return false, or throw, without recording a message, so the caller is
        // given a general one.
        if (failure.message.isEmpty())
            failure.message = QStringLiteral("An unknown error occurred.");
        return false;
    }
    path = context.newPath;
    return true;
}

bool WriteStringElement(ConversionContext &context, const QString &text, uint32_t type, uint32_t format,
                        const QString &guid)
{
    // Code 0 means success; any other code is turned into the failure message by FailWrite.
    const FileErrorCode code =
        WriteQ3DBStringElement(text, guid, type, format, *context.directory, *context.writer, context.nextOffset);
    return code == 0 || FailWrite(context, code);
}

bool WriteDataElement(ConversionContext &context, const QByteArray &data, uint32_t type, uint32_t format,
                      const QString &guid, const QString &extension, uint64_t modificationTime)
{
    // Times past 32 bits are held at the maximum instead of wrapping: 5,000,000,000 is stored as
    // 4,294,967,295, where a plain cast would give 705,032,704.
    const FileErrorCode code =
        WriteQ3DBDataElement(data, guid, type, format, extension, uint32_t(std::min<uint64_t>(modificationTime, UINT32_MAX)),
                             *context.directory, *context.writer, context.nextOffset);
    return code == 0 || FailWrite(context, code);
}

void DropDirectoryEntry(ConversionContext &context, const QString &guid)
{
    const QByteArray key = guid.toLatin1();
    BWArray &directory = *context.directory;
    // Walks from the newest entry down and stops before index 0, so the notebook's reserved entry
    // cannot be dropped. With 3 entries it looks at 2, then 1; with only the reserved one the loop
    // does not run. At most one entry is removed, and bytes already in the file stay there.
    for (uint64_t index = directory.count(); index-- > 1;) {
        if (Q3DBDirectoryEntry::unpack(static_cast<const uint8_t *>(directory.entryAtIndex(index))).guid == key) {
            directory.deleteEntryAtIndex(index);
            return;
        }
    }
}

bool WriteExternalFileRef(ConversionContext &context, const QString &guid, const QString &path, bool withLocator,
                          bool recording)
{
    // One reference is written per GUID. The GUID is marked before the attempt, so a reference
    // that could not be made is not tried again.
    if (context.written.contains(guid))
        return true;
    context.written.insert(guid);
    const QString archive =
        withLocator ? BWFileLocator(path, kLocatorLocal).archive(false).value_or(QString()) : QString();
    const std::shared_ptr<NBFileRef> fileRef =
        recording ? NBFileRef::recordingFileRefWithPath(path, *context.scratchNotebook, guid, archive)
                  : NBFileRef::fileRefWithPath(path, *context.scratchNotebook, guid, archive);
    if (!fileRef) {
        LogString(QStringLiteral("Can't refer to \"%1\"").arg(path));
        // A path that cannot be referred to costs only this reference; just a failed write makes
        // the result false and stops the conversion.
        return true;
    }
    SaveInfo saveInfo;
    BWXmlEncoder encoder;
    if (!fileRef->saveToXml(encoder, saveInfo))
        return true;
    return WriteStringElement(context, encoder.xml(), kQ3TypeFileRef, kQ3FormatXml, guid);
}

void RegisterNoteData(ConversionContext &context, const QString &dataGuid, const QString &noteGuid,
                      int32_t noteType, bool embedded)
{
    // A note may name its data before or after EnterItem meets it. If the entry is missing, one is
    // made with the current section and no path, which EnterItem can complete later.
    auto found = context.pending.find(dataGuid);
    if (found == context.pending.end()) {
        Q3ConversionLocator locator;
        locator.sectionGuid = context.currentSection;
        found = context.pending.emplace(dataGuid, locator).first;
    }
    found->second.noteType = noteType;
    // An empty note GUID does not erase one given earlier, whereas the note type and the embedded
    // flag are replaced on each call.
    if (!noteGuid.isEmpty())
        found->second.noteGuid = noteGuid;
    found->second.embeddedInText = embedded;
}

bool EnterItem(ConversionContext &context, const QString &name, Q3ConversionLocator locator)
{
    // A name ending in "~" is a copy left beside an item; converted, it would
    // take that item's GUID.
    if (name.endsWith(u'~'))
        return true;
    // The item's file name without its extension is its GUID, and so its key in the pending map.
    const QString guid = fileNameMinusExtension(name);
    if (locator.sectionGuid.isEmpty())
        locator.sectionGuid = context.currentSection;
    // What a note registered earlier takes precedence over the values passed in; the place, length
    // and format still come from the item itself. The section is taken over only if it was set.
    if (const auto registered = context.pending.find(guid); registered != context.pending.end()) {
        const Q3ConversionLocator &earlier = registered->second;
        if (!earlier.sectionGuid.isEmpty())
            locator.sectionGuid = earlier.sectionGuid;
        locator.noteType = earlier.noteType;
        locator.noteGuid = earlier.noteGuid;
        locator.embeddedInText = earlier.embeddedInText;
    }
    // Data and encrypted items wait for HandlePendingData, as the note that says what they are may
    // not have been read yet. Other types are written right away.
    if (locator.type == kQ3TypeData || locator.type == kQ3TypeCrypt) {
        context.pending[guid] = locator;
        return true;
    }
    return HandleFileData(context, guid, locator, locator.type);
}

std::optional<QByteArray> ReadItem(const ConversionContext &context, const Q3ConversionLocator &locator)
{
    QString reason;
    // An item with a location inside a compound file is read from there; anything else is read as
    // a file at its path. Failures of either kind are logged here, and the caller gets no value.
    if (locator.location != 0 && context.compound) {
        BWFileReader &reader = *context.compound->reader;
        // Extents were checked for the tables only: an item's own may still
        // lie outside the file.
        if (locator.length > kMaxItemBytes || !EndsWithin(locator.location, locator.length, reader.fileSize())) {
            reason = QStringLiteral("The item lies outside the file.");
        } else {
            // The buffer can start uninitialized because it is returned only after a read that
            // filled it.
            QByteArray bytes(qsizetype(locator.length), Qt::Uninitialized);
            if (reader.readDataTo(bytes.data(), locator.length, locator.location))
                return bytes;
            reason = QStringLiteral("The file could not be read.");
        }
    } else {
        const WholeFileData file = ReadWholeFile(locator.filePath, kMaxItemBytes);
        if (file.ok())
            return file.data;
        reason = WholeFileFailureReason(file, kMaxItemBytes);
    }
    LogString(QStringLiteral("Can't read \"%1\". %2").arg(locator.filePath, reason));
    return std::nullopt;
}
