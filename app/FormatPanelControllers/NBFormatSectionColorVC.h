#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

class NBColorWell;
class QButtonGroup;

// The colour of the section of the page shown: none, one of the eight
// standard colours of the current scheme, or a colour of its own. Colour
// changes in a row are one "Section Color" step.
class NBFormatSectionColorVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    // The matrix's ids: "none", then the standard colours 0 to 7.
    static constexpr int kNoColorId = 0;

    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    // A standard colour (or none) by its index; -1 is none.
    void setStandardColor(int64_t colorIndex);
    // The well's colour becomes the section's own.
    void setSectionColor();

    QButtonGroup *standardColorMatrix() const { return m_standardColorMatrix; }
    NBColorWell *colorSwatch() const { return m_colorSwatch; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void showSection();
    void updateColorSwatch(const NBSection &shown);
    void recordColorUndo(const NBSection &shown);

    QString m_sectionGuid;
    // Set while the panel changes the colour itself: its controls' echoes
    // and the model's colour notice are its own.
    bool m_blockInvalidate = false;
    uint32_t m_colorUndoID = kStartUndoID;
    QButtonGroup *m_standardColorMatrix = nullptr;
    NBColorWell *m_colorSwatch = nullptr;
};
