#include "SectionFixture.h"

#include <cmath>
#include <limits>

namespace NBPageFitTests {

namespace {

const QString kSection = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000F17A");
const QString kPage = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000F17A1");

class PageFitTest : public SectionTest
{
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        section = addSection(kSection, QStringLiteral("S"));
        page = section->createPage(kPage, QString(), true);
        page->setSize(QSizeF(1000, 1000));
    }
    std::shared_ptr<NBNote> addNote(const QRectF &frame)
    {
        std::shared_ptr<NBNote> note = page->createNote(QString(), kNoteTypeText);
        note->setFrame(frame);
        return note;
    }

    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
};

} // namespace

TEST(RationalizeFrame, RepairsWhatNoFrameCanBe)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QRectF frame;
        QRectF expected;
        bool changed;
    };
    const Case cases[] = {
        {{0, 0, 100, 50}, {0, 0, 100, 50}, false},
        {{-5, 10, -1, 300000}, {45, 10, 250000, 250000}, true},
        {{-0.0, 3, 249999.5, 0}, {-0.0, 3, 249999.5, 0}, false},
        {{nan, nan, nan, nan}, {45, 18, 250000, 250000}, true},
        {{inf, -inf, inf, 1}, {45, 18, 250000, 1}, true},
        {{7, -0.5, 10, -inf}, {7, 18, 10, 250000}, true},
    };
    for (const Case &c : cases) {
        QRectF frame = c.frame;
        EXPECT_EQ(RationalizeFrame(frame), c.changed) << c.frame.x() << " " << c.frame.y();
        EXPECT_EQ(frame, c.expected);
    }
}

// Each note counts at least 100 by 16 points; an empty page needs nothing.
TEST_F(PageFitTest, ZidirNeedTheirExtentAndAtLeastTheLeastNote)
{
    EXPECT_EQ(page->sizeOfZidir(), QSizeF(0, 0));
    addNote(QRectF(45, 18, 10, 10));
    EXPECT_EQ(page->sizeOfZidir(), QSizeF(145, 34));
    addNote(QRectF(300, 5, 200, 500));
    EXPECT_EQ(page->sizeOfZidir(), QSizeF(500, 505));
    addNote(QRectF(20, 20, std::nan(""), std::nan("")));
    EXPECT_EQ(page->sizeOfZidir(), QSizeF(500, 505));
    // Single precision: a side that a float cannot hold is rounded as one.
    addNote(QRectF(0.1, 0, 600.1, 10));
    EXPECT_EQ(page->sizeOfZidir().width(), double(float(0.1) + float(600.1)));
}

// Shrinking saves the page it resizes; an empty page takes the default size,
// and repaired frames are saved with their zidir before the page is sized.
TEST_F(PageFitTest, ShrinkingFitsThePageAndRepairsFrames)
{
    page->shrinkToFit(false, false);
    EXPECT_EQ(page->size(), kDefaultPageSize);
    EXPECT_TRUE(storage.saved.isEmpty());

    const std::shared_ptr<NBNote> small = addNote(QRectF(45, 18, 10, 10));
    page->shrinkToFit(false, false);
    EXPECT_EQ(page->size(), QSizeF(145, 34));

    const std::shared_ptr<NBNote> wide = addNote(QRectF(10, 40, 300000, 20));
    page->shrinkToFit(false, false);
    EXPECT_EQ(wide->frame(), QRectF(10, 40, 300000, 20));
    EXPECT_TRUE(storage.saved.isEmpty());

    // A view that takes the repaired frame keeps it from the note.
    QList<QRectF> viewFrames;
    page->shrinkToFit(false, true, [&viewFrames](NBNote &, const QRectF &frame) {
        viewFrames.append(frame);
        return true;
    });
    EXPECT_EQ(viewFrames, QList<QRectF>{QRectF(10, 40, 250000, 20)});
    EXPECT_EQ(storage.saved, QStringList{wide->guid()});

    page->shrinkToFit(false, true);
    EXPECT_EQ(wide->frame(), QRectF(10, 40, 250000, 20));
    EXPECT_EQ(page->size(), QSizeF(250010, 60));
    EXPECT_EQ(small->frame(), QRectF(45, 18, 10, 10));
}

} // namespace NBPageFitTests
