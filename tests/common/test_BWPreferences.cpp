#include "BWPreferences.h"
#include "bwFileSupportCore.h"
#include "HostileFiles.h"
#include "LogCapture.h"
#include "PreferencesFixture.h"
#include "PythonPropertyList.h"
#include "bwKolorString.h"
#include "bwPropertyList.h"

#include <QDateTime>
#include <QPoint>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr Kolor kOpaqueRed{255, 0, 0, 100};
constexpr Kolor kSeven{7u};

// What the file holds, read by our own reader.
QVariantMap FileDictionary(const QString &path)
{
    const std::optional<QByteArray> data = ReadTestFile(path);
    if (!data)
        return {};
    const std::optional<QVariant> value = PropertyListFromData(*data, nullptr);
    return value ? value->toMap() : QVariantMap{{QStringLiteral("unreadable"), true}};
}

} // namespace

class BWPreferencesTest : public PreferencesFixture
{
};

TEST_F(BWPreferencesTest, WritesAFileThatPlistlibReadsAsTheSameDictionary)
{
    const QString documents = HomeFolderPath() + QStringLiteral("/Documents/A.HFquilo3");
    const QVariantMap nested{{QStringLiteral("name"), QStringLiteral("x & <y>")},
                             {QStringLiteral("list"), QVariantList{1, 2.5, false}}};
    const QByteArray data("\x00\x01\xFF", 3);
    {
        BWPreferences store;
        EXPECT_EQ(store.filePath(), prefsFile());
        store.setBool(true, QStringLiteral("hfquilo.flag"));
        store.setInteger(std::numeric_limits<int64_t>::min(), QStringLiteral("hfquilo.number"));
        store.setFloat(0.1f, QStringLiteral("hfquilo.scale"));
        store.setKolor(kOpaqueRed, QStringLiteral("hfquilo.color"));
        store.setLocator(BWFileLocator(documents), QStringLiteral("hfquilo.recordingPath"));
        store.setObject(QStringLiteral("Notizbücher\r\n"), QStringLiteral("hfquilo.text"));
        store.setObject(data, QStringLiteral("hfquilo.data"));
        store.setObject(QStringList{QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("hfquilo.windowOrder"));
        store.setObject(nested, QStringLiteral("hfquilo.nested"));
        store.finishWriting();
    }
    const QVariantMap expected{
        {QStringLiteral("hfquilo.flag"), true},
        {QStringLiteral("hfquilo.number"), std::numeric_limits<qlonglong>::min()},
        {QStringLiteral("hfquilo.scale"), double(0.1f)},
        {QStringLiteral("hfquilo.color"), QStringLiteral("{255, 0, 0}")},
        {QStringLiteral("hfquilo.recordingPath"), QStringLiteral("_local_.~%2FDocuments%2FA%2EHFquilo3....")},
        {QStringLiteral("hfquilo.text"), QStringLiteral("Notizbücher\r\n")},
        {QStringLiteral("hfquilo.data"), data},
        {QStringLiteral("hfquilo.windowOrder"), QVariantList{QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("hfquilo.nested"), nested},
    };
    EXPECT_EQ(PythonReadsPropertyList(prefsFile()), CanonicalValue(expected));

    // The next start reads every value back through its getter.
    LogCapture capture;
    BWPreferences store;
    EXPECT_TRUE(store.boolForKey(QStringLiteral("hfquilo.flag")));
    EXPECT_EQ(store.integerForKey(QStringLiteral("hfquilo.number")), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(store.floatForKey(QStringLiteral("hfquilo.scale")), 0.1f);
    EXPECT_EQ(store.kolorForKey(QStringLiteral("hfquilo.color")), kOpaqueRed);
    const std::optional<BWFileLocator> locator = store.locatorForKey(QStringLiteral("hfquilo.recordingPath"));
    ASSERT_TRUE(locator);
    EXPECT_EQ(locator->path(), documents);
    EXPECT_EQ(store.stringForKey(QStringLiteral("hfquilo.text")), QStringLiteral("Notizbücher\r\n"));
    EXPECT_EQ(store.objectForKey(QStringLiteral("hfquilo.data")), QVariant(data));
    EXPECT_EQ(store.arrayForKey(QStringLiteral("hfquilo.windowOrder")),
              (QVariantList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(CanonicalValue(store.dictForKey(QStringLiteral("hfquilo.nested")).value_or(QVariantMap())),
              CanonicalValue(nested));
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST_F(BWPreferencesTest, EveryOwnersKeysSurviveAnotherOwnersWrite)
{
    BWPreferences store;
    store.setObject(QStringLiteral("tags"), QStringLiteral("hfquilo.tags"));
    store.finishWriting();
    // Another owner writes its own values between times...
    store.setObject(QStringLiteral("tabs"), QStringLiteral("hf.bw.windowTabs"));
    store.finishWriting();
    EXPECT_EQ(FileDictionary(prefsFile()),
              (QVariantMap{{QStringLiteral("hfquilo.tags"), QStringLiteral("tags")},
                           {QStringLiteral("hf.bw.windowTabs"), QStringLiteral("tabs")}}));
    // ...and the first one's later value replaces its earlier one.
    store.setObject(QStringLiteral("new tags"), QStringLiteral("hfquilo.tags"));
    store.finishWriting();
    EXPECT_EQ(FileDictionary(prefsFile()),
              (QVariantMap{{QStringLiteral("hfquilo.tags"), QStringLiteral("new tags")},
                           {QStringLiteral("hf.bw.windowTabs"), QStringLiteral("tabs")}}));

    // A key that no owner sets again after the next start goes: owners leave
    // out values that have gone back to their defaults.
    BWPreferences next;
    next.setObject(QStringLiteral("tabs"), QStringLiteral("hf.bw.windowTabs"));
    next.finishWriting();
    EXPECT_EQ(FileDictionary(prefsFile()),
              (QVariantMap{{QStringLiteral("hf.bw.windowTabs"), QStringLiteral("tabs")}}));
}

TEST_F(BWPreferencesTest, GettersGiveTheirDefaultsForMissingAndMistypedValues)
{
    BWPreferences store;
    store.useDictionary({
        {QStringLiteral("text"), QStringLiteral("{255, 0, 0}")},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("zero"), 0LL},
        {QStringLiteral("real"), -2.9},
        {QStringLiteral("huge"), 1e300},
        {QStringLiteral("unsigned"), std::numeric_limits<qulonglong>::max()},
        {QStringLiteral("array"), QVariantList{1}},
        {QStringLiteral("dict"), QVariantMap{{QStringLiteral("a"), 1}}},
        {QStringLiteral("locator"), QStringLiteral("_local_.%2Fn...")},
    });
    const QString notANumber = QStringLiteral("Not a number");
    const QString notAString = QStringLiteral("Not a string");
    const QString notAnArray = QStringLiteral("Not an array");
    const QString notADictionary = QStringLiteral("Not a dictionary");
    struct Case {
        const char *what;
        std::function<QVariant()> read;
        QVariant expected;
        QString assertion;
    };
    auto key = [](const char *name) { return QString::fromLatin1(name); };
    const Case cases[] = {
        {"bool of missing", [&] { return store.boolForKey(key("none")); }, false, {}},
        {"bool of text", [&] { return store.boolForKey(key("text")); }, false, notANumber},
        {"bool of real", [&] { return store.boolForKey(key("real")); }, true, {}},
        {"default-yes of missing", [&] { return store.defaultYesBoolForKey(key("none")); }, true, {}},
        {"default-yes of text", [&] { return store.defaultYesBoolForKey(key("text")); }, true, notANumber},
        {"default-yes of NO", [&] { return store.defaultYesBoolForKey(key("no")); }, false, {}},
        {"default-yes of 0", [&] { return store.defaultYesBoolForKey(key("zero")); }, false, {}},
        {"integer of missing", [&] { return qlonglong(store.integerForKey(key("none"))); }, 0LL, {}},
        {"integer of real", [&] { return qlonglong(store.integerForKey(key("real"))); }, -2LL, {}},
        {"integer of huge real", [&] { return qlonglong(store.integerForKey(key("huge"))); },
         std::numeric_limits<qlonglong>::max(), {}},
        {"integer of YES", [&] { return qlonglong(store.integerForKey(key("yes"))); }, 1LL, {}},
        {"integer of array", [&] { return qlonglong(store.integerForKey(key("array"))); }, 0LL, notANumber},
        {"integer if present, missing",
         [&] { return qlonglong(store.integerForKeyIfPresent(key("none"))); }, qlonglong(kPreferenceNotFound), {}},
        {"integer if present, 0", [&] { return qlonglong(store.integerForKeyIfPresent(key("zero"))); }, 0LL, {}},
        {"integer if present, text", [&] { return qlonglong(store.integerForKeyIfPresent(key("text"))); },
         qlonglong(kPreferenceNotFound), notANumber},
        {"float of real", [&] { return store.floatForKey(key("real")); }, -2.9f, {}},
        {"float of missing", [&] { return store.floatForKey(key("none")); }, 0.0f, {}},
        {"float of dict", [&] { return store.floatForKey(key("dict")); }, 0.0f, notANumber},
        {"string of text", [&] { return store.stringForKey(key("text")); }, QStringLiteral("{255, 0, 0}"), {}},
        {"string of missing", [&] { return QVariant(store.stringForKey(key("none")).isNull()); }, true, {}},
        {"string of number", [&] { return QVariant(store.stringForKey(key("zero")).isNull()); }, true, notAString},
        {"array of dict", [&] { return QVariant(store.arrayForKey(key("dict")).has_value()); }, false, notAnArray},
        {"array of missing", [&] { return QVariant(store.arrayForKey(key("none")).has_value()); }, false, {}},
        {"dict of array", [&] { return QVariant(store.dictForKey(key("array")).has_value()); }, false, notADictionary},
        {"mutable array of missing", [&] { return store.mutableArrayForKey(key("none")); }, QVariantList(), {}},
        {"mutable array of text", [&] { return store.mutableArrayForKey(key("text")); }, QVariantList(), notAnArray},
        {"mutable array", [&] { return store.mutableArrayForKey(key("array")); }, QVariantList{1}, {}},
        {"mutable dict of text", [&] { return store.mutableDictForKey(key("text")); }, QVariantMap(), notADictionary},
        {"mutable dict of missing", [&] { return store.mutableDictForKey(key("none")); }, QVariantMap(), {}},
        {"colour of missing", [&] { return store.kolorForKey(key("none")).value(); }, kNoKolor.value(), {}},
        {"colour of missing with default", [&] { return store.kolorForKey(key("none"), kSeven).value(); }, 7u, {}},
        {"colour of text", [&] { return store.kolorForKey(key("text"), kSeven).value(); }, kOpaqueRed.value(), {}},
        {"colour of number", [&] { return store.kolorForKey(key("zero"), kSeven).value(); }, 7u, notAString},
        {"locator of missing", [&] { return QVariant(store.locatorForKey(key("none")).has_value()); }, false, {}},
        {"locator of number", [&] { return QVariant(store.locatorForKey(key("yes")).has_value()); }, false,
         notAString},
        {"object", [&] { return store.objectForKey(key("unsigned")); }, std::numeric_limits<qulonglong>::max(), {}},
        {"object of missing", [&] { return QVariant(store.objectForKey(key("none")).isValid()); }, false, {}},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        EXPECT_EQ(c.read(), c.expected) << c.what;
        EXPECT_EQ(capture.assertions(), c.assertion.isNull() ? QStringList() : QStringList{c.assertion}) << c.what;
    }
    // A damaged locator archive is logged by the locator and gives none.
    LogCapture capture;
    EXPECT_FALSE(store.locatorForKey(key("locator")));
    EXPECT_EQ(capture.records(), QStringList{QStringLiteral("Malformed locator _local_.%2Fn...")});

    // Once reading is closed every getter gives its default, without complaint.
    store.finishReading();
    capture.clear();
    EXPECT_FALSE(store.boolForKey(key("yes")));
    EXPECT_TRUE(store.defaultYesBoolForKey(key("no")));
    EXPECT_EQ(store.integerForKeyIfPresent(key("zero")), kPreferenceNotFound);
    EXPECT_TRUE(store.stringForKey(key("text")).isNull());
    EXPECT_TRUE(store.mutableArrayForKey(key("array")).isEmpty());
    EXPECT_TRUE(capture.records().isEmpty());
}

TEST_F(BWPreferencesTest, SettersKeepOnlyWhatTheFileCanHold)
{
    BWPreferences store;
    LogCapture capture;
    store.setObject(QVariant(), QStringLiteral("none"));
    store.setObject(QPoint(1, 2), QStringLiteral("point"));
    store.setObject(QVariantList{QDateTime()}, QStringLiteral("bad date"));
    // A date the file cannot hold would make the whole file unreadable.
    store.setObject(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), QStringLiteral("far date"));
    EXPECT_EQ(capture.assertions(), QStringList(3, QStringLiteral("Not a property list value")));
    capture.clear();
    store.finishWriting();
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Writing never started")});
    EXPECT_FALSE(QFile::exists(prefsFile()));
}

TEST_F(BWPreferencesTest, ADictionaryIsSetAsItsValuesOneByOne)
{
    const QVariantMap good = {{QStringLiteral("a"), 1LL}, {QStringLiteral("b"), QStringLiteral("text")}};
    QVariantMap mixed = good;
    mixed.insert(QStringLiteral("none"), QVariant());
    mixed.insert(QStringLiteral("point"), QPoint(1, 2));
    struct Case {
        QVariantMap before;  // set first, one by one
        QVariantMap values;
        QVariantMap after;
        int assertions;
    };
    const Case cases[] = {
        {{}, good, good, 0},
        {{}, mixed, good, 1},
        // Values set before stay unless the dictionary has their key.
        {{{QStringLiteral("a"), 9LL}, {QStringLiteral("c"), true}}, good,
         {{QStringLiteral("a"), 1LL}, {QStringLiteral("b"), QStringLiteral("text")}, {QStringLiteral("c"), true}}, 0},
    };
    for (const Case &c : cases) {
        BWPreferences store;
        for (auto it = c.before.cbegin(); it != c.before.cend(); ++it)
            store.setObject(it.value(), it.key());
        LogCapture capture;
        store.setObjects(c.values);
        EXPECT_EQ(store.writingDict(), c.after);
        EXPECT_EQ(capture.assertions(), QStringList(c.assertions, QStringLiteral("Not a property list value")));
    }
}

TEST_F(BWPreferencesTest, TakesTheUserDefaultsOnceWhenThereIsNoFile)
{
    delegate.defaults = {{QStringLiteral("hfquilo.tagGroup"), 3LL},
                         {QStringLiteral("hfquilo.font"), QStringLiteral("kept there")}};
    {
        BWPreferences store;
        EXPECT_EQ(store.integerForKey(QStringLiteral("hfquilo.tagGroup")), 3);
        store.finishReading();
        store.setInteger(4, QStringLiteral("hfquilo.tagGroup"));
        store.setBool(true, QStringLiteral("hfquilo.backgroundTag"));
        store.finishWriting();
        ASSERT_EQ(delegate.removals.size(), 1);
        EXPECT_EQ(delegate.removals.front(),
                  (QStringList{QStringLiteral("hfquilo.backgroundTag"), QStringLiteral("hfquilo.tagGroup")}));
        EXPECT_EQ(delegate.defaults,
                  (QVariantMap{{QStringLiteral("hfquilo.font"), QStringLiteral("kept there")}}));
        // The second write leaves the user defaults alone.
        store.setInteger(5, QStringLiteral("hfquilo.tagGroup"));
        store.finishWriting();
        EXPECT_EQ(delegate.removals.size(), 1);
    }
    // From now on the file is read, not the user defaults.
    BWPreferences next;
    EXPECT_EQ(next.integerForKey(QStringLiteral("hfquilo.tagGroup")), 5);
    EXPECT_TRUE(next.boolForKey(QStringLiteral("hfquilo.backgroundTag")));
    EXPECT_FALSE(next.objectForKey(QStringLiteral("hfquilo.font")).isValid());
    next.setBool(false, QStringLiteral("hfquilo.backgroundTag"));
    next.finishWriting();
    EXPECT_EQ(delegate.removals.size(), 1);
}

TEST_F(BWPreferencesTest, WritingWithNothingSetLeavesTheFileAlone)
{
    const QByteArray old = *NewPropertyListData(QVariantMap{{QStringLiteral("a"), 1}});
    ASSERT_TRUE(WriteTestFile(prefsFile(), old));
    BWPreferences store;
    LogCapture capture;
    store.finishWriting();
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Writing never started")});
    EXPECT_EQ(ReadTestFile(prefsFile()), old);
    EXPECT_EQ(FolderNames(configFolder()), QStringList{QStringLiteral("com.harrowfen.quilo.prefs.plist")});
}

TEST_F(BWPreferencesTest, MigrationWritesWhatWasReadWithLaterValues)
{
    BWPreferences store;
    store.useDictionary({{QStringLiteral("hfquilo.run3"), true}, {QStringLiteral("hfquilo.tags"), QStringLiteral("old")}});
    store.setObject(QStringLiteral("new"), QStringLiteral("hfquilo.tags"));
    store.writeReadingDict();
    EXPECT_EQ(FileDictionary(prefsFile()),
              (QVariantMap{{QStringLiteral("hfquilo.run3"), true}, {QStringLiteral("hfquilo.tags"), QStringLiteral("new")}}));
    // What was read is not kept for later writes.
    store.finishWriting();
    EXPECT_EQ(FileDictionary(prefsFile()), (QVariantMap{{QStringLiteral("hfquilo.tags"), QStringLiteral("new")}}));
    // Without a reading dictionary there is nothing to write.
    store.finishReading();
    LogCapture capture;
    store.writeReadingDict();
    EXPECT_TRUE(capture.records().isEmpty());
    EXPECT_EQ(FileDictionary(prefsFile()), (QVariantMap{{QStringLiteral("hfquilo.tags"), QStringLiteral("new")}}));
}

TEST_F(BWPreferencesTest, RefusesADamagedFileKeepsItAsideAndGoesOnWithTheUserDefaults)
{
    const QByteArray written = *NewPropertyListData(QVariantMap{{QStringLiteral("a"), 1}});
    struct Case {
        const char *what;
        QByteArray contents;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not XML", QByteArray("a=1\n")},
        {"cut short", written.left(written.size() / 2)},
        {"an array", *NewPropertyListData(QVariantList{1})},
        {"a bad number", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key><integer>x</integer></dict></plist>")},
        {"not UTF-8", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>\xFF</key><true/></dict></plist>")},
        {"binary", QByteArray("bplist00\xD1\x01\x02", 11)},
    };
    delegate.defaults = {{QStringLiteral("hfquilo.tagGroup"), 3LL}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteTestFile(prefsFile(), c.contents));
        LogCapture capture;
        BWPreferences store;
        const QString aside = prefsFile() + QStringLiteral(".damaged");
        ASSERT_EQ(capture.records().size(), 1);
        EXPECT_TRUE(capture.records().front().startsWith(
            QStringLiteral("Can't read pref file %1: ").arg(prefsFile())));
        EXPECT_TRUE(capture.records().front().endsWith(QStringLiteral("; kept it as %1").arg(aside)));
        EXPECT_EQ(ReadTestFile(aside), c.contents);
        EXPECT_FALSE(QFile::exists(prefsFile()));
        ASSERT_TRUE(QFile::remove(aside));
        EXPECT_EQ(store.integerForKey(QStringLiteral("hfquilo.tagGroup")), 3);
        // The next write makes a new file.
        store.setInteger(1, QStringLiteral("a"));
        store.finishWriting();
        EXPECT_EQ(FileDictionary(prefsFile()), (QVariantMap{{QStringLiteral("a"), 1}}));
        delegate.defaults = {{QStringLiteral("hfquilo.tagGroup"), 3LL}};
    }
    // A folder where the file should be.
    ASSERT_TRUE(QFile::remove(prefsFile()));
    ASSERT_TRUE(QDir().mkpath(prefsFile()));
    LogCapture capture;
    BWPreferences store;
    ASSERT_EQ(capture.records().size(), 1);
    EXPECT_TRUE(capture.records().front().startsWith(QStringLiteral("Can't read pref file ")));
    EXPECT_EQ(store.integerForKey(QStringLiteral("hfquilo.tagGroup")), 3);
}

TEST_F(BWPreferencesTest, LogsWhatItCannotDoAndGoesOn)
{
    // No preferences folder can be made below a file.
    ASSERT_TRUE(WriteTestFile(scratchPath(QStringLiteral("file")), "x"));
    {
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", scratchPath(QStringLiteral("file/config")));
        LogCapture capture;
        BWPreferences store;
        EXPECT_EQ(capture.records(),
                  QStringList{QStringLiteral("Can't get library path for com.harrowfen.quilo.prefs")});
        EXPECT_TRUE(store.filePath().isEmpty());
        store.setBool(true, QStringLiteral("a"));
        store.finishWriting();
        EXPECT_EQ(capture.records().size(), 1);
    }
    // The folder goes after the store opened, and a file takes its place.
    delegate.defaults = {{QStringLiteral("a"), true}};
    BWPreferences store;
    ASSERT_TRUE(QDir(configFolder()).removeRecursively());
    ASSERT_TRUE(WriteTestFile(configFolder(), "x"));
    store.setBool(false, QStringLiteral("a"));
    LogCapture capture;
    store.finishWriting();
    ASSERT_EQ(capture.records().size(), 2);
    EXPECT_TRUE(capture.records().at(0).startsWith(QStringLiteral("Can't create pref folder %1: ").arg(configFolder())));
    EXPECT_EQ(capture.records().at(1), QStringLiteral("Write to pref file failed: %1").arg(prefsFile()));
    // Nothing was written, so the user defaults keep their values.
    EXPECT_TRUE(delegate.removals.isEmpty());
    EXPECT_EQ(ReadTestFile(configFolder()), QByteArray("x"));
}

TEST_F(BWPreferencesTest, KeepsNoFileWithoutABundleIdentifier)
{
    SetBundleIdentifier(QString());
    LogCapture capture;
    BWPreferences store;
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("No bundle identifier")});
    EXPECT_TRUE(store.filePath().isEmpty());
    store.setBool(true, QStringLiteral("a"));
    store.finishWriting();
    EXPECT_EQ(FolderNames(configFolder()), QStringList());
}

TEST_F(BWPreferencesTest, TheFileIsOwnerOnlyAndKeepsItsPermissionsWhenRewritten)
{
    const struct {
        uint32_t before;  // 0: no file yet
        uint32_t after;
    } cases[] = {{0, 0600}, {0600, 0600}, {0640, 0640}};
    for (const auto &test : cases) {
        QFile::remove(prefsFile());
        if (test.before != 0) {
            ASSERT_TRUE(WriteTestFile(prefsFile(), *NewPropertyListData(QVariantMap{{QStringLiteral("a"), 1}})));
            ASSERT_EQ(chmod(QFile::encodeName(prefsFile()).constData(), test.before), 0);
        }
        BWPreferences store;
        store.setInteger(2, QStringLiteral("a"));
        store.finishWriting();
        EXPECT_EQ(FilePermissions(prefsFile()), test.after) << test.before;
        EXPECT_EQ(FileDictionary(prefsFile()), (QVariantMap{{QStringLiteral("a"), 2}}));
        EXPECT_EQ(FolderNames(configFolder()), QStringList{QFileInfo(prefsFile()).fileName()});
    }
}

TEST_F(BWPreferencesTest, NoBundleIdentifierPlacesTheFileOutsideItsFolder)
{
    const struct {
        const char *identifier;
        const char *name;
    } cases[] = {{"../../evil", ".._.._evil.prefs.plist"}, {"a/b", "a_b.prefs.plist"}, {"..", "...prefs.plist"}};
    for (const auto &test : cases) {
        SetBundleIdentifier(QString::fromUtf8(test.identifier));
        {
            BWPreferences store;
            EXPECT_EQ(store.filePath(), configFolder() + QLatin1Char('/') + QString::fromUtf8(test.name));
            store.setBool(true, QStringLiteral("a"));
            store.finishWriting();
        }
        EXPECT_EQ(FolderNames(configFolder()), QStringList{QString::fromUtf8(test.name)}) << test.identifier;
        ASSERT_TRUE(QFile::remove(configFolder() + QLatin1Char('/') + QString::fromUtf8(test.name)));
    }
}

// Whatever stands in the file's place, the store opens at once with the user
// defaults and says why it read nothing.
TEST_F(BWPreferencesTest, RefusesAFileThatIsNoRegularFileOrTooLargeAndGoesOn)
{
    const HostileFiles hostile(scratchPath(QStringLiteral("hostile")), QStringLiteral("com.harrowfen.quilo.prefs.plist"));
    ASSERT_TRUE(hostile.isValid());
    const QString reasons[] = {QStringLiteral("it is not a regular file"), QStringLiteral("it is not a regular file"),
                               QStringLiteral("it is a folder"), QStringLiteral("it is larger than 10 MB")};
    delegate.defaults = {{QStringLiteral("hfquilo.tagGroup"), 3LL}};
    for (size_t i = 0; i < hostile.files().size(); ++i) {
        const HostileFile &file = hostile.files()[i];
        SCOPED_TRACE(file.what);
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", QFileInfo(file.path).path());
        const FifoWatch watch(hostile.fifo());
        LogCapture capture;
        BWPreferences store;
        EXPECT_FALSE(watch.released()) << "the store waited for a writer";
        ASSERT_FALSE(capture.records().isEmpty());
        EXPECT_TRUE(capture.records().front().startsWith(
            QStringLiteral("Can't read pref file %1: %2").arg(file.path, reasons[i])));
        EXPECT_EQ(store.integerForKey(QStringLiteral("hfquilo.tagGroup")), 3);
    }
}
