/*
 * Carries out what the user picks in the preferences window: a handler reads a control, stores the
 * value in the controller, then tells the rest of the program through a named notification,
 * updateLumaret or a direct call. Many colours are held twice, as a Kolor taken from the colour
 * well and as a second form computed from it, and the two must change together. Methods that test
 * m_prefWindow can run while no window exists; those that dereference it directly need the window
 * to be there. Handlers with a fromControl flag also serve callers that have already set the
 * values and only want the effects.
 */
#include "BWWindowTabManager.h"
#include "Controllers/NBAppController.h"
#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefWindow.h"
#include "Controllers/NBWindowController.h"

#include "Core/backups.h"
#include "Core/fileSupport.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "OtherSources/sectionColor.h"
#include "Views/NBColorWell.h"
#include "Views/NBNavigationBar.h"
#include "Views/NBSectionSchemeView.h"

#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "Workspace.h"
#include "bwFileSizes.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"
#include "bwUISupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QTimer>

namespace {

// The object stays null for program-wide changes; only the word count and drawing reset posts pass
// one. Names must be Latin-1 and match what observers registered, since the compiler cannot check
// them.
void Post(const char *name, void *object = nullptr)
{
    platform::Center().postNotification(QString::fromLatin1(name), object);
}

} // namespace

void NBPrefController::redrawNavigators()
{
    Post("hfquilo.navSize");
}

void NBPrefController::redrawRulers()
{
    Post("lmb.unitChange");
}

void NBPrefController::changeAppearance(bool fromControl)
{
    ClosePanels();
    Post("hfquilo.appearance");
    // The zero timer delays the raise until control is back in the event loop, after the work
    // started by the notification above. Passing the window as context drops the call if the
    // window is destroyed first, so the captured pointer is not used after that.
    if (fromControl && m_prefWindow)
        QTimer::singleShot(0, m_prefWindow.get(), [window = m_prefWindow.get()] { window->raise(); });
}

void NBPrefController::changeAudioInput()
{
    const int chosen = m_prefWindow->audioPopup->currentIndex();
    // Popup rows match m_audioInputs by position, so both must be filled in the same order. With
    // nothing selected the index is -1, and the earlier preference stays.
    if (chosen >= 0 && chosen < m_audioInputs.size())
        m_preferredAudioGuid = m_audioInputs[chosen].toMap().value(QStringLiteral("guid")).toString();
}

void NBPrefController::changeVideoInput()
{
    const int chosen = m_prefWindow->videoPopup->currentIndex();
    if (chosen >= 0 && chosen < m_videoInputs.size())
        m_preferredVideoGuid = m_videoInputs[chosen].toMap().value(QStringLiteral("guid")).toString();
}

// Active backups need a folder. If none can be had, the frequency falls back to 0, the controls
// are refreshed to show it, and the user is notified.
void NBPrefController::changeBackupSetting()
{
    if (!backupsActive() || EnsureBackupFolder())
        return;
    m_backupFrequency = 0;
    if (m_prefWindow)
        m_prefWindow->refreshBoundControls();
    if (NBAppController *app = NBAppController::current())
        app->notifyNoBackup();
}

// Drawing tools and word count share the status bar: at most one is on.
void NBPrefController::changeBottomOption(int32_t column)
{
    bool switchedOff = false;
    // Whatever the new column excludes is switched off first. For example, column 0 with word
    // count on clears word count, posts to the open notebook windows, then turns drawing tools on
    // with a single hfquilo.drawingToggle. Column 2 matches neither test, so it turns both off.
    if (m_showDrawingTools && column != 0) {
        m_showDrawingTools = false;
        switchedOff = true;
    }
    if (m_showWordCount && column != 1) {
        m_showWordCount = false;
        switchedOff = true;
        if (NBAppController *app = NBAppController::current())
            for (const auto &notebook : app->notebookManager().notebooks())
                if (NBNotebookWindow *window = notebook->windowController())
                    Post("hfquilo.wordCount", window);
    }
    // The reference binds to m_showWordCount for columns above 1 too, but the column test below
    // keeps it from being written then. Picking the option that is already on changes nothing and
    // posts nothing.
    bool &chosen = column == 0 ? m_showDrawingTools : m_showWordCount;
    if (column <= 1 && !chosen) {
        chosen = true;
        Post("hfquilo.drawingToggle");
    } else if (switchedOff) {
        Post("hfquilo.drawingToggle");
    }
}

void NBPrefController::changeCasingColor(bool fromControl)
{
    Post("hfquilo.pageBreak");
    if (fromControl && m_prefWindow) {
        m_casingKolor = m_prefWindow->casingColorWell->storedKolor();
        m_casingColor = ColorFromKolor(m_casingKolor);
    }
}

void NBPrefController::resetCasingColor()
{
    // Both forms describe one colour: Kolor has channels of 0 to 255 and opacity in percent,
    // BWColor has fractions. Here 97/255 is 0.3804 and 100 becomes 1.0, so edit both lines
    // together.
    m_casingKolor = Kolor{97, 155, 235, 100};
    m_casingColor = BWColor{0.3804, 0.6078, 0.9216, 1.0};
    if (m_prefWindow)
        m_prefWindow->casingColorWell->setKolor(m_casingKolor);
    // Passing false keeps the values just set and only triggers the redraw.
    changeCasingColor(false);
}

void NBPrefController::changeFloaterColor()
{
    m_floaterBackgroundKolor = m_prefWindow->floaterColorWell->storedKolor();
    m_floaterBackgroundColor = ColorFromKolor(m_floaterBackgroundKolor);
}

void NBPrefController::showFonts()
{
    QFontDialog *panel = SharedFontPanel();
    // The font panel is shared, so this drops whoever listened before, including our own
    // connection from an earlier call. It comes before setCurrentFont so that loading the current
    // font does not reach an old listener, and the new connection is made afterwards for the same
    // reason.
    QObject::disconnect(panel, &QFontDialog::currentFontChanged, nullptr, nullptr);
    panel->setCurrentFont(m_defaultFont);
    // The window is the context object, so the connection ends when the window is destroyed.
    QObject::connect(panel, &QFontDialog::currentFontChanged, m_prefWindow.get(),
                     [this](const QFont &font) { changeDefaultFont(font); });
    panel->show();
    panel->raise();
}

// Runs at each change of font in the panel, not just when it is closed, so the new default takes
// effect while the user browses.
void NBPrefController::changeDefaultFont(const QFont &font)
{
    m_defaultFont = font;
    if (m_prefWindow)
        setFontDescription();
    updateLumaretTextDefaults();
    Post("hfquilo.resetIP");
}

void NBPrefController::defaultColorChanged()
{
    m_defaultKolor = m_prefWindow->defaultColorWell->storedKolor();
    m_defaultColor = ColorFromKolor(m_defaultKolor);
    updateLumaretTextDefaults();
    Post("hfquilo.resetIP");
}

void NBPrefController::changeGutterColor()
{
    m_gutterKolor = m_prefWindow->gutterColorWell->storedKolor();
    m_gutterColor = ColorFromKolor(m_gutterKolor);
    updateLumaret();
}

void NBPrefController::resetGutterColor()
{
    m_gutterKolor = Kolor{0, 0, 0, 10};
    m_gutterColor = BWColor{0, 0, 0, 0.1};
    if (m_prefWindow)
        m_prefWindow->gutterColorWell->setKolor(m_gutterKolor);
    updateLumaret();
}

void NBPrefController::changeHighlightColor(int32_t index)
{
    BW_ASSERT(index >= 0 && index < kHighlightCount, "Index out of range", return);
    m_highlights[size_t(index)].kolor = m_prefWindow->highlighterSwatches[size_t(index)]->storedKolor();
}

void NBPrefController::changeHighlightName(int32_t index, const QString &name)
{
    BW_ASSERT(index >= 0 && index < kHighlightCount, "Index out of range", return);
    // An empty name is ignored and the highlighter keeps its old one.
    if (!name.isEmpty())
        m_highlights[size_t(index)].name = name;
}

void NBPrefController::resetHighlights()
{
    m_highlights = defaultHighlights();
    if (m_prefWindow)
        setHighlights();
}

void NBPrefController::changeNavHighlightColor()
{
    // An empty m_navHighlightColor means the system's highlight is in use. A colour that gives no
    // valid Kolor is dropped, which falls back to the system colour.
    if (m_navHighlightColor) {
        m_navHighlightKolor = KolorFromColorCore(m_navHighlightColor);
        if (!KolorIsValid(m_navHighlightKolor))
            m_navHighlightColor.reset();
    }
    if (m_prefWindow) {
        // Blocks the button's signals while its tick is matched to the stored state, so that this
        // update is not taken for a click.
        const QSignalBlocker quiet(m_prefWindow->systemHighlightButton);
        m_prefWindow->systemHighlightButton->setChecked(!m_navHighlightColor);
        m_prefWindow->navHighlightWell->setEnabled(bool(m_navHighlightColor));
    }
    redrawNavigators();
}

void NBPrefController::toggleSystemHighlightColor(bool useSystem)
{
    if (useSystem) {
        m_navHighlightColor.reset();
    } else {
        // Leaving the system colour starts from the palette's current highlight, so the custom
        // colour begins as the one already in use.
        const QColor selection = QGuiApplication::palette().color(QPalette::Highlight);
        m_navHighlightColor = ColorFromQColor(selection);
        m_navHighlightKolor = KolorFromColorCore(m_navHighlightColor);
        if (m_prefWindow)
            m_prefWindow->navHighlightWell->setKolor(m_navHighlightKolor);
    }
    if (m_prefWindow)
        m_prefWindow->navHighlightWell->setEnabled(!useSystem);
    redrawNavigators();
}

void NBPrefController::changePageBackColor()
{
    m_backgroundKolor = m_prefWindow->backgroundColorWell->storedKolor();
    m_backgroundColor = ColorFromKolor(m_backgroundKolor);
}

void NBPrefController::changePdfColor()
{
    Post("hfquilo.pdfBack");
    m_pdfBackgroundKolor = m_prefWindow->pdfColorWell->storedKolor();
    m_pdfBackgroundColor = ColorFromKolor(m_pdfBackgroundKolor);
}

void NBPrefController::changeSectionScheme(bool fromControl)
{
    if (fromControl)
        redrawNavigators();
    Post("hfquilo.sectionScheme");
    if (m_prefWindow) {
        m_prefWindow->sectionSchemeDisplay->update();
        setSectionColorDisplay();
    }
}

void NBPrefController::chooseSectionColor(int32_t item)
{
    m_colorIndex = item;
    changeDefaultSectionColor(true);
}

// Two numberings meet here. m_colorIndex is the chosen item, while m_defaultSectionColorIndex
// holds the result: 0 to 7 for a scheme colour, -1 for item 9, 9 for a colour from the panel and
// 10 for item 11. Items outside those handled leave everything unchanged.
void NBPrefController::changeDefaultSectionColor(bool fromControl)
{
    // Read before the switch because item 11 clears m_overrideColor, and the navigators still need
    // a redraw to lose the overriding colour.
    const bool overrideWasOn = m_overrideColor;
    switch (m_colorIndex) {
    case -1:
        return;
    case 9:
        m_defaultSectionColorIndex = -1;
        m_defaultSectionKolor = kNoKolor;
        break;
    case 10: {
        // The colour chosen in the panel arrives through colorSchemeChanged.
        if (!fromControl || !m_prefWindow)
            return;
        // The panel opens on the present default: a custom colour as stored, index 3 as colour 3
        // of the current scheme, and opaque white for -1 or 10. Nothing is stored yet, so
        // cancelling leaves the default alone.
        const Kolor start = m_defaultSectionColorIndex == 9 ? m_defaultSectionKolor
                            : m_defaultSectionColorIndex >= 0 && m_defaultSectionColorIndex <= 7
                                ? StandardSectionKolor(m_sectionColorScheme, int32_t(m_defaultSectionColorIndex))
                                : Kolor{255, 255, 255, 100};
        m_prefWindow->colorSchemeDisplay->setKolor(start);
        m_prefWindow->colorSchemeDisplay->setVisible(true);
        m_prefWindow->colorSchemeDisplay->openColorPanel();
        return;
    }
    case 11:
        m_defaultSectionColorIndex = 10;
        m_defaultSectionKolor = kNoKolor;
        m_overrideColor = false;
        break;
    default:
        if (m_colorIndex < 0 || m_colorIndex > 7)
            return;
        m_defaultSectionColorIndex = m_colorIndex;
        m_defaultSectionKolor = StandardSectionKolor(m_sectionColorScheme, m_colorIndex);
        break;
    }
    if (m_prefWindow)
        setSectionColorDisplay();
    if (overrideWasOn)
        redrawNavigators();
}

void NBPrefController::colorSchemeChanged(Kolor kolor)
{
    m_defaultSectionColorIndex = 9;
    // An invalid colour is stored as kNoKolor, though the index still becomes 9.
    m_defaultSectionKolor = KolorIsValid(kolor) ? kolor : kNoKolor;
    if (m_prefWindow)
        setSectionColorDisplay();
    if (m_overrideColor)
        redrawNavigators();
}

void NBPrefController::changeDrawingReset()
{
    Post("hfquilo.obeyReset", this);
}

// The navigator's font follows the tab size at once.
void NBPrefController::changeTabSize()
{
    // The font is set before the redraw so that the navigators draw with the new one.
    Q4NavigationView::setNavigatorFont();
    redrawNavigators();
}

void NBPrefController::changeTabOverride(int32_t row)
{
    m_tabOverride = row;
    BWWindowTabManager::sharedInstance().setTabOverride(row);
}

void NBPrefController::changeTitleRowColor(bool fromControl)
{
    if (fromControl && m_prefWindow) {
        m_titleRowKolor = m_prefWindow->titleRowSwatch->storedKolor();
        m_titleRowColor = ColorFromKolor(m_titleRowKolor);
    }
    updateLumaret();
    Post("hfquilo.pageBreak");
}

void NBPrefController::resetSolidTitleColor()
{
    m_titleRowKolor = Kolor{230, 230, 230, 100};
    m_titleRowColor = BWColor{0.902, 0.902, 0.902, 1.0};
    if (m_prefWindow)
        m_prefWindow->titleRowSwatch->setKolor(m_titleRowKolor);
    updateLumaret();
    Post("hfquilo.pageBreak");
}

void NBPrefController::changeZoom(int32_t tag)
{
    // The tag is a percentage: 150 gives 1.5. Dividing by 100.0 rather than 100 keeps the
    // fraction.
    m_zoomValue = tag / 100.0;
}

void NBPrefController::toggleGlobalZoom(bool on)
{
    NBAppController *app = NBAppController::current();
    NBPage *page = app ? app->currentPage() : nullptr;
    // Zero means no global zoom. The condition groups as (on && page), so switching on without a
    // current page also stores 0, and the button is then unticked to agree.
    m_globalZoom = on && page ? page->zoomValue() : 0;
    if (on && !page && m_prefWindow)
        m_prefWindow->globalZoomButton->setChecked(false);
    Post("hfquilo.globalZoom");
}

void NBPrefController::checkBackupUsage()
{
    NBPrefWindow &window = *m_prefWindow;
    window.backupUsageField->clear();
    // The disk scan below runs before control returns to the event loop, so the cleared field is
    // painted at once; otherwise the old figure would stay visible during the scan.
    window.backupUsageField->repaint();
    window.backupSpinner->show();
    uint64_t backups = 0;
    uint64_t notebooks = 0;
    const QString size = FileSizeString(GetBackupDiskUsage(&backups, &notebooks));
    // One backup can only belong to one notebook, so this case needs no notebook count. Zero
    // backups reach the last branch and read as plurals.
    if (backups == 1)
        window.backupUsageField->setText(QStringLiteral("%1 used in 1 backup of 1 notebook").arg(size));
    else if (notebooks == 1)
        window.backupUsageField->setText(QStringLiteral("%1 used in %2 backups of 1 notebook").arg(size).arg(backups));
    else
        window.backupUsageField->setText(
            QStringLiteral("%1 used in %2 backups of %3 notebooks").arg(size).arg(backups).arg(notebooks));
    window.backupSpinner->hide();
}

void NBPrefController::clearDefaultWidth(int32_t noteType)
{
    // A default-constructed QSizeF is invalid, with both sides -1, and stands for no default size.
    setDefaultSize(QSizeF(), noteType);
}

void NBPrefController::resetWarnings()
{
    m_suppressDropboxWarning = false;
    m_suppressBackupWarning = false;
    m_suppressPDFDWarning = false;
    m_suppressSimpleSyncWarning = false;
}

void NBPrefController::toggleDarkMode()
{
    updateLumaret();
    Post("hfquilo.pageBreak");
}

void NBPrefController::toggleFloaterNumbering()
{
    // The flag is read here, not flipped, so it must be set before the call. Turning numbering on
    // restarts the count from 0; turning it off leaves the count.
    if (m_numberFloaters)
        m_floatingNoteNumber = 0;
}

void NBPrefController::toggleGlobalNav()
{
    // Expects m_globalNav to hold its new value already. The application-wide history is cleared
    // only when the option is off.
    if (!m_globalNav)
        if (NBAppController *app = NBAppController::current())
            app->clearApplicationHistory();
    Post("hfquilo.globalNav");
}

void NBPrefController::togglePageInWindow()
{
    if (NBAppController *app = NBAppController::current())
        for (const auto &notebook : app->notebookManager().notebooks())
            if (auto *window = dynamic_cast<NBWindowController *>(notebook->windowController()))
                window->setWindowTitle();
}

// Tags answer Ctrl and a digit only while that is the digits' function.
void NBPrefController::updateNumFunction(int32_t function)
{
    // The old value is kept because leaving function 4 matters as much as entering it: 4 to 2
    // posts an update, 2 to 3 does not.
    const int32_t old = m_commandNumFunction;
    m_commandNumFunction = function;
    if (old == 4 || function == 4)
        Post("hfquilo.tagUpdate");
}

void NBPrefController::changeDefaultPath()
{
    NBAppController *app = NBAppController::current();
    if (!app || !app->notebookManager().askForNotebookFolder())
        return;
    // The path is read back after the manager has accepted a folder, so the field shows the one in
    // force.
    m_prefWindow->defaultPath->setText(NotebookFolderPath());
    m_prefWindow->raise();
}

namespace {

std::optional<QString> ChooseFolder(QWidget *window, const QString &start)
{
    const QString folder = QFileDialog::getExistingDirectory(window, QString(), start);
    // The dialog returns an empty string when cancelled; nullopt lets callers keep their old path.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

} // namespace

void NBPrefController::changeOpenNotePath()
{
    if (const std::optional<QString> folder = ChooseFolder(m_prefWindow.get(), m_openNoteFilePath)) {
        m_openNoteFilePath = *folder;
        m_prefWindow->openZidirPath->setText(*folder);
        m_prefWindow->raise();
    }
}

void NBPrefController::changeRecordingLocation()
{
    if (const std::optional<QString> folder = ChooseFolder(m_prefWindow.get(), m_recordingPath)) {
        m_recordingPath = *folder;
        m_prefWindow->recordingPathButton->setText(*folder);
        m_prefWindow->raise();
    }
}

void NBPrefController::jumpToFolder(int32_t which)
{
    // Choice 1 falls back to the notebook folder when no path is set. Choice 2 has no fallback, so
    // an empty recording path ends in a beep.
    const QString folder = which == 2                                     ? m_recordingPath
                           : which == 1 && !m_openNoteFilePath.isEmpty() ? m_openNoteFilePath
                                                                         : NotebookFolderPath();
    if (folder.isEmpty() || !platform::RevealInFolder(folder))
        platform::SystemBeep();
}

void NBPrefController::openBackup()
{
    if (NBAppController *app = NBAppController::current())
        app->performMenuAction(QStringLiteral("openBackup"), nullptr);
}
