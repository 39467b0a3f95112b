#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QPainter>
#include <QPdfWriter>
#include <QList>
#include <QSizeF>
#include <QString>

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

// One page of a hand-written PDF: its boxes ("x0 y0 x1 y1"), its own angle
// and its content stream, which may show text in the font F1.
struct PageSpec
{
    QString mediaBox;
    QString trimBox;  // empty: none, so the media box
    int rotate;
    QByteArray content;
};

// A PDF written by hand: one object per line, and the cross-reference table
// with the offsets it needs.
inline QByteArray MinimalPdf(const QList<PageSpec> &pages)
{
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    for (int i = 0; i < pages.size(); ++i) {
        const PageSpec &page = pages[i];
        QByteArray dictionary = "<< /Type /Page /Parent 2 0 R /MediaBox [" + page.mediaBox.toLatin1() + "]";
        if (!page.trimBox.isEmpty())
            dictionary += " /TrimBox [" + page.trimBox.toLatin1() + "]";
        // Text shows in Helvetica, one of the fonts every reader has.
        dictionary += " /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
        dictionary += " /Rotate " + QByteArray::number(page.rotate) + " /Contents " +
                      QByteArray::number(4 + 2 * i) + " 0 R >>";
        objects << dictionary;
        objects << "<< /Length " + QByteArray::number(page.content.size()) + " >>\nstream\n" + page.content +
                       "\nendstream";
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}
