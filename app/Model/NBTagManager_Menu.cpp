#include "Model/NBModelSettings.h"
#include "Model/NBTagManager.h"

// The tag items of a menu stand together, up to the next separator: the
// place is found from the items already there, the old tag items go, and one
// item per tag shown is put in their place, in name order.

namespace {

constexpr int kShortcutsPerRow = 9;

struct MenuKind {
    NBTagAction action;
    bool shortcuts;
};

MenuKind KindOfMenu(int32_t menuType)
{
    const bool numbersApplyTags = ModelSettings().commandNumFunction() == 4;
    switch (menuType) {
    case kTagMenuPlain:
        return {NBTagAction::None, false};
    case kTagMenuAssignShortcuts:
        return {NBTagAction::AssignTag, numbersApplyTags};
    case kTagMenuInsert:
        return {NBTagAction::InsertTag, numbersApplyTags};
    case kTagMenuInsertKeep:
        return {NBTagAction::InsertTagWithoutDelete, false};
    default:
        return {NBTagAction::AssignTag, false};
    }
}

int FirstSeparator(const NBTagMenu &menu)
{
    for (int index = 0; index < menu.itemCount(); ++index)
        if (menu.isSeparator(index))
            return index;
    return -1;
}

int LastSeparator(const NBTagMenu &menu)
{
    for (int index = menu.itemCount() - 1; index >= 0; --index)
        if (menu.isSeparator(index))
            return index;
    return -1;
}

} // namespace

std::optional<NBMenuShortcut> TagShortcutForPosition(int position)
{
    if (position < 0 || position >= 2 * kShortcutsPerRow)
        return std::nullopt;
    return NBMenuShortcut{QString::number(position % kShortcutsPerRow + 1), position >= kShortcutsPerRow};
}

QString TagShortcutText(const NBMenuShortcut &shortcut)
{
    return QStringLiteral("Ctrl+%1%2").arg(shortcut.alt ? QStringLiteral("Alt+") : QString(), shortcut.key);
}

void NBTagManager::updateTagMenu(NBTagMenu &menu, int32_t menuType)
{
    const MenuKind kind = KindOfMenu(menuType);

    // The items below the last separator that act like tag items (removing
    // the tag) answer to Ctrl+0.
    for (int index = menu.itemCount() - 1; index >= 0 && !menu.isSeparator(index); --index)
        if (menu.action(index) == kind.action)
            menu.setShortcut(index, kind.shortcuts ? std::optional<NBMenuShortcut>(kRemoveTagShortcut)
                                                   : std::nullopt);

    // The items below the last separator remove the tag: they are never the
    // place of the tag items, or a menu that shows no tags would lose them.
    int place = 0;
    if (menuType != kTagMenuPlain) {
        place = -1;
        const int lastSeparator = LastSeparator(menu);
        const int searchEnd = lastSeparator >= 0 ? lastSeparator : menu.itemCount();
        for (int index = 0; index < searchEnd && place < 0; ++index)
            if (!menu.isSeparator(index) && menu.action(index) == kind.action)
                place = index;
        if (place < 0) {
            const int separator = FirstSeparator(menu);
            place = separator >= 0 ? separator + (menuType == kTagMenuAssignShortcuts ? 1 : 0)
                                   : std::max(lastSeparator, 0);
        }
    }

    for (int index = place; index < menu.itemCount() && !menu.isSeparator(index);) {
        if (menuType == kTagMenuPlain || menu.action(index) == kind.action)
            menu.removeItem(index);
        else
            ++index;
    }

    const bool showDefaultTags = ModelSettings().showDefaultTags();
    const std::vector<std::shared_ptr<NBTag>> &tags = orderedTags();
    int shown = 0;
    for (size_t index = 0; index < tags.size(); ++index) {
        const NBTag &tag = *tags[index];
        if (!tag.showOnMenu(showDefaultTags))
            continue;
        NBTagMenuItem item{tag.name(), kind.action, int64_t(index), tag.imageIndex(), std::nullopt};
        if (kind.shortcuts)
            item.shortcut = TagShortcutForPosition(shown);
        menu.insertItem(place + shown, item);
        ++shown;
    }
}
