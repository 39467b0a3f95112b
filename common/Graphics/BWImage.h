#pragma once

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class BWPDFPage;
class QMimeData;
class QPainter;
class QRectF;

// One form of an image's content: its pixels, or a PDF page that draws at any
// size. size is in points; a bitmap is taken at one pixel per point.
struct BWImageRep
{
    QImage bitmap;
    std::shared_ptr<const BWPDFPage> page;
    QSizeF size{0, 0};

    bool hasPixels() const { return !bitmap.isNull(); }
};

// The image that the system makes wherever an image is loaded or made: one or
// more representations and a size in points, cached once known. Images read
// from outside are checked before they are decoded (bwImageBitmaps.h): a
// damaged image, one over the size limits or a PDF that cannot be opened gives
// no image and, when asked for, the reason. A value: copies share pixels.
class BWImage
{
public:
    BWImage() = default;

    // An empty image of that size.
    static std::unique_ptr<BWImage> initWithSize(const QSizeF &size);
    // The image in a file: any format the image plug-ins read, or the first
    // page of a PDF (as in Illustrator files, extension "ai").
    static std::unique_ptr<BWImage> initWithContentsOfFile(const QString &path, QString *error = nullptr);
    static std::unique_ptr<BWImage> initWithContentsOfFile(const QString &path, const QSizeF &size,
                                                           QString *error = nullptr);
    // The image in encoded bytes, re-rendered at the size when one is given.
    static std::unique_ptr<BWImage> initWithData(const QByteArray &data, const QSizeF &size = QSizeF(),
                                                 QString *error = nullptr);
    // An image of pixels; a zero width or height of the size is the pixels'.
    static std::unique_ptr<BWImage> initWithCGImage(const QImage &pixels, QSizeF size);
    // The pasteboard's image (its encoded bytes when it has them, through the
    // same checks as files; a metafile as the PDF page it draws). On a screen of more than one device pixel per
    // point the image comes in at its size in points.
    static std::unique_ptr<BWImage> initWithPasteboard(const QMimeData &pasteboard);
    static std::unique_ptr<BWImage> initWithPasteboard(const QMimeData &pasteboard, double backingScaleFactor);
    // A copy made through encoded bytes (SaveImageCore, format 0 at quality
    // 1.0): JPEG for an opaque image, PNG for one with transparency; at the
    // size when one is given.
    static std::unique_ptr<BWImage> initWithImage(const BWImage &image, const QSizeF &size = QSizeF());

    // The cached size when known; else the representations' size
    // (ImageSizeFromReps) or else the first representation's size in points,
    // cached when not zero.
    QSizeF size() const;
    QSizeF sizeFromReps() const;
    QSizeF cachedSize() const { return m_cachedSize; }
    void setCachedSize(const QSizeF &size) { m_cachedSize = size; }

    // Sets the size and, unless the representations already have it, turns the
    // image into one bitmap of that size with the old content drawn into it. A
    // zero width or height changes nothing; so does a size over the limits,
    // apart from the cached size.
    void newImageWithRequestedSize(const QSizeF &size);

    const std::vector<BWImageRep> &representations() const { return m_reps; }
    void setRepresentations(std::vector<BWImageRep> reps) { m_reps = std::move(reps); }

    // Draws the image scaled into the rectangle (source over): a page as a
    // page, pixels from the representation that best fits the device.
    void drawInRect(QPainter &painter, const QRectF &rect) const;
    // Draws the whole image into the rectangle upright also where the painter
    // is flipped (its y axis turned upwards), source over, fully opaque and
    // without smoothing, whatever the painter's own settings.
    void drawInRectNormally(QPainter &painter, const QRectF &rect) const;
    // The pixels of the first representation, a page rendered at its size in
    // points on transparency: what the image's TIFF holds. Null without one.
    QImage bitmap() const;

    // A template image is drawn in the colours of the current appearance.
    bool isTemplate() const { return m_template; }
    void setTemplate(bool isTemplate) { m_template = isTemplate; }

    // The lower-case extensions of the files an image can be made from.
    static QStringList fileExtensions();
    // The application's image of that name (bwNamedImages.h), made once and
    // kept for the life of the process; null when there is none.
    static BWImage *imageNamed(const QString &name);

private:
    void drawReps(QPainter &painter, const QRectF &rect, bool smooth) const;

    std::vector<BWImageRep> m_reps;
    mutable QSizeF m_cachedSize{0, 0};  // filled on first use by size()
    bool m_template = false;
};

// Of an image's representations the one with the smallest width (the first on
// a tie): its size in pixels when it has pixels, else in points. Zero without
// representations.
QSizeF ImageSizeFromReps(const BWImage &image);
