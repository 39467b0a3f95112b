#pragma once

#include <QScrollArea>

class QScrollBar;

// Names of the notifications a notifying scroll view posts after the user has
// scrolled with one of its scroll bars; the object is the scrolled widget.
inline constexpr char kVerticalScrollNotification[] = "harrowfen.vscroll";
inline constexpr char kHorizontalScrollNotification[] = "harrowfen.hscroll";

// A scroll area that announces scrolling done through its scroll bars (arrows,
// track, thumb, wheel), once per action and after the content has moved, so
// that views beside it (the text ruler) can follow. Scrolling set by program
// announces nothing.
class BWNotifyingScrollView : public QScrollArea
{
    Q_OBJECT

public:
    explicit BWNotifyingScrollView(QWidget *parent = nullptr);

private:
    void scroll(QScrollBar *scroller, int action);
};
