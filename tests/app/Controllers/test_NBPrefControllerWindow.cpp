/*
 * Drives the preferences window inside the test process: controls are clicked or their signals
 * sent, and the outcome is read back from the controller's getters, the texts on screen and the
 * notices posted. The main fixture gives a test a store, a controller and a window of its own,
 * while two others set the controller beside real notebooks to count backups and to watch an open
 * notebook window. A pane has to be shown before a test reaches for a control, since the window is
 * taken from the controller after that call. The Recording pane is tested by running this same
 * program again as a child with another sound server in its environment.
 */
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefWindow.h"
#include "Views/NBColorWell.h"
#include "Views/NBNavigationBar.h"

#include "../../ui/AlertScript.h"
#include "BWMeasureFormatter.h"
#include "BWPreferences.h"
#include "BWFileSystem.h"
#include "Core/backups.h"
#include "WindowControllerFixture.h"
#include "bwFileSizes.h"
#include "NoticeRecorder.h"
#include "PreferencesFixture.h"
#include "PrivateSoundServer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QAudioDevice>
#include <QCameraDevice>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QMediaDevices>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <functional>

namespace NBPrefControllerWindowTests {

// The preferences window of a controller on a store of its own, shown.
class PreferencesWindow : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        store = std::make_unique<BWPreferences>();
        // The controller is given the store by reference, so the store has to exist first and
        // outlive it.
        controller = std::make_unique<NBPrefController>(*store);
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the controller goes while the store it refers to is
        // still there, and both are gone before the base fixture takes down what they were built
        // on.
        controller.reset();
        store.reset();
        PreferencesFixture::TearDown();
    }

    // With -1 the caller names no pane and the controller picks: the first pane at the first
    // opening, later the one shown last. A number from 0 up asks for that pane.
    NBPrefWindow &show(int32_t pane = -1)
    {
        controller->showPreferences(pane);
        return *controller->prefWindow();
    }
    template <typename Control>
    Control *control(const char *name)
    {
        auto *found = controller->prefWindow()->findChild<Control *>(QString::fromLatin1(name));
        // This records a failure and carries on, so null is returned when no child has both this
        // object name and the type asked for.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::unique_ptr<BWPreferences> store;
    std::unique_ptr<NBPrefController> controller;
};

TEST_F(PreferencesWindow, OpensOnTheFirstPaneThenOnTheLastAndFitsEachPane)
{
    NBPrefWindow &window = show();
    EXPECT_EQ(controller->currentPane(), 0);
    EXPECT_EQ(window.toolbarView->selectedTag(), 0);

    // A click on an icon switches panes; the window keeps its top edge and
    // takes the pane's height.
    const QPoint top = window.pos();
    // The point comes from the bar's own hit rectangle, so the click lands on the icon whatever
    // the spacing of the bar.
    QTest::mouseClick(window.toolbarView, Qt::LeftButton, {}, window.toolbarView->hitRect(5).center().toPoint());
    EXPECT_EQ(controller->currentPane(), 5);
    EXPECT_TRUE(controller->viewForPane(5)->isVisible());
    EXPECT_FALSE(controller->viewForPane(0)->isVisible());
    // height() leaves out the window frame, so the bar in its icon-and-text mode plus the pane
    // must account for all of it.
    EXPECT_EQ(window.height(), BWToolbarView::modeMetrics(BWToolbarMode::IconAndText).barHeight + controller->viewForPane(5)->height());
    // pos() is the corner of the frame; if it is unchanged, the window grew or shrank at its
    // bottom edge.
    EXPECT_EQ(window.pos(), top);

    // A label is no target; a click dragged off its icon sends nothing.
    QTest::mouseClick(window.toolbarView, Qt::LeftButton, {}, QPoint(int(window.toolbarView->hitRect(3).center().x()), 50));
    // The click had the x of the icon of pane 3 and differed in height alone, so a bar that looked
    // at x only would have switched to pane 3 here.
    EXPECT_EQ(controller->currentPane(), 5);

    window.close();
    EXPECT_FALSE(window.isVisible());
    show();
    // Closing hides the window but loses no state: a show without a number comes back to pane 5,
    // while the numbered show below overrides what was remembered.
    EXPECT_EQ(controller->currentPane(), 5);
    show(1);
    EXPECT_EQ(controller->currentPane(), 1);
    // Panes are numbered 0 to 11, so 12 is the first number past the end and has to give null.
    EXPECT_EQ(controller->viewForPane(12), nullptr);
}

// A table of user actions runs against one window: each row acts, then checks the stored value and
// the exact notices posted. The rows share that window and controller, so each starts from what
// the row before it left, and moving or removing one can change what the next should post.
TEST_F(PreferencesWindow, ControlsStoreTheirValuesAndTellTheWindows)
{
    // Lengths are written in the unit the preferences hold, as the
    // application answers it.
    struct UnitsDelegate : UserDefaultsDelegate
    {
        // The delegate asks the controller at each call instead of keeping a unit, so the units
        // row further down changes its answer without more work.
        const NBPrefController *preferences = nullptr;
        std::optional<int32_t> currentDistanceUnit() const override { return preferences->defaultUnits(); }
    } unitsDelegate;
    unitsDelegate.preferences = controller.get();
    BWKernel::setAppDelegate(&unitsDelegate);
    // The delegate is a local object. The guard is declared after it and so runs before it is
    // destroyed, also when the test returns early, and the kernel is not left pointing at a dead
    // object.
    const auto restore = qScopeGuard([&] { BWKernel::setAppDelegate(&delegate); });
    // These values are set before the window opens so that the rows have something to change:
    // inches become centimetres, the override is on and can be turned off, and the section colour
    // starts at 3, which no row chooses.
    controller->setDefaultUnits(kUnitInches);
    controller->setCommandNumFunction(2);
    controller->setShowDrawingTools(true);
    controller->setShowWordCount(true);
    controller->setOverrideColor(true);
    controller->setDefaultSectionColorIndex(3);
    NBPrefWindow &window = show();
    // Both status-bar options stored on: drawing tools win at opening.
    EXPECT_FALSE(controller->showWordCount());
    // The buttons are looked up by id: 0 is drawing tools, 1 word count and 2 neither, as the
    // status bar rows below use them.
    EXPECT_TRUE(window.bottomOptionMatrix->button(0)->isChecked());

    struct Row
    {
        const char *name;
        std::function<void()> drive;
        std::function<bool()> stored;
        QStringList notices;
    };
    const auto clickRow = [](QButtonGroup *matrix, int row) {
        // Both parameters are captured by value because the returned function runs long after
        // clickRow has returned, when references to them would dangle.
        return [matrix, row] { matrix->button(row)->click(); };
    };
    // The three digit rows take the setting from 2 to 4, then to 1, then back to 2. The tag notice
    // belongs to entering or leaving 4, which is why the step from 1 to 2 expects none.
    const Row rows[] = {
        {"digits from highlight colour to tag", clickRow(window.numFunctionMatrix, 4),
         [&] { return controller->commandNumFunction() == 4; }, {QStringLiteral("hfquilo.tagUpdate")}},
        {"digits from tag to drawing tool", clickRow(window.numFunctionMatrix, 1),
         [&] { return controller->commandNumFunction() == 1; }, {QStringLiteral("hfquilo.tagUpdate")}},
        {"digits from drawing tool to highlight colour", clickRow(window.numFunctionMatrix, 2),
         [&] { return controller->commandNumFunction() == 2; }, {}},
        {"status bar to word count", clickRow(window.bottomOptionMatrix, 1),
         [&] { return controller->showWordCount() && !controller->showDrawingTools(); },
         {QStringLiteral("hfquilo.drawingToggle")}},
        {"status bar to neither", clickRow(window.bottomOptionMatrix, 2),
         [&] { return !controller->showWordCount() && !controller->showDrawingTools(); },
         {QStringLiteral("hfquilo.drawingToggle")}},
        {"automatic section colour turns the override off",
         [&] {
             // Setting the index in code does not send activated, which Qt keeps for a choice by
             // the user, so the next line sends it. Item number and stored colour differ here:
             // item 11 stores 10, whereas item 2 in the next row stores 2.
             window.sectionColorPopup->setCurrentIndex(11);
             Q_EMIT window.sectionColorPopup->activated(11);
         },
         [&] {
             return !controller->overrideColor() && controller->defaultSectionColorIndex() == 10 &&
                    !window.overrideButton->isEnabled() && !window.colorSchemeDisplay->isVisibleTo(&window);
         },
         {QStringLiteral("hfquilo.navSize")}},
        {"a standard section colour",
         [&] {
             window.sectionColorPopup->setCurrentIndex(2);
             Q_EMIT window.sectionColorPopup->activated(2);
         },
         [&] { return controller->defaultSectionColorIndex() == 2 && window.overrideButton->isEnabled(); }, {}},
        {"default text colour", [&] { window.defaultColorWell->chooseKolor(Kolor{200, 10, 10, 100}); },
         [&] { return controller->defaultKolor() == Kolor(200, 10, 10, 100); }, {QStringLiteral("hfquilo.resetIP")}},
        {"default font", [&] { controller->changeDefaultFont(QFont(QStringLiteral("DejaVu Serif"), 17)); },
         [&] { return controller->defaultFont().pointSize() == 17 && window.fontSample->text().contains(u"17.0 point"); },
         {QStringLiteral("hfquilo.resetIP")}},
        {"casing colour", [&] { window.casingColorWell->chooseKolor(Kolor{0, 128, 0, 100}); },
         [&] { return controller->casingKolor() == Kolor(0, 128, 0, 100); }, {QStringLiteral("hfquilo.pageBreak")}},
        {"casing colour reset", [&] { controller->resetCasingColor(); },
         [&] { return controller->casingKolor() == kDefaultCasingKolor; }, {QStringLiteral("hfquilo.pageBreak")}},
        {"small navigator tabs", [&] { control<QCheckBox>("smallNavigator")->click(); },
         [&] { return controller->smallNavigator(); }, {QStringLiteral("hfquilo.navSize")}},
        {"a flag with no more to it", [&] { control<QCheckBox>("smartQuotes")->click(); },
         [&] { return !controller->smartQuotes(); }, {}},
        {"units", [&] {
             QComboBox *units = control<QComboBox>("defaultUnits");
             // The item is found by the unit it carries, so the row does not depend on the order
             // of the list.
             units->setCurrentIndex(units->findData(kUnitCentimetres));
             Q_EMIT units->activated(units->currentIndex());
         },
         // The length fields show their values again in the new unit.
         [&] { return controller->defaultUnits() == kUnitCentimetres && window.tabWidthField->text() == u"1.27 cm"; },
         {QStringLiteral("lmb.unitChange")}},
    };
    // The recorder listens for these six names. A new row that expects another notice needs it
    // added here, and an empty list in a row means none of these six, not that nothing at all was
    // posted.
    const QStringList watched = {QStringLiteral("hfquilo.tagUpdate"), QStringLiteral("hfquilo.drawingToggle"),
                                 QStringLiteral("hfquilo.navSize"),   QStringLiteral("hfquilo.resetIP"),
                                 QStringLiteral("hfquilo.pageBreak"), QStringLiteral("lmb.unitChange")};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh recorder for each row keeps notices of earlier rows out. The lists are compared
        // whole, so a notice posted twice or out of order fails too.
        NoticeRecorder notices(watched);
        row.drive();
        EXPECT_TRUE(row.stored());
        EXPECT_EQ(notices.posted(), row.notices);
    }

    // What the window changed is what a file written now holds.
    BWPreferences written;
    // The values are written into a second, empty store, which shows that they come from the
    // controller. The 2 checked below is where the last digit row left the setting.
    controller->savePreferencesInto(written);
    EXPECT_EQ(written.writingDict().value(QStringLiteral("hfquilo.cmdNumFun")).toLongLong(), 2);
}

TEST_F(PreferencesWindow, NumberFieldsRefuseWhatIsOutOfRangeAndKeepTheFocus)
{
    NBPrefWindow &window = show(11);
    window.activateWindow();
    // A widget has the focus only in an active window, so without this wait the focus check at the
    // end of the loop could not hold.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The first text reads as a length but lies outside the range, the second is no number at all;
    // both must end in the same alert.
    for (const char *typed : {"2 in", "abc"}) {
        SCOPED_TRACE(typed);
        window.tabWidthField->setFocus(Qt::OtherFocusReason);
        window.tabWidthField->selectAll();
        QTest::keyClicks(window.tabWidthField, QString::fromLatin1(typed));
        std::pair<QString, QString> texts;
        // The script has to be ready before Return is typed, because the alert can come up while
        // that key is still being handled. It copies the texts out while the alert exists, then
        // dismisses it with Return.
        AlertScript script({[&](BWAlertController &alert) {
            texts = {alert.messageField()->toPlainText(), alert.infoField()->text()};
            TypeKey(alert, Qt::Key_Return);
        }});
        QTest::keyClick(window.tabWidthField, Qt::Key_Return);
        ASSERT_TRUE(script.waitUntilFinished());
        EXPECT_EQ(texts.first, QStringLiteral("Invalid value."));
        // The limits are worded by the field's own formatter, so the expected text follows the
        // unit in use instead of fixed digits.
        EXPECT_TRUE(texts.second.contains(QStringLiteral("The allowed values for this field range from %1 to %2.")
                                              .arg(window.tabFormatter->minimumString(),
                                                   window.tabFormatter->maximumString())))
            << texts.second.toStdString();
        // The focus comes back through the event loop once the alert has gone, hence a wait and
        // not a plain check.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.tabWidthField->hasFocus(); }));
        // The refused text has left the stored width alone. 457200 is half an inch, the length the
        // units row above shows as 1.27 cm.
        EXPECT_EQ(controller->defaultTabWidth(), 457200);
    }
}

TEST_F(PreferencesWindow, TheBookmarkTakesOneCharacter)
{
    show(2);
    struct Case
    {
        const char *typed;
        char16_t stored;
        bool invalid;
    };
    // The order of the cases matters. The section sign is taken; "ab" is refused, leaving the sign
    // stored and the invalid mark set; the empty text is accepted, clears the mark and stores
    // U+2691.
    const Case cases[] = {{"\u00a7", u'\u00a7', false}, {"ab", u'\u00a7', true}, {"", u'\u2691', false}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.typed);
        EXPECT_EQ(controller->changeBookmark(QString::fromUtf8(test.typed)), !test.invalid);
        EXPECT_EQ(controller->bookmarkCharacter(), test.stored);
        EXPECT_EQ(controller->invalidBookmark(), test.invalid);
    }
    // The field shows the character that was stored in place of the empty text, not the empty text
    // itself.
    EXPECT_EQ(controller->prefWindow()->bookmarkField->text(), QStringLiteral("\u2691"));
}

// The child half of the device tests, run in a process of its own because
// the sound server is chosen once per process: the Recording pane with the
// server of PULSE_SERVER, expecting the source QUILO_EXPECT_SOURCE (none:
// "None Found").
TEST_F(PreferencesWindow, RecordingPaneChild)
{
    // What counts is whether the variable is set, not whether it has a value: an empty one is a
    // real request, for a run where no source is expected. In an ordinary run it is unset and the
    // test is skipped.
    if (!qEnvironmentVariableIsSet("QUILO_EXPECT_SOURCE"))
        GTEST_SKIP() << "run by RecordingPaneListsTheSoundServersSources";
    const QString expected = qEnvironmentVariable("QUILO_EXPECT_SOURCE");
    NBPrefWindow &window = show(9);
    if (expected.isEmpty()) {
        // With no source the list still has one entry, a disabled placeholder that cannot be
        // chosen as a device.
        EXPECT_EQ(window.audioPopup->count(), 1);
        EXPECT_EQ(window.audioPopup->itemText(0), QStringLiteral("None Found"));
        EXPECT_FALSE(window.audioPopup->isEnabled());
        // Cameras don't depend on the sound server.
        EXPECT_EQ(window.videoPopup->isEnabled(), !QMediaDevices::videoInputs().isEmpty());
        return;
    }
    const QList<QAudioDevice> sources = QMediaDevices::audioInputs();
    // The device is matched by its id, since the popup shows only descriptions; the description
    // found this way then leads to the popup's item.
    const auto found = std::find_if(sources.begin(), sources.end(),
                                    [&](const QAudioDevice &device) { return device.id() == expected.toUtf8(); });
    ASSERT_NE(found, sources.end()) << "the server's source is not offered";
    const int item = window.audioPopup->findText(found->description());
    ASSERT_GE(item, 0);
    EXPECT_TRUE(window.audioPopup->isEnabled());
    window.audioPopup->setCurrentIndex(item);
    Q_EMIT window.audioPopup->activated(item);
    // What is stored is the device's id and not the words shown in the popup.
    EXPECT_EQ(controller->preferredAudioGuid(), expected);
}

TEST_F(PreferencesWindow, RecordingPaneListsTheSoundServersSources)
{
    const QString folder = scratchPath(QStringLiteral("pulse"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto runChild = [&](const QString &pulseServer, const QString &expected) {
        QProcess child;
        // The child starts from this process's environment, so display and library settings carry
        // over and two variables alone are set for it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), pulseServer);
        environment.insert(QStringLiteral("QUILO_EXPECT_SOURCE"), expected);
        child.setProcessEnvironment(environment);
        // Both output streams are joined so that the message below can show all the child wrote,
        // its failed checks included.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The link is resolved here, where it still names this test program. The filter limits the
        // child to the one test, so it cannot start children in turn.
        child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("--gtest_filter=PreferencesWindow.RecordingPaneChild")});
        EXPECT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    };
    {
        SCOPED_TRACE("no sound server");
        // Nothing listens at this socket path, so the child finds no server; the null string sets
        // the variable to an empty value, which selects the "None Found" branch.
        runChild(QStringLiteral("unix:") + folder + QStringLiteral("/none"), QString());
    }

    // A private server with one silent source (Qt lists no sink monitors).
    PrivateSoundServer server;
    QString why;
    // Where no private server can be started the test is skipped with the reason given, after the
    // half without a server has already been checked.
    if (!server.start(folder, {QStringLiteral("module-null-source source_name=QuiloTestSource")}, &why))
        GTEST_SKIP() << why.toStdString();
    {
        SCOPED_TRACE("a null source");
        runChild(server.server(), QStringLiteral("QuiloTestSource"));
    }
    EXPECT_TRUE(server.stop());
}

// The backup usage line counts the backups in the backup folder and the
// notebooks they are of, over notebooks made here and backed up.
class BackupUsageLine : public ManagerTest
{
protected:
    NBPrefController controller{preferences};
};

TEST_F(BackupUsageLine, CountsBackupsAndNotebooks)
{
    struct Case
    {
        std::vector<int> backupsPerNotebook;
        const char *words;
    };
    // The numbers are backups for each notebook: {2, 1} makes two of the first and one of the
    // second, so 3 backups of 2 notebooks. The cases cover singular and plural of both words.
    const Case cases[] = {
        {{1}, "used in 1 backup of 1 notebook"},
        {{2}, "used in 2 backups of 1 notebook"},
        {{2, 1}, "used in 3 backups of 2 notebooks"},
    };
    controller.showPreferences(3);
    NBPrefWindow &window = *controller.prefWindow();
    auto *check = window.findChild<QPushButton *>(QStringLiteral("checkBackupUsage"));
    ASSERT_TRUE(check);
    // The count runs on across the cases, giving N1, then N2, then N3 and N4, so no notebook path
    // is used twice.
    int made = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.words);
        // Each case counts from an empty folder. Backups left from the case before would be added
        // to its total.
        ASSERT_TRUE(QDir(BackupFolderPath()).removeRecursively());
        ASSERT_TRUE(EnsureBackupFolder());
        uint64_t bytes = 0;
        for (int backups : test.backupsPerNotebook) {
            const std::shared_ptr<NBNotebook> notebook = makeNotebook(notebookPath(QStringLiteral("N%1").arg(++made)));
            ASSERT_TRUE(notebook);
            for (int copy = 0; copy < backups; ++copy) {
                ASSERT_TRUE(PerformBackup(BWFileSystem::defaultFileSystem(), notebook->guid(), notebook->notebookPath(), 5));
                // Each copy counts with the full size of the notebook file, so two backups of a
                // file of 1000 bytes make 2000.
                bytes += uint64_t(QFileInfo(notebook->notebookPath()).size());
            }
        }
        // The line is read straight after the click with no turn of the event loop, so the
        // counting has to be finished when click() returns.
        check->click();
        EXPECT_EQ(window.backupUsageField->text(),
                  FileSizeString(bytes) + u' ' + QString::fromLatin1(test.words));
        EXPECT_FALSE(window.backupSpinner->isVisible());
    }
    window.close();
}

// An open notebook window follows what the preferences window changes at
// once: its navigator takes the tab size, its page types in the default font
// and colour.
class PreferencesAndANotebookWindow : public WindowControllerTest
{
};

TEST_F(PreferencesAndANotebookWindow, TheWindowFollowsAtOnce)
{
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Followed"), {3});
    ASSERT_TRUE(notebook);
    NBWindowController *notebookWindow = show(*notebook);
    notebookWindow->window()->show();
    Q4NavigationView *navigator = notebookWindow->window()->navigatorView();
    // One section with three pages makes four elements in the navigator; the tab measured below
    // exists once they are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->elements().size() == 4; }));
    NBPrefController &preferences = TestPreferences();
    // These preferences are not made by this test, so the three values it changes are noted here
    // and put back at the end.
    const bool wasSmall = preferences.smallNavigator();
    const QFont oldFont = preferences.defaultFont();
    const Kolor oldKolor = preferences.defaultKolor();
    preferences.showPreferences(6);
    NBPrefWindow &window = *preferences.prefWindow();
    const auto restore = qScopeGuard([&] {
        window.close();
        // A click toggles the box, so it is sent only if the size still differs; after an early
        // return it could otherwise switch a setting that was never changed.
        if (preferences.smallNavigator() != wasSmall)
            window.findChild<QCheckBox *>(QStringLiteral("smallNavigator"))->click();
        preferences.changeDefaultFont(oldFont);
        window.defaultColorWell->chooseKolor(oldKolor);
    });

    const qreal tabHeight = navigator->tabRect(1).height();
    window.findChild<QCheckBox *>(QStringLiteral("smallNavigator"))->click();
    // The navigator gets its new tab size when the idle notices are delivered, so its height is
    // measured after this.
    RunIdleNotices();
    EXPECT_EQ(preferences.smallNavigator(), !wasSmall);
    // The test may begin with either tab size, so it asks for a different height and not for a
    // smaller one.
    EXPECT_NE(navigator->tabRect(1).height(), tabHeight);

    NBPageView *page = notebookWindow->pageView();
    ASSERT_TRUE(page);
    preferences.changeDefaultFont(QFont(QStringLiteral("DejaVu Serif"), 19));
    window.defaultColorWell->chooseKolor(Kolor{0, 120, 0, 100});
    // Both values may be absent and are dereferenced below, so the test stops here if either is.
    ASSERT_TRUE(page->insertionPointFont() && page->insertionPointColor());
    EXPECT_EQ(page->insertionPointFont()->pointSize(), 19);
    EXPECT_EQ(*page->insertionPointColor(), preferences.defaultColor());
    EXPECT_EQ(preferences.defaultKolor(), Kolor(0, 120, 0, 100));
}

} // namespace NBPrefControllerWindowTests
