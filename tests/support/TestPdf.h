#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QPainter>
#include <QPdfWriter>
#include <QSizeF>

#include <utility>
#include <vector>

// A PDF whose pages have the sizes in points, each filled with its colour.
inline QByteArray PdfOfPages(const std::vector<std::pair<QSizeF, QColor>> &pages)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setPageSize(QPageSize(pages.front().first, QPageSize::Point));
        QPainter painter(&writer);
        for (size_t index = 0; index < pages.size(); ++index) {
            if (index > 0) {
                writer.setPageSize(QPageSize(pages[index].first, QPageSize::Point));
                writer.newPage();
            }
            painter.fillRect(QRectF(QPointF(0, 0), pages[index].first), pages[index].second);
        }
    }
    return pdf;
}
