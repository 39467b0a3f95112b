/*
 * Connects a property view to its delegate and window, then makes it the whole content of a pane
 * inside a scroll area.
 */
#include "Views/NBWorkbenchPropertyPane.h"

#include "BWPropertyView.h"
#include "Views/NBWorkbenchOwner.h"

#include <QScrollArea>
#include <QVBoxLayout>

void PlacePropertyViewInPane(QWidget &pane, BWPropertyView &view, BWPropertyViewDelegate &delegate,
                             NBWorkbenchOwner *owner)
{
    view.setDelegate(&delegate);
    view.setWindowController(dynamic_cast<QObject *>(owner));
    auto *scrollArea = new QScrollArea(&pane);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    // The scroll area becomes the view's parent, so the view is destroyed with the pane.
    scrollArea->setWidget(&view);
    auto *layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);
}
