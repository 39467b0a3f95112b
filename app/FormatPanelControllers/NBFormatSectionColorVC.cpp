/*
 * Builds the section colour panel, a matrix of checkable rows beside a colour well, and keeps it
 * in step with the section that section() returns. The model reaches the controls through
 * selectionChanged, showSection and updateColorSwatch; a click or a new well colour goes the other
 * way through setStandardColor and setSectionColor, which record undo and then call changeColor.
 * Both directions share m_blockInvalidate, so a write in one does not set off the other.
 * m_sectionGuid names the section last shown and has to be cleared before the same section is
 * drawn again.
 */
#include "FormatPanelControllers/NBFormatSectionColorVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"
#include "FormatPanelControllers/NBSectionColorCell.h"

#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "OtherSources/sectionColor.h"
#include "Views/NBColorWell.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr int64_t kOwnColorIndex = 9;
// Sections without a colour of their own show white's group.
constexpr Kolor kNoColorWhite{255, 255, 255, 100};

// Changes made by the panel itself are not echoed back into it.
class BlockScope
{
public:
    // The earlier value is kept, not assumed to be false, so the end of a nested scope leaves the
    // flag set for the outer one.
    explicit BlockScope(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~BlockScope() { m_flag = m_was; }
    BlockScope(const BlockScope &) = delete;
    BlockScope &operator=(const BlockScope &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

QWidget *NBFormatSectionColorVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    auto *matrix = new QWidget(view);
    auto *cells = new QGridLayout(matrix);
    cells->setContentsMargins(0, 0, 0, 0);
    m_standardColorMatrix = new QButtonGroup(view);
    auto *none = new QPushButton(QStringLiteral("None"), matrix);
    none->setCheckable(true);
    // Ids are the colour index plus one: none (-1) gets 0 and colour 7 gets 8. The shift is needed
    // because QButtonGroup takes -1 as a request to pick an id itself.
    m_standardColorMatrix->addButton(none, kNoColorId);
    cells->addWidget(none, 0, 0, 1, 4);
    for (int index = 0; index < kStandardSectionColors; ++index) {
        auto *cell = new NBSectionColorCell(index, matrix);
        m_standardColorMatrix->addButton(cell, index + 1);
        // Row 0 belongs to "None", which spans the four columns; colour 5, for example, lands in
        // row 1 + 5 / 4 = 2, column 1.
        cells->addWidget(cell, 1 + index / 4, index % 4);
    }
    m_colorSwatch = new NBColorWell(kNoKolor, view);
    AddPanelRow(*grid, QStringLiteral("Standard:"), matrix);
    AddPanelRow(*grid, QStringLiteral("Other:"), m_colorSwatch);
    FinishPanelView(*view, QStringLiteral("Section Color"));
    return view;
}

void NBFormatSectionColorVC::awakeFromNib()
{
    {
        const BlockScope block(m_blockInvalidate);
        NBFormatModelVC::awakeFromNib();
    }
    // idClicked follows clicks and not setChecked, so rows checked from code do not come back
    // here.
    connect(m_standardColorMatrix, &QButtonGroup::idClicked, this, [this](int id) { setStandardColor(id - 1); });
    connect(m_colorSwatch, &NBColorWell::kolorChanged, this, &NBFormatSectionColorVC::setSectionColor);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.sectionColor"), nullptr,
                                   [this](const platform::Notification &) {
                                       if (m_blockInvalidate)
                                           return;
                                       // With the guid left in place, selectionChanged would take
                                       // the section for one already shown and drop the new
                                       // colour.
                                       m_sectionGuid.clear();
                                       selectionChanged(nullptr);
                                   });
}

void NBFormatSectionColorVC::selectionChanged(const platform::Notification *notice)
{
    const std::shared_ptr<NBSection> shown = section();
    if (!shown || isForeignNotice(notice) || shown->guid() == m_sectionGuid)
        return;
    m_sectionGuid = shown->guid();
    showSection();
}

void NBFormatSectionColorVC::showSection()
{
    const std::shared_ptr<NBSection> shown = section();
    if (!shown)
        return;
    const BlockScope block(m_blockInvalidate);
    updateColorSwatch(*shown);
    const int64_t index = shown->colorIndex();
    // Index -1 finds "None" under id 0, and 3 finds id 4. An own colour, index 9, has no row and
    // falls through to the unchecking below.
    QAbstractButton *row = index < kStandardSectionColors ? m_standardColorMatrix->button(int(index) + 1) : nullptr;
    if (row) {
        row->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for that moment and then put back.
    m_standardColorMatrix->setExclusive(false);
    if (QAbstractButton *checked = m_standardColorMatrix->checkedButton())
        checked->setChecked(false);
    m_standardColorMatrix->setExclusive(true);
}

// The well shows the colour the section's tab is drawn from; white for none.
void NBFormatSectionColorVC::updateColorSwatch(const NBSection &shown)
{
    ColorGroup group;
    const int64_t index = shown.colorIndex();
    // The last branch takes both a section with no colour (-1) and one marked 9 whose own colour
    // is not valid.
    if (index >= 0 && index < kStandardSectionColors)
        GetColorGroupForIndex(index, group);
    else if (index == kOwnColorIndex && KolorIsValid(shown.kolor()))
        group.base = ColorFromKolor(shown.kolor());
    else
        GetColorGroupForColor(kNoColorWhite, false, group);
    m_colorSwatch->setKolor(KolorFromColorCore(group.base));
}

void NBFormatSectionColorVC::recordColorUndo(const NBSection &shown)
{
    recordUndo(m_colorUndoID, kUndoElement, kUndoNameSectionColor, {shown.guid()});
}

void NBFormatSectionColorVC::setStandardColor(int64_t colorIndex)
{
    const std::shared_ptr<NBSection> shown = section();
    if (m_blockInvalidate || !shown)
        return;
    // Undo is recorded while the section still has its old colour; the flag then goes up before
    // changeColor, whose notice would otherwise make the observer redraw the panel.
    recordColorUndo(*shown);
    const BlockScope block(m_blockInvalidate);
    if (QAbstractButton *row = m_standardColorMatrix->button(int(colorIndex) + 1))
        row->setChecked(true);
    shown->changeColor(std::nullopt, colorIndex);
    updateColorSwatch(*shown);
}

void NBFormatSectionColorVC::setSectionColor()
{
    const std::shared_ptr<NBSection> shown = section();
    if (m_blockInvalidate || !shown)
        return;
    recordColorUndo(*shown);
    const BlockScope block(m_blockInvalidate);
    // Index 9 tells updateColorSwatch to read the section's own colour later. The well already
    // shows that colour, so it is not set again here.
    shown->changeColor(m_colorSwatch->kolor(), kOwnColorIndex);
    m_standardColorMatrix->setExclusive(false);
    if (QAbstractButton *checked = m_standardColorMatrix->checkedButton())
        checked->setChecked(false);
    m_standardColorMatrix->setExclusive(true);
}
