#pragma once

#include "Model/NBNotebookParts.h"
#include "Model/NBTag.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BWPreferences;
class QPainter;

// What a tag menu item does when chosen.
enum class NBTagAction : int32_t { None, AssignTag, InsertTag, InsertTagWithoutDelete };

// A key equivalent: the key with Ctrl (the original's Command) and maybe Alt.
struct NBMenuShortcut {
    QString key;
    bool alt = false;
    bool operator==(const NBMenuShortcut &) const = default;
};

// Where the number keys apply tags, the shortcut of the tag shown at the
// position (from 0) among those listed: Ctrl+1 to 9 for the first nine, then
// Ctrl+Alt+1 to 9; none for later tags. Removing the tag answers Ctrl+0.
std::optional<NBMenuShortcut> TagShortcutForPosition(int position);
inline const NBMenuShortcut kRemoveTagShortcut{QStringLiteral("0")};
// The shortcut as key text ("Ctrl+Alt+1"), which menus and lists both show.
QString TagShortcutText(const NBMenuShortcut &shortcut);

// One item a tag menu gets: the tag's name, its action, its index among the
// ordered tags, the picture of that index and maybe a shortcut.
struct NBTagMenuItem {
    QString title;
    NBTagAction action = NBTagAction::None;
    int64_t tag = 0;
    uint64_t imageIndex = 0;
    std::optional<NBMenuShortcut> shortcut;
};

// A menu as the tag manager rebuilds its tag items; the interface implements
// it over its menus.
class NBTagMenu
{
public:
    virtual ~NBTagMenu() = default;
    virtual int itemCount() const = 0;
    virtual bool isSeparator(int index) const = 0;
    virtual NBTagAction action(int index) const = 0;
    virtual void setShortcut(int index, const std::optional<NBMenuShortcut> &shortcut) = 0;
    virtual void removeItem(int index) = 0;
    virtual void insertItem(int index, const NBTagMenuItem &item) = 0;
};

// The kinds of tag menu: what their items do and whether they take shortcuts.
enum NBTagMenuType : int32_t {
    kTagMenuPlain = 0,             // no action
    kTagMenuAssign = 1,            // assignTag (also any unknown type)
    kTagMenuAssignShortcuts = 2,   // assignTag, shortcuts with command-number function 4
    kTagMenuInsert = 3,            // insertTag, shortcuts with command-number function 4
    kTagMenuInsertKeep = 4,        // insertTagWithoutDelete
};

// The nine built-in tags; their GUIDs are stored in every notebook that uses them.
inline constexpr int kStandardTagCount = 9;
inline constexpr int kImportantTagIndex = 4;

// The picture table: name, the index of its background colour, and whether
// the "F" style exists.
struct NBTagPicture {
    const char *name;
    int backgroundIndex;
    bool hasFStyle;
};
const NBTagPicture &TagPicture(uint64_t index);
// The background colour behind pictures of that colour index (0 to 8).
Kolor TagBackgroundKolor(int index);

// The one registry of the tags known to the running application: the nine
// built-in tags, the user's own (kept in the preferences) and those met in
// notebooks. It writes and reads the tag records of notebooks (it is the
// model's NBTagRecords) and rebuilds the tag items of menus.
//
// The application has one (sharedInstance, on the shared preferences store);
// tests make their own on a store of their own. Main thread only.
class NBTagManager : public NBTagRecords
{
public:
    // Reads the tag settings from the store. Damaged settings give their
    // defaults with one log line each; other settings are kept.
    explicit NBTagManager(BWPreferences &store);
    NBTagManager(const NBTagManager &) = delete;
    NBTagManager &operator=(const NBTagManager &) = delete;

    static NBTagManager &sharedInstance();

    // Writes the settings into the store: the user's tags (only when there
    // are some), the last tag, the background flag and the picture style.
    void saveTags();

    static bool isDefaultTag(const QString &guid);
    static int standardTagCount() { return kStandardTagCount; }
    // The built-in tag's GUID for 0 to 8; none otherwise.
    static std::optional<QString> defaultTagForIndex(int index);

    std::shared_ptr<NBTag> tagForGuid(const QString &guid) const;
    // Enters a tag met in a notebook; a tag already known keeps its own
    // definition and is only marked as read from a notebook.
    void registerTag(const NBTag &tag);
    // Replaces all tags.
    void setTags(const QHash<QString, std::shared_ptr<NBTag>> &tags);
    const QHash<QString, std::shared_ptr<NBTag>> &tags() const { return m_tags; }
    // All tags sorted by name.
    const std::vector<std::shared_ptr<NBTag>> &orderedTags();

    // NBTagRecords: "tags" with the record of each tag, in GUID order so that
    // records of the same tags are the same text.
    void saveTags(const QSet<QString> &guids, BWXmlEncoder &encoder) override;
    // Reads the "tags" the decoder stands on, registering every tag; false
    // when the input ends inside.
    bool readTags(BWXmlDecoder &decoder) override;

    // The resource name of a picture: "Tag", its group of 25 counted from 1,
    // its name, the style ("F" where it exists and the style is 0, else "H")
    // and "Small" for the small size. An index of 75 or more is "Bad image
    // index" and taken as 0.
    QString imageNameForIndex(uint64_t index, bool smallSize) const;

    // Tag pictures (NBTagManager_Pictures.cpp): 24 points square, 16 in the
    // small size, made at device pixel ratio 2 and kept per picture, style
    // and size. The picture of a tag: none for no GUID, picture 0 for an
    // unknown GUID ("Unknown tag guid"). A picture that cannot be made is
    // "Can't load tag image" and answers none.
    QImage imageForTag(const QString &guid, bool smallSize);
    QImage imageForIndex(uint64_t index, bool smallSize);
    // Draws the tag's picture into the rectangle, on its background colour
    // framed in light grey when drawBackground is set. No GUID or an unknown
    // one (logged) draws picture 23 on white.
    void drawTag(QPainter &painter, const QString &guid, const QRectF &rect, bool smallSize);
    void drawTagWithIndex(QPainter &painter, uint64_t index, const QRectF &rect, bool smallSize);

    // Rebuilds the tag items of a menu of the type.
    void updateTagMenu(NBTagMenu &menu, int32_t menuType);

    const QString &lastTagGuid() const { return m_lastTagGuid; }
    void setLastTagGuid(const QString &guid) { m_lastTagGuid = guid; }
    int32_t tagGroup() const { return m_tagGroup; }
    void setTagGroup(int32_t group) { m_tagGroup = group; }
    bool drawBackground() const { return m_drawBackground; }
    void setDrawBackground(bool draw) { m_drawBackground = draw; }

private:
    void addBuiltInTags();
    void readUserTags();

    BWPreferences &m_store;
    std::vector<std::shared_ptr<NBTag>> m_orderedTags;
    QHash<QString, std::shared_ptr<NBTag>> m_tags;
    QString m_lastTagGuid;
    int32_t m_tagGroup = 0;
    bool m_tagsChanged = true;
    bool m_drawBackground = false;
    // Made pictures by resource name (which holds style and size).
    QHash<QString, QImage> m_images;
};
