/*
 * Edits a page's time in a sheet and commits it as an undoable change. The picker is filled from
 * the page's seconds since 1970, and ok() converts the picker's value back and compares it with
 * the page before touching anything. The page and its view are held weakly, since either may go
 * while the sheet is open; ok() then just closes.
 */
#include "DialogControllers/NBPageDateDialog.h"

#include "Model/NBNotebook.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "Views/NBPageView.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

NBPageDateDialog *NBPageDateDialog::updateDate(NBPageView &view)
{
    if (!view.page())
        return nullptr;
    auto *dialog = new NBPageDateDialog(view);
    // The completion has nothing to do, because ok() applies the change itself.
    dialog->runSheet(view.window(), nullptr, [](bool) {});
    return dialog;
}

NBPageDateDialog::NBPageDateDialog(NBPageView &view)
    : NBSheetDialog(QStringLiteral("HelpPageDate"), QStringLiteral("Page Date and Time")),
      m_hostView(&view),
      m_page(view.page()),
      m_datePicker(new QDateTimeEdit(this))
{
    setWindowTitle(QStringLiteral("Page Date and Time"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setDisplayFormat(QStringLiteral("d MMMM yyyy  HH:mm:ss"));
    if (const std::shared_ptr<NBPage> page = m_page.lock())
        setDate(QDateTime::fromSecsSinceEpoch(qint64(page->pageTime())));
    QPushButton *now = buttonBox()->addButton(QStringLiteral("Now"), QDialogButtonBox::ActionRole);
    connect(now, &QPushButton::clicked, this, &NBPageDateDialog::handleNow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_datePicker);
    layout->addWidget(buttonBox());
}

QDateTime NBPageDateDialog::date() const
{
    return m_datePicker->dateTime();
}

void NBPageDateDialog::setDate(const QDateTime &date)
{
    m_datePicker->setDateTime(date);
}

void NBPageDateDialog::ok()
{
    const std::shared_ptr<NBPage> page = m_page.lock();
    NBNotebook *notebook = m_hostView ? m_hostView->notebook() : nullptr;
    // A date before 1970 is kept as its start.
    const uint64_t chosen = uint64_t(std::max<qint64>(date().toSecsSinceEpoch(), 0));
    // Both sides are whole seconds. One second before 1970 gives -1, which was raised to 0 above;
    // cast directly, it would wrap to a huge unsigned time.
    if (page && notebook && chosen != page->pageTime()) {
        // A fresh undo ID makes the change a step of its own, and the entry is made while the page
        // still has its old time.
        notebook->setCurrentUndoID(notebook->currentUndoID() + 1);
        SetUndoSingle(notebook->currentUndoID(), kUndoElement, kUndoNamePageDate, page->guid());
        page->setPageTime(chosen);
        if (notebook->storage())
            notebook->storage()->saveElement(page);
        m_hostView->update();
    }
    accept();
}

void NBPageDateDialog::handleNow()
{
    // ok() reads the time back from the picker, so it must be set first.
    setDate(QDateTime::currentDateTime());
    ok();
}
