/*
 * Checks when a video note gets its movie, where the movie is kept and how it is dropped, without
 * decoding any video. A fake maker registers itself as the movie maker and records each request,
 * so the tests can tell a cached movie from a newly made one. The note takes its movie through the
 * maker and keeps it in the cache of its file reference, which is why the tests reach into that
 * reference to inspect or empty the cache. The fake movie in turn counts player releases and still
 * requests.
 */
#include "BWImage.h"
#include "Model/NBFileRef.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNoteMovie.h"
#include "SectionFixture.h"
#include "TestFiles.h"

#include <QImage>
#include <QTemporaryDir>

#include <vector>

namespace test_NBNoteMovieTests {

const QString kSection = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-00000000007A");
const QString kPage = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000007A1");
const QString kNote = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-0000000007B1");

class FakeMovie : public NBNoteMovie
{
public:
    void releasePlayer() override { ++released; }
    bool isPlaying() const override { return playing; }
    std::shared_ptr<BWImage> stillImage(bool fromStart) override
    {
        stills.push_back(fromStart);
        return picture;
    }

    int released = 0;
    bool playing = false;
    std::vector<bool> stills;
    std::shared_ptr<BWImage> picture;
};

// Hands out its one movie, or none, and records what it was asked.
class FakeMaker : public NBMovieMaker
{
public:
    // Registration lasts as long as the object, so a test gets a maker by declaring one. The
    // destructor clears the slot, or the next test would call through a dangling pointer.
    FakeMaker() { SetMovieMaker(this); }
    ~FakeMaker() override { SetMovieMaker(nullptr); }
    std::shared_ptr<NBNoteMovie> movieForNote(const QString &path, const QString &noteGuid) override
    {
        // Recorded before the outcome is decided, so a failed attempt shows up in the list too.
        asked.append(path + u' ' + noteGuid);
        return fails ? nullptr : movie;
    }

    std::shared_ptr<FakeMovie> movie = std::make_shared<FakeMovie>();
    bool fails = false;
    QStringList asked;
};

// A video note on a page whose file is an outside file in a temporary folder.
class NoteMovieTest : public SectionTest
{
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        file = folder.filePath(QStringLiteral("clip.mov"));
        // The file has to exist, because a missing file is a case of its own below. Its content
        // does not matter, since the fake maker never opens it.
        ASSERT_TRUE(WriteTestFile(file, "not decoded by the model"));
        page = addSection(kSection, QStringLiteral("S"))->createPage(kPage, QStringLiteral("P"), true);
        note = std::dynamic_pointer_cast<NBVideoNote>(page->createNote(kNote, kNoteTypeVideo));
        ASSERT_TRUE(note);
        fileRef = NBFileRef::fileRefWithPath(file, *notebook, QString(), QString());
        ASSERT_TRUE(fileRef);
        note->setFileRef(fileRef);
    }

    // Declared first and so destroyed last: the folder is removed only after the note and its file
    // reference are gone.
    QTemporaryDir folder;
    QString file;
    std::shared_ptr<NBPage> page;
    std::shared_ptr<NBVideoNote> note;
    std::shared_ptr<NBFileRef> fileRef;
};

TEST_F(NoteMovieTest, MovieIsMadeOnceAndCachedInTheFileReference)
{
    FakeMaker maker;
    // Asking for a loaded movie must not make one, so the maker's list is still empty on the next
    // line.
    EXPECT_FALSE(note->movieIfLoaded());
    EXPECT_TRUE(maker.asked.isEmpty());
    EXPECT_EQ(note->movie(), maker.movie);
    EXPECT_EQ(note->movie(), maker.movie);
    EXPECT_EQ(note->movieIfLoaded(), maker.movie);
    // Two calls of movie() led to a single request; the second was answered from the cache.
    EXPECT_EQ(maker.asked, QStringList{file + u' ' + kNote});
    EXPECT_EQ(std::get<std::shared_ptr<NBNoteMovie>>(fileRef->cachedData()), maker.movie);
}

TEST_F(NoteMovieTest, DataIsLoadedOnlyWhenAMovieCanBeMade)
{
    struct Case {
        const char *name;
        bool recording;
        bool fileThere;
        bool maker;
        bool makerFails;
        bool loaded;
        bool asked;
    };
    const Case cases[] = {
        {"made", false, true, true, false, true, true},
        // The file is still being written: no movie is made of it yet.
        {"recording", true, true, true, false, true, false},
        {"file missing", false, false, true, false, false, false},
        {"file not loadable", false, true, true, true, false, true},
        {"no media stack", false, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Several rows share this path, yet expect nothing cached after the first row has cached a
        // movie. That movie must therefore not carry over to the reference set here.
        const QString path = c.fileThere ? file : folder.filePath(QStringLiteral("gone.mov"));
        fileRef = NBFileRef::fileRefWithPath(path, *notebook, QString(), QString());
        ASSERT_TRUE(fileRef);
        note->setFileRef(fileRef);
        note->setRecording(c.recording);
        // Built in place, because a maker registers its own address. It goes at the end of each
        // round, which leaves the "no media stack" row without any maker.
        std::optional<FakeMaker> maker;
        if (c.maker)
            maker.emplace().fails = c.makerFails;
        EXPECT_EQ(note->ensureDataLoaded(), c.loaded);
        EXPECT_EQ(maker && !maker->asked.isEmpty(), c.asked);
        const bool cached = !std::holds_alternative<std::monostate>(fileRef->cachedData());
        // A recording counts as loaded although nothing is cached for it: true && !true gives
        // false.
        EXPECT_EQ(cached, c.loaded && !c.recording);
    }
}

TEST_F(NoteMovieTest, PosterIsTheFirstStill)
{
    FakeMaker maker;
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    maker.movie->picture = BWImage::initWithCGImage(red, QSizeF(4, 3));
    EXPECT_EQ(note->posterImage(), maker.movie->picture);
    // One still was requested, with fromStart set.
    EXPECT_EQ(maker.movie->stills, std::vector<bool>{true});
    maker.fails = true;
    // With the movie still cached the failing maker would not be asked, and the poster would still
    // be found.
    fileRef->setCachedData(std::monostate());
    EXPECT_FALSE(note->posterImage());
}

// A dropped movie gives up its player first; a purge keeps a movie that
// plays, and drops one that does not.
TEST_F(NoteMovieTest, DroppingTheCacheReleasesThePlayer)
{
    FakeMaker maker;
    ASSERT_TRUE(note->movie());
    fileRef->releaseCache();
    EXPECT_EQ(maker.movie->released, 1);
    EXPECT_FALSE(note->movieIfLoaded());

    // The maker hands out the same fake again, so its release count goes on from 1.
    ASSERT_TRUE(note->movie());
    maker.movie->playing = true;
    fileRef->purge(fileRef->cacheLastUsed(), true);
    EXPECT_EQ(note->movieIfLoaded(), maker.movie);
    EXPECT_EQ(maker.movie->released, 1);
    maker.movie->playing = false;
    // The arguments are the same as in the purge before; what has changed is that the movie no
    // longer plays.
    fileRef->purge(fileRef->cacheLastUsed(), true);
    EXPECT_FALSE(note->movieIfLoaded());
    EXPECT_EQ(maker.movie->released, 2);
}

} // namespace test_NBNoteMovieTests
