/*
 * Holds the registry of known tags, a hash from GUID to shared tag objects, and moves it to and
 * from the preferences and the tag lists of notebooks. The constructor fills it from the built-in
 * table and then from the preferences; readTags and the notebook form of saveTags add further tags
 * through registerTag. Such later changes raise m_tagsChanged, and orderedTags re-sorts its cached
 * list only when that flag is set, so new code that alters m_tags must set it too. The picture
 * table is indexed by the number a tag stores, and imageNameForIndex turns that number into a
 * resource name.
 */
#include "Model/NBTagManager.h"

#include "BWPreferences.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBModelSettings.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <algorithm>
#include <array>

namespace {

struct BuiltInTag {
    const char *name;
    const char *guid;
};

// In picture order: the index of a built-in tag is also its picture.
constexpr std::array<BuiltInTag, kStandardTagCount> kBuiltInTags = {{
    {"Address", "2D3D7212-4BF4-43BC-946A-DC1E72A3C8FB"},
    {"Contact", "49E340EA-59D5-4C57-A298-DDC37D89A88A"},
    {"Critical", "B81B1353-6041-40A5-B2FD-E973FA2F8C39"},
    {"Idea", "33530433-EC1A-4AAE-AD74-3B8411FB3822"},
    {"Important", "D4454E0E-2B4E-47A3-8619-326605FD624C"},
    {"Password", "1C427A6F-46AA-4C7F-9A63-4721118389A8"},
    {"Phone", "4F1B9E9E-84B0-46F7-AE9C-A996152039AC"},
    {"Question", "C18577DD-8AE6-46E7-84AE-65749E28CED2"},
    {"To Do", "00757E2A-1512-4503-9B97-96188F8CC893"},
}};

constexpr std::array<NBTagPicture, kTagImageCount> kTagPictures = {{
    {"Address", 0, true},      {"Contact", 1, true},         {"Critical", 2, false},
    {"Idea", 3, true},         {"Important", 1, false},      {"Password", 0, true},
    {"Phone", 2, true},        {"Question", 4, false},       {"ToDo", 3, false},
    {"Bullseye", 3, true},     {"Clock", 4, true},           {"Dialogue", 2, true},
    {"Envelope", 5, true},     {"Flag", 0, true},            {"Heart", 6, true},
    {"Lightning", 7, true},    {"Link", 8, false},           {"Money", 5, false},
    {"Music", 2, true},        {"PaperClip", 3, false},      {"PushPin", 3, true},
    {"Quote", 2, false},       {"Star", 4, true},            {"Sun", 0, true},
    {"X", 1, false},           {"Paw", 6, true},             {"Gecko", 2, true},
    {"PiggyBank", 4, true},    {"CandyCane", 5, true},       {"Lollipop", 3, true},
    {"Compass", 2, true},      {"Hourglass", 8, true},       {"Shield", 0, true},
    {"Signpost", 3, true},     {"Key", 1, true},             {"Orange", 1, true},
    {"WineGlass", 4, true},    {"Jewel", 6, true},           {"Snow", 8, false},
    {"Umbrella", 7, true},     {"Bank", 5, true},            {"Camera", 0, true},
    {"Cog", 5, true},          {"Reading", 2, true},         {"Trash", 3, true},
    {"Plane", 1, true},        {"World", 4, true},           {"Moon", 6, true},
    {"Rocket", 7, true},       {"Warning", 8, true},         {"CircleArrow", 1, true},
    {"CircleAsterisk", 6, true}, {"CircleExclamation", 4, true}, {"CircleInformation", 2, true},
    {"CircleMultiply", 8, true}, {"CirclePlus", 5, true},    {"CircleQuestion", 0, true},
    {"Box", 3, true},          {"Scroll", 6, true},          {"Postcard", 1, true},
    {"Clipboard", 2, true},    {"Document", 0, true},        {"Folder", 8, true},
    {"Notebook", 0, true},     {"Notepad", 4, true},         {"Pencil", 0, true},
    {"Paintbrush", 2, true},   {"Roller", 4, true},          {"Ruler", 8, true},
    {"Hammer", 3, true},       {"MoneyBag", 5, true},        {"Pyramid", 1, true},
    {"Reply", 5, true},        {"Search", 3, true},          {"Laptop", 6, true},
}};

constexpr std::array<Kolor, 9> kTagBackgrounds = {{
    {157, 205, 235, 100},
    {251, 185, 118, 100},
    {255, 248, 135, 100},
    {226, 234, 135, 100},
    {144, 111, 175, 100},
    {184, 218, 137, 100},
    {238, 131, 180, 100},
    {127, 129, 133, 100},
    {237, 237, 237, 100},
}};

const QString kTagsKey = QStringLiteral("hfquilo.tags");
const QString kLastTagKey = QStringLiteral("hfquilo.lastTag");
const QString kBackgroundKey = QStringLiteral("hfquilo.backgroundTag");
const QString kTagGroupKey = QStringLiteral("hfquilo.tagGroup");

QString ImportantTagGuid()
{
    return QString::fromLatin1(kBuiltInTags[kImportantTagIndex].guid);
}

} // namespace

const NBTagPicture &TagPicture(uint64_t index)
{
    BW_ASSERT(index < kTagImageCount, "Bad image index", return kTagPictures[0]);
    return kTagPictures[index];
}

Kolor TagBackgroundKolor(int index)
{
    BW_ASSERT(index >= 0 && index < int(kTagBackgrounds.size()), "Bad tag background", return kNoKolor);
    return kTagBackgrounds[size_t(index)];
}

// The order matters: built-in tags must be present before the user's, and both before the last tag
// is looked up, or a valid user tag would be taken for unknown. A last tag that was only met in a
// notebook is not in the registry yet, so it gives way to the Important tag.
NBTagManager::NBTagManager(BWPreferences &store) : m_store(store)
{
    addBuiltInTags();
    readUserTags();
    m_lastTagGuid = m_store.stringForKey(kLastTagKey);
    if (m_lastTagGuid.isEmpty() || !m_tags.contains(m_lastTagGuid))
        m_lastTagGuid = ImportantTagGuid();
    m_drawBackground = m_store.boolForKey(kBackgroundKey);
    // Stored one higher, so that a missing value means the default style;
    // versions before 3 stored the style itself.
    const int64_t stored = m_store.integerForKey(kTagGroupKey);
    // saveTags writes style 0 as 1, which comes back as 1 - 1 = 0; a stored 0 stays 0 instead of
    // becoming -1. With a last run version below 3, a stored 2 is taken as style 2, otherwise as
    // style 1.
    const int64_t group = stored == 0 || ModelSettings().lastRunVersion() < 3 ? stored : stored - 1;
    m_tagGroup = int32_t(std::clamp<int64_t>(group, INT32_MIN, INT32_MAX));
}

NBTagManager &NBTagManager::sharedInstance()
{
    static NBTagManager manager(BWPreferences::sharedInstance());
    return manager;
}

// Inserts without raising m_tagsChanged, as readUserTags does; both run from the constructor,
// where the flag still has its initial true.
void NBTagManager::addBuiltInTags()
{
    for (size_t index = 0; index < kBuiltInTags.size(); ++index) {
        auto tag = std::make_shared<NBTag>();
        tag->setType(kTagTypeBuiltIn);
        tag->setName(QString::fromLatin1(kBuiltInTags[index].name));
        tag->setGuid(QString::fromLatin1(kBuiltInTags[index].guid));
        tag->setImageIndex(index);
        m_tags.insert(tag->guid(), tag);
    }
}

void NBTagManager::readUserTags()
{
    const std::optional<QVariantList> entries = m_store.arrayForKey(kTagsKey);
    if (!entries)
        return;
    int skipped = 0;
    for (const QVariant &entry : *entries) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            ++skipped;
            continue;
        }
        std::optional<NBTag> tag = NBTag::fromDictionary(entry.toMap());
        // Not counted as skipped, because fromDictionary has already logged the missing GUID.
        if (!tag)
            continue;
        // A built-in tag is never replaced by a setting.
        if (isDefaultTag(tag->guid())) {
            ++skipped;
            continue;
        }
        // Of two settings with the same GUID the later one wins, since insert replaces the value.
        m_tags.insert(tag->guid(), std::make_shared<NBTag>(*tag));
    }
    if (skipped)
        LogString(QStringLiteral("%1 damaged tag settings skipped").arg(skipped));
}

void NBTagManager::saveTags()
{
    QVariantList userTags;
    for (const std::shared_ptr<NBTag> &tag : orderedTags())
        if (tag->type() == kTagTypeUser)
            userTags.append(tag->dictionary());
    if (!userTags.isEmpty())
        m_store.setObject(userTags, kTagsKey);
    m_store.setObject(m_lastTagGuid, kLastTagKey);
    m_store.setBool(m_drawBackground, kBackgroundKey);
    // Widened before the addition, so that the largest int32_t style does not overflow.
    m_store.setInteger(int64_t(m_tagGroup) + 1, kTagGroupKey);
}

bool NBTagManager::isDefaultTag(const QString &guid)
{
    return std::any_of(kBuiltInTags.begin(), kBuiltInTags.end(),
                       [&](const BuiltInTag &tag) { return guid == QLatin1String(tag.guid); });
}

std::optional<QString> NBTagManager::defaultTagForIndex(int index)
{
    if (index < 0 || index >= kStandardTagCount)
        return std::nullopt;
    return QString::fromLatin1(kBuiltInTags[size_t(index)].guid);
}

// Answers the registry's own object, not a copy, so changes made through it are seen by all
// holders. They do not raise m_tagsChanged: after a rename, orderedTags keeps its old order until
// something else does. An unknown GUID gives null.
std::shared_ptr<NBTag> NBTagManager::tagForGuid(const QString &guid) const
{
    return guid.isEmpty() ? nullptr : m_tags.value(guid);
}

// A known tag causes neither a re-sort nor a notification, so reading a notebook whose tags are
// all known leaves lists and menus alone. A new tag is stored as a copy and keeps the type it came
// with.
void NBTagManager::registerTag(const NBTag &tag)
{
    if (const std::shared_ptr<NBTag> known = m_tags.value(tag.guid())) {
        known->setReadFromNotebook(true);
        return;
    }
    auto entered = std::make_shared<NBTag>(tag);
    entered->setReadFromNotebook(true);
    m_tags.insert(entered->guid(), entered);
    m_tagsChanged = true;
    platform::NotificationCenter::defaultCenter().enqueueNotification(QStringLiteral("hfquilo.tagUpdate"));
}

// The built-in tags are replaced along with the rest, so the map given must contain those that are
// to remain. The flag is raised before posting, so that an observer calling orderedTags gets the
// new list.
void NBTagManager::setTags(const QHash<QString, std::shared_ptr<NBTag>> &tags)
{
    m_tags = tags;
    m_tagsChanged = true;
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.tagUpdate"));
}

// The list is rewritten in place when the tags change. Positions in it, such as the ones
// updateTagMenu stores in menu items, hold only until the next rebuild.
const std::vector<std::shared_ptr<NBTag>> &NBTagManager::orderedTags()
{
    if (m_tagsChanged) {
        m_orderedTags.assign(m_tags.cbegin(), m_tags.cend());
        // Ties by GUID, so that the order never depends on the hash.
        std::sort(m_orderedTags.begin(), m_orderedTags.end(), [](const auto &a, const auto &b) {
            // When neither tag sorts before the other, their names are equal or both empty, and
            // the GUID decides; two tags named "Custom Tag" thus keep a fixed order.
            if (a->sortsBefore(*b) || b->sortsBefore(*a))
                return a->sortsBefore(*b);
            return a->guid() < b->guid();
        });
        m_tagsChanged = false;
    }
    return m_orderedTags;
}

void NBTagManager::saveTags(const QSet<QString> &guids, BWXmlEncoder &encoder)
{
    QStringList sorted(guids.cbegin(), guids.cend());
    sorted.sort();
    encoder.openTag(QStringLiteral("tags"));
    for (const QString &guid : sorted) {
        std::shared_ptr<NBTag> tag = tagForGuid(guid);
        if (!tag) {
            // A note names a tag this application never met: a stand-in
            // under that GUID keeps the note's tag readable elsewhere.
            LogString("Untested code");
            NBTag custom;
            custom.setGuid(guid);
            custom.setName(QStringLiteral("Custom Tag"));
            custom.setImageIndex(4);
            registerTag(custom);
            // Looked up again because registerTag stores a copy of its own.
            tag = tagForGuid(guid);
        }
        tag->saveToXml(encoder);
    }
    encoder.closeTag(QStringLiteral("tags"));
}

bool NBTagManager::readTags(BWXmlDecoder &decoder)
{
    if (decoder.endTag())
        return true;  // "<tags/>"
    const int64_t level = decoder.level();
    while (decoder.getNextTag()) {
        if (decoder.level() < level)
            return true;
        // End tags are passed over, and an unexpected element is skipped with its content, so that
        // a tag record nested in it is not registered.
        if (!decoder.startTag() || decoder.key() != kNBKeyTag) {
            if (decoder.startTag() && !decoder.endTag())
                decoder.skipTag();
            continue;
        }
        // A record without an id has been logged and consumed by fromXml, so the list simply
        // continues.
        if (std::optional<NBTag> tag = NBTag::fromXml(decoder))
            registerTag(*tag);
    }
    LogString("Tag records end before their list");
    return false;
}

QString NBTagManager::imageNameForIndex(uint64_t index, bool smallSize) const
{
    if (index >= kTagImageCount) {
        LogString("Bad image index");
        index = 0;
    }
    const NBTagPicture &picture = kTagPictures[index];
    // Any style other than 0 gives "H" for all pictures. With style 0, index 33 in the small size
    // gives group 33 / 25 + 1 = 2 and "Tag2SignpostFSmall", while index 38, which has no F style,
    // gives "Tag2SnowH" in the normal size.
    const bool fStyle = m_tagGroup == 0 && picture.hasFStyle;
    return QStringLiteral("Tag%1%2%3%4")
        .arg(index / 25 + 1)
        .arg(QLatin1String(picture.name), fStyle ? QStringLiteral("F") : QStringLiteral("H"),
             smallSize ? QStringLiteral("Small") : QString());
}
