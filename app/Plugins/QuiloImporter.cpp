/*
 * Gathers a notebook's words and authors for a search index. GetMetadataForFile picks the
 * container reader by extension, and both readers feed the same element extractors, which add to
 * one ImporterContext. In version 3 pages, notes and their data are directory entries of their
 * own, so the extractors stop where a nested list would begin; in version 2 a section's XML nests
 * them. Version 2 needs two passes in order: the sections collect the names of media files, then
 * the media folder is read for those names. Nested extractors share one decoder, so where one
 * stops is where its caller goes on.
 */
#include "QuiloImporter.h"

#include "BWFileReader.h"
#include "BWXmlDecoder.h"
#include "CompoundFileReader.h"
#include "Core/Q3DB.h"
#include "NotebookFileReader.h"
#include "Q3DBDirectoryReader.h"
#include "importerRichText.h"

#include <QFileInfo>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The two notebook extensions are matched in any case; the names inside a version-2 file, from
// here down, exactly.
const QString kVersion3Extension = QStringLiteral("HFquilo3");
const QString kVersion2Extension = QStringLiteral("HFquilo2");
const QString kSectionFileExtension = QStringLiteral("zidir_section");
const QString kMediaFolder = QStringLiteral("Media");
// The length a section file's name must have before its extension; the characters themselves
// aren't checked.
constexpr qsizetype kGuidLength = 36;

void Append(ImporterContext &context, const QString &piece)
{
    context.text += u' ';
    context.text += piece;
}

// A null name means there was no value and is dropped. Names that differ only in case count as two
// authors.
void AddAuthor(ImporterContext &context, const QString &name)
{
    if (!name.isNull() && !context.authors.contains(name, Qt::CaseSensitive))
        context.authors.append(name);
}

// Compares the name alone, so an element's start tag and end tag both match. The extractors' loops
// rely on this to find where an element ends.
bool Is(const BWXmlDecoder &decoder, const char *tag)
{
    return decoder.xmlTag() == QLatin1String(tag);
}

// A decoder over element XML, on its first event; none when the data is not
// XML or holds no element.
std::unique_ptr<BWXmlDecoder> DecoderOnFirstTag(const QByteArray &data)
{
    std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(data);
    if (!decoder || !decoder->getNextTag())
        return nullptr;
    return decoder;
}

// The children of a folder node in order. A damaged file can chain siblings
// in a circle: no folder has more children than the file has nodes.
template <typename Visit>
void ForEachCompoundChild(const CompoundFileContext &file, uint32_t folder, Visit visit)
{
    std::optional<QString> name;
    bool isFolder = false;
    uint32_t steps = 0;
    // The step limit ends a circle but doesn't spot it: until then the same children come round
    // again, so visit must bear being called twice for one child.
    for (uint32_t child = FirstCompoundChild(file, folder, &name, &isFolder); child != 0 && steps < file.nodeCount();
         child = NextCompoundSibling(file, child, &name, &isFolder), ++steps)
        visit(child, name, isFolder);
}

// The name's extension (after its last dot) and the name before it.
QString ExtensionOf(const QString &name, QString *base = nullptr)
{
    // For "a.b.rtf" the extension is "rtf" and base becomes "a.b". Without a dot the answer is
    // null and base keeps what it held.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    if (base)
        *base = name.left(dot);
    return name.mid(dot + 1);
}

void ReadVersion3Element(BWFileReader &reader, const Q3DBEntryFields &entry, uint64_t fileLength,
                         ImporterContext &context)
{
    switch (entry.type) {
    case kQ3TypeData: {
        const std::optional<uint32_t> format = ReadQ3DBElementFormat(reader, entry, fileLength);
        // The format is read before the data, so that data of other formats is not copied for
        // nothing. An empty format, from a prefix that can't be read, differs from all three codes
        // and returns here too.
        if (format != kQ3FormatPdf && format != kQ3FormatRtf && format != kQ3FormatLumx)
            return;
        const std::optional<QByteArray> data = CopyQ3DBData(reader, entry, fileLength);
        if (!data)
            return;
        if (format == kQ3FormatPdf)
            _ExtractPdf(*data, context);
        else if (format == kQ3FormatRtf)
            _ExtractRtf(*data, context);
        else
            _ExtractLumx(*data, context);
        return;
    }
    case kQ3TypePage:
    case kQ3TypeNote:
    case kQ3TypeSection: {
        const std::optional<QByteArray> data = CopyQ3DBData(reader, entry, fileLength);
        const std::unique_ptr<BWXmlDecoder> decoder = data ? DecoderOnFirstTag(*data) : nullptr;
        if (!decoder)
            return;
        if (entry.type == kQ3TypePage)
            _ExtractPage(*decoder, context);
        else if (entry.type == kQ3TypeNote)
            _ExtractNote(*decoder, context);
        else
            _ExtractSection(*decoder, context);
        return;
    }
    default:
        // The notebook record, file references, enciphered data, the
        // preview, free blocks and the directory say nothing to the index.
        return;
    }
}

bool ReadVersion3(const QString &path, ImporterContext &context, QString *why)
{
    std::unique_ptr<BWFileReader> reader = OpenNotebookFileReader(path);
    if (!reader) {
        if (why)
            *why = QStringLiteral("I can't open the file");
        return false;
    }
    Q3DBDirectoryData entries;
    uint64_t fileLength = 0;
    const uint64_t count = ReadQ3DBDirectoryAux(*reader, entries, nullptr, &fileLength, why);
    if (count == 0) {
        // The reader answers 0 both for a failure, with its reason in why, and for a directory
        // without entries. The empty text tells the two apart, so why has to come in empty.
        if (why && why->isEmpty())
            *why = QStringLiteral("The file directory is empty");
        return false;
    }
    // Must be set before the first element is read, since the extractors ask it whether pages,
    // notes and data are nested.
    context.version3 = true;
    // Text and authors come in directory order, which needn't be the order of pages in the
    // notebook. An element that can't be read adds nothing, and the loop goes on.
    for (uint64_t index = 0; index < count; ++index)
        ReadVersion3Element(*reader, Q3DBEntryAt(entries, index), fileLength, context);
    return true;
}

bool ReadVersion2(const QString &path, ImporterContext &context, QString *why)
{
    const std::unique_ptr<CompoundFileContext> file = OpenCompoundFile(path);
    if (!file) {
        if (why)
            *why = QStringLiteral("The file is not a version-2 notebook, or it is damaged");
        return false;
    }
    uint32_t media = 0;
    // The media folder is only noted here, because a section that comes after it may still add
    // file names. Reading it at once would miss the files of those later sections.
    ForEachCompoundChild(*file, 0, [&](uint32_t child, const std::optional<QString> &name, bool isFolder) {
        QString base;
        if (!name)
            return;
        if (isFolder && *name == kMediaFolder) {
            media = child;
        } else if (!isFolder && ExtensionOf(*name, &base) == kSectionFileExtension && base.size() == kGuidLength) {
            const std::optional<QByteArray> data = CopyCompoundFileData(*file, child);
            if (const std::unique_ptr<BWXmlDecoder> decoder = data ? DecoderOnFirstTag(*data) : nullptr)
                _ExtractSection(*decoder, context);
        }
    });
    ForEachCompoundChild(*file, media, [&](uint32_t child, const std::optional<QString> &name, bool isFolder) {
        if (isFolder || !name)
            return;
        const QString extension = ExtensionOf(*name);
        // The extension must agree with the kind of note that named the file: a ".pdf" named by a
        // text note stands in rtfFileNames, so neither branch takes it. A name listed twice
        // doesn't make the file be read twice.
        if (extension == QLatin1String("rtf") && context.rtfFileNames.contains(*name, Qt::CaseSensitive)) {
            if (const std::optional<QByteArray> data = CopyCompoundFileData(*file, child))
                _ExtractRtf(*data, context);
        } else if (extension == QLatin1String("pdf") && context.pdfFileNames.contains(*name, Qt::CaseSensitive)) {
            if (const std::optional<QByteArray> data = CopyCompoundFileData(*file, child))
                _ExtractPdf(*data, context);
        }
    });
    // Once the container is open the reading counts as done, even if no section or media file gave
    // any text.
    return true;
}

} // namespace

std::optional<NotebookMetadata> GetMetadataForFile(const QString &path, QString *why)
{
    ImporterContext context;
    const QString extension = QFileInfo(path).suffix();
    // Stays false for an unknown extension as well, so the test below covers that case together
    // with a failed reader.
    bool read = false;
    if (extension.compare(kVersion3Extension, Qt::CaseInsensitive) == 0) {
        read = ReadVersion3(path, context, why);
    } else if (extension.compare(kVersion2Extension, Qt::CaseInsensitive) == 0) {
        read = ReadVersion2(path, context, why);
    } else if (why) {
        *why = QStringLiteral("The file's extension is neither \"%1\" nor \"%2\"")
                   .arg(kVersion3Extension, kVersion2Extension);
    }
    if (!read)
        return std::nullopt;
    return NotebookMetadata{context.text, context.authors, kNotebookCreator};
}

void _ExtractSection(BWXmlDecoder &decoder, ImporterContext &context)
{
    if (!Is(decoder, "section"))
        return;
    const int32_t version = decoder.integerAttributeForTag(u"version");
    // Versions 1 to 5 are read; 0 or 6 leaves the context as it was.
    if (version < 1 || version > kNewestSectionVersion)
        return;
    while (decoder.getNextTag()) {
        // Nothing from the password element on is read; a name or author met before it stays in
        // the context.
        if (Is(decoder, "password"))
            return;
        if (Is(decoder, "name")) {
            if (!decoder.value().isNull())
                Append(context, decoder.value());
        } else if (Is(decoder, "modifiedBy")) {
            AddAuthor(context, decoder.value());
        } else if (Is(decoder, "pages")) {
            // A version-3 section names its pages; they are elements of their own.
            if (context.version3 || !decoder.getNextTag())
                return;
            // _ExtractPage stops on the page's end tag, so one more step leads to the next page's
            // start or to the end of the list, which ends the loop. Without that step the end tag
            // would be taken for a new page.
            while (Is(decoder, "page")) {
                _ExtractPage(decoder, context);
                if (!decoder.getNextTag())
                    return;
            }
            // Whatever follows the list of pages is not looked at, so a section's name and authors
            // count only when they come before it.
            return;
        }
    }
}

void _ExtractPage(BWXmlDecoder &decoder, ImporterContext &context)
{
    // The page's start tag is already behind the decoder, so the next "page" is its end. In the
    // inner loop below, _ExtractNote stops on a note's end tag, and the step after it finds
    // another note or leaves the loop.
    while (decoder.getNextTag()) {
        if (Is(decoder, "page"))
            return;
        if (Is(decoder, "title")) {
            if (!decoder.value().isNull())
                Append(context, decoder.value());
        } else if (Is(decoder, "modifiedBy")) {
            AddAuthor(context, decoder.value());
        } else if (Is(decoder, "zidir") && !context.version3 && !decoder.endTag()) {
            // A version-3 page names its zidir; they are elements of their own.
            while (decoder.getNextTag() && Is(decoder, "note"))
                _ExtractNote(decoder, context);
            // The tag that ended the zidir may be the page's own end.
            if (Is(decoder, "page"))
                return;
        }
    }
}

void _ExtractNote(BWXmlDecoder &decoder, ImporterContext &context)
{
    // The type must come before the data: as long as it is null, neither comparison below holds
    // and the data is passed over.
    QString type;
    // Lets the first "type" event alone set the type; the element's end tag matches as well and
    // must not replace the value.
    bool typeRead = false;
    while (decoder.getNextTag()) {
        if (Is(decoder, "note"))
            return;
        if (Is(decoder, "type")) {
            if (!std::exchange(typeRead, true))
                type = decoder.value();
        } else if (Is(decoder, "displayAs")) {
            if (!decoder.value().isNull())
                Append(context, decoder.value());
        } else if (Is(decoder, "data")) {
            // A version-3 note's data is an element of its own.
            if (context.version3)
                return;
            if (type == QLatin1String("text"))
                _ExtractData(decoder, context, true);
            else if (type == QLatin1String("pdf"))
                _ExtractData(decoder, context, false);
        }
    }
}

void _ExtractData(BWXmlDecoder &decoder, ImporterContext &context, bool holdsRtf)
{
    const QString file = decoder.stringAttributeForTag(u"file");
    // The note's loop matches by name, so data's end tag arrives here too; it has no child to look
    // for.
    if (!decoder.endTag()) {
        BWXmlAttributes attributes;
        QString value;
        // Asks what comes next before moving: the decoder steps on only when that is "rtf", and
        // otherwise the note's loop sees the child itself. Inline RTF wins over the file
        // attribute, whose name is then not collected, and it is read whatever holdsRtf says.
        if (decoder.followingTagWithAttributes(&attributes, &value) == QLatin1String("rtf")) {
            decoder.getNextTag();
            _ExtractRtf(decoder.value().toUtf8(), context);
            return;
        }
    }
    if (!file.isEmpty())
        (holdsRtf ? context.rtfFileNames : context.pdfFileNames).append(file);
}

void _ExtractLumx(const QByteArray &data, ImporterContext &context)
{
    const std::unique_ptr<BWXmlDecoder> decoder = DecoderOnFirstTag(data);
    if (!decoder || !decoder->skipToTag(QStringLiteral("text")))
        return;
    // Ends at the next "text" event, so the runs of the first text element are read and those of a
    // later one are not.
    while (decoder->getNextTag() && !Is(*decoder, "text")) {
        if (Is(*decoder, "run") && !decoder->value().isNull())
            Append(context, decoder->value());
    }
}

void _ExtractRtf(const QByteArray &data, ImporterContext &context)
{
    // Marked spans are cut from the converted text, not from the RTF bytes. If nothing is left,
    // the piece still adds its space.
    if (const std::optional<QString> text = PlainTextOfRtf(data))
        Append(context, RemoveMarkedSpans(*text));
}

void _ExtractPdf(const QByteArray &data, ImporterContext &context)
{
    // PDF text is taken as it is, without a search for markers.
    if (const std::optional<QString> text = PlainTextOfPdf(data); text && !text->isEmpty())
        Append(context, *text);
}

QString RemoveMarkedSpans(QString text)
{
    for (;;) {
        const qsizetype first = text.indexOf(kIndexMarker);
        if (first < 0)
            return text;
        // Searching from behind the first marker keeps the two apart: a marker begins and ends
        // with "::", and a shared pair of colons must not count for both.
        const qsizetype second = text.indexOf(kIndexMarker, first + kIndexMarker.size());
        if (second < 0)
            return text;
        // Takes both markers out with the span. With M for the 15-character marker, "aMbMc" has
        // first = 1 and second = 17, so 17 + 15 - 1 = 31 characters go and "ac" stays. Each round
        // shortens the text, so the loop ends.
        text.remove(first, second + kIndexMarker.size() - first);
    }
}
