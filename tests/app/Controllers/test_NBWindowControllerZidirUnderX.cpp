#include "Model/NBImageNote.h"
#include "Model/NBLinkNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Model/NBFileRef.h"
#include "ProgramUnderXFixture.h"

#include "BWImage.h"
#include "EncodedImage.h"
#include "XClipboard.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTest>

// Zidir as a person handles them in the program on an X server: selected with
// clicks on their move strips, deleted and brought back, cut and pasted onto
// another page, dragged onto a page's tab, and made from what another program
// put on the clipboard (xclip). What the notebook file keeps is read with the model afterwards;
// screenshots of each step go to test-output.

namespace NBWindowControllerZidirUnderXTests {

class ZidirUnderXTest : public ProgramUnderXTest
{
protected:
    ZidirUnderXTest() : ProgramUnderXTest("QuiloZidirUnderXvfb") {}

    void SetUp() override
    {
        ProgramUnderXTest::SetUp();
        if (IsSkipped())
            return;
        xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        ASSERT_FALSE(xclip.isEmpty()) << "xclip comes with scripts/install-deps.sh";
    }

    // xclip owns the clipboard with the bytes under the type until another
    // program takes it.
    void putOnClipboard(const QByteArray &bytes, const QString &type) const
    {
        ASSERT_TRUE(WriteXClipboard(xclip, type, bytes, kWaitMilliseconds));
        QTest::qWait(300);
    }
    void shoot(const QString &window, const QString &name) const
    {
        QDir().mkpath(QStringLiteral(QUILO_TEST_OUTPUT_DIR));
        screenshot(window).save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/zidir_under_x_%1.png").arg(name));
    }
    // Clicks the move strip above a note typed at the point.
    void clickStrip(const QString &window, QPoint typedAt, const QString &modifier = QString()) const
    {
        const QPoint strip = windowGeometry(window).topLeft() + typedAt + QPoint(12, -kStripAbove);
        if (!modifier.isEmpty())
            xdo({QStringLiteral("keydown"), modifier});
        xdo({QStringLiteral("mousemove"), QString::number(strip.x()), QString::number(strip.y()), QStringLiteral("click"),
             QStringLiteral("1")});
        if (!modifier.isEmpty())
            xdo({QStringLiteral("keyup"), modifier});
        QTest::qWait(300);
    }

    // A text typed at a click has its top this much above the click; the
    // move strip lies above the top.
    static constexpr int kStripAbove = 19;
    QString xclip;
};

TEST_F(ZidirUnderXTest, DeletedZidirComeBackCutOnesPasteDraggedOnesLandAndOtherProgramsDataBecomeZidir)
{
    const QString path = notebookPath(QStringLiteral("Zidir"));
    ASSERT_NO_FATAL_FAILURE(start());
    const QString window = makeNotebook(path, QStringLiteral("Zidir"));
    ASSERT_FALSE(window.isEmpty()) << "no window of the new notebook";
    focus(window);
    // A second page, then back to the first.
    key(QStringLiteral("ctrl+shift+p"));
    key(QStringLiteral("ctrl+Prior"));

    const QRect frame = windowGeometry(window);
    const QPoint first(frame.width() / 2 - 150, kPageOrigin.y() + 210);
    const QPoint second(first.x() + 160, first.y() + 100);
    const QPoint empty(first.x(), first.y() + 300);
    click(window, first);
    type(QStringLiteral("alpha"));
    click(window, empty);
    click(window, second);
    type(QStringLiteral("beta"));
    click(window, empty);
    shoot(window, QStringLiteral("1_typed"));

    // A click on one, a Ctrl+click on the other, Delete; one undo brings both.
    clickStrip(window, first);
    clickStrip(window, second, QStringLiteral("ctrl"));
    key(QStringLiteral("Delete"));
    shoot(window, QStringLiteral("2_deleted"));
    key(QStringLiteral("ctrl+z"));
    shoot(window, QStringLiteral("3_undone"));

    // Both cut, pasted on the next page at a click.
    clickStrip(window, first);
    clickStrip(window, second, QStringLiteral("ctrl"));
    key(QStringLiteral("ctrl+x"));
    key(QStringLiteral("ctrl+Next"));
    const QPoint pasteAt(first.x() + 40, kPageOrigin.y() + 150);
    click(window, pasteAt);
    key(QStringLiteral("ctrl+v"));
    shoot(window, QStringLiteral("4_pasted"));

    // The pasted pair, still selected, held by alpha's move strip and dragged
    // onto the first page's tab (the navigator's second row below the
    // section's), is copied there and that page shows; then back to the next
    // page.
    const QPoint origin = windowGeometry(window).topLeft();
    const QPoint held = origin + pasteAt + QPoint(12, -8);
    // The navigator's rows start below the toolbar, as the page does.
    const QPoint tab = origin + QPoint(90, kPageOrigin.y() + 48);
    const auto at = [](QPoint point) {
        return QStringList{QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
    };
    xdo(at(held) + QStringList{"mousedown", "1", "sleep", "1.5"} + at(tab + QPoint(0, 20)) +
        QStringList{"sleep", "0.5"} + at(tab) + QStringList{"sleep", "0.5", "mouseup", "1"});
    QTest::qWait(500);
    shoot(window, QStringLiteral("5_dropped_on_tab"));
    key(QStringLiteral("ctrl+Next"));

    // Another program's picture, text and address, each pasted at a click.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QByteArray png = EncodedImage(picture);
    ASSERT_FALSE(png.isEmpty());
    // HTML pasted as plain text loses its bold.
    const struct {
        QByteArray bytes;
        const char *type;
        QPoint at;
        const char *keys;
    } pastes[] = {
        {png, "image/png", {first.x(), 480}, "ctrl+v"},
        {"First paragraph\nSecond paragraph", "UTF8_STRING", {first.x() + 200, 480}, "ctrl+v"},
        {"https://example.org/page", "UTF8_STRING", {first.x(), 620}, "ctrl+v"},
        {"<p><b>Bold</b> words</p>", "text/html", {first.x() + 200, 620}, "ctrl+shift+v"},
    };
    for (const auto &paste : pastes) {
        ASSERT_NO_FATAL_FAILURE(putOnClipboard(paste.bytes, QLatin1String(paste.type)));
        focus(window);
        click(window, paste.at);
        key(QLatin1String(paste.keys));
    }
    shoot(window, QStringLiteral("6_from_outside"));
    ASSERT_TRUE(quitFromMenu());

    TextEngine engine;
    ASSERT_TRUE(engine.started);
    const std::shared_ptr<NBNotebook> notebook = manager.openNotebook(path, kNotebookTypeUser, false);
    ASSERT_TRUE(notebook);
    const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
    ASSERT_TRUE(section);
    ASSERT_EQ(section->pages().size(), 2u);
    QStringList dropped = TextsOn(*section->pages()[0]);
    dropped.sort();
    EXPECT_EQ(dropped, QStringList({QStringLiteral("alpha"), QStringLiteral("beta")}));
    const std::shared_ptr<NBPage> next = section->pages()[1];
    QStringList texts = TextsOn(*next);
    texts.sort();
    EXPECT_EQ(texts, QStringList({QStringLiteral("Bold words"), QStringLiteral("First paragraph\nSecond paragraph"),
                                  QStringLiteral("alpha"), QStringLiteral("beta")}));
    std::shared_ptr<NBNote> alpha;
    std::shared_ptr<NBNote> beta;
    int images = 0;
    QStringList links;
    for (const std::shared_ptr<NBNote> &note : next->notes()) {
        if (auto *text = dynamic_cast<NBTextNote *>(note.get()); text && note->noteType() == kNoteTypeText) {
            const QString words = text->plainTextString().trimmed();
            if (words == QLatin1String("Bold words")) {
                EXPECT_TRUE(text->lumx().contains(QLatin1String("Bold words")));
                EXPECT_FALSE(text->lumx().contains(QLatin1String("<bold>")));
            }
            if (words == QLatin1String("alpha"))
                alpha = note;
            else if (words == QLatin1String("beta"))
                beta = note;
        } else if (note->noteType() == kNoteTypeImage) {
            const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(note->fileRef());
            EXPECT_TRUE(fileRef && fileRef->image() && fileRef->image()->size() == QSizeF(30, 20));
            ++images;
        } else if (auto *link = dynamic_cast<NBLinkNote *>(note.get())) {
            links.append(link->url());
        }
    }
    EXPECT_EQ(images, 1);
    EXPECT_EQ(links, QStringList({QStringLiteral("https://example.org/page")}));
    ASSERT_TRUE(alpha && beta);
    // The pasted pair keeps its arrangement.
    EXPECT_EQ(beta->frame().topLeft() - alpha->frame().topLeft(), QPointF(second - first));
    manager.closeNotebook(notebook.get(), false);
}

} // namespace NBWindowControllerZidirUnderXTests
