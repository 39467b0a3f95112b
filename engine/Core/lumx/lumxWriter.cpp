#include "lumx/lumxWriter.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "BWXmlEncoder.h"
#include "host/LumaretHost.h"
#include "properties/PropertyTable.h"
#include "bwBase64.h"
#include "bwHtmlEscaping.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "bwStrings.h"
#include "properties/fontNames.h"
#include "knots/knot.h"
#include "lumx/lumxFiles.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxPackageWriter.h"
#include "lumx/lumxPictureFiles.h"
#include "lumx/lumxProperties.h"
#include "lumx/lumxTextPart.h"
#include "knots/pictureRecords.h"
#include "properties/property.h"
#include "styles/style.h"
#include "document/textFetch.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kMaxRunUnits = 1000000;
constexpr uint32_t kFontWithoutPosition = 0xFFFFFFFE;

struct MoleculeDeleter
{
    void operator()(Molecule *molecule) const { FreeMolecule(molecule); }
};
using MoleculePtr = std::unique_ptr<Molecule, MoleculeDeleter>;

// The working record of one save.
struct NativeSaveInfo
{
    FontNameList fontNames;  // the snapshot of the font names this save reads
    QStringList fonts;
    std::vector<uint32_t> fontMap;
    std::vector<uint32_t> styleMap;
    std::vector<uint32_t> pictureMap;
    std::vector<uint32_t> propertyMap;
    DocRange range{};
    uint32_t savedPropertyCount = 0;
    bool wholeDocument = false;
    bool hasPictures = false;
    bool rangeCopy = false;
    LumxPackageWriter *package = nullptr;  // null for the single-XML form
    QSet<QString> pictureFileNames;        // taken in "Images", lower-cased
    // The package's picture files and the images they hold, recorded in the
    // images once the package is in place.
    std::vector<std::pair<const LumaretImage *, QString>> pictureFiles;
    QString error;
};

PropertyRecord *RecordAt(LumaretDoc *document, uint32_t index)
{
    if (index >= document->properties->count())
        return nullptr;
    return static_cast<PropertyRecord *>(document->properties->entryAtIndex(index));
}

void MarkUsed(LumaretDoc *document, uint32_t index)
{
    if (PropertyRecord *record = RecordAt(document, index))
        record->usedMark = 1;
}

uint32_t Mapped(const std::vector<uint32_t> &map, uint32_t index)
{
    return index < map.size() ? map[index] : kNoIndex;
}

PictureEntry PictureAt(const LumaretDoc *document, uint32_t index)
{
    PictureEntry entry{};
    document->pictureInfos->getEntry(&entry, index);
    return entry;
}

void _RemoveDuplicateFormatting(BWArrayCP *runs)
{
    for (uint64_t i = runs->count(); i-- > 1;) {
        if (runs->valueAt<uint32_t>(i) == runs->valueAt<uint32_t>(i - 1))
            runs->deleteEntryAtIndex(i);
    }
}

bool HoldsParagraphEnd(const LumaretDoc *document, int32_t first, int32_t limit)
{
    for (int32_t cp = first; cp < limit;) {
        int32_t pieceLimit = limit;
        const char16_t *units = DocumentTextPtr(document, cp, &pieceLimit);
        const int32_t end = std::min(limit, std::max(pieceLimit, cp + 1));
        for (int32_t i = 0; i < end - cp; ++i) {
            if (units[i] == kKinkInLine || EndsParagraph(units[i]))
                return true;
        }
        cp = end;
    }
    return false;
}

void _RegisterFont(NativeSaveInfo &info, uint32_t fontIndex)
{
    if (fontIndex >= info.fontMap.size())
        return;
    uint32_t &position = info.fontMap[fontIndex];
    if (position != kNoIndex && position != kFontWithoutPosition)
        return;
    position = uint32_t(info.fonts.size());
    info.fonts.append(info.fontNames->at(fontIndex));
}

void RegisterCharacterFont(NativeSaveInfo &info, LumaretDoc *document, uint32_t index)
{
    const PropertyRecord *record = RecordAt(document, index);
    if (record && record->propType == kPropChar)
        _RegisterFont(info, record->props.charProps.fontIndex);
}

// Marks the records of the runs in the range, dropping runs that repeat
// their predecessor's record.
void RegisterRuns(NativeSaveInfo &info, BWArrayCP *runs, bool paragraphs)
{
    LumaretDoc *document = info.range.lumaretDoc;
    uint64_t i = runs->indexOfCpSafe(info.range.firstCp);
    if (i == kBWNotFound)
        i = 0;
    uint32_t previous = kNoIndex;
    while (i < runs->count() && runs->cpAtIndex(i) < info.range.limitCp) {
        const uint32_t index = runs->valueAt<uint32_t>(i);
        if (index == previous) {
            runs->deleteEntryAtIndex(i);
            continue;
        }
        previous = index;
        MarkUsed(document, index);
        if (paragraphs) {
            const PropertyRecord *record = RecordAt(document, index);
            BW_ASSERT(record && record->propType == kPropPara, "Not a para prop");
        } else {
            RegisterCharacterFont(info, document, index);
        }
        ++i;
    }
}

template <typename Visit>
void ForEachKink(const LumaretDoc *document, int32_t first, int32_t limit, Visit visit)
{
    const BWArrayCP *knots = document->knots;
    for (uint64_t i = knots->indexOfCpAfter(first); i < knots->count(); ++i) {
        const int32_t cp = knots->cpAtIndex(i);
        if (cp >= limit)
            break;
        KinkEntry kink;
        knots->getEntry(&kink, i);
        visit(cp, kink);
    }
}

void MarkPictureUsed(NativeSaveInfo &info, uint32_t index)
{
    const TableOf<PictureEntry, BWArray> pictures = info.range.lumaretDoc->pictureInfos;
    if (index >= pictures->count())
        return;
    pictures.entryAt(index)->usedMark = 1;
    info.hasPictures = true;
}

// Marks what the range uses: the records of its runs and kinks (registering
// their fonts), the normal table and list records, and its pictures.
void RegisterPropertiesForSave(NativeSaveInfo &info)
{
    LumaretDoc *document = info.range.lumaretDoc;
    info.fontNames = FontNamesSnapshot();
    info.fontMap.assign(size_t(info.fontNames->size()), kNoIndex);
    for (uint64_t i = 0; i < document->properties->count(); ++i)
        RecordAt(document, uint32_t(i))->usedMark = 0;
    for (uint64_t i = 0; i < document->pictureInfos->count(); ++i)
        document->pictureInfos.entryAt(i)->usedMark = 0;
    MarkUsed(document, document->normalTablePropIndex);
    MarkUsed(document, document->normalListPropIndex);

    RegisterRuns(info, document->charRuns, false);
    RegisterRuns(info, document->paraRuns, true);
    ForEachKink(document, info.range.firstCp, info.range.limitCp, [&](int32_t, const KinkEntry &kink) {
        if (kink.propertyIndex != kNoIndex
            && !(kink.knotType == kKnotList && kink.kinkRole == kKinkEnd))
            MarkUsed(document, kink.propertyIndex);
        if (kink.knotType == kKnotPicture)
            MarkPictureUsed(info, kink.value);
    });
    // The background picture is saved with the document properties.
    if (info.wholeDocument && document->docProps.pictureIndex != kNoIndex)
        MarkPictureUsed(info, document->docProps.pictureIndex);
}

// Numbers what is saved: the styles that are not deleted (marking their
// records used), then the used records and pictures.
void _RegisterProperties(NativeSaveInfo &info)
{
    LumaretDoc *document = info.range.lumaretDoc;
    const uint64_t styleCount = document->styles->count();
    info.styleMap.assign(size_t(styleCount), kNoIndex);
    uint32_t savedStyles = 0;
    for (uint64_t i = 0; i < styleCount; ++i) {
        StyleEntry style;
        document->styles->getEntry(&style, i);
        if (style.propType == kPropNone)
            continue;
        info.styleMap[size_t(i)] = savedStyles++;
        MarkUsed(document, style.firstFormatting);
        const PropertyRecord *first = RecordAt(document, style.firstFormatting);
        BW_ASSERT(first && uint32_t(first->propType) == style.propType, "Not correct prop type");
        if (style.propType == kPropChar)
            RegisterCharacterFont(info, document, style.firstFormatting);
        if (style.propType == kPropPara && style.secondFormatting != kNoPropertyIndex) {
            MarkUsed(document, style.secondFormatting);
            const PropertyRecord *second = RecordAt(document, style.secondFormatting);
            BW_ASSERT(second && second->propType == kPropChar, "Not char prop type");
            RegisterCharacterFont(info, document, style.secondFormatting);
        }
    }

    info.propertyMap.assign(size_t(document->properties->count()), kNoIndex);
    for (uint64_t i = 0; i < document->properties->count(); ++i) {
        if (RecordAt(document, uint32_t(i))->usedMark)
            info.propertyMap[size_t(i)] = info.savedPropertyCount++;
    }
    info.pictureMap.assign(size_t(document->pictureInfos->count()), kNoIndex);
    uint32_t savedPictures = 0;
    for (uint64_t i = 0; i < document->pictureInfos->count(); ++i) {
        if (PictureAt(document, uint32_t(i)).usedMark)
            info.pictureMap[size_t(i)] = savedPictures++;
    }
}

QString NumberPair(int64_t first, int64_t second)
{
    return QString::asprintf("%d,%d", int32_t(first), int32_t(second));
}

// The saved bookmark a variable names: its bookmark's position among the
// bookmarks of the saved text, which is what the reader's bookmark map gives.
std::optional<uint32_t> SavedBookmark(const NativeSaveInfo &info, uint32_t guidIndex)
{
    const LumaretDoc *document = info.range.lumaretDoc;
    if (guidIndex >= document->bookmarkGuidMap->count())
        return std::nullopt;
    uint32_t bookmark = kNoIndex;
    document->bookmarkGuidMap->getEntry(&bookmark, guidIndex);
    if (bookmark >= document->bookmarkKnots->count()
        || document->bookmarkKnots->cpAtIndex(bookmark) >= info.range.limitCp)
        return std::nullopt;
    return bookmark;
}

void WriteKnotChildren(const NativeSaveInfo &info, const KinkEntry &kink, BWXmlEncoder &encoder)
{
    switch (kink.knotType) {
    case kKnotCheckbox:
        if (kink.value & 0xFF)
            encoder.addTag(QStringLiteral("value"), int64_t(kink.value & 0xFF));
        break;
    case kKnotDivider:
        encoder.addTag(QStringLiteral("div"), g_dividerTypeTags.value(qsizetype(kink.value), g_dividerTypeTags.at(0)));
        if (kink.extra & 0xFF)
            encoder.addTag(QStringLiteral("magic"), int64_t(1));
        break;
    case kKnotPicture:
        encoder.addTag(QStringLiteral("image"), int64_t(Mapped(info.pictureMap, kink.value)));
        encoder.addTag(QStringLiteral("align"),
                       g_vertAlignTags.value(qsizetype(kink.extra), g_vertAlignTags.at(0)));
        if (kink.half1 != 0 && kink.half1 != 1000)
            encoder.addTag(QStringLiteral("zoom"), int64_t(kink.half1));
        if (kink.half2 != 0)
            encoder.addTag(QStringLiteral("opacity"), int64_t(kink.half2));
        break;
    case kKnotRow:
        if ((kink.kinkRole == kKinkMiddle || kink.kinkRole == kKinkEnd)
            && KolorIsValid(Kolor(kink.value)))
            encoder.addTag(QStringLiteral("color"), NewKolorString(Kolor(kink.value)));
        break;
    case kKnotVariable:
        // Written so that the reader, which takes all three, gets the variable back whole.
        encoder.addTag(QStringLiteral("type"),
                       g_variableTypeTags.value(qsizetype(kink.value), g_variableTypeTags.at(0)));
        encoder.addTag(QStringLiteral("value"), int64_t(kink.half1));
        if (const std::optional<uint32_t> bookmark = SavedBookmark(info, kink.extra))
            encoder.addTag(QStringLiteral("bookmark"), int64_t(*bookmark));
        break;
    case kKnotAutonum:
        if (kink.value >= 16 && kink.value <= 20)
            encoder.addTag(QStringLiteral("lev"), int64_t(kink.value - 16));
        break;
    default:
        break;
    }
}

void _EncodeStructure(NativeSaveInfo &info, BWXmlEncoder &encoder)
{
    LumaretDoc *document = info.range.lumaretDoc;
    const int32_t length = info.range.limitCp - info.range.firstCp;
    encoder.addTag(QStringLiteral("length"),
                   info.wholeDocument ? NumberPair(document->userLength, document->documentLength)
                                      : NumberPair(length, int64_t(length) + 1));
    encoder.openTag(QStringLiteral("knots"));
    ForEachKink(document, info.range.firstCp, info.range.limitCp, [&](int32_t cp, const KinkEntry &kink) {
        const QString type = g_knotTypeTags.value(qsizetype(kink.knotType));
        encoder.addAttribute(QStringLiteral("cp"), int64_t(cp));
        BW_ASSERT(!type.isEmpty(), "Knot name not specified");
        if (!type.isEmpty())
            encoder.addAttribute(QStringLiteral("type"), type);
        encoder.addAttribute(QStringLiteral("kink"),
                             g_kinkTypeTags.value(qsizetype(kink.kinkRole), g_kinkTypeTags.at(0)));
        encoder.openTag(QStringLiteral("knot"));
        const uint32_t saved = Mapped(info.propertyMap, kink.propertyIndex);
        if (saved != kNoIndex && !(kink.knotType == kKnotList && kink.kinkRole == kKinkEnd))
            encoder.addTag(QStringLiteral("prop"), int64_t(saved));
        WriteKnotChildren(info, kink, encoder);
        encoder.closeTag(QStringLiteral("knot"));
        if (kink.knotType == kKnotTag && info.rangeCopy) {
            KnotInfo knot;
            if (FetchKnot(document, cp, &knot, kKnotTag)) {
                if (LumaretHost *host = CurrentLumaretHost())
                    host->RecordTagFromRtf(knot);
            }
        }
    });
    encoder.closeTag(QStringLiteral("knots"));
    if (document->saveReceipt && !document->saveReceipt->isEmpty())
        encoder.addTag(QStringLiteral("saveReceipt"), *document->saveReceipt);
}

void _SavePropertyIndexes(const NativeSaveInfo &info, const BWArrayCP *runs, const QString &tag,
                          BWXmlEncoder &encoder)
{
    encoder.openTag(tag);
    uint64_t i = runs->indexOfCpSafe(info.range.firstCp);
    for (i = i == kBWNotFound ? 0 : i; i < runs->count() && runs->cpAtIndex(i) < info.range.limitCp; ++i)
        encoder.addTag(QStringLiteral("run"),
                       NumberPair(runs->cpAtIndex(i), int32_t(Mapped(info.propertyMap, runs->valueAt<uint32_t>(i)))));
    encoder.closeTag(tag);
}

void EncodeStyles(const NativeSaveInfo &info, BWXmlEncoder &encoder)
{
    LumaretDoc *document = info.range.lumaretDoc;
    encoder.openTag(QStringLiteral("styles"));
    bool first = true;
    for (uint64_t i = 0; i < document->styles->count(); ++i) {
        StyleEntry style;
        document->styles->getEntry(&style, i);
        if (style.propType == kPropNone)
            continue;
        encoder.addAttribute(QStringLiteral("id"), int64_t(info.styleMap[size_t(i)]));
        const QString name = document->styles->stringAtIndex(i);
        if (!name.isEmpty())
            encoder.addAttribute(QStringLiteral("name"), name);
        encoder.addAttribute(QStringLiteral("type"),
                             g_propTypeTags.value(qsizetype(style.propType), g_propTypeTags.at(0)));
        if (style.styleId != kUserStyleId && !first)
            encoder.addAttribute(QStringLiteral("bin"), int64_t(style.styleId));
        first = false;
        encoder.openTag(QStringLiteral("style"));
        const uint32_t base = Mapped(info.styleMap, style.basedOn);
        if (style.basedOn != kNoStyle && base != kNoIndex)
            encoder.addTag(QStringLiteral("base"), int64_t(base));
        const uint32_t next = Mapped(info.styleMap, style.nextStyle);
        if (style.propType == kPropPara && style.nextStyle != kNoStyle && next != kNoIndex)
            encoder.addTag(QStringLiteral("next"), int64_t(next));
        encoder.addTag(QStringLiteral("prop"), int64_t(Mapped(info.propertyMap, style.firstFormatting)));
        if (style.propType == kPropPara && style.secondFormatting != kNoPropertyIndex)
            encoder.addTag(QStringLiteral("char"),
                           int64_t(Mapped(info.propertyMap, style.secondFormatting)));
        encoder.closeTag(QStringLiteral("style"));
    }
    encoder.closeTag(QStringLiteral("styles"));
}

bool WriteDifferences(const PropertyRecord &record, const PropertyRecord &base, BWXmlEncoder &encoder)
{
    MoleculePtr molecule(MoleculeWithDifferences(record, base));
    if (!molecule)
        return false;
    SaveMoleculeToXml(molecule.get(), encoder);
    return true;
}

bool EncodeProperties(const NativeSaveInfo &info, BWXmlEncoder &encoder)
{
    LumaretDoc *document = info.range.lumaretDoc;
    encoder.openTag(QStringLiteral("properties"));
    PropertyRecord base;
    int32_t baseType = -1;
    uint32_t savedId = 0;
    for (uint64_t i = 0; i < document->properties->count(); ++i) {
        PropertyRecord record = StoredRecordAt(document, uint32_t(i));
        if (!record.usedMark)
            continue;
        encoder.addAttribute(QStringLiteral("id"), int64_t(savedId++));
        encoder.addAttribute(QStringLiteral("type"),
                             g_propTypeTags.value(qsizetype(record.propType), g_propTypeTags.at(0)));
        encoder.openTag(QStringLiteral("prop"));
        if (record.propType == kPropChar) {
            CharProperties &characters = record.props.charProps;
            const uint32_t position = Mapped(info.fontMap, characters.fontIndex);
            BW_ASSERT(position < uint32_t(info.fonts.size()), "Font not remapped");
            characters.fontIndex = uint16_t(position < uint32_t(info.fonts.size()) ? position : 0);
        }
        if (record.propType >= kPropChar && record.propType <= kPropList) {
            const uint32_t style = OwnStyleIndex(record);
            const uint32_t saved = Mapped(info.styleMap, style);
            BW_ASSERT(saved != kNoIndex, "Bad style map or style number");
            SetOwnStyleIndex(&record, saved != kNoIndex ? saved : 0);
        }
        if (record.propType == kPropList) {
            SetBaseProperties(kPropList, &base);
            PrepareListRecordForSave(&record.props.listProps, &base.props.listProps);
            baseType = -1;
        } else if (record.propType != baseType) {
            SetBaseProperties(record.propType, &base);
            baseType = record.propType;
        }
        if (!WriteDifferences(record, base, encoder))
            return false;
        encoder.closeTag(QStringLiteral("prop"));
    }
    encoder.closeTag(QStringLiteral("properties"));
    return true;
}

bool _EncodeFormatting(NativeSaveInfo &info, BWXmlEncoder &encoder)
{
    LumaretDoc *document = info.range.lumaretDoc;
    encoder.openTag(QStringLiteral("fonts"));
    for (const QString &font : info.fonts)
        encoder.addTag(QStringLiteral("font"), font);
    encoder.closeTag(QStringLiteral("fonts"));
    _SavePropertyIndexes(info, document->charRuns, QStringLiteral("char"), encoder);
    _SavePropertyIndexes(info, document->paraRuns, QStringLiteral("para"), encoder);
    EncodeStyles(info, encoder);
    encoder.addTag(QStringLiteral("normal_table"), int64_t(Mapped(info.propertyMap, document->normalTablePropIndex)));
    encoder.addTag(QStringLiteral("normal_list"), int64_t(Mapped(info.propertyMap, document->normalListPropIndex)));
    if (info.wholeDocument) {
        PropertyRecord record;
        PropertyRecord base;
        SetBaseProperties(kPropDoc, &record);
        SetBaseProperties(kPropDoc, &base);
        record.props.docProps = document->docProps;
        record.props.docProps.pictureIndex = Mapped(info.pictureMap, document->docProps.pictureIndex);
        encoder.openTag(QStringLiteral("docprop"));
        if (!WriteDifferences(record, base, encoder))
            return false;
        encoder.closeTag(QStringLiteral("docprop"));
    }
    return EncodeProperties(info, encoder);
}

void _WriteTextRun(const NativeSaveInfo &info, const QString &text, int32_t cp, BWXmlEncoder &encoder)
{
    if (info.wholeDocument)
        encoder.addAttribute(QStringLiteral("cp"), int64_t(cp));
    encoder.openTag(QStringLiteral("run"), createEscapedStringKeepingControls(text), true);
}

void EncodeText(const NativeSaveInfo &info, BWXmlEncoder &encoder)
{
    const LumaretDoc *document = info.range.lumaretDoc;
    encoder.openTag(QStringLiteral("text"));
    QString pending;
    int32_t pendingCp = info.range.firstCp;
    for (int32_t cp = info.range.firstCp; cp < info.range.limitCp;) {
        int32_t pieceLimit = info.range.limitCp;
        const char16_t *units = DocumentTextPtr(document, cp, &pieceLimit);
        const int32_t end = std::min(info.range.limitCp, std::max(pieceLimit, cp + 1));
        for (int32_t i = 0; i < end - cp; ++i) {
            const char16_t unit = units[i];
            if (unit == kKinkInLine || unit == kKinkParaEnd) {
                if (!pending.isEmpty())
                    _WriteTextRun(info, pending, pendingCp, encoder);
                pending.clear();
                if (info.wholeDocument)
                    encoder.addAttribute(QStringLiteral("cp"), int64_t(cp + i));
                encoder.openAndCloseTag(unit == kKinkInLine ? QStringLiteral("k0") : QStringLiteral("k1"));
                continue;
            }
            if (pending.size() == kMaxRunUnits) {
                // A surrogate pair stays in one run: a reference to half of
                // one is refused by strict readers.
                const bool splitsPair = pending.back().isHighSurrogate() && QChar::isLowSurrogate(unit);
                const QChar high = pending.back();
                if (splitsPair)
                    pending.chop(1);
                _WriteTextRun(info, pending, pendingCp, encoder);
                pending.clear();
                if (splitsPair) {
                    pending.append(high);
                    pendingCp = cp + i - 1;
                }
            }
            if (pending.isEmpty())
                pendingCp = cp + i;
            pending.append(QChar(unit));
        }
        cp = end;
    }
    if (!pending.isEmpty())
        _WriteTextRun(info, pending, pendingCp, encoder);
    if (!info.wholeDocument)
        encoder.addTag(QStringLiteral("run"), QStringLiteral("\n"));
    encoder.closeTag(QStringLiteral("text"));
}

// The bytes a picture is saved with, and their type. In the single-XML form
// the file a picture names by an absolute path comes first; then the bytes it
// was read from, kept as they are (those of a picture that did not decode
// too); else its image, encoded in the format of its path's extension or its own.
QByteArray SavedPictureBytes(const NativeSaveInfo &info, const QString &path, const LumaretImage &image,
                             QString *type)
{
    const QString extension = QFileInfo(path).suffix();
    if (!info.package && QFileInfo(path).isAbsolute()) {
        const LumxFileData file = ReadLumxFile(path, kMaxLumxPictureBytes);
        if (file.ok() && !file.data.isEmpty()) {
            *type = extension.isEmpty() ? image.type() : extension;
            return file.data;
        }
    }
    if (!image.data().isEmpty()) {
        *type = image.type();
        return image.data();
    }
    // A picture without a file extension keeps its own format rather than
    // losing its transparency or detail to JPEG.
    *type = extension.isEmpty() ? image.type() : extension;
    return EncodedImageData(image, type);
}

// Takes the file name in "Images" when no other picture of this save has.
bool ReservePictureFileName(NativeSaveInfo &info, const QString &fileName)
{
    const QString key = fileName.toLower();
    if (info.pictureFileNames.contains(key))
        return false;
    info.pictureFileNames.insert(key);
    return true;
}

// A file name in "Images" that no other picture of this save has taken: the
// picture's name with its type's extension, with its saved id added when that
// is taken.
QString UniquePictureFileName(NativeSaveInfo &info, const QString &name, const QString &type, uint32_t savedId)
{
    const QString stem = SinglePathComponent(name);
    const bool hasExtension = !type.isEmpty() && QFileInfo(stem).suffix().compare(type, Qt::CaseInsensitive) == 0;
    const QString base = hasExtension ? QFileInfo(stem).completeBaseName() : stem;
    const QString extension = type.isEmpty() ? QString() : u'.' + (hasExtension ? QFileInfo(stem).suffix() : type);
    QString fileName = base + extension;
    for (int n = 0; !ReservePictureFileName(info, fileName); ++n)
        fileName = base + QStringLiteral("-%1").arg(savedId) + (n > 0 ? QStringLiteral("-%1").arg(n) : QString())
                   + extension;
    return fileName;
}

// Keeps the package file the image was read from (or last saved to) when it
// still holds what it held then, under its own name where this save has not
// taken it: a picture that did not change is not written again, and one that
// was never read (too large, or of a type without a reader) keeps its bytes
// and its reference. False when the file cannot be kept; info.error is set
// when the save has failed.
bool KeepStoredPicture(NativeSaveInfo &info, const QString &name, const LumaretImage &image, uint32_t savedId,
                       QString *fileName, QString *type)
{
    const std::optional<StoredPictureFile> stored = image.storedFile();
    if (!stored)
        return false;
    const QString extension = QFileInfo(stored->fileName).suffix();
    const bool ownName = ReservePictureFileName(info, stored->fileName);
    const QString kept = ownName ? stored->fileName : UniquePictureFileName(info, name, extension, savedId);
    if (!info.package->keepPicture(kept, *stored, &info.error)) {
        info.pictureFileNames.remove(kept.toLower());
        return false;
    }
    *fileName = kept;
    *type = image.type().isEmpty() ? extension.toLower() : image.type();
    info.pictureFiles.emplace_back(&image, kept);
    return true;
}

// The reference, file name or data of one saved picture.
bool SavePictureElement(NativeSaveInfo &info, uint32_t index, uint32_t savedId, BWXmlEncoder &encoder)
{
    LumaretDoc *document = info.range.lumaretDoc;
    PictureEntry *entry = document->pictureInfos.entryAt(index);
    QString name = ObjectText(entry->name);
    if (name.isEmpty()) {
        name = NewGuidString();
        ReleaseObject(entry->name);
        entry->name = NewTextObject(name);
    }
    const QString path = ObjectText(entry->path);
    QString value;
    QByteArray embedded;  // the Base64 data of an embedded picture
    QString type;
    QString resourceName;
    const bool byReference = (entry->source == kPictureFromResource || entry->source == kPictureByPath)
                             && !document->forcePicturesLocal;
    if (byReference) {
        // A picture by path that has none (its file never loaded) is an empty reference.
        value = entry->source == kPictureFromResource ? (path.isEmpty() ? name : QFileInfo(path).fileName())
                                                      : AbbreviatedHomePath(path.isNull() ? QStringLiteral("") : path);
        type = QFileInfo(value).suffix();
        encoder.addAttribute(QStringLiteral("source"), g_pictureSourceTags.at(qsizetype(entry->source)));
    } else {
        const LumaretImage *image = ObjectImage(entry->image);
        if (!image)
            return false;
        if (info.package) {
            if (!KeepStoredPicture(info, name, *image, savedId, &value, &type)) {
                const QByteArray data = info.error.isEmpty() ? SavedPictureBytes(info, path, *image, &type)
                                                             : QByteArray();
                if (data.isEmpty())
                    return false;
                value = UniquePictureFileName(info, name, type, savedId);
                if (!info.package->writePicture(value, data, &info.error))
                    return false;
                info.pictureFiles.emplace_back(image, value);
            }
        } else {
            const QByteArray data = SavedPictureBytes(info, path, *image, &type);
            if (data.isEmpty())
                return false;
            // Large data: encoded as bytes and appended to the text as it is.
            const std::optional<QByteArray> base64 = NewBase64BytesFromData(data);
            if (!base64)
                return false;
            embedded = *base64;
            encoder.addAttribute(QStringLiteral("source"), g_pictureSourceTags.at(kPictureEmbedded));
            if (entry->source == kPictureFromResource)
                resourceName = name;
        }
    }
    if (!type.isEmpty())
        encoder.addAttribute(QStringLiteral("type"), type);
    if (!resourceName.isEmpty())
        encoder.addAttribute(QStringLiteral("res"), resourceName);
    encoder.addAttribute(QStringLiteral("id"), int64_t(savedId));
    if (embedded.isEmpty())
        encoder.addTag(QStringLiteral("image"), value);
    else
        encoder.addAsciiTag(QStringLiteral("image"), embedded);
    return true;
}

bool _SavePictures(NativeSaveInfo &info, BWXmlEncoder &encoder)
{
    encoder.openTag(QStringLiteral("images"));
    uint32_t savedId = 0;
    for (uint32_t i = 0; i < info.pictureMap.size(); ++i) {
        if (info.pictureMap[i] == kNoIndex)
            continue;
        BW_ASSERT(info.pictureMap[i] == savedId, "Picture map mismatch");
        if (!SavePictureElement(info, i, savedId++, encoder))
            return false;
    }
    encoder.closeTag(QStringLiteral("images"));
    return true;
}

void OpenVersioned(const QString &root, BWXmlEncoder &encoder)
{
    encoder.openTag(root);
    encoder.addTag(QStringLiteral("ver"), int64_t(2));
    encoder.addTag(QStringLiteral("subver"), int64_t(2));
}

} // namespace

void _SimplifyDocument(LumaretDoc *document)
{
    _RemoveDuplicateFormatting(document->charRuns);
    _RemoveDuplicateFormatting(document->paraRuns);
    BWArrayCP *runs = document->paraRuns;
    for (uint64_t i = runs->count(); i-- > 0;) {
        if (HoldsParagraphEnd(document, runs->cpAtIndex(i), runs->cpAtIndex(i + 1)))
            continue;
        runs->deleteEntryAtIndex(i);
        if (i == 0 && runs->count() > 0)
            runs->replaceCp(0, 0);
    }
}

std::optional<QString> ExtractV2Xml(LumaretDoc *document, const DocRange *range, QString *error)
{
    NativeSaveInfo info;
    info.wholeDocument = range == nullptr;
    info.rangeCopy = range != nullptr;
    info.range = range ? *range : DocRange{document, 0, document->documentLength};
    BW_ASSERT(info.range.firstCp == 0, "Must start copying at cp 0");
    info.range.limitCp = std::clamp(info.range.limitCp, info.range.firstCp, document->documentLength);
    _SimplifyDocument(document);
    BWXmlEncoder encoder(uint64_t(info.range.limitCp - info.range.firstCp) + 4096);
    OpenVersioned(QStringLiteral("lumaret"), encoder);
    RegisterPropertiesForSave(info);
    _RegisterProperties(info);
    encoder.openTag(QStringLiteral("structure"));
    _EncodeStructure(info, encoder);
    encoder.closeTag(QStringLiteral("structure"));
    encoder.openTag(QStringLiteral("format"));
    if (!_EncodeFormatting(info, encoder))
        return std::nullopt;
    encoder.closeTag(QStringLiteral("format"));
    EncodeText(info, encoder);
    if (info.hasPictures && !_SavePictures(info, encoder)) {
        if (error)
            *error = info.error;
        return std::nullopt;
    }
    encoder.closeTag(QStringLiteral("lumaret"));
    return std::move(encoder.xml());
}

std::optional<QString> LumxFromDoc(LumaretDoc *document, QString *error)
{
    const DocRange range{document, 0, document->userLength};
    return ExtractV2Xml(document, &range, error);
}

bool SaveToNativeFile(LumaretDoc *document, const QString &path, QString *error)
{
    QString ignored;
    QString &message = error ? *error : ignored;
    NativeSaveInfo info;
    _SimplifyDocument(document);
    info.wholeDocument = true;
    info.range = {document, 0, document->documentLength};
    const QFileInfo existing(path);
    if ((existing.exists() && !existing.isDir()) || !existing.dir().exists()) {
        message = QStringLiteral("The folder \"%1\" could not be created.").arg(path);
        return false;
    }
    // The new version is made beside the package and takes its place whole.
    LumxPackageWriter package(path);
    if (!package.begin(&message))
        return false;
    info.package = &package;
    const QString text = RawTextString(document, 0, document->documentLength);
    if (!package.writePart(QStringLiteral("document.txt"), TextPartBytes(text), &message))
        return false;
    RegisterPropertiesForSave(info);
    _RegisterProperties(info);

    BWXmlEncoder structure;
    OpenVersioned(QStringLiteral("structure"), structure);
    _EncodeStructure(info, structure);
    if (info.hasPictures && !_SavePictures(info, structure)) {
        message = info.error;
        return false;
    }
    structure.closeTag(QStringLiteral("structure"));
    if (!package.writePart(QStringLiteral("structure.xml"), utf8Bytes(structure.xml()), &message))
        return false;

    BWXmlEncoder format;
    OpenVersioned(QStringLiteral("format"), format);
    if (!_EncodeFormatting(info, format))
        return false;
    format.closeTag(QStringLiteral("format"));
    if (!package.writePart(QStringLiteral("format.xml"), utf8Bytes(format.xml()), &message) || !package.commit(&message))
        return false;
    // The next save keeps these files rather than write the same bytes again.
    for (const auto &[image, fileName] : info.pictureFiles) {
        if (const std::optional<StoredPictureFile> stored = package.storedPicture(fileName))
            image->setStoredFile(*stored);
    }
    return true;
}
