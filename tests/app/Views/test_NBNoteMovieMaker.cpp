#include "GeneratedMedia.h"
#include "Media/NBMovie.h"
#include "Model/NBFileRef.h"
#include "Model/NBMediaNote.h"
#include "OneOpenNotebook.h"
#include "SectionFixture.h"
#include "Views/NBNoteMovieMaker.h"

#include <QTest>

namespace test_NBNoteMovieMakerTests {

const QString kNote = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000008B1");

// A video note of bars.mov on a page of an open notebook, whose movie the
// application's maker makes.
class NoteMovieMakerTest : public SectionTest
{
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        if (!media.make(&skip))
            GTEST_SKIP() << skip;
        page = addSection(QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000008A"), QStringLiteral("S"))
                   ->createPage(QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000008A1"), QStringLiteral("P"), true);
        note = std::dynamic_pointer_cast<NBVideoNote>(page->createNote(kNote, kNoteTypeVideo));
        ASSERT_TRUE(note);
        fileRef = NBFileRef::fileRefWithPath(media.path("bars.mov"), *notebook, QString(), QString());
        note->setFileRef(fileRef);
        SetMovieMaker(&maker);
    }
    void TearDown() override
    {
        SetMovieMaker(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SectionTest::TearDown();
    }

    GeneratedMedia media;
    std::string skip;
    NBNoteMovieMaker maker;
    std::shared_ptr<NBPage> page;
    std::shared_ptr<NBVideoNote> note;
    std::shared_ptr<NBFileRef> fileRef;
};

// The note's movie knows its note, keeps the player of the note that
// playback follows, and leaves the cache when its player fails, on a later
// turn and only while the cache still holds it.
TEST_F(NoteMovieMakerTest, MovieOfANoteLeavesItsCacheWhenItFails)
{
    OneOpenNotebook open(*notebook);
    const auto movie = std::dynamic_pointer_cast<NBMovie>(note->movie());
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->noteGuid(), kNote);
    ASSERT_TRUE(QTest::qWaitFor([&] { return movie->ready(); }, 20000));

    movie->createPlayer();
    maker.playbackNoteGuid = [] { return kNote; };
    movie->releasePlayer();
    EXPECT_TRUE(movie->player());
    maker.playbackNoteGuid = nullptr;
    movie->releasePlayer();
    EXPECT_FALSE(movie->player());

    // Without a window nothing is shown: a failure is not retried.
    EXPECT_FALSE(movie->noteIsShown(*movie));
    movie->dropFromCache(*movie);
    EXPECT_EQ(note->movieIfLoaded(), movie);
    QCoreApplication::processEvents();
    EXPECT_FALSE(note->movieIfLoaded());

    // A movie made meanwhile stays.
    const auto newer = note->movie();
    ASSERT_TRUE(newer);
    movie->dropFromCache(*movie);
    QCoreApplication::processEvents();
    EXPECT_EQ(note->movieIfLoaded(), newer);
}

} // namespace test_NBNoteMovieMakerTests
