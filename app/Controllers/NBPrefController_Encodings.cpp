/*
 * Turns a page layout into compact JSON and back, and supplies the layout of a first run. Writer
 * and reader share the four keys, so renaming the width or height key makes data stored earlier
 * read as none.
 */
#include "NBPrefController_Encodings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

const QString kPaperKey = QStringLiteral("paper");
const QString kWidthKey = QStringLiteral("width");
const QString kHeightKey = QStringLiteral("height");
const QString kLandscapeKey = QStringLiteral("landscape");

// Papers above this many points on a side are no paper (about 35 metres).
constexpr double kLargestPaper = 100000.0;

} // namespace

QByteArray PrintInfoData(const QPageLayout &layout)
{
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    // The paper's size is stored upright with the orientation apart: A4 on its side is 595 by 842
    // with landscape true. Margins are not stored, and reading gives zero margins.
    const QJsonObject object{
        {kPaperKey, layout.pageSize().key()},
        {kWidthKey, size.width()},
        {kHeightKey, size.height()},
        {kLandscapeKey, layout.orientation() == QPageLayout::Landscape},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QPageLayout> PrintInfoFromData(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing or non-numeric side becomes -1 and fails the range test. That test is phrased as
    // what must hold, so not a number fails it too.
    const double width = object.value(kWidthKey).toDouble(-1);
    const double height = object.value(kHeightKey).toDouble(-1);
    if (!(width > 0 && width < kLargestPaper && height > 0 && height < kLargestPaper))
        return std::nullopt;
    // A known paper by its size, so that a standard paper keeps its name.
    const QPageSize pageSize(QSizeF(width, height), QPageSize::Point, object.value(kPaperKey).toString(),
                             QPageSize::FuzzyMatch);
    if (!pageSize.isValid())
        return std::nullopt;
    // A missing flag reads as false, which gives portrait.
    const QPageLayout::Orientation orientation =
        object.value(kLandscapeKey).toBool() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(pageSize, orientation, QMarginsF());
}

QPageLayout DefaultPrintInfo()
{
    const QPageSize::PageSizeId paper =
        QLocale().measurementSystem() == QLocale::MetricSystem ? QPageSize::A4 : QPageSize::Letter;
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF());
}
