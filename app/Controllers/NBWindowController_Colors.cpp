#include "Controllers/NBWindowController.h"

#include "Controllers/NBPrefController.h"
#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "OtherSources/colorPanelClient.h"
#include "OtherSources/sectionColor.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBMenuBar.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"

#include "bwQtColor.h"
#include "bwSharedPanels.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>

// The colour panel reports to the controller that opened it, with a tag
// saying what it edits; a drag through the panel is one undo step per
// element, since each change keeps the undo ID of its run.

namespace {

// What the colour panel edits for a notebook window.
enum ColorPanelTag : int32_t {
    kColorPanelText = 0,
    kColorPanelPageBackground = 1,
    kColorPanelSection = 5,
};

// Section-colour items: scheme × 10,000 + colour index.
constexpr int64_t kSchemeTagUnit = 10000;
constexpr int64_t kCustomColorItem = -2;

// A colour whose opacity rounds to nothing is no colour at all.
Kolor VisibleKolor(const QColor &color)
{
    const Kolor kolor = KolorFromColorCore(ColorFromQColor(color));
    return kolor.value() < 0x01000000u ? kNoKolor : kolor;
}

int64_t SectionColorIndexOfItem(int64_t tag)
{
    return tag % kSchemeTagUnit;
}

} // namespace

namespace {

// The text view of a text note that has the window's focus, or null.
NBLumaretView *FocusedTextView(const QWidget &window)
{
    return qobject_cast<NBLumaretView *>(NBMenuBar::commandFocus(window));
}

} // namespace

void NBWindowController::showColors()
{
    QColorDialog *panel = SharedColorPanelExists() ? SharedColorPanel() : nullptr;
    if (panel && panel->isVisible()) {
        DismissColorPanel();
        return;
    }
    if (NBLumaretView *text = FocusedTextView(*window())) {
        text->showColors();
        return;
    }
    ShowColorPanelFor(this, kColorPanelText, NBPrefController::sharedInstance().defaultColor(),
                      [this](const QColor &color) { changeColor(color); });
}

void NBWindowController::setPageBackgroundColor()
{
    const std::shared_ptr<NBPage> page = shownPage();
    if (!page)
        return;
    pageView()->turnOffInsertionPoint();
    pageView()->setFocus(Qt::OtherFocusReason);
    // A page without a colour starts from opaque white: the panel keeps the
    // opacity it starts with, and from none no colour could be chosen.
    const Kolor kolor = page->backgroundKolor();
    ShowColorPanelFor(this, kColorPanelPageBackground,
                      KolorIsValid(kolor) ? ColorFromKolor(kolor) : ColorFromKolor(kOpaqueWhite),
                      [this](const QColor &color) { changeColor(color); });
}

void NBWindowController::changeSectionColor(int64_t tag)
{
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    if (!section || !m_notebook)
        return;
    const int64_t index = SectionColorIndexOfItem(tag);
    if (index == kCustomColorItem) {
        BWColor start = BWColor::clearColor();
        if (section->colorIndex() >= 0 && section->colorIndex() < kStandardSectionColors) {
            ColorGroup group;
            GetColorGroupForIndex(section->colorIndex(), group);
            start = group.base;
        } else if (section->colorIndex() == kSectionColorCustom) {
            start = ColorFromKolor(section->kolor());
        } else {
            start = ColorFromKolor(kOpaqueWhite);
        }
        ShowColorPanelFor(this, kColorPanelSection, start, [this](const QColor &color) { changeColor(color); });
        return;
    }
    takeUndoID(m_sectionColorUndoID, section->guid());
    SetUndoSingle(m_sectionColorUndoID, kUndoElement, kUndoNameSectionColor, section->guid());
    section->changeColor(std::nullopt, index);
}

bool NBWindowController::handleSectionColorItem(QAction &item)
{
    const std::shared_ptr<NBPage> page = shownPage();
    const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr;
    if (!section || !m_notebook)
        return false;
    const int64_t tag = NBMenuBar::tag(item);
    const int64_t index = SectionColorIndexOfItem(tag);
    item.setCheckable(true);
    item.setChecked(section->colorIndex() == index ||
                    (section->colorIndex() == kSectionColorCustom && index == kCustomColorItem));
    // Swatches are drawn again when the preferences changed the scheme.
    const int32_t scheme = NBPrefController::sharedInstance().sectionColorScheme();
    if (index >= 0 && index < kStandardSectionColors && (item.icon().isNull() || tag / kSchemeTagUnit != scheme))
        SetSectionColorMenuItem(item, int32_t(index));
    return !m_notebook->isLocked() && !section->isLocked();
}

void NBWindowController::changeColor(const QColor &color)
{
    // Another client holds the panel, or the panel is being set up.
    if (m_blockColorChanges || !g_colorPanelReady || g_colorPanelClient != this || !m_notebook)
        return;
    const std::shared_ptr<NBPage> page = shownPage();
    switch (g_colorPanelTag) {
    case kColorPanelText:
        if (const std::optional<BWColor> chosen = ColorFromQColor(color))
            pageView()->changeTextColor(*chosen);
        break;
    case kColorPanelPageBackground:
        if (!page)
            return;
        takeUndoID(m_backColorUndoID, page->guid());
        SetUndoSingle(m_backColorUndoID, kUndoElement, kUndoNamePageBackgroundColor, page->guid());
        page->setBackgroundKolor(VisibleKolor(color));
        saveElement(page);
        pageView()->update();
        NotifyNotebookChange(m_notebook, nullptr, QStringLiteral("hfquilo.pageColor"), false);
        break;
    case kColorPanelSection:
        if (const auto section = page ? std::dynamic_pointer_cast<NBSection>(page->parent()) : nullptr) {
            takeUndoID(m_sectionColorUndoID, section->guid());
            SetUndoSingle(m_sectionColorUndoID, kUndoElement, kUndoNameSectionColor, section->guid());
            section->changeColor(VisibleKolor(color), -1);
        }
        break;
    default:
        // A format panel's colour well applies the colour itself.
        break;
    }
}

void NBWindowController::showFonts()
{
    QFontDialog *panel = SharedFontPanel();
    if (panel->isVisible()) {
        panel->hide();
        return;
    }
    if (NBLumaretView *text = FocusedTextView(*window())) {
        text->showFonts();
        return;
    }
    QObject::disconnect(panel, &QFontDialog::currentFontChanged, nullptr, nullptr);
    panel->setCurrentFont(NBPrefController::sharedInstance().defaultFont());
    connect(panel, &QFontDialog::currentFontChanged, this, [this](const QFont &chosen) {
        if (NBPageView *view = pageView())
            view->changeFont(chosen);
    });
    panel->show();
    panel->raise();
    // A single selected text note shows its own font.
    if (std::dynamic_pointer_cast<NBTextNote>(pageView()->singleSelectedNote()))
        pageView()->showSelectionFont();
}

void NBWindowController::applyDefaultFont()
{
    pageView()->applyDefaultFont();
}

void NBWindowController::changeFontSize(bool up)
{
    NBPageView *view = pageView();
    if (!view || !m_notebook)
        return;
    const std::vector<std::shared_ptr<NBNote>> selected = view->selectedZidir();
    SetUndoMultiple(NIL_UNDO_ID, kUndoElement, kUndoNameFormatting, view->selectedNoteGuids());
    for (const std::shared_ptr<NBNote> &note : selected) {
        auto *text = dynamic_cast<NBTextNote *>(note.get());
        auto *noteView = qobject_cast<NBTextNoteView *>(view->noteView(note.get()));
        NBLumaretDocument *document = text ? text->document() : nullptr;
        if (!document || !noteView || !noteView->textView())
            continue;
        view->invalidateNoteCasing(note.get());
        // The notebook's step above covers the text's own changes.
        document->setSuppressUndo(true);
        noteView->textView()->bumpFontSize(up);
        document->setSuppressUndo(false);
        view->invalidateNoteCasing(note.get());
    }
    NotifyNotebookChange(m_notebook, nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
}
