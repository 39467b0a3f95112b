#include "attributedText.h"

#include "bwCharacters.h"
#include "document/textFetch.h"
#include "draw/drawPrimitives.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <vector>

namespace {

QTextCharFormat FormatOf(const CharProperties &properties, const FontNameList &fonts)
{
    QTextCharFormat format;
    if (properties.fontIndex < fonts->size())
        format.setFontFamilies({fonts->at(properties.fontIndex)});
    format.setFontPointSize(properties.quarto / 4.0);
    format.setFontWeight(properties.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(properties.italic != 0);
    format.setFontUnderline(properties.underline != 0);
    format.setFontStrikeOut(properties.strikeThrough != 0);
    const QColor colour = QColorFromKolor(properties.textKolor);
    if (colour.isValid() && colour != Qt::black)
        format.setForeground(colour);
    return format;
}

// A stretch of imported text and the formatting it brings.
struct ImportedRun
{
    int32_t offset;
    int32_t length;
    bool bold;
    bool italic;
    bool underline;
    bool strikeOut;
};

bool IsPlain(const ImportedRun &run)
{
    return !run.bold && !run.italic && !run.underline && !run.strikeOut;
}

} // namespace

std::unique_ptr<QTextDocument> ExportAttributedText(LumaretDoc *document, int32_t first, int32_t limit)
{
    if (!document || first >= limit)
        return nullptr;
    auto text = std::make_unique<QTextDocument>();
    QTextCursor cursor(text.get());
    const FontNameList fonts = FontNamesSnapshot();
    int32_t cp = first;
    while (cp < limit) {
        DocRange run;
        PropertyRecord record;
        FetchCharProps(document, cp, &run, &record);
        const int32_t runLimit = std::clamp(run.limitCp, cp + 1, limit);
        const QTextCharFormat format = FormatOf(record.props.charProps, fonts);
        QString piece;
        for (QChar unit : RawTextString(document, cp, runLimit)) {
            if (unit.unicode() < 2)
                continue;  // kinks: their knots show through their own text
            if (EndsParagraph(unit.unicode()) && unit.unicode() != kLineSeparator) {
                cursor.insertText(piece, format);
                piece.clear();
                cursor.insertBlock();
            } else {
                piece += unit.unicode() == kLineSeparator ? QChar(QChar::LineSeparator) : unit;
            }
        }
        cursor.insertText(piece, format);
        cp = runLimit;
    }
    return text;
}

bool ImportAttributedText(DocRange *range, const QTextDocument &text)
{
    QString plain;
    std::vector<ImportedRun> runs;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (block != text.begin())
            plain += u'\n';
        const qsizetype blockStart = plain.size();
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            const QTextCharFormat format = piece.charFormat();
            QString pieceText = piece.text();
            pieceText.remove(QChar::ObjectReplacementCharacter);  // images are not brought over
            ImportedRun run{int32_t(plain.size()), int32_t(pieceText.size()), format.fontWeight() >= QFont::DemiBold,
                            format.fontItalic(), format.fontUnderline(), format.fontStrikeOut()};
            plain += pieceText;
            if (!IsPlain(run))
                runs.push_back(run);
        }
        // White space at a block's end is the HTML's layout, not text.
        while (plain.size() > blockStart && plain.back() == u' ')
            plain.chop(1);
        for (ImportedRun &run : runs)
            run.length = std::max(0, std::min(run.length, int32_t(plain.size()) - run.offset));
    }
    plain.replace(QChar(QChar::LineSeparator), QChar(kLineSeparator));
    const int32_t first = range->firstCp;
    if (!ReplaceRangeWithString(range, ViewlessPane(range->lumaretDoc), WithoutKinkCharacters(plain)))
        return false;
    for (const ImportedRun &run : runs) {
        DocRange target{range->lumaretDoc, first + run.offset, first + run.offset + run.length};
        if (target.limitCp > range->limitCp)
            break;
        if (run.length <= 0)
            continue;
        PropertyRecord record;
        FetchCharProps(range->lumaretDoc, target.firstCp, nullptr, &record);
        CharProperties &properties = record.props.charProps;
        properties.bold = run.bold;
        properties.italic = run.italic;
        properties.underline = run.underline ? 1 : 0;
        properties.strikeThrough = run.strikeOut;
        if (!ApplyPropsToRange(&target, ViewlessPane(range->lumaretDoc), record))
            return false;
    }
    return true;
}
