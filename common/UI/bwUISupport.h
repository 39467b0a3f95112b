#pragma once

#include <QRect>
#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>

class QFont;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QTextDocument;
class QTextEdit;
class QUrl;
class QWidget;

// Window, panel, menu, text-field and key procedures that many windows and
// views share. Main thread only.

// Gives a window its standard size on its screen (else the first screen): the
// whole height and three quarters of the width of the screen's available area
// from its top-left corner; on a screen narrower than 1250 pixels, or without
// any screen, the window is maximised instead (one that already is stays so).
void SetStandardWindowSize(QWidget *window);
// The standard frame for a screen's available area; none when the window is to
// be maximised.
std::optional<QRect> StandardWindowFrame(const QRect &availableArea);

// Moves the window to the middle of the primary screen's available area.
void CentreWindowOnScreen(QWidget *window);

// Hides the shared font and colour panels and disconnects whoever listened to
// them, and forgets the colour panel's client. A panel never made is not made.
// Called before printing, undo and redo, the preferences and every reload of a
// property view.
void ClosePanels();

// Gives the menu's special-character items (actions named
// kInsertSpecialCharacterAction), in its submenus too, the font.
inline constexpr char kInsertSpecialCharacterAction[] = "insertSpecialCharacter";
void ApplyAttributesToMenu(QMenu *menu, const QFont &font);
// The character a special-character item inserts: the first of its title, a
// whole surrogate pair; empty for an empty title.
QString SpecialCharacterOfTitle(const QString &title);

// Hands a notebook file the user opened or saved to the application's recent
// documents (the application delegate's noteNewRecentDocument).
void AddFileToRecents(const QString &path);
void AddFileToRecents(const QUrl &fileUrl);

// The active colour well (BWColorWell) in the view: the view itself when it is
// a colour well (and active), else the first found among its children, last to
// first, depth first; none when there is none.
QWidget *ActiveColorWell(QWidget *view);

// The view stops following the mouse when no button is pressed (views call it
// as they shut down).
void RemoveTrackingAreas(QWidget *view);

// Runs the event loop for a tenth of a second, so that pending drawing reaches
// the screen during a long task. Events and timers of the loop may run inside.
void ForceScreenUpdate();

// A borderless text field on no background in the frame, with the text in the
// font (none: the system font), left-aligned, scrolling sideways. The action
// runs when Return is pressed. With a superview the field joins it above its
// other children, takes the keyboard focus and selects all its text; the
// superview owns it then, without one the caller does.
QLineEdit *NewTextField(QWidget *superview, std::function<void(QLineEdit *field)> action, const QString &text,
                        const QFont *font, const QRect &frame);

// A slider's action, called first: when the keyboard focus is in a text field
// inside the paired view (the number field belonging to the slider), the
// field's edit ends before the slider's new value is applied. Nothing happens
// for other controls and other focus.
void YankFocusForSliderPair(QWidget *control, QWidget *pairedView);

// The number of the function key pressed, 1 (F1) to 16 (F16); 0 for any other key.
int FunctionKeyForEvent(const QKeyEvent *event);

// A clickable link: the title and one space in the system font, underlined in
// the link colour, pointing at the URL, aligned as given and never wrapped.
std::unique_ptr<QTextDocument> LinkText(const QString &url, const QString &title, Qt::Alignment alignment);
// Fits the text view to the link: as wide as the link plus 4 and as tall, its
// top edge kept and, with centre, its middle too.
void AdjustScrollViewForLink(QTextEdit *textView, const QTextDocument &linkText, bool centre);
