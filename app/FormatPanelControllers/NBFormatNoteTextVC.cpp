/*
 * Builds the text note panel and carries values both ways between its controls and the selected
 * texts. selectionChanged gathers the texts whose documents load into m_zidir and merges their
 * settings into the controls; the box and tab handlers later walk that same list, so they depend
 * on that pass. They record undo first, then bring the note and its engine document into step,
 * then save. Colour and font changes take another way: they are handed to the page view and do not
 * touch m_zidir.
 */
#include "FormatPanelControllers/NBFormatNoteTextVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"
#include "Views/NBPageView.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"
#include "layout/draftLayout.h"
#include "layout/fonts.h"
#include "properties/property.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// The widest default tab the slider offers, in points.
constexpr int kWidestDefaultTab = 144;
// What a colour well shows when no text had a colour to show.
constexpr Kolor kNoTextSeen{0xFE000000u};
// What the colour well holds from loadView until selectionChanged first puts a text's colour, or
// kNoKolor, there.
constexpr Kolor kOpaqueBlackText{0x64000000u};

Qt::CheckState StateOf(bool on)
{
    return on ? Qt::Checked : Qt::Unchecked;
}

// A box showing the zidir' common state: mixed once one differs.
void MergeState(Qt::CheckState &state, bool on, bool first)
{
    // The first text sets the state; later ones confirm it or make it mixed. StateOf yields no
    // mixed value, so mixed stays: on, off, on gives Checked, then PartiallyChecked, and the third
    // text still differs from that.
    if (first)
        state = StateOf(on);
    else if (state != StateOf(on))
        state = Qt::PartiallyChecked;
}

// A box clicked out of the mixed state counts as on.
bool StateAfterClick(QCheckBox *box)
{
    // Clicks step a tristate QCheckBox from Unchecked to PartiallyChecked to Checked and round
    // again. Clicking an empty box thus lands on the mixed state, which is turned into Checked
    // here so that the handlers see plain on or off.
    if (box->checkState() == Qt::PartiallyChecked)
        box->setCheckState(Qt::Checked);
    return box->checkState() == Qt::Checked;
}

} // namespace

// The shared font panel stops reporting to a panel that goes.
NBFormatNoteTextVC::~NBFormatNoteTextVC()
{
    // showFontPanel hands over a callback that captures this; left registered, a later font choice
    // would run on a destroyed panel.
    ForgetSharedFontPanel(this);
}

QWidget *NBFormatNoteTextVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_fontDisplayField = new QLabel(view);
    m_fontDisplayField->setWordWrap(true);
    auto *fontsButton = new QPushButton(tr("Fonts…"), view);
    auto *enforceButton = new QPushButton(tr("Apply to All Text"), view);
    m_textColorSwatch = new NBColorWell(kOpaqueBlackText, view);
    // The field counts in measure units and the slider in whole points, yet both run from 0 to 144
    // points.
    m_defaultTabField = MakeMeasureField(view, kUnitCurrent, false, 0, measure(kWidestDefaultTab) * kEmuPerPoint);
    m_defaultTabSlider = new QSlider(Qt::Horizontal, view);
    m_defaultTabSlider->setRange(0, kWidestDefaultTab);
    m_spellButton = new QCheckBox(tr("Check spelling"), view);
    m_spellButton->setTristate(true);
    m_bookmarksButton = new QCheckBox(tr("Show bookmarks"), view);
    m_bookmarksButton->setTristate(true);
    auto *hiddenButton = new QPushButton(tr("Remove Hidden Formats"), view);
    AddPanelRow(*grid, tr("Font:"), m_fontDisplayField);
    AddPanelRow(*grid, QString(), fontsButton);
    AddPanelRow(*grid, QString(), enforceButton);
    AddPanelRow(*grid, tr("Colour:"), m_textColorSwatch);
    AddPanelRow(*grid, tr("Default tab:"), m_defaultTabField);
    AddPanelRow(*grid, QString(), m_defaultTabSlider);
    AddPanelRow(*grid, QString(), m_spellButton);
    AddPanelRow(*grid, QString(), m_bookmarksButton);
    grid->addWidget(hiddenButton, grid->rowCount(), 0, 1, 2);
    FinishPanelView(*view, tr("Text Note"));
    connect(fontsButton, &QPushButton::clicked, this, &NBFormatNoteTextVC::showFontPanel);
    connect(enforceButton, &QPushButton::clicked, this, &NBFormatNoteTextVC::enforceFont);
    connect(hiddenButton, &QPushButton::clicked, this, &NBFormatNoteTextVC::removeHiddenFormats);
    return view;
}

// The boxes are connected by clicked, which setCheckState does not emit, so showing a selection
// does not write back to the notes. The slider's valueChanged also fires when code moves it, which
// is why the code that shows a width blocks its signals first.
void NBFormatNoteTextVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    observeBlockColorChanges();
    connect(m_spellButton, &QCheckBox::clicked, this, &NBFormatNoteTextVC::toggleSpell);
    connect(m_bookmarksButton, &QCheckBox::clicked, this, &NBFormatNoteTextVC::toggleBookmarks);
    connect(m_defaultTabSlider, &QSlider::valueChanged, this, [this] { setDefaultTab(m_defaultTabSlider); });
    actOnEdit(m_defaultTabField, [this] { setDefaultTab(m_defaultTabField); });
    connect(m_textColorSwatch, &NBColorWell::kolorChanged, this, &NBFormatNoteTextVC::setTextColor);
}

void NBFormatNoteTextVC::selectionChanged(const platform::Notification *notice)
{
    const std::vector<std::shared_ptr<NBNote>> selected = selectedZidir(notice);
    // With nothing selected the controls and m_zidir stay as they were.
    if (selected.empty())
        return;
    m_zidir.clear();
    m_font.reset();
    m_currentKolor = kNoTextSeen;
    Qt::CheckState spelling = Qt::Unchecked;
    Qt::CheckState bookmarks = Qt::Unchecked;
    measure tab = kNoMeasure;
    for (const std::shared_ptr<NBNote> &note : selected) {
        auto text = std::dynamic_pointer_cast<NBTextNote>(note);
        if (!text || (note->noteType() != kNoteTypeText && note->noteType() != kNoteTypeTitle))
            continue;
        NBLumaretDocument *document = text->instantiateDocument();
        // toggleSpell and layOutAgain use document() without a test of their own, so a note
        // without a loaded document must not enter m_zidir.
        if (!document || !document->lumaretDoc())
            continue;
        // Taken before the push, so it is true for the first note that passes the filters, not for
        // the first one selected.
        const bool first = m_zidir.empty();
        m_zidir.push_back(text);
        PropertyRecord defaults{};
        SetDefaultProperties(document->lumaretDoc(), kPropChar, &defaults);
        const QFont font = FontForProperties(defaults.props.charProps);
        const Kolor kolor = defaults.props.charProps.textKolor;
        MergeState(bookmarks, !text->hideBookmarks(), first);
        MergeState(spelling, !text->suppressSpelling(), first);
        // The first text supplies the values the rest are compared with. Its colour may already be
        // kNoKolor, when its own is not valid.
        if (first) {
            tab = text->defaultTabWidth();
            m_font = font;
            m_currentKolor = KolorIsValid(kolor) ? kolor : kNoKolor;
            continue;
        }
        // Widths of 36, 36 and 72 points end as kNoMeasure, shown as no common width. The font
        // works alike: once reset it stays empty, because the test below needs a font to compare.
        if (tab != text->defaultTabWidth())
            tab = kNoMeasure;
        if (m_font && *m_font != font)
            m_font.reset();
        if (!KolorIsValid(kolor) || kolor != m_currentKolor)
            m_currentKolor = kNoKolor;
    }
    m_spellButton->setCheckState(spelling);
    m_bookmarksButton->setCheckState(bookmarks);
    setFontDescription();
    {
        // Moving the slider would otherwise emit valueChanged and have setDefaultTab write the
        // shown width into the texts.
        const QSignalBlocker quiet(m_defaultTabSlider);
        ShowMeasurePair(m_defaultTabField, m_defaultTabSlider, tab);
    }
    // The marker is still there when no note passed the filters; it must not reach the well as if
    // it were a colour.
    if (m_currentKolor == kNoTextSeen)
        m_currentKolor = kNoKolor;
    const QSignalBlocker quiet(m_textColorSwatch);
    m_textColorSwatch->setKolor(m_currentKolor);
}

// Only the field shows a unit; the slider counts points whatever unit is chosen.
void NBFormatNoteTextVC::unitsChanged(const platform::Notification &)
{
    RedrawMeasureField(m_defaultTabField);
}

// A 12 point font shows its family and, below it, "12.0 pt.". An empty m_font means either that
// the fonts differ or that no text was found.
void NBFormatNoteTextVC::setFontDescription()
{
    m_fontDisplayField->setText(m_font ? QStringLiteral("%1\n%2 pt.").arg(m_font->family()).arg(m_font->pointSizeF(), 0, 'f', 1)
                                       : QStringLiteral("<unknown font>"));
}

void NBFormatNoteTextVC::recordRun(uint32_t &runID)
{
    // The step covers the page view's selected notes, which may be more than m_zidir holds.
    // Without a page view nothing is recorded, but the caller still makes its change.
    if (NBPageView *view = pageView())
        recordUndo(runID, kUndoWithParent, kUndoNameFormatting, view->selectedNoteGuids());
}

void NBFormatNoteTextVC::toggleSpell()
{
    const bool check = StateAfterClick(m_spellButton);
    if (m_zidir.empty())
        return;
    recordRun(m_flagUndoID);
    for (const std::shared_ptr<NBTextNote> &note : m_zidir) {
        // The flag is the reverse of the box, so equal values mean a note needs changing: with
        // check true, a note whose suppressSpelling is false is already being checked and is
        // skipped.
        if (note->suppressSpelling() != check)
            continue;
        NBLumaretDocument *document = note->document();
        if (!check) {
            document->clearSpelling();
        } else {
            // A change of the whole text sets the checking going again.
            document->documentWillChange();
            document->documentDidChange();
            note->ensureChangesAreSaved();
        }
        note->setSuppressSpelling(!check);
        saveElement(note);
    }
}

void NBFormatNoteTextVC::toggleBookmarks()
{
    const bool show = StateAfterClick(m_bookmarksButton);
    if (m_zidir.empty())
        return;
    // The same run ID as in toggleSpell, so clicks on either box can join one undo step.
    recordRun(m_flagUndoID);
    for (const std::shared_ptr<NBTextNote> &note : m_zidir) {
        if (note->hideBookmarks() != show)
            continue;
        note->setHideBookmarks(!show);
        layOutAgain(*note, [show](LumaretDoc &engine) { engine.docProps.hideBookmarks = show ? 0 : 1; });
        saveElement(note);
    }
    // The marks take room: the zidir' heights may change.
    announceModelChange(QStringLiteral("hfquilo.noteSize"));
}

void NBFormatNoteTextVC::setDefaultTab(QWidget *sender)
{
    const measure width = MeasureFromControl(sender, kUserUnitStep);
    YankFocusForSliderPair(sender, m_defaultTabField);
    // 0 passes, since it is a valid width that stands for the application's own; a negative or
    // unreadable entry changes nothing.
    if (width == kNoMeasure || width < 0)
        return;
    {
        // Field and slider are brought into line whichever was used; unblocked, the slider would
        // call this method again.
        const QSignalBlocker quiet(m_defaultTabSlider);
        ShowMeasurePair(m_defaultTabField, m_defaultTabSlider, width);
    }
    if (m_zidir.empty())
        return;
    recordRun(m_tabUndoID);
    for (const std::shared_ptr<NBTextNote> &note : m_zidir) {
        if (note->defaultTabWidth() == width)
            continue;
        // 0 stays 0 in the note: the application's width, whatever it becomes.
        note->setDefaultTabWidth(width);
        // The engine needs a real width, so it gets the effective one while the note may keep 0.
        const int32_t effective = note->effectiveTabWidth();
        layOutAgain(*note, [effective](LumaretDoc &engine) { engine.docProps.defaultTabWidth = effective; });
        saveElement(note);
    }
    announceModelChange(QStringLiteral("hfquilo.noteSize"));
}

// The text keeps what the note's record says: it is stored with the record.
void NBFormatNoteTextVC::layOutAgain(NBTextNote &note, const std::function<void(LumaretDoc &)> &change)
{
    NBLumaretDocument *document = note.document();
    // The change has to lie between documentWillChange and documentDidChange, with InvalDoc after
    // it so that the layout is redone with the new value.
    document->documentWillChange();
    change(*document->lumaretDoc());
    InvalDoc(document->lumaretDoc());
    document->documentDidChange();
    note.ensureChangesAreSaved();
}

void NBFormatNoteTextVC::setTextColor()
{
    // While colour changes are blocked, a signal from the well must not recolour the text.
    if (colorChangesBlocked())
        return;
    if (NBPageView *view = pageView())
        view->changeTextColor(ColorFromKolor(m_textColorSwatch->storedKolor()));
}

void NBFormatNoteTextVC::showFontPanel()
{
    ShowSharedFontPanel(m_font, this, [this](const QFont &chosen) { changeFont(chosen); });
}

void NBFormatNoteTextVC::changeFont(const QFont &font)
{
    if (NBPageView *view = pageView())
        view->changeFont(font);
}

void NBFormatNoteTextVC::enforceFont()
{
    NBPageView *view = pageView();
    // An empty m_font leaves no single font to apply, so texts with differing fonts are left
    // alone.
    if (!view || !m_font)
        return;
    NBPageView::stealFirstResponder(page().get());
    view->changeFont(*m_font);
}

void NBFormatNoteTextVC::removeHiddenFormats()
{
    NBPageView *view = pageView();
    if (!view)
        return;
    NBPageView::stealFirstResponder(page().get());
    view->removeHiddenFormats();
}
