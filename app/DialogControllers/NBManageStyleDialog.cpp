/*
 * Lists text styles and note borders in one list and applies or deletes the selected one. Rows are
 * backed by style numbers in m_styleNumbers, and the sign and range of a number decide which path
 * an action takes: negative numbers go to the page view's borders or the preferences, the others
 * to the text being typed or the preferences document. What a style can be applied to is fixed
 * when the sheet is built. Selecting a row refreshes the buttons and the description, and a
 * deletion rebuilds the list, because border numbers are derived from positions.
 */
#include "DialogControllers/NBManageStyleDialog.h"

#include "BWArrayString.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBTextNote.h"
#include "Model/NBTextStyles.h"
#include "NotificationCenter.h"
#include "OtherSources/styleDescriptionView.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBTextNoteView.h"
#include "bwLog.h"
#include "host/engineState.h"
#include "styles/style.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int32_t kNormalBorder = -1;

// The domains that name the default styles in the list.
QString DomainName(int32_t domain)
{
    switch (domain) {
    case kStyleDomainCharacter:
        return QStringLiteral("Text");
    case kStyleDomainParagraph:
        return QStringLiteral("Paragraph");
    case kStyleDomainTable:
        return QStringLiteral("Table");
    case kStyleDomainList:
        return QStringLiteral("List");
    default:
        return QString();
    }
}

QString StyleName(int32_t style)
{
    return g_prefDoc->styles->stringAtIndex(uint64_t(style));
}

// Entries under a heading row are set in by two em spaces.
QString Indented(const QString &name)
{
    return QStringLiteral("\u2003\u2003") + name;
}

} // namespace

NBManageStyleDialog *NBManageStyleDialog::runSheet(NBPageView &pageView)
{
    auto *dialog = new NBManageStyleDialog(pageView, NBPrefController::sharedInstance());
    // The static runSheet of this class hides the base's function of that name, so the call must
    // be qualified. The callback is empty because ok() and deleteStyle() do their work themselves.
    dialog->NBSheetDialog::runSheet(pageView.window(), nullptr, [](bool) {});
    return dialog;
}

NBManageStyleDialog::NBManageStyleDialog(NBPageView &pageView, NBPrefController &preferences)
    : NBSheetDialog(QStringLiteral("HelpStyle"), QStringLiteral("Manage Styles")),
      m_pageView(pageView),
      m_preferences(preferences),
      m_selectedZidir(pageView.selectedZidir()),
      m_styleList(new QListWidget(this)),
      m_descriptionView(new QTextEdit(this))
{
    setWindowTitle(QStringLiteral("Manage Styles"));
    // The typing view counts only if its note has a document, since ok() dereferences that
    // document. m_textNote is a QPointer and turns null if the view is destroyed while the sheet
    // is open; the page view and the preferences are plain references and must outlive the sheet.
    NBTextNoteView *typing = pageView.typingTextNoteView();
    if (typing && typing->textNote()->document())
        m_textNote = typing;

    m_descriptionView->setReadOnly(true);
    okButton()->setText(QStringLiteral("Apply"));
    m_deleteButton = buttonBox()->addButton(QStringLiteral("Delete"), QDialogButtonBox::ActionRole);
    connect(m_deleteButton, &QPushButton::clicked, this, &NBManageStyleDialog::deleteStyle);
    connect(m_styleList, &QListWidget::itemSelectionChanged, this, &NBManageStyleDialog::selectionChanged);
    // However it ends, typing goes on in the note it was in.
    connect(this, &QDialog::finished, this, [this] {
        if (m_textNote)
            m_textNote->textView()->setFocus();
    });
    platform::Center().addObserver(this, QStringLiteral("lmb.unitChange"), nullptr,
                                   [this](const auto &) { updateDescription(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_styleList, 2);
    layout->addWidget(m_descriptionView, 1);
    layout->addWidget(buttonBox());

    reloadStyles();
    m_styleList->setCurrentRow(0);
    // Called directly so that the buttons and the description are right even if the list is empty
    // and setCurrentRow emitted no signal.
    selectionChanged();
}

NBManageStyleDialog::~NBManageStyleDialog()
{
    // The observer's lambda captures this, so it must not outlive the sheet.
    platform::Center().removeObserver(this);
}

// Takes a number of 0 or more; callers sort out the borders first, as a negative one would be cast
// to a huge index. A default style carries its property type in the number: 5003 gives type 3 and
// leaves style at 0. For a style of the document the type is read from its entry and the number
// stays.
int32_t NBManageStyleDialog::domainForStyle(int32_t &style)
{
    uint32_t kind = 0;
    if (style >= kFirstDefaultStyle) {
        kind = uint32_t(style - kFirstDefaultStyle);
        style = 0;
    } else {
        kind = StyleEntryAt(g_prefDoc, uint32_t(style)).propType;
    }
    return StyleDomainForPropType(int32_t(kind));
}

QString NBManageStyleDialog::styleTitle(int32_t style) const
{
    if (style == kNormalBorder)
        return QStringLiteral("Note Border Normal (None)");
    // Turns the number back into an index of the named borders: -2 gives 0, -5 gives 3.
    if (style < kNormalBorder)
        return Indented(m_preferences.noteBorderStyles().at(size_t(-2 - style)).name);
    if (style != 0 && style < kFirstDefaultStyle)
        return Indented(StyleName(style));
    // A copy, because domainForStyle may write to its argument. Style 0 and the default styles get
    // here; they share the name of entry 0 and are told apart by the domain in front.
    int32_t number = style;
    return DomainName(domainForStyle(number)) + u' ' + StyleName(0);
}

std::optional<int32_t> NBManageStyleDialog::selectedStyle() const
{
    const QList<QListWidgetItem *> selected = m_styleList->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // Relies on row i of the list standing for m_styleNumbers[i], which reloadStyles sets up.
    return m_styleNumbers.at(size_t(m_styleList->row(selected.constFirst())));
}

bool NBManageStyleDialog::canApply() const
{
    const std::optional<int32_t> style = selectedStyle();
    if (!style)
        return false;
    // A border needs notes that were selected when the sheet opened, a text style needs the typing
    // view to be there still.
    return *style < 0 ? !m_selectedZidir.empty() : m_textNote != nullptr;
}

void NBManageStyleDialog::selectionChanged()
{
    const std::optional<int32_t> style = selectedStyle();
    okButton()->setEnabled(canApply());
    // Only what the user made can go: named borders, and styles of the
    // document other than "Normal", which the engine keeps.
    m_deleteButton->setEnabled(style && (*style < kNormalBorder || (*style > 0 && *style < kFirstDefaultStyle)));
    updateDescription();
}

void NBManageStyleDialog::updateDescription()
{
    // Cleared before the checks, so a border or an empty selection leaves no description of the
    // previous style behind.
    m_descriptionView->clear();
    const std::optional<int32_t> style = selectedStyle();
    if (!style || *style < 0)
        return;
    int32_t number = *style;
    const int32_t domain = domainForStyle(number);
    DisplayStyleDescription(number, domain, *m_descriptionView, false);
}

void NBManageStyleDialog::reloadStyles()
{
    // Numbers and rows are replaced together to keep them in step. The count of named borders is
    // passed because their numbers come from their positions.
    m_styleNumbers = StylesForDomain(kStyleDomainAll, int32_t(m_preferences.noteBorderStyles().size()));
    m_styleList->clear();
    for (const int32_t style : m_styleNumbers)
        m_styleList->addItem(styleTitle(style));
}

void NBManageStyleDialog::ok()
{
    const std::optional<int32_t> style = selectedStyle();
    // canApply() is asked again because the typing view may have gone since the button was last
    // updated.
    if (!style || !canApply())
        return;
    if (*style < 0) {
        // The normal border keeps this empty spec, which takes borders off; a named one overwrites
        // it.
        BorderSpec border{};
        if (*style < kNormalBorder)
            border = BorderOfStyle(m_preferences.noteBorderStyles().at(size_t(-2 - *style)));
        m_pageView.changeBorders(border);
    } else {
        NBLumaretDocument *document = m_textNote->textNote()->document();
        // For a default style domainForStyle turns the number into 0, so the domain alone tells
        // which default is applied.
        int32_t number = *style;
        const int32_t domain = domainForStyle(number);
        ApplyStyleToText(*document, domain, number, true);
        NotifyNotebookChange(m_pageView.notebook(), document, QStringLiteral("lmb.selectionPriorityChange"), true);
    }
    accept();
}

// Takes effect at once and leaves the sheet open, so closing it without Apply does not bring the
// style back.
void NBManageStyleDialog::deleteStyle()
{
    const std::optional<int32_t> style = selectedStyle();
    if (!style || *style >= kFirstDefaultStyle)
        return;
    if (*style == kNormalBorder) {
        LogString("Attempt to delete emprty border");
        return;
    }
    // If the engine refuses to delete a text style, the list stays as it is and no notice is
    // posted.
    if (*style < kNormalBorder)
        m_preferences.removeNoteBorderStyle(size_t(-2 - *style));
    else if (!DeleteStyle(g_prefDoc, uint32_t(*style)))
        return;
    // With a named border gone, the numbers of those after it shift, so the whole list is built
    // anew instead of dropping one row. The refilled list has no selection, and selectionChanged()
    // then disables Apply and Delete.
    reloadStyles();
    selectionChanged();
    platform::Center().postNotification(QStringLiteral("lmb.styleSheet"));
}
