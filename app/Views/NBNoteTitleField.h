#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>

class NBNoteView;

// The editable name under the icon of a file or audio note: borderless and
// centred in the small system font at the page's zoom. While it has the
// focus it shows the whole name, otherwise a name too long for it ends in an
// ellipsis. One editing (from its first change to focus out) is one undo
// step; a line break and what follows it are cut off; each change is given
// to the note, which is saved, and "hfquilo.displayText" is posted for its
// notebook, whose notices make every such field show its note's name again.
class NBNoteTitleField : public QLineEdit
{
    Q_OBJECT

public:
    struct Hooks {
        std::function<QString()> name;                   // the note's name now
        std::function<void(const QString &)> setName;    // gives the note the edited name
        std::function<void()> editingEnded;              // optional
    };

    NBNoteTitleField(NBNoteView &owner, Hooks hooks);
    ~NBNoteTitleField() override;

    // Places the field at the rectangle in the owner's page points.
    void place(const QRectF &pageRect);
    // Shows the note's name again.
    void showName();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void edited(const QString &text);

    NBNoteView &m_owner;
    Hooks m_hooks;
    uint32_t m_undoID = 0;
    bool m_editingStarted = false;
};

// The small system font of names under icons.
QFont NoteTitleFont();
