#pragma once

#include <QAccessibleWidget>

class LBDraftView;

// What screen readers and input methods read of a text view: its text, caret
// and selection. Offsets count from the first visible cp of the document;
// the marker characters of tables, lists and pictures read as U+FFFC.
class LBDraftViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LBDraftViewAccessible(LBDraftView *view);

    // Makes the accessible object of text views; installed once by the first view.
    static QAccessibleInterface *factory(const QString &className, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(QAccessible::Text type) const override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    LBDraftView *draftView() const;
    // The cp of offset 0, and the pane's selection as offsets; false without a pane.
    int32_t base() const;
    bool selectionOffsets(int *first, int *limit) const;
};
