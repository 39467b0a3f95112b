// What each kind of note puts into a document built from zidir (see
// Core/pageDocument.h): text copies its text, pictures their picture, links
// a link, a file its picture and name, a sound a line of its name.
#include "BWImage.h"
#include "Core/drawingRenderer.h"
#include "Core/pageDocument.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Model/NBLinkNote.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBMediaNote.h"
#include "Model/NBPDFNote.h"
#include "Model/NBPage.h"
#include "Model/NBTitleNote.h"
#include "Model/NBWebNote.h"
#include "bwKernelGraphics.h"
#include "document/LumaretDoc.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "links/link.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "properties/propertyFetch.h"
#include "properties/propertyRecords.h"

#include <QDateTime>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QColor kDateGrey(128, 128, 128);

// New content goes in before the document's last character, which therefore stays last: with a
// userLength of 10 the insertion point is 9. It moves with each insertion, so callers read it
// before appending to know where their part starts.
int32_t EndOfText(const NBLumaretDocument &document)
{
    return document.lumaretDoc()->userLength - 1;
}

// A line of text in the small system font, grey when asked.
bool AppendSmallLine(NBLumaretDocument &document, const QString &text, bool grey, int32_t *first, int32_t *end)
{
    QTextDocument line;
    QTextCursor cursor(&line);
    QTextCharFormat format;
    // The font is a pointer that may not be set; the line then keeps the text document's default
    // font.
    if (g_smallSystemFont)
        format.setFont(*g_smallSystemFont);
    if (grey)
        format.setForeground(kDateGrey);
    cursor.insertText(text + u'\n', format);
    // Callers that already know where their part starts pass null for first and take only the new
    // end.
    return AppendTextToDocument(document, line, first, end);
}

// The picture with the note's border around it when asked.
bool AppendPicture(NBNote &note, NBLumaretDocument &document, const BWImage *image, bool preserveBorder)
{
    int32_t first = EndOfText(document);
    int32_t end = first;
    // A note without a picture adds nothing and reports false, so the callers below need not test
    // for null themselves.
    if (!image || !AppendImageToDocument(document, image, &first, &end))
        return false;
    if (preserveBorder)
        AddBorderToText(note.borderSpec(), document, first, end);
    return true;
}

// A link at the end of the text, with the note's border when asked.
bool AppendLink(NBNote &note, NBLumaretDocument &document, const QString &url, const QString &display,
                bool preserveBorder)
{
    LumaretDoc *doc = document.lumaretDoc();
    Pane *pane = CurrentPane(doc);
    const int32_t first = EndOfText(document);
    // InsertLink works at the pane's selection, so an empty selection is first put at the end of
    // the text.
    SelectCpsCore(doc, pane, first, first, false, false);
    if (!InsertLink(doc, pane, url, display, true))
        return false;
    // After the insertion the selection's limit marks the end of the link, which closes the range
    // that gets the border.
    if (preserveBorder)
        AddBorderToText(note.borderSpec(), document, first, pane->selectState.limitCp);
    return true;
}

// The copied text all takes the character format its first character has.
void GiveTextItsFirstFormat(NBLumaretDocument &document, int32_t first, int32_t end)
{
    // An empty range has no first character to take a format from.
    if (end <= first)
        return;
    LumaretDoc *doc = document.lumaretDoc();
    PropertyRecord record;
    FetchCharProps(doc, first, nullptr, &record);
    record.propType = kPropChar;
    DocRange range{doc, first, end};
    ApplyPropsToRange(&range, CurrentPane(doc), record);
}

} // namespace

bool NBTextNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    NBLumaretDocument *own = instantiateDocument();
    LumaretDoc *source = own ? own->lumaretDoc() : nullptr;
    if (!source)
        return false;
    // The copy starts at the limit of the knot at 0, not at 0 itself.
    const int32_t first = KnotLimitCp(source, 0);
    int32_t limit = source->userLength;
    // The last paragraph end is left out, because the target keeps its own final character behind
    // the insertion: with a userLength of 12 and a paragraph end at 11, copying stops at 11.
    if (limit > first && EndsParagraph(CharacterAtCp(source, limit - 1)))
        --limit;
    LumaretDoc *target = document.lumaretDoc();
    const int32_t start = EndOfText(document);
    DocRange destination{target, start, start};
    // The maximum keeps the range from running backwards when no text follows the start; it is
    // then empty.
    const DocRange text{source, first, std::max(first, limit)};
    if (!ReplaceRangeCore(&destination, CurrentPane(target), &text, nullptr, 0, false))
        return false;
    // The type is tested because derived notes come through here too: only a plain text note gets
    // its border at this point.
    if (preserveBorder && noteType() == kNoteTypeText)
        AddBorderToText(borderSpec(), document, start, EndOfText(document));
    return true;
}

bool NBTitleNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    const int32_t start = EndOfText(document);
    // The border is held back here, since it has to enclose the date line as well and is added
    // once that line is in place.
    if (!NBTextNote::appendRepresentationToDocument(document, false))
        return false;
    // Read from the copy: its format is already in the target's own tables.
    GiveTextItsFirstFormat(document, start, EndOfText(document));
    const auto *page = dynamic_cast<const NBPage *>(parent().get());
    // A title whose parent is not a page gets an empty date, but the line is still added.
    const QString date = page ? QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(page->pageTime())),
                                                   QLocale::ShortFormat)
                              : QString();
    int32_t end = EndOfText(document);
    // The leading line break ends the title's paragraph, so that the date stands on a line of its
    // own. End then lies behind the date, while start still marks the title.
    if (!AppendSmallLine(document, u'\n' + date, true, nullptr, &end))
        return false;
    if (preserveBorder)
        AddBorderToText(borderSpec(), document, start, end);
    return true;
}

bool NBImageNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    // The local pointer keeps the picture alive while AppendPicture works with the bare one.
    const std::shared_ptr<BWImage> image = rotatedImage();
    return AppendPicture(*this, document, image.get(), preserveBorder);
}

bool NBDrawingNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    const std::unique_ptr<BWImage> image = ImageOfDrawing(*this);
    return AppendPicture(*this, document, image.get(), preserveBorder);
}

bool NBPDFNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    const auto file = std::dynamic_pointer_cast<NBFileRef>(fileRef());
    const std::shared_ptr<BWImage> firstPage = file ? file->image() : nullptr;
    const bool appended = AppendPicture(*this, document, firstPage.get(), preserveBorder);
    // The reference's cached data is let go only after the picture has been copied, and also when
    // copying failed, so that going through many PDFs does not keep each one's data in memory.
    if (file)
        file->dropCachedData();
    return appended;
}

bool NBVideoNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    // A video is represented by its poster alone; without one nothing is added.
    const std::shared_ptr<BWImage> poster = posterImage();
    return AppendPicture(*this, document, poster.get(), preserveBorder);
}

bool NBAudioNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    int32_t first = EndOfText(document);
    int32_t end = first;
    // Both ends are asked for here, since the line is all there is and the border goes round it
    // alone.
    if (!AppendSmallLine(document, displayName(), false, &first, &end))
        return false;
    if (preserveBorder)
        AddBorderToText(borderSpec(), document, first, end);
    return true;
}

bool NBFileNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    // Its picture (the preview, else the file's icon), then its name below.
    int32_t first = EndOfText(document);
    int32_t end = first;
    bool usePreview = true;
    const std::shared_ptr<BWImage> picture = image(usePreview);
    if (!AppendImageToDocument(document, picture.get(), &first, &end))
        return false;
    // Passing null leaves first at the start of the picture while end moves behind the name, so
    // one border encloses both.
    if (!AppendSmallLine(document, displayText(), false, nullptr, &end))
        return false;
    if (preserveBorder)
        AddBorderToText(borderSpec(), document, first, end);
    return true;
}

bool NBLinkNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    return AppendLink(*this, document, url(), displayText(), preserveBorder);
}

bool NBWebNote::appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder)
{
    // Unlike a link note, a web note hands over no display text of its own.
    return AppendLink(*this, document, url(), QString(), preserveBorder);
}
