#include "FormatPanelControllers/NBFormatPageBackgroundVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"
#include "FormatPanelControllers/NBPageBackgroundImageView.h"

#include "BWImage.h"
#include "Model/NBFileRef.h"
#include "Model/NBNote.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"
#include "Views/NBPageView.h"
#include "bwImageFormat.h"
#include "bwMeasureControl.h"
#include "bwNamedImages.h"
#include "bwUISupport.h"
#include "lumx/lumxPictureFiles.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// Opacity and scaling are stored in tenths of a percent.
constexpr uint64_t kTenthsPerPercent = 10;
// A picture set on a page that shows none of it gets this much.
constexpr uint64_t kFirstPictureOpacity = 100;
constexpr int kMaxOpacityPercent = 100;
constexpr int kMaxScalingPercent = 400;
constexpr uint32_t kFirstVisibleKolor = 0x01000000;
// The page's own colour: choosing it means no colour.
constexpr Kolor kPageWhite{255, 255, 255, 100};

measure TenthsToMeasure(uint64_t tenths)
{
    return measure(tenths * kEmuPerPoint / kTenthsPerPercent);
}

QSlider *MakePercentSlider(QWidget *parent, int minimum, int maximum)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    return slider;
}

} // namespace

QWidget *NBFormatPageBackgroundVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_backgroundSwatch = new NBColorWell(kNoKolor, view);
    m_imageView = new NBPageBackgroundImageView(view);
    auto *pictureButtons = new QWidget(view);
    auto *buttonRow = new QHBoxLayout(pictureButtons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto *chooseButton = new QPushButton(QStringLiteral("Choose…"), pictureButtons);
    auto *removeButton = new QPushButton(QStringLiteral("Remove"), pictureButtons);
    buttonRow->addWidget(chooseButton);
    buttonRow->addWidget(removeButton);
    m_copyToPageButton = new QPushButton(QStringLiteral("Copy to Page"), view);
    m_opacitySlider = MakePercentSlider(view, 0, kMaxOpacityPercent);
    m_opacityField = MakeMeasureField(view, kUnitPercent, true, 0, kMaxOpacityPercent * kEmuPerPoint);
    m_scalingSlider = MakePercentSlider(view, 1, kMaxScalingPercent);
    m_scalingField = MakeMeasureField(view, kUnitPercent, true);
    m_tileBackButton = new QCheckBox(QStringLiteral("Tile picture"), view);
    m_suppressPrintButton = new QCheckBox(QStringLiteral("Don't print background"), view);
    AddPanelRow(*grid, QStringLiteral("Colour:"), m_backgroundSwatch);
    AddPanelRow(*grid, QStringLiteral("Picture:"), m_imageView);
    AddPanelRow(*grid, QString(), pictureButtons);
    AddPanelRow(*grid, QString(), m_copyToPageButton);
    AddPanelRow(*grid, QStringLiteral("Opacity:"), m_opacityField);
    AddPanelRow(*grid, QString(), m_opacitySlider);
    AddPanelRow(*grid, QStringLiteral("Scaling:"), m_scalingField);
    AddPanelRow(*grid, QString(), m_scalingSlider);
    AddPanelRow(*grid, QString(), m_tileBackButton);
    AddPanelRow(*grid, QString(), m_suppressPrintButton);
    FinishPanelView(*view, QStringLiteral("Background"));
    connect(chooseButton, &QPushButton::clicked, this, &NBFormatPageBackgroundVC::changePicture);
    connect(removeButton, &QPushButton::clicked, this, &NBFormatPageBackgroundVC::removePicture);
    return view;
}

void NBFormatPageBackgroundVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    connect(m_backgroundSwatch, &NBColorWell::kolorChanged, this, &NBFormatPageBackgroundVC::setBackColor);
    connect(m_imageView, &NBPageBackgroundImageView::pictureChanged, this, [this](std::shared_ptr<BWImage> image) {
        m_image = std::move(image);
        pictureChanged(nullptr);
    });
    connect(m_copyToPageButton, &QPushButton::clicked, this, &NBFormatPageBackgroundVC::copyToPage);
    connect(m_tileBackButton, &QCheckBox::clicked, this, &NBFormatPageBackgroundVC::setTileOption);
    connect(m_suppressPrintButton, &QCheckBox::clicked, this, &NBFormatPageBackgroundVC::toggleSuppress);
    actOnEdit(m_opacityField, [this] { setOpacity(m_opacityField); });
    actOnEdit(m_scalingField, [this] { setScaling(m_scalingField); });
    connect(m_opacitySlider, &QSlider::valueChanged, this, [this] { setOpacity(m_opacitySlider); });
    connect(m_scalingSlider, &QSlider::valueChanged, this, [this] { setScaling(m_scalingSlider); });
    platform::Center().addObserver(this, QStringLiteral("hfquilo.pageColor"), nullptr,
                                   [this](const platform::Notification &notice) { selectionChanged(&notice); });
}

void NBFormatPageBackgroundVC::selectionChanged(const platform::Notification *notice)
{
    if (!page() || isForeignNotice(notice))
        return;
    if (m_pageGuid == page()->guid() && notice && notice->name == QLatin1String("lmb.selectionChange"))
        return;
    m_pageGuid = page()->guid();
    showPage();
}

void NBFormatPageBackgroundVC::showPage()
{
    NBPage &shown = *page();
    m_blockColorChange = true;
    m_currentKolor = KolorIsValid(shown.backgroundKolor()) ? shown.backgroundKolor() : kNoKolor;
    m_backgroundSwatch->setKolor(m_currentKolor);
    m_blockColorChange = false;
    const auto reference = std::dynamic_pointer_cast<NBFileRef>(shown.backgroundFileRef());
    m_image = reference ? reference->image() : nullptr;
    m_imageView->showImage(m_image);
    m_copyToPageButton->setEnabled(m_image != nullptr);
    const QSignalBlocker quietOpacity(m_opacitySlider);
    const QSignalBlocker quietScaling(m_scalingSlider);
    m_opacitySlider->setValue(int(shown.backgroundOpacity() / kTenthsPerPercent));
    setMeasureValue(m_opacityField, TenthsToMeasure(shown.backgroundOpacity()));
    m_scalingSlider->setValue(int(shown.backgroundScaling() / kTenthsPerPercent));
    setMeasureValue(m_scalingField, TenthsToMeasure(shown.backgroundScaling()));
    m_tileBackButton->setChecked(shown.tileBackground());
    m_suppressPrintButton->setChecked(shown.suppressPrintBackground());
}

void NBFormatPageBackgroundVC::pageChanged()
{
    saveElement(page());
    if (NBPageView *view = pageView())
        view->update();
}

void NBFormatPageBackgroundVC::setBackColor()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (m_blockColorChange || !shown)
        return;
    recordUndo(m_colorUndoID, kUndoElement, kUndoNamePageBackgroundColor, {shown->guid()});
    m_blockColorChange = true;
    const Kolor chosen = m_backgroundSwatch->kolor();
    const bool none = chosen == kPageWhite || chosen.value() < kFirstVisibleKolor || !KolorIsValid(chosen);
    m_currentKolor = none ? kNoKolor : chosen;
    shown->setBackgroundKolor(m_currentKolor);
    pageChanged();
    showPage();
    m_blockColorChange = false;
}

void NBFormatPageBackgroundVC::changePicture()
{
    if (NBPageView *view = pageView())
        view->setFocus();
    QStringList patterns;
    for (const QString &extension : BWImage::fileExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    patterns.append(QStringLiteral("*.pictClipping"));
    auto *dialog = new QFileDialog(m_imageView->window(), QStringLiteral("Select a picture to use as the page background"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Pictures (%1)").arg(patterns.join(u' ')));
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, &NBFormatPageBackgroundVC::importImage);
    dialog->open();
}

void NBFormatPageBackgroundVC::importImage(const QString &path)
{
    NBNotebook *owning = notebook();
    if (!owning)
        return;
    const QString guid = NewGuidString();
    std::shared_ptr<NBFileRef> reference;
    const QString extension = QFileInfo(path).suffix();
    if (extension.compare(QLatin1String("pictClipping"), Qt::CaseInsensitive) == 0) {
        std::shared_ptr<BWImage> clipped = CreateImageFromClipping(path);
        if (!clipped)
            return;
        reference = NBFileRef::fileRefWithImage(clipped, *owning, guid);
        if (reference)
            reference->setExtension(QStringLiteral("tiff"));
    } else {
        reference = NBFileRef::fileRefWithPath(path, *owning, guid, QString());
        if (reference)
            reference->setImageFormat(ImageFormatFromExtension(extension));
    }
    if (!reference)
        return;
    reference->scheduleWorkOrder();
    m_image = reference->image();
    pictureChanged(reference);
}

void NBFormatPageBackgroundVC::pictureChanged(const std::shared_ptr<NBFileRef> &given)
{
    NBNotebook *owning = notebook();
    const std::shared_ptr<NBPage> &shown = page();
    if (!owning || !shown)
        return;
    std::shared_ptr<NBFileRef> reference = given;
    if (!reference && !m_imageView->sourceGuid().isEmpty())
        reference = std::dynamic_pointer_cast<NBFileRef>(owning->elementForGuid(m_imageView->sourceGuid(), kElementFileRef));
    if (!reference) {
        if (!m_image)
            return;
        reference = NBFileRef::fileRefWithImage(m_image, *owning, NewGuidString());
        if (!reference)
            return;
        reference->setExtension(QStringLiteral("jpg"));
        reference->scheduleWorkOrder();
    }
    recordPictureUndo();
    if (shown->backgroundOpacity() == 0)
        shown->setBackgroundOpacity(kFirstPictureOpacity);
    shown->setBackground(reference->guid(), reference->guid() + u'.' + reference->extension());
    shown->setBackgroundFromTemplate(false);
    pageChanged();
    showPage();
}

void NBFormatPageBackgroundVC::recordPictureUndo()
{
    recordUndo(m_backgroundUndoID, kUndoElement, kUndoNameBackgroundImage, {m_pageGuid});
}

void NBFormatPageBackgroundVC::removePicture()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    recordPictureUndo();
    shown->setBackground(QString(), QString());
    pageChanged();
    m_image.reset();
    showPage();
}

void NBFormatPageBackgroundVC::copyToPage()
{
    NBNotebook *owning = notebook();
    const std::shared_ptr<NBPage> &shown = page();
    const std::shared_ptr<NBElement> reference = shown ? shown->backgroundFileRef() : nullptr;
    if (!owning || !reference)
        return;
    NoteSourceInfo source;
    source.guid = reference->guid();
    QStringList made;
    if (!MakeNoteFromDataOrFile(*owning, *shown, kNoteTypeImage, source, NIL_UNDO_ID, &made))
        return;
    if (NBPageView *view = pageView())
        view->installZidir(made);
    saveElement(shown);
}

void NBFormatPageBackgroundVC::setTileOption()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    recordPictureUndo();
    shown->setTileBackground(m_tileBackButton->isChecked());
    shown->setBackgroundFromTemplate(false);
    pageChanged();
}

// Field and slider both carry percentages; the page keeps tenths of one.
void NBFormatPageBackgroundVC::setPercentage(QWidget *sender, QLineEdit *field, QSlider *slider, int32_t step,
                                             void (NBPage::*set)(uint64_t))
{
    const std::shared_ptr<NBPage> &shown = page();
    const measure value = MeasureFromControl(sender, sender == field ? step : kEmuPerPoint);
    YankFocusForSliderPair(sender, field);
    if (!shown || value == kNoMeasure || value < 0)
        return;
    const auto tenths = uint64_t(int64_t(value) * int64_t(kTenthsPerPercent) / kEmuPerPoint);
    recordPictureUndo();
    (shown.get()->*set)(tenths);
    shown->setBackgroundFromTemplate(false);
    pageChanged();
    setMeasureValue(field, TenthsToMeasure(tenths));
    if (sender == field) {
        const QSignalBlocker quiet(slider);
        slider->setValue(int(tenths / kTenthsPerPercent));
    }
}

void NBFormatPageBackgroundVC::setOpacity(QWidget *sender)
{
    setPercentage(sender, m_opacityField, m_opacitySlider, kOpacityStep, &NBPage::setBackgroundOpacity);
}

void NBFormatPageBackgroundVC::setScaling(QWidget *sender)
{
    setPercentage(sender, m_scalingField, m_scalingSlider, kPercentStep, &NBPage::setBackgroundScaling);
}

void NBFormatPageBackgroundVC::toggleSuppress()
{
    const std::shared_ptr<NBPage> &shown = page();
    if (!shown)
        return;
    recordNewStep(kUndoElement, kUndoNameBackgroundImage, {shown->guid()});
    shown->setSuppressPrintBackground(m_suppressPrintButton->isChecked());
    saveElement(shown);
}
