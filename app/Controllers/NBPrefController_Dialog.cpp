/*
 * Builds the preferences window on first use, fills its controls from the controller's members and
 * switches between panes by number. showPreferences is the way in: it has firstTimeSetup make the
 * window, lets changePrefPaneCore pick the pane, then brings the window to the front. Refresh
 * methods such as setHighlights and setRecordingInputs push members into widgets, while
 * changeShortcutText, changeBookmark and templateSelectionChanged carry edits back. Notifications
 * about templates and units, and signals about media devices, lead into the same refresh methods,
 * so those test m_prefWindow before they touch a widget.
 */
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefWindow.h"

#include "Core/fileSupport.h"
#include "OtherSources/sectionColor.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBColorWell.h"
#include "Media/NBRecorder.h"
#include "Views/NBSectionSchemeView.h"
#include "Views/NBTemplateOutline.h"

#include "BWMeasureFormatter.h"
#include "NotificationCenter.h"
#include "bwLog.h"
#include "bwPrimaryLanguage.h"
#include "bwQtColor.h"
#include "bwStrings.h"
#include "bwUISupport.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

NBPrefController::TemplateGroupsSource &TemplateGroups()
{
    // A function-local static is made on the first call, so a source can be set during static
    // initialisation elsewhere without relying on the order of files. All controllers share this
    // one source.
    static NBPrefController::TemplateGroupsSource source;
    return source;
}

// Panes whose first field takes the keyboard when they are shown.
bool PaneStartsInField(int32_t pane)
{
    return pane == 2 || pane == 3 || pane == 6 || pane == 8 || pane == 11;
}

} // namespace

NBPrefController::~NBPrefController()
{
    // The observers added in firstTimeSetup capture this, so they must go before the object does;
    // a later notification would otherwise call into a destroyed controller.
    platform::Center().removeObserver(this);
}

void NBPrefController::setTemplateGroupsSource(TemplateGroupsSource source)
{
    // An outline that is already filled keeps its old groups until updateTemplates runs again.
    TemplateGroups() = std::move(source);
}

std::vector<NBTemplateGroup> NBPrefController::templateGroups()
{
    // The first call fetches the stored source and the second runs it; an unset source gives an
    // empty list. The source is asked anew each time, so two calls may return different groups.
    return TemplateGroups() ? TemplateGroups()() : std::vector<NBTemplateGroup>();
}

void NBPrefController::showPreferences(int32_t pane)
{
    if (!m_prefWindow && !firstTimeSetup())
        return;
    // A pane number out of range, such as -1, keeps the pane shown last, or opens pane 0 when none
    // has been chosen yet.
    if (pane >= 0 && pane < kPrefPaneCount)
        changePrefPaneCore(pane);
    else if (m_currentPane < 0)
        changePrefPaneCore(0);
    // Asked at each showing rather than in firstTimeSetup, so the label follows a change of
    // language while the program runs. An empty name gets the plain wording instead of empty
    // brackets.
    QString language;
    m_prefWindow->primaryLanguageButton->setText(
        PrimaryLanguage(&language) && !language.isEmpty()
            ? QStringLiteral("Use only your primary language (%1)").arg(language)
            : QStringLiteral("Use only your primary language"));
    ClosePanels();
    platform::Center().postNotification(QStringLiteral("hfquilo.deactColor"));
    m_prefWindow->show();
    m_prefWindow->raise();
    m_prefWindow->activateWindow();
}

// showPreferences calls this while m_prefWindow is still null. The window has to be stored before
// the refresh methods run, since some of them return early without it and others use it unchecked.
bool NBPrefController::firstTimeSetup()
{
    m_prefWindow = std::make_unique<NBPrefWindow>(*this);
    NBPrefWindow &window = *m_prefWindow;
    platform::NotificationCenter &center = platform::Center();
    center.addObserver(this, QStringLiteral("hfquilo.updateTemplates"), nullptr, [this](const auto &) { updateTemplates(); });
    center.addObserver(this, QStringLiteral("lmb.unitChange"), nullptr, [this](const auto &) { unitsChanged(); });
    updateTemplates();

    // The window system places windows itself where it does not let a
    // program do it; elsewhere the window comes back where it was.
    if (m_prefPanelPosition.x() > 0 && m_prefPanelPosition.y() > 0)
        window.move(m_prefPanelPosition.toPoint());

    setFontDescription();
    // The popup's item data are whole percentages, so a zoom of 1.5 looks for 150. A zoom without
    // an entry gives -1 and leaves the popup as it stands.
    if (const int item = window.zoomPopup->findData(int(m_zoomValue * 100)); item >= 0)
        window.zoomPopup->setCurrentIndex(item);
    window.globalZoomButton->setChecked(m_globalZoom != 0);
    window.backupUsageField->clear();
    window.bookmarkField->setText(QString(QChar(m_bookmarkCharacter)));
    // QButtonGroup answers null for an id it does not hold, so a stored number without a row
    // leaves the choice alone.
    if (QAbstractButton *row = window.numFunctionMatrix->button(m_commandNumFunction))
        row->setChecked(true);
    changeNavHighlightColor();
    window.defaultPath->setText(NotebookFolderPath());
    window.openZidirPath->setText(m_openNoteFilePath);
    window.recordingPathButton->setText(m_recordingPath);
    setSectionColorDisplay();
    if (QAbstractButton *row = window.tabOverrideMatrix->button(int(m_tabOverride)))
        row->setChecked(true);
    setHighlights();
    // A row has to be current before setShortcutText runs, because that method reads the table's
    // current row to find its text.
    window.shortcutTable->selectRow(0);
    window.shortcutTable->scrollToItem(window.shortcutTable->item(0, 0), QAbstractItemView::PositionAtCenter);
    setShortcutText();

    // The window owns the device watcher and is also the context of both connections, so neither
    // lambda can run once the window is gone.
    auto *devices = new QMediaDevices(&window);
    QObject::connect(devices, &QMediaDevices::audioInputsChanged, &window, [this] { setRecordingInputs(); });
    QObject::connect(devices, &QMediaDevices::videoInputsChanged, &window, [this] { setRecordingInputs(); });
    setRecordingInputs();
    setStatusBarChoice();
    return true;
}

void NBPrefController::rememberPanelPosition()
{
    // The frame's corner is taken because move() places the frame too; the corner of the inner
    // area would shift the window by its title bar at each reopening.
    if (m_prefWindow)
        m_prefPanelPosition = m_prefWindow->frameGeometry().topLeft();
}

QWidget *NBPrefController::viewForPane(int32_t pane) const
{
    // Null also answers a negative m_currentPane, which lets changePrefPaneCore ask for the
    // previous pane when there is none.
    if (!m_prefWindow || pane < 0 || pane >= kPrefPaneCount)
        return nullptr;
    return m_prefWindow->panes[size_t(pane)];
}

void NBPrefController::changePrefPaneCore(int32_t pane)
{
    QWidget *view = viewForPane(pane);
    if (!view || pane == m_currentPane)
        return;
    NBPrefWindow &window = *m_prefWindow;
    clearColor();
    if (pane == 7)
        setTemplateOutlineState();
    window.toolbarView->selectTag(pane);
    if (QWidget *previous = viewForPane(m_currentPane))
        previous->hide();
    // Leaving pane 9 marks the device lists as stale, so the test at the end of this method fills
    // them again on the next visit.
    if (m_currentPane == 9)
        m_haveRecordingList = false;
    // Stored before the last step, since setRecordingInputs reads it and gives up on any pane but
    // 9.
    m_currentPane = pane;

    // The window grows or shrinks below its top edge to fit the pane.
    const int height = view->sizeHint().height();
    view->setGeometry(0, 0, window.containerView->width(), height);
    view->show();
    window.containerView->resize(window.containerView->width(), height);
    // The height is the toolbar plus the pane: a bar of 60 and a pane of 300 give 360. The fixed
    // size also keeps the user from resizing the window, so it has to be set again for each pane.
    window.setFixedSize(window.width(), BWToolbarView::modeMetrics(BWToolbarMode::IconAndText).barHeight + height);

    if (PaneStartsInField(pane)) {
        // The focus chain is a ring through the window's widgets. The walk passes over those
        // outside the pane or without a focus policy, and coming back to the pane itself means
        // that no field was found.
        QWidget *first = view->nextInFocusChain();
        while (first && first != view && (!view->isAncestorOf(first) || first->focusPolicy() == Qt::NoFocus))
            first = first->nextInFocusChain();
        if (first && first != view)
            first->setFocus(Qt::OtherFocusReason);
    } else {
        window.setFocus(Qt::OtherFocusReason);
    }
    if (pane == 9 && !m_haveRecordingList)
        setRecordingInputs();
}

void NBPrefController::setFontDescription()
{
    QLabel *sample = m_prefWindow->fontSample;
    sample->setFont(m_defaultFont);
    // One decimal is kept, so a 12 point Arial reads "Arial 12.0 point".
    sample->setText(QStringLiteral("%1 %2 point").arg(m_defaultFont.family()).arg(m_defaultFont.pointSizeF(), 0, 'f', 1));
}

void NBPrefController::setHighlights()
{
    // Names, swatches and m_highlights run in parallel: the same index means the same highlight in
    // all three.
    for (size_t index = 0; index < kHighlightCount; ++index) {
        m_prefWindow->highlighterFields[index]->setText(m_highlights[index].name);
        m_prefWindow->highlighterSwatches[index]->setKolor(m_highlights[index].kolor);
    }
}

// Drawing tools and word count share the status bar: drawing tools win.
void NBPrefController::setStatusBarChoice()
{
    // The member itself is cleared, not just the display. With both set the column is 0, with word
    // count alone 1, with neither 2.
    if (m_showDrawingTools)
        m_showWordCount = false;
    const int column = m_showDrawingTools ? 0 : m_showWordCount ? 1 : 2;
    m_prefWindow->bottomOptionMatrix->button(column)->setChecked(true);
}

// The section-colour menu and the colour beside it, from the stored choice.
void NBPrefController::setSectionColorDisplay()
{
    NBPrefWindow &window = *m_prefWindow;
    for (int index = 0; index < 8; ++index)
    {
        // The action is a throwaway that receives the icon for this index; the popup gets its own
        // QIcon, so the action may go at the end of the pass.
        QAction swatch;
        SetSectionColorMenuItemCore(swatch, index, m_sectionColorScheme);
        window.sectionColorPopup->setItemIcon(index, swatch.icon());
    }
    // Stored index and popup row part ways for the special choices: -1 is row 9, 9 is row 10 and
    // 10 is row 11. Other values serve as the row unchanged.
    switch (m_defaultSectionColorIndex) {
    case -1:
        m_colorIndex = 9;
        window.colorSchemeDisplay->setKolor(kNoKolor);
        break;
    case 9:
        m_colorIndex = 10;
        window.colorSchemeDisplay->setKolor(m_defaultSectionKolor);
        break;
    case 10:
        m_colorIndex = 11;
        window.colorSchemeDisplay->setKolor(kNoKolor);
        break;
    default:
        m_colorIndex = int32_t(m_defaultSectionColorIndex);
        window.colorSchemeDisplay->setKolor(StandardSectionKolor(m_sectionColorScheme, m_colorIndex));
        break;
    }
    window.sectionColorPopup->setCurrentIndex(m_colorIndex);
    window.overrideButton->setEnabled(m_defaultSectionColorIndex != 10);
    window.colorSchemeDisplay->setVisible(m_defaultSectionColorIndex != 10);
    // Setting the button from code would emit its toggled signal as if the user had clicked it, so
    // its signals are held back.
    const QSignalBlocker quiet(window.overrideButton);
    window.overrideButton->setChecked(m_overrideColor);
}

void NBPrefController::setRecordingInputs()
{
    if (!m_prefWindow)
        return;
    // Devices are listed while pane 9 is showing. A call on another pane just marks the lists as
    // stale, and changePrefPaneCore calls again when pane 9 opens.
    if (m_currentPane != 9) {
        m_haveRecordingList = false;
        return;
    }
    NBPrefWindow &window = *m_prefWindow;
    window.avSpinner->show();
    // A preferred device that is not present falls back to the first item, and the stored
    // preference stays as it is. If the third device matches, chosen is 2. An empty list shows one
    // disabled placeholder.
    const auto fill = [](QComboBox *popup, const QVariantList &devices, const QString &preferred) {
        popup->clear();
        int chosen = 0;
        for (int index = 0; index < devices.size(); ++index) {
            const QVariantMap device = devices[index].toMap();
            popup->addItem(device.value(QStringLiteral("name")).toString());
            if (device.value(QStringLiteral("guid")).toString() == preferred)
                chosen = index;
        }
        if (devices.isEmpty())
            popup->addItem(QStringLiteral("None Found"));
        popup->setCurrentIndex(chosen);
        popup->setEnabled(!devices.isEmpty());
    };
    // Kept in the order of the popup's items, so that an item's index is also its place in this
    // list.
    m_audioInputs = NBRecorder::copyAudioInputDicts();
    fill(window.audioPopup, m_audioInputs, m_preferredAudioGuid);
    m_videoInputs = NBRecorder::copyVideoInputDicts();
    fill(window.videoPopup, m_videoInputs, m_preferredVideoGuid);
    window.avSpinner->hide();
    m_haveRecordingList = true;
}

void NBPrefController::setShortcutText()
{
    if (!m_prefWindow)
        return;
    NBPrefWindow &window = *m_prefWindow;
    const int row = window.shortcutTable->currentRow();
    // Filling the editor is not an edit, so its change signal must not reach a handler that would
    // store the text again.
    const QSignalBlocker quiet(window.shortcutText);
    window.shortcutText->setPlainText(row >= 0 ? m_shortcuts[size_t(row)] : QString());
    // firstTimeSetup calls this before the window is shown, and a hidden editor should not claim
    // the focus.
    if (window.shortcutText->isVisible())
        window.shortcutText->setFocus(Qt::OtherFocusReason);
    window.shortcutText->selectAll();
}

void NBPrefController::changeShortcutText(int32_t row, const QString &text)
{
    // A negative row becomes a huge unsigned index, -1 turning into 4294967295, so the single
    // upper bound in setShortcut refuses it too.
    setShortcut(uint32_t(row), text);
}

void NBPrefController::setShortcut(uint32_t index, const QString &text)
{
    BW_ASSERT(index < kShortcutCount, "Index out of range", return);
    m_shortcuts[index] = text.isEmpty() ? QStringLiteral("") : text;
}

// False means that no usable character was found: the old bookmark stays and m_invalidBookmark is
// set until a later call succeeds. Empty text is no failure; it restores the default flag and
// writes it into the field.
bool NBPrefController::changeBookmark(const QString &text)
{
    char16_t character = u'\u2691';
    if (!text.isEmpty()) {
        character = validateFirstUnicodeCharacter(text);
        if (character == 0) {
            m_invalidBookmark = true;
            return false;
        }
    } else if (m_prefWindow) {
        m_prefWindow->bookmarkField->setText(QStringLiteral("\u2691"));
    }
    // Stored before updateLumaret and the notification, so that whatever they refresh reads the
    // new character.
    m_bookmarkCharacter = character;
    m_invalidBookmark = false;
    updateLumaret();
    platform::Center().postNotification(QStringLiteral("hfquilo.pageBreak"));
    return true;
}

void NBPrefController::changeSubscript(measure shift)
{
    m_defaultSubscript = shift;
}

// Each bound field shows its value again in the new unit.
void NBPrefController::unitsChanged()
{
    if (m_prefWindow)
        m_prefWindow->refreshBoundControls();
}

void NBPrefController::updateTemplates()
{
    if (!m_prefWindow)
        return;
    QTreeWidget *outline = m_prefWindow->templateOutline;
    // Refilling and selecting move the current item; with signals on, a selection handler could
    // overwrite m_defaultTemplate halfway through.
    const QSignalBlocker quiet(outline);
    FillTemplateOutline(*outline, templateGroups());
    QTreeWidgetItem *found = nullptr;
    // The last group and template of the default's domain and name win.
    if (m_defaultTemplate) {
        for (int group = outline->topLevelItemCount() - 1; group >= 0 && !found; --group) {
            QTreeWidgetItem *groupItem = outline->topLevelItem(group);
            for (int child = groupItem->childCount() - 1; child >= 0 && !found; --child) {
                QTreeWidgetItem *item = groupItem->child(child);
                if (item->text(0) == m_defaultTemplate->name() &&
                    item->data(0, Qt::UserRole).toInt() == m_defaultTemplate->domain()) {
                    found = item;
                    // Marks the group as open so that setTemplateOutlineState, which therefore has
                    // to follow the search, unfolds it around the selected template.
                    m_templateOpenFlags.insert(groupItem->text(0), true);
                }
            }
        }
    }
    setTemplateOutlineState();
    // A default that is no longer in the outline is dropped. The first template of the first group
    // is selected instead, which templateSelectionChanged also reads as no template.
    if (!found) {
        m_defaultTemplate.reset();
        QTreeWidgetItem *first = outline->topLevelItemCount() ? outline->topLevelItem(0) : nullptr;
        found = first && first->childCount() ? first->child(0) : nullptr;
    }
    if (found) {
        outline->setCurrentItem(found);
        outline->scrollToItem(found, QAbstractItemView::PositionAtCenter);
    }
}

// Groups open as the user left them.
void NBPrefController::setTemplateOutlineState()
{
    if (!m_prefWindow)
        return;
    ApplyTemplateOpenFlags(*m_prefWindow->templateOutline, m_templateOpenFlags);
}

// The user's own group and its blank template at its head mean no template.
void NBPrefController::templateSelectionChanged()
{
    QTreeWidget *outline = m_prefWindow->templateOutline;
    QTreeWidgetItem *item = outline->currentItem();
    // A group's heading has no parent item, so choosing one clears the default just as having no
    // selection does.
    if (!item || !item->parent()) {
        m_defaultTemplate.reset();
        return;
    }
    // Positions in the outline serve as indexes into this list, so the outline must keep the
    // source's order. The range test below leaves the default unchanged when the list is shorter
    // than the outline.
    const std::vector<NBTemplateGroup> groups = templateGroups();
    const int group = outline->indexOfTopLevelItem(item->parent());
    const int child = item->parent()->indexOfChild(item);
    if (group == 0 && child == 0) {
        m_defaultTemplate.reset();
        return;
    }
    if (size_t(group) < groups.size() && size_t(child) < groups[size_t(group)].templates.size())
        m_defaultTemplate = groups[size_t(group)].templates[size_t(child)];
}
