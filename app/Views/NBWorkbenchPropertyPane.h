#pragma once

class BWPropertyView;
class BWPropertyViewDelegate;
class NBWorkbenchOwner;
class QWidget;

// Fills a workbench pane with its property view, scrolled up and down only
// and edge to edge; the view asks the delegate for its levels and acts for
// the owner's window.
void PlacePropertyViewInPane(QWidget &pane, BWPropertyView &view, BWPropertyViewDelegate &delegate,
                             NBWorkbenchOwner *owner);
