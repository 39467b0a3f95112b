#include "openIntoDoc.h"

#include "attributedText.h"

#include "BWImage.h"
#include "NotificationCenter.h"
#include "bwHtmlNesting.h"
#include "bwLog.h"
#include "bwNamedImages.h"
#include "bwResourceFork.h"
#include "bwTextEncoding.h"
#include "bwWholeFile.h"
#include "document/document.h"
#include "edit/insertText.h"
#include "edit/replaceRangeCore.h"
#include "host/LumaretObject.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "import/emailReader.h"
#include "import/imageServices.h"
#include "import/opmlImport.h"
#include "import/plainTextImport.h"
#include "knots/knot.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "links/bookmark.h"
#include "links/link.h"
#include "lumx/lumxPictureFiles.h"
#include "lumx/lumxReader.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "rtf/rtfReader.h"
#include "word/word5Reader.h"
#include "word/word97Reader.h"

#include <QBuffer>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

const QString kUndeterminedMessage = QStringLiteral("The file's format could not be determined.");
const QString kUninterpretedMessage = QStringLiteral("The file can't be interpreted.");
// A QuickDraw file's 512-byte header and the smallest picture behind it.
constexpr qsizetype kMinPictFileBytes = 532;

Pane *PaneOf(LumaretDoc *document)
{
    if (document->paneCount == 0 && !SetupPane(document, nullptr))
        return nullptr;
    return ViewlessPane(document);
}

// An empty selection at the start of the body.
Pane *SelectBodyStart(LumaretDoc *document)
{
    Pane *pane = PaneOf(document);
    if (pane) {
        const int32_t start = KnotLimitCp(document, 0);
        SelectCpsCore(document, pane, start, start, false, false);
    }
    return pane;
}

// Inserts the picture (the caller's reference, released here) at the start
// of the body, its entry naming the file it came from.
bool InsertPictureFromFile(LumaretDoc *document, LumaretObject *image, const QString &path)
{
    if (!image)
        return false;
    Pane *pane = SelectBodyStart(document);
    const uint32_t index = pane ? StorePicture(document, image, QString()) : kNoIndex;
    ReleaseObject(image);
    if (index == kNoIndex)
        return false;
    auto *entry = static_cast<PictureEntry *>(document->pictureInfos->entryAtIndex(index));
    entry->path = NewTextObject(path);
    return InsertPictureWithIndex(document, pane, index, 0);
}

// The file's bytes, or false with the reason in message.
bool ReadFileData(const QString &path, QByteArray *data, QString *message)
{
    const WholeFileData file = ReadWholeFile(path, kMaxTextFileBytes);
    if (!file.ok()) {
        *message = WholeFileFailureReason(file, kMaxTextFileBytes);
        return false;
    }
    *data = file.data;
    return true;
}

bool OpenRtf(LumaretDoc *document, const QString &path, QString *message)
{
    QByteArray data;
    if (!ReadFileData(path, &data, message))
        return false;
    // RTF is 7-bit text; what lies beyond comes as escapes.
    return ImportRtf(document, QString::fromLatin1(data), 0, false, QString(), message);
}

bool OpenRtfd(LumaretDoc *document, const QString &path, QString *message)
{
    QByteArray data;
    if (!ReadFileData(path + QStringLiteral("/TXT.rtf"), &data, message))
        return false;
    const QString rtf = DecodeText(data, TextEncoding::MacRoman).value_or(QString());
    return ImportRtf(document, rtf, 0, false, path, message);
}

bool OpenPict(LumaretDoc *document, const QString &path, QString *message)
{
    QByteArray data;
    if (!ReadFileData(path, &data, message))
        return false;
    if (data.size() < kMinPictFileBytes) {
        message->clear();
        return false;
    }
    return InsertPictureFromFile(document, CreateImageFromData(data, nullptr), path);
}

bool OpenPictureClipping(LumaretDoc *document, const QString &path)
{
    const std::unique_ptr<BWImage> picture = CreateImageFromClipping(path);
    if (!picture)
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture->bitmap().save(&buffer, "PNG"))
        return false;
    return InsertPictureFromFile(document, NewImageFromData(png, QStringLiteral("png")), path);
}

bool OpenWebLocation(LumaretDoc *document, const QString &path)
{
    std::optional<QString> name;
    const std::optional<QString> url = GetLinkFromWebloc(path, &name);
    if (!url)
        return false;
    Pane *pane = SelectBodyStart(document);
    return pane && InsertLink(document, pane, *url, name, true);
}

// Word documents go to the engine's own readers. No system reader stands in
// for a Word 97-2003 file the engine refuses: what the failed attempt
// inserted goes, and the file fails with the fallback's message.
bool OpenWord(LumaretDoc *document, const QString &path, FileTypeCode code, QString *message)
{
    QByteArray data;
    if (ReadFileData(path, &data, message)) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
        if (code == kFileTypeWord5 && ReadWord5Document(document, bytes, uint32_t(data.size()), message))
            return true;
        if (code == kFileTypeWord97) {
            if (ReadWord6Document(document, data, message))
                return true;
            DocRange body{document, KnotLimitCp(document, 0), document->userLength};
            if (body.limitCp > body.firstCp)
                DeleteTextInRange(&body, PaneOf(document));
            *message = QStringLiteral("Can't interpret Word file or import into attributed string.");
        }
    }
    LogString(QStringLiteral("Can't open file %1. %2").arg(path, *message));
    return false;
}

bool OpenByCode(LumaretDoc *document, QString *path, FileTypeCode *code, QString *message)
{
    switch (*code) {
    case kFileTypeEmail: return _OpenEmail(document, *path);
    case kFileTypeAttributed: return _ImportViaAttributedText(document, *path, message, code);
    case kFileTypeNative: return ReadNativeFile(document, *path, message);
    case kFileTypeOPML:
        if (_OpenOpml(document, *path) == OpmlResult::kRead)
            return true;
        return _OpenPlainText(document, *path, message);
    case kFileTypeImage:
    case kFileTypeSVG: return InsertPictureFromFile(document, CreateImageFromFile(path, QString()), *path);
    case kFileTypePictureClipping: return OpenPictureClipping(document, *path);
    case kFileTypePICT: return OpenPict(document, *path, message);
    case kFileTypeRTF: return OpenRtf(document, *path, message);
    case kFileTypeRTFD: return OpenRtfd(document, *path, message);
    case kFileTypeTextClipping: return _OpenTextClipping(document, *path, message);
    case kFileTypeWebLocation: return OpenWebLocation(document, *path);
    case kFileTypeWord97:
    case kFileTypeWord5: return OpenWord(document, *path, *code, message);
    default:
        *code = kFileTypePlainText;
        return _OpenPlainText(document, *path, message);
    }
}

} // namespace

bool ImportRichTextAtStart(LumaretDoc *document, const QTextDocument &text, bool pictures,
                           const QString &pictureFolder)
{
    Pane *pane = PaneOf(document);
    if (!pane)
        return false;
    const int32_t at = FirstVisibleCp(document, pane);
    DocRange range{document, at, at};
    AttributedImportOptions options;
    options.pictures = pictures;
    options.pictureFolder = pictureFolder;
    if (!pictureFolder.isEmpty())
        options.attributes = DocumentAttributesOf(text);
    return ImportAttributedText(&range, text, options);
}

bool _ImportViaAttributedText(LumaretDoc *document, const QString &path, QString *message, FileTypeCode *code)
{
    QByteArray data;
    if (!ReadFileData(path, &data, message))
        return false;
    QTextDocument text;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown")) {
        text.setMarkdown(QString::fromUtf8(data));
    } else if (HtmlNestsDeeperThan(data, kMaxPastedHtmlDepth)) {
        // Reading it could exhaust the stack: read as the plain text it is.
        LogString(QStringLiteral("%1 nests deeper than %2 elements: it is opened as plain text")
                      .arg(path)
                      .arg(kMaxPastedHtmlDepth));
    } else {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(data);
        text.setHtml(decoder.isValid() ? QString(decoder.decode(data)) : QString::fromUtf8(data));
    }
    const qsizetype characters = text.characterCount() - 1;
    if (characters <= 0) {
        *code = kFileTypePlainText;
        return _OpenPlainText(document, path, message);
    }
    if (characters >= kMaxAttributedCharacters) {
        *message = QLatin1String(kTooLargeMessage);
        return false;
    }
    if (ImportRichTextAtStart(document, text, true, QFileInfo(path).absolutePath()))
        return true;
    if (message->isEmpty())
        *message = kUninterpretedMessage;
    return false;
}

bool _OpenEmail(LumaretDoc *document, const QString &path)
{
    const WholeFileData file = ReadWholeFile(path, kMaxTextFileBytes);
    if (!file.ok())
        return false;
    std::optional<EmailContent> content = ReadEmailMessage(file.data, g_lumaretConfig.plainEmail);
    if (!content)
        return false;
    Pane *pane = PaneOf(document);
    if (!pane)
        return false;
    const bool imported = content->rich ? ImportRichTextAtStart(document, *content->rich, false)
                                        : _LoadPlainText(document, content->plain);
    if (!imported)
        return false;
    if (!content->pictures.empty()) {
        const int32_t end = document->userLength - 1;
        SelectCpsCore(document, pane, end, end, true, false);
        for (const QByteArray &picture : content->pictures) {
            LumaretObject *image = CreateImageFromData(picture, nullptr);
            if (!image)
                continue;
            const char16_t paragraph = u'\n';
            InsertTextOverSel(document, pane, &paragraph, 1, 0, true);
            InsertPicture(document, pane, image, QString(), 0);
            ReleaseObject(image);
        }
    }
    const int32_t first = FirstVisibleCp(document, pane);
    SelectCpsCore(document, pane, first, first, true, false);
    return true;
}

bool OpenIntoLumaretDoc(LumaretDoc *document, const QString &path, FileTypeCode *code)
{
    if (document->paneCount == 0 && !SetupPane(document, nullptr))
        return false;
    QString readPath = path;
    QString message;
    if (OpenByCode(document, &readPath, code, &message)) {
        IdentifyBookmarks(document);
        platform::Center().postNotification(QStringLiteral("lmb.openDone"), nullptr,
                                            {{QStringLiteral("doc"), QVariant::fromValue(quintptr(document))}});
        platform::Center().enqueueNotification(QStringLiteral("lmb.updateList"), document);
        return true;
    }
    if (message.isEmpty())
        message = kUndeterminedMessage;
    const QString text =
        QStringLiteral("I couldn't read the file \"%1\". %2").arg(QFileInfo(readPath).fileName(), message);
    platform::Center().enqueueNotification(QStringLiteral("lmb.openFail"), nullptr,
                                           {{QStringLiteral("message"), text}});
    return false;
}
