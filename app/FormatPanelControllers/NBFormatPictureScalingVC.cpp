#include "FormatPanelControllers/NBFormatPictureScalingVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"
#include "FormatPanelControllers/NBSlider.h"
#include "Model/NBLumaretDocument.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"
#include "panes/paneRecords.h"
#include "panes/selectionShow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Percentages are measures of 12,700 a percent.
constexpr measure kNaturalScale = 100 * kEmuPerPoint;
constexpr measure kLargestPictureScale = 1600 * kEmuPerPoint;
constexpr measure kOpaque = 100 * kEmuPerPoint;
// Opacity is read to 0.1 %.
constexpr int32_t kPictureOpacityStep = 1270;

} // namespace

QWidget *NBFormatPictureScalingVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_scalingField = MakeMeasureField(view, kUnitPercent, true, kEmuPerPoint, kLargestPictureScale);
    m_scalingSlider = new NBSlider(Qt::Horizontal, view);
    ShapeLogSlider(*m_scalingSlider);
    m_scalingSlider->setSliderWindow(this);
    m_widthField = MakeMeasureField(view, kUnitCurrent, false, kEmuPerPoint);
    m_heightField = MakeMeasureField(view, kUnitCurrent, false, kEmuPerPoint);
    m_scaleToFitButton = new QCheckBox(tr("Scale to fit"), view);
    // A click leaves the focus where it is, so that scaleToFit can drop a
    // size being typed rather than have it applied first.
    m_scaleToFitButton->setFocusPolicy(Qt::NoFocus);
    m_opacityField = MakeMeasureField(view, kUnitPercent, true, 0, kOpaque);
    m_opacitySlider = new NBSlider(Qt::Horizontal, view);
    m_opacitySlider->setRange(0, 100);
    m_opacitySlider->setSliderWindow(this);
    m_backgroundColorSwatch = new NBColorWell(kNoKolor, view);
    m_resetButton = new QPushButton(tr("Reset"), view);
    AddPanelRow(*grid, tr("Scaling:"), m_scalingField);
    AddPanelRow(*grid, QString(), m_scalingSlider);
    AddPanelRow(*grid, tr("Width:"), m_widthField);
    AddPanelRow(*grid, tr("Height:"), m_heightField);
    AddPanelRow(*grid, QString(), m_scaleToFitButton);
    AddPanelRow(*grid, tr("Opacity:"), m_opacityField);
    AddPanelRow(*grid, QString(), m_opacitySlider);
    AddPanelRow(*grid, tr("Background:"), m_backgroundColorSwatch);
    AddPanelRow(*grid, QString(), m_resetButton);
    FinishPanelView(*view, tr("Picture Scale"));
    return view;
}

void NBFormatPictureScalingVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    actOnEdit(m_scalingField, [this] { setScaling(m_scalingField); });
    actOnEdit(m_widthField, [this] { setWidth(); });
    actOnEdit(m_heightField, [this] { setHeight(); });
    actOnEdit(m_opacityField, [this] { setOpacity(m_opacityField); });
    connect(m_scalingSlider, &QSlider::valueChanged, this, [this] { setScaling(m_scalingSlider); });
    connect(m_opacitySlider, &QSlider::valueChanged, this, [this] { setOpacity(m_opacitySlider); });
    connect(m_scaleToFitButton, &QCheckBox::clicked, this, &NBFormatPictureScalingVC::scaleToFit);
    connect(m_resetButton, &QPushButton::clicked, this, &NBFormatPictureScalingVC::reset);
    m_backgroundColorSwatch->setDocument(document());
    connect(m_backgroundColorSwatch, &NBColorWell::kolorChanged, this, &NBFormatPictureScalingVC::setBackgroundColor);
    observeBlockColorChanges();
    // The text-note view scales pictures by gesture.
    if (document())
        platform::Center().addObserver(this, QStringLiteral("hfquilo.picScale"), static_cast<LBDocument *>(document()),
                                       [this](const platform::Notification &notice) { selectionChanged(&notice); });
}

void NBFormatPictureScalingVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::pictureProperties, notice);
    Pane *current = pane();
    if (!properties || !current)
        return;
    if (properties->value(QStringLiteral("scale_fit")).toBool()) {
        m_scaleToFitButton->setChecked(true);
        int32_t width = kNoMeasure;
        int32_t height = kNoMeasure;
        SetLogSliderPercent(*m_scalingSlider, document()->pictureScaling(current, -1, &width, &height));
        setMeasureValue(m_scalingField, kNoMeasure);
        setMeasureValue(m_widthField, width);
        setMeasureValue(m_heightField, height);
    } else {
        m_scaleToFitButton->setChecked(false);
        const measure scale = MeasureOfProperty(properties->value(QStringLiteral("x_scale")));
        SetLogSliderPercent(*m_scalingSlider, scale);
        setMeasureValue(m_scalingField, scale);
        setMeasureValue(m_widthField, properties->value(QStringLiteral("x_width")).toInt());
        setMeasureValue(m_heightField, properties->value(QStringLiteral("x_height")).toInt());
    }
    const measure opacity = MeasureOfProperty(properties->value(QStringLiteral("p_opacity")));
    ShowPairQuietly(m_opacityField, m_opacitySlider, opacity == kNoMeasure || opacity < 1 ? kOpaque : opacity);
    const std::optional<QVariantMap> characters =
        NBPropertyCache::sharedInstance().characterProperties(document(), nullptr);
    m_backgroundColorSwatch->setKolor(
        characters ? KolorOfProperty(characters->value(QStringLiteral("c_back_color"))) : kNoKolor);
}

void NBFormatPictureScalingVC::unitsChanged(const platform::Notification &)
{
    RedrawMeasureField(m_widthField);
    RedrawMeasureField(m_heightField);
}

void NBFormatPictureScalingVC::applyAndShow(const QString &key, const QVariant &value)
{
    Pane *current = pane();
    if (!current)
        return;
    document()->applyPictureFormat(current, key, value);
    NBPropertyCache::sharedInstance().releaseProperties();
    selectionChanged(nullptr);
    EnsureSelVisible(document()->lumaretDoc(), current);
}

void NBFormatPictureScalingVC::setScaling(QWidget *sender)
{
    Pane *current = pane();
    if (!current)
        return;
    measure percent = kNoMeasure;
    if (sender == m_scalingField) {
        percent = MeasureFromControl(m_scalingField, kPercentStep);
    } else {
        const std::optional<QVariantMap> properties =
            NBPropertyCache::sharedInstance().pictureProperties(document(), nullptr);
        if (!properties)
            return;
        int32_t width = 0;
        int32_t height = 0;
        percent = properties->value(QStringLiteral("scale_fit")).toBool()
                      ? document()->pictureScaling(current, -1, &width, &height)
                      : LogSliderPercent(*m_scalingSlider);
        YankFocusForSliderPair(sender, m_scalingField);
    }
    if (percent == kNoMeasure)
        return;
    applyAndShow(QStringLiteral("x_scale"), percent);
}

void NBFormatPictureScalingVC::setWidth()
{
    applyAndShow(QStringLiteral("x_width"), measureValue(m_widthField));
}

void NBFormatPictureScalingVC::setHeight()
{
    applyAndShow(QStringLiteral("x_height"), measureValue(m_heightField));
}

void NBFormatPictureScalingVC::reset()
{
    applyAndShow(QStringLiteral("x_scale"), kNaturalScale);
}

// An edit under way in a size field is dropped: the fitting decides the size.
void NBFormatPictureScalingVC::scaleToFit()
{
    const bool on = m_scaleToFitButton->isChecked();
    for (QLineEdit *field : {m_scalingField, m_widthField, m_heightField}) {
        if (field->hasFocus())
            abandonEdit(field);
    }
    applyAndShow(QStringLiteral("scale_fit"), on);
}

void NBFormatPictureScalingVC::setOpacity(QWidget *sender)
{
    Pane *current = pane();
    YankFocusForSliderPair(sender, m_opacityField);
    const measure opacity = MeasureFromControl(sender, kPictureOpacityStep);
    if (!current || opacity == kNoMeasure)
        return;
    document()->applyPictureFormat(current, QStringLiteral("p_opacity"), opacity);
    NBPropertyCache::sharedInstance().releaseProperties();
    setMeasureValue(m_opacityField, opacity);
    if (sender == m_opacityField)
        ShowPairQuietly(m_opacityField, m_opacitySlider, opacity);
}

void NBFormatPictureScalingVC::setBackgroundColor()
{
    if (colorChangesBlocked() || !document())
        return;
    document()->applyCharacterFormat(pane(), QStringLiteral("c_back_color"),
                                     uint(m_backgroundColorSwatch->storedKolor().value()));
}
