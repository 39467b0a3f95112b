#include "bwTextDrawing.h"

#include "TextDrawingFixture.h"

#include <QPainter>
#include <QSet>

TEST_F(TextDrawing, LineAdvancesByItsMeasuredWidthPlusKerning)
{
    const QFont font = Sans(12);
    const QString text = QStringLiteral("Hello there");
    const double width = SizeOfTextInFont(text, font).width();
    EXPECT_GT(width, 50);
    EXPECT_EQ(SizeOfTextInFont(QString(), font).width(), 0);
    QImage image = White(200, 40);
    QPainter painter(&image);
    EXPECT_NEAR(DrawTextWithCT(painter, text, font, Kolor(0x64000000u), false, false, false, 10, 20, 0), 10 + width, 0.01);
    // Each character gets the kern after it.
    const double kerned = DrawTextWithCT(painter, text, font, Kolor(0x64000000u), false, false, false, 10, 20, 2);
    EXPECT_NEAR(kerned, 10 + width + 2 * text.size(), 0.5);
    painter.end();
    const QRect ink = InkBox(image);
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.bottom(), 23);  // down to the baseline, and "H" has no descender
}

TEST_F(TextDrawing, UnderlineOutlineAndShadow)
{
    const QFont font = Sans(40);
    const auto draw = [&font](bool underline, bool outline, bool shadow) {
        QImage image = White(200, 80);
        QPainter painter(&image);
        DrawTextWithCT(painter, QStringLiteral("O"), font, Kolor(0x64000000u), underline, outline, shadow, 10, 50, 0);
        return image;
    };
    const QImage plain = draw(false, false, false);
    // Underlined: a dark row under the letter, wider than it.
    const QRect underlined = InkBox(draw(true, false, false));
    EXPECT_GT(underlined.width(), InkBox(plain).width());
    EXPECT_GE(underlined.bottom(), InkBox(plain).bottom());
    // Outlined: the stroke of the letter is thinner than its filled stroke.
    const QRect box = InkBox(plain);
    const int middle = box.center().y();
    int filled = 0;
    int stroked = 0;
    const QImage outlined = draw(false, true, false);
    for (int x = box.left(); x <= box.right(); ++x) {
        filled += qGray(plain.pixel(x, middle)) < 128;
        stroked += qGray(outlined.pixel(x, middle)) < 128;
    }
    EXPECT_GT(stroked, 0);
    EXPECT_LT(stroked, filled);
    // Shadowed: a soft grey copy 4 points down and to the right, of several levels.
    const QImage shadowed = draw(false, false, true);
    QSet<int> greys;
    for (int y = box.bottom() + 1; y < box.bottom() + 6; ++y) {
        for (int x = box.left(); x < box.right() + 6; ++x)
            greys.insert(qGray(shadowed.pixel(x, y)));
    }
    EXPECT_GT(greys.size(), 3);
    EXPECT_GT(*std::min_element(greys.begin(), greys.end()), 128);  // never as dark as the text
    EXPECT_EQ(InkBox(shadowed), box);
    EXPECT_EQ(InkBox(shadowed, 250).bottom(), box.bottom() + 4 + 1);  // the blur spreads a pixel
}

TEST_F(TextDrawing, CenteredStringSitsInTheMiddle)
{
    const QFont font = Sans(12);
    QImage image = White(200, 60);
    {
        QPainter painter(&image);
        DrawCenteredString(painter, QStringLiteral("Mid"), QRectF(0, 0, 200, 60), font, QColor(Qt::black), false);
    }
    const QRect ink = InkBox(image);
    EXPECT_NEAR(ink.center().x(), 100, 2);
    EXPECT_NEAR(ink.center().y(), 30, 4);
    // Too long for one line: cut at its end, inside the rectangle.
    QImage narrow = White(200, 60);
    {
        QPainter painter(&narrow);
        DrawCenteredString(painter, QStringLiteral("A text much too long for the box"), QRectF(50, 0, 60, 60), font,
                           QColor(Qt::black), false);
    }
    const QRect cut = InkBox(narrow);
    EXPECT_GE(cut.left(), 50);
    EXPECT_LE(cut.right(), 110);
}
