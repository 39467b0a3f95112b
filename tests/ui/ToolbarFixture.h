#pragma once

#include "BWToolbarSegments.h"
#include "BWToolbarView.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <memory>
#include <vector>

// A toolbar data source for tests: the notebook window's default tools and a
// few plain ones for layout, with whatever default list a test sets. It
// writes down what the toolbar tells it.
namespace toolbar_fixture {

inline constexpr char kNotebookGuid[] = "0D435E64-28DA-48F6-BA61-541B71C3B81E";
inline constexpr char kHelpGuid[] = "CF78FC39-F3E9-4420-AD9B-AD6F1F178826";

// Tools by short name, for the tests' tool sets.
inline constexpr char kNavigate[] = "05B7896C-A93A-4281-94C8-29ADB72A4A9F";
inline constexpr char kZoom[] = "B4B9277F-D8FF-40B6-938E-EBC648B21ABB";
inline constexpr char kNoteOptions[] = "FC71862A-3D17-4BEB-B72B-FC701E93D632";
inline constexpr char kPagePicker[] = "16FF853B-D74A-45D5-9C4A-28BD2E753765";
inline constexpr char kSnap[] = "F0AF99D5-D8EF-4314-9EFB-5F8A24118574";
inline constexpr char kFonts[] = "DFC37C3D-9917-45DF-A665-B6F29D093359";
inline constexpr char kColors[] = "3DA142C7-4881-4A41-8256-3552CA653B35";
inline constexpr char kHighlight[] = "8CB08B32-969A-4CF7-9EED-7020002D3527";
inline constexpr char kBrush[] = "8D66AFFD-C6B2-4E30-8B8C-23E752AEA072";
inline constexpr char kRuler[] = "8623FB72-4FFB-499E-9687-C37006E20C47";
inline constexpr char kTag[] = "45880831-B271-48CB-85A8-555DE7C3736D";
inline constexpr char kSearch[] = "1AF01C86-3FC4-48BE-8B3F-ACCAF981D7E7";
// Plain icons without a label (a 32-point slot), and one with a missing image.
inline constexpr char kPlainA[] = "plain-a";
inline constexpr char kPlainB[] = "plain-b";
inline constexpr char kPlainC[] = "plain-c";
inline constexpr char kNoImage[] = "no-image";
inline constexpr char kSpace[] = "NSToolbarSpaceItem";
inline constexpr char kFlex[] = "NSToolbarFlexibleSpaceItem";
inline constexpr char kPrint[] = "NSToolbarPrintItem";

inline BWToolbarItem Tool(QString guid, QString image, QString label, QString palette, QString action,
                          QString tip = {}, int64_t tag = 0, QSizeF viewSize = QSizeF(0, 0), uint8_t controlFlag = 0)
{
    BWToolbarItem item;
    item.guid = std::move(guid);
    item.imageOrClassName = std::move(image);
    item.label = std::move(label);
    item.paletteLabel = std::move(palette);
    item.actionName = std::move(action);
    item.toolTip = std::move(tip);
    item.tag = tag;
    item.viewSize = viewSize;
    item.controlFlag = controlFlag;
    return item;
}

inline const std::vector<BWToolbarItem> &Items()
{
    static const std::vector<BWToolbarItem> items = {
        Tool(kSpace, {}, {}, "Space", {}),
        Tool(kFlex, {}, {}, "Flexible Space", {}),
        Tool(kNavigate, "BWToolbarSegments", {}, "Navigate", {}, "Back to previous pages", 7, {61, 21}),
        Tool(kZoom, "NSPopUpButton", "Zoom", {}, "zoomChanged", "Change page magnification", 1, {90, 25}),
        Tool(kNoteOptions, "NSPopUpButton", "Note", "Note Options", {}, "Note options", 0, {60, 25}, 1),
        Tool(kPagePicker, "PrefNavigate", "Page Picker", {}, "pagePicker", "Select pages by their image"),
        Tool(kSnap, "SnapToGrid", "Snap to Grid", {}, "snapToGrid", "Toggle snap to grid"),
        Tool(kFonts, "FontTool", "Fonts", {}, "showFonts", "Show or hide the font panel"),
        Tool(kColors, "ColorTool", "Colors", {}, "showColors", "Show or hide the color panel"),
        Tool(kHighlight, "HighlightTool", "Highlight", {}, "changeHighlight", "Apply the most recent highlight color"),
        Tool(kBrush, "BrushTool", "Brush", {}, "activateBrush",
             "Activate the format brush; disabled until you copy formatting"),
        Tool(kRuler, "RulerTool", "Ruler", {}, "toggleRuler", "Show or hide the ruler"),
        Tool(kTag, "TagTool", "Tag", {}, "applyLastTag", "Apply the most recent tag to selected zidir"),
        Tool(kPrint, "PrintTool", "Print", {}, "printNotebook"),
        Tool(kSearch, "NSSearchField", {}, "Search", "showFindPanel", {}, 0, {1, 1}),
        Tool(kPlainA, "TagTool", {}, "Plain A", "plainA"),
        Tool(kPlainB, "RulerTool", {}, "Plain B", "plainB"),
        Tool(kPlainC, "BrushTool", {}, {}, "plainC"),
        Tool(kNoImage, "NoSuchToolImage", "Missing", {}, "missing"),
    };
    return items;
}

inline QStringList NotebookDefaults()
{
    return {kNavigate, kZoom,  kNoteOptions, kPagePicker, kSnap,  kSpace, kFonts, kColors,
            kHighlight, kBrush, kRuler,       kTag,        kSpace, kPrint, kFlex,  kSearch};
}

class Source : public BWToolbarDelegate, public BWToolbarSegmentsDelegate
{
public:
    explicit Source(QString guid = kNotebookGuid, QStringList defaults = NotebookDefaults())
        : guid(std::move(guid)), defaults(std::move(defaults))
    {
        auto *group = new QActionGroup(&zoomMenu);
        for (const char *zoom : {"50%", "100%", "200%"}) {
            QAction *item = zoomMenu.addAction(QString::fromLatin1(zoom));
            item->setCheckable(true);
            item->setChecked(QLatin1String(zoom) == QLatin1String("100%"));
            group->addAction(item);
        }
        noteMenu.addAction(QStringLiteral("Reset Size"));
    }

    QString toolbarGuid() const override { return guid; }
    std::span<const BWToolbarItem> toolbarItems() const override { return Items(); }
    QStringList defaultToolbarItems() const override { return defaults; }
    bool canCustomize() const override { return guid != QLatin1String(kHelpGuid); }
    QMenu *menuForPopup(const BWToolbarItem &item, BWToolbarView &) override
    {
        return item.tag != 0 ? &zoomMenu : &noteMenu;
    }
    QString recentSearchKey(const BWToolbarItem &, BWToolbarView &) override { return QStringLiteral("hfquilo.recentSearches"); }
    void toolbarControlAction(const QString &actionName, QWidget &, BWToolbarView &) override
    {
        controlActions.append(actionName);
    }
    void setupCompleteForToolbar(BWToolbarView &) override { ++setupCompletions; }
    void toolbarBecameVisible(BWToolbarView &) override { ++becameVisible; }

    QList<BWSegmentContent> tabsForSegments(BWToolbarSegments &) override
    {
        return {QStringLiteral("◀"), QStringLiteral("▶")};
    }
    void tabWasSelected(uint64_t index, BWToolbarSegments &) override { segmentClicks.push_back(index); }

    QString guid;
    QStringList defaults;
    QMenu zoomMenu;
    QMenu noteMenu;
    QStringList controlActions;
    std::vector<uint64_t> segmentClicks;
    int setupCompletions = 0;
    int becameVisible = 0;
};

} // namespace toolbar_fixture
