/*
 * Checks what the format panels have in common through BoldPanel, a small subclass with one check
 * box and one measure field. A panel wakes when its view is loaded and events are processed; after
 * that, notices drive it. Selection notices refill the controls from the shared property cache,
 * closing notices make it let go of page and document, and unit notices redraw the measure field.
 * The tests post such notices with differing objects and notebooks, then compare the counters and
 * controls.
 */
#include "FormatPanelFixture.h"

#include "BWAlert.h"
#include "BWMeasureFormatter.h"
#include "FormatPanelControllers/NBFormatBaseVC.h"
#include "LogCapture.h"
#include "Model/NBNotebookNotices.h"
#include "NoticeRecorder.h"
#include "NotificationCenter.h"
#include "ScopedAppDelegate.h"
#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "bwMeasureControl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace test_NBFormatBaseVCTests {

// A text panel with a bold check box and a measure field, as the character
// panels have them.
class BoldPanel : public NBFormatBaseVC
{
public:
    using NBFormatBaseVC::NBFormatBaseVC;
    using NBFormatBaseVC::actOnEdit;
    using NBFormatBaseVC::announceChange;
    using NBFormatBaseVC::colorChangesBlocked;
    using NBFormatBaseVC::observeBlockColorChanges;

    // The base class reads the properties through the cache getter named here and returns nothing
    // when the notice does not concern this panel or there is no document. Such calls leave before
    // the counter, so refreshes counts only real refills.
    void selectionChanged(const platform::Notification *notice) override
    {
        const std::optional<QVariantMap> properties =
            propertiesForNotice(&NBPropertyCache::characterProperties, notice);
        if (!properties)
            return;
        ++refreshes;
        const QVariant bold = properties->value(QStringLiteral("bold"));
        // A missing "bold" value stands for a mixed selection and shows as partially checked.
        boldBox->setCheckState(!bold.isValid() ? Qt::PartiallyChecked : bold.toBool() ? Qt::Checked : Qt::Unchecked);
    }
    void unitsChanged(const platform::Notification &) override { RedrawMeasureField(sizeField); }
    void domainChanged(const platform::Notification *notice) override { domainNotices.append(notice != nullptr); }

    // Both controls are null until loadView runs; afterwards the view owns them as its children.
    QCheckBox *boldBox = nullptr;
    QLineEdit *sizeField = nullptr;
    int refreshes = 0;
    QList<bool> domainNotices;  // whether each call had a notice

protected:
    QWidget *loadView() override
    {
        auto *view = new QWidget;
        boldBox = new QCheckBox(view);
        boldBox->setTristate(true);
        // The start state differs from the unchecked box that the test documents give, so a test
        // can tell a filled panel from an untouched one.
        boldBox->setCheckState(Qt::PartiallyChecked);
        sizeField = new QLineEdit(view);
        // The field is the formatter's parent and so its owner, since setValidator does not take
        // ownership. With kUnitCurrent the formatter follows the application's unit, which the
        // unit change test relies on.
        auto *formatter = new BWMeasureFormatter(sizeField);
        formatter->setPreferredUnit(kUnitCurrent);
        sizeField->setValidator(formatter);
        return view;
    }
};

// Adds a maker for woken panels, with or without a document, and the user info by which a notice
// names a notebook.
class FormatBaseTest : public FormatPanelTest
{
protected:
    // A panel of the page and document A, woken and refreshed once.
    std::unique_ptr<BoldPanel> wokenPanel(NBLumaretDocument *document)
    {
        auto panel = std::make_unique<BoldPanel>(QStringLiteral("BoldPanel"), page, document);
        panel->view();
        QCoreApplication::processEvents();
        return panel;
    }
    static QVariantMap naming(const std::shared_ptr<NBNotebook> &named)
    {
        // The notebook travels as a plain void pointer, which does not keep it alive; the
        // fixture's shared pointers do that.
        return {{QStringLiteral("notebook"), QVariant::fromValue(static_cast<void *>(named.get()))}};
    }
};

TEST_F(FormatBaseTest, APanelWokenWithoutWindowControllerSaysSoAndFillsItsControls)
{
    // Capturing starts before the panel wakes, because the assertion is logged on waking. It does
    // not stop the panel: the first refresh still happens.
    LogCapture log;
    const std::unique_ptr<BoldPanel> panel = wokenPanel(documentA.get());
    EXPECT_TRUE(log.hasAssertion(QStringLiteral("windowController not set")));
    EXPECT_EQ(panel->refreshes, 1);
    EXPECT_EQ(panel->boldBox->checkState(), Qt::Unchecked);
}

TEST_F(FormatBaseTest, WithoutDocumentTheControlsKeepTheirState)
{
    // Neither the refresh on waking nor the notice posted below counts, so the box keeps the state
    // loadView gave it.
    const std::unique_ptr<BoldPanel> panel = wokenPanel(nullptr);
    platform::Center().postNotification(QStringLiteral("lmb.selectionChange"));
    EXPECT_EQ(panel->refreshes, 0);
    EXPECT_EQ(panel->boldBox->checkState(), Qt::PartiallyChecked);
}

TEST_F(FormatBaseTest, SelectionNoticesOfOtherNotebooksAreIgnored)
{
    const std::unique_ptr<BoldPanel> panel = wokenPanel(documentA.get());
    struct Case
    {
        const char *name;
        QVariantMap userInfo;
        bool refreshes;
    };
    // A notice that names no notebook counts as meant for every panel; one that names a notebook
    // refreshes only that notebook's panels.
    const Case cases[] = {
        {"no notebook named", {}, true},
        {"the page's notebook", naming(notebook), true},
        {"another notebook", naming(otherNotebook), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Box and cache are reset in each pass, so an unchecked box afterwards can only come from
        // this notice.
        panel->boldBox->setCheckState(Qt::PartiallyChecked);
        cache().releaseProperties();
        const int before = panel->refreshes;
        platform::Center().postNotification(QStringLiteral("lmb.selectionChange"),
                                            static_cast<LBDocument *>(documentA.get()), c.userInfo);
        EXPECT_EQ(panel->refreshes - before, c.refreshes ? 1 : 0);
        EXPECT_EQ(panel->boldBox->checkState(), c.refreshes ? Qt::Unchecked : Qt::PartiallyChecked);
    }
}

TEST_F(FormatBaseTest, APanelLetsGoOnlyOfWhatCloses)
{
    struct Case
    {
        const char *name;
        QString notice;
        // The object is passed as a void pointer, so the document is cast to LBDocument first;
        // receivers compare that base address.
        void *object;
        QVariantMap userInfo;
        bool shutsDown;
    };
    // The closing of document B matters to a panel of document A only when the notice also names
    // the panel's notebook.
    const Case cases[] = {
        {"its document closes", QStringLiteral("lmb.docClosing"), static_cast<LBDocument *>(documentA.get()), {}, true},
        {"another document closes", QStringLiteral("lmb.docClosing"), static_cast<LBDocument *>(documentB.get()), {},
         false},
        {"a document of its notebook closes", QStringLiteral("lmb.docClosing"),
         static_cast<LBDocument *>(documentB.get()), naming(notebook), true},
        {"its notebook closes", QStringLiteral("hfquilo.willClose"), notebook.get(), {}, true},
        {"another notebook closes", QStringLiteral("hfquilo.willClose"), otherNotebook.get(), {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh panel, as one that has shut down has lost its page and document.
        const std::unique_ptr<BoldPanel> panel = wokenPanel(documentA.get());
        platform::Center().postNotification(c.notice, c.object, c.userInfo);
        EXPECT_EQ(panel->page() == nullptr, c.shutsDown);
        EXPECT_EQ(panel->document() == nullptr, c.shutsDown);
        // Shutting down calls domainChanged exactly once and without a notice; a notice for
        // something else does not call it at all.
        EXPECT_EQ(panel->domainNotices, c.shutsDown ? QList<bool>{false} : QList<bool>{});
        // The controls keep their last state.
        EXPECT_EQ(panel->boldBox->checkState(), Qt::Unchecked);
    }
}

TEST_F(FormatBaseTest, AUnitChangeShowsTheSameValueInTheNewUnit)
{
    ScopedAppDelegate points(kUnitPoints);
    const std::unique_ptr<BoldPanel> panel = wokenPanel(documentA.get());
    // 72 points are exactly one inch, so the value survives the change of unit without rounding.
    setMeasureValue(panel->sizeField, 72 * kEmuPerPoint);
    const QString inPoints = panel->sizeField->text();
    {
        // Replaces the points delegate only within this block; the mixed value below is redrawn in
        // points again.
        ScopedAppDelegate inches(kUnitInches);
        platform::Center().postNotification(QStringLiteral("lmb.unitChange"));
        EXPECT_NE(panel->sizeField->text(), inPoints);
        EXPECT_EQ(measureValue(panel->sizeField), 72 * kEmuPerPoint);
    }
    // A mixed value stays "-".
    setMeasureValue(panel->sizeField, kNoMeasure);
    platform::Center().postNotification(QStringLiteral("lmb.unitChange"));
    EXPECT_EQ(panel->sizeField->text(), QStringLiteral("-"));
}

TEST_F(FormatBaseTest, AnnouncingAChangeEmptiesTheCacheAndNamesTheNotebook)
{
    const std::unique_ptr<BoldPanel> panel = wokenPanel(documentA.get());
    const std::optional<QVariantMap> before = cache().characterProperties(documentA.get(), nullptr);
    NoticeRecorder notices(QStringLiteral("hfquilo.textChange"));
    panel->announceChange(QStringLiteral("hfquilo.textChange"));
    ASSERT_EQ(notices.notices.size(), 1);
    EXPECT_EQ(notices.notices.front().object, static_cast<LBDocument *>(documentA.get()));
    EXPECT_EQ(NotebookOfNotice(notices.notices.front().userInfo), notebook.get());
    // Maps are implicitly shared, so two reads from an unchanged cache would share their data.
    // Data that is not shared shows that the cache was emptied and filled anew.
    EXPECT_FALSE(before->isSharedWith(*cache().characterProperties(documentA.get(), nullptr)));
}

TEST_F(FormatBaseTest, AFieldActsOnlyWhenTheUserTypedInIt)
{
    const std::unique_ptr<BoldPanel> panel = wokenPanel(documentA.get());
    int actions = 0;
    panel->actOnEdit(panel->sizeField, [&actions] { ++actions; });
    // Return ends the edit even when nothing was typed, so the panel has to tell the two apart.
    // One typed edit allows one action, and the second Return after it does nothing.
    QTest::keyClick(panel->sizeField, Qt::Key_Return);
    EXPECT_EQ(actions, 0);
    QTest::keyClicks(panel->sizeField, QStringLiteral("12"));
    QTest::keyClick(panel->sizeField, Qt::Key_Return);
    EXPECT_EQ(actions, 1);
    QTest::keyClick(panel->sizeField, Qt::Key_Return);
    EXPECT_EQ(actions, 1);
}

TEST_F(FormatBaseTest, ColourWellsApplyNothingFromAColourPushUntilTheNextSelection)
{
    const std::unique_ptr<BoldPanel> panel = wokenPanel(documentA.get());
    panel->observeBlockColorChanges();
    const QString block = QString::fromLatin1(kBlockColorChangeNotification);
    platform::Center().postNotification(block, nullptr, {{QStringLiteral("block"), true}});
    EXPECT_TRUE(panel->colorChangesBlocked());
    platform::Center().postNotification(block, nullptr, {{QStringLiteral("block"), false}});
    EXPECT_FALSE(panel->colorChangesBlocked());
    // This block is never lifted by a notice of its own; the selection notice ends it.
    platform::Center().postNotification(block, nullptr, {{QStringLiteral("block"), true}});
    platform::Center().postNotification(QStringLiteral("lmb.selectionChange"));
    EXPECT_FALSE(panel->colorChangesBlocked());
}

TEST(MeasurePair, TheSliderShowsPointsAndAMixedValueShowsZero)
{
    ScopedAppDelegate points(kUnitPoints);
    QLineEdit field;
    field.setValidator(new BWMeasureFormatter(&field));
    QSlider slider;
    slider.setRange(0, 100);
    struct Case
    {
        measure value;
        int sliderValue;
    };
    // The last value is half a point times five, 2.5 points, which the whole-point slider rounds
    // to 3 while the field keeps the exact value.
    for (const Case &c : {Case{36 * kEmuPerPoint, 36}, Case{kNoMeasure, 0}, Case{kEmuPerPoint / 2 * 5, 3}}) {
        SCOPED_TRACE(c.value);
        // None of the cases expects 50, so a slider that was not set would be noticed.
        slider.setValue(50);
        ShowMeasurePair(&field, &slider, c.value);
        EXPECT_EQ(measureValue(&field), c.value);
        EXPECT_EQ(slider.value(), c.sliderValue);
    }
}

// Alerts are logged, not shown, while the application quits.
TEST_F(FormatBaseTest, ATooLargeValueLaysTheTextOutAgainAndSaysSo)
{
    BWAlert::setQuitting(true);
    LogCapture log;
    const std::unique_ptr<BoldPanel> withDocument = wokenPanel(documentA.get());
    withDocument->alertLargeValue(QStringLiteral("The indent leaves no room for text."));
    const std::unique_ptr<BoldPanel> withoutDocument = wokenPanel(nullptr);
    withoutDocument->alertLargeValue(QStringLiteral("Not shown."));
    // Only plain calls stand between setting and clearing this flag, so no failed assertion can
    // leave it set for later tests.
    BWAlert::setQuitting(false);

    // Only the panel with a document lays text out and raises an alert; the one without returns
    // silently, hence one height change and one alert.
    EXPECT_EQ(host.heightChanges, 1);
    const QStringList alerts = log.records().filter(QStringLiteral("Alert not shown"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().endsWith(QStringLiteral("Value too large. The indent leaves no room for text.")));
}

} // namespace test_NBFormatBaseVCTests
