#include "BWFileLocator.h"

#include "BWFileSystem.h"
#include "UserFolders.h"
#include "Volumes.h"
#include "bwBase64.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwPercentEncoding.h"
#include "bwTextEncoding.h"

#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>

namespace {

struct MethodEntry {
    const char *name;
    const char *displayName;  // the service's name, also the name of its folder
};

// Indexed by method.
const MethodEntry _methodEntries[] = {
    {"_nil_", nullptr},
    {"_alias_", nullptr},
    {"_local_", nullptr},
    {"_cloud_", nullptr},
    {"_dropbox_", "Dropbox"},
    {"_google_", "Google Drive"},
    {"_wuala_", "Wuala"},
    {"_1drive_", "OneDrive"},
};
constexpr int32_t kMethodCount = int32_t(std::size(_methodEntries));

constexpr int kArchiveFields = 6;
constexpr int kPathField = 1;
constexpr int kSandboxField = 2;
constexpr int kBookmarkField = 5;
const QString kSandboxed = QStringLiteral("sb");

constexpr uint8_t kBinaryVersion = 0;
constexpr qsizetype kBinaryHeaderSize = 16;
constexpr qsizetype kBinaryPathLengthOffset = 4;

const MethodEntry *EntryOf(int32_t method)
{
    BW_ASSERT(method >= 0 && method < kMethodCount, "Bad locator method", return nullptr);
    return &_methodEntries[method];
}

void LogMalformed(const QString &archive)
{
    LogString(QStringLiteral("Malformed locator %1").arg(archive));
}

void LogMalformedBlock(const QByteArray &block)
{
    // The header tells what went wrong; the rest may be long.
    LogMalformed(QString::fromLatin1(block.left(kBinaryHeaderSize).toHex(' ')));
}

// The bookmark of an archive's last field: none, after a log, when the field
// is not escaped Base64 text (the reader would complain of each bad character).
std::optional<QByteArray> BookmarkFromField(const QString &field, const QString &archive)
{
    const std::optional<QString> text = decode(field);
    if (!text || !IsBase64Text(*text)) {
        LogMalformed(archive);
        return std::nullopt;
    }
    return NewDataFromBase64String(*text);
}

} // namespace

BWFileLocator::BWFileLocator(const QString &path, int32_t method)
    : m_method(method == kLocatorNone ? methodFromPath(path) : method), m_path(path)
{
    // Bookmarks cannot be made here: the locator works by its path alone.
}

std::optional<BWFileLocator> BWFileLocator::initWithArchive(const QString &archive)
{
    // Anything else is not a locator archive at all (a plain path, say).
    if (archive.size() <= 4 || (archive.front() != u'-' && archive.front() != u'_'))
        return std::nullopt;
    const QStringList fields = archive.split(u'.');
    if (fields.size() != kArchiveFields) {
        LogMalformed(archive);
        return std::nullopt;
    }
    BWFileLocator locator;
    locator.m_method = methodFromName(fields.front());
    if (locator.m_method == kLocatorUnknown) {
        LogString(QStringLiteral("Unknown locator %1").arg(archive));
        return std::nullopt;
    }
    const QString &pathField = fields.at(kPathField);
    if (!pathField.isEmpty()) {
        // A path that is not valid escaping stays null: only a bookmark could find the item.
        const std::optional<QString> path = decode(pathField);
        if (path)
            locator.m_path = path->startsWith(u'~') ? HomeFolderPath() + path->mid(1) : *path;
    }
    const QString &bookmarkField = fields.at(kBookmarkField);
    if (bookmarkField.isEmpty())
        return locator;
    if (const std::optional<QByteArray> bookmark = BookmarkFromField(bookmarkField, archive)) {
        locator.m_bookmark = *bookmark;
        locator.m_sandboxed = !fields.at(kSandboxField).isEmpty();
    }
    return locator;
}

std::optional<BWFileLocator> BWFileLocator::initWithObject(const QVariant &object)
{
    if (object.typeId() != QMetaType::QString)
        return std::nullopt;
    return initWithArchive(object.toString());
}

std::optional<BWFileLocator> BWFileLocator::initWithBinaryArchive(const QByteArray &block)
{
    if (block.size() < kBinaryHeaderSize || uint8_t(block[0]) != kBinaryVersion) {
        LogMalformedBlock(block);
        return std::nullopt;
    }
    uint32_t pathLength = 0;
    std::memcpy(&pathLength, block.constData() + kBinaryPathLengthOffset, sizeof pathLength);
    pathLength = qFromLittleEndian(pathLength);
    if (uint64_t(pathLength) > uint64_t(block.size() - kBinaryHeaderSize)) {
        LogMalformedBlock(block);
        return std::nullopt;
    }
    const int32_t method = uint8_t(block[1]);
    // An empty path stays null, as a text archive's empty path field does.
    std::optional<QString> path;
    if (pathLength > 0)
        path = DecodeText(QByteArrayView(block).sliced(kBinaryHeaderSize, pathLength), TextEncoding::UTF8);
    if (method >= kMethodCount || (pathLength > 0 && !path)) {
        LogMalformedBlock(block);
        return std::nullopt;
    }
    BWFileLocator locator;
    locator.m_method = method;
    locator.m_sandboxed = block[2] != 0;
    locator.m_path = path.value_or(QString());
    locator.m_bookmark = block.sliced(kBinaryHeaderSize + pathLength);
    return locator;
}

std::optional<QString> BWFileLocator::archive(bool escapeReturns) const
{
    const std::optional<QString> name = methodName(m_method);
    if (!name)
        return std::nullopt;
    QStringList components{*name};
    addEscapedString(abbreviateHomeFolderPath(m_path), components, escapeReturns);
    components << (m_sandboxed ? kSandboxed : QString()) << QString() << QString();
    addEscapedString(NewBase64StringFromData(m_bookmark).value_or(QString()), components,
                     escapeReturns);
    return components.join(u'.');
}

QByteArray BWFileLocator::createBinaryArchive() const
{
    const QByteArray path = m_path.toUtf8();
    QByteArray block(kBinaryHeaderSize, '\0');
    block[0] = char(kBinaryVersion);
    block[1] = char(uint8_t(m_method));
    block[2] = m_sandboxed ? 1 : 0;
    const uint32_t pathLength = qToLittleEndian(uint32_t(path.size()));
    std::memcpy(block.data() + kBinaryPathLengthOffset, &pathLength, sizeof pathLength);
    return block + path + m_bookmark;
}

bool BWFileLocator::isEqualToPath(const QString &path) const
{
    if (m_path.isNull() || path.isNull())
        return m_path.isNull() && path.isNull();
    return m_path == path;
}

bool BWFileLocator::verify(bool *changed)
{
    return verify(changed, false, nullptr);
}

bool BWFileLocator::verify(bool *changed, bool allowVolumeMount, std::optional<BWError> *error)
{
    // Volumes are mounted by the desktop, not on a bookmark's request.
    Q_UNUSED(allowVolumeMount);
    if (changed)
        *changed = false;
    const QFileInfo item(m_path);
    if (item.exists()) {
        m_folder = item.isDir();
        return true;
    }
    if (m_bookmark.isEmpty())
        return false;
    // The bookmark was made elsewhere and nothing here resolves it; a new one
    // cannot be made either, so the item is not found.
    if (error)
        *error = ErrorForErrno(ENOENT);
    return false;
}

bool BWFileLocator::isInTrash() const
{
    // Inside the folder, not merely sharing the start of its name.
    return m_path.startsWith(platform::UserFolderPath(platform::UserFolder::Trash) + u'/');
}

QString BWFileLocator::displayText() const
{
    for (const QString &folder : platform::VolumeMountFolders()) {
        if (m_path.size() > folder.size() && m_path.startsWith(folder))
            return m_path.mid(folder.size());
    }
    return m_path;
}

bool BWFileLocator::isServiceRunning() const
{
    return m_method >= kLocatorAlias && m_method < kMethodCount && m_method != kLocatorCloud;
}

bool BWFileLocator::setBookmarkFromPath()
{
    return false;
}

void BWFileLocator::addEscapedString(const QString &string, QStringList &components,
                                     bool escapeReturns)
{
    components.append(string.isEmpty() ? QString()
                                       : encodeIncludingPeriods(string, true, escapeReturns));
}

bool BWFileLocator::isPathCloudBased(const QString &path)
{
    return isMethodCloudBased(methodFromPath(path));
}

bool BWFileLocator::isMethodCloudBased(int32_t method)
{
    return (method & ~3) == kLocatorDropbox;
}

std::optional<QString> BWFileLocator::methodName(int32_t method)
{
    const MethodEntry *entry = EntryOf(method);
    if (!entry)
        return std::nullopt;
    return QString::fromLatin1(entry->name);
}

std::optional<QString> BWFileLocator::methodDisplayName(int32_t method)
{
    const MethodEntry *entry = EntryOf(method);
    if (!entry)
        return std::nullopt;
    return entry->displayName ? QString::fromLatin1(entry->displayName) : QString();
}

int32_t BWFileLocator::methodFromName(const QString &name)
{
    if (name.isEmpty())
        return kLocatorUnknown;
    QString wanted = name;
    // The older form of the names.
    if (wanted.startsWith(u'-'))
        wanted.replace(u'-', u'_');
    for (int32_t method = 0; method < kMethodCount; ++method) {
        if (wanted == QLatin1String(_methodEntries[method].name))
            return method;
    }
    return kLocatorUnknown;
}

int32_t BWFileLocator::methodFromPath(const QString &path)
{
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    for (auto component = components.crbegin(); component != components.crend(); ++component) {
        for (int32_t method = 0; method < kMethodCount; ++method) {
            const char *displayName = _methodEntries[method].displayName;
            if (displayName && component->compare(QLatin1String(displayName), Qt::CaseInsensitive) == 0)
                return method;
        }
    }
    return kLocatorLocal;
}
