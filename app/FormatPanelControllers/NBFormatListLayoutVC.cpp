/*
 * Edits the indent and two flags of the list at the selection. A refresh reads the list's
 * properties and fills the controls; an action goes the other way, writing one key through the
 * document and then emptying the property cache, so that the next read sees the new value. The
 * field and the slider show the same indent and both end in setIndent.
 */
#include "FormatPanelControllers/NBFormatListLayoutVC.h"

#include "FormatPanelControllers/NBSlider.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebookNotices.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

// The indent slider's range in points: up to three inches.
constexpr int kLargestIndentPoints = 216;

} // namespace

QWidget *NBFormatListLayoutVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("List Layout"));
    auto *form = new QFormLayout(view);
    m_indentField = newMeasureField(view);
    m_indentSlider = newSlider(view, 0, kLargestIndentPoints, m_indentField);
    auto *indent = new QHBoxLayout;
    indent->addWidget(m_indentSlider, 1);
    indent->addWidget(m_indentField);
    form->addRow(tr("Indent:"), indent);
    m_flushButton = new QCheckBox(tr("Markers flush left"), view);
    m_showAllButton = new QCheckBox(tr("Show all levels"), view);
    form->addRow(m_flushButton);
    form->addRow(m_showAllButton);
    // Fires for each change of the slider's value, by code as well as by hand, so a refresh has to
    // set the slider without its signal or it would write to the document.
    connect(m_indentSlider, &QSlider::valueChanged, this, [this] { setIndent(m_indentSlider); });
    actOnEdit(m_indentField, [this] { setIndent(m_indentField); });
    connect(m_flushButton, &QCheckBox::clicked, this, &NBFormatListLayoutVC::setFlush);
    connect(m_showAllButton, &QCheckBox::clicked, this, &NBFormatListLayoutVC::setShowAll);
    return view;
}

void NBFormatListLayoutVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = listPropertiesForNotice(notice);
    if (!properties)
        return;
    const measure indent = MeasureOfProperty(properties->value(QStringLiteral("indent")));
    // A list without one common indent shows 0 here, not the mixed sign.
    ShowPairQuietly(m_indentField, m_indentSlider, indent == kNoMeasure ? 0 : indent);
    // A missing key gives an invalid variant, which reads as false and leaves the box off.
    m_flushButton->setChecked(properties->value(QStringLiteral("flush")).toBool());
    m_showAllButton->setChecked(properties->value(QStringLiteral("showall")).toBool());
}

void NBFormatListLayoutVC::unitsChanged(const platform::Notification &)
{
    RedrawMeasureField(m_indentField);
}

void NBFormatListLayoutVC::setIndent(QWidget *sender)
{
    YankFocusForSliderPair(sender, m_indentField);
    const measure indent = MeasureFromControl(sender, kUserUnitStep);
    if (!document() || indent == kNoMeasure)
        return;
    document()->applyListFormat(pane(), QStringLiteral("indent"), indent);
    // Brings the control that was not used to the same value, say the slider after typing.
    ShowPairQuietly(m_indentField, m_indentSlider, indent);
    NBPropertyCache::sharedInstance().releaseProperties();
    NotifyNotebookChange(notebook(), nullptr, QStringLiteral("lmb.updateRuler"), true);
}

void NBFormatListLayoutVC::setFlush()
{
    applyFlag(m_flushButton, QStringLiteral("flush"));
}

void NBFormatListLayoutVC::setShowAll()
{
    applyFlag(m_showAllButton, QStringLiteral("showall"));
}

void NBFormatListLayoutVC::applyFlag(QCheckBox *box, const QString &key)
{
    // Read before the document is checked, so the box settles its state even when nothing can be
    // applied.
    const bool on = FlagAfterClick(box);
    if (!document())
        return;
    document()->applyListFormat(pane(), key, on);
    NBPropertyCache::sharedInstance().releaseProperties();
}
