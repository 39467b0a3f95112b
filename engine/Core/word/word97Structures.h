#pragma once

#include "word/word97Context.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

class LumaretObject;

// What a Word 97-2003 document builds over its text once the text and its
// formatting are in: fields reduced to their results, links and check boxes;
// inline and floating pictures as pending picture knots; lists as list
// knots. Picture and list problems never fail an import: a picture that
// cannot be made leaves a bullet, lists that cannot be read are left out.

// Fields.

// Copies the main text's field marks (their 2-byte FLDs, at their cps) into
// the document's first import-location array.
bool RecordWordFields(WordImportContext &context);

// Converts the recorded fields, innermost and last first: a result is kept,
// the field becomes a link or a check box, or the whole field goes. False
// (logged) for marks out of order or an edit that fails.
bool ConvertWordFields(WordImportContext &context);

// One field instruction, read into its keyword, its switches (lower-cased
// names, a value or none) and its plain arguments.
struct WordFieldInstruction
{
    QString keyword;
    std::vector<std::pair<QString, std::optional<QString>>> switches;
    std::vector<QString> arguments;

    bool hasSwitch(QStringView name) const;
};
WordFieldInstruction ParseWordFieldInstruction(QStringView text);

// One argument from *position: quoted, or up to white space; the escapes \\
// and \" give the character after them. *position ends past the white space
// that follows.
QString _ParseFieldArgument(QStringView text, qsizetype *position);

// Pictures.

// The image a BLIP store entry or BLIP record holds, the name its converter
// gave (none here: converted pages are kept in the image) and its image
// format (2 JPEG, 3 PDF, 4 PNG, 5 TIFF; 0 for none).
struct WordBlipImage
{
    LumaretObject *image = nullptr;  // one reference, the receiver's
    QString fileName;
    int32_t format = 0;
};
// record: from the record header to the end of what the caller holds, which
// the record's own length may not pass. An FBSE without its BLIP reads it
// from the WordDocument stream at foDelay.
WordBlipImage _ExtractOartImage(WordImportContext &context, QByteArrayView record);

// The metafile bytes of an EMF or PICT BLIP (whole record, header included):
// inflated or stored as the metafile header says; none for anything else.
std::optional<QByteArray> _GetMetafileData(QByteArrayView record, bool secondUid);

// Stores the picture and records a pending picture knot at cp, scaled from
// the image's size to the given size in points. False when the picture
// cannot be stored.
bool SetImageKnotForWord(LumaretDoc *document, const WordBlipImage &picture, int32_t cp, double widthPoints,
                         double heightPoints);

// The picture placeholder at cp whose PICF is at dataPosition of the Data
// stream: a pending picture knot, or a bullet when no picture can be made.
void ImportWordPicture(WordImportContext &context, int32_t cp, uint32_t dataPosition);

// The pictures of the shapes anchored in the main text replace their anchor
// characters (pending knots); an anchor without one keeps its bullet.
void ImportWordShapes(WordImportContext &context);

// Lists.

// The character a symbol font's private character (0xF000 up) stands for.
char16_t WordSymbolBullet(char16_t unit);

// One list override turned into engine list properties, with the paragraphs
// it will cover.
struct WordListConversion
{
    int32_t firstCp = 0;
    int32_t limitCp = 0;
    PropertyRecord list{};
    bool valid = false;
    bool inserted = false;
};

// One record per list override, or none when the definitions cannot be read.
std::optional<std::vector<WordListConversion>> _ConvertListFormats(WordImportContext &context);

// Gives each record the longest run of paragraphs that name its list.
void _ScanForLists(LumaretDoc *document, std::vector<WordListConversion> &records);

// Inserts the records' lists, the furthest first; of two records that
// overlap, the longer that may become a list wins. Their paragraphs take the
// style of their level.
void _InsertWordLists(LumaretDoc *document, Pane *pane, std::vector<WordListConversion> &records);

// The lists of the document: the three steps above.
void ConvertWordLists(WordImportContext &context);
