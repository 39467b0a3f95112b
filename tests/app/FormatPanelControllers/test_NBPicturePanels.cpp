/*
 * Checks the picture alignment, scaling and file panels against a note whose text ends with a
 * selected picture. Tests act on the panels' widgets and read the result with pictureProperty(),
 * which first empties the shared property cache. applyPicture() sets a starting value on the
 * document and then refreshes the open panel. For the file panel the picture's entry in the engine
 * is renamed directly, so that it points to a file reference made by the test.
 */
#include "TextPanelFixture.h"

#include "FormatPanelControllers/NBFormatPictureAlignVC.h"
#include "FormatPanelControllers/NBFormatPictureFileVC.h"
#include "FormatPanelControllers/NBFormatPictureScalingVC.h"
#include "FormatPanelControllers/NBLogSlider.h"
#include "FormatPanelControllers/NBModelPanelControls.h"
#include "FormatPanelControllers/NBSlider.h"
#include "Model/NBFileRef.h"
#include "bwMeasureControl.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "panes/paneRecords.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

namespace NBNoteTextViewActionsTests {

namespace {

constexpr uint32_t kAlignView = 28;
constexpr uint32_t kScalingView = 29;
constexpr uint32_t kFileView = 30;
// Scales and opacities are stored in this unit, so 250% is 250 * 12700 = 3175000.
constexpr measure kPercentage = 12700;

} // namespace

// A note with a line of text and a picture 40 by 20 points after it, the
// picture selected.
class PicturePanelTest : public TextPanelTest
{
protected:
    // The inserted picture is kept apart from later edits in the undo history, and
    // selectionMoved() comes last so that panels find the picture selected.
    std::shared_ptr<NBTextNote> pictureNote(double top = 160, double width = 300)
    {
        const auto note = focusedNote(QStringLiteral("A picture:"), {40, top, width, 0});
        insertPicture(note);
        notebook->undoManager()->suppressCoalescing();
        selectionMoved(note);
        return note;
    }
    // With no picture properties to read, or with a key that isn't stored, the result is an
    // invalid QVariant. A check with isValid() alone can't tell the two apart.
    QVariant pictureProperty(const std::shared_ptr<NBNote> &note, const QString &key)
    {
        NBPropertyCache::sharedInstance().releaseProperties();
        return documentOf(note).pictureProperties(editorOf(note).pane()).value_or(QVariantMap()).value(key);
    }
    void applyPicture(const std::shared_ptr<NBNote> &note, const QString &key, const QVariant &value)
    {
        documentOf(note).applyPictureFormat(editorOf(note).pane(), key, value);
        notebook->undoManager()->suppressCoalescing();
        selectionMoved(note);
    }
    // Looks up the character at the start of the selection and uses its value as the index into
    // the engine's picture table. The reference is to the engine's own entry, so writing to it
    // changes the document without going through applyPictureFormat().
    PictureEntry &selectedEntry(const std::shared_ptr<NBNote> &note)
    {
        LumaretDoc *engine = documentOf(note).lumaretDoc();
        KinkEntry kink{};
        EXPECT_TRUE(KinkEntryAtCp(engine, editorOf(note).pane()->selectState.firstCp, &kink));
        return *engine->pictureInfos.entryAt(kink.value);
    }
};

TEST_F(PicturePanelTest, AFittedPictureShowsItsActualScaleOnTheSliderWhichEndsTheFitting)
{
    // The picture is wider than the note's text: fitted, it shrinks.
    const auto note = pictureNote(160, 36);
    auto &scaling = panel<NBFormatPictureScalingVC>(kScalingView, note);
    applyPicture(note, QStringLiteral("scale_fit"), true);
    ASSERT_TRUE(scaling.scaleToFitButton()->isChecked());
    int32_t width = 0;
    int32_t height = 0;
    const measure actual = documentOf(note).pictureScaling(editorOf(note).pane(), -1, &width, &height);
    // Guards the rest of the test: at full size, fitted and unfitted would look the same.
    ASSERT_LT(actual, 100 * kPercentage);
    EXPECT_EQ(scaling.scalingField()->text(), QStringLiteral("-"));
    // The slider holds whole thousandths of LogSliderValue(), so the expected position is scaled
    // by 1000 and rounded in the same way. The field shows "-" because a fitted picture has no
    // scale of its own to edit.
    EXPECT_EQ(scaling.scalingSlider()->value(), int(std::lround(LogSliderValue(actual) * 1000)));
    EXPECT_EQ(measureValue(scaling.widthField()), width);

    // Any move of the slider first gives the picture the scale it shows.
    scaling.scalingSlider()->setValue(scaling.scalingSlider()->value() + 40);
    EXPECT_EQ(pictureProperty(note, QStringLiteral("scale_fit")), QVariant(false));
    // The stored scale is compared with the one shown before the move, within one percent, so the
    // picture doesn't jump when the fitting ends.
    EXPECT_NEAR(pictureProperty(note, QStringLiteral("x_scale")).toInt(), actual, kPercentage);
    EXPECT_FALSE(scaling.scaleToFitButton()->isChecked());
    scaling.scalingSlider()->setValue(int(std::lround(LogSliderValue(200 * kPercentage) * 1000)));
    EXPECT_EQ(pictureProperty(note, QStringLiteral("x_scale")).toInt(), 200 * kPercentage);
    EXPECT_EQ(scaling.scalingField()->text(), QStringLiteral("200%"));
}

TEST_F(PicturePanelTest, TheScalingFieldTakesOnePercentTo1600)
{
    const auto note = pictureNote();
    auto &scaling = panel<NBFormatPictureScalingVC>(kScalingView, note);
    applyPicture(note, QStringLiteral("x_scale"), 100 * kPercentage);
    const struct
    {
        const char *typed;
        measure stored;
    } cases[] = {{"0.5%", 100 * kPercentage}, {"1700%", 100 * kPercentage}, {"1%", kPercentage},
                 {"1600%", 1600 * kPercentage}, {"250%", 250 * kPercentage}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.typed);
        typeInto(scaling.scalingField(), QString::fromLatin1(entry.typed));
        EXPECT_EQ(pictureProperty(note, QStringLiteral("x_scale")).toInt(), entry.stored);
    }
    // The last case left 250%, so the 40-point width shows as 100 points. Typing a width of 20
    // points means 20 / 40 = 50%, and the height follows from 20 to 10 points.
    EXPECT_EQ(pictureProperty(note, QStringLiteral("x_width")).toInt(), 100 * kEmuPerPoint);
    typeInto(scaling.widthField(), QStringLiteral("20 pt"));
    EXPECT_EQ(pictureProperty(note, QStringLiteral("x_scale")).toInt(), 50 * kPercentage);
    EXPECT_EQ(measureValue(scaling.heightField()), 10 * kEmuPerPoint);
}

TEST_F(PicturePanelTest, OpacityShowsFullWithoutOneAndIsStoredAsGiven)
{
    const auto note = pictureNote();
    auto &scaling = panel<NBFormatPictureScalingVC>(kScalingView, note);
    // Makes sure no opacity is stored, so the 100% shown next comes from the panel and not from
    // the picture.
    ASSERT_FALSE(pictureProperty(note, QStringLiteral("p_opacity")).isValid());
    EXPECT_EQ(measureValue(scaling.opacityField()), 100 * kPercentage);
    EXPECT_EQ(scaling.opacitySlider()->value(), 100);

    scaling.opacitySlider()->setValue(40);
    EXPECT_EQ(pictureProperty(note, QStringLiteral("p_opacity")).toInt(), 40 * kPercentage);
    EXPECT_EQ(measureValue(scaling.opacityField()), 40 * kPercentage);
    // The stored value keeps the half percent, 62 * 12700 + 6350 = 793750, while the slider has
    // only whole percents and rounds up to 63.
    typeInto(scaling.opacityField(), QStringLiteral("62.5%"));
    EXPECT_EQ(pictureProperty(note, QStringLiteral("p_opacity")).toInt(), 62 * kPercentage + kPercentage / 2);
    EXPECT_EQ(scaling.opacitySlider()->value(), 63);
}

TEST_F(PicturePanelTest, ResetGivesFullSizeAndBringsThePictureIntoView)
{
    const auto note = pictureNote(650);
    auto &scaling = panel<NBFormatPictureScalingVC>(kScalingView, note);
    applyPicture(note, QStringLiteral("x_scale"), 300 * kPercentage);
    QScrollBar *scroller = scrollView.verticalScrollBar();
    // Scrolled back to the top only after the scale was applied, so that any scrolling seen below
    // comes from the reset button.
    scroller->setValue(0);
    scaling.resetButton()->click();
    EXPECT_EQ(pictureProperty(note, QStringLiteral("x_scale")).toInt(), 100 * kPercentage);
    EXPECT_EQ(scaling.scalingField()->text(), QStringLiteral("100%"));
    EXPECT_GT(scroller->value(), 0) << "the picture lies below the window's bottom";
}

// Typing in the width field and then asking for the fit drops the typing.
TEST_F(PicturePanelTest, ScaleToFitDropsTheSizeBeingTyped)
{
    const auto note = pictureNote();
    auto &scaling = panel<NBFormatPictureScalingVC>(kScalingView, note);
    applyPicture(note, QStringLiteral("x_scale"), 100 * kPercentage);
    ASSERT_FALSE(scaling.scaleToFitButton()->isChecked());
    // Keyboard focus is given only within an active window, so the view is shown and activated,
    // and the events are processed, before setFocus().
    scaling.view()->show();
    scaling.view()->activateWindow();
    QApplication::processEvents();
    scaling.widthField()->setFocus();
    ASSERT_TRUE(scaling.widthField()->hasFocus());
    // setText() doesn't send textEdited, so the signal is sent by hand to make the change look
    // typed. The click() that follows doesn't move the focus, which leaves the field in the middle
    // of its edit.
    scaling.widthField()->setText(QStringLiteral("5 pt"));
    Q_EMIT scaling.widthField()->textEdited(QStringLiteral("5 pt"));
    scaling.scaleToFitButton()->click();
    EXPECT_TRUE(scaling.scaleToFitButton()->isChecked());
    EXPECT_EQ(pictureProperty(note, QStringLiteral("scale_fit")), QVariant(true));
    // An end of editing that arrives after the fit was chosen must not write a size back, as that
    // would end the fitting.
    Q_EMIT scaling.heightField()->editingFinished();
    EXPECT_EQ(pictureProperty(note, QStringLiteral("scale_fit")), QVariant(true));
    scaling.scaleToFitButton()->click();
    EXPECT_EQ(pictureProperty(note, QStringLiteral("scale_fit")), QVariant(false));
}

TEST_F(PicturePanelTest, TheAlignmentPanelSetsTheRowAndTheRaisedBaseline)
{
    const auto note = pictureNote();
    auto &align = panel<NBFormatPictureAlignVC>(kAlignView, note);
    EXPECT_EQ(align.alignmentMatrix()->checkedId(), NBFormatPictureAlignVC::kAlignBaseline);
    align.alignmentMatrix()->button(NBFormatPictureAlignVC::kAlignCentred)->click();
    EXPECT_EQ(pictureProperty(note, QStringLiteral("x_align")).toInt(), NBFormatPictureAlignVC::kAlignCentred);
    typeInto(align.subscriptField(), QStringLiteral("3 pt"));
    EXPECT_EQ(pictureProperty(note, QStringLiteral("subscript")).toInt(), 3 * kEmuPerPoint);
    // 2 in is refused, not cut down to the limit: the 3 points from before stay stored.
    typeInto(align.subscriptField(), QStringLiteral("2 in"));
    EXPECT_EQ(pictureProperty(note, QStringLiteral("subscript")).toInt(), 3 * kEmuPerPoint) << "an inch at most";
}

// Where the picture's file lies: kept in the notebook, an outside file, or
// among the application's resources.
TEST_F(PicturePanelTest, TheFilePanelSaysWhereThePictureComesFrom)
{
    QTemporaryDir folder;
    const QString outsidePath = folder.filePath(QStringLiteral("sunset.png"));
    // Only the file's name is checked later, so the pixels are left unset.
    QImage(4, 4, QImage::Format_RGB32).save(outsidePath);
    const struct
    {
        const char *name;
        QString path;  // empty: kept in the notebook
        QString message;
    } cases[] = {
        {"kept", QString(), QStringLiteral("In notebook")},
        {"outside", outsidePath, QString()},
        {"resource", QStringLiteral("./picture.png"), QStringLiteral("In Wenlow Quilo")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto note = pictureNote();
        const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        PictureEntry &picture = selectedEntry(note);
        // The entry holds its name as an engine object, so the old one is released before the new
        // one takes its place. The name is the guid under which the file reference is made below.
        ReleaseObject(picture.name);
        picture.name = NewTextObject(guid);
        // The reference has to exist before the panel is opened, since the panel is built from
        // what it finds then.
        ASSERT_TRUE(entry.path.isEmpty() ? NBFileRef::fileRefWithNotebook(*notebook, guid)
                                         : NBFileRef::fileRefWithPath(entry.path, *notebook, guid, QString()));
        auto &file = panel<NBFormatPictureFileVC>(kFileView, note);
        EXPECT_TRUE(file.findFileButton()->isHidden());
        EXPECT_TRUE(file.openFileButton()->isHidden());
        // Exactly one of the two is visible: the message for a picture in the notebook or the
        // resources, the path for an outside file.
        EXPECT_EQ(file.inNotebookMessage()->isHidden(), entry.message.isEmpty());
        EXPECT_EQ(file.pathControl()->isHidden(), !entry.message.isEmpty());
        // The path control's text is markup, so the file name is looked for between the end of one
        // tag and the start of the next.
        if (entry.message.isEmpty())
            EXPECT_TRUE(file.pathControl()->text().contains(QStringLiteral(">sunset.png<")))
                << file.pathControl()->text().toStdString();
        else
            EXPECT_EQ(file.inNotebookMessage()->text(), entry.message);
    }
}

} // namespace NBNoteTextViewActionsTests
