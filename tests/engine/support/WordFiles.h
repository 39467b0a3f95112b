#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// Small Word 97-2003 files built in the tests: a compound file around named
// streams, and a minimal document (FIB, style sheet, piece table, bin tables
// and formatted disk pages) to put in it.

struct CompoundStream
{
    QString name;
    QByteArray bytes;
};

struct CompoundLayout
{
    // The sectors of each chain in reverse order, so that no stream is contiguous.
    bool scatter = false;
    // Every payload sector past the 109 FAT sectors the header lists, so that the FAT needs the DIFAT.
    bool needsDifat = false;
    uint16_t majorVersion = 3;
    // The chain of the stream of this name points back to its first sector after its second.
    QString loopingStream;
    // The chain of the stream of this name names a sector past the file's end.
    QString strayStream;
};

QByteArray BuildCompoundFile(const std::vector<CompoundStream> &streams, const CompoundLayout &layout = {});

// One piece of the main text.
struct WordPiecePlan
{
    std::u16string text;
    bool eightBit = false;  // stored one byte a character (only units up to 0xFF)
    uint16_t prm = 0;       // the piece's property modifier
};

// Formatting over the text up to a cp (each run starts where the one before ended).
struct WordRunPlan
{
    uint32_t limitCp;
    QByteArray sprms;
};

// More bytes of the table stream that an (fc, lcb) pair of the FIB locates;
// the bytes after them follow uncounted (the level formats of the list
// definitions, say).
struct WordTablePart
{
    int pair;
    QByteArray bytes;
    QByteArray after;
};

// Where the bytes that follow the formatting start in the WordDocument
// stream, for documents of less than 1,000 bytes of text.
inline constexpr uint32_t kTestDocumentTailAt = 4096;

// A document of one paragraph and character run over all its text, unless
// paragraphs or runs are given (text of one 16-bit piece only).
struct WordDocumentPlan
{
    std::vector<WordPiecePlan> pieces;
    int32_t ccpText = -1;  // -1: all the pieces' text
    uint16_t nFib = 193;
    uint16_t flags = 0x1000;  // fExtChar
    uint16_t csw = 14;
    bool tableIsOne = false;  // fWhichTblStm: the table stream is "1Table"
    // Sprms of the paragraph FKP's one PAPX and of the character FKP's one
    // CHPX, for all the text, and of the Normal style's characters.
    QByteArray paragraphSprms;
    QByteArray characterSprms;
    QByteArray normalCharacterSprms;
    // A Data stream of this many bytes (none for 0), or of these bytes.
    int32_t dataBytes = 0;
    QByteArray data;
    std::vector<WordRunPlan> paragraphs;
    std::vector<WordRunPlan> runs;
    std::vector<WordTablePart> tableParts;
    // Bytes of the WordDocument stream at kTestDocumentTailAt.
    QByteArray documentTail;
};

// The streams of a document (WordDocument, the table stream, Data).
std::vector<CompoundStream> BuildWordStreams(const WordDocumentPlan &plan);
// Those streams in a compound file.
QByteArray BuildWordFile(const WordDocumentPlan &plan, const CompoundLayout &layout = {});

// Where the FIB is in the WordDocument stream, for tests that damage it.
inline constexpr int kTestFibBytes = 1024;
