/*
 * Checks how character properties become a QFont and how a words-only underline is painted.
 * Characters builds properties that carry an index into the engine's font name list,
 * FontForProperties turns them into a font, and QFontInfo reports the face Qt really picked. The
 * list is shared engine state, so an index has meaning only until ResetEngineStateForTests runs.
 * The DejaVu and Nimbus families named here must be installed on the machine.
 */
#include "EngineTest.h"
#include "LayoutDocuments.h"

#include "bwFonts.h"
#include "host/engineState.h"
#include "layout/fonts.h"
#include "layout/lineSegment.h"
#include "properties/fontNames.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <thread>

using FontsTest = EngineTest;

namespace {

// Looking up the index puts a new name into the engine's list, so building properties can change
// shared state. Sizes are in quarter points: a quarto of 48 gives 12 pt.
CharProperties Characters(const QString &font, int16_t quarto, bool bold = false, bool italic = false)
{
    CharProperties properties{};
    properties.fontIndex = static_cast<uint16_t>(IndexOfFont(font));
    properties.quarto = quarto;
    properties.bold = bold;
    properties.italic = italic;
    properties.textKolor = kBlackKolor;
    return properties;
}

} // namespace

TEST_F(FontsTest, StyleWordsAreFoundAndStripped)
{
    struct Case
    {
        const char *name;
        bool bold;
        const char *boldStripped;
        bool italic;
        const char *italicStripped;
    };
    const Case cases[] = {
        {"Family-Bold Oblique", true, "Family-Oblique", true, "Family-Bold"},
        {"Family Bold", true, "Family", false, ""},
        {"Family-BoldItalic", true, "Family-Italic", true, "Family-Bold"},
        {"Family Semibold", true, "Family Semi", false, ""},
        {"BoldFamily", true, "BoldFamily", false, ""},
        {"Italic Sans", false, "", true, "Italic Sans"},
        {"Family Black Condensed", true, "Family Condensed", false, ""},
        {"Plain", false, "", false, ""},
    };
    // One string serves both calls and is compared only where the style was found. Each call
    // strips its own style word: "Family-Bold Oblique" loses "Bold" in the first and "Oblique" in
    // the second, while a name that begins with the style word stays whole.
    for (const Case &c : cases) {
        QString stripped;
        EXPECT_EQ(FontNameImpliesBold(QString::fromLatin1(c.name), &stripped), c.bold) << c.name;
        if (c.bold)
            EXPECT_EQ(stripped, QString::fromLatin1(c.boldStripped)) << c.name;
        EXPECT_EQ(FontNameImpliesItalic(QString::fromLatin1(c.name), &stripped), c.italic) << c.name;
        if (c.italic)
            EXPECT_EQ(stripped, QString::fromLatin1(c.italicStripped)) << c.name;
    }
}

TEST_F(FontsTest, DocumentNamesMapToInstalledFaces)
{
    const QFont helvetica = FontForProperties(Characters(QStringLiteral("Helvetica"), 48));
    EXPECT_TRUE(QFontInfo(helvetica).family().startsWith(QStringLiteral("Nimbus Sans"))) << "the URW face stands in";
    EXPECT_DOUBLE_EQ(helvetica.pointSizeF(), 12.0);
    const QFont timesBold = FontForProperties(Characters(QStringLiteral("Times-Roman"), 40, true));
    EXPECT_TRUE(QFontInfo(timesBold).family().startsWith(QStringLiteral("Nimbus Roman")));
    EXPECT_TRUE(QFontInfo(timesBold).bold());
    const QFont italic = FontForProperties(Characters(QStringLiteral("DejaVu Sans"), 48, false, true));
    EXPECT_TRUE(QFontInfo(italic).italic());
    // A name that is not installed gets the user's font; the document keeps the name.
    const QFont missing = FontForProperties(Characters(QStringLiteral("No Such Font"), 48));
    EXPECT_EQ(missing.family(), UserFont(12).family());
    EXPECT_TRUE(FontNamesSnapshot()->contains(QStringLiteral("No Such Font")));
    // An empty name means Helvetica, added once.
    const int32_t helveticaIndex = IndexOfFont(QStringLiteral("Helvetica"));
    EXPECT_EQ(IndexOfFont(QString()), helveticaIndex);
    EXPECT_EQ(FontNamesSnapshot()->count(QStringLiteral("Helvetica")), 1);
}

// Tests start the engine afresh, and a font index then names another family:
// the fonts kept by index must not outlive the list they came from.
TEST_F(FontsTest, AFontListStartedAfreshGetsItsOwnFonts)
{
    const CharProperties sans = Characters(QStringLiteral("DejaVu Sans"), 48);
    ASSERT_TRUE(QFontInfo(FontForProperties(sans)).family().startsWith(QStringLiteral("DejaVu Sans")));
    ResetEngineStateForTests();
    const CharProperties roman = Characters(QStringLiteral("Nimbus Roman"), 48);
    // The two names must share one index, or the test proves nothing: only then could a font kept
    // from before the reset come back for the new name.
    ASSERT_EQ(roman.fontIndex, sans.fontIndex);
    EXPECT_TRUE(QFontInfo(FontForProperties(roman)).family().startsWith(QStringLiteral("Nimbus Roman")));
}

TEST_F(FontsTest, AWordsOnlyUnderlineSkipsPunctuationAndSpaces)
{
    LumaretDocPtr document = LayoutDocument(u"ab, cd\n");
    FormatLineState state;
    InitFormatLine(document.get(), nullptr, &state, kFormatKeepRuns);
    state.pane = nullptr;
    LineRun run;
    run.kind = kRunSegment;
    BeginLineSegment(&run);
    const CharProperties properties = Characters(QStringLiteral("DejaVu Sans"), 96);
    // The six units get positions 100 to 106, the same span as the DocRange passed to
    // DrawWordUnderline below, so units and positions match one to one.
    AddRunToLineSegment(&run, u"ab, cd", 6, 100, 106, properties);
    ASSERT_TRUE(EndLineSegment(1000, &run, 100));
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawWordUnderline(&painter, 0, 20, 2, DocRange{document.get(), 100, 106}, run, kBlackKolor);
    }
    // Count the strokes along the underline's row.
    int strokes = 0;
    bool inStroke = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool dark = qGray(image.pixel(x, 21)) < 128;
        // Adds one only where a dark pixel follows a light one, so a stroke counts once however
        // wide it is. A line drawn on under the comma and the space would join the two words'
        // strokes into one.
        strokes += dark && !inStroke;
        inStroke = dark;
    }
    EXPECT_EQ(strokes, 2);
}

// A layout on a background operation that meets a font name no document has
// used yet measures in that font.
TEST_F(FontsTest, ABackgroundLayoutMeasuresInAFontNewToTheEngine)
{
    QString family;
    // The name is first looked up inside the thread, so its list entry is made there. The join has
    // to come before family is read on the test thread.
    std::thread worker([&] { family = QFontInfo(FontForProperties(Characters(QStringLiteral("DejaVu Serif"), 48))).family(); });
    worker.join();
    EXPECT_TRUE(family.startsWith(QStringLiteral("DejaVu Serif"))) << family.toStdString();
}
