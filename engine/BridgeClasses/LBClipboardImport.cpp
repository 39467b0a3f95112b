#include "LBClipboard.h"

#include "attributedText.h"
#include "openIntoDoc.h"

#include "PasteboardTypes.h"
#include "SystemBeep.h"
#include "bwHtmlNesting.h"
#include "bwLog.h"
#include "bwQuotes.h"
#include "bwWholeFile.h"
#include "clip/clipDocument.h"
#include "document/textFetch.h"
#include "edit/replaceRangeCore.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "host/pasteboard.h"
#include "import/fileType.h"
#include "import/imageServices.h"
#include "knots/knot.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "links/link.h"
#include "lumx/lumxPictureFiles.h"
#include "lumx/lumxReader.h"
#include "panes/select.h"
#include "rtf/rtfReader.h"
#include "rtf/rtfdArchive.h"
#include "tables/tableEdit.h"

#include <QMimeData>
#include <QTextDocument>

#include <optional>

using namespace platform;

namespace {

// Content kinds of the pasteboard classification.
enum ClipKind : int32_t { kKindNothing = 0, kKindFiles = 1, kKindImage = 2, kKindLink = 3, kKindText = 4 };

// The URL schemes looked for inside a property-list text, in order.
const QStringList &_plistLinkTypes()
{
    static const QStringList schemes = {QStringLiteral("http:"),    QStringLiteral("https:"),
                                        QStringLiteral("file:"),    QStringLiteral("hfquilo:"),
                                        QStringLiteral("message:"), QStringLiteral("mailto:"),
                                        QStringLiteral("dict:"),    QStringLiteral("news:")};
    return schemes;
}

const QString kPlainType = QLatin1String(kPasteboardTypeString);

// A new global clip document with its body selected; null when none can be made.
LumaretDoc *NewSelectedClip()
{
    DocRange body;
    if (!NewGlobalClipDocument(&body))
        return nullptr;
    SelectCpsCore(g_clipboardDoc, ViewlessPane(g_clipboardDoc), body.firstCp, body.limitCp, false, false);
    return g_clipboardDoc;
}

bool ImportImage(const QMimeData &data, const QString &type)
{
    QString guid = PasteboardString(data, QLatin1String(g_pictureGuidClipboardType));
    LumaretObject *image = nullptr;
    if (!guid.isEmpty()) {
        if (LumaretHost *host = CurrentLumaretHost())
            image = host->CreateImageFromGuid(guid);
    }
    if (!image) {
        guid = QString();
        // The image flavour, then a PDF (its first page), then TIFF; each
        // is checked against the decoding limits before it is decoded.
        for (const QString &flavour :
             {type, QString::fromLatin1(kPasteboardTypePdf), QString::fromLatin1(kPasteboardTypeTiff)}) {
            if (!image && data.hasFormat(flavour))
                image = CreateImageFromFlavour(data.data(flavour), flavour.section(u'/', 1));
        }
    }
    if (!image) {
        SystemBeep();
        return false;
    }
    LumaretDoc *clip = NewSelectedClip();
    const bool inserted = clip && InsertPicture(clip, ViewlessPane(clip), image, guid, 22);
    ReleaseObject(image);
    return inserted;
}

// Opens a further file of a pasted list after what the clip holds, a
// paragraph apart: every reader puts its text at the start of a document, so
// each file is read into a document of its own first.
bool AppendFileToClip(LumaretDoc *clip, const QString &path, FileTypeCode type)
{
    DocRange fileBody;
    const LumaretDocPtr file = NewClipDocument(&fileBody);
    if (!file || !OpenIntoLumaretDoc(file.get(), path, &type))
        return false;
    Pane *pane = ViewlessPane(clip);
    DocRange at = ClipBody(clip);
    at.firstCp = at.limitCp;
    if (!ReplaceRangeWithString(&at, pane, QStringLiteral("\n")))
        return false;
    at.firstCp = at.limitCp;
    const DocRange source = ClipBody(file.get());
    return ReplaceRangeCore(&at, pane, &source, nullptr, 0, false);
}

bool ImportFiles(const QMimeData &data)
{
    LumaretDoc *clip = NewSelectedClip();
    if (!clip || !data.hasFormat(QLatin1String(kPasteboardTypeFileNames)))
        return false;
    bool anyRead = false;
    for (const QString &path : PasteboardFileNames(data)) {
        const FileTypeCode type = GetFileType(path);
        if (type == kFileTypeUnknown || type == kFileTypeFolder)
            continue;
        const bool wholeDocument = type == kFileTypeNative || type == kFileTypeWord5;
        if (wholeDocument && anyRead)
            continue;
        FileTypeCode used = type;
        if (anyRead ? AppendFileToClip(clip, path, type) : OpenIntoLumaretDoc(clip, path, &used))
            anyRead = true;
        if (wholeDocument)
            break;
    }
    return anyRead;
}

bool ImportLink(const QMimeData &data, const QString &url)
{
    LumaretDoc *clip = NewSelectedClip();
    if (!clip)
        return false;
    QString display = PasteboardString(data, QLatin1String(kPasteboardTypeUrlName));
    if (display.isEmpty())
        display = _CleanLinkDisplayString(url, url.startsWith(u"www.", Qt::CaseInsensitive));
    if (display.isEmpty())
        display = url;
    return InsertLink(clip, ViewlessPane(clip), url, display, true);
}

// The address inside a property-list text that holds one, else none.
std::optional<QString> PropertyListLink(const QString &text)
{
    if (!text.startsWith(u"<?xml ") || !text.contains(u"<plist version=") || !text.contains(u"<string>"))
        return std::nullopt;
    const qsizetype open = text.indexOf(u"<string>") + 8;
    const QString rest = text.mid(open);
    for (const QString &scheme : _plistLinkTypes()) {
        const qsizetype at = rest.indexOf(scheme);
        if (at < 0)
            continue;
        const qsizetype close = rest.indexOf(u"</string>", at);
        if (at + scheme.size() < rest.size() && close > at)
            return rest.left(close);
        return std::nullopt;
    }
    return std::nullopt;
}

// The rich text of the HTML flavour; null when there is none worth reading.
std::unique_ptr<QTextDocument> ReadHtml(const QMimeData &data)
{
    QByteArray html = data.data(QLatin1String(kPasteboardTypeHtml));
    if (html.size() < 10 || html.size() > kMaxClipboardHtmlBytes)
        return nullptr;
    if (HtmlNestsDeeperThan(html, kMaxPastedHtmlDepth)) {
        LogString("Pasted HTML nests deeper than %d elements: its plain text is pasted instead", kMaxPastedHtmlDepth);
        return nullptr;
    }
    if (html.startsWith("<meta ")) {
        html = _CreateFixedHtml(html);
    } else {
        const QString text = QString::fromUtf8(html);
        if (!text.isEmpty() && text.startsWith(u'<') && !text.contains(u"<html"))
            html = _CreateFixedHtml(html);
    }
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(QString::fromUtf8(html));
    return document->isEmpty() ? nullptr : std::move(document);
}

// Straight quotes of the clip body made typographic, links left alone.
void SmartenQuotes(LumaretDoc *clip)
{
    const DocRange body = ClipBody(clip);
    char16_t previous = u' ';
    for (int32_t cp = body.firstCp; cp < body.limitCp; ++cp) {
        const char16_t unit = CharacterAtCp(clip, cp);
        if (unit == u'\'' || unit == u'"') {
            DocRange link;
            if (CpInKnotOfType(clip, cp + 1, kKnotLink, &link)) {
                cp = link.limitCp - 1;
                previous = CharacterAtCp(clip, cp);
                continue;
            }
            const char16_t next = cp + 1 < body.limitCp ? CharacterAtCp(clip, cp + 1) : u' ';
            const char16_t smart = quoteForCurrentChar(unit, previous, next);
            StoreCharacterAtCp(clip, cp, smart);
            previous = smart;
            continue;
        }
        previous = unit;
    }
}

// Text from the HTML, plain-string or URL flavours into a new clip document.
bool ImportTextFlavours(const QMimeData &data, const QString &type)
{
    std::unique_ptr<QTextDocument> rich;
    if (type == QLatin1String(kPasteboardTypeHtml))
        rich = ReadHtml(data);
    QString plain;
    if (!rich) {
        for (const QString &flavour : {kPlainType, QString::fromLatin1(kPasteboardTypeUrl)}) {
            if (plain.isEmpty() && PasteboardOffersType(data, flavour))
                plain = PasteboardString(data, flavour);
        }
        if (plain.isEmpty())
            return false;
    }
    LumaretDoc *clip = NewSelectedClip();
    if (!clip)
        return false;
    DocRange body = ClipBody(clip);
    bool inserted;
    if (rich) {
        AttributedImportOptions options;
        options.pictures = true;
        inserted = ImportAttributedText(&body, *rich, options);
    } else {
        if (const std::optional<QString> link = PropertyListLink(plain))
            plain = *link;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        // Other control characters become spaces: the engine's text format,
        // being XML, cannot hold them, and a note holding one would not read back.
        for (QChar &unit : plain) {
            if (unit.unicode() < 0x20 && unit != u'\t' && unit != u'\n')
                unit = u' ';
        }
        inserted = ReplaceRangeWithString(&body, ViewlessPane(body.lumaretDoc), plain);
    }
    if (!inserted)
        return false;
    if (g_lumaretConfig.smartQuotes)
        SmartenQuotes(clip);
    return true;
}

// RTF arrives in a new clip document; the RTF flavour counts only when it
// gave the clip some text. A clip document takes no text-only retry, so
// damaged RTF fails here and the plain text beside it is pasted instead.
bool _ImportRtf(const QMimeData &data)
{
    const QString rtfType = QLatin1String(kPasteboardTypeRtf);
    if (!data.hasFormat(rtfType))
        return false;
    // RTF is 7-bit text; what lies beyond comes as escapes.
    const QString rtf = QString::fromLatin1(data.data(rtfType));
    LumaretDoc *clip = NewSelectedClip();
    if (!clip || !ImportRtf(clip, rtf, 0, true, QString(), nullptr))
        return false;
    const DocRange body = ClipBody(clip);
    return body.limitCp > body.firstCp;
}

// The RTFD flavour is a zip of the package. It is unpacked into a folder of
// its own, so that the attachments it names resolve only inside it; the
// folder stays in the temporary folder, as the pictures' sources.
bool _ImportRtfd(const QMimeData &data)
{
    const QString rtfdType = QLatin1String(kPasteboardTypeRtfd);
    if (!data.hasFormat(rtfdType))
        return false;
    const std::optional<QString> package = UnpackRtfdArchive(data.data(rtfdType));
    if (!package)
        return false;
    const WholeFileData file = ReadWholeFile(*package + QStringLiteral("/TXT.rtf"), kMaxTextFileBytes);
    if (!file.ok())
        return false;
    LumaretDoc *clip = NewSelectedClip();
    return clip && ImportRtf(clip, QString::fromLatin1(file.data), 0, true, *package, nullptr);
}

bool _ImportLinkOrText(const QMimeData &data, int32_t kind, QString type)
{
    if (kind == kKindLink) {
        QString url;
        if (g_lumaretConfig.smartLinks) {
            url = PasteboardString(data, QLatin1String(kPasteboardTypeUrl));
        } else {
            // Without smart links only the program's own links stay links.
            const QString plain = PasteboardString(data, kPlainType);
            if (plain.startsWith(u"hfquilo://"))
                url = plain;
            else
                type = kPlainType;
        }
        if (!url.isEmpty()) {
            if (ImportLink(data, url)) {
                EnsureAutoSizedTables(g_clipboardDoc);
                return true;
            }
            return ImportTextFlavours(data, type);
        }
    }
    if (g_lumaretConfig.plainPaste)
        type = kPlainType;
    if (type == QLatin1String(kLumaretClipboardType)) {
        LumaretDoc *clip = NewSelectedClip();
        QString error;
        if (clip && ImportLumx(clip, PasteboardString(data, type), LumxOrigin::kPasteboard, &error)) {
            EnsureAutoSizedTables(clip);
            return true;
        }
        if (_ImportRtf(data))
            return true;
        type = kPlainType;
    } else if (type == QLatin1String(kPasteboardTypeRtfd)) {
        if (_ImportRtfd(data) || _ImportRtf(data))
            return true;
        type = kPlainType;
    } else if (type == QLatin1String(kPasteboardTypeRtf)) {
        if (_ImportRtf(data))
            return true;
        type = kPlainType;
    }
    return ImportTextFlavours(data, type);
}

// What the clip document holds after an import.
int32_t ClipContentsAfterImport(LumaretDoc *clip, bool imported)
{
    const DocRange body = ClipBody(clip);
    if (!imported || body.limitCp <= body.firstCp)
        return kClipNothing;
    return IsSinglePicture(clip, body) ? kClipPicture : kClipText;
}

} // namespace

QByteArray _CreateFixedHtml(const QByteArray &html)
{
    return QByteArrayLiteral("<!DOCTYPE html>\n<html>\n") + html + QByteArrayLiteral("\n</html>\n");
}

QStringList LumaretClipboardTypes(const QStringList &imageTypes)
{
    QStringList types{QLatin1String(kPasteboardTypeFileNames), QLatin1String(kPasteboardTypeUrl)};
    types += imageTypes;
    types += {QLatin1String(kLumaretClipboardType), QLatin1String(kPasteboardTypeRtfd),
              QLatin1String(kPasteboardTypeRtf),    kPlainType,
              QLatin1String(kPasteboardTypeUtf8Text), QLatin1String(kPasteboardTypeUtf16Text),
              QLatin1String(kPasteboardTypeHtml)};
    return types;
}

bool ImportClipboard(LumaretPasteboard *given)
{
    LumaretPasteboard *pasteboard = given ? given : g_generalPasteboard;
    if (!pasteboard)
        return false;
    const bool general = pasteboard == g_generalPasteboard;
    if (general && pasteboard->changeCount() == g_clipboardCounter && g_clipboardDoc
        && g_clipboardDoc->clipContents != kClipNothing)
        return true;
    const QMimeData *data = pasteboard->contents();
    QString type;
    const int32_t kind = data && g_pasteboardClassifier ? g_pasteboardClassifier(data, g_clipboardTypes, &type)
                                                        : kKindNothing;
    if (general)
        g_clipboardCounter = pasteboard->changeCount();
    bool imported = false;
    switch (kind) {
    case kKindImage:
        imported = ImportImage(*data, type);
        break;
    case kKindFiles:
        imported = ImportFiles(*data);
        break;
    case kKindLink:
    case kKindText:
        imported = _ImportLinkOrText(*data, kind, type);
        break;
    default:
        break;
    }
    if (!g_clipboardDoc)
        return false;
    g_clipboardDoc->clipContents = ClipContentsAfterImport(g_clipboardDoc, imported);
    return g_clipboardDoc->clipContents != kClipNothing;
}
