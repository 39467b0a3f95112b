#pragma once

#include <QWidget>

class NBColorWell;
class NBWorkbenchOwner;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;

// The workbench's drawing tools pane: the tool palette and what new drawings
// get, kept in the preferences that every window shares: line and fill
// colours, line width, arrows, and the options to return to selection after
// each drawing and to draw off the grid. Each change is announced
// ("hfquilo.globalDraw", "hfquilo.obeyReset") so that the panes of the other
// windows show it.
class NBWorkbenchDrawingVC : public QWidget
{
    Q_OBJECT

public:
    explicit NBWorkbenchDrawingVC(NBWorkbenchOwner *owner, QWidget *parent = nullptr);
    ~NBWorkbenchDrawingVC() override;

    // The wells' colours become the preferences' (a transparent colour: none).
    void setFillColor();
    void setOutlineColor();
    // The width of the slider or the field, in half points.
    void setThickness(QWidget *sender);
    void changeArrow(QAbstractButton *sender);
    void changeResetOption();
    void changeSnapOption();
    // The format pane opens at the drawing's line.
    void formatDrawing();
    // The controls show the preferences.
    void globalDrawSettingsChanged();
    void obeyReset();
    // Whether the window's selection holds a drawing.
    void noteSelectionChanged();
    bool drawingSelected() const { return m_drawingSelected; }
    void setDrawingSelected(bool selected);

    NBColorWell *fillColorSwatch() const { return m_fillColorSwatch; }
    NBColorWell *outlineColorSwatch() const { return m_outlineColorSwatch; }
    QLineEdit *thicknessField() const { return m_thicknessField; }
    QSlider *thicknessSlider() const { return m_thicknessSlider; }
    QCheckBox *arrowStartButton() const { return m_arrowStartButton; }
    QCheckBox *arrowEndButton() const { return m_arrowEndButton; }
    QCheckBox *resetButton() const { return m_resetButton; }
    QCheckBox *snapButton() const { return m_snapButton; }
    QPushButton *formatButton() const { return m_formatButton; }

private:
    void finishSetup();
    // Tells every drawing pane that the drawing settings changed.
    void postGlobalDraw();

    NBWorkbenchOwner *m_owner;
    NBColorWell *m_outlineColorSwatch;
    NBColorWell *m_fillColorSwatch;
    QSlider *m_thicknessSlider;
    QLineEdit *m_thicknessField;
    bool m_editingStarted = false;
    QCheckBox *m_arrowStartButton;
    QCheckBox *m_arrowEndButton;
    QCheckBox *m_resetButton;
    QCheckBox *m_snapButton;
    QPushButton *m_formatButton;
    bool m_drawingSelected = false;
};
