#pragma once

#include <QWidget>

#include <memory>

class BWImage;
class NBImageNote;

// Paints an image note's picture into its bounds: stretched to them, or,
// while the note is turned or translucent, turned by the note's rotation
// about the centre at the note's opacity, as large as fits. Mouse events go
// through to the note view (the page view tracks the note).
class NBImageView : public QWidget
{
    Q_OBJECT

public:
    NBImageView(NBImageNote &note, std::shared_ptr<BWImage> image, QWidget *parent = nullptr);

    const std::shared_ptr<BWImage> &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NBImageNote &m_note;
    std::shared_ptr<BWImage> m_image;
};
