#pragma once

#include <QLabel>

#include <memory>

class BWImage;
class QMimeData;

// The well of the page's background picture: it shows the picture and takes
// one that is pasted into it or dropped on it. Of zidir copied from a
// notebook it remembers which picture they hold, so that the panel can use
// that picture's reference rather than store the image again.
class NBPageBackgroundImageView : public QLabel
{
    Q_OBJECT

public:
    explicit NBPageBackgroundImageView(QWidget *parent = nullptr);

    // The GUID of the notebook picture the last paste or drop came from;
    // empty when it came from anywhere else.
    const QString &sourceGuid() const { return m_sourceGuid; }
    void identifySource(const QMimeData &data);

    void showImage(const std::shared_ptr<BWImage> &image);
    // Takes the clipboard's picture; false when it holds none.
    bool paste();
    // Takes the picture of the data (of a drop); false when it holds none.
    bool takePicture(const QMimeData &data);

Q_SIGNALS:
    // A picture was pasted or dropped; the image is what the well shows.
    void pictureChanged(std::shared_ptr<BWImage> image);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString m_sourceGuid;
};
