#include "BWArray.h"
#include "CountedObject.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "clip/clipDocument.h"
#include "document/document.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "host/lumaret.h"
#include "host/pasteboard.h"
#include "knots/pictureRecords.h"

#include <stdexcept>
#include <utility>
#include <vector>

using ClipDocumentTest = EngineTest;
using StartedClipDocumentTest = StartedEngineTest;

TEST_F(ClipDocumentTest, ANewClipDocumentIsAnEmptyBodyWithAPane)
{
    DocRange body{};
    LumaretDocPtr clip = NewClipDocument(&body);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->docType, kDocClip);
    EXPECT_EQ(clip->clipContents, 0);
    EXPECT_EQ(clip->paneCount, 1u);
    EXPECT_EQ(body.lumaretDoc, clip.get());
    EXPECT_EQ(body.firstCp, KnotLimitCp(clip.get(), 0));
    EXPECT_EQ(body.limitCp, clip->userLength - 1);
    EXPECT_EQ(body.firstCp, body.limitCp);
}

TEST_F(StartedClipDocumentTest, ANewGlobalClipDocumentFreesThePreviousOne)
{
    const int liveBefore = CountedObject::live;
    DocRange body{};
    ASSERT_TRUE(NewGlobalClipDocument(&body));
    LumaretDoc *first = g_clipboardDoc;
    EXPECT_EQ(body.lumaretDoc, first);
    PictureEntry picture{};
    picture.image = new CountedObject;
    first->pictureInfos->addEntry(&picture);
    ASSERT_EQ(CountedObject::live, liveBefore + 1);

    ASSERT_TRUE(NewGlobalClipDocument(&body));
    EXPECT_NE(g_clipboardDoc, first);
    EXPECT_EQ(body.lumaretDoc, g_clipboardDoc);
    EXPECT_EQ(CountedObject::live, liveBefore);  // the previous document let go of its picture

    // Quitting frees the last one.
    QuitLumaret();
    EXPECT_EQ(g_clipboardDoc, nullptr);
}

namespace {

// Keeps what is put on it; throws when asked to.
class RecordingPasteboard : public LumaretPasteboard
{
public:
    void setString(const QString &string, const QString &type) override
    {
        if (fails)
            throw std::runtime_error("pasteboard gone");
        strings.emplace_back(type, string);
    }
    void declareTypes(const QStringList &, bool) override {}
    void setData(const QByteArray &data, const QString &type) override { setString(QString::fromUtf8(data), type); }
    void publish() override {}
    int32_t changeCount() const override { return 0; }
    const QMimeData *contents() override { return nullptr; }

    bool fails = false;
    std::vector<std::pair<QString, QString>> strings;  // type, string
};

} // namespace

TEST(Pasteboard, StringsGoToTheCopyPasteboardElseToTheGeneralOne)
{
    struct Case
    {
        const char *what;
        bool copyPasteboard;
        bool copyFails;
        size_t general;
        size_t copy;
        bool logged;
    };
    const Case cases[] = {
        {"the general pasteboard", false, false, 1, 0, false},
        {"the copy pasteboard when set", true, false, 0, 1, false},
        {"a failure is logged", true, true, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPasteboard general;
        RecordingPasteboard copy;
        copy.fails = c.copyFails;
        SetGeneralPasteboard(&general);
        g_copyPasteboard = c.copyPasteboard ? &copy : nullptr;
        LogCapture capture;
        StoreStringOnClipboardCore(QStringLiteral("<lumaret/>"), QStringLiteral("lumaret.v2xml"));

        EXPECT_EQ(general.strings.size(), c.general);
        EXPECT_EQ(copy.strings.size(), c.copy);
        for (const auto &stored : c.general ? general.strings : copy.strings) {
            EXPECT_EQ(stored.first, QStringLiteral("lumaret.v2xml"));
            EXPECT_EQ(stored.second, QStringLiteral("<lumaret/>"));
        }
        const QStringList records = capture.records();
        EXPECT_EQ(!records.filter(QStringLiteral("StoreStringOnClipboardCore failed")).isEmpty(), c.logged);
    }
}
