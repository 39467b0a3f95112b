/*
 * Takes internal links apart, builds them from elements, and rewrites them when elements get new
 * GUIDs. Reading runs from the scheme check through LinkBody and SplitFields to
 * IdentifyInternalLink, which fills the info only once the whole text has passed. Writing climbs
 * from an element to its notebook, and both rewriting functions join the two: read the old link,
 * find the element, build a new link and put the fifth field back. Display is laxer and shows
 * whatever fields it can find.
 */
#include "Core/internalLink.h"

#include "BWArrayCP.h"
#include "Core/Q3DB.h"
#include "Core/fileSupport.h"
#include "Core/link.h"
#include "Model/NBContainerElement.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "bwLog.h"
#include "bwPercentEncoding.h"
#include "bwSnippets.h"
#include "knots/knot.h"
#include "links/bookmark.h"
#include "text/visibleText.h"

#include <QStringView>

#include <algorithm>

#include <vector>

namespace {

constexpr int32_t kMaxLinkLevels = 4;
const QString kScheme = QStringLiteral("hfquilo:");
// Readers use only what stands before the "=", so this ending is written but not compared when a
// link is read.
const QString kFifthFieldEnding = QStringLiteral("=%2A");

// The text after the scheme, its "//" and its locator prefix; the prefix's
// archive, line ends restored, goes to locatorArchive. None when a prefix has
// no end.
std::optional<QStringView> LinkBody(QStringView text, QString *locatorArchive)
{
    // The scheme is cut off by length alone, so callers must have passed the text through
    // IsInternalLink. The view returned points into the caller's text and must not outlive it.
    QStringView rest = text.mid(kScheme.size());
    if (rest.startsWith(u"//"))
        rest = rest.mid(2);
    if (!rest.startsWith(u'!'))
        return rest;
    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    if (locatorArchive) {
        // Line ends can only stand in the last field, the Base64 bookmark,
        // whose alphabet has no "-": elsewhere "-" is itself (a method name,
        // a path), and is left alone.
        QString archive = rest.mid(1, colon - 1).toString();
        // Without a "." this is 0 and the whole archive counts as the last field. In
        // "a-b.QUJD-REVG" it is 4: "a-b." stays as it is and the rest becomes two lines, "QUJD"
        // and "REVG".
        const qsizetype lastField = archive.lastIndexOf(u'.') + 1;
        archive.replace(lastField, archive.size() - lastField,
                        archive.mid(lastField).replace(u'-', u'\n'));
        *locatorArchive = archive;
    }
    return rest.mid(colon + 1);
}

// One piece of a link body. In the fifth piece, guid holds the bookmark or play position instead
// of a GUID.
struct LinkField {
    QString guid;
    QString name;  // as written, escaped
};

// The fields of a link body, at most five; none for anything not exactly of
// the link form (one empty piece after a last "/" aside).
std::optional<std::vector<LinkField>> SplitFields(QStringView body)
{
    QList<QStringView> pieces = body.split(u'/');
    // Drops a single trailing piece only: "G=n/" reads as one field, while "G=n//" keeps an empty
    // piece that is refused below.
    if (pieces.size() > 1 && pieces.back().isEmpty())
        pieces.removeLast();
    if (pieces.size() > kMaxLinkLevels + 1)
        return std::nullopt;
    std::vector<LinkField> fields;
    for (const QStringView piece : pieces) {
        const qsizetype equals = piece.indexOf(u'=');
        // Refuses both a piece without "=" and one with nothing before it. Only the first "="
        // divides, so later ones belong to the name.
        if (equals <= 0)
            return std::nullopt;
        LinkField field{piece.left(equals).toString(), piece.mid(equals + 1).toString()};
        // Decoded only as a check, the name itself staying escaped. IdentifyInternalLink relies on
        // this when it decodes the first name without testing the result.
        if (!decode(field.name))
            return std::nullopt;
        // The size is still the index of this piece: 0 to 3 must be valid GUIDs, while index 4,
        // the fifth field, is free text.
        if (int32_t(fields.size()) < kMaxLinkLevels && !IsValidQ3DBGuid(field.guid))
            return std::nullopt;
        fields.push_back(std::move(field));
    }
    return fields;
}

// The element and its containers up to its notebook; none when the chain
// does not reach a notebook within the link's four levels.
std::optional<std::vector<const NBElement *>> LinkChain(const NBElement &element)
{
    // Runs from the element upwards, the order in which NewLinkToElement takes its GUIDs. The
    // pointers are plain and hold only while the notebook keeps the tree alive.
    std::vector<const NBElement *> chain{&element};
    std::shared_ptr<NBElement> parent = element.parent();
    while (chain.back()->elementType() != kElementNotebook) {
        // A note, page, section and notebook make exactly four, and the loop ends on the notebook
        // before this test could refuse it.
        if (!parent || int32_t(chain.size()) == kMaxLinkLevels)
            return std::nullopt;
        chain.push_back(parent.get());
        parent = parent->parent();
    }
    return chain;
}

// The name a link writes for an element: a note's type name in square
// brackets, a named container's name; none for anything else.
std::optional<QString> LinkName(const NBElement &element)
{
    if (const auto *note = dynamic_cast<const NBNote *>(&element))
        return u'[' + NoteTypeNames().value(note->noteType()) + u']';
    if (const auto *container = dynamic_cast<const NBContainerElement *>(&element))
        return container->name();
    return std::nullopt;
}

// The first line of a text, cleaned and cut back to at most 100 characters at
// a word; none when less than 2 characters are left.
std::optional<QString> FirstLine(const QString &text)
{
    // Without a line end indexOf gives -1, for which left() returns the whole text.
    const QString line = extract(text.left(text.indexOf(u'\n')));
    return line.size() < 2 ? std::nullopt : std::optional(line);
}

std::optional<QString> ShortTextForInternalLink(const QString &link)
{
    InternalLinkInfo info;
    if (IdentifyInternalLink(link, info, false) == 0)
        return std::nullopt;
    const std::shared_ptr<NBElement> element = OpenElementForGuid(info.targetGuid);
    if (!element)
        return std::nullopt;
    const int32_t type = element->elementType();
    if (type == kElementSection || type == kElementPage)
        return static_cast<const NBContainerElement &>(*element).name();
    auto *note = dynamic_cast<NBTextNote *>(element.get());
    if (!note)
        return std::nullopt;
    // A title note is represented by its page's name, not by its own text.
    if (note->noteType() == kNoteTypeTitle) {
        const auto page = std::dynamic_pointer_cast<NBPage>(note->parent());
        return page ? std::optional(page->safeName()) : std::nullopt;
    }
    if (note->noteType() != kNoteTypeText)
        return std::nullopt;
    return info.extra.isEmpty() ? FirstLine(note->plainTextString()) : ExtractForBookmark(*note, info.extra);
}

QString WithFifthField(const QString &link, const QString &extra)
{
    // The extra goes back unescaped, just as IdentifyInternalLink read it, so a rewritten link
    // keeps it letter for letter.
    return extra.isEmpty() ? link : link + u'/' + extra + kFifthFieldEnding;
}

} // namespace

int32_t IdentifyInternalLink(const QString &text, InternalLinkInfo &info, bool wantLocator)
{
    info = InternalLinkInfo();
    if (!IsInternalLink(text)) {
        LogString(QStringLiteral("This is not an internal link"));
        return 0;
    }
    if (text.size() > kMaxInternalLinkLength)
        return 0;
    QString archive;
    const std::optional<QStringView> body = LinkBody(text, wantLocator ? &archive : nullptr);
    if (!body || !body->contains(u'='))
        return 0;
    const std::optional<std::vector<LinkField>> fields = SplitFields(*body);
    if (!fields)
        return 0;
    // Filled apart from info and moved over at the end, so that a refusal on the way leaves the
    // caller's record cleared.
    InternalLinkInfo read;
    // The archive stays null unless the link had a prefix. A prefix whose archive cannot be read
    // refuses the whole link.
    if (wantLocator && !archive.isNull()) {
        read.locator = BWFileLocator::initWithArchive(archive);
        if (!read.locator)
            return 0;
    }
    const int32_t levels = std::min(int32_t(fields->size()), kMaxLinkLevels);
    read.notebookGuid = fields->front().guid;
    read.notebookName = *decode(fields->front().name);
    // Each step moves the former target up to container. For notebook N, section S, page P and
    // note T it ends with target T and container P.
    for (int32_t level = 0; level < levels; ++level) {
        read.containerGuid = read.targetGuid;
        read.targetGuid = fields->at(size_t(level)).guid;
    }
    // Only a note is shown within its container. For N/S/P the loop leaves container S, which
    // becomes P here.
    if (levels < kMaxLinkLevels)
        read.containerGuid = read.targetGuid;
    if (int32_t(fields->size()) > kMaxLinkLevels)
        read.extra = fields->back().guid;
    info = std::move(read);
    return levels;
}

std::optional<QString> NewLinkToElement(const NBElement &element, const QStringList *guids)
{
    QStringList fields;
    const NBElement *level = &element;
    for (int32_t depth = 0; level; ++depth) {
        const std::optional<QString> name = LinkName(*level);
        if (!name) {
            LogString(QStringLiteral("Unknown element type for copy link"));
            return std::nullopt;
        }
        // Entry 0 belongs to the element, entry 1 to its container and so on; where the list is
        // too short, the element's own GUID is used. For a note under N/S/P, the list T2, P2 gives
        // N/S/P2/T2.
        const QString guid = guids ? guids->value(depth, level->guid()) : level->guid();
        fields.prepend(guid + u'=' + encodeIncludingPeriods(*name, false, true));
        if (level->elementType() == kElementNotebook)
            return QStringLiteral("hfquilo://") + fields.join(u'/');
        // Four levels without reaching a notebook: the link would have no valid root, so it falls
        // through to the failure below.
        if (depth + 1 == kMaxLinkLevels)
            break;
        level = level->parent().get();
    }
    LogString(QStringLiteral("Bad root of link"));
    return std::nullopt;
}

std::optional<QString> NewLinkToElement(const QString &guid, const QStringList *guids)
{
    const std::shared_ptr<NBElement> element = OpenElementForGuid(guid);
    return element ? NewLinkToElement(*element, guids) : std::nullopt;
}

QString SaveLinkString(SaveInfo &saveInfo, const QString &link)
{
    if (saveInfo.mode != kSaveModeSaveAs || !saveInfo.notebook || !IsInternalLink(link))
        return link;
    InternalLinkInfo info;
    // A link into another notebook stays as it is, since this save gives new GUIDs only to its own
    // elements.
    if (IdentifyInternalLink(link, info, false) == 0 || info.notebookGuid != saveInfo.notebook->notebookGuid())
        return link;
    const std::shared_ptr<NBElement> element = saveInfo.notebook->elementForGuid(info.targetGuid, 0);
    if (!element)
        return link;
    const std::optional<std::vector<const NBElement *>> chain = LinkChain(*element);
    if (!chain) {
        LogString(QStringLiteral("Guid map array too small"));
        return link;
    }
    QStringList guids;
    // Asking here also enters the GUIDs in the map, so a link met before its target settles the
    // replacement that StoreAndRemapGuid later returns for that target.
    for (const NBElement *level : *chain)
        guids.append(StoreAndRemapGuid(saveInfo, level->guid()));
    const std::optional<QString> made = NewLinkToElement(*element, &guids);
    return made ? WithFifthField(*made, info.extra) : link;
}

std::optional<QString> RetargetLinkString(NBNotebookRegistry &notebook, const GuidMap &guidMap, const QString &link)
{
    InternalLinkInfo info;
    if (!IsInternalLink(link) || IdentifyInternalLink(link, info, false) == 0)
        return std::nullopt;
    // Only the target is looked up. The containers come from where the mapped element now lies, so
    // a copy placed in another section gets that section's GUID in its link.
    const auto mapped = guidMap.constFind(info.targetGuid);
    if (mapped == guidMap.constEnd())
        return std::nullopt;
    const std::shared_ptr<NBElement> element = notebook.elementForGuid(*mapped, 0);
    if (!element)
        return std::nullopt;
    if (!LinkChain(*element)) {
        LogString(QStringLiteral("Guid map array too small"));
        return std::nullopt;
    }
    const std::optional<QString> made = NewLinkToElement(*element);
    return made ? std::optional(WithFifthField(*made, info.extra)) : std::nullopt;
}

QString DisplayTextForInternalLink(const QString &link, std::optional<QString> *shortText)
{
    if (shortText)
        shortText->reset();
    if (!IsInternalLink(link))
        return QString();
    // Shown from whatever fields the text has, strict form or not; the short
    // text comes only from a link that reads as one.
    const std::optional<QStringView> body = LinkBody(link, nullptr);
    QStringList names;
    if (body) {
        // Pieces that are empty or lack "=" are passed over and take up none of the four places;
        // the limit keeps the fifth field of a full link out of the path.
        for (const QStringView piece : body->split(u'/', Qt::SkipEmptyParts)) {
            if (names.size() == kMaxLinkLevels)
                break;
            const qsizetype equals = piece.indexOf(u'=');
            if (equals < 0)
                continue;
            const QString stored = piece.mid(equals + 1).toString();
            const std::shared_ptr<NBElement> element = OpenElementForGuid(piece.left(equals).toString());
            const std::optional<QString> current = element ? LinkName(*element) : std::nullopt;
            // With neither element open, "A=x%20y/B=z" shows as "x y/z". A name that cannot be
            // decoded is shown as written.
            names.append(current ? *current : decode(stored).value_or(stored));
        }
    }
    if (shortText)
        *shortText = ShortTextForInternalLink(link);
    return names.join(u'/');
}

std::optional<QString> ExtractForBookmark(NBTextNote &note, const QString &bookmark)
{
    // Owns the document made for a note that has none loaded, and must last until the text has
    // been extracted.
    std::unique_ptr<NBLumaretDocument> temporary;
    NBLumaretDocument *document = note.document();
    if (!document) {
        temporary = NBTextNote::lumaretDocumentFromNote(note);
        document = temporary.get();
    }
    LumaretDoc *doc = document ? document->lumaretDoc() : nullptr;
    if (!doc)
        return std::nullopt;
    // Counts down so that the last bookmark of the name wins. The index is unsigned, so it is
    // tested before it is lowered: a count of 3 visits 2, 1, 0, and a count of 0 visits nothing.
    for (uint64_t index = doc->bookmarkKnots->count(); index-- > 0;) {
        if (BookmarkGuid(doc, uint32_t(index)) != bookmark)
            continue;
        // The text from the bookmark's shown name on; its GUID is hidden.
        KnotInfo knot;
        const int32_t start = doc->bookmarkKnots->cpAtIndex(index);
        const int32_t cp = FetchKnot(doc, start, &knot, kKnotBookmark) && knot.kinkCount > 1 ? knot.kinkCps[1] : start;
        // Added in 64 bits so that a large position cannot overflow, then held to the end of the
        // user's text. A bookmark at that end leaves nothing to extract and answers none.
        const int32_t limit = int32_t(std::min<int64_t>(doc->userLength, int64_t(cp) + kMaxDocumentLength));
        return cp < limit ? FirstLine(ExtractPlainText({doc, cp, limit}, false)) : std::nullopt;
    }
    return std::nullopt;
}
