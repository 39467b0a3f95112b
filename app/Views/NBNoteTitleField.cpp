/*
 * Keeps a line edit in step with a note's name, which it reads and writes through the hooks. A
 * user's change goes through edited, which stores the name, saves the note and posts a notice; the
 * observer set in the constructor answers such notices with showName. The flag m_editingStarted
 * and the ID in m_undoID carry one editing from its first change to the loss of focus.
 */
#include "Views/NBNoteTitleField.h"

#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBUndo.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBNoteView.h"

#include "NotificationCenter.h"
#include "bwKernelGraphics.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QRegularExpression>

#include <utility>

namespace {

// Around the name's text.
constexpr double kNameMargin = 4;

QString FirstLine(const QString &text)
{
    // The earliest break of any kind ends the name: "a\r\nb" gives "a", and text beginning with a
    // break gives an empty name.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]")));
    return end < 0 ? text : text.left(end);
}

} // namespace

QFont NoteTitleFont()
{
    const QFont system = g_systemFont ? *g_systemFont : QApplication::font();
    return g_smallSystemFont ? *g_smallSystemFont : SmallSystemFont(system, system);
}

NBNoteTitleField::NBNoteTitleField(NBNoteView &owner, Hooks hooks)
    : QLineEdit(&owner), m_owner(owner), m_hooks(std::move(hooks))
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background: transparent; color: black;"));
    // textEdited comes only from the user's changes, not from setText, so showName and the cut in
    // edited do not call edited again.
    connect(this, &QLineEdit::textEdited, this, &NBNoteTitleField::edited);
    if (NBNotebook *notebook = m_owner.noteNotebook())
        platform::Center().addObserver(this, QStringLiteral("hfquilo.displayText"), notebook,
                                       [this](const platform::Notification &) { showName(); });
}

NBNoteTitleField::~NBNoteTitleField()
{
    // The observer's callback captures this, so it must not outlive the field.
    platform::Center().removeObserver(this);
}

void NBNoteTitleField::place(const QRectF &pageRect)
{
    // Starting from the unscaled font each time keeps zooms from compounding: 11 points at zoom 2
    // give 22 however often the field is placed.
    QFont font = NoteTitleFont();
    font.setPointSizeF(font.pointSizeF() * m_owner.zoom());
    setFont(font);
    setGeometry(DeviceRectForPageRect(pageRect, m_owner.zoom()));
    // Comes last because the elision measures with the font and width set above.
    showName();
}

void NBNoteTitleField::showName()
{
    const QString name = m_hooks.name();
    const int room = width() - int(kNameMargin * m_owner.zoom());
    // Eliding during an editing would let the ellipsis become part of the stored name.
    const QString shown = hasFocus() ? name : QFontMetrics(font()).elidedText(name, Qt::ElideRight, room);
    // setText moves the caret to the end, so equal text is left alone; otherwise the notice posted
    // by each keystroke would disturb typing in the middle.
    if (text() != shown)
        setText(shown);
}

void NBNoteTitleField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    showName();
}

void NBNoteTitleField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    showName();
    // Clearing the flag here makes the next change open a new undo step, and a focus that changed
    // nothing does not call the hook.
    if (std::exchange(m_editingStarted, false) && m_hooks.editingEnded)
        m_hooks.editingEnded();
}

void NBNoteTitleField::edited(const QString &text)
{
    NBNotebook *notebook = m_owner.noteNotebook();
    // The first change of an editing reserves its undo step.
    if (notebook && !std::exchange(m_editingStarted, true)) {
        notebook->setCurrentUndoID(notebook->currentUndoID() + 1);
        m_undoID = notebook->currentUndoID();
        NotifyNotebookChange(notebook, nullptr, QStringLiteral("lmb.selectionPriorityChange"), false);
    }
    const QString name = FirstLine(text);
    if (name != text)
        setText(name);
    SetUndoSingle(m_undoID, kUndoElement, kUndoNameDisplayText, m_owner.note()->guid());
    m_hooks.setName(name);
    m_owner.saveNote();
    NotifyNotebookChange(notebook, notebook, QStringLiteral("hfquilo.displayText"), false);
}
