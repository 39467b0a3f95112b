#include "Views/NBTabBackgrounds.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A tab-like background: a rounded outline filled with a gradient whose left
// colour shows the backdrop through it, and stroked.
void PaintTab(QPainter &painter, const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2, rect.height() / 2);
    QLinearGradient gradient(rect.topRight(), rect.topLeft());
    gradient.setColorAt(0, QColor(200, 40, 40));
    gradient.setColorAt(1, QColor(40, 40, 200, 180));
    painter.fillPath(path, gradient);
    painter.strokePath(path, QPen(QColor(90, 90, 90), 1.5));
}

const NBTabBackgrounds::Look kLook{QSizeF(120, 21), 1, 2, 3, 1.5, false};

QImage Backdrop()
{
    QImage image(160, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 230, 200));
    return image;
}

// The largest difference of any channel of any pixel.
int LargestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

// Drawn through a kept image, the first time and from the image after, a
// background lands on the pixels that drawing it directly gives, at whole and
// fractional places and through a translated painter (blending twice may
// round a channel by a step or two; a misplaced image differs by far more).
// A scaling painter draws directly.
TEST(NBTabBackgrounds, KeptImagesLandOnTheDirectlyDrawnPixels)
{
    struct Case {
        const char *name;
        QPointF corner;
        QPointF translation;
        double scale;
        int tolerance;
    };
    const Case cases[] = {
        {"whole pixels", QPointF(10, 12), QPointF(0, 0), 1, 2},
        {"fractions of a pixel", QPointF(10.25, 12.5), QPointF(0, 0), 1, 2},
        {"translated", QPointF(3.5, 7), QPointF(4.25, 0.75), 1, 2},
        {"scaled", QPointF(2, 3), QPointF(0, 0), 1.25, 0},
    };
    NBTabBackgrounds backgrounds;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF rect(c.corner, kLook.size);
        const auto drawInto = [&](QImage &image, bool kept) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(c.translation);
            painter.scale(c.scale, c.scale);
            if (kept)
                backgrounds.draw(painter, rect, kLook, PaintTab);
            else
                PaintTab(painter, rect);
        };
        QImage direct = Backdrop();
        drawInto(direct, false);
        ASSERT_NE(direct, Backdrop());
        for (const char *pass : {"first", "from the image"}) {
            SCOPED_TRACE(pass);
            QImage kept = Backdrop();
            drawInto(kept, true);
            EXPECT_LE(LargestDifference(kept, direct), c.tolerance);
        }
    }
}

// Another look, or the same look at another place within a pixel, is drawn
// anew rather than taken from an image of something else.
TEST(NBTabBackgrounds, EachLookAndPlaceHasItsOwnImage)
{
    NBTabBackgrounds backgrounds;
    int paintings = 0;
    const auto paint = [&](QPainter &painter, const QRectF &rect) {
        ++paintings;
        PaintTab(painter, rect);
    };
    NBTabBackgrounds::Look other = kLook;
    other.to = 4;
    QImage image = Backdrop();
    QPainter painter(&image);
    const QRectF rect(QPointF(5, 5), kLook.size);
    backgrounds.draw(painter, rect, kLook, paint);
    backgrounds.draw(painter, rect.translated(7, 9), kLook, paint);
    EXPECT_EQ(paintings, 1);
    backgrounds.draw(painter, rect, other, paint);
    backgrounds.draw(painter, rect.translated(0.5, 0), kLook, paint);
    EXPECT_EQ(paintings, 3);
}
