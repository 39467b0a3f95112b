#include "CompoundFixture.h"
#include "ContainerFixture.h"
#include "PluginFilesTest.h"
#include "TestPdf.h"

#include "BWXmlDecoder.h"
#include "QuiloImporter.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The index filter's reading of notebook files, on containers and compound
// files made byte by byte: what reaches the index, and what damaged files do.

namespace QuiloImporterTests {

const QString kMarker = QStringLiteral("::[*=|=.=|=*]::");

QByteArray RtfOf(const QString &text)
{
    return "{\\rtf1\\ansi " + text.toLatin1() + "}";
}

QByteArray PdfWithText(const QString &text)
{
    return MinimalPdf({{QStringLiteral("0 0 300 200"), QString(), 0, "BT /F1 12 Tf 20 100 Td (" + text.toLatin1() + ") Tj ET"}});
}

QByteArray SectionXml(int version, const QByteArray &inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<section version=\"" + QByteArray::number(version) +
           "\" id=\"S\">" + inside + "</section>";
}

QByteArray ElementXml(const QByteArray &element)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + element;
}

QByteArray LumxWithRuns(const QList<QByteArray> &runs)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lumx><props><run>not text</run></props><text>";
    for (const QByteArray &run : runs)
        text += "<para><run>" + run + "</run></para>";
    return text + "</text><after><run>not text either</run></after></lumx>";
}

QByteArray Guid(int number)
{
    return QStringLiteral("0A1B2C3D-0000-4000-8000-%1").arg(number, 12, 10, QLatin1Char('0')).toLatin1();
}

class ImporterTest : public PluginFilesTest
{
protected:
    std::optional<NotebookMetadata> read(const QString &name, const QByteArray &bytes)
    {
        return GetMetadataForFile(write(name, bytes));
    }
};

// A marked span goes from a marker through the next; a marker with none
// after it stays, wherever it is.
TEST(ImporterMarkedSpans, RemovesFromEachMarkerThroughTheNext)
{
    const struct {
        QString text;
        QString kept;
    } cases[] = {
        {QStringLiteral("a") + kMarker + QStringLiteral("b") + kMarker + QStringLiteral("c"), QStringLiteral("ac")},
        {QStringLiteral("a") + kMarker + QStringLiteral("b"), QStringLiteral("a") + kMarker + QStringLiteral("b")},
        {QStringLiteral("a b") + kMarker, QStringLiteral("a b") + kMarker},
        {kMarker + QStringLiteral("x") + kMarker + QStringLiteral("y") + kMarker + QStringLiteral("z") + kMarker + QStringLiteral("!"), QStringLiteral("y!")},
        {QStringLiteral("a") + kMarker + kMarker + QStringLiteral("c") + kMarker, QStringLiteral("ac") + kMarker},
        {QStringLiteral("no markers"), QStringLiteral("no markers")},
    };
    for (const auto &example : cases)
        EXPECT_EQ(RemoveMarkedSpans(example.text), example.kept) << qPrintable(example.text);
}

// RTF data is read by the engine's reader: its text, marked spans removed,
// joins behind a space; data the reader refuses adds nothing.
TEST(ImporterRichText, RtfTextJoinsWithoutItsMarkedSpans)
{
    ImporterContext context;
    // The engine ends the text with its paragraph's end.
    _ExtractRtf(RtfOf(QStringLiteral("a") + kMarker + QStringLiteral("b") + kMarker + QStringLiteral("c")), context);
    EXPECT_EQ(context.text, QStringLiteral(" ac\n"));
    _ExtractRtf(RtfOf(QStringLiteral("one ") + kMarker + QStringLiteral(" left")), context);
    EXPECT_EQ(context.text, QStringLiteral(" ac\n one ") + kMarker + QStringLiteral(" left\n"));
    _ExtractRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\\f0 plain\\par}", context);
    EXPECT_TRUE(context.text.contains(QStringLiteral(" plain"))) << qPrintable(context.text);
    EXPECT_FALSE(context.text.contains(QStringLiteral("Times"))) << qPrintable(context.text);

    ImporterContext pdf;
    _ExtractPdf(PdfWithText(QStringLiteral("greengage")), pdf);
    EXPECT_TRUE(pdf.text.startsWith(u' ')) << qPrintable(pdf.text);
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("greengage"))) << qPrintable(pdf.text);
    _ExtractPdf("%PDF-1.4 no document here", pdf);
    _ExtractPdf(QByteArray(), pdf);
    EXPECT_EQ(pdf.text.count(u' '), 1);
}

// Authors are kept once each, told apart by case, in the order first met.
TEST(ImporterElements, AuthorsAreDistinctByExactName)
{
    ImporterContext context;
    context.version3 = true;
    for (const QByteArray &xml :
         {SectionXml(5, "<name>Orchards</name><modifiedBy>Ann</modifiedBy><pages><child>P</child></pages>"),
          ElementXml("<page id=\"P\"><title>Pruning</title><modifiedBy>ann</modifiedBy><zidir/></page>"),
          ElementXml("<page id=\"Q\"><title>Grafting</title><modifiedBy>Ann</modifiedBy></page>")}) {
        const std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(xml);
        ASSERT_TRUE(decoder && decoder->getNextTag());
        if (decoder->xmlTag() == QLatin1String("section"))
            _ExtractSection(*decoder, context);
        else
            _ExtractPage(*decoder, context);
    }
    EXPECT_EQ(context.authors, QStringList({QStringLiteral("Ann"), QStringLiteral("ann")}));
    EXPECT_EQ(context.text, QStringLiteral(" Orchards Pruning Grafting"));
}

// Every section version the program has written is read, the current one
// included; others, and a section that has none, are not. A password ends
// what is read of a section.
TEST(ImporterElements, SectionsOfTheVersionsTheProgramWritesAreRead)
{
    const struct {
        QByteArray xml;
        QString text;
    } cases[] = {
        {SectionXml(1, "<name>One</name>"), QStringLiteral(" One")},
        {SectionXml(4, "<name>Four</name>"), QStringLiteral(" Four")},
        {SectionXml(kNewestSectionVersion, "<name>Five</name>"), QStringLiteral(" Five")},
        {SectionXml(kNewestSectionVersion + 1, "<name>Six</name>"), QString()},
        {SectionXml(0, "<name>None</name>"), QString()},
        {ElementXml("<section><name>Unversioned</name></section>"), QString()},
        {SectionXml(5, "<name>Open</name><password>hash</password><modifiedBy>Hidden</modifiedBy>"),
         QStringLiteral(" Open")},
    };
    for (const auto &example : cases) {
        ImporterContext context;
        context.version3 = true;
        const std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(example.xml);
        ASSERT_TRUE(decoder && decoder->getNextTag());
        _ExtractSection(*decoder, context);
        EXPECT_EQ(context.text, example.text) << example.xml.constData();
        EXPECT_TRUE(context.authors.isEmpty());
    }
}

// A version-3 notebook: its sections, pages, note names, text and RTF and
// PDF data reach the index; enciphered text and other elements don't.
TEST_F(ImporterTest, Version3NotebookGivesItsWordsAndAuthors)
{
    const fixture::Container container = fixture::Build({
        {"NTBK", "XML ", fixture::kNotebookGuid, ElementXml("<notebook><name>Notebookname</name></notebook>")},
        {"SECT", "XML ", Guid(1), SectionXml(5, "<name>Orchards</name><modifiedBy>Ann</modifiedBy>")},
        {"PAGE", "XML ", Guid(2), ElementXml("<page><title>Pruning</title><modifiedBy>Bob</modifiedBy></page>")},
        {"NOTE", "XML ", Guid(3), ElementXml("<note><type>link</type><displayAs>Linkname</displayAs></note>")},
        {"DATA", "LUMX", Guid(4), LumxWithRuns({"zephyrine", "second"})},
        {"DATA", "RTF ", Guid(5), RtfOf(QStringLiteral("quinceblossom"))},
        {"DATA", "PDF ", Guid(6), PdfWithText(QStringLiteral("mulberrywood"))},
        {"CRYP", "LUMX", Guid(7), LumxWithRuns({"xylocarpous"})},
        {"DATA", "HTML", Guid(8), "<html><body>htmlword</body></html>"},
        {"PRVW", "JPEG", Guid(9), "\xFF\xD8 previewword"},
    });
    const std::optional<NotebookMetadata> metadata = read(QStringLiteral("Orchard.HFquilo3"), container.bytes);
    ASSERT_TRUE(metadata);
    for (const char *word : {"Orchards", "Pruning", "Linkname", "zephyrine", "second", "quinceblossom", "mulberrywood"})
        EXPECT_TRUE(metadata->textContent.contains(QLatin1String(word))) << word;
    for (const char *word : {"Notebookname", "xylocarpous", "htmlword", "previewword", "not text"})
        EXPECT_FALSE(metadata->textContent.contains(QLatin1String(word))) << word;
    EXPECT_EQ(metadata->authors, QStringList({QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_EQ(metadata->creator, QStringLiteral("Wenlow Quilo"));
}

// A notebook without text still names its creator, and nothing else.
TEST_F(ImporterTest, NotebookWithoutTextGivesOnlyTheCreator)
{
    const fixture::Container container = fixture::Build({
        {"NTBK", "XML ", fixture::kNotebookGuid, ElementXml("<notebook><name>Empty</name></notebook>")},
        {"PRVW", "JPEG", Guid(1), "\xFF\xD8"},
        {"FREE", "", Guid(2), QByteArray(64, '\0')},
    });
    const std::optional<NotebookMetadata> metadata = read(QStringLiteral("Empty.HFquilo3"), container.bytes);
    ASSERT_TRUE(metadata);
    EXPECT_TRUE(metadata->textContent.isEmpty());
    EXPECT_TRUE(metadata->authors.isEmpty());
    EXPECT_EQ(metadata->creator, QStringLiteral("Wenlow Quilo"));
}

// The extension decides the reader, in any case; others are not read.
TEST_F(ImporterTest, ExtensionChoosesTheReaderInAnyCase)
{
    const fixture::Container container = fixture::Build({{"SECT", "XML ", Guid(1), SectionXml(5, "<name>Orchards</name>")},
                                                         {"FREE", "", Guid(2), QByteArray(64, '\0')},
                                                         {"FREE", "", Guid(3), QByteArray(64, '\0')}});
    for (const char *name : {"a.HFquilo3", "b.hfquilo3", "c.HFQUILO3"}) {
        const std::optional<NotebookMetadata> metadata = read(QLatin1String(name), container.bytes);
        ASSERT_TRUE(metadata) << name;
        EXPECT_EQ(metadata->textContent, QStringLiteral(" Orchards")) << name;
    }
    QString why;
    EXPECT_FALSE(GetMetadataForFile(write(QStringLiteral("d.HFquilo"), container.bytes), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(GetMetadataForFile(write(QStringLiteral("e.HFquilo3.zip"), container.bytes)));
}

// An element that reaches past the recorded length is skipped, and the
// walk goes on with the next; so is one whose data is not XML.
TEST_F(ImporterTest, ElementsPastTheRecordedLengthAreSkipped)
{
    fixture::Container container = fixture::Build({
        {"DATA", "LUMX", Guid(1), LumxWithRuns({"beyond"})},
        {"SECT", "XML ", Guid(2), "\x01\x02 not xml"},
        {"DATA", "LUMX", Guid(3), LumxWithRuns({"inside"})},
    });
    container.setEntryInteger(0, 12, container.logicalSize, 8);
    const std::optional<NotebookMetadata> metadata = read(QStringLiteral("Past.HFquilo3"), container.bytes);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->textContent, QStringLiteral(" inside"));
}

// Damaged containers: cut at every 64-byte step, bytes flipped at random,
// random bytes. Each either is refused with a reason or read in part; none
// reads outside the file (the sanitizers watch).
TEST_F(ImporterTest, DamagedContainersAreRefusedOrReadInPart)
{
    const fixture::Container container = fixture::Build({
        {"SECT", "XML ", Guid(1), SectionXml(5, "<name>Orchards</name><modifiedBy>Ann</modifiedBy>")},
        {"DATA", "LUMX", Guid(2), LumxWithRuns({"zephyrine"})},
        {"DATA", "RTF ", Guid(3), RtfOf(QStringLiteral("quinceblossom"))},
    });
    for (qsizetype length = 0; length < container.bytes.size(); length += 64) {
        QString why;
        EXPECT_FALSE(GetMetadataForFile(write(QStringLiteral("cut.HFquilo3"), container.bytes.left(length)), &why))
            << length;
        EXPECT_FALSE(why.isEmpty()) << length;
    }
    QRandomGenerator random(137);
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = container.bytes;
        for (int flip = 0; flip < 4; ++flip)
            damaged[random.bounded(damaged.size())] = char(random.bounded(256));
        QString why;
        const std::optional<NotebookMetadata> metadata =
            GetMetadataForFile(write(QStringLiteral("flipped.HFquilo3"), damaged), &why);
        EXPECT_TRUE(metadata || !why.isEmpty()) << round;
        QByteArray noise(int(random.bounded(2000)), '\0');
        for (char &byte : noise)
            byte = char(random.bounded(256));
        EXPECT_FALSE(read(QStringLiteral("noise.HFquilo3"), noise));
        EXPECT_FALSE(read(QStringLiteral("noise.HFquilo2"), noise));
    }
}

// A version-2 notebook: the sections in files named by their GUIDs, with
// their pages and zidir inside, and the note data in "Media".
class Version2Test : public ImporterTest
{
protected:
    static QByteArray Version2Section(const QByteArray &name)
    {
        return SectionXml(3, "<name>" + name + "</name><modifiedBy>Ann</modifiedBy><pages>"
                                "<page><title>Pruning</title><modifiedBy>ann</modifiedBy><zidir>"
                                "<note><type>text</type><displayAs>Textnote</displayAs>"
                                "<data file=\"n1.rtf\"/></note>"
                                "<note><type>pdf</type><data file=\"n2.pdf\"/></note>"
                                "<note><type>text</type><data><rtf>{\\rtf1 inlineword}</rtf></data></note>"
                                "<note><type>image</type><data file=\"n3.rtf\"/></note>"
                                "</zidir></page>"
                                "<page><title>Harvest</title></page></pages>");
    }
};

TEST_F(Version2Test, SectionsPagesZidirAndMediaAreRead)
{
    const compound::Item root{"",
                              std::nullopt,
                              {{"Media",
                                std::nullopt,
                                {{"n1.rtf", RtfOf(QStringLiteral("rtfmedia"))},
                                 {"n2.pdf", PdfWithText(QStringLiteral("pdfmedia"))},
                                 {"n3.rtf", RtfOf(QStringLiteral("imagedata"))},
                                 {"unnamed.rtf", RtfOf(QStringLiteral("unlisted"))}}},
                               {Guid(1) + ".zidir_section", Version2Section("Orchards")},
                               // A 35-character name is no section GUID.
                               {Guid(2).left(35) + ".zidir_section", Version2Section("Shortname")},
                               {"QuickLook", std::nullopt}}};

    const std::optional<NotebookMetadata> metadata = read(QStringLiteral("Old.HFQUILO2"), compound::Build(root).bytes);
    ASSERT_TRUE(metadata);
    for (const char *word : {"Orchards", "Pruning", "Harvest", "Textnote", "inlineword", "rtfmedia", "pdfmedia"})
        EXPECT_TRUE(metadata->textContent.contains(QLatin1String(word))) << word;
    for (const char *word : {"Shortname", "imagedata", "unlisted"})
        EXPECT_FALSE(metadata->textContent.contains(QLatin1String(word))) << word;
    EXPECT_EQ(metadata->authors, QStringList({QStringLiteral("Ann"), QStringLiteral("ann")}));
}

// What the importer itself does with a compound file the readers refuse or
// walk in part (the readers' own checks are tested with the readers): a
// refusal gives a reason, siblings chained in a circle end the walk, and a
// node without a readable name is passed over.
TEST_F(Version2Test, DamagedCompoundFilesAreRefusedOrWalkedSafely)
{
    const compound::Item root{
        "", std::nullopt, {{Guid(1) + ".zidir_section", Version2Section("Orchards")}, {"Media", std::nullopt}}};
    const compound::Layout good = compound::Build(root);
    ASSERT_TRUE(read(QStringLiteral("good.HFquilo2"), good.bytes));

    QString why;
    EXPECT_FALSE(GetMetadataForFile(write(QStringLiteral("cut.HFquilo2"), good.bytes.left(327)), &why));
    EXPECT_FALSE(why.isEmpty());

    // The folder "Media" (node 2) names the section (node 1) as its next sibling.
    compound::Layout circle = good;
    circle.setNodeField(2, 32, 1, 4);
    const std::optional<NotebookMetadata> circled = read(QStringLiteral("circle.HFquilo2"), circle.bytes);
    ASSERT_TRUE(circled);
    EXPECT_TRUE(circled->textContent.contains(QLatin1String("Orchards")));

    QByteArray notUtf8 = good.bytes;
    notUtf8[notUtf8.indexOf(Guid(1) + ".zidir_section")] = char(0xC3);
    const std::optional<NotebookMetadata> badName = read(QStringLiteral("utf8.HFquilo2"), notUtf8);
    ASSERT_TRUE(badName);
    EXPECT_FALSE(badName->textContent.contains(QLatin1String("Orchards")));
}

} // namespace QuiloImporterTests
