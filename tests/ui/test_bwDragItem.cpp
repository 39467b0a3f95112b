#include "BWImage.h"
#include "bwDragItem.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(CreateDragItem, CarriesItsWriterAndFrameAndMakesItsIconWhenAsked)
{
    QWidget window;
    window.resize(300, 200);
    auto *view = new QWidget(&window);
    view->setGeometry(10, 20, 200, 150);
    const QRectF frame(5, 5, 40, 30);
    const struct {
        double scale;
        QSize icon;
    } cases[] = {{1.0, QSize(40, 30)}, {0.5, QSize(80, 60)}, {2.0, QSize(40, 30)}};
    for (const auto &c : cases) {
        std::unique_ptr<BWDragItem> item;
        auto writer = std::make_unique<QMimeData>();
        writer->setText(QStringLiteral("dragged"));
        const QMimeData *carried = writer.get();
        {
            QImage pixels(2, 2, QImage::Format_ARGB32);
            pixels.fill(qRgb(255, 0, 0));
            // The item keeps what it needs of the image, which goes before the icon is asked for.
            const std::unique_ptr<BWImage> image = BWImage::initWithCGImage(pixels, QSizeF());
            item = CreateDragItem(view, std::move(writer), *image, frame, c.scale);
        }
        ASSERT_TRUE(item) << c.scale;
        EXPECT_EQ(item->writer(), carried) << c.scale;
        EXPECT_EQ(item->draggingFrame(), frame) << c.scale;
        const QPixmap &icon = item->iconComponent();
        EXPECT_EQ(icon.size(), c.icon) << c.scale;
        const QImage shown = icon.toImage();
        EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0)) << c.scale;
        EXPECT_EQ(shown.pixel(c.icon.width() - 1, c.icon.height() - 1), qRgb(255, 0, 0)) << c.scale;
        EXPECT_EQ(&item->iconComponent(), &icon) << "made once";
        EXPECT_EQ(item->takeWriter().get(), carried);
        EXPECT_EQ(item->writer(), nullptr);
    }
}
