#pragma once

#include "BWView.h"

#include <QPointer>

#include <cstdint>

class NBWorkbenchOwner;
class QLabel;

// The workbench functions: the pane the workbench shows, as the window, the
// preferences and the notebook record keep it.
enum NBWorkbenchFunction : int32_t {
    kWorkbenchDrawing = 0,
    kWorkbenchFavorites = 1,
    kWorkbenchFormat = 2,
    kWorkbenchSearch = 3,
    kWorkbenchTags = 4,
    kWorkbenchTemplates = 5,
    kWorkbenchMessages = 6,
    kWorkbenchNoneYet = 7,   // not given a function yet
    kWorkbenchClosed = 8,
};

// The panel at the right of a notebook window: a header strip 20 points high
// that names its function above the function's pane. It makes a function's
// pane when the function is chosen and deletes it when another is chosen or
// the workbench closes. The window controller opens and closes it. Main
// thread only.
class NBWorkbenchView : public BWView
{
    Q_OBJECT

public:
    static constexpr int kHeaderHeight = 20;

    explicit NBWorkbenchView(NBWorkbenchOwner *owner, QWidget *parent = nullptr);
    ~NBWorkbenchView() override;

    int32_t workbenchFunction() const { return m_function; }
    // The code alone; shows nothing.
    void setWorkbenchFunctionCode(int32_t function) { m_function = function; }
    // Shows the function's pane; with record it also becomes the preferences'
    // choice. Choosing the function shown refreshes only the header; an
    // unknown code or a pane that cannot be made leaves the pane shown.
    void setWorkbenchFunction(int32_t function, bool record);
    // The pane shown; null when none is.
    QWidget *currentController() const { return m_currentController; }
    // Shows the preferences' function while the workbench has none yet.
    void setInitialFunction();
    // A notebook's password was given: the pane shown is made anew for what
    // it may show now; a closed workbench stays closed.
    void notebookUnlocked();
    // The header's name of the function; empty for none.
    static QString functionName(int32_t function);
    // Whether the function has a pane (not "none yet" nor "closed"). A window
    // opens no workbench for a function without one.
    static bool hasPane(int32_t function);
    QString headerText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshHeader();
    void removePane();

    NBWorkbenchOwner *m_owner;
    int32_t m_function = kWorkbenchNoneYet;
    QPointer<QWidget> m_currentController;
    QLabel *m_functionField;
};
