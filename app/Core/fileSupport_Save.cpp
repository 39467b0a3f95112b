/*
 * Prepares the record that one save carries along and uses it to replace GUIDs, gather outside
 * files and embed pictures. SetupSaveInfo has to run first; the GUID map then fills as GUIDs are
 * handed out, and ArchiveEmbeddedImages reads that map back, so it belongs after the elements
 * whose pictures it should hold have been written.
 */
#include "Core/fileSupport.h"

#include "BWXmlEncoder.h"
#include "Model/NBElement.h"
#include "bwBase64.h"
#include "bwErrorReason.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <algorithm>

void SetupSaveInfo(SaveInfo &saveInfo, NBNotebookRegistry *notebook, int32_t mode, bool remap)
{
    saveInfo.notebook = notebook;
    saveInfo.mode = mode;
    saveInfo.notebookGuid = notebook ? notebook->notebookGuid() : QString();
    saveInfo.files.clear();
    // Without remap an earlier map would stay in place, which is one reason the caller must start
    // from a cleared record.
    if (remap)
        saveInfo.guidMap.emplace();
    // An element save rewrites the notebook record too: without the map, a
    // template applied again after reopening would store its pictures twice.
    if (mode == kSaveModeElement && notebook)
        saveInfo.templateMap = notebook->templateMap();
}

QString StoreAndRemapGuid(SaveInfo &saveInfo, const QString &guid)
{
    if (!saveInfo.guidMap)
        return guid;
    const auto found = saveInfo.guidMap->constFind(guid);
    if (found != saveInfo.guidMap->cend())
        return found.value();
    // Without newGuids the entry maps the GUID to itself, so the map still records which GUIDs
    // were met. With it, "A" may become "X" at first, and later calls for "A" find "X" above.
    const QString replacement = saveInfo.newGuids ? guidString() : guid;
    saveInfo.guidMap->insert(guid, replacement);
    return replacement;
}

void RegisterFileRefForSave(const std::shared_ptr<NBElement> &fileRef, SaveInfo &saveInfo)
{
    if (!fileRef || saveInfo.undoForm)
        return;
    const auto *file = dynamic_cast<const NBFileReference *>(fileRef.get());
    if (!file || file->domain() != 1 || !file->hasLocator())
        return;
    // Compares the shared pointers, not GUIDs: the same object is listed once.
    if (std::find(saveInfo.files.cbegin(), saveInfo.files.cend(), fileRef) == saveInfo.files.cend())
        saveInfo.files.push_back(fileRef);
}

void ArchiveEmbeddedImages(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    if (!saveInfo.guidMap || saveInfo.guidMap->isEmpty() || !saveInfo.notebook) {
        encoder.cancelInsertion();
        return;
    }
    encoder.beginInsertion();
    encoder.openTag(QStringLiteral("images"));
    for (auto entry = saveInfo.guidMap->cbegin(); entry != saveInfo.guidMap->cend(); ++entry) {
        // The key is the GUID the notebook knows, so it serves for the lookup and is also what
        // "id" and "file" carry; the replacement is not used here.
        const QString &guid = entry.key();
        const std::shared_ptr<NBElement> element = saveInfo.notebook->elementForGuid(guid, 0);
        if (!element)
            continue;
        auto *file = dynamic_cast<NBFileReference *>(element.get());
        BW_ASSERT(element->elementType() == kElementFileRef && file,
                  "Mapping contains something other than a file ref element", continue);
        const QString name = file->path().isEmpty() ? guid : file->path();
        BWError error;
        // A picture that fails here or in the encoding below costs only its own "image"; the loop
        // goes on with the rest.
        const std::optional<QByteArray> contents = file->copyFileContents(&error);
        if (!contents) {
            LogString("Archive failed for embedded image %s. %s", qUtf8Printable(name), qUtf8Printable(reason(error)));
            continue;
        }
        const std::optional<QByteArray> text = NewBase64BytesFromData(*contents);
        if (!text) {
            LogString("Archive file for embedded image %s: can't encode image.", qUtf8Printable(name));
            continue;
        }
        // Attributes go in ahead of their tag, so they wait until reading and encoding have
        // succeeded; a skipped picture must not leave its own for the next one.
        encoder.addAttribute(QStringLiteral("id"), guid);
        encoder.addAttribute(QStringLiteral("file"), guid + QLatin1Char('.') + file->extension());
        // Base64 needs no escaping.
        encoder.addAsciiTag(QStringLiteral("image"), *text);
    }
    encoder.closeTag(QStringLiteral("images"));
    encoder.endInsertion();
}
