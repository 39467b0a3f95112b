/*
 * Joins the pasteboard to notes and internal links. An incoming pasteboard is classified against
 * the ordered type list, and the category and type found go with it to
 * CreateNoteFromPasteboardData. Going out, an element's link is made first, then a text to show
 * for it, and both are copied together.
 */
#include "OtherSources/noteClipboard.h"

#include "Core/internalLink.h"
#include "Model/NBElement.h"
#include "Model/NBNoteClipboard.h"

#include "PasteboardTypes.h"
#include "bwPasteboard.h"

#include <QMimeData>

const QStringList &NBPasteboardTypes()
{
    // Built on the first call and shared by reference afterwards.
    static const QStringList types = [] {
        using namespace platform;
        QStringList list = {QLatin1String(kZidirPasteboardType),    QLatin1String(kPagesPasteboardType),
                            QLatin1String(kSectionsPasteboardType), QLatin1String(kLinkPasteboardType),
                            QLatin1String(kPasteboardTypeFileNames), QLatin1String(kPasteboardTypeUrl)};
        // The picture types are added at this point to rank below files and URLs but above rich
        // and plain text; moving the line changes what is preferred.
        list += PasteboardImageTypes();
        list += {QLatin1String(kPasteboardTypeRtfd), QLatin1String(kPasteboardTypeRtf),
                 QLatin1String(kPasteboardTypeString), QLatin1String(kPasteboardTypeUtf8Text),
                 QLatin1String(kPasteboardTypeUtf16Text), QLatin1String(kPasteboardTypeHtml)};
        return list;
    }();
    return types;
}

void CreateNoteFromPasteboard(NBNotebook *notebook, const QMimeData &pasteboard, int32_t dropOption)
{
    QString type;
    const PasteboardCategory category = PasteboardDataType(&pasteboard, NBPasteboardTypes(), &type);
    CreateNoteFromPasteboardData(notebook, pasteboard, category, type, dropOption);
}

void CopyLink(const NBElement &element)
{
    const std::optional<QString> link = NewLinkToElement(element);
    if (!link)
        return;
    std::optional<QString> shortText;
    const QString answer = DisplayTextForInternalLink(*link, &shortText);
    // The short text is used when DisplayTextForInternalLink filled it in, otherwise the text it
    // returned.
    CopyLinkToPasteboard(nullptr, *link, shortText.value_or(answer), QLatin1String(kLinkPasteboardType));
}
