#include "LumxDocuments.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "EncodedImage.h"
#include "host/engineState.h"
#include "properties/PropertyTable.h"
#include "TestDocuments.h"
#include "links/bookmark.h"
#include "links/link.h"
#include "properties/fontNames.h"
#include "knots/knot.h"
#include "lumx/lumxKeys.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "properties/property.h"
#include "styles/style.h"
#include "TestStyles.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Generated
{
    std::u16string body;
    std::vector<std::pair<int32_t, KinkEntry>> kinks;  // offset in the body, entry
};

const char16_t *const kWords[] = {
    u"plain", u"a & b", u"<tag>", u"\"quoted\"", u"it's", u"tab\there", u"caf\u00e9",
    u"\U0001F600", u"zero\u200bwidth", u"page\u000cbreak", u"column\u000bbreak",
    u"carriage\rreturn", u"bell\u0007", u"  spaced  ", u"\u00a0nbsp", u"\u202eright"};

class Generator
{
public:
    explicit Generator(uint32_t seed) : m_random(seed) {}

    uint32_t below(uint32_t limit) { return std::uniform_int_distribution<uint32_t>(0, limit - 1)(m_random); }
    bool chance(uint32_t percent) { return below(100) < percent; }

    std::mt19937 &random() { return m_random; }

private:
    std::mt19937 m_random;
};

void AddKink(Generated &text, KnotType type, KinkRole role, uint32_t value = 0, uint32_t extra = 0,
             uint16_t half1 = 0, uint16_t half2 = 0, uint32_t propertyIndex = kNoIndex)
{
    text.kinks.push_back({int32_t(text.body.size()), KinkEntry{type, role, propertyIndex, value, extra, half1, half2}});
    text.body.push_back(u'\0');  // the character is written by DocumentWithBody
}

void AddWords(Generator &random, Generated &text)
{
    const uint32_t count = 1 + random.below(4);
    for (uint32_t i = 0; i < count; ++i) {
        text.body += kWords[random.below(std::size(kWords))];
        text.body += u' ';
    }
}

uint32_t StoreRecord(LumaretDoc *document, const PropertyRecord &record)
{
    const uint32_t index = IndexForProperties(document, record);
    EXPECT_NE(index, kNoPropertyIndex);
    return index;
}

uint32_t RandomKolor(Generator &random)
{
    return Kolor{uint8_t(random.below(256)), uint8_t(random.below(256)), uint8_t(random.below(256)),
                 uint8_t(1 + random.below(100))}
        .value();
}

PropertyRecord CharRecord(Generator &random, LumaretDoc *document, uint32_t charStyle)
{
    PropertyRecord record;
    SetDefaultProperties(document, kPropChar, &record);
    CharProperties &c = record.props.charProps;
    c.bold = random.chance(30);
    c.italic = random.chance(30);
    c.underline = int32_t(random.below(7));
    c.capStyle = int32_t(random.below(5));
    c.quarto = int16_t(16 + random.below(200));
    c.fontIndex = uint16_t(IndexOfFont(QStringLiteral("Generated Font %1").arg(random.below(4))));
    c.textKolor = Kolor(RandomKolor(random));
    if (random.chance(20))
        c.backgroundKolor = Kolor(RandomKolor(random));
    c.subscript = int32_t(random.below(5)) * 12700 - 25400;
    c.relativeSize = int16_t(int32_t(random.below(7)) - 3);
    c.suppressLink = random.chance(10);
    if (random.chance(30))
        c.styleIndex = uint16_t(charStyle);
    return record;
}

PropertyRecord ParaRecord(Generator &random, LumaretDoc *document, uint32_t paraStyle)
{
    PropertyRecord record;
    SetDefaultProperties(document, kPropPara, &record);
    ParaProperties &p = record.props.paraProps;
    p.horzAlign = int32_t(random.below(4));
    p.leftIndent = int32_t(random.below(10)) * 12700;
    p.firstIndent = int32_t(random.below(10)) * 12700 - 63500;
    p.spaceAfter = int32_t(random.below(3)) * 12700;
    p.keepWithNext = random.chance(20);
    p.firstLineAtom = uint8_t(random.chance(20) ? 3 : 0);
    const uint32_t tabs = random.below(4);
    for (uint32_t i = 0; i < tabs; ++i)
        p.tabs[p.tabCount++] = ((i + 1) * 100000) | random.below(6) << 26 | random.below(5) << 29;
    if (random.chance(20)) {
        p.prefix[0] = uint16_t(1 + random.below(4));
        for (uint16_t i = 1; i <= p.prefix[0]; ++i)
            p.prefix[i] = uint16_t(u'a' + random.below(26));
    }
    if (random.chance(20)) {
        p.borderInfo.borderKind = int32_t(1 + random.below(15));
        p.borderInfo.lineStyle = int32_t(random.below(7));
        p.borderInfo.lineWidth = 12700;
        p.borderInfo.lineKolor = Kolor(RandomKolor(random));
    }
    if (random.chance(30))
        p.styleIndex = uint16_t(paraStyle);
    return record;
}

PropertyRecord ListRecord(Generator &random)
{
    PropertyRecord record;
    SetBaseProperties(kPropList, &record);
    ListProperties &l = record.props.listProps;
    l.indent = int32_t(1 + random.below(4)) * 228600;
    l.showAllLevels = random.chance(50);
    const uint32_t levels = 1 + random.below(kListLevels);
    for (uint32_t i = 0; i < levels; ++i) {
        ListMarker &marker = l.markers[i];
        marker.markerType = int32_t(1 + random.below(3));
        if (marker.markerType == 1) {
            marker.prefix = uint16_t(random.chance(50) ? 0x2022 : u'-');
        } else if (marker.markerType == 3) {
            marker.numberFormat = int32_t(random.below(12));
            marker.prefix = uint16_t(random.chance(30) ? u'(' : 0);
            marker.suffix = uint16_t(random.chance(70) ? u'.' : 0);
        }
    }
    return record;
}

PropertyRecord TableRecord(Generator &random, LumaretDoc *document)
{
    PropertyRecord record;
    SetDefaultProperties(document, kPropTable, &record);
    TableProperties &t = record.props.tableProps;
    t.columnCount = uint16_t(1 + random.below(kMaxTableColumns));
    for (uint32_t i = 0; i < t.columnCount; ++i)
        t.columnWidths[i] = int32_t(1 + random.below(100)) * 12700;
    t.align = int32_t(random.below(4));
    t.stripe = random.chance(50);
    t.stripeKolor = Kolor(RandomKolor(random));
    t.autoFit = random.chance(50);
    t.firstRowFormat = uint8_t(random.chance(50) ? 3 : 0);
    t.border.borderKind = int32_t(random.below(16));
    return record;
}

PropertyRecord FrameRecord(Generator &random)
{
    PropertyRecord record;
    SetBaseProperties(kPropFrame, &record);
    FrameProperties &f = record.props.frameProps;
    f.wrap = int32_t(random.below(8));
    f.width = int32_t(1 + random.below(100)) * 12700;
    f.height = int32_t(1 + random.below(100)) * 12700;
    f.bookmark = random.chance(50) ? kNoIndex : random.below(3);
    f.pageAnchor = kNoIndex;
    f.horzPosition = int32_t(random.below(6));
    f.opacity = 1 + random.below(100);
    return record;
}

struct Records
{
    std::vector<uint32_t> characters;
    std::vector<uint32_t> paragraphs;
    std::vector<uint32_t> lists;
    std::vector<uint32_t> tables;
    std::vector<uint32_t> frames;
};

void AddKnot(Generator &random, Generated &text, const Records &records, uint32_t &bookmarks,
             uint32_t pictures)
{
    switch (random.below(16)) {
    case 0:
        AddKink(text, kKnotAutonum, kKinkSingle, 16 + random.below(5));
        break;
    case 1: {
        const QString guid = QStringLiteral("%1-0000-4000-8000-000000000000").arg(random.below(99999999), 8, 10, QLatin1Char('0'));
        AddKink(text, kKnotBookmark, kKinkStart);
        text.body += guid.toStdU16String();
        AddKink(text, kKnotBookmark, kKinkMiddle);
        text.body += u"mark";
        AddKink(text, kKnotBookmark, kKinkEnd);
        ++bookmarks;
        break;
    }
    case 2:
        AddKink(text, kKnotCheckbox, kKinkSingle, random.below(2));
        break;
    case 3:
        AddKink(text, kKnotDivider, kKinkSingle, random.below(11), random.below(2));
        break;
    case 4:
        AddKink(text, kKnotLink, kKinkStart);
        text.body += u"https://example.com/?a=1&b=<2>";
        AddKink(text, kKnotLink, kKinkMiddle);
        text.body += u"example";
        AddKink(text, kKnotLink, kKinkEnd);
        break;
    case 5: {
        const uint32_t list = records.lists[random.below(uint32_t(records.lists.size()))];
        AddKink(text, kKnotList, kKinkStart, 0, 0, 0, 0, list);
        text.body += u"item\n";
        AddKink(text, kKnotList, kKinkEnd, 0, 0, 0, 0, list);
        break;
    }
    case 6:
        AddKink(text, kKnotNote, kKinkStart);
        text.body += u"note";
        AddKink(text, kKnotNote, kKinkMiddle);
        text.body += u"text";
        AddKink(text, kKnotNote, kKinkEnd);
        break;
    case 7:
        if (pictures > 0) {
            const uint16_t zoom = uint16_t(random.chance(50) ? 1000 : random.below(16384));
            const uint32_t frame = random.chance(50) ? kNoIndex
                                                     : records.frames[random.below(uint32_t(records.frames.size()))];
            AddKink(text, kKnotPicture, kKinkSingle, random.below(pictures), random.below(4), zoom,
                    uint16_t(random.below(101)), frame);
        }
        break;
    case 8:
        AddKink(text, kKnotShort, kKinkStart);
        text.body += u"short\n";
        AddKink(text, kKnotShort, kKinkEnd);
        break;
    case 9: {
        const uint32_t table = records.tables[random.below(uint32_t(records.tables.size()))];
        AddKink(text, kKnotTable, kKinkStart, 0, 0, 0, 0, table);
        const uint32_t rows = 1 + random.below(3);
        for (uint32_t r = 0; r < rows; ++r) {
            AddKink(text, kKnotRow, kKinkStart, kNoIndex);
            text.body += u"cell";
            AddKink(text, kKnotRow, kKinkMiddle, random.chance(50) ? RandomKolor(random) : kNoIndex);
            text.body += u"cell";
            AddKink(text, kKnotRow, kKinkEnd, random.chance(50) ? RandomKolor(random) : kNoIndex);
        }
        AddKink(text, kKnotTable, kKinkEnd);
        break;
    }
    case 10:
        AddKink(text, kKnotTag, kKinkStart);
        text.body += u"tag";
        AddKink(text, kKnotTag, kKinkEnd);
        break;
    case 11:
        AddKink(text, kKnotToc, kKinkStart);
        text.body += u"contents\n";
        AddKink(text, kKnotToc, kKinkEnd);
        break;
    case 12:
        AddKink(text, kKnotTocEntry, kKinkStart);
        text.body += u"entry";
        AddKink(text, kKnotTocEntry, kKinkEnd);
        break;
    case 13:
        AddKink(text, kKnotVariable, kKinkSingle, random.below(16),
                bookmarks > 0 && random.chance(70) ? random.below(bookmarks) : kNoIndex,
                uint16_t(random.below(8)));
        break;
    case 14:
        text.body += u'\n';
        break;
    default:
        // A chapter's eight kinks: six stories of one paragraph each.
        AddKink(text, kKnotChapter, kKinkStart, 0, 0, 0, 0, kNoIndex);
        for (int story = 0; story < 6; ++story) {
            AddKink(text, kKnotChapter, kKinkMiddle);
            text.body += u"\n";
        }
        AddKink(text, kKnotChapter, kKinkEnd);
        break;
    }
}

void AddRuns(Generator &random, LumaretDoc *document, BWArrayCP *runs, const std::vector<uint32_t> &records)
{
    std::vector<int32_t> cps;
    const int32_t length = document->documentLength;
    for (int32_t cp = 1; cp < length - 1; ++cp) {
        if (random.chance(4))
            cps.push_back(cp);
    }
    uint32_t first = records[random.below(uint32_t(records.size()))];
    runs->setCount(0, length);
    runs->insertEntry(&first, 0, 0);
    for (const int32_t cp : cps) {
        uint32_t record = records[random.below(uint32_t(records.size()))];
        runs->insertEntry(&record, runs->count(), cp);
    }
}

} // namespace

void EnsureLumxKeys()
{
    if (!g_documentKeyDecoder)
        CreateLumaretXmlDecoder();
}

QByteArray SmallPng(uint32_t colour)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(colour));
    return EncodedImage(image);
}

uint32_t AddTestPicture(LumaretDoc *document, const QByteArray &png, const QString &name)
{
    PictureEntry entry{};
    entry.image = new LumaretImage(QImage::fromData(png, "png"), png, QStringLiteral("png"));
    entry.name = name.isEmpty() ? nullptr : NewTextObject(name);
    const uint64_t index = document->pictureInfos->addEntry(&entry);
    return uint32_t(index);
}

LumaretDocPtr DocumentWithPictures(const std::vector<TestPicture> &pictures, const std::u16string &text)
{
    std::u16string body;
    std::vector<TestKink> kinks;
    for (size_t i = 0; i < pictures.size(); ++i) {
        kinks.push_back({int32_t(body.size()), kKnotPicture, kKinkSingle});
        body += u"x ";
    }
    body += text + u'\n';
    LumaretDocPtr document = DocumentWithBody(body, kinks);
    for (size_t i = 0; i < pictures.size(); ++i) {
        PictureEntry entry{};
        entry.image = pictures[i].image;
        entry.source = pictures[i].source;
        entry.path = pictures[i].path.isEmpty() ? nullptr : NewTextObject(pictures[i].path);
        entry.name = pictures[i].name.isEmpty() ? nullptr : NewTextObject(pictures[i].name);
        document->pictureInfos->addEntry(&entry);
        const uint64_t kinkIndex = document->knots->indexOfCp(kBodyStart + kinks[i].offset);
        KinkEntry kink;
        document->knots->getEntry(&kink, kinkIndex);
        kink.value = uint32_t(i);
        document->knots->replaceEntryAtIndex(kinkIndex, &kink);
    }
    return document;
}

const LumaretImage *PictureImage(const LumaretDoc *document, uint32_t index)
{
    if (index >= document->pictureInfos->count())
        return nullptr;
    PictureEntry entry;
    document->pictureInfos->getEntry(&entry, index);
    return ObjectImage(entry.image);
}

QByteArray PlainPng(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(0);
    return EncodedImage(image);
}

LumaretDocPtr GeneratedDocument(uint32_t seed)
{
    Generator random(seed);
    // Records first, in a document whose tables then move over.
    Generated text;
    Records records;
    uint32_t bookmarks = 0;
    const uint32_t pictures = random.below(4);
    const uint32_t knots = random.below(25);

    LumaretDocPtr document = DocumentWithBody(u"\n", {});
    LumaretDoc *doc = document.get();
    const uint32_t paraStyle = AddParagraphStyle(doc, QStringLiteral("Heading & <Title>"),
                                                 [](ParaProperties &paragraph, CharProperties &text) {
                                                     paragraph.spaceBefore = 25400;
                                                     text.bold = 1;
                                                 });
    const auto italic = [](PropertyRecord &record) { record.props.charProps.italic = 1; };
    const uint32_t charStyle = AddRecordStyle(doc, QStringLiteral("Emphasis"), kPropChar, italic);
    for (int i = 0; i < 6; ++i) {
        records.characters.push_back(StoreRecord(doc, CharRecord(random, doc, charStyle)));
        records.paragraphs.push_back(StoreRecord(doc, ParaRecord(random, doc, paraStyle)));
    }
    for (int i = 0; i < 2; ++i) {
        records.lists.push_back(StoreRecord(doc, ListRecord(random)));
        records.tables.push_back(StoreRecord(doc, TableRecord(random, doc)));
        records.frames.push_back(StoreRecord(doc, FrameRecord(random)));
    }
    for (uint32_t i = 0; i < pictures; ++i)
        AddTestPicture(doc, SmallPng(0xFF000000u | random.below(0xFFFFFF)),
                       i == 0 ? QString() : QStringLiteral("picture %1").arg(i));

    for (uint32_t i = 0; i < knots; ++i) {
        AddWords(random, text);
        AddKnot(random, text, records, bookmarks, pictures);
    }
    AddWords(random, text);
    text.body += u'\n';

    // The body replaces the scratch document's, with the records made above.
    std::vector<TestKink> kinks;
    for (const auto &[offset, kink] : text.kinks)
        kinks.push_back({offset, kink.knotType, kink.kinkRole, kink.propertyIndex});
    LumaretDocPtr built = DocumentWithBody(text.body, kinks);
    LumaretDoc *result = built.get();
    std::swap(result->properties, doc->properties);
    std::swap(result->styles, doc->styles);
    std::swap(result->styleOrder, doc->styleOrder);
    std::swap(result->pictureInfos, doc->pictureInfos);
    result->normalListPropIndex = doc->normalListPropIndex;
    result->normalTablePropIndex = doc->normalTablePropIndex;
    const uint64_t firstBodyKink = result->knots->count() - text.kinks.size();
    for (size_t i = 0; i < text.kinks.size(); ++i)
        result->knots->replaceEntryAtIndex(firstBodyKink + i, &text.kinks[i].second);
    for (size_t i = 0; i < text.kinks.size(); ++i) {
        const KinkEntry &kink = text.kinks[i].second;
        if (kink.knotType == kKnotChapter && kink.kinkRole == kKinkStart)
            result->chapterKnots->insertEntry(nullptr, result->chapterKnots->count(), kBodyStart + text.kinks[i].first);
    }
    IdentifyBookmarks(result);
    AddRuns(random, result, result->charRuns, records.characters);
    AddRuns(random, result, result->paraRuns, records.paragraphs);
    if (pictures > 0 && random.chance(30))
        result->docProps.pictureIndex = random.below(pictures);
    result->docProps.margins.left = int32_t(random.below(10)) * 91440;
    // Links carry the link style, as every link the engine reads or makes does.
    GiveLinksTheLinkStyle(result);
    return built;
}

namespace {

QByteArray PictureBytes(const LumaretDoc *document, uint32_t index)
{
    if (index >= document->pictureInfos->count())
        return QByteArray("(none)");
    PictureEntry entry;
    document->pictureInfos->getEntry(&entry, index);
    const LumaretImage *image = ObjectImage(entry.image);
    return image ? image->data() : QByteArray("(no image)");
}

bool RecordsMatch(const LumaretDoc *a, uint32_t indexA, const LumaretDoc *b, uint32_t indexB)
{
    if (indexA == kNoIndex || indexB == kNoIndex)
        return indexA == indexB;
    if (indexA >= a->properties->count() || indexB >= b->properties->count())
        return false;
    return PropertyRecordsEqual(a->properties->recordAt(indexA), b->properties->recordAt(indexB));
}

QString RunDifference(const char *name, const LumaretDoc *a, const BWArrayCP *runsA, const LumaretDoc *b,
                      const BWArrayCP *runsB)
{
    if (runsA->count() != runsB->count())
        return QStringLiteral("%1 runs: %2 against %3").arg(name).arg(runsA->count()).arg(runsB->count());
    for (uint64_t i = 0; i < runsA->count(); ++i) {
        if (runsA->cpAtIndex(i) != runsB->cpAtIndex(i)
            || !RecordsMatch(a, runsA->valueAt<uint32_t>(i), b, runsB->valueAt<uint32_t>(i)))
            return QStringLiteral("%1 run %2 at %3").arg(name).arg(i).arg(runsA->cpAtIndex(i));
    }
    return QString();
}

QString KnotDifference(const LumaretDoc *a, const LumaretDoc *b)
{
    if (a->knots->count() != b->knots->count())
        return QStringLiteral("kinks: %1 against %2").arg(a->knots->count()).arg(b->knots->count());
    for (uint64_t i = 0; i < a->knots->count(); ++i) {
        KinkEntry x;
        KinkEntry y;
        a->knots->getEntry(&x, i);
        b->knots->getEntry(&y, i);
        const bool picture = x.knotType == kKnotPicture;
        // Zoom 1000 and 0 both mean unscaled; the format keeps neither.
        if (picture && x.half1 == 1000)
            x.half1 = 0;
        const bool sameData = x.knotType == y.knotType && x.kinkRole == y.kinkRole
                              && x.extra == y.extra && x.half1 == y.half1 && x.half2 == y.half2
                              && (picture ? PictureBytes(a, x.value) == PictureBytes(b, y.value)
                                          : x.value == y.value);
        const bool listEnd = x.knotType == kKnotList && x.kinkRole == kKinkEnd;
        if (a->knots->cpAtIndex(i) != b->knots->cpAtIndex(i) || !sameData
            || (!listEnd && !RecordsMatch(a, x.propertyIndex, b, y.propertyIndex)))
            return QStringLiteral("kink %1 at %2: type %3/%4 role %5/%6 value %7/%8 extra %9/%10 "
                                  "half %11/%12 %13/%14")
                .arg(i).arg(a->knots->cpAtIndex(i)).arg(x.knotType).arg(y.knotType)
                .arg(x.kinkRole).arg(y.kinkRole).arg(x.value).arg(y.value).arg(x.extra).arg(y.extra)
                .arg(x.half1).arg(y.half1).arg(x.half2).arg(y.half2);
    }
    return QString();
}

QString StyleDifference(const LumaretDoc *a, const LumaretDoc *b)
{
    if (a->styles->count() != b->styles->count())
        return QStringLiteral("styles: %1 against %2").arg(a->styles->count()).arg(b->styles->count());
    for (uint64_t i = 0; i < a->styles->count(); ++i) {
        StyleEntry x;
        StyleEntry y;
        a->styles->getEntry(&x, i);
        b->styles->getEntry(&y, i);
        const bool second = x.propType == kPropPara;
        if (a->styles->stringAtIndex(i) != b->styles->stringAtIndex(i) || x.propType != y.propType
            || x.styleId != y.styleId || x.basedOn != y.basedOn
            || (second && x.nextStyle != y.nextStyle)
            || !RecordsMatch(a, x.firstFormatting, b, y.firstFormatting)
            || (second && !RecordsMatch(a, x.secondFormatting, b, y.secondFormatting)))
            return QStringLiteral("style %1").arg(i);
    }
    return QString();
}

} // namespace

QString DocumentDifference(const LumaretDoc *a, const LumaretDoc *b)
{
    if (a->documentLength != b->documentLength || a->userLength != b->userLength)
        return QStringLiteral("lengths");
    if (DocumentText(a) != DocumentText(b))
        return QStringLiteral("text");
    QString difference = RunDifference("character", a, a->charRuns, b, b->charRuns);
    if (difference.isEmpty())
        difference = RunDifference("paragraph", a, a->paraRuns, b, b->paraRuns);
    if (difference.isEmpty())
        difference = KnotDifference(a, b);
    if (difference.isEmpty())
        difference = StyleDifference(a, b);
    if (difference.isEmpty() && !RecordsMatch(a, a->normalListPropIndex, b, b->normalListPropIndex))
        difference = QStringLiteral("normal list");
    return difference;
}

LumaretDocPtr DocumentWithBookmarkAndVariable(const QString &guid)
{
    LumaretDocPtr document = DocumentWithBody(u"B" + guid.toStdU16String() + u"MnE V\n",
                                              {{0, kKnotBookmark, kKinkStart},
                                               {37, kKnotBookmark, kKinkMiddle},
                                               {39, kKnotBookmark, kKinkEnd},
                                               {kVariableOffset, kKnotVariable, kKinkSingle}});
    const uint32_t index = 0;
    document->bookmarkGuidMap->addEntry(&index, guid);
    const KinkEntry variable{kKnotVariable, kKinkSingle, kNoIndex, 0, 0, 0, 0};
    document->knots->replaceEntryAtIndex(document->knots->indexOfCp(kBodyStart + kVariableOffset), &variable);
    return document;
}

QString FixtureText(const QString &name)
{
    QFile file(QStringLiteral(QUILO_FIXTURES_DIR "/lumx/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}
