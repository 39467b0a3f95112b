/*
 * Tests the shared cache of text properties and the way it passes the selection's colour to the
 * colour panel. The cache tests tell a kept answer from a new fetch by whether two dictionaries
 * share their data, since their contents may well be equal. Reading another document, closing any
 * document, or a request from the engine's host must each empty the cache. The panel tests add a
 * listener that would recolour the text, so a signal that slips out shows up both in a counter and
 * in the document.
 */
#include "FormatPanelFixture.h"

#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "LogCapture.h"
#include "Model/NBEngineHost.h"
#include "NoticeRecorder.h"
#include "NotificationCenter.h"
#include "bwKolor.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"

#include <QColorDialog>

namespace test_NBPropertyCacheTests {

using PropertyCacheTest = FormatPanelTest;

// A read answered from the cache shares the kept dictionary; a fetch from the
// document makes a new one.
bool SameFetch(const std::optional<QVariantMap> &first, const std::optional<QVariantMap> &second)
{
    return first && second && first->isSharedWith(*second);
}

// A null pane stands for the document's current pane, so naming that pane gives the same kept
// dictionary. After a release the contents are equal but the data is no longer shared.
TEST_F(PropertyCacheTest, PanelsOfOneSelectionShareOneFetchUntilReleased)
{
    const std::optional<QVariantMap> first = cache().paragraphProperties(documentA.get(), nullptr);
    ASSERT_TRUE(first);
    const Pane *pane = CurrentPane(documentA->lumaretDoc());
    EXPECT_TRUE(SameFetch(first, cache().paragraphProperties(documentA.get(), nullptr)));
    EXPECT_TRUE(SameFetch(first, cache().paragraphProperties(documentA.get(), const_cast<Pane *>(pane))));

    cache().releaseProperties();
    const std::optional<QVariantMap> afterRelease = cache().paragraphProperties(documentA.get(), nullptr);
    EXPECT_FALSE(SameFetch(first, afterRelease));
    EXPECT_EQ(*first, *afterRelease);
}

TEST_F(PropertyCacheTest, AReadForAnotherDocumentMakesTheFirstFetchAgain)
{
    const std::optional<QVariantMap> paragraphA = cache().paragraphProperties(documentA.get(), nullptr);
    // Asks for another kind of property as well as another document, and still displaces A's
    // paragraph entry: the cache serves one document at a time. The ASSERT below makes sure that B
    // was really read.
    const std::optional<QVariantMap> charactersB = cache().characterProperties(documentB.get(), nullptr);
    ASSERT_TRUE(charactersB);
    EXPECT_FALSE(SameFetch(paragraphA, cache().paragraphProperties(documentA.get(), nullptr)));
}

TEST_F(PropertyCacheTest, AnyClosingDocumentEmptiesTheCache)
{
    const std::optional<QVariantMap> characters = cache().characterProperties(documentA.get(), nullptr);
    // The closing document is B while the kept properties belong to A, so the cache is emptied
    // whichever document the notice names.
    platform::Center().postNotification(kDocClosingNotification, static_cast<LBDocument *>(documentB.get()));
    EXPECT_FALSE(SameFetch(characters, cache().characterProperties(documentA.get(), nullptr)));
}

// Dragging a table column's border, among others, makes the engine ask the
// application's host to let the cached properties go.
TEST_F(PropertyCacheTest, TheEngineHostEmptiesTheCache)
{
    const std::optional<QVariantMap> characters = cache().characterProperties(documentA.get(), nullptr);
    NBEngineHost engineHost;
    engineHost.ReleaseCachedProperties();
    EXPECT_FALSE(SameFetch(characters, cache().characterProperties(documentA.get(), nullptr)));
}

TEST_F(PropertyCacheTest, NothingToReadAnswersNone)
{
    // A missing document gives no answer even when a valid pane is passed with it.
    EXPECT_FALSE(cache().characterProperties(nullptr, nullptr));
    EXPECT_FALSE(cache().paragraphProperties(nullptr, CurrentPane(documentA->lumaretDoc())));
    // An empty text holds no picture, table or list.
    EXPECT_FALSE(cache().pictureProperties(documentA.get(), nullptr));
    EXPECT_FALSE(cache().tableProperties(documentA.get(), nullptr));
    EXPECT_FALSE(cache().listProperties(documentA.get(), nullptr));
}

// The shared colour panel, with a stand-in for the text-note view that would
// apply its changes to the text, over a document that takes changes (a
// note's document without its note is locked).
class PanelPushTest : public PropertyCacheTest
{
protected:
    void SetUp() override
    {
        PropertyCacheTest::SetUp();
        document = LBDocument::create();
        ASSERT_TRUE(document);
        panel = SharedColorPanel();
        panel->setOption(QColorDialog::ShowAlphaChannel);
        panel->setCurrentColor(QColor(1, 2, 3));
        panel->show();
        // Connected only after the starting colour is set, so the setup isn't counted. If an
        // update let the signal through, the text would turn blue and echoes would rise.
        echo = QObject::connect(panel, &QColorDialog::currentColorChanged, [this](const QColor &) {
            ++echoes;
            Pane *pane = CurrentPane(document->lumaretDoc());
            document->applyCharacterFormat(pane, QStringLiteral("color"), Kolor(0, 0, 255, 100).value());
        });
    }
    void TearDown() override
    {
        // The listener captures this test and the panel is shared, so the connection goes first.
        // The cache is emptied before the document it may have read is destroyed.
        QObject::disconnect(echo);
        panel->hide();
        cache().releaseProperties();
        document.reset();
        PropertyCacheTest::TearDown();
    }

    std::unique_ptr<LBDocument> document;
    QColorDialog *panel = nullptr;
    QMetaObject::Connection echo;
    int echoes = 0;
};

TEST_F(PanelPushTest, TheSelectionsColourReachesThePanelWithoutEcho)
{
    Pane *pane = CurrentPane(document->lumaretDoc());
    document->applyCharacterFormat(pane, QStringLiteral("color"), Kolor(200, 40, 10, 100).value());
    // Lets go of anything read before the colour was applied, so the update has to fetch the new
    // one.
    cache().releaseProperties();
    const QVariantMap before = *document->characterProperties(pane, true);
    NoticeRecorder notices(QString::fromLatin1(kBlockColorChangeNotification));

    cache().updatePanelsForDocument(document.get());

    EXPECT_EQ(panel->currentColor(), QColor(200, 40, 10));
    EXPECT_EQ(echoes, 0);
    // The panel is kept silent only during the update. Signals left blocked would also silence the
    // user's next choice of colour.
    EXPECT_FALSE(panel->signalsBlocked());
    EXPECT_EQ(*document->characterProperties(pane, true), before);
    EXPECT_FALSE(document->blockChanges());
    // The notices come as a pair around the update, block true and then false. The count is
    // asserted first because the lines below index into the list.
    ASSERT_EQ(notices.notices.size(), 2);
    EXPECT_EQ(notices.notices[0].object, static_cast<LBDocument *>(document.get()));
    EXPECT_EQ(notices.notices[0].userInfo.value(QStringLiteral("block")), true);
    EXPECT_EQ(notices.notices[1].userInfo.value(QStringLiteral("block")), false);
}

TEST_F(PanelPushTest, AnObserverThatUnblocksTheDocumentIsReported)
{
    LogCapture log;
    // Listens to any sender and lifts the document's block as soon as the first notice arrives,
    // while the update still relies on it. The update notices this at its end and logs the
    // assertion.
    platform::Center().addObserver(this, QString::fromLatin1(kBlockColorChangeNotification), nullptr,
                                   [this](const platform::Notification &) { document->setBlockChanges(false); });
    cache().updatePanelsForDocument(document.get());
    // Removed before the expectations, as the observer captures this test and must not outlive it.
    platform::Center().removeObserver(this);
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("Changes unblocked")));
    EXPECT_FALSE(document->blockChanges());
}

TEST_F(PanelPushTest, NoDocumentOrAHiddenPanelChangesNothing)
{
    NoticeRecorder notices(QString::fromLatin1(kBlockColorChangeNotification));
    // The panel is still visible here, so only the missing document can stop the update. After
    // hide() the document is there and only the hidden panel can stop it.
    cache().updatePanelsForDocument(nullptr);
    panel->hide();
    cache().updatePanelsForDocument(document.get());
    EXPECT_EQ(panel->currentColor(), QColor(1, 2, 3));
    EXPECT_TRUE(notices.notices.isEmpty());
}

} // namespace test_NBPropertyCacheTests
