#include "bwEmfOpen.h"

#include "BWImage.h"
#include "bwEmfOpenRecords.h"
#include "bwImageBitmaps.h"
#include "bwImageFormat.h"
#include "bwLog.h"
#include "bwPdfPagePainter.h"
#include "bwUniqueName.h"

#include <QDir>
#include <QFile>

#include <exception>

namespace {

constexpr uint32_t kEmrEof = 14;
// The header's count of object handles, a 16-bit value.
constexpr int64_t kHandleCountOffset = 56;

// How the loop treats a record type; types without a row are logged as
// unimplemented and skipped.
enum class Handling {
    kIgnored,
    kState,
    kObject,
    kPath,
    kGradient,
    kText,
    kBitmap,
};

struct RecordRow
{
    uint32_t type;
    Handling handling;
    // The bytes the handler reads at fixed offsets: a shorter record draws
    // nothing.
    uint32_t fixedSize;
};

constexpr RecordRow kRecordRows[] = {
    {1, Handling::kIgnored, 8},       // header
    {2, Handling::kPath, 28},         // polybezier
    {3, Handling::kPath, 28},         // polygon
    {4, Handling::kPath, 28},         // polyline
    {5, Handling::kPath, 28},         // polybezierto
    {6, Handling::kPath, 28},         // polylineto
    {7, Handling::kPath, 32},         // polypolyline
    {8, Handling::kPath, 32},         // polypolygon
    {9, Handling::kIgnored, 8},       // window and viewport extents and origins
    {10, Handling::kIgnored, 8},
    {11, Handling::kIgnored, 8},
    {12, Handling::kIgnored, 8},
    {13, Handling::kIgnored, 8},      // brush origin
    {16, Handling::kIgnored, 8},      // mapper flags
    {17, Handling::kIgnored, 8},      // map mode
    {18, Handling::kIgnored, 8},      // background mode
    {19, Handling::kState, 12},       // polygon fill mode
    {20, Handling::kIgnored, 8},      // raster operation
    {21, Handling::kIgnored, 8},      // stretch mode
    {22, Handling::kState, 12},       // text alignment
    {24, Handling::kState, 12},       // text colour
    {25, Handling::kState, 12},       // background colour
    {27, Handling::kPath, 16},        // move to
    {28, Handling::kIgnored, 8},      // meta region
    {29, Handling::kIgnored, 8},      // clipping rectangles
    {30, Handling::kIgnored, 8},
    {33, Handling::kState, 8},        // save
    {34, Handling::kState, 8},        // restore
    {35, Handling::kState, 32},       // set world transform
    {36, Handling::kState, 36},       // modify world transform
    {37, Handling::kObject, 12},      // select
    {38, Handling::kObject, 28},      // create pen
    {39, Handling::kObject, 24},      // create brush
    {40, Handling::kObject, 12},      // delete
    {41, Handling::kPath, 28},        // angle arc
    {42, Handling::kPath, 24},        // ellipse
    {43, Handling::kPath, 24},        // rectangle
    {44, Handling::kPath, 32},        // rounded rectangle
    {54, Handling::kPath, 16},        // line to
    {55, Handling::kPath, 40},        // arc to
    {56, Handling::kPath, 28},        // polydraw
    {58, Handling::kState, 12},       // miter limit
    {59, Handling::kPath, 8},         // path brackets and their use
    {60, Handling::kPath, 8},
    {61, Handling::kPath, 8},
    {62, Handling::kPath, 8},
    {63, Handling::kPath, 8},
    {64, Handling::kPath, 8},
    {67, Handling::kIgnored, 8},      // clip to the path
    {68, Handling::kPath, 8},         // abort path
    {70, Handling::kIgnored, 8},      // comment
    {75, Handling::kIgnored, 8},      // clipping region
    {76, Handling::kBitmap, 100},     // bit block transfers
    {77, Handling::kBitmap, 108},
    {78, Handling::kBitmap, 100},
    {79, Handling::kBitmap, 112},
    {80, Handling::kBitmap, 68},
    {81, Handling::kBitmap, 80},
    {82, Handling::kObject, 104},     // create font
    {83, Handling::kText, 76},        // text out
    {84, Handling::kText, 76},
    {85, Handling::kPath, 28},        // the 16-bit point forms
    {86, Handling::kPath, 28},
    {87, Handling::kPath, 28},
    {88, Handling::kPath, 28},
    {89, Handling::kPath, 28},
    {90, Handling::kPath, 32},
    {91, Handling::kPath, 32},
    {92, Handling::kPath, 28},
    {95, Handling::kObject, 52},      // create extended pen
    {96, Handling::kText, 40},        // poly text out
    {97, Handling::kText, 40},
    {98, Handling::kIgnored, 8},      // colour management mode
    {108, Handling::kText, 36},       // small text out
    {114, Handling::kBitmap, 108},    // alpha blend
    {116, Handling::kBitmap, 108},    // transparent blit
    {118, Handling::kGradient, 36},   // gradient fill
    {120, Handling::kIgnored, 8},     // text justification
};

const RecordRow *RowOf(uint32_t type)
{
    for (const RecordRow &row : kRecordRows) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

uint32_t LittleEndianAt(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void HandleRecord(EmfImportState &state, const EmfRecord &record)
{
    const RecordRow *row = RowOf(record.type);
    if (!row) {
        state.note("Unimplemented code", "_HandleRecord");
        return;
    }
    if (record.size < row->fixedSize) {
        state.note("Record too short", "_HandleRecord");
        return;
    }
    switch (row->handling) {
    case Handling::kIgnored: break;
    case Handling::kState: HandleStateRecord(state, record); break;
    case Handling::kObject: HandleObjectRecord(state, record); break;
    case Handling::kPath: HandlePathRecord(state, record); break;
    case Handling::kGradient: HandleGradientRecord(state, record); break;
    case Handling::kText: HandleTextRecord(state, record); break;
    case Handling::kBitmap: HandleBitmapRecord(state, record); break;
    }
}

// A path in the temporary folder that this conversion has claimed: the file
// is made there at once, so that no other conversion takes the same name.
QString ClaimPdfPath()
{
    const QDir folder(QDir::tempPath());
    const QString name = UniqueName(QStringLiteral("emf-import"), QStringLiteral("pdf"), [&folder](const QString &candidate) {
        QFile file(folder.filePath(candidate));
        return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    });
    return folder.filePath(name);
}

} // namespace

void EmfImportState::note(const char *message, const char *procedure)
{
    if (!measuring() || !noted.emplace(message, procedure).second)
        return;
    LogAssert(message, procedure, "bwEmfOpen.cpp", 0);
}

bool ImportEmf(const uint8_t *bytes, uint64_t length, PdfTarget &target, QString *error)
{
    if (!bytes || ImageFormatFromBuffer(bytes, length) != kImageFormatEMF) {
        const QString refusal = QStringLiteral("This does not appear to be an EMF image.");
        target.error = refusal;
        if (error)
            *error = refusal;
        return false;
    }
    EmfImportState state(target);
    state.handleCount = uint32_t(bytes[kHandleCountOffset]) | uint32_t(bytes[kHandleCountOffset + 1]) << 8;
    state.initialFont = EmfInitialFont();
    state.drawState.font = state.initialFont;
    try {
        uint64_t offset = 0;
        while (length - offset >= 8) {
            const EmfRecord record{bytes + offset, LittleEndianAt(bytes + offset), LittleEndianAt(bytes + offset + 4)};
            if (record.size < 8 || record.size > length - offset)
                break;
            if (record.type == kEmrEof) {
                if (record.has(8, 4) && record.u32(8) != 0)
                    state.note("Unimplemented code", "_HandleRecord");
                break;
            }
            HandleRecord(state, record);
            offset += record.size;
        }
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("ImportEmf failed"));
    }
    return true;
}

std::unique_ptr<BWImage> CreateImageFromEmf(const uint8_t *bytes, uint64_t length, EmfConversion *report)
{
    EmfConversion local;
    EmfConversion &out = report ? *report : local;
    out = EmfConversion();
    const auto refuse = [&out](const QString &why) {
        out.failure = why;
        LogString(QStringLiteral("Can't convert the EMF picture: %1").arg(why));
        if (!out.pdfPath.isEmpty())
            QFile::remove(out.pdfPath);
        return nullptr;
    };
    if (length > uint64_t(kMaxEmfBytes))
        return refuse(QStringLiteral("The picture is too large"));
    PdfTarget target;
    QString error;
    if (!ImportEmf(bytes, length, target, &error))
        return refuse(error);
    const QRectF bounds = target.measuredBounds;
    out.bounds = bounds;
    if (!(bounds.width() > 0 && bounds.height() > 0))
        return refuse(QStringLiteral("The picture draws nothing"));
    // The page is an image of the library: no larger than the largest it makes.
    if (bounds.width() > kMaxImageSide || bounds.height() > kMaxImageSide)
        return refuse(QStringLiteral("The picture's drawing of %1 x %2 units is larger than a page")
                          .arg(bounds.width())
                          .arg(bounds.height()));
    out.pdfPath = ClaimPdfPath();
    {
        PdfPagePainter page(out.pdfPath, bounds);
        if (!page.painter())
            return refuse(page.failure());
        target.context = page.painter();
        ImportEmf(bytes, length, target, &error);
        target.context = nullptr;
        page.finish();
    }
    if (!target.error.isEmpty())
        return refuse(target.error);
    QString loadError;
    std::unique_ptr<BWImage> image = BWImage::initWithContentsOfFile(out.pdfPath, &loadError);
    if (!image)
        return refuse(loadError);
    return image;
}

std::unique_ptr<BWImage> CreateImageFromEmf(const QByteArray &data, EmfConversion *report)
{
    return CreateImageFromEmf(reinterpret_cast<const uint8_t *>(data.constData()), uint64_t(data.size()), report);
}
