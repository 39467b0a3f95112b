#include "FormatPanelControllers/NBFormatPictureAlignVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"
#include "Model/NBLumaretDocument.h"
#include "bwMeasureControl.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

QWidget *NBFormatPictureAlignVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_subscriptField = MakeMeasureField(view, kUnitCurrent, false, -kEmuPerInch, kEmuPerInch);
    AddPanelRow(*grid, tr("Baseline offset:"), m_subscriptField);
    m_alignmentMatrix = new QButtonGroup(view);
    static const char *const kRowTitles[] = {"Line top", "Line bottom", "Centred", "Baseline"};
    for (int row = kAlignTop; row <= kAlignBaseline; ++row) {
        auto *cell = new QRadioButton(tr(kRowTitles[row]), view);
        m_alignmentMatrix->addButton(cell, row);
        AddPanelRow(*grid, row == kAlignTop ? tr("Alignment:") : QString(), cell);
    }
    FinishPanelView(*view, tr("Picture Alignment"));
    actOnEdit(m_subscriptField, [this] { setSubscript(); });
    connect(m_alignmentMatrix, &QButtonGroup::idClicked, this, &NBFormatPictureAlignVC::setAlignment);
    return view;
}

void NBFormatPictureAlignVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::pictureProperties, notice);
    if (!properties)
        return;
    setMeasureValue(m_subscriptField, properties->value(QStringLiteral("subscript")).toInt());
    ShowChoice(m_alignmentMatrix, properties->value(QStringLiteral("x_align")).toInt());
}

void NBFormatPictureAlignVC::unitsChanged(const platform::Notification &)
{
    RedrawMeasureField(m_subscriptField);
}

// The offset is the picture character's own, as for any raised text.
void NBFormatPictureAlignVC::setSubscript()
{
    const measure offset = MeasureFromControl(m_subscriptField, kUserUnitStep);
    if (!document() || offset == kNoMeasure)
        return;
    document()->applyCharacterFormat(pane(), QStringLiteral("subscript"), offset);
    NBPropertyCache::sharedInstance().releaseProperties();
}

void NBFormatPictureAlignVC::setAlignment(int row)
{
    if (!document())
        return;
    document()->applyPictureFormat(pane(), QStringLiteral("x_align"), row);
    NBPropertyCache::sharedInstance().releaseProperties();
}
