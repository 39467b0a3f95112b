/*
 * Reports the formatting at a pane's selection, as key and value maps for pictures, lists and
 * bookmarks, or as raw property records by domain. The getters look up the knot or properties at
 * the selection's first position and convert stored numbers into the form the keys use. An empty
 * optional means the selection is not on such an item. The document's formatting is only read
 * here.
 */
#include "LBDocument.h"

#include "formatValues.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "bwMeasure.h"
#include "knots/knot.h"
#include "layout/locator.h"
#include "links/bookmark.h"
#include "lists/list.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"

#include <algorithm>

namespace {

// A zoom in thousandths of the image's size; 0 stands for 1000.
double ZoomScale(uint16_t zoom)
{
    return (zoom == 0 ? 1000 : zoom) / 1000.0;
}

// The kink is meaningful to the callers only when this returns true, since an entry of another
// type may have been found.
bool PictureKinkAt(const LumaretDoc *document, int32_t cp, KinkEntry *kink)
{
    return KinkEntryAtCp(document, cp, kink) && kink->knotType == kKnotPicture;
}

QString OneUnit(uint16_t unit)
{
    return QString(QChar(unit));
}

// The starting value for getProperties: a type of kPropNone and no table index tell the caller
// that nothing was found.
PropertyRecord EmptyRecord()
{
    PropertyRecord record;
    record.propType = kPropNone;
    record.tableIndex = kNoPropertyIndex;
    return record;
}

} // namespace

// The selection must cover exactly one character, and that character must be a picture; a caret
// beside it or a longer range gives no result.
std::optional<QVariantMap> LBDocument::pictureProperties(Pane *pane)
{
    if (!pane)
        return std::nullopt;
    const SelectState &selection = pane->selectState;
    KinkEntry kink{};
    if (selection.limitCp != selection.firstCp + 1 || !PictureKinkAt(m_lumaretDoc, selection.firstCp, &kink))
        return std::nullopt;
    QVariantMap keys;
    // A fitted picture has no stored scale, so the scale and size keys are left out;
    // pictureScaling works them out from the layout.
    if (kink.half1 == kZoomFit) {
        keys.insert("scale_fit", true);
    } else {
        const double scale = ZoomScale(kink.half1);
        keys.insert("scale_fit", false);
        // A percentage in units of kEmuPerPoint: a stored zoom of 500 is a scale of 0.5 and gives
        // 50 times kEmuPerPoint.
        keys.insert("x_scale", int(scale * 100 * double(kEmuPerPoint)));
        const QSizeF image = PictureImageSize(m_lumaretDoc, kink.value);
        if (!image.isEmpty()) {
            keys.insert("x_width", int(image.width() * scale * double(kEmuPerPoint)));
            keys.insert("x_height", int(image.height() * scale * double(kEmuPerPoint)));
        }
    }
    keys.insert("x_align", int(kink.extra));
    PropertyRecord character;
    FetchCharProps(m_lumaretDoc, selection.firstCp, nullptr, &character);
    keys.insert("subscript", int(character.props.charProps.subscript));
    // Opacity is stored one too high so that 0 can mean unset, in which case the key is absent. A
    // stored 1 gives 0, and 1001 gives 100 times kEmuPerPoint.
    if (kink.half2 != 0)
        keys.insert("p_opacity", int((kink.half2 - 1) * double(kEmuPerPoint) / 10));
    return keys;
}

// Returns the scale as a percentage in units of kEmuPerPoint, with a cp of -1 standing for the
// selection's start. Width and height are set only for a fitted picture whose rectangle is found,
// and are kNoMeasure otherwise.
int32_t LBDocument::pictureScaling(Pane *pane, int32_t cp, int32_t *width, int32_t *height)
{
    *width = *height = kNoMeasure;
    if (cp == -1)
        cp = pane->selectState.firstCp;
    KinkEntry kink{};
    // The checked condition also fills kink, which everything below reads, so it is more than a
    // test.
    BW_ASSERT(PictureKinkAt(m_lumaretDoc, cp, &kink), "No picture selected", return 0);
    double scale = ZoomScale(kink.half1);
    if (kink.half1 == kZoomFit) {
        // A fitted picture's scale is what its laid-out rectangle made of it.
        PointLocator locator;
        locator.doc = m_lumaretDoc;
        locator.pane = pane;
        locator.cp = cp;
        QRectF rect;
        const QSizeF image = PictureImageSize(m_lumaretDoc, kink.value);
        // Stays 1 if there is no rectangle or the image has no width. An image 400 wide laid out
        // at 300 gives 0.75.
        scale = 1;
        if (GetRectContainingCp(&locator, false, &rect)) {
            *width = int32_t(rect.width() * double(kEmuPerPoint));
            *height = int32_t(rect.height() * double(kEmuPerPoint));
            if (image.width() > 0)
                scale = rect.width() / image.width();
        }
    }
    return int32_t(scale * 100 * double(kEmuPerPoint));
}

std::optional<QVariantMap> LBDocument::listProperties(Pane *pane)
{
    if (!pane)
        return std::nullopt;
    const int32_t cp = pane->selectState.firstCp;
    if (!CpIsWithinKnot(m_lumaretDoc, cp, kKnotList, nullptr, false))
        return std::nullopt;
    KnotInfo knot{};
    PropertyRecord record;
    if (!FetchList(m_lumaretDoc, cp, &knot, &record) || record.propType != kPropList)
        return std::nullopt;
    const ListProperties &list = record.props.listProps;
    // Markers are listed up to the last defined level, gaps included, so a place in the list
    // equals its level. With levels 0 and 2 defined, three entries result and the middle one has
    // type 0.
    int lastDefined = -1;
    for (int level = 0; level < kListLevels; ++level) {
        if (list.markers[level].markerType != 0)
            lastDefined = level;
    }
    QVariantList markers;
    for (int level = 0; level <= lastDefined; ++level) {
        const ListMarker &marker = list.markers[level];
        QVariantMap entry{{"l_type", int(marker.markerType)}};
        if ((marker.markerType == kBulletMarker || marker.markerType == kNumberMarker) && marker.prefix != 0)
            entry.insert("l_prefix", OneUnit(marker.prefix));
        if (marker.markerType == kNumberMarker) {
            entry.insert("l_format", int(marker.numberFormat));
            if (marker.suffix != 0)
                entry.insert("l_suffix", OneUnit(marker.suffix));
        }
        markers.append(entry);
    }
    return QVariantMap{
        {"l_style", int(list.styleIndex)}, {"showall", bool(list.showAllLevels)}, {"flush", bool(list.flushLeft)},
        {"indent", int(list.indent)},      {"markers", markers},
    };
}

// Both records are emptied first, so a selection outside a list or table leaves primary at
// kPropNone. Secondary may be null; it gets content only in the paragraph domain, where it carries
// the character properties.
void LBDocument::getProperties(Pane *pane, PropertyRecord *primary, PropertyRecord *secondary, int32_t domain)
{
    const int32_t cp = pane->selectState.firstCp;
    if (secondary)
        *secondary = EmptyRecord();
    *primary = EmptyRecord();
    switch (domain) {
    case kDomainList: {
        KnotInfo knot{};
        if (CpIsWithinKnot(m_lumaretDoc, cp, kKnotList, nullptr, false))
            FetchList(m_lumaretDoc, cp, &knot, primary);
        break;
    }
    case kDomainParagraph:
        FetchParaProps(m_lumaretDoc, pane, cp, nullptr, primary);
        if (secondary) {
            secondary->propType = kPropChar;
            FetchCharPropsFromSelection(m_lumaretDoc, pane, &secondary->props.charProps);
        }
        break;
    case kDomainTable:
        if (CpIsWithinKnot(m_lumaretDoc, cp, kKnotTable, nullptr, false)) {
            primary->propType = kPropTable;
            FetchTable(m_lumaretDoc, cp, nullptr, nullptr, &primary->props.tableProps);
        }
        break;
    case kDomainCharacter:
        primary->propType = kPropChar;
        FetchCharPropsFromSelection(m_lumaretDoc, pane, &primary->props.charProps);
        break;
    default:
        BW_ASSERT_FAILED("Unknown domain");
        break;
    }
}

// Each entry keeps its index in the knot table, because sorting by display text separates an
// entry's place in the list from its place in the document. Letter case is ignored, and the stable
// sort leaves equal names in document order.
QVariantList LBDocument::bookmarks()
{
    QVariantList list;
    const BWArrayCP *knots = m_lumaretDoc->bookmarkKnots;
    for (uint64_t index = 0; knots && index < knots->count(); ++index) {
        list.append(QVariantMap{{"index", int(index)},
                                {"cp", knots->cpAtIndex(index)},
                                {"name", BookmarkGuid(m_lumaretDoc, uint32_t(index))},
                                {"ref", BookmarkDisplayString(m_lumaretDoc, uint32_t(index))}});
    }
    std::stable_sort(list.begin(), list.end(), [](const QVariant &a, const QVariant &b) {
        return QString::compare(a.toMap().value("ref").toString(), b.toMap().value("ref").toString(),
                                Qt::CaseInsensitive) < 0;
    });
    return list;
}
