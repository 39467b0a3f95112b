/*
 * Turns a picture knot into RTF. _EmitPicture looks up the knot's entry in the document, then
 * writes either an attachment, when state.attachmentFolder is set, or a \pict group with data or a
 * reference. Both ways share _EmitPictureProps for alignment, scale and border.
 * state.rtfdFileNames remembers what has been saved, so a picture used twice names one file. The
 * background picture goes the same way, with a knot made up for it.
 */
#include "rtf/rtfWriterState.h"

#include "BWArray.h"
#include "bwLog.h"
#include "bwStrings.h"
#include "host/LumaretHost.h"
#include "import/imageServices.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "rtf/rtfKeys.h"
#include "styles/style.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

// Pictures: in plain RTF as PNG or JPEG data (or, when asked, as references
// to the files the notebook keeps); in an RTFD package as attachments, each
// picture saved once into the package's folder.

namespace {

constexpr int32_t kHexBytesPerLine = 50;

// Empty bytes mean that the picture has no usable data, and EmitPlainPicture then writes nothing
// for it.
struct PictureData
{
    QByteArray bytes;
    uint32_t blipRow = 0;  // pngblip or jpegblip
};

uint32_t BlipOfType(const QString &type)
{
    const QString lower = type.toLower();
    if (lower == QLatin1String("png"))
        return RtfKey("pngblip");
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return RtfKey("jpegblip");
    return 0;
}

// The bytes other programs read: a PNG or JPEG source as it is, anything
// else drawn again as PNG.
PictureData DataOfPicture(const PictureEntry &entry, const LumaretImage *image)
{
    const QString path = ObjectText(entry.path);
    const QFileInfo file(path);
    // Relative paths are not opened. A file that is missing, empty or of another type is no
    // failure: the image's own data comes next, and drawing it again as PNG last.
    if (file.isAbsolute()) {
        if (const uint32_t blip = BlipOfType(file.suffix())) {
            QFile source(path);
            if (source.open(QIODevice::ReadOnly)) {
                QByteArray bytes = source.readAll();
                if (!bytes.isEmpty())
                    return {std::move(bytes), blip};
            }
        }
    }
    if (const uint32_t blip = BlipOfType(image->type()); blip && !image->data().isEmpty())
        return {image->data(), blip};
    QByteArray png;
    QBuffer buffer(&png);
    if (image->image().isNull() || !buffer.open(QIODevice::WriteOnly) || !image->image().save(&buffer, "PNG"))
        return {};
    return {std::move(png), RtfKey("pngblip")};
}

void EmitHexData(RtfWriterState &state, const QByteArray &bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string &output = state.output;
    // Two digits a byte, a line end after each full line, and two more for the first and last line
    // ends: 120 bytes need 240 + 2 + 2 = 244.
    output.reserve(output.size() + size_t(bytes.size()) * 2 + size_t(bytes.size()) / kHexBytesPerLine + 2);
    // The digits below are appended straight to the output, so this line end is what separates
    // them from the control word before.
    _EmitStructure(state, "\n");
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Without the cast a byte of 0x80 or more could be negative and index outside kDigits.
        const auto byte = uint8_t(bytes[i]);
        output += kDigits[byte >> 4];
        output += kDigits[byte & 0xF];
        if ((i + 1) % kHexBytesPerLine == 0 || i + 1 == bytes.size())
            output += '\n';
    }
}

// The last component of the picture's path; a picture among the
// application's resources is named with a leading ".", which readers take
// for a resource's name.
QString ReferenceFileName(const QString &guid, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    LumaretHost *host = CurrentLumaretHost();
    return host && host->IsResourceFileRef(guid) ? u'.' + name : name;
}

// The file a reference picture names, after its GUID; a GUID is made for a
// picture that has none and kept with the document.
void EmitReference(RtfWriterState &state, uint32_t pictureIndex)
{
    // This is the document's own entry, not the copy _EmitPicture works on, so a new GUID stays in
    // the document and the next write finds it.
    PictureEntry *entry = state.range.lumaretDoc->pictureInfos.entryAt(pictureIndex);
    QString guid = ObjectText(entry->name);
    if (guid.isEmpty()) {
        guid = guidString();
        ReleaseObject(entry->name);
        entry->name = NewTextObject(guid);
    }
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("lumrref"));
    _EmitTextRunString(state, guid);
    _EmitStructure(state, "/");
    _EmitTextRunString(state, ReferenceFileName(guid, ObjectText(entry->path)));
    _EmitStructure(state, "}");
}

// A reference can be written without an image, so there is a size to fall back on.
QSizeF PictureSize(const LumaretImage *image)
{
    if (!image || image->image().isNull())
        return {32, 32};
    return image->image().size();
}

void EmitPlainPicture(RtfWriterState &state, uint32_t pictureIndex, const PictureEntry &entry, const KinkEntry &kink,
                      int32_t propertyIndex, bool reference)
{
    const LumaretImage *image = ObjectImage(entry.image);
    PictureData data;
    // The data is fetched before the group is opened, so that a picture without data leaves no
    // half-written group.
    if (!reference) {
        data = DataOfPicture(entry, image);
        if (data.bytes.isEmpty())
            return;
    }
    const QSizeF size = PictureSize(image);
    _EmitStructure(state, "\n{");
    _EmitControlWord(state, RtfKey("pict"));
    if (data.blipRow)
        _EmitControlWord(state, data.blipRow);
    if (reference)
        _EmitControlWord(state, entry.source == 2 ? RtfKey("lumrrefpic") : RtfKey("lumrrespic"));
    _EmitControlAndValue(state, RtfKey("picw"), int32_t(size.width()));
    _EmitControlAndValue(state, RtfKey("pich"), int32_t(size.height()));
    _EmitPictureProps(state, kink, propertyIndex);
    if (reference)
        EmitReference(state, pictureIndex);
    else
        EmitHexData(state, data.bytes);
    _EmitStructure(state, "}\n");
}

void EmitAttachment(RtfWriterState &state, uint32_t pictureIndex, const PictureEntry &entry, const KinkEntry &kink,
                    int32_t propertyIndex)
{
    QString &name = state.rtfdFileNames[pictureIndex];
    // An empty name means not saved yet. The lookup has already made the map entry, so a failed
    // save removes it again and a later use tries anew; the reference name is not valid after
    // that.
    if (name.isEmpty()) {
        QString saved = QStringLiteral("Picture%1").arg(++state.pictureCounter);
        if (!SavePicture(entry, state.attachmentFolder, false, &saved, nullptr) || saved.isEmpty()) {
            state.rtfdFileNames.erase(pictureIndex);
            return;
        }
        name = saved;
    }
    QSizeF size = PictureSize(ObjectImage(entry.image));
    // The scale is in thousandths: 640 by 480 at 500 becomes 320 by 240, written as \width6400 and
    // \height4800. 0 and kPictureZoomFit leave the image's own size.
    const uint16_t scale = kink.half1;
    if (scale != 0 && scale != kPictureZoomFit)
        size *= scale / 1000.0;
    _EmitStructure(state, "{{");
    _EmitControlWord(state, RtfKey("NeXTGraphic"));
    _EmitTableName(state, name);
    _EmitStructure(state, " ");
    _EmitControlAndValue(state, RtfKey("width"), int32_t(size.width()) * 20);
    _EmitStructure(state, " ");
    _EmitControlAndValue(state, RtfKey("height"), int32_t(size.height()) * 20);
    _EmitStructure(state, " ");
    _EmitPictureProps(state, kink, propertyIndex);
    // The attachment's character follows its group; as a hexadecimal
    // character the output stays ASCII.
    _EmitStructure(state, "}\\'ac}\n");
}

PropertyRecord PictureBorderBaseline()
{
    // Passed to _EmitProps as the state to compare with, so a picture border is written as its
    // differences from a plain black line.
    PropertyRecord record{};
    record.propType = kPropBorder;
    record.props.borderInfo.lineKolor = kBlackKolor;
    record.props.borderInfo.innerKolor = kNoKolor;
    record.props.borderInfo.backgroundKolor = kNoKolor;
    return record;
}

} // namespace

void _EmitPictureProps(RtfWriterState &state, const KinkEntry &kink, int32_t propertyIndex)
{
    uint32_t alignment = kink.extra;
    if (alignment >= 4) {
        BW_ASSERT_FAILED("bad vertAlign");
        alignment = 0;
    }
    static constexpr uint32_t kAlignments[] = {RtfKey("lumrpict"), RtfKey("lumrpicb"), RtfKey("lumrpicc")};
    // kAlignments must have a word for each value below kPictureAlignFull; that value itself is
    // written as no word.
    if (alignment < kPictureAlignFull)
        _EmitControlWord(state, kAlignments[alignment]);
    const uint16_t scale = kink.half1;
    if (scale == 0) {
        _EmitControlAndValue(state, RtfKey("picscalex"), 100);
        _EmitControlAndValue(state, RtfKey("picscaley"), 100);
    } else if (scale == kPictureZoomFit) {
        _EmitControlWord(state, RtfKey("lumrfitpic"));
    } else {
        // Thousandths to whole percent, with the rest cut off: 335 becomes 33.
        _EmitControlAndValue(state, RtfKey("picscalex"), scale / 10);
        _EmitControlAndValue(state, RtfKey("picscaley"), scale / 10);
    }
    if (kink.half2 != 0)
        _EmitControlAndValue(state, RtfKey("lumrbackopacity"), kink.half2);
    // A negative index stands for no border record, as for the background picture.
    if (propertyIndex >= 0) {
        const PropertyRecord border = StoredRecordAt(state.range.lumaretDoc, uint32_t(propertyIndex));
        if (border.propType == kPropBorder)
            _EmitProps(state, border, PictureBorderBaseline());
    }
}

void _EmitPicture(RtfWriterState &state, const KinkEntry &kink, int32_t propertyIndex)
{
    LumaretDoc *document = state.range.lumaretDoc;
    const uint32_t pictureIndex = kink.value;
    if (!document->pictureInfos || pictureIndex >= document->pictureInfos->count())
        return;
    const PictureEntry entry = document->pictureInfos->valueAt<PictureEntry>(pictureIndex);
    // A reference needs both the option and an entry with a source; it may then lack an image.
    // With an attachment folder set, the picture is saved as a file all the same.
    const bool reference = (state.options & kRtfPictureReferences) && entry.source != 0;
    if (!reference && !ObjectImage(entry.image))
        return;
    if (!state.attachmentFolder.isEmpty())
        EmitAttachment(state, pictureIndex, entry, kink, propertyIndex);
    else
        EmitPlainPicture(state, pictureIndex, entry, kink, propertyIndex, reference);
}

void _EmitBackgroundPicture(RtfWriterState &state, uint32_t pictureIndex)
{
    // The zeroed knot gives a scale of 100 percent, and kPictureAlignFull gives no alignment word.
    // The group stays, empty but for its word, if the picture can't be written.
    KinkEntry kink{};
    kink.value = pictureIndex;
    kink.extra = kPictureAlignFull;
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("lumrbackpic"));
    _EmitPicture(state, kink, -1);
    _EmitStructure(state, "}\n");
}
