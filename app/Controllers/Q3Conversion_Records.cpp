/*
 * Turns the items of an old notebook into records of the new container, with HandleFileData
 * choosing the treatment by type and format. A section is taken apart from the outside in:
 * ConvertSection calls ConvertPage, which calls ConvertNote, and sections and pages get lists of
 * GUIDs where their children stood. Page and section records are written on the way, while notes
 * collect in the shared context until WriteConvertedNotes runs, which has to come after the last
 * data item. Sections must come before separately stored enciphered texts, because they supply the
 * passwords. Texts from notes, tables and separate items all pass through ConvertRtf.
 */
#include "Controllers/Q3ConversionContext.h"

#include "BWArray.h"
#include "Core/Q3DB.h"
#include "Core/fileSupport.h"
#include "Model/NBNote.h"
#include "Model/NBPasswordScheme.h"
#include "bwEncryption.h"
#include "bwHtmlEscaping.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwPropertyList.h"
#include "bwStrings.h"

#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

// An old section file holds the section with all its pages and notes: it is
// split into one section record, one page record per page and one note
// record per note, the notes' inline data going to data elements. The old
// XML is rewritten as text, by finding elements and quoted attribute values:
// whatever is not touched stays as it was.

namespace {

// Where one element lies in a text: the whole of it, and its content
// (empty for an element that closes itself).
struct ElementSpan {
    // Positions are half-open and belong to the text they were taken from: an edit in front of
    // them makes them stale, so callers search again or use them before editing.
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype contentStart = 0;
    qsizetype contentEnd = 0;
    qsizetype length() const { return end - start; }
};

// Tells a whole name from the beginning of a longer one: a search for "page" must pass over
// "<pages>", where the character after the name is "s".
bool EndsName(QChar next)
{
    return next == u'>' || next == u'/' || next.isSpace();
}

// The first element of that name from the position on.
std::optional<ElementSpan> FindElement(const QString &text, const QString &name, qsizetype from = 0)
{
    const QString opening = u'<' + name;
    for (qsizetype at = text.indexOf(opening, from); at >= 0; at = text.indexOf(opening, at + 1)) {
        const qsizetype after = at + opening.size();
        if (after >= text.size() || !EndsName(text.at(after)))
            continue;
        const qsizetype close = text.indexOf(u'>', after);
        if (close < 0)
            return std::nullopt;
        // For "<a>xy</a>" the tag closes at 2, so the content runs from 3 to 5 and the element
        // ends at 9.
        ElementSpan span;
        span.start = at;
        if (text.at(close - 1) == u'/') {
            // An element that closes itself gets an empty content placed just behind its tag, so
            // Content answers an empty string rather than none.
            span.contentStart = span.contentEnd = span.end = close + 1;
            return span;
        }
        const QString closing = QStringLiteral("</") + name + u'>';
        // The first closing tag of the name ends the element; nesting of the same name is not
        // counted.
        const qsizetype closingAt = text.indexOf(closing, close + 1);
        if (closingAt < 0)
            return std::nullopt;
        span.contentStart = close + 1;
        span.contentEnd = closingAt;
        span.end = closingAt + closing.size();
        return span;
    }
    return std::nullopt;
}

QString Content(const QString &text, const ElementSpan &span)
{
    return text.mid(span.contentStart, span.contentEnd - span.contentStart);
}

QString Whole(const QString &text, const ElementSpan &span)
{
    return text.mid(span.start, span.length());
}

std::optional<QString> ElementContent(const QString &text, const QString &name)
{
    const std::optional<ElementSpan> span = FindElement(text, name);
    return span ? std::optional<QString>(Content(text, *span)) : std::nullopt;
}

// The value of the first attribute of that name from the position on, as it
// stands in the text (escaped); none without one.
std::optional<QString> Attribute(const QString &text, const QString &name, qsizetype from = 0, qsizetype to = -1)
{
    const QString prefix = name + QStringLiteral("=\"");
    // The limit applies to where the name starts; with a negative limit the search runs to the end
    // of the text.
    for (qsizetype at = text.indexOf(prefix, from); at >= 0 && (to < 0 || at < to);
         at = text.indexOf(prefix, at + 1)) {
        // "guid=" is not "id=".
        if (at > 0 && !text.at(at - 1).isSpace())
            continue;
        const qsizetype valueStart = at + prefix.size();
        const qsizetype quote = text.indexOf(u'"', valueStart);
        if (quote < 0)
            return std::nullopt;
        return text.mid(valueStart, quote - valueStart);
    }
    return std::nullopt;
}

// An attribute of the element's own start tag.
std::optional<QString> TagAttribute(const QString &text, const ElementSpan &span, const QString &name)
{
    // Stopping at the end of the start tag keeps an attribute of a nested element from being taken
    // for this one's.
    return Attribute(text, name, span.start, text.indexOf(u'>', span.start));
}

// Used on what is left of a group once its elements are cut out: white space and line ends may
// remain, but a letter or digit means there is content that was not recognised.
bool StringContainsText(const QString &text)
{
    for (QChar character : text)
        if (character.isLetterOrNumber())
            return true;
    return false;
}

// The value goes in as it stands, so it must already be escaped for XML. Passing both arguments in
// one call keeps a "%1" inside the value from being replaced in turn.
QString ChildLine(const QString &tag, const QString &value, int tabs)
{
    return QString(tabs, u'\t') + QStringLiteral("<%1>%2</%1>\n").arg(tag, value);
}

// The exact text matters beyond its looks, since WriteConvertedNotes finds the line again by
// comparing it whole.
QString DataLine(const QString &tag, const QString &guid)
{
    return QStringLiteral("\t\t\t\t\t<%1 id=\"%2\"></%1>\n").arg(tag, guid);
}

// Inserts the line naming the note's data at the place; answers its length.
qsizetype InsertDataLine(ConvertedNote &note, qsizetype at, const QString &tag, const QString &guid)
{
    const QString line = DataLine(tag, guid);
    note.text.insert(at, line);
    // The two lists run in parallel: the same index gives a line and the GUID it names.
    note.dataLines.append(line);
    note.dataGuids.append(guid);
    return line.size();
}

// Files, pages and notes are cut out of a larger text and so carry no declaration of their own;
// the section record keeps the text it was read from and does not pass through here.
QString WithDeclaration(const QString &xml)
{
    return QLatin1String(kXmlDeclaration) + xml;
}

// An empty path counts as not relative, so a data element without a file attribute keeps the GUID
// of its id.
bool IsRelativePath(const QString &path)
{
    return !path.isEmpty() && !path.startsWith(u'/') && !path.startsWith(u'~');
}

bool FailSection(const QString &log)
{
    LogString(log);
    return false;
}

DesKeySchedule KeyForPassword(const QString &password)
{
    DesKeySchedule key;
    SetEncryptionPassword(key, password);
    return key;
}

// The outside files a section lists are kept as file references, once each.
bool ConvertSectionFiles(ConversionContext &context, QString &section)
{
    const std::optional<ElementSpan> files = FindElement(section, QStringLiteral("files"));
    if (!files)
        return true;
    QString content = Content(section, *files);
    // The list leaves the section record for good; from here on only the copy in content is used.
    section.remove(files->start, files->length());
    // Cutting out each element after its turn is what moves the loop on. An entry that cannot be
    // found or has no id ends it, and the section is still converted.
    while (StringContainsText(content)) {
        const std::optional<ElementSpan> file = FindElement(content, QStringLiteral("file"));
        const std::optional<QString> guid = file ? TagAttribute(content, *file, QStringLiteral("id")) : std::nullopt;
        if (!guid)
            break;
        // The set is shared by the whole conversion, so a file listed by two sections gets one
        // reference.
        if (!context.written.contains(*guid)) {
            context.written.insert(*guid);
            if (!WriteStringElement(context, WithDeclaration(Whole(content, *file)), kQ3TypeFileRef, kQ3FormatXml,
                                    *guid))
                return false;
        }
        content.remove(file->start, file->length());
    }
    return true;
}

// Everything the data of one note needs besides its line in the note record.
bool ConvertNoteData(ConversionContext &context, ConvertedNote &note, qsizetype insertAt, int32_t type,
                     const QString &data, const ElementSpan &dataSpan)
{
    const QString &noteGuid = note.guid;
    const QString password = context.sectionPasswords.value(context.currentSection);
    std::optional<QString> dataGuid = TagAttribute(data, dataSpan, QStringLiteral("id"));
    if (!dataGuid) {
        LogString(QStringLiteral("_ConvertNoteData: can't find data guid in note %1").arg(noteGuid));
        return true;
    }
    const QString file =
        createUnescapedStringForHtml(TagAttribute(data, dataSpan, QStringLiteral("file")).value_or(QString()));
    // A file kept inside the notebook is known by its name, not by the id of the data element:
    // "ABC.pdf" gives the GUID "ABC", under which the item itself is written.
    if (type != kNoteTypeTable && IsRelativePath(file))
        dataGuid = fileNameMinusExtension(file);
    // From here on at is the place just behind the inserted line, so that further lines follow it
    // in order.
    qsizetype at = insertAt + InsertDataLine(note, insertAt, QStringLiteral("data"), *dataGuid);
    RegisterNoteData(context, *dataGuid, noteGuid, type, false);

    switch (type) {
    case kNoteTypeAudio:
    case kNoteTypeVideo:
        // A version-1 recording outside the notebook is found through its path.
        if (context.version1 && !file.isEmpty() && !IsRelativePath(file)) {
            if (!RegisterExternalFile(context, *dataGuid, file, false))
                return false;
            // The path is set after the registration, so that the entry in the pending map ends up
            // with it whatever was there before.
            context.pending[*dataGuid].filePath = file;
        }
        return true;
    case kNoteTypeDrawing: {
        const std::optional<ElementSpan> drawing = FindElement(data, QStringLiteral("drawing"));
        if (!drawing)
            return true;
        QString xml = Whole(data, *drawing);
        qsizetype tagEnd = xml.indexOf(u'>');
        // In "<drawing/>" the bracket is at 9 and the slash at 8; stepping back puts the new
        // attributes before the slash and keeps the tag well formed.
        if (xml.at(tagEnd - 1) == u'/')
            --tagEnd;
        xml.insert(tagEnd, QStringLiteral(" version=\"1\" id=\"%1\"").arg(*dataGuid));
        // The drawing's bytes are in the note itself, so they are written at once instead of
        // waiting for the pending pass.
        return WriteDataElement(context, WithDeclaration(xml).toUtf8(), kQ3TypeData, kQ3FormatDraw, *dataGuid,
                                QString(), 0);
    }
    case kNoteTypeFile: {
        if (!RegisterExternalFile(context, *dataGuid, file, true))
            return false;
        if (const std::optional<QString> preview = ElementContent(data, QStringLiteral("preview"))) {
            const QString previewGuid = fileNameMinusExtension(createUnescapedStringForHtml(*preview));
            at += InsertDataLine(note, at, QStringLiteral("preview"), previewGuid);
            RegisterNoteData(context, previewGuid, noteGuid, type, false);
        }
        if (const std::optional<QString> modified = ElementContent(data, QStringLiteral("modified")))
            note.text.insert(at, ChildLine(QStringLiteral("previewMod"), *modified, 5));
        return true;
    }
    case kNoteTypeImage:
    case kNoteTypePDF:
    case kNoteTypeWeb:
        if (!RegisterExternalFile(context, *dataGuid, file, false))
            return false;
        RegisterNoteData(context, *dataGuid, noteGuid, type, false);
        return true;
    case kNoteTypeTable: {
        // A table becomes the content of a text note, so the note's type has to change along with
        // its data.
        note.text.replace(QStringLiteral("<type>table</type>"), QStringLiteral("<type>text</type>"));
        const std::optional<QByteArray> rtf = ConvertV1Table(context, Whole(data, dataSpan), noteGuid);
        // A table that could not be read does not fail the notebook: nothing is written under the
        // GUID here, and WriteConvertedNotes takes out a data line that names no element.
        return !rtf || ConvertRtf(context, *rtf, *dataGuid, password);
    }
    case kNoteTypeText:
    case kNoteTypeTitle: {
        const std::optional<QString> rtf = ElementContent(data, QStringLiteral("rtf"));
        // The RTF stands escaped inside the XML and has to be unescaped before it is treated as
        // bytes. An empty password, as in an unprotected section, makes ConvertRtf write it in the
        // clear.
        return !rtf || ConvertRtf(context, createUnescapedStringForHtml(*rtf).toUtf8(), *dataGuid, password);
    }
    default:
        return true;
    }
}

// kWritten means held back in the context and listed by the page; kDropped leaves the note out of
// the page while the conversion goes on; kFailed ends the conversion of the page and its section.
enum class NoteOutcome { kWritten, kDropped, kFailed };

NoteOutcome ConvertNote(ConversionContext &context, QString noteText, QString &noteGuid)
{
    const std::optional<ElementSpan> note = FindElement(noteText, QStringLiteral("note"));
    noteGuid = note ? TagAttribute(noteText, *note, QStringLiteral("id")).value_or(QString()) : QString();
    // The index in the list of names serves as the note type, so the order of the names has to
    // match the constants. An unknown name gives -1 and is refused below together with 0.
    const qsizetype type =
        NoteTypeNames().indexOf(ElementContent(noteText, QStringLiteral("type")).value_or(QString()).trimmed());
    if (noteGuid.isEmpty() || type <= 0) {
        LogString(QStringLiteral("_ConvertNote: bad note %1").arg(noteGuid));
        return NoteOutcome::kFailed;
    }
    if (type == kNoteTypeTable && !context.version1) {
        LogString(QStringLiteral("_ConvertNote: table in v2 note %1").arg(noteGuid));
        return NoteOutcome::kFailed;
    }
    const std::optional<ElementSpan> dataSpan =
        FindElement(noteText, type == kNoteTypeTable ? QStringLiteral("table") : QStringLiteral("data"));
    if (!dataSpan) {
        if (type != kNoteTypeTitle)
            LogString(QStringLiteral("_ConvertNote: can't find data in %1 note %2")
                          .arg(NoteTypeNames().at(type), noteGuid));
        // A note without data is left out altogether; for a title this is ordinary enough not to
        // be logged.
        return NoteOutcome::kDropped;
    }
    const QString data = Whole(noteText, *dataSpan);
    // The same span counted from the start of the cut-out text: an element at 100 to 160 with its
    // content at 110 to 153 becomes 0 to 60 with content at 10 to 53.
    const ElementSpan inData{0, data.size(), dataSpan->contentStart - dataSpan->start,
                             dataSpan->contentEnd - dataSpan->start};
    noteText.remove(dataSpan->start, dataSpan->length());
    // Removing the element leaves the text before it alone, so its old start is the place where
    // the new lines go.
    const qsizetype insertAt = dataSpan->start;
    ConvertedNote converted{noteGuid, noteText, {}, {}};
    if (type == kNoteTypeLink) {
        const std::optional<QString> link = TagAttribute(data, inData, QStringLiteral("link"));
        if (!link) {
            LogString(QStringLiteral("_ConvertNoteData: can't find link in link note %1").arg(noteGuid));
        } else {
            // A link has no data element in the new file: its attributes become child elements of
            // the note. They are still escaped from the old XML and are copied unchanged.
            QString lines = ChildLine(QStringLiteral("link"), *link, 5);
            if (const std::optional<QString> size = TagAttribute(data, inData, QStringLiteral("size")))
                lines += ChildLine(QStringLiteral("size"), *size, 5);
            converted.text.insert(insertAt, lines);
        }
    } else if (!ConvertNoteData(context, converted, insertAt, int32_t(type), data, inData)) {
        return NoteOutcome::kFailed;
    }
    context.notes.push_back(std::move(converted));
    return NoteOutcome::kWritten;
}

// The page's notes become note records; the page's "zidir" element lists
// them by GUID. Answers the page's GUID, or none on failure.
std::optional<QString> ConvertPage(ConversionContext &context, QString page)
{
    const std::optional<ElementSpan> zidir = FindElement(page, QStringLiteral("zidir"));
    const std::optional<QString> pageGuid = Attribute(page, QStringLiteral("id"));
    if (!zidir || !pageGuid) {
        LogString(QStringLiteral("_ConvertPage: can't find zidir in page %1").arg(pageGuid.value_or(QString())));
        return std::nullopt;
    }
    QString notes = Content(page, *zidir);
    // Only the content goes; contentStart stays valid and is where the child list is inserted
    // after the loop.
    page.remove(zidir->contentStart, zidir->contentEnd - zidir->contentStart);
    QString children;
    while (true) {
        const std::optional<ElementSpan> note = FindElement(notes, QStringLiteral("note"));
        if (!note) {
            if (StringContainsText(notes)) {
                LogString(QStringLiteral("_ConvertNote: can't find note in note group\n%1").arg(notes));
                // Leftover text fails the page rather than being lost without notice.
                return std::nullopt;
            }
            break;
        }
        QString noteGuid;
        const NoteOutcome outcome = ConvertNote(context, Whole(notes, *note), noteGuid);
        if (outcome == NoteOutcome::kFailed)
            return std::nullopt;
        // The children follow the order of the notes in the old page, and a dropped note must not
        // be listed, as no record will exist for it.
        if (outcome == NoteOutcome::kWritten)
            children += ChildLine(QStringLiteral("child"), noteGuid, 4);
        notes.remove(note->start, note->length());
    }
    page.insert(zidir->contentStart, children);
    if (!WriteStringElement(context, WithDeclaration(page), kQ3TypePage, kQ3FormatXml, *pageGuid))
        return std::nullopt;
    return pageGuid;
}

bool ConvertSection(ConversionContext &context, const QByteArray &bytes)
{
    // Without state between calls, a character cut off at the end of the bytes counts as an error
    // instead of being kept for a next call. The error can be asked for only once the text has
    // been decoded.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString section = decoder.decode(bytes);
    const std::optional<QString> sectionGuid =
        decoder.hasError() ? std::nullopt : Attribute(section, QStringLiteral("id"));
    if (!sectionGuid || sectionGuid->isEmpty())
        return FailSection(QStringLiteral("_ConvertSection: can't interpret section data"));
    // Has to be set before any note is converted, because ConvertNoteData looks up the password
    // through it.
    context.currentSection = *sectionGuid;

    if (const std::optional<QString> stored = ElementContent(section, QStringLiteral("password"))) {
        const std::optional<QString> password = DecipherStoredHash(stored->trimmed());
        if (!password) {
            // The message is meant for the user, who can solve this alone, hence no request to
            // contact the maker.
            context.failure = {QStringLiteral("The notebook contains one or more password-protected sections and I "
                                              "couldn't decode them. You must unprotect all sections with an "
                                              "earlier version (or tell Quilo to remember the password) before the "
                                              "notebook can be imported."),
                               false};
            return false;
        }
        // Kept for the rest of the conversion: the section's inline texts need it now, its
        // separate enciphered items later.
        context.sectionPasswords.insert(*sectionGuid, *password);
    }
    if (!ConvertSectionFiles(context, section))
        return false;
    const QString versionPrefix = QStringLiteral("section version=\"");
    if (const qsizetype version = section.indexOf(versionPrefix); version >= 0) {
        const qsizetype valueStart = version + versionPrefix.size();
        const qsizetype quote = section.indexOf(u'"', valueStart);
        if (quote >= 0)
            section.replace(valueStart, quote - valueStart, QStringLiteral("5"));
    }
    // The span is taken only after the file list is gone and the version replaced, since both
    // edits shift what lies behind them.
    const std::optional<ElementSpan> pagesSpan = FindElement(section, QStringLiteral("pages"));
    if (!pagesSpan)
        return FailSection(QStringLiteral("_ConvertSection: can't find pages in section %1").arg(*sectionGuid));
    QString pages = Content(section, *pagesSpan);
    section.remove(pagesSpan->contentStart, pagesSpan->contentEnd - pagesSpan->contentStart);
    QString children;
    while (true) {
        const std::optional<ElementSpan> page = FindElement(pages, QStringLiteral("page"));
        if (!page) {
            if (StringContainsText(pages))
                return FailSection(QStringLiteral("_ConvertPage: can't find page in page group\n%1").arg(pages));
            break;
        }
        const std::optional<QString> pageGuid = ConvertPage(context, Whole(pages, *page));
        if (!pageGuid)
            return false;
        children += ChildLine(QStringLiteral("child"), *pageGuid, 2);
        pages.remove(page->start, page->length());
    }
    section.insert(pagesSpan->contentStart, children);

    // The section is tied to the new file's notebook GUID; while none is known, the old content is
    // left as it is.
    if (!context.notebookGuid.isEmpty())
        if (const std::optional<ElementSpan> notebook = FindElement(section, QStringLiteral("notebook")))
            section.replace(notebook->contentStart, notebook->contentEnd - notebook->contentStart,
                            context.notebookGuid);
    context.sections.append(*sectionGuid);
    return WriteStringElement(context, section, kQ3TypeSection, kQ3FormatXml, *sectionGuid);
}

bool HandleToc(ConversionContext &context, const QByteArray &bytes)
{
    QString error;
    const std::optional<QVariant> toc = PropertyListFromData(bytes, &error);
    if (!toc || toc->typeId() != QMetaType::QVariantMap) {
        LogString(QStringLiteral("_ConvertToc: the table of contents is not a dictionary. %1").arg(error));
        return false;
    }
    return ConvertToc(context, toc->toMap());
}

} // namespace

bool HandleFileData(ConversionContext &context, const QString &name, const Q3ConversionLocator &locator,
                    uint32_t type)
{
    const uint32_t format = locator.dataFormat;
    const QString extension = pathExtension(locator.filePath);
    const QString fileName = QFileInfo(locator.filePath).fileName();
    // Reads the bytes; an unreadable data item is left out, any other fails.
    const auto read = [&](bool &ok) {
        std::optional<QByteArray> bytes = ReadItem(context, locator);
        // Tells the caller how to answer when there are no bytes: true lets the conversion go on
        // without the item, false ends it.
        ok = bytes || type == kQ3TypeData || type == kQ3TypePreview;
        return bytes;
    };
    bool ok = true;
    if (type == kQ3TypeNotebook) {
        if (fileName.compare(QLatin1String("toc.plist"), Qt::CaseInsensitive) != 0)
            return true;
        const std::optional<QByteArray> bytes = read(ok);
        return bytes && HandleToc(context, *bytes);
    }
    if (type == kQ3TypeRoot) {
        // The first GUID found wins. A leading dot is not part of it: ".ABC" gives "ABC".
        if (context.notebookGuid.isEmpty())
            context.notebookGuid = name.startsWith(u'.') ? name.mid(1) : name;
        return true;
    }
    if (type == kQ3TypeSection && format == kQ3FormatXml) {
        if (name.endsWith(u'~'))
            return true;
        const std::optional<QByteArray> bytes = read(ok);
        return bytes && ConvertSection(context, *bytes);
    }
    if (type == kQ3TypeCrypt && format == kQ3FormatRtf) {
        const QString password = context.sectionPasswords.value(locator.sectionGuid);
        // With no password known the item is skipped, not failed; its note is kept but loses the
        // line naming it.
        if (password.isEmpty())
            return true;
        const std::optional<QByteArray> bytes = read(ok);
        if (!bytes)
            return ok;
        const std::optional<QByteArray> plain = UnencryptData(KeyForPassword(password), QString::fromLatin1(*bytes));
        if (!plain) {
            LogString(QStringLiteral("Can't decipher \"%1\"").arg(locator.filePath));
            return true;
        }
        // The text is deciphered only so that its picture references can be found; the same
        // password enciphers it again on writing.
        return ConvertRtf(context, *plain, name, password);
    }
    if (type != kQ3TypeData)
        return true;
    switch (format) {
    case kQ3FormatRtf: {
        const std::optional<QByteArray> bytes = read(ok);
        return bytes ? ConvertRtf(context, *bytes, name, QString()) : ok;
    }
    case kQ3FormatPdf:
    case kQ3FormatPng:
    case kQ3FormatTiff:
    case kQ3FormatUnknown: {
        const std::optional<QByteArray> bytes = read(ok);
        return bytes ? WriteDataElement(context, *bytes, kQ3TypeData, format, name, extension,
                                        locator.modificationDate)
                     : ok;
    }
    case kQ3FormatJpeg: {
        if (name == QLatin1String("Thumbnail"))
            return true;
        const std::optional<QByteArray> bytes = read(ok);
        if (!bytes)
            return ok;
        // "Preview" is a fixed name and not a GUID, so the element gets a new one.
        if (name == QLatin1String("Preview"))
            return WriteDataElement(context, *bytes, kQ3TypePreview, kQ3FormatJpeg, guidString(), extension, 0);
        return WriteDataElement(context, *bytes, kQ3TypeData, format, name, extension, locator.modificationDate);
    }
    case kQ3FormatDraw: {
        const std::optional<QByteArray> bytes = read(ok);
        return bytes ? WriteDataElement(context, *bytes, kQ3TypeData, kQ3FormatDraw, name, extension, 0) : ok;
    }
    default:
        return true;
    }
}

bool WriteConvertedNotes(ConversionContext &context)
{
    // GUIDs of all kinds of records count, file references included, not just those of data. The
    // set is built once, before the first note is written, so data written later would be missed.
    QSet<QByteArray> stored;
    const BWArray &directory = *context.directory;
    // Entry 0 is passed over, as it belongs to the notebook record and cannot be a note's data.
    for (uint64_t index = 1; index < directory.count(); ++index)
        stored.insert(Q3DBDirectoryEntry::unpack(static_cast<const uint8_t *>(directory.entryAtIndex(index))).guid);
    for (ConvertedNote &note : context.notes) {
        // Data the old notebook named but did not hold (an outside file gone,
        // a text whose password is unknown): the note stays, without it.
        for (qsizetype line = 0; line < note.dataGuids.size(); ++line) {
            if (stored.contains(note.dataGuids[line].toLatin1()))
                continue;
            LogString(QStringLiteral("_ConvertNote: no data %1 for note %2").arg(note.dataGuids[line], note.guid));
            note.text.remove(note.dataLines[line]);
        }
        if (!WriteStringElement(context, WithDeclaration(note.text), kQ3TypeNote, kQ3FormatXml, note.guid))
            return false;
    }
    context.notes.clear();
    return true;
}

bool ConvertRtf(ConversionContext &context, QByteArray rtf, const QString &dataGuid, const QString &password)
{
    if (context.version1)
        rtf = ConvertV1Rtf(context, rtf);
    // Pictures in the text are data of a text note, embedded in its text.
    static const QByteArray kReference = QByteArrayLiteral("{\\*\\lumrref ");
    // The GUID is what stands between the keyword and the next slash: "{\*\lumrref ABC/" registers
    // "ABC". This has to happen before enciphering, after which the references can no longer be
    // found.
    for (qsizetype at = rtf.indexOf(kReference); at >= 0; at = rtf.indexOf(kReference, at + 1)) {
        const qsizetype start = at + kReference.size();
        const qsizetype slash = rtf.indexOf('/', start);
        if (slash < 0)
            break;
        RegisterNoteData(context, QString::fromUtf8(rtf.mid(start, slash - start)), QString(), kNoteTypeText, true);
    }
    if (password.isEmpty())
        return WriteDataElement(context, rtf, kQ3TypeData, kQ3FormatRtf, dataGuid, QString(), 0);
    const std::optional<QString> enciphered = EncryptString(KeyForPassword(password), QString::fromUtf8(rtf));
    if (!enciphered) {
        LogString(QStringLiteral("Can't encipher the text of %1").arg(dataGuid));
        // Failing here ends the conversion, so a protected text is never written in the clear
        // instead.
        return false;
    }
    return WriteStringElement(context, *enciphered, kQ3TypeCrypt, kQ3FormatRtf, dataGuid);
}
