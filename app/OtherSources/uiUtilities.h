#pragma once

#include "Model/NBNotebookNotices.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <cstdint>

class NBElement;
class NBNotebook;
class QAction;
class QPainter;

// Small procedures that the views and controllers of the interface share.

// Tells every page view to save the note being typed and return to its normal
// state: posts "hfquilo.normalize" with {"strong": the flag} and, when an
// element is given, "guid": its notebook's GUID. A strong notice also ends text
// input and background work.
void NormalizeUIState(NBElement *element, bool strong);


// Whether the page that the element concerns (a page itself, a note's page,
// for other elements the page its window shows) or its section or notebook is
// locked; true for no element. A page shown of another notebook asserts
// "Wrong notebook".
bool AnyContainerLock(NBElement *element);

// Why an element is read-only, as the user is told: reasons 1 to 7 are about
// the notebook ("This notebook is locked because ..." and, but for reason 4,
// how to get an editable copy), 8 to 10 about a page or section. Another
// reason logs "Bad lock reason" and is taken as 7.
QString LockReasonDescription(int32_t reason);

// Gives a section-colour menu item a 15 × 15 swatch of the standard colour at
// the index in the scheme, framed in grey, and makes its tag (NBMenuBar::tag)
// scheme × 10000 + its old tag's last four digits, so that the item tells for
// which scheme it was drawn. An index of 8 or more logs "Bad color index" and
// changes nothing.
void SetSectionColorMenuItemCore(QAction &item, int32_t colorIndex, int32_t scheme);
// The same in the scheme of the preferences.
void SetSectionColorMenuItem(QAction &item, int32_t colorIndex);

// "hours:minutes:seconds" ("1:02:05"), hours without limit; empty for a
// negative count.
QString ElapsedTimeString(int64_t seconds);

// Keeps a new insertion point out of a locked note that starts a page: when
// the point lies within the note's rows (top edge in, bottom edge out) and
// the note sits at the page's left edge (left below 100, right below 200
// points), x moves right of the note by 8 points, rounded up to a whole point.
void UpdateInsertionForLockedNote(const QRectF &noteFrame, QPointF &point);

// Whether the painter draws for the screen (a widget or an image), not for a
// printer or a PDF file.
bool PaintingToScreen(const QPainter &painter);

// Points between rule lines by rule-line type: 0 none, 1 to 4 horizontal
// lines, 5 to 8 grids.
// The side of a colour swatch in a menu item, in pixels.
inline constexpr int32_t kMenuSwatchSize = 15;

inline constexpr int32_t kRuleLineTypes = 9;
extern const float g_ruleLineSpacing[kRuleLineTypes];

// Draws a page's rule lines over the rectangle, in page points with the page's
// top-left corner at the origin given: horizontal lines from 18 points down,
// and either a left margin line 45 points in or, for grids, vertical lines
// from there. Lines are one device pixel wide at the zoom on screen and half
// that when printing, in light blue. DrawRuleLines tells printing from the
// painter's device.
void DrawRuleLinesCore(QPainter &painter, int32_t ruleLineType, const QRectF &rect, double originX,
                       double originY, double zoom, bool toScreen);
void DrawRuleLines(QPainter &painter, int32_t ruleLineType, const QRectF &rect, double originX,
                   double originY, double zoom);

// How a page shows its background picture: its scale and opacity in
// thousandths, and whether it repeats over the page.
struct NBPageBackground
{
    int32_t backgroundScaling = 1000;
    int32_t backgroundOpacity = 1000;
    bool tileBackground = false;
};

// Draws the page's background picture over what is there, at the page's
// top-left corner or repeated over the page, only where it meets the
// rectangle to draw. A picture or scale that makes empty tiles draws nothing.
void DrawPageBackground(QPainter &painter, const NBPageBackground &page, const QImage &image,
                        const QRectF &pageRect, const QRectF &drawRect);
