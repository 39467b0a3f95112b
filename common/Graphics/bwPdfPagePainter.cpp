#include "bwPdfPagePainter.h"

#include <QPageLayout>
#include <QPageSize>

namespace {

constexpr int kPointsPerInch = 72;

} // namespace

PdfPagePainter::PdfPagePainter(const QString &path, const QRectF &frame) : m_writer(path)
{
    m_writer.setResolution(kPointsPerInch);
    m_writer.setCreator(QString());
    const QPageSize pageSize(frame.size(), QPageSize::Point, QString(), QPageSize::ExactMatch);
    if (!m_writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()))) {
        m_failure = QStringLiteral("The picture's frame makes no page");
        return;
    }
    if (!m_painter.begin(&m_writer)) {
        m_failure = QStringLiteral("Can't write \"%1\"").arg(path);
        return;
    }
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::LosslessImageRendering);
    m_painter.translate(-frame.topLeft());
}

void PdfPagePainter::finish()
{
    if (m_painter.isActive())
        m_painter.end();
}
