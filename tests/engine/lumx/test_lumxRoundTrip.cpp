#include "EngineTest.h"
#include "LumxDocuments.h"
#include "TestDocuments.h"

#include "document/document.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "BWArray.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class LumxRoundTripTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        EnsureLumxKeys();
    }
};

QByteArray BackgroundBytes(const LumaretDoc *document)
{
    if (document->docProps.pictureIndex == kNoIndex)
        return QByteArray();
    PictureEntry entry;
    document->pictureInfos->getEntry(&entry, document->docProps.pictureIndex);
    return ObjectImage(entry.image)->data();
}

bool IsWellFormed(const QString &path)
{
    QProcess lint;
    lint.start(QStringLiteral(QUILO_XMLLINT), {QStringLiteral("--noout"), path});
    return lint.waitForFinished(-1) && lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

constexpr uint32_t kDocuments = 2000;
constexpr uint32_t kPackageEvery = 40;

} // namespace

// Writer, reader and writer again agree, in the whole-document and the range
// forms, on thousands of generated documents.
TEST_F(LumxRoundTripTest, SingleXmlFormsComeBackWhole)
{
    for (uint32_t seed = 0; seed < kDocuments; ++seed) {
        SCOPED_TRACE(seed);
        LumaretDocPtr document = GeneratedDocument(seed);
        ASSERT_TRUE(DocumentIsConsistent(document.get()));
        QString error;
        const std::optional<QString> whole = ExtractV2Xml(document.get(), nullptr, &error);
        ASSERT_TRUE(whole);
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        ASSERT_TRUE(ImportLumx(read.get(), *whole, LumxOrigin::kStored, &error)) << error.toStdString();
        EXPECT_TRUE(DocumentIsConsistent(read.get()));
        EXPECT_EQ(DocumentDifference(document.get(), read.get()).toStdString(), "");
        EXPECT_EQ(BackgroundBytes(document.get()), BackgroundBytes(read.get()));
        const std::optional<QString> again = ExtractV2Xml(read.get(), nullptr, &error);
        ASSERT_TRUE(again);
        ASSERT_EQ(again->toStdString(), whole->toStdString());

        const std::optional<QString> range = LumxFromDoc(document.get(), &error);
        ASSERT_TRUE(range);
        LumaretDocPtr note = NewLumaretDoc(kDocClip);
        ASSERT_TRUE(ImportLumx(note.get(), *range, LumxOrigin::kStored, &error)) << error.toStdString();
        EXPECT_EQ(DocumentDifference(document.get(), note.get()).toStdString(), "");
        const std::optional<QString> rangeAgain = LumxFromDoc(note.get(), &error);
        ASSERT_TRUE(rangeAgain);
        ASSERT_EQ(rangeAgain->toStdString(), range->toStdString());
    }
}

// The package form keeps the same document, and its XML parts are well-formed
// for an independent parser.
TEST_F(LumxRoundTripTest, PackageFormComesBackWhole)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (uint32_t seed = 0; seed < kDocuments; seed += kPackageEvery) {
        SCOPED_TRACE(seed);
        LumaretDocPtr document = GeneratedDocument(seed);
        const QString path = folder.filePath(QStringLiteral("document %1.HFscrivo").arg(seed));
        QString error;
        ASSERT_TRUE(SaveToNativeFile(document.get(), path, &error)) << error.toStdString();
        EXPECT_TRUE(IsWellFormed(path + QStringLiteral("/structure.xml")));
        EXPECT_TRUE(IsWellFormed(path + QStringLiteral("/format.xml")));
        LumaretDocPtr read = NewLumaretDoc(kDocClip);
        ASSERT_TRUE(ReadNativeFile(read.get(), path, &error)) << error.toStdString();
        EXPECT_TRUE(DocumentIsConsistent(read.get()));
        EXPECT_EQ(DocumentDifference(document.get(), read.get()).toStdString(), "");
        EXPECT_EQ(BackgroundBytes(document.get()), BackgroundBytes(read.get()));
        const std::optional<QString> whole = ExtractV2Xml(document.get(), nullptr, &error);
        const std::optional<QString> fromPackage = ExtractV2Xml(read.get(), nullptr, &error);
        ASSERT_TRUE(whole && fromPackage);
        EXPECT_EQ(fromPackage->toStdString(), whole->toStdString());
    }
}

// Text that UTF-8 and XML cannot carry as it stands comes back the same from
// both forms: unpaired surrogates, and a pair where a run is full, which stays
// in one run so that a strict reader takes the file.
TEST_F(LumxRoundTripTest, SurrogatesComeBackFromBothForms)
{
    struct Case
    {
        const char *name;
        std::u16string body;
        bool wellFormed;  // unpaired surrogates are written as references no strict reader takes
    };
    std::u16string fullRun(999999, u'a');
    fullRun += u"\U0001F600b\n";
    const Case cases[] = {
        {"unpaired", u"lone \xD800 high, lone \xDC00 low, reversed \xDE00\xD83D, pair \U0001F600\n", false},
        {"a pair where a run is full", fullRun, true},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumaretDocPtr document = DocumentWithBody(c.body, {});
        const std::u16string text = DocumentText(document.get());
        QString error;
        const std::optional<QString> whole = ExtractV2Xml(document.get(), nullptr, &error);
        ASSERT_TRUE(whole);
        const QString xmlPath = folder.filePath(QStringLiteral("%1.HFscrivo2").arg(QLatin1String(c.name)));
        QFile xmlFile(xmlPath);
        ASSERT_TRUE(xmlFile.open(QIODevice::WriteOnly));
        xmlFile.write(whole->toUtf8());
        xmlFile.close();
        EXPECT_EQ(IsWellFormed(xmlPath), c.wellFormed);
        LumaretDocPtr fromXml = NewLumaretDoc(kDocClip);
        ASSERT_TRUE(ImportLumx(fromXml.get(), *whole, LumxOrigin::kStored, &error)) << error.toStdString();
        EXPECT_TRUE(DocumentText(fromXml.get()) == text);

        const QString packagePath = folder.filePath(QStringLiteral("%1.HFscrivo").arg(QLatin1String(c.name)));
        ASSERT_TRUE(SaveToNativeFile(document.get(), packagePath, &error)) << error.toStdString();
        LumaretDocPtr fromPackage = NewLumaretDoc(kDocClip);
        ASSERT_TRUE(ReadNativeFile(fromPackage.get(), packagePath, &error)) << error.toStdString();
        EXPECT_TRUE(DocumentText(fromPackage.get()) == text);
    }
}
