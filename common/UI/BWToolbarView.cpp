#include "BWToolbarView.h"

#include "BWImage.h"
#include "BWToolbarEditView.h"
#include "BWToolbarSegments.h"
#include "UserDefaults.h"
#include "bwBundleIdentifier.h"
#include "bwGraphics.h"
#include "bwLog.h"

#include <QCompleter>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QStringListModel>

#include <cmath>
#include <set>
#include <utility>

namespace {

// Identifies a tool across copies of its entry.
uint64_t g_sequenceID = 1;

constexpr int kSearchFieldWidth = 240;
constexpr int kSearchFieldHeight = 26;
constexpr int kPopupHeight = 25;
constexpr int kMaxRecentSearches = 20;

QStringList RecentSearches(const QString &key)
{
    return platform::UserDefaultsObject(BundleIdentifier(), key).toStringList();
}

// The search first, the same text not twice, at most the limit.
void RememberSearch(const QString &key, const QString &text)
{
    QStringList recents = RecentSearches(key);
    recents.removeAll(text);
    recents.prepend(text);
    while (recents.size() > kMaxRecentSearches)
        recents.removeLast();
    platform::SetUserDefaultsObject(BundleIdentifier(), key, recents);
}

} // namespace

void BWToolbarDelegate::toolbarAction(const QString &actionName, BWToolbarView &toolbar)
{
    SendActionToFocus(*toolbar.window(), actionName, &toolbar);
}

bool SendActionToFocus(QWidget &window, const QString &actionName, QObject *sender)
{
    const QByteArray name = actionName.toLatin1();
    const QByteArray withSender = QMetaObject::normalizedSignature(name + "(QObject*)");
    const QByteArray plain = QMetaObject::normalizedSignature(name + "()");
    QWidget *focus = window.focusWidget();
    for (QObject *target = focus ? focus : &window; target; target = target->parent()) {
        const QMetaObject *meta = target->metaObject();
        if (const int index = meta->indexOfMethod(withSender.constData()); index >= 0)
            return meta->method(index).invoke(target, Qt::DirectConnection, Q_ARG(QObject *, sender));
        if (const int index = meta->indexOfMethod(plain.constData()); index >= 0)
            return meta->method(index).invoke(target, Qt::DirectConnection);
        if (target->isWindowType())
            break;
    }
    return false;
}

const void *ToolbarKindObject(const QString &toolbarGuid)
{
    // Set nodes stay where they are: each GUID's address is its object.
    static std::set<QString> kinds;
    return &*kinds.insert(toolbarGuid).first;
}

BWToolbarView::BWToolbarView(BWToolbarDelegate &delegate, QWidget *parent) : BWView(parent), m_delegate(delegate)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setInitialConfig();
    observeChanges();
    setAcceptDrops(m_canCustomize);
}

BWToolbarView::~BWToolbarView()
{
    stopObserving();
    delete m_customizingView.data();
    m_draggingTool.reset();
    for (Tool &tool : m_tools)
        releaseTool(tool);
}

QString BWToolbarView::prefKeyForGuid(const QString &toolbarGuid)
{
    return QStringLiteral("NSToolbar Configuration %1").arg(toolbarGuid);
}

// Entries the bar has already are kept (a view keeps its state).
void BWToolbarView::setToolsFromGuids(const QStringList &guids)
{
    std::vector<Tool> old = std::exchange(m_tools, {});
    for (const QString &guid : guids) {
        const auto kept = std::find_if(old.begin(), old.end(),
                                       [&](const Tool &tool) { return tool.item && tool.item->guid == guid; });
        if (kept != old.end()) {
            m_tools.push_back(*kept);
            old.erase(kept);
            continue;
        }
        Tool tool;
        if (m_customizing ? makeCustomizingTool(tool, guid) : setupItem(tool, guid))
            m_tools.push_back(tool);
    }
    for (Tool &tool : old)
        releaseCustomizingTool(tool);
    m_prefSelection = m_clickIndex = kNotFound;
    updateLayout();
}

bool BWToolbarView::setupItem(Tool &tool, const QString &guid)
{
    const std::span<const BWToolbarItem> items = m_delegate.toolbarItems();
    const auto found = std::find_if(items.begin(), items.end(), [&](const BWToolbarItem &item) { return item.guid == guid; });
    BW_ASSERT(found != items.end(), "Item not found", return false);
    tool = Tool();
    tool.item = &*found;
    tool.sequenceID = g_sequenceID++;
    if (!found->label.isEmpty())
        tool.labelWidth = labelWidth(found->label);
    if (!found->paletteLabel.isEmpty())
        tool.paletteLabelWidth = labelWidth(found->paletteLabel);
    return found->viewSize.width() != 0 ? setupViewItem(tool) : setupIconItem(tool);
}

bool BWToolbarView::setupIconItem(Tool &tool)
{
    QString imageName = tool.item->imageOrClassName;
    tool.toolType = ToolType::Icon;
    if (tool.item->guid == QLatin1String(kToolbarFlexibleSpaceItem)) {
        tool.toolType = ToolType::FlexibleSpace;
        imageName = QStringLiteral("FlexSpaceTool");
    } else if (tool.item->guid == QLatin1String(kToolbarSpaceItem)) {
        tool.toolType = ToolType::Space;
        imageName = QStringLiteral("SpaceTool");
    } else if (tool.item->guid == QLatin1String(kToolbarPrintItem)) {
        imageName = QStringLiteral("PrintTool");
    }
    tool.image = imageNamed(imageName, false);
    if (!tool.image)
        return false;
    if (tool.toolType != ToolType::Icon) {
        tool.rect = QRectF(0, 4, 32, 32);
        return true;
    }
    tool.rect = QRectF(QPointF(0, 0), tool.image->size());
    CenterRectangle(tool.rect, QRectF(0, metrics().top, 32, 32));
    return true;
}

bool BWToolbarView::setupViewItem(Tool &tool)
{
    const BWToolbarItem &item = *tool.item;
    QWidget *view = nullptr;
    if (item.imageOrClassName == QLatin1String("BWToolbarSegments")) {
        BW_ASSERT(item.viewSize.height() <= 32, "View too tall");
        auto *segmentsDelegate = dynamic_cast<BWToolbarSegmentsDelegate *>(&m_delegate);
        BW_ASSERT(segmentsDelegate, "Window controller not BWToolbarSegmentsDelegate");
        auto *bar = new BWToolbarSegments(this);
        bar->resize(item.viewSize.toSize());
        bar->setDelegate(segmentsDelegate);
        bar->setBarTag(static_cast<uint64_t>(item.tag));
        bar->setSelectStyle(static_cast<BWSegmentStyle>(item.style));
        bar->setRoundEndcaps(item.controlFlag != 0);
        bar->awakeFromNib();
        view = bar;
    } else if (item.imageOrClassName == QLatin1String("NSSearchField")) {
        view = createSearchField(tool);
    } else if (item.imageOrClassName == QLatin1String("NSPopUpButton")) {
        view = createPopup(tool);
    } else if ((view = m_delegate.viewForItem(item, *this))) {
        view->setParent(this);
    }
    BW_ASSERT(view, "Can't create view", return false);
    view->setToolTip(item.toolTip);
    view->hide();
    tool.rect = QRectF(0, std::floor((32 - view->height()) / 2.0) + metrics().top, view->width(), view->height());
    tool.view = view;
    tool.toolType = ToolType::View;
    return true;
}

// A button showing its menu; a pop-up (not pull-down) shows the chosen item
// as its title.
QWidget *BWToolbarView::createPopup(const Tool &tool)
{
    const BWToolbarItem &item = *tool.item;
    auto *button = new QPushButton(this);
    // The text being typed keeps the focus while a menu of the bar shows.
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(static_cast<int>(item.viewSize.width()), kPopupHeight);
    QMenu *menu = m_delegate.menuForPopup(item, *this);
    if (!menu)
        return button;
    button->setMenu(menu);
    const bool pullDown = item.controlFlag != 0;
    auto showChoice = [button, menu, pullDown, label = item.label] {
        QString title = label;
        if (!pullDown)
            for (const QAction *action : menu->actions())
                if (action->isChecked())
                    title = action->text();
        button->setText(title);
    };
    showChoice();
    connect(menu, &QMenu::triggered, button, [this, button, showChoice, actionName = item.actionName](QAction *) {
        showChoice();
        if (!actionName.isEmpty())
            m_delegate.toolbarControlAction(actionName, *button, *this);
    });
    return button;
}

QWidget *BWToolbarView::createSearchField(const Tool &tool)
{
    const BWToolbarItem &item = *tool.item;
    BW_ASSERT(!item.actionName.isEmpty(), "No action for search field");
    auto *field = new QLineEdit(this);
    field->resize(kSearchFieldWidth, kSearchFieldHeight);
    field->setPlaceholderText(QStringLiteral("Search"));
    field->setClearButtonEnabled(true);
    const QString recentsKey = m_delegate.recentSearchKey(item, *this);
    if (!recentsKey.isEmpty()) {
        auto *completer = new QCompleter(new QStringListModel(RecentSearches(recentsKey), field), field);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        field->setCompleter(completer);
    }
    auto send = [this, field, recentsKey, actionName = item.actionName] {
        if (!recentsKey.isEmpty() && !field->text().isEmpty()) {
            RememberSearch(recentsKey, field->text());
            if (auto *model = qobject_cast<QStringListModel *>(field->completer()->model()))
                model->setStringList(RecentSearches(recentsKey));
        }
        if (!actionName.isEmpty())
            m_delegate.toolbarControlAction(actionName, *field, *this);
    };
    // Sent at each change unless only the whole string counts.
    if (item.controlFlag != 0 && item.wholeStringFlag == 0)
        connect(field, &QLineEdit::textEdited, field, send);
    else
        connect(field, &QLineEdit::returnPressed, field, send);
    return field;
}

void BWToolbarView::releaseTool(Tool &tool)
{
    delete tool.view.data();
    tool = Tool();
}

BWImage *BWToolbarView::imageNamed(const QString &name, bool alternate)
{
    BW_ASSERT(!name.isEmpty(), "No image name", return nullptr);
    static QHash<QString, BWImage *> imageDict;
    const QString key = alternate ? name + QLatin1Char('*') : name;
    if (BWImage *image = imageDict.value(key))
        return image;
    BWImage *image = BWImage::imageNamed(key);
    BW_ASSERT(image, "Can't load image", return nullptr);
    imageDict.insert(key, image);
    return image;
}

QString BWToolbarView::labelForTool(const Tool &tool, bool forPalette, double *width) const
{
    const BWToolbarItem &item = *tool.item;
    const double labelWidth = tool.labelWidth;
    const double paletteWidth = tool.paletteLabelWidth;
    auto answer = [width](const QString &label, double labelWidthShown) {
        if (width)
            *width = labelWidthShown;
        return label;
    };
    if (forPalette) {
        if (paletteWidth != 0)
            return answer(item.paletteLabel, paletteWidth);
        if (labelWidth != 0)
            return answer(item.label, labelWidth);
        return answer({}, 32);
    }
    if (tool.toolType == ToolType::Space || tool.toolType == ToolType::FlexibleSpace)
        return answer({}, 32);
    if (labelWidth != 0)
        return answer(item.label, labelWidth);
    // Text-only bars name every tool.
    if ((m_displayMode == BWToolbarMode::TextOnly || m_customizing) && paletteWidth != 0)
        return answer(item.paletteLabel, paletteWidth);
    return answer({}, 32);
}

double BWToolbarView::widthOfTool(const Tool &tool, bool forPalette, double *labelWidth) const
{
    double width = 0;
    labelForTool(tool, forPalette, &width);
    if (labelWidth)
        *labelWidth = width;
    if (m_displayMode == BWToolbarMode::TextOnly)
        return width;
    const double base = tool.toolType == ToolType::View ? tool.rect.width() : 32;
    return m_displayMode == BWToolbarMode::IconOnly ? base : std::max(base, width);
}

const BWToolbarView::Tool *BWToolbarView::toolForAction(const QString &actionName, size_t *index) const
{
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (!actionName.isEmpty() && m_tools[i].item->actionName == actionName) {
            if (index)
                *index = i;
            return &m_tools[i];
        }
    return nullptr;
}

const BWToolbarView::Tool *BWToolbarView::toolForGuid(const QString &guid, size_t *index) const
{
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i].item->guid == guid) {
            if (index)
                *index = i;
            return &m_tools[i];
        }
    return nullptr;
}

namespace {

QWidget *ViewOfTool(const BWToolbarView::Tool *tool)
{
    if (!tool)
        return nullptr;
    BW_ASSERT(tool->toolType == BWToolbarView::ToolType::View, "Tool is not a view", return nullptr);
    return tool->view;
}

} // namespace

QWidget *BWToolbarView::viewForAction(const QString &actionName) const
{
    return ViewOfTool(toolForAction(actionName));
}

QWidget *BWToolbarView::viewForGuid(const QString &guid) const
{
    return ViewOfTool(toolForGuid(guid));
}

bool BWToolbarView::isViewToolVisible(const QWidget *view) const
{
    const_cast<BWToolbarView *>(this)->layoutIfNeeded();
    const size_t shown = std::min(m_overflowIndex, m_tools.size());
    for (size_t i = 0; i < shown; ++i)
        if (m_tools[i].toolType == ToolType::View && m_tools[i].view == view)
            return true;
    return false;
}

std::vector<BWToolbarItem> BWToolbarView::visibleItems() const
{
    const_cast<BWToolbarView *>(this)->layoutIfNeeded();
    std::vector<BWToolbarItem> items;
    const size_t shown = std::min(m_overflowIndex, m_tools.size());
    for (size_t i = 0; i < shown; ++i)
        items.push_back(*m_tools[i].item);
    return items;
}

void BWToolbarView::setEnabledForToolWithAction(bool enabled, const QString &actionName)
{
    size_t index = kNotFound;
    if (toolForAction(actionName, &index))
        setEnabledForTool(enabled, index);
}

void BWToolbarView::setEnabledForToolWithGuid(bool enabled, const QString &guid)
{
    size_t index = kNotFound;
    if (toolForGuid(guid, &index))
        setEnabledForTool(enabled, index);
}

void BWToolbarView::setEnabledForTool(bool enabled, size_t index)
{
    Tool &tool = m_tools[index];
    if (tool.isEnabled == enabled)
        return;
    tool.isEnabled = enabled;
    if (tool.toolType == ToolType::View && tool.view)
        tool.view->setEnabled(enabled);
    else if (tool.toolType == ToolType::Icon)
        invalTool(index);
}

void BWToolbarView::setAlternateForToolWithAction(bool alternate, const QString &actionName)
{
    size_t index = kNotFound;
    if (!toolForAction(actionName, &index))
        return;
    Tool &tool = m_tools[index];
    BW_ASSERT(tool.toolType == ToolType::Icon, "Can't set alternate for this tool", return);
    if (alternate && !tool.alternateImage) {
        tool.alternateImage = imageNamed(tool.item->imageOrClassName, true);
        BW_ASSERT(tool.alternateImage, "Can't load alternate tool image", return);
    }
    tool.useAlternate = alternate;
    invalTool(index);
}

int64_t BWToolbarView::tag() const
{
    if (m_clickIndex < m_tools.size() && m_tools[m_clickIndex].toolType == ToolType::Icon)
        return m_tools[m_clickIndex].item->tag;
    return -1;
}

int64_t BWToolbarView::selectedTag() const
{
    const size_t index = m_isPreferences ? m_prefSelection : m_clickIndex;
    return index < m_tools.size() ? m_tools[index].item->tag : -1;
}

void BWToolbarView::selectTag(int64_t tag)
{
    BW_ASSERT(m_isPreferences, "Illegal call", return);
    for (size_t index = 0; index < m_tools.size(); ++index) {
        if (m_tools[index].item->tag != tag)
            continue;
        if (index != m_prefSelection) {
            invalTool(m_prefSelection);
            m_prefSelection = index;
            invalTool(index);
        }
        return;
    }
}
