/*
 * Reads a file's bytes, decodes them into text and puts that text into a document. _OpenPlainText
 * is the whole path: it sends binary property lists through _ConvertBinaryPlist, gives other bytes
 * to the general decoder, and hands the result to _LoadPlainText, which sets the default font,
 * maps the characters and inserts. The flags for technical text come last. _LoadPlainText changes
 * the caller's string, so the string can't be used afterwards as the text that was read.
 */
#include "import/plainTextImport.h"

#include "import/binaryPlist.h"

#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwPropertyList.h"
#include "bwTextEncoding.h"
#include "bwWholeFile.h"
#include "document/document.h"
#include "edit/replaceRangeCore.h"
#include "host/LumaretHost.h"
#include "panes/paneRecords.h"
#include "properties/property.h"
#include "styles/style.h"

namespace {

// Units the engine reads otherwise, and what they become.
struct UnitMapping {
    char16_t from;
    char16_t to;
};
constexpr UnitMapping kPlainTextUnits[] = {
    // Paragraph breaks.
    {u'\r', u'\n'}, {u'\x1E', u'\n'}, {u'\x2028', u'\n'},
    // The engine's kink characters and what XML cannot hold.
    {u'\0', u' '}, {u'\x01', u' '}, {u'\x0B', u' '}, {u'\x0C', u' '},
    {u'\x19', u'\t'},
};

// The Normal style, and with it the whole text, in the user's default font.
void GiveNormalTheDefaultFont(LumaretDoc *document)
{
    LumaretHost *host = CurrentLumaretHost();
    if (!host)
        return;
    const StyleEntry normal = StyleEntryAt(document, 0);
    // The font is set in this local record; the style itself changes through ChangeStyle below,
    // which gets its other fields back as they were.
    PropertyRecord characters = StoredRecordAt(document, normal.secondFormatting);
    host->SetDefaultFont(characters.props.charProps);
    // Without an index for the changed record the style keeps the font it has.
    if (IndexForProperties(document, characters) == kNoIndex)
        return;
    ChangeStyle(document, 0, normal.propType, normal.basedOn, normal.nextStyle,
                StoredRecordAt(document, normal.firstFormatting), characters);
}

void SetTechnicalTextFlags(LumaretDoc *document)
{
    DocProperties &properties = document->docProps;
    properties.suppressSmartQuotes = 1;
    properties.suppressConversion = 1;
    properties.noSpellCheck = 1;
    properties.ignoreMargins = 1;
    document->suppressFormat = 1;
}

} // namespace

bool _LoadPlainText(LumaretDoc *document, QString &text)
{
    if (document->paneCount == 0 && !SetupPane(document, nullptr))
        return false;
    GiveNormalTheDefaultFont(document);
    // Comes before the unit loop, which turns each remaining carriage return into a line feed of
    // its own; a CR LF pair would otherwise give two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar &unit : text) {
        // One unit replaces one, so the length stays the same and the text can be changed while it
        // is walked.
        for (const UnitMapping &mapping : kPlainTextUnits) {
            if (unit.unicode() == mapping.from) {
                unit = QChar(mapping.to);
                break;
            }
        }
        // The other controls as well: the engine's text format, being XML,
        // cannot hold them, and a note holding one would not read back.
        if (unit.unicode() < 0x20 && unit != u'\t' && unit != u'\n')
            unit = u' ';
    }
    if (text.endsWith(u'\n'))
        text.chop(1);
    // The Normal style has already been given its font here, even though there is nothing to
    // insert.
    if (text.isEmpty())
        return true;
    Pane *pane = ViewlessPane(document);
    const int32_t at = FirstVisibleCp(document, pane);
    DocRange range{document, at, at};
    return ReplaceRangeWithString(&range, pane, text);
}

std::optional<QString> _ConvertBinaryPlist(const QByteArray &data, QString *message)
{
    QString reason;
    const std::optional<QVariant> value =
        IsBinaryPropertyList(data) ? PropertyListFromBinary(data, &reason) : PropertyListFromData(data, &reason);
    if (!value) {
        *message = reason;
        return std::nullopt;
    }
    const std::optional<QByteArray> xml = NewPropertyListData(*value);
    if (!xml) {
        *message = QStringLiteral("The property list can't be written as XML.");
        return std::nullopt;
    }
    const std::optional<QString> text = DecodeText(*xml, TextEncoding::UTF8);
    if (!text) {
        *message = QStringLiteral("I can't interpret the file format.");
        return std::nullopt;
    }
    QString converted = *text;
    const qsizetype lineEnd = converted.indexOf(u'\n');
    // The first line feed, behind the XML declaration, becomes line feed, marker, line feed, so
    // the marker gets its own line. XML without a line feed is returned unmarked.
    if (lineEnd >= 0)
        converted.replace(lineEnd, 1, QStringLiteral("\n%1\n").arg(QLatin1String(kConvertedPlistMarker)));
    return converted;
}

bool _OpenPlainText(LumaretDoc *document, const QString &path, QString *message)
{
    const WholeFileData file = ReadWholeFile(path, kMaxTextFileBytes);
    const QString extension = pathExtension(path);
    const auto failed = [&](const QString &reason) {
        *message = reason;
        LogString(QStringLiteral("Can't open file %1. %2").arg(path, reason));
        return false;
    };
    if (!file.ok())
        return failed(WholeFileFailureReason(file, kMaxTextFileBytes));
    const QByteArray &data = file.data;
    if (data.size() < 2)
        return failed(QString());

    std::optional<QString> text;
    const bool plist = extension.compare(QLatin1String("plist"), Qt::CaseInsensitive) == 0;
    const bool strings = extension.compare(QLatin1String("strings"), Qt::CaseInsensitive) == 0;
    // A list of 20 bytes or fewer, or one starting as XML, is left to the text decoder. For the
    // rest a failed conversion ends the read, with a fixed message in place of the converter's
    // reason.
    if (plist && data.size() > 20 && !data.startsWith("<?xml")) {
        QString reason;
        text = _ConvertBinaryPlist(data, &reason);
        if (!text)
            return failed(QStringLiteral("Can't convert binary property list."));
    } else if (strings && data.startsWith("bplist")) {
        QString reason;
        // A failure is not final here: text stays unset, and the bytes are decoded as plain text
        // next.
        text = _ConvertBinaryPlist(data, &reason);
    }
    if (!text)
        text = initWithDataInUnknownFormat(data);
    if (!text)
        return failed(QString());
    if (!_LoadPlainText(document, *text))
        return false;
    // Done after the text is in, so a failed load leaves these flags alone.
    if (TechnicalTextTypes().contains(extension))
        SetTechnicalTextFlags(document);
    return true;
}
