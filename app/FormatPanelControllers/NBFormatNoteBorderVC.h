#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

#include "borders/borderSpec.h"

class NBColorWell;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;

// The border around the selected zidir: whether there is one, its kind,
// line width, thickness, offset and colours, and the user's named border
// styles (kept with the preferences) that apply one in a click. The panel
// edits one border record and gives the whole of it to every selected note
// after each change, so the zidir always end with the same border; the
// page view makes a run of changes one undo step.
class NBFormatNoteBorderVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    void unitsChanged(const platform::Notification &notice) override;

    void showBorder();
    void setLineType(int item);
    void setLineWidth(QWidget *sender);
    void setThickness(QWidget *sender);
    void setOffset(QWidget *sender);
    void setBackColor();
    void setLineColor(NBColorWell *well);
    void setInnerColor();
    void swapColors();
    // Fills in what the kind needs and the record lacks (0: the record's
    // own kind; with none, a border without line so that a background or
    // offset shows).
    void setDefaultBorder(int32_t kind);

    void applyStyle();
    void changeStyle();
    void newStyle();
    void styleSelected();
    // Lists the named styles after item 0 (no style) and chooses the item,
    // or item 0 when there is no such item.
    void updateStylePopup(int item);

    const BorderSpec &borderSpec() const { return m_border; }

    QCheckBox *showButton() const { return m_showButton; }
    QComboBox *lineTypeButton() const { return m_lineTypeButton; }
    QStackedWidget *typeTabs() const { return m_typeTabs; }
    QLineEdit *offsetField() const { return m_offsetField; }
    QSlider *offsetSlider() const { return m_offsetSlider; }
    QLineEdit *simpleWidthField() const { return m_simpleWidthField; }
    QSlider *simpleWidthSlider() const { return m_simpleWidthSlider; }
    QLineEdit *scallopWidthField() const { return m_scallopWidthField; }
    QLineEdit *scallopThickField() const { return m_scallopThickField; }
    QLineEdit *gradientThickField() const { return m_gradientThickField; }
    NBColorWell *backgroundSwatch() const { return m_backgroundSwatch; }
    NBColorWell *simpleLineSwatch() const { return m_simpleLineSwatch; }
    NBColorWell *scallopLineSwatch() const { return m_scallopLineSwatch; }
    NBColorWell *gradientOuterSwatch() const { return m_gradientOuterSwatch; }
    NBColorWell *gradientInnerSwatch() const { return m_gradientInnerSwatch; }
    QComboBox *styleList() const { return m_styleList; }
    QLineEdit *styleNameField() const { return m_styleNameField; }
    QPushButton *changeStyleButton() const { return m_changeStyleButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    QWidget *makeLineTab();
    QWidget *makeScallopTab();
    QWidget *makeGradientTab();
    QWidget *makeStyleButtons(QWidget *view);
    // Gives the record to the selected zidir.
    void applyBorder();
    // Asks the panels to refresh once the change is through.
    void announce();
    void showWidth();
    void showThickness();
    void showOffset();
    void showKolors();
    void renameStyle();

    BorderSpec m_border{};
    QCheckBox *m_showButton = nullptr;
    QComboBox *m_lineTypeButton = nullptr;
    QStackedWidget *m_typeTabs = nullptr;
    QLineEdit *m_offsetField = nullptr;
    QSlider *m_offsetSlider = nullptr;
    QLineEdit *m_simpleWidthField = nullptr;
    QSlider *m_simpleWidthSlider = nullptr;
    QLineEdit *m_scallopWidthField = nullptr;
    QSlider *m_scallopWidthSlider = nullptr;
    QLineEdit *m_scallopThickField = nullptr;
    QSlider *m_scallopThickSlider = nullptr;
    QLineEdit *m_gradientThickField = nullptr;
    QSlider *m_gradientThickSlider = nullptr;
    NBColorWell *m_backgroundSwatch = nullptr;
    NBColorWell *m_simpleLineSwatch = nullptr;
    NBColorWell *m_scallopLineSwatch = nullptr;
    NBColorWell *m_gradientOuterSwatch = nullptr;
    NBColorWell *m_gradientInnerSwatch = nullptr;
    QComboBox *m_styleList = nullptr;
    QLineEdit *m_styleNameField = nullptr;
    QPushButton *m_changeStyleButton = nullptr;
};
