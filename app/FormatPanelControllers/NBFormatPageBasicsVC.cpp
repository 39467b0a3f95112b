/*
 * Shows a page's name, date, indentation, title, lock, grid and print settings as form controls,
 * and writes edits back to the page. loadView builds the controls, awakeFromNib connects them and
 * subscribes to notices, and selectionChanged fills them through showPage. Edits other than the
 * title and the lock record undo first, then change the page and save it; some also post a notice.
 * m_pageGuid remembers which page the controls hold, so that text-selection notices pass without a
 * refill and edits to that page made elsewhere cause one.
 */
#include "FormatPanelControllers/NBFormatPageBasicsVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Model/NBDateText.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace {

// Deeper indentation than this is lost in the navigator's list.
constexpr int kMaxIndent = 8;

// A null notice is no text-selection notice, so selectionChanged(nullptr) refills the controls
// even for the same page.
bool IsTextSelectionNotice(const platform::Notification *notice)
{
    return notice && notice->name == QLatin1String("lmb.selectionChange");
}

} // namespace

QWidget *NBFormatPageBasicsVC::loadView()
{
    // The controls are children of this widget and are deleted with it; the panel keeps plain
    // pointers to them.
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_nameField = new QLineEdit(view);
    m_datePicker = new QDateTimeEdit(view);
    m_datePicker->setCalendarPopup(true);
    m_indentField = new QSpinBox(view);
    m_indentField->setRange(0, kMaxIndent);
    // Without keyboard tracking valueChanged waits until typing ends, so half-typed numbers do not
    // reach setIndent.
    m_indentField->setKeyboardTracking(false);
    m_titleButton = new QCheckBox(QStringLiteral("Show title"), view);
    m_lockButton = new QCheckBox(QStringLiteral("Locked"), view);
    m_snapButton = new QCheckBox(QStringLiteral("Snap to grid"), view);
    m_alignButton = new QCheckBox(QStringLiteral("Align text to grid"), view);
    m_noPrintButton = new QCheckBox(QStringLiteral("Don't print"), view);
    m_lastChangeField = new QLabel(view);
    m_modifierField = new QLabel(view);
    AddPanelRow(*grid, QStringLiteral("Name:"), m_nameField);
    AddPanelRow(*grid, QStringLiteral("Date:"), m_datePicker);
    AddPanelRow(*grid, QStringLiteral("Indent:"), m_indentField);
    for (QCheckBox *box : {m_titleButton, m_lockButton, m_snapButton, m_alignButton, m_noPrintButton})
        AddPanelRow(*grid, QString(), box);
    AddPanelRow(*grid, QStringLiteral("Changed:"), m_lastChangeField);
    AddPanelRow(*grid, QStringLiteral("By:"), m_modifierField);
    FinishPanelView(*view, QStringLiteral("Page Basics"));
    return view;
}

void NBFormatPageBasicsVC::awakeFromNib()
{
    // The base class runs before the connections are made, so whatever it sets in the controls
    // starts no edit.
    NBFormatModelVC::awakeFromNib();
    actOnEdit(m_nameField, [this] { rename(); });
    // valueChanged and dateTimeChanged also fire when code sets a value, so showPage has to block
    // them. The check boxes use clicked, which setChecked does not emit.
    connect(m_indentField, &QSpinBox::valueChanged, this, &NBFormatPageBasicsVC::setIndent);
    connect(m_datePicker, &QDateTimeEdit::dateTimeChanged, this, &NBFormatPageBasicsVC::setPageDate);
    connect(m_titleButton, &QCheckBox::clicked, this, &NBFormatPageBasicsVC::setShowTitle);
    connect(m_lockButton, &QCheckBox::clicked, this, &NBFormatPageBasicsVC::setLocked);
    connect(m_snapButton, &QCheckBox::clicked, this, &NBFormatPageBasicsVC::setSnap);
    connect(m_alignButton, &QCheckBox::clicked, this, &NBFormatPageBasicsVC::setAlign);
    connect(m_noPrintButton, &QCheckBox::clicked, this, &NBFormatPageBasicsVC::setNoPrint);

    platform::NotificationCenter &center = platform::Center();
    for (const QString &name : {QStringLiteral("hfquilo.itemRename"), QStringLiteral("hfquilo.externalRename")})
        center.addObserver(this, name, windowNotice(),
                           [this](const platform::Notification &notice) { renamedElsewhere(notice); });
    // A note added or removed elsewhere changes the page: show it anew. The
    // page's GUID names it, whichever form of its notebook sent the notice.
    center.addObserver(this, QStringLiteral("hfquilo.pageEdit"), nullptr, [this](const platform::Notification &notice) {
        // An empty GUID means no page has been shown yet, so there is nothing to refill.
        if (!m_pageGuid.isEmpty() && notice.userInfo.value(QStringLiteral("guid")).toString() == m_pageGuid) {
            // Forgotten here and stored again by selectionChanged; if there is no page by then it
            // stays empty, and further edit notices are ignored until a page is shown.
            m_pageGuid.clear();
            selectionChanged(nullptr);
        }
    });
    // Aligning text needs rule lines, so a rule change in this notebook can turn the align box on
    // or off.
    center.addObserver(this, QStringLiteral("hfquilo.ruleLines"), nullptr, [this](const platform::Notification &notice) {
        if (NotebookOfNotice(notice.userInfo) == notebook())
            enableAlignment();
    });
}

void NBFormatPageBasicsVC::selectionChanged(const platform::Notification *notice)
{
    if (!page() || isForeignNotice(notice))
        return;
    {
        // The lock is read again on each notice that gets this far, even where the other controls
        // are kept.
        const QSignalBlocker quiet(m_lockButton);
        m_lockButton->setChecked(page()->locked());
    }
    // Same page and only the text selection moved: the fields keep what the user is typing. Any
    // other notice, or another page, refills them.
    if (m_pageGuid == page()->guid() && IsTextSelectionNotice(notice))
        return;
    m_pageGuid = page()->guid();
    showPage();
}

// Needs a page: selectionChanged checks for one before calling. The name, date and indent fields
// are blocked while they are filled; otherwise showing a page would count as editing its date or
// indentation and add undo steps.
void NBFormatPageBasicsVC::showPage()
{
    const NBPage &shown = *page();
    const QSignalBlocker quietName(m_nameField);
    const QSignalBlocker quietDate(m_datePicker);
    const QSignalBlocker quietIndent(m_indentField);
    m_nameField->setText(shown.safeName());
    m_datePicker->setDateTime(QDateTime::fromSecsSinceEpoch(qint64(shown.pageTime())));
    // Limited before the narrowing to int: a stored indent of 12 shows as 8, and the page keeps
    // its 12 until the user changes the field.
    m_indentField->setValue(int(std::min<uint64_t>(shown.indent(), kMaxIndent)));
    NBPageView *view = pageView();
    // The title is looked up in the page view, not in the page, so without a view the box is
    // unchecked.
    m_titleButton->setChecked(view && view->titleNote());
    m_snapButton->setChecked(shown.snapToGrid());
    m_alignButton->setChecked(shown.alignTextToGrid());
    m_noPrintButton->setChecked(shown.noPrint());
    enableAlignment();
    m_lastChangeField->setText(MediumDateShortTimeText(shown.modificationTime()));
    m_modifierField->setText(shown.modifier());
}

// Text can be aligned only on an unlocked page that snaps to the grid and has a rule kind other
// than 0. Just the enabled state changes here; the check mark still shows the stored setting.
void NBFormatPageBasicsVC::enableAlignment()
{
    const NBPage *shown = page().get();
    m_alignButton->setEnabled(shown && shown->snapToGrid() && !shown->locked() && shown->ruleLine() != 0);
}

void NBFormatPageBasicsVC::renamedElsewhere(const platform::Notification &notice)
{
    if (page() && notice.userInfo.value(QStringLiteral("renamedItem")).toString() == page()->guid())
        m_nameField->setText(page()->safeName());
}

// An emptied name gives the page no name: the field shows the default one.
void NBFormatPageBasicsVC::rename()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown || !notebook())
        return;
    // Copied before the notice below goes out: renamedElsewhere may answer it by rewriting the
    // field, and the test for an empty name must see what the user typed.
    const QString name = m_nameField->text();
    // Recorded while the page still has its old name.
    recordNewStep(kUndoElement, kUndoNamePageTitle, {m_pageGuid});
    shown->setName(name);
    saveElement(shown);
    platform::Center().postNotification(QStringLiteral("hfquilo.externalRename"), windowNotice(),
                                        {{QStringLiteral("renamedItem"), shown->guid()}});
    if (name.isEmpty())
        m_nameField->setText(shown->safeName());
}

void NBFormatPageBasicsVC::setIndent()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    // The undo id is kept in the panel from one call to the next, unlike the check boxes, which
    // begin a new step for each click.
    recordUndo(m_indentUndoID, kUndoElement, kUndoNamePageIndentation, {shown->guid()});
    shown->setIndent(uint64_t(m_indentField->value()));
    saveElement(shown);
    platform::Center().postNotification(QStringLiteral("hfquilo.updateNavigator"), windowNotice());
}

// Dates before 1970 are stored as 1970 itself: the page's time is unsigned.
void NBFormatPageBasicsVC::setPageDate()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    recordUndo(m_dateUndoID, kUndoElement, kUndoNamePageDate, {shown->guid()});
    // The limit comes before the cast: a minute before 1970 is -60, which would otherwise wrap
    // round to a huge unsigned number.
    shown->setPageTime(uint64_t(std::max<qint64>(0, m_datePicker->dateTime().toSecsSinceEpoch())));
    saveElement(shown);
    NBPageView *view = pageView();
    if (view && view->titleNote())
        view->update();
}

void NBFormatPageBasicsVC::setShowTitle()
{
    NBPageView *view = pageView();
    if (!view)
        return;
    // This toggles the title rather than setting it from the box, so the box is then set from the
    // title note the view really has.
    view->toggleTitle(true);
    m_titleButton->setChecked(view->titleNote() != nullptr);
}

// The page may refuse the lock: the box shows what it has.
void NBFormatPageBasicsVC::setLocked()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    // The selection is dropped before the lock is set, while the page is still in its former
    // state.
    if (NBPageView *view = pageView())
        view->unselectAll();
    shown->setLockedForUI(m_lockButton->isChecked());
    m_lockButton->setChecked(shown->locked());
    // A locked page does not offer text alignment, so the align box follows the lock.
    enableAlignment();
}

void NBFormatPageBasicsVC::setSnap()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    recordNewStep(kUndoElement, kUndoNameSnapToGrid, {shown->guid()});
    shown->setSnapToGrid(m_snapButton->isChecked());
    saveElement(shown);
    // Turning snapping off disables the align box but leaves the page's alignment setting as it
    // was.
    enableAlignment();
    platform::Center().postNotification(QStringLiteral("hfquilo.snapLineHeight"), shown.get());
    if (NBPageView *view = pageView())
        view->owner()->updateToolbar();
}

void NBFormatPageBasicsVC::setAlign()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    recordNewStep(kUndoElement, kUndoNameAlignText, {shown->guid()});
    shown->setAlignTextToGrid(m_alignButton->isChecked());
    saveElement(shown);
    // The same notice as for snapping, with the page as its sender.
    platform::Center().postNotification(QStringLiteral("hfquilo.snapLineHeight"), shown.get());
}

void NBFormatPageBasicsVC::setNoPrint()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    // Unlike snapping and alignment, this setting posts no notice and redraws nothing.
    recordNewStep(kUndoElement, kUndoNameDontPrintPage, {shown->guid()});
    shown->setNoPrint(m_noPrintButton->isChecked());
    saveElement(shown);
}
