#include "rtf/rtfStructures.h"

#include "BWArray.h"
#include "bwLog.h"
#include "edit/replaceRangeCore.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "import/imageServices.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxPictureFiles.h"
#include "rtf/rtfFormatting.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfText.h"
#include "rtf/rtfTokenizer.h"
#include "rtf/rtfdArchive.h"


#include <algorithm>

// Pictures of RTF: embedded pict data, references to the application's own
// picture files (this engine's RTF), the shape pictures other programs write
// beside an older representation of the same picture, and the attachments
// of an RTFD package. Only data in the RTF and files inside the package are
// read: RTF from elsewhere never pulls in a file the user did not give.

namespace {

enum class PictureKind { kNone, kPng, kJpeg, kEmf, kMacPict, kReference, kResource };

// RTF of this engine's versions before 2.0.18 wrote natural-size pictures
// that were meant to fit the text.
constexpr uint32_t kFitScaleVersion = (2u << 16) | (0u << 8) | 18u;

uint16_t ClampedScale(int64_t scale)
{
    return uint16_t(std::clamp<int64_t>(scale, 1, 16000));
}

struct PictureRead
{
    PictureKind kind = PictureKind::kNone;
    std::optional<uint16_t> scale;
    double goalWidth = 0;  // points; 0 none
    uint32_t placement = kPictureAlignFull;
    uint16_t opacity = 0;
    QByteArray data;
    QString reference;
};

PictureKind KindOfWord(uint32_t row)
{
    switch (row) {
    case RtfKey("pngblip"): return PictureKind::kPng;
    case RtfKey("jpegblip"): return PictureKind::kJpeg;
    case RtfKey("emfblip"): return PictureKind::kEmf;
    case RtfKey("macpict"): return PictureKind::kMacPict;
    case RtfKey("lumrrefpic"): return PictureKind::kReference;
    case RtfKey("lumrrespic"): return PictureKind::kResource;
    default: return PictureKind::kNone;
    }
}

// Appends the pairs of hexadecimal digits of the text; a digit left over
// waits in pending for the next text.
void AppendHexBytes(std::u16string_view text, QByteArray *data, int *pending)
{
    for (const char16_t unit : text) {
        const int value = HexValue(unit);
        if (value < 0)
            continue;
        if (*pending < 0) {
            *pending = value;
        } else {
            data->append(char(*pending << 4 | value));
            *pending = -1;
        }
    }
}

// After a bin word: its binary data is passed over, and with it the groups
// from the depth on. Data reaching past the input makes the input malformed.
RtfCode SkipBinaryPicture(RtfParseState &state, int32_t depth)
{
    const int64_t left = int64_t(state.source.size()) - state.position;
    if (state.parameter < 0 || state.parameter > left)
        return _Malformed(state);
    state.position += state.parameter;
    return _SkipFromDepth(state, depth);
}

// The tokens of a picture group up to its end.
RtfCode ReadPictureGroup(RtfParseState &state, PictureRead &picture, bool alternative)
{
    const int32_t depth = state.depth;
    int pendingDigit = -1;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        if (code == RtfCode::kGroupEnd) {
            if (state.depth < depth)
                return kRtfContinue;
            continue;
        }
        if (RtfReadingEnded(code))
            return code;
        if (code == RtfCode::kText) {
            if (picture.kind == PictureKind::kReference || picture.kind == PictureKind::kResource) {
                picture.reference += QString::fromUtf16(state.tokenText.data(), qsizetype(state.tokenText.size()));
            } else if (!alternative) {
                AppendHexBytes(state.tokenText, &picture.data, &pendingDigit);
                state.document->embeddedPics = 1;
            }
            continue;
        }
        if (code != RtfCode::kControlWord)
            continue;
        const int32_t n = state.parameter;
        const uint32_t row = state.keyRow;
        if (const PictureKind kind = KindOfWord(row); kind != PictureKind::kNone) {
            picture.kind = kind;
            continue;
        }
        switch (row) {
        case RtfKey("picscalex"):
        case RtfKey("picscaley"): {
            const uint16_t scale = ClampedScale(int64_t(n) * 10);
            picture.scale = picture.scale ? std::min(*picture.scale, scale) : scale;
            break;
        }
        case RtfKey("lumrfitpic"): picture.scale = kPictureZoomFit; break;
        case RtfKey("picw"): picture.goalWidth = n; break;
        case RtfKey("picwgoal"): picture.goalWidth = n / 20.0; break;
        case RtfKey("lumrpict"): picture.placement = 0; break;
        case RtfKey("lumrpicb"): picture.placement = 1; break;
        case RtfKey("lumrpicc"): picture.placement = 2; break;
        case RtfKey("lumrbackopacity"): picture.opacity = uint16_t(std::clamp(n, 0, 65535)); break;
        case RtfKey("bin"):
            picture.kind = PictureKind::kNone;
            return SkipBinaryPicture(state, depth);
        default: break;
        }
    }
}

QString Extension(PictureKind kind)
{
    switch (kind) {
    case PictureKind::kPng: return QStringLiteral("png");
    case PictureKind::kJpeg: return QStringLiteral("jpg");
    case PictureKind::kEmf:
    case PictureKind::kMacPict: return QStringLiteral("pdf");
    default:
        BW_ASSERT_FAILED("Unknown format");
        return QStringLiteral("png");
    }
}

// A picture asked to fit whose stated goal width differs from its own is
// shown at the goal width.
uint16_t ScaleForGoal(uint16_t scale, double goalWidth, LumaretObject *image)
{
    const LumaretImage *picture = ObjectImage(image);
    if (scale != kPictureZoomFit || goalWidth <= 0 || !picture || picture->image().isNull())
        return scale;
    const double width = picture->image().width();
    if (std::abs(width - goalWidth) < 3)
        return scale;
    return ClampedScale(int64_t(goalWidth * 1000 / width));
}

struct ReferencedFile
{
    QString path;
    QString guid;
    uint32_t source = 0;
};

// A reference "GUID/name" of this engine's RTF: a picture the application
// keeps. A name by path is a file of the user's that only a note's own stored
// text may name: pasted RTF and RTFD never pull one in.
std::optional<ReferencedFile> ResolveReference(const RtfParseState &state, PictureKind kind, const QString &reference)
{
    const qsizetype slash = reference.indexOf(u'/');
    if (slash < 0 || slash == reference.size() - 1)
        return std::nullopt;
    const QString guid = reference.left(slash);
    const QString name = reference.mid(slash + 1);
    LumaretHost *host = CurrentLumaretHost();
    if (!host)
        return std::nullopt;
    if (kind == PictureKind::kReference && (name.startsWith(u'/') || name.startsWith(u'~'))) {
        if (state.paste || !state.rtfdFolder.isEmpty())
            return std::nullopt;
        host->RegisterPictureFile(name, guid);
        return ReferencedFile{name, guid, 2};
    }
    return ReferencedFile{host->PathToResourceFile(name, guid), guid, 1};
}

} // namespace

uint32_t _AddPicture(RtfParseState &state, LumaretObject *image, const KinkEntry &data, const QString &name,
                     const QString &path, uint32_t source)
{
    LumaretDoc *document = state.document;
    const uint32_t index = StorePicture(document, image, name);
    if (index == kNoIndex) {
        _SetRtfError(state, kRtfMemoryMessage);
        return kNoIndex;
    }
    auto *entry = static_cast<PictureEntry *>(document->pictureInfos->entryAtIndex(index));
    entry->source = source;
    if (!path.isEmpty())
        entry->path = NewTextObject(path);
    _ExitTableIfColsExceeded(state);
    KinkEntry kink = data;
    kink.value = index;
    DocRange knot = state.target;
    if (!InsertKnotCore(&knot, &state.pane, kKnotPicture, 0, 0, nullptr, 1, &kink, false)) {
        _SetRtfError(state, kRtfMemoryMessage);
        return kNoIndex;
    }
    if (!_ApplyCharPropsToRange(state, knot))
        return kNoIndex;
    state.target = {document, knot.limitCp, knot.limitCp};
    return index;
}

RtfCode _ImportPicture(RtfParseState &state, uint32_t kindWord)
{
    RtfPictureState &pictures = state.structures.picture;
    pictures.inserted = false;
    if (state.textOnly || state.group.charProps.hidden)
        return _ScanToGroupEnd(state);
    if (pictures.alternative && KnotTypeAtCp(state.document, InsertionCp(state) - 1) != kKnotPicture) {
        pictures.alternative = false;
        return _ScanToGroupEnd(state);
    }
    PictureRead picture;
    picture.kind = KindOfWord(kindWord);
    const RtfCode code = ReadPictureGroup(state, picture, pictures.alternative);
    if (code != kRtfContinue)
        return code;
    if (std::exchange(pictures.alternative, false) || picture.kind == PictureKind::kNone)
        return kRtfContinue;
    uint16_t scale = picture.scale.value_or(kPictureZoomFit);
    if (picture.scale == kPictureZoomNatural
        && (state.origin != RtfOrigin::kLumaret || state.generatorVersion < kFitScaleVersion))
        scale = kPictureZoomFit;

    LumaretObject *image = nullptr;
    QString name;
    QString path;
    uint32_t source = 0;
    if (picture.kind == PictureKind::kReference || picture.kind == PictureKind::kResource) {
        std::optional<ReferencedFile> file = ResolveReference(state, picture.kind, picture.reference);
        if (!file)
            return kRtfContinue;
        image = CreateImageFromFile(&file->path, file->guid);
        name = file->guid;
        path = file->path;
        source = file->source;
    } else {
        image = CreateImageFromData(picture.data, nullptr);
        name = NewGuidString();
        path = name + u'.' + Extension(picture.kind);
    }
    if (!image)
        return kRtfContinue;
    KinkEntry data{};
    data.extra = picture.placement;
    data.half1 = ScaleForGoal(scale, picture.goalWidth, image);
    data.half2 = picture.opacity;
    const uint32_t index = _AddPicture(state, image, data, name, path, source);
    ReleaseObject(image);
    if (index == kNoIndex)
        return RtfCode::kFailure;
    pictures.inserted = true;
    return kRtfContinue;
}

RtfCode _ReadShapePicture(RtfParseState &state)
{
    const int32_t position = state.position;
    const int32_t depth = state.depth;
    const size_t groups = state.groupStack.size();
    const RtfGroupState group = state.group;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        if (code == RtfCode::kGroupEnd && state.depth < depth) {
            state.structures.picture.alternative = state.structures.picture.inserted;
            return kRtfContinue;
        }
        if (RtfReadingEnded(code))
            return code;
        if (code != RtfCode::kControlWord)
            continue;
        if (state.keyRow == RtfKey("bin")) {
            state.structures.picture.alternative = state.structures.picture.inserted;
            return SkipBinaryPicture(state, depth);
        }
        const uint32_t row = state.keyRow;
        if (row == RtfKey("pngblip") || row == RtfKey("jpegblip") || row == RtfKey("emfblip")
            || row == RtfKey("macpict")) {
            // The whole group, from its start, is the picture.
            state.position = position;
            state.depth = depth;
            state.groupStack.resize(groups);
            state.group = group;
            const RtfCode read = _ImportPicture(state, row);
            state.structures.picture.alternative = state.structures.picture.inserted;
            return read;
        }
    }
}

RtfCode _HandleRtfdAttachment(RtfParseState &state)
{
    if (state.textOnly || state.rtfdFolder.isEmpty())
        return _ScanToGroupEnd(state);
    LumaretDoc *document = state.document;
    if (state.structures.link.knot.lumaretDoc) {
        // The attachment stands for the link around it.
        KnotInfo link;
        if (FetchKnot(document, state.structures.link.knot.firstCp, &link, kKnotLink)) {
            DocRange whole{document, link.firstCp, link.limitCp};
            if (!DeleteTextInRange(&whole, &state.pane))
                return _Failure(state);
            state.target = {document, whole.firstCp, whole.firstCp};
        }
        _CloseLink(state);
    }
    const int32_t depth = state.depth;
    QString name;
    RtfCode code;
    while ((code = _GetNextRtfToken(state, true, RtfTextMode::kRun)) == RtfCode::kText)
        name += QString::fromUtf16(state.tokenText.data(), qsizetype(state.tokenText.size()));
    if (RtfReadingEnded(code))
        return code;
    if (code != RtfCode::kControlWord && code != RtfCode::kGroupEnd) {
        _SetRtfError(state, kRtfMalformedMessage);
        name.clear();
    }
    uint16_t scale = 0;
    LumaretObject *image = nullptr;
    QString path = RtfdAttachmentPath(state.rtfdFolder, name).value_or(QString());
    if (!path.isEmpty())
        image = CreateImageFromFile(&path, QString());
    // The attachment's own words say how it is shown; the last one wins.
    while (code == RtfCode::kControlWord && state.depth >= depth) {
        const LumaretImage *picture = ObjectImage(image);
        const int32_t n = state.parameter;
        switch (state.keyRow) {
        case RtfKey("lumrfitpic"): scale = kPictureZoomFit; break;
        case RtfKey("picscalex"): scale = ClampedScale(int64_t(n) * 10); break;
        case RtfKey("width"):
            if (picture && n > 0)
                scale = ClampedScale(int64_t(n) * 1000 / 20 / std::max(1, picture->image().width()));
            break;
        case RtfKey("height"):
            if (picture && n > 0)
                scale = ClampedScale(int64_t(n) * 1000 / 20 / std::max(1, picture->image().height()));
            break;
        default: break;
        }
        code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
    }
    if (image) {
        KinkEntry data{};
        data.extra = kPictureAlignFull;
        data.half1 = scale;
        const uint32_t index = _AddPicture(state, image, data, QString(), path, 0);
        ReleaseObject(image);
        if (index == kNoIndex)
            return RtfCode::kFailure;
    }
    if (RtfReadingEnded(code))
        return code;
    // The rest of the attachment's group and of the group around it: the
    // attachment character that follows is no text of its own. An
    // attachment outside such a group leaves the text around it alone.
    const int32_t outer = depth - 1;
    while (outer >= 2 && state.depth >= outer) {
        const RtfCode skipped = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        if (RtfReadingEnded(skipped))
            return skipped;
        if (skipped == RtfCode::kGroupEnd && state.depth < outer)
            break;
    }
    return kRtfContinue;
}
