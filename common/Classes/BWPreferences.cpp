#include "BWPreferences.h"

#include "BWFileSystem.h"
#include "BWKernel.h"
#include "BWReplacementFile.h"
#include "bwBundleIdentifier.h"
#include "bwErrorReason.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwPathStrings.h"
#include "bwPropertyList.h"
#include "bwUniqueName.h"
#include "bwWholeFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kExtension = QStringLiteral("plist");
// The file holds some kilobytes; one this large is not ours, and reading it
// would only hold up the start.
constexpr int64_t kMaxFileBytes = 10'000'000;

// Writes the data as the file in one step: the file is the old or the new
// dictionary, whole, also after a crash. A new file is owner-only.
bool WriteWholeFile(const QString &path, const QByteArray &data)
{
    const std::unique_ptr<BWReplacementFile> file = BWReplacementFile::create(path, 0600);
    return file && file->write(data) && file->replaceTarget();
}

} // namespace

BWPreferences &BWPreferences::sharedInstance()
{
    static BWPreferences *const store = new BWPreferences;
    return *store;
}

BWPreferences::BWPreferences()
{
    const QString bundleIdentifier = BundleIdentifier();
    BW_ASSERT(!bundleIdentifier.isEmpty(), "No bundle identifier");
    if (!bundleIdentifier.isEmpty()) {
        const QString name = BundleFileName(bundleIdentifier) + QStringLiteral(".prefs");
        if (const std::optional<QString> folder = PathForUserFolder(platform::UserFolder::Preferences))
            m_filePath = stringByAppendingFile(*folder, name, kExtension);
        else
            LogString("Can't get library path for %s", qUtf8Printable(name));
    }
    if (!m_filePath.isEmpty()) {
        m_openDict = readFile();
        m_didReadPrefs = m_openDict.has_value();
    }
    if (!m_didReadPrefs) {
        const BWAppDelegate *delegate = BWKernel::appDelegate();
        m_openDict = delegate ? delegate->userDefaults() : QVariantMap();
        m_didImportPrefs = true;
    }
}

// The file's dictionary; none when there is no file and, after a log record,
// when it cannot be read or holds no dictionary.
std::optional<QVariantMap> BWPreferences::readFile()
{
    const WholeFileData file = ReadWholeFile(m_filePath, kMaxFileBytes);
    if (file.failure == WholeFileFailure::kMissing)
        return std::nullopt;
    QString failure = WholeFileFailureReason(file, kMaxFileBytes);
    if (file.ok()) {
        const std::optional<QVariant> value = PropertyListFromData(file.data, &failure);
        if (value && value->typeId() == QMetaType::QVariantMap)
            return value->toMap();
        if (value)
            failure = QStringLiteral("it holds no dictionary");
    }
    // Kept aside under a new name, so that the next write neither loses it nor
    // fails on it.
    const QFileInfo info(m_filePath);
    if (!info.isFile()) {
        LogString("Can't read pref file %s: %s", qUtf8Printable(m_filePath), qUtf8Printable(failure));
        return std::nullopt;
    }
    const QString aside = UniqueFileName(info.path(), info.fileName() + QStringLiteral(".damaged"), QString());
    if (QFile::rename(m_filePath, aside))
        LogString("Can't read pref file %s: %s; kept it as %s", qUtf8Printable(m_filePath), qUtf8Printable(failure),
                  qUtf8Printable(aside));
    else
        LogString("Can't read pref file %s: %s; can't keep it aside", qUtf8Printable(m_filePath),
                  qUtf8Printable(failure));
    return std::nullopt;
}

void BWPreferences::useDictionary(const QVariantMap &dictionary)
{
    m_openDict = dictionary;
}

void BWPreferences::finishReading()
{
    m_openDict.reset();
}

void BWPreferences::finishWriting()
{
    writeDictionary(m_saveDict);
}

void BWPreferences::writeReadingDict()
{
    if (!m_openDict)
        return;
    QVariantMap dictionary = *m_openDict;
    dictionary.insert(m_saveDict);
    writeDictionary(dictionary);
}

void BWPreferences::writeDictionary(const QVariantMap &dictionary)
{
    if (m_filePath.isEmpty())
        return;
    BW_ASSERT(!dictionary.isEmpty(), "Writing never started", return);
    if (!m_didReadPrefs) {
        const QString folder = QFileInfo(m_filePath).path();
        BWError error;
        if (BWFileSystem::defaultFileSystem().createFolder(folder, true, &error))
            m_didReadPrefs = true;
        else
            LogString("Can't create pref folder %s: %s", qUtf8Printable(folder), qUtf8Printable(reason(error)));
    }
    const std::optional<QByteArray> data = NewPropertyListData(dictionary);
    if (!data || !WriteWholeFile(m_filePath, *data)) {
        LogString("Write to pref file failed: %s", qUtf8Printable(m_filePath));
        return;
    }
    if (m_didImportPrefs) {
        m_didImportPrefs = false;
        // The imported values now live in the file.
        if (BWAppDelegate *delegate = BWKernel::appDelegate())
            delegate->removeUserDefaults(dictionary.keys());
    }
}
