#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "ProgramUnderXFixture.h"
#include "TestFiles.h"

#include <QColor>

// Text files given to the program on its command line, under Xvfb: each
// becomes a page of the scratchpad named after the file, with a title note
// and a note of the file's text, and both are there after a quit and a
// start. Control characters in a file's name and text become spaces, which
// the notebook can store.

namespace NBAppControllerFileOpenUnderXTests {

// The scratchpad's file, which keeps the name that sets it apart from the
// older version's.
QString ScratchpadPath(const QString &notebookFolder)
{
    return notebookFolder + QStringLiteral("/Scratchpad3.HFquilo3");
}

TEST_F(WholeRoadUnderXTest, PagesMadeFromFilesKeepTheirTitlesAndTextsAfterAQuit)
{
    struct File {
        QString name;
        QByteArray bytes;
        QString pageName;
        QString text;
    };
    const File files[] = {
        {QStringLiteral("Bell") + QChar(7) + QStringLiteral("ring.txt"), QByteArray("a\0b\x01" "c\x1f" "d\tend", 11),
         QStringLiteral("Bell ring"), QStringLiteral("a b c d\tend")},
        {QStringLiteral("Hello from a file.txt"), "Hello from a file\nsecond line\n", QStringLiteral("Hello from a file"),
         QStringLiteral("Hello from a file\nsecond line")},
    };
    QStringList paths;
    for (const File &file : files) {
        paths.append(folders.home.filePath(file.name));
        ASSERT_TRUE(WriteTestFile(paths.last(), file.bytes));
    }

    // The first file given ends in front.
    ASSERT_NO_FATAL_FAILURE(start(paths));
    QString scratchpad = waitForWindow(QStringLiteral("^Scratchpad — Bell"));
    ASSERT_FALSE(scratchpad.isEmpty()) << "no page was made for the files";
    // A first run also shows the help notebook, over the scratchpad: the
    // page is looked at once that has come.
    ASSERT_FALSE(waitForWindow(QStringLiteral("^Help")).isEmpty()) << "the help notebook was not shown";
    focus(scratchpad);
    // The page's corner, left of its title, stays empty: the note goes below
    // the title.
    const QImage page = screenshot(scratchpad);
    const QRect corner(kPageOrigin, QSize(35, 40));
    int marked = 0;
    for (int y = corner.top(); y <= corner.bottom(); ++y)
        for (int x = corner.left(); x <= corner.right(); ++x)
            marked += QColor(page.pixel(x, y)).lightness() < 160 ? 1 : 0;
    EXPECT_EQ(marked, 0) << "the note lies over the page's title";
    key(QStringLiteral("ctrl+q"));
    ASSERT_TRUE(ended()) << "quitting with the key";

    // Started again, the scratchpad shows the page as it was left.
    ASSERT_NO_FATAL_FAILURE(start());
    scratchpad = waitForWindow(QStringLiteral("^Scratchpad"));
    ASSERT_FALSE(scratchpad.isEmpty());
    EXPECT_EQ(windowTitle(scratchpad), QStringLiteral("Scratchpad — Bell ring"));
    ASSERT_TRUE(terminate());

    // The model reads each page with its title note and the file's text.
    TextEngine engine;
    ASSERT_TRUE(engine.started);
    const std::shared_ptr<NBNotebook> notebook =
        manager.openNotebook(ScratchpadPath(notebookFolder), kNotebookTypeScratchpad, false);
    ASSERT_TRUE(notebook) << log.records().join(u'\n').toStdString();
    ASSERT_FALSE(notebook->children().empty());
    const auto section = std::dynamic_pointer_cast<NBSection>(notebook->children().front());
    ASSERT_TRUE(section);
    for (const File &file : files) {
        SCOPED_TRACE(file.pageName.toStdString());
        std::shared_ptr<NBPage> made;
        for (const std::shared_ptr<NBPage> &candidate : section->pages())
            if (candidate->name() == file.pageName)
                made = candidate;
        ASSERT_TRUE(made) << "no page of that name";
        EXPECT_TRUE(made->titleNote()) << "the page lost its title note";
        EXPECT_EQ(TextsOn(*made), QStringList{file.text});
    }
    manager.closeNotebook(notebook.get(), false);
}

} // namespace NBAppControllerFileOpenUnderXTests
