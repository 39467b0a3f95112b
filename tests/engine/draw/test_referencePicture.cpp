/*
 * Builds one document holding many kinds of line content and checks how its body is painted, once
 * as pixels and once as words. ReferenceDocument makes the document, and PaintBody formats and
 * draws it line by line on whatever painter it is given. The first test paints into an image and
 * compares it with a stored PNG; the second paints into a PDF and compares the words pdftotext
 * reads from it. An edit to the sample text therefore affects the offsets, the stored picture and
 * the word list together.
 */
#include "EngineTest.h"
#include "Screenshots.h"
#include "LayoutDocuments.h"
#include "ListDocuments.h"

#include "BWArrayCP.h"
#include "draw/displayLine.h"
#include "draw/divider.h"
#include "knots/knotEdit.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "panes/display.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using ReferencePictureTest = EngineTest;

namespace {

// Used both to break the lines and as the width of the drawn rectangle, so the two must stay
// equal.
constexpr float kColumn = 300.0f;
const QString kReference = QStringLiteral(QUILO_FIXTURES_DIR "/draw/reference-lines.png");

// Plain, bold, italic and underlined text, a check box, a divider, a boxed
// paragraph, a selection, a bulleted list and a picture, with marks shown:
// every line of the body painted from the top.
LumaretDocPtr ReferenceDocument()
{
    // The offsets below count from zero in this string: "under" ends at 22, its newline is 23 and
    // \4 is 24. Inserting a character shifts every later offset, in the list and in the edits that
    // follow.
    const std::u16string body =
        u"Plain bold italic under\n\4 Buy milk\n\1\nThe end of it.\n*Apples\nPears\n*P and a picture\n";
    LumaretDocPtr document = LayoutDocument(body,
                                            {{24, kKnotCheckbox, kKinkSingle},
                                             {35, kKnotDivider, kKinkSingle},
                                             {52, kKnotList, kKinkStart},
                                             {66, kKnotList, kKinkEnd},
                                             {67, kKnotPicture, kKinkSingle}},
                                            QStringLiteral("DejaVu Sans"));
    LumaretDoc *doc = document.get();
    // A small picture: a blue square with a yellow diagonal band.
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(QColor(40, 80, 200));
    for (int i = 0; i < 24; ++i)
        picture.setPixelColor(i, i, QColor(250, 220, 40));
    PictureEntry entry{};
    entry.image = new LumaretImage(picture, {}, QStringLiteral("png"));
    doc->pictureInfos->addEntry(&entry);
    // The entry just added is the last one, hence count() - 1.
    SetKinkData(doc, 67, static_cast<uint32_t>(doc->pictureInfos->count() - 1), 0);
    // Each edit switches off the property set by the one before it, which leaves bold on 6-10,
    // italic on 11-17 and underline on 18-22.
    EditCharacters(doc, kBodyStart + 6, [](CharProperties &p) { p.bold = 1; });
    EditCharacters(doc, kBodyStart + 11, [](CharProperties &p) { p.bold = 0, p.italic = 1; });
    EditCharacters(doc, kBodyStart + 18, [](CharProperties &p) { p.italic = 0, p.underline = 1; });
    EditCharacters(doc, kBodyStart + 23, [](CharProperties &p) { p.underline = 0; });
    EditParagraph(doc, kBodyStart + 37, [](ParaProperties &p) {
        p.borderInfo = {kBorderBox, 0, Emu(1), 0, Emu(2), kBlackKolor, kNoKolor, Kolor(0x64E0F0FFu)};
    });
    SetPropsOnKink(doc, doc->knots->indexOfCp(kBodyStart + 52), doc->normalListPropIndex);
    // Covers "Apples\nPears\n", from just after the list's start at 52 up to its end at 66.
    SetParagraphLevel(doc, kBodyStart + 53, kBodyStart + 66, 0);
    EditParagraph(doc, kBodyStart + 67, [](ParaProperties &p) { p.borderInfo = {}; });
    auto *divider = static_cast<KinkEntry *>(doc->knots->entryAtIndex(doc->knots->indexOfCp(kBodyStart + 35)));
    divider->value = kDividerDiamond;
    Pane *pane = CurrentPane(doc);
    pane->displayOptions.showMarks = 1;
    pane->selectState.on = 1;
    pane->selectState.frameIndex = kTextSelection;
    // Selects "end", offsets 41 to 43; the limit is exclusive.
    pane->selectState.firstCp = kBodyStart + 41;
    pane->selectState.limitCp = kBodyStart + 44;
    return document;
}

void PaintBody(LumaretDoc *document, QPainter &painter, bool printing)
{
    FormatLineState state;
    InitFormatLine(document, CurrentPane(document), &state, kFormatKeepRuns | kFormatDraft);
    double y = 6;
    for (int32_t cp = kBodyStart; cp < document->userLength;) {
        FormatLine(cp, Emu(kColumn), &state);
        // Set after FormatLine and before drawing, so the caller's choice holds whatever
        // formatting did to the state.
        state.printing = printing;
        DrawFormattedLine(&painter, state, kNoKolor, nullptr, 0, QRectF(10, y, kColumn, state.height), QRectF());
        y += state.height;
        // A line that does not advance would repeat for ever; it is drawn once and the loop ends.
        if (state.limitCp <= cp)
            break;
        cp = state.limitCp;
    }
    _ReleaseLineRuns(&state);
}

}  // namespace

// QUILO_UPDATE_REFERENCE_IMAGES=1 makes the reference anew.
TEST_F(ReferencePictureTest, LinesMatchTheReference)
{
    LumaretDocPtr document = ReferenceDocument();
    // The 300 wide column starts at x = 10, which leaves 10 on the right as well. Whatever falls
    // below 150 is clipped.
    QImage image(320, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved and compared.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        PaintBody(document.get(), painter, false);
    }
    QTemporaryDir output;
    const QString actual = output.filePath(QStringLiteral("reference-lines.png"));
    image.save(actual);
    if (qEnvironmentVariableIntValue("QUILO_UPDATE_REFERENCE_IMAGES") == 1) {
        // QImage::save creates no directories. After the update the test goes on and compares the
        // image with the file just written.
        QDir().mkpath(QFileInfo(kReference).path());
        ASSERT_TRUE(image.save(kReference));
    }
    // A missing file gives a null image, which stays null through the conversion and is caught by
    // the next assertion.
    const QImage reference = QImage(kReference).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << kReference.toStdString();
    ASSERT_EQ(image.size(), reference.size());
    // The directory is kept only on a mismatch, so that the path in the failure message still
    // exists.
    output.setAutoRemove(DifferingShare(image, reference) <= 0.005);
    EXPECT_LE(DifferingShare(image, reference), 0.005) << "see " << actual.toStdString();
}

TEST_F(ReferencePictureTest, PdfHoldsTheSameWords)
{
    LumaretDocPtr document = ReferenceDocument();
    QTemporaryDir output;
    const QString pdf = output.filePath(QStringLiteral("lines.pdf"));
    {
        QPdfWriter writer(pdf);
        // At 72 dots per inch one painter unit is one point, so the column is 300 points wide.
        writer.setResolution(72);
        QPainter painter(&writer);
        PaintBody(document.get(), painter, true);
    }
    QProcess pdftotext;
    pdftotext.start(QStringLiteral(QUILO_PDFTOTEXT), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished());
    // The marks are drawn too: a dot in each space and a pilcrow at each paragraph end.
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Without this the dots and pilcrows would stick to the words, as in "Plain·bold".
    text.replace(QChar(0x00B7), u' ').replace(QChar(0x00B6), u' ');
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString bullet(QChar(0x2022));
    EXPECT_EQ(words, (QStringList{"Plain", "bold", "italic", "under", "Buy", "milk", "The", "end", "of", "it.", bullet,
                                  "Apples", bullet, "Pears", "and", "a", "picture"}));
}
