#pragma once

#include <QImage>
#include <QString>

class NBPage;
class QPainter;
class QRectF;

// A page's background picture as the page view and the print view draw it:
// read from its file once, and again only when the page names another file.
// Main thread only.
class NBPageBackgroundImage
{
public:
    // Takes the page's picture (none when the page shows none: no file, or
    // no opacity or scale) and answers whether there is one to draw.
    bool load(NBPage &page);
    const QImage &image() const { return m_image; }
    const QString &guid() const { return m_guid; }
    // Draws the picture as the page places it, where it meets the rectangle
    // (page points, from the page's origin).
    void draw(QPainter &painter, const NBPage &page, const QRectF &rect) const;

private:
    QString m_guid;
    QImage m_image;
};
