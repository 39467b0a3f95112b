#pragma once

#include "BWView.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class BWImage;
class BWToolbarEditView;
class BWToolbarView;
class QAction;
class QImage;
class QMenu;
class QTimer;

// The data source's description of one tool, in a table it owns for the life
// of the process. A non-zero view width makes the tool a view tool.
struct BWToolbarItem
{
    // A GUID, or one of the kinds below.
    QString guid;
    // An icon tool's image name; a view tool's class: "BWToolbarSegments",
    // "NSPopUpButton", "NSSearchField", or one the data source makes.
    QString imageOrClassName;
    QString label;
    // The longer name, shown where the bar shows no label for the tool.
    QString paletteLabel;
    QString actionName;
    QString toolTip;
    // Preference pane, menu choice or a segmented bar's bar tag.
    int64_t tag = 0;
    QSizeF viewSize{0, 0};
    // A segmented bar's selection style (BWSegmentStyle).
    int64_t style = 0;
    // Round end caps (segmented bar), pull-down (pop-up button), sends the
    // search at each key (search field).
    uint8_t controlFlag = 0;
    // The search field sends only the whole string.
    uint8_t wholeStringFlag = 0;
};

inline constexpr char kToolbarSpaceItem[] = "NSToolbarSpaceItem";
inline constexpr char kToolbarFlexibleSpaceItem[] = "NSToolbarFlexibleSpaceItem";
inline constexpr char kToolbarPrintItem[] = "NSToolbarPrintItem";

// Posted when a toolbar's display mode or tools changed, so that every
// toolbar of the kind follows; object: ToolbarKindObject of the toolbar GUID,
// user info "sender": the toolbar (as a pointer value) that changed its mode,
// or "arrange": whether a customisation changed the tools.
inline constexpr char kToolbarCustomizeNotification[] = "bwtoolbar.customize";

// A tool dragged while customising: its GUID under this type, or the whole
// default set.
inline constexpr char kToolbarDragType[] = "BWToolbar.drag";
inline constexpr char kToolbarDefaultSetDrag[] = "-default-";

// The window controller behind a toolbar. Only the first three answers are
// required.
class BWToolbarDelegate
{
public:
    virtual ~BWToolbarDelegate() = default;
    // Names the kind of toolbar: its settings are kept under it.
    virtual QString toolbarGuid() const = 0;
    virtual std::span<const BWToolbarItem> toolbarItems() const = 0;
    virtual QStringList defaultToolbarItems() const = 0;

    virtual bool canCustomize() const { return true; }
    // A preferences bar: a centred row of icons, one of them selected.
    virtual bool isPreferences() const { return false; }
    // The view of a tool whose class the toolbar does not make itself; the
    // toolbar takes it over. None: the tool is skipped.
    virtual QWidget *viewForItem(const BWToolbarItem & /*item*/, BWToolbarView & /*toolbar*/) { return nullptr; }
    // The menu of a pop-up button tool; the data source keeps it.
    virtual QMenu *menuForPopup(const BWToolbarItem & /*item*/, BWToolbarView & /*toolbar*/) { return nullptr; }
    // The user-defaults key of a search field's recent searches; empty for none.
    virtual QString recentSearchKey(const BWToolbarItem & /*item*/, BWToolbarView & /*toolbar*/) { return {}; }

    // A clicked icon's action, with the toolbar as sender. A preferences bar's
    // data source answers it; otherwise the focused widget of the window or
    // the first of its parents that has the slot (actionName(QObject *) or
    // actionName()) takes it. The notebook window's controller routes it
    // through its own commands instead.
    virtual void toolbarAction(const QString &actionName, BWToolbarView &toolbar);
    // A pop-up button's choice or a search field's search.
    virtual void toolbarControlAction(const QString & /*actionName*/, QWidget & /*control*/, BWToolbarView & /*toolbar*/) {}

    virtual void setupCompleteForToolbar(BWToolbarView & /*toolbar*/) {}
    virtual void toolbarBecameVisible(BWToolbarView & /*toolbar*/) {}
    virtual void toolbarResizedContainer(QWidget & /*container*/) {}
    // Customising begins and ends; another toolbar of the kind (or this one)
    // took a new arrangement of tools.
    virtual void customizationWillBeginForToolbar(BWToolbarView & /*toolbar*/) {}
    virtual void customizationDidEndForToolbar(BWToolbarView & /*toolbar*/) {}
    virtual void toolbarItemsChanged(BWToolbarView & /*toolbar*/) {}
};

// Sends the action to the focused widget of the window, or the first of its
// parents with a slot of that name taking the sender or nothing. Whether one
// took it.
bool SendActionToFocus(QWidget &window, const QString &actionName, QObject *sender);

// The notification object that stands for a kind of toolbar (its GUID).
const void *ToolbarKindObject(const QString &toolbarGuid);

// The display modes, 1 to 3, and their look.
enum class BWToolbarMode : int { IconAndText = 1, IconOnly = 2, TextOnly = 3 };

struct BWToolbarModeMetrics
{
    const char *name;
    int barHeight;
    double gap;  // before the first tool and between tools
    double top;  // of the 32-point icon box, and of the text in text-only
};

// The system's own toolbar strip across the top of a window. Its data source
// (the window's controller) hands it every tool the window knows; the user's
// choice of mode, whether the bar shows and the tools chosen are kept per
// kind of toolbar in the user defaults ("NSToolbar Configuration <GUID>").
// Tools are laid out left to right with fixed gaps and flexible spaces; what
// does not fit hides behind an overflow marker that maximises the window. A
// preferences bar is a centred row of icons with one selected.
//
// The bar lies at the top of its parent; a container set with
// setContainerView fills the rest, and the bar keeps its height and gives it
// to the container while hidden.
//
// Main thread only.
class BWToolbarView : public BWView
{
    Q_OBJECT

public:
    static constexpr size_t kNotFound = SIZE_MAX;

    enum class ToolType : int32_t { FlexibleSpace = 1, Icon = 2, Space = 3, View = 4 };

    // The toolbar's record of one tool.
    struct Tool
    {
        const BWToolbarItem *item = nullptr;
        // An icon's, a space's or a flexible space's image; null for a view.
        BWImage *image = nullptr;
        // A view tool's view, a child of the toolbar.
        QPointer<QWidget> view;
        BWImage *alternateImage = nullptr;
        // A view tool's picture while customising, shared by copies.
        std::shared_ptr<const QImage> customizingImage;
        // Where the image or view is drawn.
        QRectF rect;
        double labelWidth = 0;
        double paletteLabelWidth = 0;
        // Left edge of the tool's slot.
        double x = 0;
        ToolType toolType = ToolType::Icon;
        // Identifies the tool across copies of the entry.
        uint64_t sequenceID = 0;
        bool isEnabled = true;
        bool useAlternate = false;
    };

    // Sets the bar up from the data source and the user defaults, at the top
    // of its parent.
    BWToolbarView(BWToolbarDelegate &delegate, QWidget *parent = nullptr);
    ~BWToolbarView() override;

    static const BWToolbarModeMetrics &modeMetrics(BWToolbarMode mode);
    static QString prefKeyForGuid(const QString &toolbarGuid);

    BWToolbarDelegate &delegate() const { return m_delegate; }
    const std::vector<Tool> &tools() const { return m_tools; }
    BWToolbarMode displayMode() const { return m_displayMode; }
    // Whether the bar shows (it lies off its parent while hidden).
    bool isShown() const { return m_isVisible; }
    bool isPreferences() const { return m_isPreferences; }
    bool canCustomize() const { return m_canCustomize; }
    QWidget *containerView() const { return m_containerView; }
    // The view below the bar, which the bar resizes; set once.
    void setContainerView(QWidget *container);

    // Display mode and visibility, kept in the user defaults. A mode set
    // with notice (changeDisplayMode, the context menu) is taken by every
    // other toolbar of the kind; setDisplayMode gives none.
    void setDisplayMode(BWToolbarMode mode);
    void changeDisplayMode(BWToolbarMode mode);
    void updateDisplayMode(BWToolbarMode mode, bool notify);
    void updateDisplayPrefs();
    // Keeps the mode, the bar shown and its tools in the user defaults.
    void saveArrangement(BWToolbarMode mode);
    // Hides or shows the bar; showing tells the data source.
    void toggleToolbar();
    void setShown(bool shown);
    // Gives the bar its mode's height at the top of the parent and the rest
    // to the container; while hidden the bar lies off the parent.
    void enforceHeight(bool animate);
    // The context menu; none where the bar has none.
    std::unique_ptr<QMenu> menuForEvent();
    void addModeItemsToMenu(QMenu &menu);
    // Sets the check mark or title of a menu item of the bar's commands
    // ("changeDisplayMode" with the mode as tag, "toggleToolbar",
    // "customizeToolbar"); whether the item is enabled. A window's own menus
    // pass their items here too.
    bool validateMenuItem(const QString &action, QAction &item, int64_t tag);

    // Lays the tools out again at the next drawing.
    void updateLayout();
    // Lays out now for the current width when it changed.
    void layoutIfNeeded();

    const Tool *toolForAction(const QString &actionName, size_t *index = nullptr) const;
    const Tool *toolForGuid(const QString &guid, size_t *index = nullptr) const;
    QWidget *viewForAction(const QString &actionName) const;
    QWidget *viewForGuid(const QString &guid) const;
    bool isViewToolVisible(const QWidget *view) const;
    // Copies of the item records of the tools shown, in bar order.
    std::vector<BWToolbarItem> visibleItems() const;
    void setEnabledForToolWithAction(bool enabled, const QString &actionName);
    void setEnabledForToolWithGuid(bool enabled, const QString &guid);
    void setAlternateForToolWithAction(bool alternate, const QString &actionName);

    // The item tag of the icon being clicked, else -1.
    int64_t tag() const;
    // A preferences bar's selected tag; otherwise the clicked tool's; -1 for none.
    int64_t selectedTag() const;
    // Preferences bars: selects the first tool with the tag.
    void selectTag(int64_t tag);

    // Labels are drawn in the small system font; widths rounded up.
    static QFont labelFont();
    static double labelWidth(const QString &label);
    // The named tool image, or its alternate ("name*"), loaded once.
    static BWImage *imageNamed(const QString &name, bool alternate);
    // The label a tool shows and its width (32 for none).
    QString labelForTool(const Tool &tool, bool forPalette, double *width) const;
    // The width of a tool's slot.
    double widthOfTool(const Tool &tool, bool forPalette, double *labelWidth = nullptr) const;

    // Customising by drag and drop (BWToolbarView_Customize.cpp). The panel
    // below the bar offers every tool; the bar takes tools dragged from it
    // and moves or drops its own. The arrangement is saved when customising
    // ends and every toolbar of the kind takes it over.
    bool isCustomizing() const { return m_customizing; }
    BWToolbarEditView *customizingView() const;
    BWToolbarMode originalDisplayMode() const { return m_originalDisplayMode; }
    void customizeToolbar();
    void customizationComplete(BWToolbarMode mode);
    // An entry for a tool of the palette or a drag: a copy of the bar's own
    // tool of that GUID (not for spaces), else a new one whose view is only
    // pictured. False when the GUID is not the data source's.
    bool getCustomizingTool(Tool &tool, const QString &guid);
    // Lets go of an entry that left the bar or the palette; its view goes
    // with it unless the bar or the panel still shows it.
    void releaseCustomizingTool(Tool &tool);
    // Draws the tool's picture (a view's picture, else its image) in the rectangle.
    void drawToolPicture(QPainter &painter, const Tool &tool, const QRectF &rect) const;

    // The drag of one tool (or of the default set) over the bar, by where it
    // began. The event handlers call these; so can tests.
    enum class DragOrigin { Bar, Panel, Other };
    // The operation the bar would take at the point (bar coordinates); the
    // dragged tool takes its place in the bar as it moves.
    Qt::DropAction draggingUpdated(const QString &payload, DragOrigin origin, QPointF point);
    void draggingExited(DragOrigin origin);
    bool prepareForDragOperation(DragOrigin origin) const;
    bool performDragOperation(const QString &payload);
    void concludeDragOperation();
    // A drag of the bar's tool at the index begins, and a drag from the bar
    // or from the panel ended with the operation (none: dropped elsewhere).
    void beginDragFromBar(size_t index);
    void barDragEnded(Qt::DropAction operation);
    void panelDragEnded(Qt::DropAction operation);
    // Where a tool dropped at the point would go.
    size_t positionForPoint(QPointF point) const;
    size_t indexOfToolForGuid(const QString &guid) const;
    size_t dragToIndex() const { return m_dragToIndex; }
    size_t dragFromIndex() const { return m_dragFromIndex; }
    bool toolsetChanged() const { return m_toolsetChanged; }
    // The sideways shift of the nth drawn tool at the current wiggle step.
    double wiggleOffset(size_t drawnIndex) const;

    // Laid-out geometry, for the window and for tests.
    size_t overflowIndex() const { return m_overflowIndex; }
    QRectF overflowRect() const { return m_overflowRect; }
    // Where a tool takes clicks: its image or view, or its label in text-only.
    QRectF hitRect(size_t index) const;
    size_t toolIndexAtPoint(QPointF point) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const BWToolbarModeMetrics &metrics() const { return modeMetrics(m_displayMode); }
    void setInitialConfig();
    void setToolsFromGuids(const QStringList &guids);
    bool setupItem(Tool &tool, const QString &guid);
    bool setupIconItem(Tool &tool);
    bool setupViewItem(Tool &tool);
    QWidget *createPopup(const Tool &tool);
    QWidget *createSearchField(const Tool &tool);
    void releaseTool(Tool &tool);
    bool isViewInUse(const QWidget *view) const;
    size_t indexOfDraggingTool() const;
    void createImageOfViewTool(Tool &tool);
    // A new entry whose view, if any, is only pictured.
    bool makeCustomizingTool(Tool &tool, const QString &guid);
    void startDragFromBar(size_t index, QPointF point);
    DragOrigin originOf(const QObject *source) const;
    void endCustomizingPanel();
    void setEnabledForTool(bool enabled, size_t index);
    void observeChanges();
    void stopObserving();
    void placeViewRects();

    void layoutToolbar(bool retry);
    double widthOfFlexAtIndex(size_t index, double x, int &flexCount) const;
    void addOverflowToolAtIndex(size_t index, double x);
    bool windowCanZoom() const;
    bool windowShowsSheet() const;
    bool isHelpToolbar() const;
    void placeBarAndContainer();

    QColor viewColor(int role) const;
    void drawLabel(QPainter &painter, const QString &label, QPointF point, bool pressed) const;
    void drawImage(QPainter &painter, const BWImage &image, const QRectF &rect, bool enabled, bool pressed) const;
    void invalTool(size_t index);
    bool isPressedAt(QPointF point) const;
    void customized(const QVariantMap &userInfo);

    BWToolbarDelegate &m_delegate;
    QPointer<QWidget> m_containerView;
    QString m_prefKey;
    std::vector<Tool> m_tools;
    BWToolbarMode m_displayMode = BWToolbarMode::IconAndText;
    double m_layoutWidth = 0;
    QRectF m_overflowRect;
    size_t m_overflowIndex = kNotFound;
    size_t m_prefSelection = kNotFound;
    size_t m_clickIndex = kNotFound;
    bool m_highlightTool = false;
    bool m_isPreferences = false;
    bool m_canCustomize = true;
    bool m_customizing = false;
    bool m_isVisible = true;
    bool m_firstLayoutDone = false;

    // Customising.
    QPointer<BWToolbarEditView> m_customizingView;
    BWToolbarMode m_originalDisplayMode = BWToolbarMode::IconAndText;
    QTimer *m_wiggleTimer = nullptr;
    uint64_t m_wiggleIndex = 0;
    size_t m_dragFromIndex = kNotFound;
    size_t m_dragToIndex = kNotFound;
    std::optional<Tool> m_draggingTool;
    bool m_toolsetChanged = false;
};
