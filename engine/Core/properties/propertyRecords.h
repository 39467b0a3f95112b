#pragma once

#include "bwKolor.h"
#include "bwMeasure.h"

#include <cstdint>
#include <type_traits>

// The formatting records of a document's property table. Field order and widths
// are those of the stored format; gaps that alignment would leave are spelt out
// as zero fields, so that two records compare equal byte for byte exactly when
// their fields are equal.

// Property types (PropertyRecord::propType).
inline constexpr int32_t kPropChar = 0;
inline constexpr int32_t kPropPara = 1;
inline constexpr int32_t kPropChapter = 2;
inline constexpr int32_t kPropFrame = 3;
inline constexpr int32_t kPropTable = 4;
inline constexpr int32_t kPropList = 5;
inline constexpr int32_t kPropUnused = 6;  // has no layout; refused everywhere
inline constexpr int32_t kPropBorder = 7;
inline constexpr int32_t kPropDoc = 8;
inline constexpr int32_t kPropNone = 255;

inline constexpr Kolor kBlackKolor{0, 0, 0, 100};
inline constexpr Kolor kWhiteKolor{255, 255, 255, 100};
inline constexpr Kolor kLightGrayKolor{204, 204, 204, 100};

struct BorderInfo
{
    int32_t borderKind;  // 0 none ... 15 row 1 + columns
    int32_t lineStyle;   // 0 single ... 6 gradient
    int32_t lineWidth;   // EMU
    int32_t thickness;   // EMU
    int32_t offset;      // distance between text and line, EMU
    Kolor lineKolor;
    Kolor innerKolor;       // between double lines
    Kolor backgroundKolor;  // fill
};

struct CharProperties
{
    uint16_t styleIndex;  // character style; 0 none
    uint8_t bold;
    uint8_t italic;
    uint8_t strikeThrough;
    uint8_t outline;
    uint8_t shadow;
    uint8_t hidden;
    uint8_t ignoreLeading;
    uint8_t suppressLink;
    uint8_t marked;  // transient; styles never keep it
    uint8_t allowColorExchange;
    int32_t underline;     // 0 none, 1 single, 2 word, 3 double, 4 dotted, 5 dashed, 6 thick
    int32_t capStyle;      // 0 none, 1 upper, 2 lower, 3 small capitals, 4 first letters upper
    int16_t relativeSize;  // steps -3 ... +3
    uint16_t fontIndex;    // in g_fontNames
    int16_t quarto;        // size in quarter points, 16 ... 8000
    uint16_t reserved;
    int32_t expand;     // character spacing, EMU
    int32_t subscript;  // baseline shift, EMU (positive lowers)
    Kolor textKolor;
    Kolor backgroundKolor;
};

// A tab stop: bits 0-24 position (EMU from the left margin), bit 25 unmatched,
// bits 26-28 leader, bits 29-31 alignment.
inline constexpr int kMaxTabs = 25;

struct ParaProperties
{
    uint16_t styleIndex;
    uint8_t dropCapLineCount;
    uint8_t topOfPage;
    uint8_t bottomOfPage;
    uint8_t keepLinesTogether;
    uint8_t keepWithNext;
    uint8_t bigFirstChar;
    uint8_t headerTabs;
    uint8_t noSpellCheck;
    uint8_t checkboxOn;  // styles never keep it
    uint8_t firstLineAtom;
    int32_t horzAlign;  // 0 left, 1 centre, 2 justified, 3 right
    uint16_t prefix[5];  // [0] the count (0 to 4), then the UTF-16 units
    uint16_t suffix[5];
    int32_t firstIndent;
    int32_t leftIndent;
    int32_t rightIndent;
    int32_t spaceBefore;
    int32_t spaceAfter;
    int32_t forcedHeight;  // 0 automatic
    int32_t scaledHeight;
    uint16_t listIndex;
    uint16_t listLevel;
    BorderInfo borderInfo;
    uint16_t tabCount;
    uint16_t reserved;
    uint32_t tabs[kMaxTabs];  // sorted by position
};

struct ChapterProperties
{
    uint16_t styleIndex;
    uint16_t reserved1;
    int32_t chapterStart;  // 0 new page, 1 new column, 2 even page, 3 odd page, 4 same page
    uint8_t mirrorPageNumber;
    uint8_t reserved2[3];
    int32_t pageNumberPosition;  // 0 none ... 10 bottom outside
    int32_t pageNumberFormat;    // number format 0-11
    uint16_t firstPageNumber;
    int16_t columnCount;
    uint8_t columnLine;
    uint8_t customColumns;
    uint8_t balanceColumns;
    uint8_t framesAffectTextBoxes;
    int32_t columnSpacing;  // EMU
    int32_t columnWidths[10];
    int32_t textBoxes[5][4];  // rectangles, EMU
    int32_t headerOffset;
    int32_t footerOffset;
    uint8_t singleSpaceHeaders;
    uint8_t titlePage;
    uint8_t reserved3[2];
};

struct FrameProperties
{
    uint32_t pictureIndex;  // in pictureInfos
    uint32_t opacity;       // percent
    int32_t wrap;           // 0 overlap ... 7 outside
    uint8_t tight;
    uint8_t afterTight;  // kept for the layout and export code; 0 here
    uint8_t reserved[2];
    int32_t horzOffset;
    int32_t vertOffset;
    uint32_t pageAnchor;
    uint32_t bookmark;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t horzAnchor;    // 0 margin, 1 page
    int32_t horzPosition;  // 0 left, 1 centre, 2 right, 3 absolute, 4 inside, 5 outside
    int32_t vertAnchor;    // 0 margin, 1 page
    int32_t vertPosition;  // 0 top, 1 centre, 2 bottom, 3 absolute
    BorderInfo border;
};

inline constexpr int kMaxTableColumns = 25;

struct TableProperties
{
    uint16_t styleIndex;
    uint8_t titleRow;
    uint8_t keep;
    uint8_t interiorSpacing;
    uint8_t autoFit;
    uint8_t stripe;
    uint8_t reserved1;
    int32_t align;  // 0 left, 1 centre, 2 justified, 3 right
    uint16_t columnCount;
    uint16_t reserved2;
    int32_t leftMargin;
    int32_t topMargin;
    int32_t rightMargin;
    int32_t bottomMargin;
    int32_t cellLeft;
    int32_t cellBefore;
    int32_t cellRight;
    int32_t cellAfter;
    int32_t rowHeight;  // 0 automatic
    Kolor stripeKolor;
    uint8_t firstRowFormat;  // character atom id; 0 none
    uint8_t reserved3[3];
    int32_t columnWidths[kMaxTableColumns];
    BorderInfo border;
};

struct ListMarker
{
    int32_t markerType;    // 0 inherit, 1 character, 2 check box, 3 number, 4 picture
    int32_t numberFormat;  // 0-11
    uint16_t prefix;       // for type 1 the marker character itself
    uint16_t suffix;
};

inline constexpr int kListLevels = 9;

struct ListProperties
{
    uint16_t styleIndex;
    uint8_t showAllLevels;
    uint8_t flushLeft;
    int32_t indent;  // EMU
    ListMarker markers[kListLevels];
};

struct DocMargins
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct DocProperties
{
    int32_t defaultTabWidth;  // EMU
    Kolor barTabKolor;
    int32_t gutterWidth;
    int16_t startPageNumber;
    uint16_t reserved1;
    DocMargins margins;  // EMU
    uint8_t diffRightHeaders;
    uint8_t mirrorLayout;
    uint8_t ignoreMargins;
    uint8_t widowsAndOrphans;
    uint8_t noEmptyHeaders;
    uint8_t topMarginPushes;
    uint8_t bottomMarginPushes;
    uint8_t backupOnSave;
    uint8_t noWrapLines;
    uint8_t noPreview;
    uint8_t noSpellCheck;
    uint8_t hideBookmarks;
    uint8_t suppressConversion;
    uint8_t suppressPrintInfo;
    uint8_t suppressBackground;
    uint8_t suppressSmartQuotes;
    int32_t cssOption;
    Kolor textOverrideKolor;
    Kolor backOverrideKolor;
    int32_t lineHeightOverride;
    Kolor backgroundKolor;
    uint32_t pictureIndex;  // background picture; 0xFFFFFFFF none
    uint32_t opacity;       // percent
    uint32_t backgroundScale;  // thousandths
    uint32_t backLeft;
    uint32_t backTop;
    uint8_t tileBackground;
    uint8_t fillPage;
    uint8_t customBackPos;
    uint8_t reserved2;
};

// One entry of a document's property table. Only the layout of the record's
// type is compared; the rest of the union stays zero.
struct PropertyRecord
{
    int32_t propType;
    uint32_t tableIndex;  // own index in the table; 0xFFFFFFFF while not stored
    uint32_t usedMark;    // the native writer's mark; never compared
    union Layouts {
        uint8_t bytes[sizeof(ParaProperties)];
        CharProperties charProps;
        ParaProperties paraProps;
        ChapterProperties chapterProps;
        FrameProperties frameProps;
        TableProperties tableProps;
        ListProperties listProps;
        BorderInfo borderInfo;
        DocProperties docProps;
        Layouts() : bytes{} {}
    } props;
};

inline constexpr uint32_t kNoPropertyIndex = 0xFFFFFFFF;

// The number of bytes compared for a type; 0 for a type without a layout.
uint32_t PropertyLayoutSize(int32_t propType);

// Equal type and equal bytes over the type's layout; records without a layout
// are never equal.
bool PropertyRecordsEqual(const PropertyRecord &a, const PropertyRecord &b);

#define LUMARET_PLAIN_RECORD(Type)                                                                \
    static_assert(std::is_trivially_copyable_v<Type>, #Type " is copied as bytes");             \
    static_assert(std::has_unique_object_representations_v<Type>, #Type " has hidden padding")

LUMARET_PLAIN_RECORD(BorderInfo);
LUMARET_PLAIN_RECORD(CharProperties);
LUMARET_PLAIN_RECORD(ParaProperties);
LUMARET_PLAIN_RECORD(ChapterProperties);
LUMARET_PLAIN_RECORD(FrameProperties);
LUMARET_PLAIN_RECORD(TableProperties);
LUMARET_PLAIN_RECORD(ListProperties);
LUMARET_PLAIN_RECORD(DocProperties);
static_assert(sizeof(CharProperties) == 44 && sizeof(ParaProperties) == 204
                  && sizeof(ChapterProperties) == 164 && sizeof(FrameProperties) == 96
                  && sizeof(TableProperties) == 192 && sizeof(ListProperties) == 116
                  && sizeof(DocProperties) == 92 && sizeof(BorderInfo) == 32,
              "property layouts keep the widths of the stored records");
static_assert(std::is_trivially_copyable_v<PropertyRecord> && sizeof(PropertyRecord) == 216,
              "a property record is 12 bytes of header and the largest layout");
