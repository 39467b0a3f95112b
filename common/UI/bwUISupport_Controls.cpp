#include "bwUISupport.h"

#include "BWColorWell.h"
#include "bwKernelGraphics.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

QWidget *ActiveColorWell(QWidget *view)
{
    if (const auto *well = dynamic_cast<const BWColorWell *>(view))
        return well->isActive() ? view : nullptr;
    const QObjectList &children = view->children();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (!(*child)->isWidgetType())
            continue;
        if (QWidget *found = ActiveColorWell(static_cast<QWidget *>(*child)))
            return found;
    }
    return nullptr;
}

void RemoveTrackingAreas(QWidget *view)
{
    view->setMouseTracking(false);
}

QLineEdit *NewTextField(QWidget *superview, std::function<void(QLineEdit *)> action, const QString &text,
                        const QFont *font, const QRect &frame)
{
    auto *field = new QLineEdit;
    field->setGeometry(frame);
    field->setFont(font ? *font : g_systemFont ? *g_systemFont : QApplication::font());
    field->setFrame(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setText(text);
    if (action) {
        QObject::connect(field, &QLineEdit::returnPressed, superview ? superview : field,
                         [field, action = std::move(action)] { action(field); });
    }
    if (superview) {
        field->setParent(superview);
        field->raise();
        field->show();
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
    return field;
}

void YankFocusForSliderPair(QWidget *control, QWidget *pairedView)
{
    if (!control || !pairedView)
        return;
    if (!qobject_cast<QAbstractSlider *>(control) && !qobject_cast<QAbstractSpinBox *>(control))
        return;
    QWidget *focus = control->window()->focusWidget();
    const bool isTextView = qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) ||
                            qobject_cast<QPlainTextEdit *>(focus);
    if (isTextView && (focus == pairedView || pairedView->isAncestorOf(focus)))
        focus->clearFocus();
}

int FunctionKeyForEvent(const QKeyEvent *event)
{
    const int key = event->key();
    return key >= Qt::Key_F1 && key <= Qt::Key_F16 ? key - Qt::Key_F1 + 1 : 0;
}
