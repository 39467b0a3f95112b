#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"
#include "bwKolor.h"

class BWImage;
class NBColorWell;
class NBFileRef;
class NBPageBackgroundImageView;
class QCheckBox;
class QPushButton;
class QSlider;

// The page's background colour and picture: the picture's opacity, scaling
// and tiling, and whether printing leaves the background out. Changes to the
// picture and its settings in a row are one "Background Image" step, as are
// colour changes in a row one "Page Background Color" step.
class NBFormatPageBackgroundVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    using NBFormatModelVC::NBFormatModelVC;

    // A change of the text selection on the page shown keeps the controls.
    void selectionChanged(const platform::Notification *notice) override;

    // The well's colour becomes the page's; opaque white and a transparent
    // colour mean none.
    void setBackColor();
    void changePicture();
    // The picture in the file becomes the background, copied into the
    // notebook; a clipping without a picture changes nothing.
    void importImage(const QString &path);
    // The picture becomes the background: the reference given, the notebook
    // picture the well's paste or drop came from, or else the well's image
    // stored anew as JPEG.
    void pictureChanged(const std::shared_ptr<NBFileRef> &reference);
    void removePicture();
    // An image note of the background picture on the page, selected.
    void copyToPage();
    void setTileOption();
    void setOpacity(QWidget *sender);
    void setScaling(QWidget *sender);
    void toggleSuppress();

    const std::shared_ptr<BWImage> &image() const { return m_image; }
    Kolor currentKolor() const { return m_currentKolor; }
    NBColorWell *backgroundSwatch() const { return m_backgroundSwatch; }
    NBPageBackgroundImageView *imageView() const { return m_imageView; }
    QSlider *opacitySlider() const { return m_opacitySlider; }
    QLineEdit *opacityField() const { return m_opacityField; }
    QSlider *scalingSlider() const { return m_scalingSlider; }
    QLineEdit *scalingField() const { return m_scalingField; }
    QCheckBox *tileBackButton() const { return m_tileBackButton; }
    QCheckBox *suppressPrintButton() const { return m_suppressPrintButton; }
    QPushButton *copyToPageButton() const { return m_copyToPageButton; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    void showPage();
    void recordPictureUndo();
    // After a change of the background: stored, and drawn anew.
    void pageChanged();
    void setPercentage(QWidget *sender, QLineEdit *field, QSlider *slider, int32_t step,
                       void (NBPage::*set)(uint64_t));

    QString m_pageGuid;
    std::shared_ptr<BWImage> m_image;
    bool m_blockColorChange = false;
    Kolor m_currentKolor = kNoKolor;
    uint32_t m_colorUndoID = kStartUndoID;
    uint32_t m_backgroundUndoID = kStartUndoID;
    NBColorWell *m_backgroundSwatch = nullptr;
    NBPageBackgroundImageView *m_imageView = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QLineEdit *m_opacityField = nullptr;
    QSlider *m_scalingSlider = nullptr;
    QLineEdit *m_scalingField = nullptr;
    QCheckBox *m_tileBackButton = nullptr;
    QCheckBox *m_suppressPrintButton = nullptr;
    QPushButton *m_copyToPageButton = nullptr;
};
