#pragma once

#include "BWView.h"

#include <cstdint>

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
// that names its function above the function's pane. The window controller
// opens and closes it; the panes themselves come with their own views.
class NBWorkbenchView : public BWView
{
    Q_OBJECT

public:
    static constexpr int kHeaderHeight = 20;

    explicit NBWorkbenchView(QWidget *parent = nullptr);

    int32_t workbenchFunction() const { return m_function; }
    // The code alone; shows nothing.
    void setWorkbenchFunctionCode(int32_t function) { m_function = function; }
    // Shows the function; with record it also becomes the preferences' choice.
    void setWorkbenchFunction(int32_t function, bool record);
    // The header's name of the function; empty for none.
    static QString functionName(int32_t function);
    // Whether the function's pane is built. A window opens no workbench for a
    // function without one, which would take room to show only its header;
    // each pane, as it comes, answers here for its function.
    static bool hasPane(int32_t function);
    QString headerText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int32_t m_function = kWorkbenchNoneYet;
    QLabel *m_functionField;
};
