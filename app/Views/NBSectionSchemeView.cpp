/*
 * Paints a row of gradient swatches, one for each standard section colour. The scheme is read from
 * the preferences at each paint and nothing is kept between paints, so a repaint is enough to show
 * a changed scheme.
 */
#include "Views/NBSectionSchemeView.h"

#include "Controllers/NBPrefController.h"
#include "OtherSources/sectionColor.h"

#include "bwKolor.h"
#include "bwQtColor.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

// Seven of these gaps make up kAllGaps, so the two values change together.
constexpr double kSwatchGap = 4;
// The room the gaps between the eight swatches take from the view's width.
constexpr double kAllGaps = 28;

} // namespace

NBSectionSchemeView::NBSectionSchemeView(QWidget *parent) : BWView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void NBSectionSchemeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int32_t scheme = NBPrefController::sharedInstance().sectionColorScheme();
    // Rounded down so that swatches start on whole pixels: a width of 300 gives (300 - 28) / 8 =
    // 34, with swatches at 0, 38, 76 and so on. What the rounding leaves over stays empty at the
    // right.
    const double swatchWidth = std::floor((width() - kAllGaps) / kStandardSectionColors);
    for (int32_t index = 0; index < kStandardSectionColors; ++index) {
        ColorGroup group;
        GetColorGroupForColor(StandardSectionKolor(scheme, index), false, group);
        const QRectF swatch(index * (swatchWidth + kSwatchGap), 0, swatchWidth, height());
        QLinearGradient gradient(swatch.topLeft(), swatch.topRight());
        gradient.setColorAt(0.0, QColorFromColor(group.light));
        gradient.setColorAt(0.25, QColorFromColor(group.base));
        gradient.setColorAt(1.0, QColorFromColor(group.dark));
        painter.fillRect(swatch, gradient);
        painter.setPen(QPen(QColorFromColor(GrayColor(3)), 1));
        // The half-pixel inset centres the one-wide pen on the edge pixels, so the frame stays
        // inside its swatch.
        painter.drawRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}
