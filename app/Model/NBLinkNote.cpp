/*
 * Keeps the address of a link note in step with the file it points to, and saves and loads the
 * note. NBNoteAddress holds the address together with the move count of its file reference; a
 * differing count later means that the file has moved and the address must be rebuilt. Reading the
 * address through url() and saving the note both make that check first. On loading, the address
 * has to be stored before the reference is assigned, because the reference is chosen from it.
 */
#include "Model/NBLinkNote.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/internalLink.h"
#include "Core/link.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBFileRef.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBScrambler.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"

#include <QUrl>

#include <algorithm>

namespace {

QString Scrambled(const QString &text)
{
    return ScrambleEnabled() ? ScrambleString(text) : text;
}

// Does nothing without a notebook, its storage or an element, so callers need not check.
void SaveThroughNotebook(NBNotebook *notebook, const std::shared_ptr<NBElement> &element)
{
    if (notebook && notebook->storage() && element)
        notebook->storage()->saveElement(element);
}

} // namespace

void NBNoteAddress::assignFileRef(NBNote &note, const QString &guid, NBNotebook *notebook, const GuidMap *guidMap)
{
    // The old reference goes first, so a change from a file address to a web address leaves none
    // behind.
    note.setFileRef(nullptr);
    if (!m_url.startsWith(QLatin1String("file:/")) && !m_url.startsWith(QLatin1String("file:~/")))
        return;
    QString refGuid;
    if (!guid.isEmpty() && !guidMap) {
        refGuid = guid;
        if (notebook) {
            std::shared_ptr<NBElement> known = notebook->elementForGuid(guid, kElementFileRef);
            if (known) {
                // m_moveCount keeps its old value here. If the known reference has another count,
                // the next updateUrlForMovedFile rewrites the address from the reference's path.
                note.setFileRef(std::move(known));
                return;
            }
        }
    }
    const QString path = PathFromFileUrl(m_url);
    if (!notebook || path.isEmpty())
        return;
    std::shared_ptr<NBFileRef> made = NBFileRef::fileRefWithPath(path, *notebook, refGuid, QString());
    if (!made)
        return;
    // Taking over the present count marks the address as current until the reference's count
    // changes again.
    m_moveCount = made->moveCount();
    note.setFileRef(made);
    SaveThroughNotebook(notebook, made);
}

void NBNoteAddress::updateUrlForMovedFile(NBNote &note)
{
    auto *file = dynamic_cast<NBFileRef *>(note.fileRef().get());
    // An address made at count 2 stays as it is while the reference says 2; at 3 it is rebuilt. An
    // empty path never replaces an address.
    if (!file || file->moveCount() == m_moveCount || file->path().isEmpty())
        return;
    m_url = UpdateRelativeFileUrl(FileUrlForPath(file->path()));
    m_moveCount = file->moveCount();
    SaveThroughNotebook(file->notebookElement(), note.fileRef());
}

NBLinkNote::NBLinkNote(const QString &guid)
    : NBNote(guid, kNoteTypeLink), m_fontSize(ModelSettings().defaultLinkSize())
{
}

std::shared_ptr<NBElement> NBLinkNote::copy() const
{
    auto note = std::make_shared<NBLinkNote>(guid());
    copyNoteInto(*note);
    note->m_displayText = m_displayText;
    note->m_address = m_address;
    note->m_fontSize = m_fontSize;
    return note;
}

QString NBLinkNote::url()
{
    m_address.updateUrlForMovedFile(*this);
    return m_address.url();
}

void NBLinkNote::setUrl(const QString &url)
{
    // The address must be set before assignFileRef reads it. The empty GUID skips the search for a
    // known reference, and without a notebook a file address gets no reference.
    m_address.setUrlOnly(url);
    m_address.assignFileRef(*this, QString(), dynamic_cast<NBNotebook *>(notebook()), nullptr);
}

bool NBLinkNote::ensureDataLoaded()
{
    if (m_address.url().isEmpty()) {
        BW_ASSERT_FAILED("Data never set for link");
        setPurge(true);
        return false;
    }
    if (m_displayText.isEmpty())
        m_displayText = DisplayTextForLinkNote(*this);
    return true;
}

void NBLinkNote::saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo)
{
    // Must come before the link attribute is written, or the record would hold the place the file
    // has left.
    m_address.updateUrlForMovedFile(*this);
    if (!m_displayText.isEmpty())
        encoder.addTag(QStringLiteral("displayAs"), Scrambled(m_displayText));
    if (const std::shared_ptr<NBElement> &file = fileRef()) {
        RegisterFileRefForSave(file, saveInfo);
        // The attributes from here on belong to the data tag that closes the record, so displayAs
        // has to be written before them.
        encoder.addAttribute(QStringLiteral("id"),
                             saveInfo.archiveForm ? file->guid() : StoreAndRemapGuid(saveInfo, file->guid()));
    }
    encoder.addAttribute(QStringLiteral("link"), Scrambled(LeafText(SaveLinkString(saveInfo, m_address.url()))));
    encoder.addAttribute(QStringLiteral("size"), int64_t(m_fontSize));
    encoder.openAndCloseTag(QStringLiteral("data"));
}

void NBLinkNote::loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    switch (decoder.key()) {
    case kNBKeyDisplayAs:
        m_displayText = decoder.value();
        break;
    case kNBKeyLink:
        m_address.setUrlOnly(decoder.value());
        break;
    case kNBKeySize:
        // A negative size becomes 0 before the unsigned conversion, which would turn -1 into a
        // huge number.
        m_fontSize = uint64_t(std::max<int64_t>(decoder.longValue(), 0));
        break;
    default:
        NBNote::loadSpecialFromXml(decoder, openInfo);
        break;
    }
}

bool NBLinkNote::loadData(BWXmlDecoder &decoder, OpenInfo &openInfo)
{
    const QString link = decoder.stringAttributeForTag(u"link");
    // A null string leaves the address as it is, while an empty one replaces it.
    if (!link.isNull())
        m_address.setUrlOnly(link);
    const QString size = decoder.stringAttributeForTag(u"size");
    if (!size.isNull())
        m_fontSize = uint64_t(std::max(decoder.integerAttributeForTag(u"size"), 0));
    m_address.assignFileRef(*this, decoder.stringAttributeForTag(u"id"), NotebookOf(openInfo),
                            openInfo.guidMap ? &*openInfo.guidMap : nullptr);
    // Leaves the data element only after its attributes, id included, have been read.
    SkipElement(decoder);
    return true;
}

QString DisplayTextForLinkNote(NBLinkNote &note)
{
    const QString url = note.url();
    if (url.isEmpty())
        return QString();
    // For example, "a%20b" is shown as "a b".
    if (!IsInternalLink(url))
        return QUrl::fromPercentEncoding(url.toUtf8());
    std::optional<QString> shortText;
    const QString path = DisplayTextForInternalLink(url, &shortText);
    return shortText ? *shortText : path;
}

bool NBLinkNote::seriousConflictWith(NBNote &other, uint64_t lastSync)
{
    auto *theirs = dynamic_cast<NBLinkNote *>(&other);
    // Going through url() on both sides brings each address up to date with its moved file before
    // they are compared, so this comparison can change and save state.
    if (theirs && url() != theirs->url())
        return true;
    return NBNote::seriousConflictWith(other, lastSync);
}
