/*
 * Lists the styles of one format domain and applies, redefines, creates and renames them in the
 * shared styles document g_prefDoc. The list runs through updateStylePopup, which ends in
 * styleSelected to fill the name and description and remember the choice for the domain.
 * Redefining and creating read the formatting at the selection, stop unless it is of the domain's
 * kind, change g_prefDoc, refill the pop-up and set prefDirty. Applying changes the note's text
 * instead and leaves the styles alone.
 */
#include "FormatPanelControllers/NBFormatStyleVC.h"

#include "BWAlertService.h"
#include "BWArrayString.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowController.h"
#include "FormatPanelControllers/NBStyleNames.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "Model/NBTextStyles.h"
#include "NotificationCenter.h"
#include "OtherSources/styleDescriptionView.h"
#include "Views/NBFormatDomains.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"
#include "Views/NBNoteTextView.h"
#include "bwCharacters.h"
#include "bwKolor.h"
#include "bwStrings.h"
#include "host/engineState.h"
#include "layout/fonts.h"
#include "properties/fontNames.h"
#include "styles/style.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>

#include <algorithm>
#include <array>

namespace {

// The style last chosen in each format domain, for the whole run.
std::array<int32_t, kFormatDomainNoPane + 1> g_lastStyleOfDomain{};

// Returns a reference that callers also write through. Domains outside the array, such as -1,
// share one static slot, so a write never leaves the array. Slots start at 0, so style 0 is asked
// for until another is chosen.
int32_t &LastStyleOf(int32_t domain)
{
    static int32_t outside = 0;
    return domain >= 0 && size_t(domain) < g_lastStyleOfDomain.size() ? g_lastStyleOfDomain[size_t(domain)] : outside;
}

QString StyleNameOf(int32_t style)
{
    return g_prefDoc->styles->stringAtIndex(uint64_t(style));
}

const QString kStyleCantRename = QStringLiteral("Can't rename style.");
const QString kStyleRenameVerb = QStringLiteral("change the style name to");

// A style name holds letters, digits and spaces only.
bool IsStyleNameText(const QString &name)
{
    // Each UTF-16 unit is judged alone. An empty name would pass, but renameStyle returns before
    // it gets here with one.
    return std::all_of(name.begin(), name.end(), [](QChar unit) {
        if (unit == u' ')
            return true;
        const CharType type = TypeOfChar(unit.unicode());
        return type == kCharUpper || type == kCharLower || type == kCharDigit;
    });
}

} // namespace

QWidget *NBFormatStyleVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Style"));
    auto *grid = new QGridLayout(view);
    m_styleList = new QComboBox(view);
    m_applyButton = new QPushButton(tr("Apply"), view);
    m_nameField = new QLineEdit(view);
    m_descriptionView = new QTextEdit(view);
    m_descriptionView->setReadOnly(true);
    m_descriptionView->setFixedHeight(m_descriptionView->fontMetrics().lineSpacing() * 5);
    m_changeButton = new QPushButton(tr("Redefine"), view);
    m_newButton = new QPushButton(tr("New"), view);
    grid->addWidget(m_styleList, 0, 0);
    grid->addWidget(m_applyButton, 0, 1);
    grid->addWidget(new QLabel(tr("Name:"), view), 1, 0, 1, 2);
    grid->addWidget(m_nameField, 2, 0, 1, 2);
    grid->addWidget(m_descriptionView, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_changeButton);
    buttons->addWidget(m_newButton);
    grid->addLayout(buttons, 4, 0, 1, 2);
    return view;
}

void NBFormatStyleVC::awakeFromNib()
{
    // The domain must be settled before the pop-up is filled below. A window in another domain
    // leaves m_domain as it was, 9 unless setDomain changed it.
    if (windowController()) {
        const auto shown = int32_t(windowController()->formatDomain());
        if (shown == kStyleDomainList || shown == kStyleDomainParagraph || shown == kStyleDomainTable ||
            shown == kStyleDomainCharacter)
            m_domain = shown;
    }
    NBFormatTextBaseVC::awakeFromNib();
    updateStylePopup(LastStyleOf(m_domain));
    // activated follows the user's choice only, not setCurrentIndex, which is why updateStylePopup
    // calls styleSelected itself.
    connect(m_styleList, &QComboBox::activated, this, &NBFormatStyleVC::styleSelected);
    connect(m_applyButton, &QPushButton::clicked, this, &NBFormatStyleVC::applyStyle);
    connect(m_changeButton, &QPushButton::clicked, this, &NBFormatStyleVC::changeStyle);
    connect(m_newButton, &QPushButton::clicked, this, &NBFormatStyleVC::newStyle);
    actOnEdit(m_nameField, [this] { renameStyle(); });
    platform::NotificationCenter &center = platform::Center();
    // A redefined "Normal" changes what the character tab describes.
    center.addObserver(this, QStringLiteral("lmb.stylePropChange"), nullptr, [this](const platform::Notification &) {
        if (m_domain == kStyleDomainCharacter && selectedStyle() == 0)
            styleSelected();
    });
    center.addObserver(this, QStringLiteral("lmb.styleSheet"), nullptr,
                       [this](const platform::Notification &) { updateStylePopup(LastStyleOf(m_domain)); });
}

int32_t NBFormatStyleVC::selectedStyle() const
{
    // Rows carry the style number as item data; the row index is not a style number and must not
    // be used as one.
    return m_styleList->currentIndex() < 0 ? -1 : m_styleList->currentData().toInt();
}

void NBFormatStyleVC::updateStylePopup(int32_t style)
{
    {
        const QSignalBlocker quiet(m_styleList);
        m_styleList->clear();
        // Without the styles document (the engine not started) there is nothing to list.
        if (!g_prefDoc)
            return;
        for (const int32_t number : StylesForDomain(m_domain, 0))
            m_styleList->addItem(StyleNameOf(number), number);
        // If the list held styles 3, 7 and 12, style 7 would give row 1, while an unlisted 20
        // gives -1 and falls back to row 0. An empty list stays without a current row, and
        // styleSelected then does nothing.
        const int index = m_styleList->findData(style);
        m_styleList->setCurrentIndex(index < 0 ? 0 : index);
    }
    styleSelected();
}

void NBFormatStyleVC::styleSelected()
{
    const int32_t style = selectedStyle();
    if (style < 0)
        return;
    m_nameField->setText(StyleNameOf(style));
    // Style 0 keeps its name: the field is disabled here and renameStyle also turns it away.
    m_nameField->setEnabled(style != 0);
    DisplayStyleDescription(style, m_domain, *m_descriptionView, true);
    // This also runs after a refill, so a remembered style that is no longer listed is replaced by
    // the first one of the list.
    LastStyleOf(m_domain) = style;
}

void NBFormatStyleVC::applyStyle()
{
    const int32_t style = selectedStyle();
    NBLumaretDocument *text = document();
    if (style < 0 || !text)
        return;
    giveTextTheFocus();
    // documentWillChange and documentDidChange enclose the edit, and the selection notice goes out
    // only once the new style is in the text.
    text->documentWillChange();
    // The style is a step of its own, never part of the typing before it.
    if (NBNotebook *owning = notebook())
        owning->setUndoGroupingAllowed(false);
    ApplyStyleToText(*text, m_domain, style, true);
    text->documentDidChange();
    announceChange(QStringLiteral("lmb.selectionPriorityChange"));
}

// The button took the focus from the text, whose selection the style went
// to: the text has it back, still selected, and stays in the inspector.
void NBFormatStyleVC::giveTextTheFocus()
{
    // The caller has already checked that there is a document. The steps below give up quietly
    // when the note has no view on a page.
    NBTextNote *note = document()->note();
    NBPageView *shown = note ? NBPageView::pageViewForElement(note) : nullptr;
    auto *noteView = shown ? qobject_cast<NBTextNoteView *>(shown->noteView(note)) : nullptr;
    // Focus that is already inside the page view is left where it is.
    if (!noteView || !noteView->textView() || shown->isAncestorOf(QApplication::focusWidget()))
        return;
    noteView->textView()->setFocus(Qt::OtherFocusReason);
}

void NBFormatStyleVC::changeStyle()
{
    const int32_t style = selectedStyle();
    Pane *selection = pane();
    if (style < 0 || !selection)
        return;
    const int32_t propType = PropTypeForStyleDomain(m_domain);
    PropertyRecord primary;
    PropertyRecord secondary;
    document()->getProperties(selection, &primary, &secondary, m_domain);
    // Nothing of the tab's kind at the selection (no list, no table).
    if (primary.propType != propType)
        return;
    // The entry is read before the change so that its basedOn and nextStyle can be passed back
    // unaltered; a redefinition replaces formatting, not the links to other styles.
    const StyleEntry entry = StyleEntryAt(g_prefDoc, uint32_t(style));
    int32_t kind = propType;
    if (style == 0 && m_domain == kStyleDomainCharacter) {
        // "Normal" keeps its paragraph and takes the characters, which are
        // also what new text starts with.
        secondary = primary;
        // The copy above has to come first: primary still held the selection's characters and is
        // now overwritten by the stored paragraph record. kind changes with it, since the first
        // record is no longer of the tab's own type.
        primary = StoredRecordAt(g_prefDoc, entry.firstFormatting);
        kind = kPropPara;
        const CharProperties &characters = secondary.props.charProps;
        NBPrefController &preferences = NBPrefController::sharedInstance();
        // The default font is replaced only if the index lies in the name table and the size is
        // above zero; with 40 names, 39 passes and 40 does not. The default colour is set either
        // way.
        if (characters.fontIndex < FontNamesSnapshot()->size() && characters.quarto > 0)
            preferences.setDefaultFont(FontForProperties(characters));
        preferences.setDefaultColor(ColorFromKolor(characters.textKolor));
    } else if (style == 0 && m_domain == kStyleDomainParagraph) {
        // The reverse of the character case: the paragraph comes from the selection and "Normal"
        // keeps its stored characters.
        secondary = StoredRecordAt(g_prefDoc, entry.secondFormatting);
    }
    if (!ChangeStyle(g_prefDoc, uint32_t(style), uint32_t(kind), entry.basedOn, entry.nextStyle, primary, secondary))
        return;
    // Refilling also redraws the description through styleSelected. A refused change returns above
    // and leaves both the pop-up and the dirty mark untouched.
    updateStylePopup(style);
    g_prefDoc->prefDirty = true;
}

void NBFormatStyleVC::newStyle()
{
    Pane *selection = pane();
    if (!selection || !g_prefDoc)
        return;
    PropertyRecord primary;
    PropertyRecord secondary;
    document()->getProperties(selection, &primary, &secondary, m_domain);
    // As in changeStyle, a selection without the tab's kind of formatting, such as no table on the
    // table tab, makes no style.
    if (primary.propType != PropTypeForStyleDomain(m_domain))
        return;
    QStringList names;
    for (int i = 0; i < m_styleList->count(); ++i)
        names.append(m_styleList->itemText(i));
    const uint32_t created =
        CreateStyle(g_prefDoc, UnusedStyleName(names), kUserStyleId, 0, kNoStyle, primary, secondary);
    if (created == kNoIndex)
        return;
    // The refill selects the new style and puts its name in the field, so it must come before
    // selectAll; typing then replaces the generated name.
    updateStylePopup(int32_t(created));
    m_nameField->setFocus(Qt::OtherFocusReason);
    m_nameField->selectAll();
    g_prefDoc->prefDirty = true;
}

// Gives the text of the alert, or nothing when the name may be used. Characters are checked first,
// then the name is compared with the styles of every domain, not just those in the pop-up.
std::optional<QString> NBFormatStyleVC::renameRefusal(const QString &name) const
{
    if (!IsStyleNameText(name))
        return QStringLiteral("I can't %1 \"%2\" because style names may only contain letters, numbers, and spaces. "
                              "Please choose another name.")
            .arg(kStyleRenameVerb, name);
    const int32_t style = selectedStyle();
    // Style 0 is compared here because the loop starts at 1.
    bool taken = isFuzzyEqualToString(name, StyleNameOf(0));
    // Entries from kFirstDefaultStyle on are not compared, so their names do not block a new one.
    const uint64_t count = std::min<uint64_t>(g_prefDoc->styles->count(), kFirstDefaultStyle);
    for (uint64_t other = 1; other < count && !taken; ++other) {
        // The selected style is passed over, so its present name does not count as taken; entries
        // of type kPropNone do not hold a name either.
        if (int32_t(other) != style && StyleEntryAt(g_prefDoc, uint32_t(other)).propType != uint32_t(kPropNone))
            taken = isFuzzyEqualToString(name, StyleNameOf(int32_t(other)));
    }
    if (!taken)
        return std::nullopt;
    return QStringLiteral("I can't %1 \"%2\" because that name is already in use. Please choose another name.")
        .arg(kStyleRenameVerb, name);
}

void NBFormatStyleVC::renameStyle()
{
    const int32_t style = selectedStyle();
    const QString name = m_nameField->text();
    if (style <= 0 || name.isEmpty())
        return;
    if (const std::optional<QString> refusal = renameRefusal(name)) {
        // After a refusal the field goes back to the stored name and the styles document is
        // unchanged.
        GiveAlert(kStyleCantRename, *refusal);
        m_nameField->setText(StyleNameOf(style));
        return;
    }
    StyleEntry entry{};
    // The entry is read and written back under the same number with only its name replaced, so
    // whatever refers to the style by number still finds it. The pop-up is refilled afterwards
    // because its rows hold copies of the names.
    g_prefDoc->styles->getEntry(&entry, uint64_t(style));
    g_prefDoc->styles->replaceEntry(&entry, name, uint64_t(style));
    RebuildStyleList(g_prefDoc);
    updateStylePopup(style);
    g_prefDoc->prefDirty = true;
    m_nameField->setFocus(Qt::OtherFocusReason);
}
