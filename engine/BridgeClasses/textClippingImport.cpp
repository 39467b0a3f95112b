// Text clippings: a property list in the data fork whose "UTI-Data"
// dictionary holds the text in several flavours, or, in older files, the
// same flavours as resources of the fork. The richest flavour wins.

#include "openIntoDoc.h"

#include "bwPropertyList.h"
#include "bwResourceFork.h"
#include "bwTextEncoding.h"
#include "bwWholeFile.h"
#include "edit/replaceRangeCore.h"
#include "import/binaryPlist.h"
#include "import/plainTextImport.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "rtf/rtfReader.h"

#include <QTextDocument>
#include <QVariantMap>

namespace {

enum class Step { kDone, kNext };

// Four-character resource types.
constexpr uint32_t kResourceRtf = 0x52544620;   // 'RTF '
constexpr uint32_t kResourceHtml = 0x48544D4C;  // 'HTML'
constexpr uint32_t kResourceUtxt = 0x75747874;  // 'utxt'
constexpr uint32_t kResourceText = 0x54455854;  // 'TEXT'

struct PlainFlavour {
    const char *type;
    TextEncoding encoding;
};
constexpr PlainFlavour kPlainFlavours[] = {
    {"public.utf8-plain-text", TextEncoding::UTF8},
    {"public.utf16-plain-text", TextEncoding::UTF16},
    {"public.utf16-external-plain-text", TextEncoding::UTF16},
    {"public.plain-text", TextEncoding::UTF8},
    {"com.apple.traditional-mac-plain-text", TextEncoding::MacRoman},
};

// The entry as text: a string as it is, data decoded; none when absent.
std::optional<QString> _CopyDictString(const QVariantMap &dict, const QString &key, TextEncoding encoding)
{
    const auto entry = dict.constFind(key);
    if (entry == dict.constEnd())
        return std::nullopt;
    if (entry->typeId() == QMetaType::QString)
        return entry->toString();
    return DecodeText(entry->toByteArray(), encoding);
}

bool ImportHtml(LumaretDoc *document, const QString &html)
{
    QTextDocument text;
    text.setHtml(html);
    return !text.isEmpty() && ImportRichTextAtStart(document, text, true);
}

Step FromPropertyList(LumaretDoc *document, const QByteArray &data)
{
    const std::optional<QVariant> list =
        IsBinaryPropertyList(data) ? PropertyListFromBinary(data, nullptr) : PropertyListFromData(data, nullptr);
    const QVariantMap flavours = list ? list->toMap().value(QStringLiteral("UTI-Data")).toMap() : QVariantMap();
    // Flat RTFD has no reader here: the fork is asked instead.
    if (flavours.isEmpty() || flavours.contains(QStringLiteral("com.apple.flat-rtfd")))
        return Step::kNext;
    if (const std::optional<QString> rtf = _CopyDictString(flavours, QStringLiteral("public.rtf"), TextEncoding::ASCII))
        return ImportRtf(document, *rtf, 0, false, QString(), nullptr) ? Step::kDone : Step::kNext;
    for (const char *type : {"Apple HTML pasteboard type", "public.html"}) {
        if (const std::optional<QString> html = _CopyDictString(flavours, QLatin1String(type), TextEncoding::UTF8)) {
            if (ImportHtml(document, *html))
                return Step::kDone;
            break;
        }
    }
    for (const PlainFlavour &flavour : kPlainFlavours) {
        const std::optional<QString> text = _CopyDictString(flavours, QLatin1String(flavour.type), flavour.encoding);
        if (!text)
            continue;
        Pane *pane = ViewlessPane(document);
        const int32_t start = KnotLimitCp(document, 0);
        DocRange range{document, start, start};
        return ReplaceRangeWithString(&range, pane, *text) ? Step::kDone : Step::kNext;
    }
    return Step::kNext;
}

bool FromResourceFork(LumaretDoc *document, const QString &path, QString *message)
{
    ResourceForkContents fork;
    if (!ReadResourceFork(path, fork))
        return false;
    const auto last = [&](uint32_t type) -> const QByteArray * {
        const QByteArray *found = nullptr;
        for (const ResourceEntry &resource : fork.resources) {
            if (resource.type == type)
                found = &resource.data;
        }
        return found;
    };
    if (const QByteArray *rtf = last(kResourceRtf)) {
        if (const std::optional<QString> text = DecodeText(*rtf, TextEncoding::ASCII))
            return ImportRtf(document, *text, 0, false, QString(), message);
    }
    if (const QByteArray *html = last(kResourceHtml)) {
        QTextDocument text;
        text.setHtml(QString::fromUtf8(*html));
        if (!text.isEmpty())
            return ImportRichTextAtStart(document, text, true);
    }
    for (const auto &[type, encoding] : {std::pair{kResourceUtxt, TextEncoding::UTF16BigEndian},
                                         std::pair{kResourceText, TextEncoding::MacRoman}}) {
        const QByteArray *data = last(type);
        std::optional<QString> text = data ? DecodeText(*data, encoding) : std::nullopt;
        if (text)
            return _LoadPlainText(document, *text);
    }
    return false;
}

} // namespace

bool _OpenTextClipping(LumaretDoc *document, const QString &path, QString *message)
{
    const WholeFileData file = ReadWholeFile(path, kMaxTextFileBytes);
    if (file.ok() && !file.data.isEmpty() && FromPropertyList(document, file.data) == Step::kDone)
        return true;
    return FromResourceFork(document, path, message);
}
