#include "lumx/lumxReader.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "BWXmlDecoder.h"
#include "host/engineState.h"
#include "host/LumaretHost.h"
#include "properties/PropertyTable.h"
#include "bwBase64.h"
#include "bwKolorString.h"
#include "links/bookmark.h"
#include "links/link.h"
#include "bwLog.h"
#include "bwMemory.h"
#include "document/document.h"
#include "properties/fontNames.h"
#include "lumx/lumxFiles.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxPictureFiles.h"
#include "lumx/lumxProperties.h"
#include "lumx/lumxReadCheck.h"
#include "lumx/lumxTextPart.h"
#include "lumx/lumxXml.h"
#include "knots/pictureRecords.h"
#include "properties/property.h"
#include "styles/style.h"
#include "document/textChunks.h"
#include "document/textFetch.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kHighestVersion = 2;

struct ReadState
{
    LumaretDoc *document;
    LumxOrigin origin = LumxOrigin::kStored;
    QString packagePath;                          // empty for the single-XML form
    const LumxPackageFolder *package = nullptr;  // the package's open folder
    std::vector<int32_t> fonts;
};

QString Damaged()
{
    return QString::fromLatin1(kDocumentDamagedMessage);
}

// The message for a file that gave no data: the system's reason when it
// refused, else damage (missing, not a file, too large).
QString FileFailureMessage(const LumxFileData &file)
{
    return file.failure == LumxFileFailure::kUnreadable
               ? QString::fromLocal8Bit(std::strerror(file.errorNumber))
               : Damaged();
}

void SetError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

bool _GetNumberPair(const BWXmlDecoder &decoder, int32_t *first, int32_t *second)
{
    const QString &value = decoder.value();
    if (value.count(u',') != 1) {
        BW_ASSERT_FAILED("Bad number pair");
        return false;
    }
    const qsizetype comma = value.indexOf(u',');
    bool firstOk = false;
    bool secondOk = false;
    *first = value.left(comma).trimmed().toInt(&firstOk);
    *second = value.mid(comma + 1).trimmed().toInt(&secondOk);
    return firstOk && secondOk;
}

int32_t ChildNumber(const BWXmlDecoder &decoder)
{
    return decoder.integerValue();
}

int32_t DecodeChildValue(const BWXmlDecoder &decoder, const QStringList &values)
{
    return BWXmlDecoder::decodeValue(decoder.value(), values);
}

// The next position of a table being read: after the last one and inside the text.
bool InsertAtEnd(ReadState &state, BWArrayCP *table, const void *data, int32_t cp)
{
    const uint64_t count = table->count();
    if (cp < 0 || cp >= state.document->documentLength
        || (count > 0 && cp <= table->cpAtIndex(count - 1)))
        return false;
    return table->insertEntry(data, count, cp);
}

void ReadKnotChildren(BWXmlDecoder &decoder, KinkEntry *kink)
{
    if (!IsOpenLumxElement(decoder))
        return;
    const int64_t level = decoder.level();
    while (NextLumxChild(decoder, level)) {
        switch (decoder.key()) {
        case kLumxProp:
            kink->propertyIndex = uint32_t(ChildNumber(decoder));
            break;
        case kLumxImage:
        case kLumxClass:
            kink->value = uint32_t(ChildNumber(decoder));
            break;
        case kLumxDiv:
            kink->value = uint32_t(DecodeChildValue(decoder, g_dividerTypeTags));
            break;
        case kLumxMagic:
        case kLumxShowPage:
            kink->extra = (kink->extra & ~0xFFu) | (uint32_t(ChildNumber(decoder)) & 0xFF);
            break;
        case kLumxValue:
            if (kink->knotType == kKnotCheckbox)
                kink->value = (kink->value & ~0xFFu) | (uint32_t(ChildNumber(decoder)) & 0xFF);
            else if (kink->knotType == kKnotVariable)
                kink->half1 = uint16_t(ChildNumber(decoder));
            else
                BW_ASSERT_FAILED("Unexpected value");
            break;
        case kLumxAlign:
            kink->extra = uint32_t(DecodeChildValue(decoder, g_vertAlignTags));
            break;
        case kLumxZoom:
            kink->half1 = uint16_t(ChildNumber(decoder));
            break;
        case kLumxOpacity:
            kink->half2 = uint16_t(ChildNumber(decoder));
            break;
        case kLumxColor:
            kink->value = KolorFromString(decoder.value()).value();
            break;
        case kLumxType:
            kink->value = uint32_t(DecodeChildValue(decoder, g_variableTypeTags));
            break;
        case kLumxBookmark:
            kink->extra = uint32_t(ChildNumber(decoder));
            break;
        case kLumxLev: {
            const int32_t level = ChildNumber(decoder);
            kink->value = level == 17 ? 17 : 16 + uint32_t(std::min(level, 4));
            break;
        }
        case kLumxRelative:
        case kLumxHeight:
            break;
        default:
            BW_ASSERT_FAILED("Unknown knot node");
            break;
        }
        SkipLumxContainer(decoder);
    }
}

bool ReadKnot(ReadState &state, BWXmlDecoder &decoder)
{
    LumaretDoc *document = state.document;
    const int32_t cp = decoder.integerAttributeForTag(u"cp");
    KinkEntry kink{};
    kink.knotType = KnotType(decoder.decodeAttribute(u"type", g_knotTypeTags));
    kink.kinkRole = KinkRole(decoder.decodeAttribute(u"kink", g_kinkTypeTags));
    kink.propertyIndex = kNoIndex;
    // A row kink's value is its colour, none unless the text names one; a new
    // row's start kink holds none as well.
    if (kink.knotType == kKnotRow)
        kink.value = kNoIndex;
    if (kink.knotType == kKnotVariable)
        kink.extra = kNoIndex;
    ReadKnotChildren(decoder, &kink);
    if (kink.knotType == kKnotAny)
        document->newKnotFound = 1;
    if (cp == -1 || !InsertAtEnd(state, document->knots, &kink, cp))
        return false;
    if (kink.knotType == kKnotVariable && kink.value < 32)
        document->variableMask |= 1u << kink.value;
    if (kink.kinkRole == kKinkStart) {
        BWArrayCP *positions = nullptr;
        switch (kink.knotType) {
        case kKnotBookmark:
            positions = document->bookmarkKnots;
            break;
        case kKnotChapter:
            positions = document->chapterKnots;
            break;
        case kKnotList:
            positions = document->listKnots;
            break;
        case kKnotTable:
            positions = document->tableKnots;
            break;
        default:
            break;
        }
        if (positions && !InsertAtEnd(state, positions, nullptr, cp))
            return false;
    }
    return true;
}

bool ReadKnots(ReadState &state, BWXmlDecoder &decoder)
{
    LumaretDoc *document = state.document;
    ClearArraysForReadCore(document);
    document->chapterKnots->setCount(0, document->documentLength);
    document->knots->setCount(0, document->documentLength);
    if (!IsOpenLumxElement(decoder))
        return true;
    const int64_t level = decoder.level();
    while (NextLumxChild(decoder, level)) {
        if (decoder.key() == kLumxKnot) {
            if (!ReadKnot(state, decoder))
                return false;
        } else {
            SkipLumxContainer(decoder);
        }
    }
    return true;
}

QString ResourcePath(const QString &fileName)
{
    LumaretHost *host = CurrentLumaretHost();
    return host ? host->PathToResourceFile(fileName, QString()) : QString();
}

// The image of a picture's bytes: decoded, or the caution image keeping bytes
// that did not decode (decoded false); null without bytes.
LumaretImage *ImageOfBytes(const QByteArray &bytes, const QString &type, bool *decoded)
{
    *decoded = false;
    if (bytes.isEmpty())
        return nullptr;
    if (LumaretImage *image = NewImageFromData(bytes, type)) {
        *decoded = true;
        return image;
    }
    return NewUndecodedImage(bytes, type);
}

// The image of a picture file: by path, or by name inside the package's
// "Images" folder. A "tiff" that gives no image is looked for as "png". The
// image of a package file, also the caution image of one too large to read,
// records the file, so that a save can keep it as it is.
LumaretImage *LoadPicture(const ReadState &state, const QString &file, bool inPackage, bool *decoded)
{
    auto load = [&](const QString &name, bool *ok) {
        const LumxFileData read = inPackage ? state.package->readPicture(name, kMaxLumxPictureBytes)
                                            : ReadLumxFile(name, kMaxLumxPictureBytes);
        LumaretImage *image = ImageOfBytes(read.data, QFileInfo(name).suffix(), ok);
        if (inPackage && read.version && (read.ok() || read.failure == LumxFileFailure::kTooLarge)) {
            if (!image)
                image = NewUndecodedImage(QByteArray(), QFileInfo(name).suffix());
            image->setStoredFile(
                {state.packagePath + u'/' + QLatin1String(kLumxImagesFolder), name, *read.version});
        }
        return image;
    };
    LumaretImage *image = load(file, decoded);
    if (!*decoded && QFileInfo(file).suffix().compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0) {
        bool pngDecoded = false;
        LumaretImage *png = load(file.chopped(4) + QStringLiteral("png"), &pngDecoded);
        if (pngDecoded) {
            ReleaseObject(image);
            image = png;
            *decoded = true;
        } else {
            ReleaseObject(png);
        }
    }
    return image;
}

// The image the host keeps for a picture's GUID; null when it has none.
LumaretImage *ImageForGuid(const QString &guid, bool *decoded)
{
    LumaretHost *host = CurrentLumaretHost();
    LumaretObject *object = host && !guid.isEmpty() ? host->CreateImageFromGuid(guid) : nullptr;
    auto *image = dynamic_cast<LumaretImage *>(object);
    if (!image)
        ReleaseObject(object);
    *decoded = image != nullptr;
    return image;
}

// The picture's embedded Base64 data; damaged data gives no bytes.
LumaretImage *EmbeddedImage(const QString &value, const QString &type, bool *decoded)
{
    const QByteArray bytes = IsBase64Text(value) ? NewDataFromBase64String(value).value_or(QByteArray())
                                                 : QByteArray();
    return ImageOfBytes(bytes, type, decoded);
}

bool ReadPicture(ReadState &state, const BWXmlDecoder &decoder)
{
    LumaretDoc *document = state.document;
    PictureEntry entry{};
    entry.source = uint32_t(decoder.decodeAttribute(u"source", g_pictureSourceTags));
    // An extension, never a path: it becomes part of file names.
    const QString type = decoder.stringAttributeForTag(u"type").remove(u'/').remove(u'\\');
    const QString resource = decoder.stringAttributeForTag(u"res");
    const QString &value = decoder.value();
    QString path;
    QString name;
    QString ownFileName;
    LumaretImage *image = nullptr;
    bool decoded = false;
    // A picture by reference keeps its reference when its file does not load,
    // so that a save writes the reference back.
    bool keepsPath = false;
    const bool package = state.package != nullptr;
    if (!package && !resource.isEmpty()) {
        const QString fileName = SinglePathComponent(resource + u'.' + type);
        path = ResourcePath(fileName);
        name = QFileInfo(fileName).completeBaseName();
        entry.source = kPictureFromResource;
        keepsPath = true;
        image = LoadPicture(state, path, false, &decoded);
        if (!decoded) {
            // The resource is not here: the bytes carried with it are the picture.
            bool embeddedDecoded = false;
            LumaretImage *embedded = EmbeddedImage(value, type, &embeddedDecoded);
            if (embedded && (embeddedDecoded || !image)) {
                ReleaseObject(image);
                image = embedded;
                decoded = embeddedDecoded;
                entry.source = kPictureEmbedded;
                keepsPath = false;
                path.clear();
                ownFileName = NewGuidString() + u'.' + type;
                document->embeddedPics = 1;
            } else {
                ReleaseObject(embedded);
            }
        }
    } else if (entry.source == kPictureFromResource) {
        const QString fileName = SinglePathComponent(value);
        path = ResourcePath(fileName);
        name = QFileInfo(fileName).completeBaseName();
        keepsPath = true;
        // Without a file the application keeps the picture under its GUID.
        image = path.isEmpty() ? ImageForGuid(name, &decoded) : LoadPicture(state, path, false, &decoded);
    } else if (entry.source == kPictureByPath) {
        name = NewGuidString();
        if (state.origin == LumxOrigin::kStored) {
            path = ExpandedHomePath(value);
            keepsPath = true;
            image = LoadPicture(state, path, false, &decoded);
        }
    } else if (package) {
        const QString fileName = SinglePathComponent(value);
        path = state.packagePath + QStringLiteral("/Images/") + fileName;
        name = QFileInfo(fileName).completeBaseName();
        image = LoadPicture(state, fileName, true, &decoded);
    } else {
        name = NewGuidString();
        ownFileName = name + u'.' + type;
        image = EmbeddedImage(value, type, &decoded);
        document->embeddedPics = 1;
    }
    if (!decoded) {
        LogString(QStringLiteral("Can't read image %1").arg(path));
        BW_ASSERT_FAILED("Image can't be loaded");
        if (!image)
            image = NewCautionImage();
        if (!keepsPath)
            path.clear();
    }
    entry.image = image;
    entry.name = NewTextObject(name);
    const QString entryPath = ownFileName.isEmpty() ? path : ownFileName;
    entry.path = entryPath.isEmpty() ? nullptr : NewTextObject(entryPath);
    if (document->pictureInfos->addEntry(&entry) == kBWNotFound) {
        ReleaseObject(entry.image);
        ReleaseObject(entry.name);
        ReleaseObject(entry.path);
        return false;
    }
    return true;
}

bool _ReadPictures(ReadState &state, BWXmlDecoder &decoder)
{
    if (!IsOpenLumxElement(decoder))
        return true;
    const int64_t level = decoder.level();
    while (NextLumxChild(decoder, level)) {
        if (decoder.key() != kLumxImage || IsOpenLumxElement(decoder) || !ReadPicture(state, decoder))
            return false;
    }
    return true;
}

bool ReadStructureChildren(ReadState &state, BWXmlDecoder &decoder, int64_t level)
{
    LumaretDoc *document = state.document;
    while (NextLumxChild(decoder, level)) {
        switch (decoder.key()) {
        case kLumxLength: {
            int32_t user = 0;
            int32_t length = 0;
            if (!_GetNumberPair(decoder, &user, &length))
                return false;
            if (length < 1 || length > kMaxDocumentLength)
                return false;
            // The user's text always stops before the engine's final mark.
            BW_ASSERT(int64_t(user) + 1 <= length, "Bad length", user = length - 1);
            document->userLength = std::max(user, 0);
            document->documentLength = length;
            break;
        }
        case kLumxKnots:
            if (!ReadKnots(state, decoder))
                return false;
            break;
        case kLumxImages:
            if (!_ReadPictures(state, decoder))
                return false;
            break;
        default:
            SkipLumxContainer(decoder);
            break;
        }
    }
    return true;
}

bool _ReadStructure(ReadState &state, BWXmlDecoder &decoder)
{
    return !IsOpenLumxElement(decoder) || ReadStructureChildren(state, decoder, decoder.level());
}

bool _ReadRunPairs(ReadState &state, BWArrayCP *runs, BWXmlDecoder &decoder)
{
    runs->setCount(0, state.document->documentLength);
    if (!IsOpenLumxElement(decoder))
        return true;
    const int64_t level = decoder.level();
    while (NextLumxChild(decoder, level)) {
        if (decoder.key() != kLumxRun) {
            SkipLumxContainer(decoder);
            continue;
        }
        int32_t cp = 0;
        int32_t index = 0;
        if (!_GetNumberPair(decoder, &cp, &index) || !InsertAtEnd(state, runs, &index, cp))
            return false;
    }
    return true;
}

bool ReadStyle(LumaretDoc *document, BWXmlDecoder &decoder)
{
    const bool first = document->styles->count() == 0;
    const QString bin = decoder.stringAttributeForTag(u"bin");
    StyleEntry style{};
    style.styleId = first ? 0 : bin.isEmpty() ? kUserStyleId : uint32_t(decoder.integerAttributeForTag(u"bin"));
    style.propType = uint32_t(decoder.decodeAttribute(u"type", g_propTypeTags));
    style.basedOn = kNoStyle;
    style.nextStyle = kNoStyle;
    style.copyMark = kNoStyle;
    style.firstFormatting = kNoPropertyIndex;
    style.secondFormatting = kNoPropertyIndex;
    const QString name = decoder.stringAttributeForTag(u"name");
    if (IsOpenLumxElement(decoder)) {
        const int64_t level = decoder.level();
        while (NextLumxChild(decoder, level)) {
            switch (decoder.key()) {
            case kLumxBase:
                style.basedOn = uint32_t(ChildNumber(decoder));
                break;
            case kLumxNext:
                style.nextStyle = uint32_t(ChildNumber(decoder));
                break;
            case kLumxProp:
                style.firstFormatting = uint32_t(ChildNumber(decoder));
                break;
            case kLumxChar:
                style.secondFormatting = uint32_t(ChildNumber(decoder));
                break;
            default:
                BW_ASSERT_FAILED("Unknown subnode");
                break;
            }
            SkipLumxContainer(decoder);
        }
    }
    return document->styles->addEntry(&style, name.isNull() ? QStringLiteral("") : name) != kBWNotFound;
}

bool ReadStyles(LumaretDoc *document, BWXmlDecoder &decoder)
{
    document->styles->deleteAllEntries();
    if (IsOpenLumxElement(decoder)) {
        const int64_t level = decoder.level();
        while (NextLumxChild(decoder, level)) {
            if (decoder.key() != kLumxStyle) {
                SkipLumxContainer(decoder);
                continue;
            }
            if (!ReadStyle(document, decoder))
                return false;
        }
    }
    return RebuildStyleList(document);
}

bool ReadProperty(ReadState &state, BWXmlDecoder &decoder)
{
    LumaretDoc *document = state.document;
    const int32_t propType = decoder.decodeAttribute(u"type", g_propTypeTags);
    if (propType == kPropUnused)
        return false;
    PropertyRecord record;
    ReadPropsFromXml(decoder, &record, propType);
    SanitizeBorder(&record);
    if (propType == kPropChar) {
        uint32_t position = record.props.charProps.fontIndex;
        BW_ASSERT(position < state.fonts.size(), "Bad font number", position = 0);
        record.props.charProps.fontIndex =
            uint16_t(position < state.fonts.size() ? state.fonts[position] : IndexOfFont(QString()));
    }
    record.tableIndex = uint32_t(document->properties->count());
    return document->properties->addEntry(&record) != kBWNotFound;
}

bool ReadProperties(ReadState &state, BWXmlDecoder &decoder)
{
    state.document->properties->deleteAllEntries();
    if (!IsOpenLumxElement(decoder))
        return true;
    const int64_t level = decoder.level();
    while (NextLumxChild(decoder, level)) {
        if (decoder.key() != kLumxProp) {
            SkipLumxContainer(decoder);
            continue;
        }
        if (!ReadProperty(state, decoder))
            return false;
    }
    return true;
}

bool ReadFormatChildren(ReadState &state, BWXmlDecoder &decoder, int64_t level)
{
    LumaretDoc *document = state.document;
    state.fonts.clear();
    document->normalListPropIndex = kNoIndex;
    document->charCacheIndex = kNoIndex;
    document->paraCacheIndex = kNoIndex;
    if (level >= 0) {
        while (NextLumxChild(decoder, level)) {
            bool ok = true;
            switch (decoder.key()) {
            case kLumxFonts:
                if (IsOpenLumxElement(decoder)) {
                    const int64_t fontsLevel = decoder.level();
                    while (NextLumxChild(decoder, fontsLevel)) {
                        if (decoder.key() == kLumxFont && !IsOpenLumxElement(decoder))
                            state.fonts.push_back(IndexOfFont(decoder.value()));
                        SkipLumxContainer(decoder);
                    }
                }
                break;
            case kLumxChar:
                ok = _ReadRunPairs(state, document->charRuns, decoder);
                break;
            case kLumxPara:
                ok = _ReadRunPairs(state, document->paraRuns, decoder);
                break;
            case kLumxStyles:
                ok = ReadStyles(document, decoder);
                break;
            case kLumxNormalList:
                document->normalListPropIndex = uint32_t(ChildNumber(decoder));
                break;
            case kLumxNormalTable:
                document->normalTablePropIndex = uint32_t(ChildNumber(decoder));
                break;
            case kLumxDocprop: {
                PropertyRecord record;
                ReadPropsFromXml(decoder, &record, kPropDoc);
                document->docProps = record.props.docProps;
                break;
            }
            case kLumxProperties:
                ok = ReadProperties(state, decoder);
                break;
            default:
                SkipLumxContainer(decoder);
                break;
            }
            if (!ok)
                return false;
        }
    }
    if (document->normalListPropIndex == kNoIndex)
        return SetNormalListProps(document);
    return true;
}

bool _ReadFormat(ReadState &state, BWXmlDecoder &decoder)
{
    return ReadFormatChildren(state, decoder, IsOpenLumxElement(decoder) ? decoder.level() : -1);
}

bool _StoreText(LumaretDoc *document, const QString &text, QString *error)
{
    BW_ASSERT(text.size() == document->documentLength, "Text is wrong length", SetError(error, Damaged());
              return false);
    const uint64_t bytes = uint64_t(document->documentLength) * sizeof(char16_t);
    char16_t *buffer = NewTextChunk(uint32_t(document->documentLength));
    if (!buffer) {
        SetError(error, QStringLiteral("I can't allocate memory for the document's text."));
        return false;
    }
    std::memcpy(buffer, text.utf16(), bytes);
    ReleaseAllChunks(document);
    document->textShared = 0;
    document->pieces->setCount(0, document->documentLength);
    if (document->chunks->addEntry(&buffer) == kBWNotFound) {
        ReleaseTextChunk(buffer);
        SetError(error, Damaged());
        return false;
    }
    if (!document->pieces->insertEntry(&buffer, 0, 0)) {
        SetError(error, Damaged());
        return false;
    }
    document->lastChunkLength = uint32_t(document->documentLength);
    document->lastChunkFree = 0;
    return true;
}

bool ReadText(LumaretDoc *document, BWXmlDecoder &decoder, QString *error)
{
    QString text;
    if (IsOpenLumxElement(decoder)) {
        const int64_t level = decoder.level();
        while (NextLumxChild(decoder, level)) {
            switch (decoder.key()) {
            case kLumxRun:
                BW_ASSERT(!decoder.value().isEmpty(), "Empty run");
                text += decoder.value();
                break;
            case kLumxK0:
                text += QChar(kKinkInLine);
                break;
            case kLumxK1:
                text += QChar(kKinkParaEnd);
                break;
            default:
                BW_ASSERT_FAILED("Unknown text key");
                break;
            }
            SkipLumxContainer(decoder);
            if (text.size() > document->documentLength)
                break;
        }
    }
    return _StoreText(document, text, error);
}

// Kinks of unknown knots become spaces.
void RepairUnknownKnots(LumaretDoc *document)
{
    if (!document->newKnotFound)
        return;
    BWArrayCP *knots = document->knots;
    for (uint64_t i = knots->count(); i-- > 0;) {
        KinkEntry kink;
        knots->getEntry(&kink, i);
        if (kink.knotType != kKnotAny)
            continue;
        const int32_t cp = knots->cpAtIndex(i);
        knots->deleteEntryAtIndex(i);
        if (cp >= 0 && cp < document->documentLength)
            StoreCharacterAtCp(document, cp, u' ');
    }
    document->newKnotFound = 0;
}

// What every successful read ends with.
bool FinishRead(ReadState &state, bool repairKnots, QString *error)
{
    if (repairKnots)
        RepairUnknownKnots(state.document);
    if (!LumxDocumentIsSound(state.document)) {
        SetError(error, Damaged());
        return false;
    }
    IdentifyBookmarks(state.document);
    GiveLinksTheLinkStyle(state.document);
    return true;
}

// A refusal that found no reason of its own: the document is damaged.
bool Failed(QString *error)
{
    SetError(error, Damaged());
    return false;
}

bool ReadV2XmlCore(ReadState &state, BWXmlDecoder &decoder, QString *error)
{
    if (!decoder.getNextTag() || decoder.key() != kLumxRoot)
        return Failed(error);
    const int64_t level = decoder.level();
    while (NextLumxChild(decoder, level)) {
        switch (decoder.key()) {
        case kLumxStructure:
            if (!_ReadStructure(state, decoder))
                return Failed(error);
            break;
        case kLumxFormat:
            if (!_ReadFormat(state, decoder))
                return Failed(error);
            break;
        case kLumxText:
            if (!ReadText(state.document, decoder, error))
                return false;
            break;
        case kLumxImages:
            if (!_ReadPictures(state, decoder))
                return Failed(error);
            break;
        case kLumxVer:
            if (ChildNumber(decoder) > kHighestVersion) {
                SetError(error, QString::fromLatin1(kLaterVersionMessage));
                return false;
            }
            break;
        case kLumxSubver:
        case kLumxSysVer:
        case kLumxWriteVer:
        case kLumxPreview:
        case kLumxPrint:
            SkipLumxContainer(decoder);
            break;
        default:
            BW_ASSERT_FAILED("Unknown top-level tag");
            SkipLumxContainer(decoder);
            break;
        }
    }
    if (!decoder.error().isNull()) {
        SetError(error, decoder.error());
        return false;
    }
    return true;
}

// A decoder over the data of an XML file or part; a file that gave no data,
// or data that is not XML, gives none and the reason.
std::unique_ptr<BWXmlDecoder> XmlDecoderOf(const LumxFileData &file, QString *error)
{
    if (!file.ok()) {
        SetError(error, FileFailureMessage(file));
        return nullptr;
    }
    std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(file.data);
    if (!decoder) {
        SetError(error, QStringLiteral("I don't understand the file format"));
        return nullptr;
    }
    decoder->setKeyDecoder(*g_documentKeyDecoder);
    return decoder;
}

// The package's "document.txt": its UTF-8 text becomes the document's text.
// A unit takes at most three bytes, so a file beyond three times the stated
// length cannot hold the text and is refused without being read.
bool _ReadTextFile(LumaretDoc *document, const LumxPackageFolder &package, QString *error)
{
    const int64_t limit = int64_t(document->documentLength) * 3;
    const LumxFileData file = package.readPart(QStringLiteral("document.txt"), limit);
    if (file.failure == LumxFileFailure::kTooLarge) {
        BW_ASSERT_FAILED("Text is wrong length");
        return Failed(error);
    }
    if (!file.ok()) {
        SetError(error, FileFailureMessage(file));
        return false;
    }
    return _StoreText(document, TextFromPartBytes(file.data), error);
}

// Opens a package part and reads its root and version.
std::unique_ptr<BWXmlDecoder> OpenVersionedPart(const LumxPackageFolder &package, const QString &name,
                                                int32_t rootKey, QString *error)
{
    std::unique_ptr<BWXmlDecoder> decoder = XmlDecoderOf(package.readPart(name, kMaxLumxXmlBytes), error);
    if (!decoder)
        return nullptr;
    if (!decoder->getNextTag() || decoder->key() != rootKey) {
        SetError(error, decoder->error().isNull() ? Damaged() : decoder->error());
        return nullptr;
    }
    if (!decoder->getNextTag() || decoder->key() != kLumxVer) {
        SetError(error, Damaged());
        return nullptr;
    }
    if (decoder->integerValue() > kHighestVersion) {
        SetError(error, QString::fromLatin1(kLaterVersionMessage));
        return nullptr;
    }
    return decoder;
}

bool ReadPackage(LumaretDoc *document, const QString &path, QString *error)
{
    const LumxPackageFolder package(path);
    if (!package.isOpen()) {
        const int reason = package.errorNumber();
        SetError(error, reason == ENOENT || reason == ENOTDIR ? Damaged()
                                                             : QString::fromLocal8Bit(std::strerror(reason)));
        return false;
    }
    ReadState state{document, LumxOrigin::kStored, QFileInfo(path).absoluteFilePath(), &package, {}};
    std::unique_ptr<BWXmlDecoder> structure =
        OpenVersionedPart(package, QStringLiteral("structure.xml"), kLumxStructure, error);
    if (!structure)
        return false;
    // The root's children follow its version; read them as the root's own.
    if (!ReadStructureChildren(state, *structure, structure->level()))
        return Failed(error);
    std::unique_ptr<BWXmlDecoder> format =
        OpenVersionedPart(package, QStringLiteral("format.xml"), kLumxFormat, error);
    if (!format)
        return false;
    if (!ReadFormatChildren(state, *format, format->level()))
        return Failed(error);
    if (!_ReadTextFile(document, package, error))
        return false;
    return FinishRead(state, true, error);
}

} // namespace

bool ReadV2Xml(LumaretDoc *document, BWXmlDecoder &decoder, LumxOrigin origin, QString *error)
{
    ReadState state{document, origin, QString(), nullptr, {}};
    return ReadV2XmlCore(state, decoder, error) && FinishRead(state, false, error);
}

bool ImportLumx(LumaretDoc *document, const QString &text, LumxOrigin origin, QString *error)
{
    BW_ASSERT(g_documentKeyDecoder.has_value(), "Key decoder not created yet", return false);
    std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(text);
    if (!decoder)
        return Failed(error);
    decoder->setKeyDecoder(*g_documentKeyDecoder);
    return ReadV2Xml(document, *decoder, origin, error);
}

bool ReadNativeFile(LumaretDoc *document, const QString &path, QString *error)
{
    BW_ASSERT(g_documentKeyDecoder.has_value(), "Key decoder not created yet", return false);
    const QString extension = QFileInfo(path).suffix();
    if (extension.compare(QLatin1String("HFscrivo"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String("HFscrivo_autosave"), Qt::CaseInsensitive) == 0)
        return ReadPackage(document, path, error);
    std::unique_ptr<BWXmlDecoder> decoder = XmlDecoderOf(ReadLumxFile(path, kMaxLumxXmlBytes), error);
    if (!decoder)
        return false;
    ReadState state{document, LumxOrigin::kStored, QString(), nullptr, {}};
    return ReadV2XmlCore(state, *decoder, error) && FinishRead(state, true, error);
}
