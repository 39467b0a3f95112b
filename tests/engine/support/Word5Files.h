#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// Macintosh Word 4-5 and Word 3 documents made from a description, since no
// program at hand writes them: a FIB, the text, one character and one
// paragraph FKP, the style sheet, the font table, the bin tables, the
// document properties and, for a complex document, the piece table. The
// fixtures under tests/fixtures/word5 and the fuzz seeds are made by these.

// A CHPX's fields, written big-endian into cb bytes (16 at most).
struct Word5ChpxDef
{
    uint16_t flags = 0;
    uint16_t ftc = 0;
    uint8_t halfPoints = 0;
    int8_t position = 0;
    uint16_t layout = 0;
    uint32_t picture = 0;
    uint16_t largeHalfPoints = 0;
    uint8_t length = 14;

    QByteArray bytes() const;
};

// A PAPX: the stc byte, six bytes not read, then the modifiers.
QByteArray Word5Papx(uint8_t stc, const QByteArray &modifiers = QByteArray());

struct Word5StyleDef
{
    QByteArray name;          // stored name
    bool nameMarker = false;  // length byte 255: no name, no bytes
    std::optional<QByteArray> chpx;  // nothing: the default marker
    std::optional<QByteArray> papx;  // nothing: the default marker
    uint8_t next = 0;    // stc
    uint8_t base = 222;  // stc; 222 the built-in default
};

struct Word5Run
{
    int32_t limit;     // text offset where it ends
    QByteArray grpprl; // the CHPX or PAPX bytes; empty for none
};

struct Word5FontDef
{
    uint16_t ftc;
    QByteArray name;
};

struct Word5Document
{
    uint16_t nFib = 25;
    QByteArray text;  // Mac OS Roman, paragraphs ending in '\r'
    std::vector<Word5Run> paragraphs;  // none given: one without PAPX per '\r'
    std::vector<Word5Run> runs;        // none given: one without CHPX
    int16_t cstcStd = 0;
    std::vector<Word5StyleDef> styles;  // none given: Normal alone, both defaults
    std::vector<Word5FontDef> fonts;
    uint16_t dopBytes = 32;
    uint16_t tabTwips = 720;
    // A piece table: the text cut at these offsets; each piece's prm and the
    // property lists that a prm with bit 15 names.
    bool complex = false;
    std::vector<int32_t> pieceCuts;
    std::vector<uint16_t> piecePrms;
    std::vector<QByteArray> propertyLists;
    bool reversePieces = false;  // the pieces' text stored last piece first
    std::vector<QByteArray> blobs;  // after the FIB, at Word5BlobOffset
};

QByteArray BuildWord5(const Word5Document &document);
// The file offset of a blob in the file that BuildWord5 makes.
uint32_t Word5BlobOffset(const Word5Document &document, size_t index);
// A Word 3 document of the text (the reader imports ccpText + 1 characters:
// the whole text).
QByteArray BuildWord3(const QByteArray &text);

// Writes big-endian numbers into a byte array.
void PutWord5U16(QByteArray *bytes, uint32_t offset, uint16_t value);
void PutWord5U32(QByteArray *bytes, uint32_t offset, uint32_t value);
