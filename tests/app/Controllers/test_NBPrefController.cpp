/*
 * Tests how the preferences controller turns a property-list file into typed settings and back.
 * The usual path is that a test writes a dictionary to the fixture's file, builds a store and then
 * a controller over it, checks the getters, and lets the controller write so that the file itself
 * can be inspected. The order matters, because the file and the default locale have to be in place
 * before the store and controller are built. The key tables at the top serve both the first-run
 * test and the round-trip test, so a new preference has to be entered there. Some tests also touch
 * process-wide state, such as the engine configuration, the notification centre and the window-tab
 * manager, and undo their own changes where later tests could see them.
 */
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefController_Encodings.h"

#include "BWFileLocator.h"
#include "BWPreferences.h"
#include "BWWindowTabManager.h"
#include "LogCapture.h"
#include "NotificationCenter.h"
#include "PreferencesFixture.h"
#include "PythonPropertyList.h"
#include "bwGeometryText.h"
#include "bwPropertyList.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "host/lumaretConfig.h"
#include "properties/fontNames.h"
#include "styles/style.h"
#include "TestHost.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The flags by their default, as the key table lists them.
const char *const kFlagsDefaultNo[] = {
    "hfquilo.overrideSectionColor", "hfquilo.solidTitleRow", "hfquilo.arrowStart", "hfquilo.arrowEnd",
    "hfquilo.searchModDate", "hfquilo.searchTagsOnly", "hfquilo.wholeWords", "hfquilo.scaleToFit",
    "hfquilo.pageFooter", "hfquilo.noPrintBkg", "hfquilo.sortReverse", "hfquilo.emptyCellsSink",
    "hfquilo.sort#", "hfquilo.alignText", "hfquilo.darkMode", "hfquilo.click3Line", "hfquilo.autoCorrect",
    "hfquilo.drawIgnoreSnap", "hfquilo.dropAsIcon", "hfquilo.explicitUpdate", "hfquilo.importFileIcon",
    "hfquilo.lockOnLeave", "hfquilo.AVcheckpoints", "hfquilo.textBorder", "hfquilo.textDate",
    "hfquilo.openLinks", "hfquilo.rpn", "hfquilo.exportSequence", "hfquilo.serious",
    "hfquilo.windowDrawTools", "hfquilo.showInvisibles", "hfquilo.menuWidget", "hfquilo.showPageBreaks",
    "hfquilo.wordCount", "hfquilo.smallTabs", "hfquilo.snap", "hfquilo.startRuler",
    "hfquilo.suppressBackupAlert", "hfquilo.suppressDropboxAlert", "hfquilo.suppressPDFAlert",
    "hfquilo.suppressSyncAlert", "hfquilo.simpleSync", "hfquilo.thickIP", "hfquilo.useDegrees", "hfquilo.filePreview",
    "hfquilo.primaryLanguage", "hfquilo.noContextKey", "hfquilo.1pagePDF", "hfquilo.preferPDFImages",
    "hfquilo.clunkyImporter", "hfquilo.preferWebPage",
};
// Each flag belongs in exactly one of the two flag lists. The first-run test expects the listed
// default, the round trip stores the opposite, and the total key count is worked out from the
// lengths of both lists.
const char *const kFlagsDefaultYes[] = {
    "hfquilo.ignoreCase", "hfquilo.sortAll", "hfquilo.stopList", "hfquilo.autoCalculate", "hfquilo.allowSN",
    "hfquilo.autoList", "hfquilo.blueRuler", "hfquilo.checkSpelling", "hfquilo.clickSelect",
    "hfquilo.copyHtml", "hfquilo.enterKey", "hfquilo.expandNewText", "hfquilo.globalNav",
    "hfquilo.honorLastPage", "hfquilo.numberFloaters", "hfquilo.resetDrawing", "hfquilo.scrollOnReturn",
    "hfquilo.showStandardTags", "hfquilo.showImageSize", "hfquilo.pageInWindow", "hfquilo.title",
    "hfquilo.titleDate", "hfquilo.arrowShrink", "hfquilo.smartCopyPaste", "hfquilo.smartLinks",
    "hfquilo.smartQuotes", "hfquilo.substitution",
};

// Keys written only when they differ from a first run's values.
const char *const kWrittenOnlyWhenSet[] = {
    "hfquilo.navHighlightColor", "hfquilo.frameColor", "hfquilo.highlights", "hfquilo.audioInput",
    "hfquilo.videoInput", "hfquilo.recordingPath", "hfquilo.openNotePath", "hfquilo.favoriteLinks0",
    "hfquilo.favoriteLinks7", "hfquilo.defaultTemplate3", "hfquilo.templateFlags", "hfquilo.openStatus",
    "hfquilo.shortcuts", "hfquilo.defaultSizes", "hfquilo.noteBorders", "hfquilo.searchString",
    "hfquilo.replaceString", "hfquilo.searchTag",
};

// Also used for names and colour texts in the tests below, so those have to stay within Latin-1 as
// well.
QString Key(const char *key)
{
    return QString::fromLatin1(key);
}

// Reads the file with the program's own parser. A file that cannot be read gives an empty
// dictionary, but one that does not parse gives a single "unreadable" entry, so that a comparison
// shows damage instead of mistaking it for an empty file.
QVariantMap FileDictionary(const QString &path)
{
    const std::optional<QByteArray> data = ReadTestFile(path);
    if (!data)
        return {};
    const std::optional<QVariant> value = PropertyListFromData(*data, nullptr);
    return value ? value->toMap() : QVariantMap{{QStringLiteral("unreadable"), true}};
}

// The keys whose values differ between the two dictionaries, for messages.
QStringList DifferingKeys(const QVariantMap &a, const QVariantMap &b)
{
    QStringList keys = a.keys() + b.keys();
    // A key found in both dictionaries comes up twice in the joined list and would otherwise be
    // reported twice.
    keys.removeDuplicates();
    QStringList differing;
    for (const QString &key : keys) {
        // Presence is tested before the values, since value() gives an invalid variant for a
        // missing key and the report should not depend on how that compares. A key held by one
        // side only counts as a difference.
        if (!a.contains(key) || !b.contains(key) || CanonicalValue(a.value(key)) != CanonicalValue(b.value(key)))
            differing.append(key);
    }
    return differing;
}

} // namespace

class NBPrefControllerTest : public PreferencesFixture
{
protected:
    // Replaces the whole file, so nothing from an earlier dictionary remains. Call it before
    // building the BWPreferences that is to read it. A failed ASSERT in here leaves only this
    // helper; the calling test carries on.
    void writePrefs(const QVariantMap &dictionary)
    {
        ASSERT_TRUE(WriteTestFile(prefsFile(), *NewPropertyListData(dictionary)));
    }
};

// Starts without a file under a metric and an inch locale, then compares the complete written file
// with the expected defaults. Python's plistlib does the reading, so a mistake shared by the
// program's own writer and parser cannot hide.
TEST_F(NBPrefControllerTest, AFirstRunWritesTheDefaultsThatPlistlibReads)
{
    struct LocaleCase {
        const char *locale;
        int64_t units;
    };
    // Only the default units and the paper size are expected to differ between the two runs:
    // centimetres with A4 for de_DE, inches with Letter for en_US.
    const LocaleCase locales[] = {{"de_DE", kUnitCentimetres}, {"en_US", kUnitInches}};
    // A default-constructed QLocale takes the current default, which is put back after the loop
    // because the setting holds for the whole process.
    const QLocale previous;
    for (const LocaleCase &locale : locales) {
        SCOPED_TRACE(locale.locale);
        // The first pass leaves a file behind. Without this the second locale would read stored
        // units instead of choosing them.
        QFile::remove(prefsFile());
        // Has to come before the controller is built, which is when a first run settles on its
        // units and paper.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale.locale)));
        {
            // The inner scope ends the controller and its store before the file is read back.
            BWPreferences store;
            NBPrefController controller(store);
            // With no lastRunVersion stored, the run counts as one that comes from an older
            // version, and the scratchpad is forced open. The cases in the next test that store
            // version 4 expect false here.
            EXPECT_TRUE(controller.forceScratchpadOpen());
            // No setter was called, yet there is something to write: the defaults themselves are
            // not in a file so far.
            EXPECT_TRUE(controller.writeIfChanged());
            // Nothing changed since: nothing to write.
            EXPECT_FALSE(controller.writeIfChanged());
        }
        const std::optional<QJsonValue> read = PythonReadsPropertyList(prefsFile());
        ASSERT_TRUE(read);
        // Values arrive from Python as pairs of a kind and a content, so the top level is "dict"
        // followed by the object with the keys. The font is checked further down by its kind
        // "data" in the same way.
        ASSERT_EQ(read->toArray().at(0).toString(), QStringLiteral("dict"));
        const QJsonObject file = read->toArray().at(1).toObject();

        // Holds the values in Qt's types. CanonicalValue brings them into the form that the Python
        // reading has, so that the two can be compared directly.
        const QVariantMap expected{
            {QStringLiteral("hfquilo.color"), QStringLiteral("{255, 255, 255}")},
            {QStringLiteral("hfquilo.fontColor"), QStringLiteral("{0, 0, 0}")},
            {QStringLiteral("hfquilo.sectionColor"), QStringLiteral("{255, 255, 255, 255}")},
            {QStringLiteral("hfquilo.sectionColorIndex"), 10LL},
            {QStringLiteral("hfquilo.sectionColorScheme"), 0LL},
            {QStringLiteral("hfquilo.floaterBG"), QStringLiteral("{255, 255, 255}")},
            {QStringLiteral("hfquilo.pdfBackground"), QStringLiteral("{192, 192, 192}")},
            {QStringLiteral("hfquilo.titleRowColor"), QStringLiteral("{230, 230, 230}")},
            {QStringLiteral("hfquilo.gutterColor"), QStringLiteral("{0, 0, 0, 10}")},
            {QStringLiteral("hfquilo.mostRecentHighlight"), QStringLiteral("{255, 244, 68}")},
            {QStringLiteral("hfquilo.drawFill"), QStringLiteral("{255, 255, 255, 255}")},
            {QStringLiteral("hfquilo.drawLine"), QStringLiteral("{0, 0, 0}")},
            {QStringLiteral("hfquilo.drawWidth"), 1.0},
            {QStringLiteral("hfquilo.recentPages"), 10LL},
            {QStringLiteral("hfquilo.zoom"), 1.0},
            {QStringLiteral("hfquilo.globalZoom"), 0.0},
            {QStringLiteral("hfquilo.helpZoom"), 0.0},
            {QStringLiteral("hfquilo.rules"), 0LL},
            {QStringLiteral("hfquilo.video"), 0LL},
            {QStringLiteral("hfquilo.searchStartDate2"), 0LL},
            {QStringLiteral("hfquilo.searchEndDate2"), 0LL},
            {QStringLiteral("hfquilo.searchScope"), 0LL},
            {QStringLiteral("hfquilo.searchSort"), 3LL},
            {QStringLiteral("hfquilo.printScope"), 0LL},
            {QStringLiteral("hfquilo.printMargins"), QStringLiteral("{{0, 0}, {0, 0}}")},
            {QStringLiteral("hfquilo.backupSet"), true},
            {QStringLiteral("hfquilo.backupCount"), 5LL},
            {QStringLiteral("hfquilo.backupFrequency"), 3LL},
            {QStringLiteral("hfquilo.tabOverride"), 2LL},
            {QStringLiteral("hfquilo.importOption"), 0LL},
            {QStringLiteral("hfquilo.cmdNumFun"), 0LL},
            {QStringLiteral("hfquilo.defaultSub4"), 0LL},
            {QStringLiteral("hfquilo.pictureScale"), 0LL},
            {QStringLiteral("hfquilo.iconSize"), 128LL},
            {QStringLiteral("hfquilo.linkSize"), 12LL},
            {QStringLiteral("hfquilo.floatingNote"), 0LL},
            {QStringLiteral("hfquilo.defaultTab"), 457200LL},
            {QStringLiteral("hfquilo.significantDigits"), 6LL},
            {QStringLiteral("hfquilo.defaultUnits"), qlonglong(locale.units)},
            {QStringLiteral("hfquilo.favoriteLinkOpenMask"), 255LL},
            {QStringLiteral("hfquilo.workbench"), true},
            {QStringLiteral("hfquilo.workbenchIndex"), 2LL},
            {QStringLiteral("hfquilo.pdfImport"), 0LL},
            {QStringLiteral("hfquilo.pdfScale"), 100LL},
            {QStringLiteral("hfquilo.pdfInterval"), 0LL},
            {QStringLiteral("hfquilo.bookmark"), QStringLiteral("\u2691")},
            {QStringLiteral("hfquilo.lastRunVersion"), 4LL},
            {QStringLiteral("hfquilo.prefPosition"), QStringLiteral("{-1, -1}")},
            // Stored also when empty, so that deleting the last favourite lasts.
            {QStringLiteral("hfquilo.favoriteColors"), QVariantList()},
            {QStringLiteral("hfquilo.emailOption"), 0LL},
            {QStringLiteral("hfquilo.plainPaste"), 0LL},
            {QStringLiteral("hfquilo.insertDay"), false},
            {QStringLiteral("hfquilo.dayFormat"), 0LL},
            {QStringLiteral("hfquilo.insertDate"), true},
            {QStringLiteral("hfquilo.dateFormat"), 0LL},
            {QStringLiteral("hfquilo.shortYear"), false},
            {QStringLiteral("hfquilo.insertTime"), true},
            {QStringLiteral("hfquilo.timeFormat"), 0LL},
            {QStringLiteral("hfquilo.upperTime"), false},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(file.value(it.key()), CanonicalValue(it.value())) << it.key().toStdString();
        for (const char *key : kFlagsDefaultNo)
            EXPECT_EQ(file.value(Key(key)), CanonicalValue(false)) << key;
        for (const char *key : kFlagsDefaultYes)
            EXPECT_EQ(file.value(Key(key)), CanonicalValue(true)) << key;
        // Absence is checked by contains(), because a key written with an empty value would still
        // be a key too many.
        for (const char *key : kWrittenOnlyWhenSet)
            EXPECT_FALSE(file.contains(Key(key))) << key;
        // The font and the page setup are data that read back.
        EXPECT_EQ(file.value(QStringLiteral("hfquilo.font")).toArray().at(0), QStringLiteral("data"));
        // Read a second time with the program's parser, since the page setup is needed as raw
        // bytes for PrintInfoFromData.
        const QVariantMap dictionary = FileDictionary(prefsFile());
        const std::optional<QPageLayout> printInfo =
            PrintInfoFromData(dictionary.value(QStringLiteral("hfquilo.printInfo")).toByteArray());
        ASSERT_TRUE(printInfo);
        EXPECT_TRUE(printInfo->pageSize().isEquivalentTo(
            QPageSize(locale.units == kUnitCentimetres ? QPageSize::A4 : QPageSize::Letter)));
        // Nothing else.
        const qsizetype flagCount = std::size(kFlagsDefaultNo) + std::size(kFlagsDefaultYes);
        // Adds up to 59 listed values, 78 flags, and 2 for the font and the page setup, which
        // makes 139 keys. A key that the controller starts to write fails here until one of the
        // lists names it.
        EXPECT_EQ(file.size(), expected.size() + flagCount + 2);
    }
    QLocale::setDefault(previous);
}

// Runs a table of small files through the reading code. Each case gets a fresh file, store and
// controller, so the cases do not depend on each other's stored values.
TEST_F(NBPrefControllerTest, StoredValuesOutOfRangeReadAsTheirDefaults)
{
    using Getter = std::function<QVariant(const NBPrefController &)>;
    // The stored map is the entire file for the case, which means that keys not named in it are
    // missing rather than set to defaults. The getter may return a list where several settings
    // have to be judged together.
    struct Case {
        const char *what;
        QVariantMap stored;
        Getter getter;
        QVariant expected;
    };
    // The page zoom has to be above 0 and at most 4: 4.0 is kept, while 0, 5, -1, a NaN and a
    // string all read as 1.0.
    const Getter zoom = [](const NBPrefController &c) { return c.zoomValue(); };
    // Unlike the page zoom, 0 is valid here and means off. A value out of range falls back to 1.0
    // and not to the 0.0 of a first run, so 5.0 and -0.5 both give 1.0.
    const Getter globalZoom = [](const NBPrefController &c) { return c.globalZoom(); };
    const Getter helpZoom = [](const NBPrefController &c) { return c.helpZoom(); };
    // The accepted range ends at 25, and 26 falls back to 6. The case with -3 guards against a
    // negative number turning into a huge unsigned one.
    const Getter digits = [](const NBPrefController &c) { return qulonglong(c.significantDigits()); };
    // Valid rules run up to 8; both 9 and -1 read as 0.
    const Getter rules = [](const NBPrefController &c) { return c.ruleLine(); };
    // The count is believed only when backupSet is stored too: a lone backupCount of 9 still reads
    // as 5. A frequency of 1 reads as 3, whereas 2 is kept.
    const Getter backups = [](const NBPrefController &c) {
        return QVariantList{qulonglong(c.backupCount()), c.backupFrequency()};
    };
    // The stored names are the reverse of the getters: arrowStart set to true is expected to turn
    // on arrowOnEnd and leave arrowOnStart off. Existing files rely on this, so do not straighten
    // one side alone.
    const Getter arrows = [](const NBPrefController &c) { return QVariantList{c.arrowOnStart(), c.arrowOnEnd()}; };
    // The window-tab manager follows the preference.
    const Getter tabs = [](const NBPrefController &c) {
        // The manager is shared by the whole process and could still hold the value of the case
        // before. The four cases expect 2, 0, 2 and 1 in that order, so a stale value does not
        // pass.
        return QVariantList{qlonglong(c.tabOverride()), c.forceScratchpadOpen(),
                            qlonglong(BWWindowTabManager::sharedInstance().tabOverride())};
    };
    // An older file's extractPDF outranks pdfImport: with true and 2 stored together the option
    // reads as 1, while pdfImport alone gives the stored 2.
    const Getter pdf = [](const NBPrefController &c) { return c.pdfImportOption(); };
    // Colour and index are read as a pair. An index of 3 without a colour is dropped in favour of
    // no colour and 10, and a colour without an index gets index 0.
    const Getter section = [](const NBPrefController &c) {
        return QVariantList{c.defaultSectionKolor().value(), qlonglong(c.defaultSectionColorIndex())};
    };
    // A stored highlight whose fourth number is 0 counts as no colour and is replaced by the
    // default yellow.
    const Getter recent = [](const NBPrefController &c) { return c.mostRecentHighlight().value(); };
    // Gathers settings for which a stored 0 stands for "use the default", so that one case covers
    // all six of them.
    const Getter sizes = [](const NBPrefController &c) {
        return QVariantList{qulonglong(c.fileIconSize()), qulonglong(c.defaultLinkSize()), c.defaultTabWidth(),
                            qlonglong(c.pdfScale()), qulonglong(c.countOfRecentPages()), c.lineWidth()};
    };
    // Without version 4 in the file the stored state is overruled: a closed workbench reads as
    // open with function 2. With version 4, closed and function 4 are both kept.
    const Getter workbench = [](const NBPrefController &c) {
        return QVariantList{c.workbenchOpen(), c.workbenchFunction()};
    };
    const auto one = [](const char *key, const QVariant &value) { return QVariantMap{{Key(key), value}}; };
    // Takes the first map by value, so the shared version4 and backupSet maps stay unchanged for
    // the other cases. Where both maps hold a key, the second one wins.
    const auto with = [](QVariantMap a, const QVariantMap &b) {
        a.insert(b);
        return a;
    };
    // The version number that a first run writes. Its presence tells the controller that the file
    // is current, which switches off the adjustments made for older files.
    const QVariantMap version4{{QStringLiteral("hfquilo.lastRunVersion"), 4}};
    const QVariantMap backupSet{{QStringLiteral("hfquilo.backupSet"), true}, {QStringLiteral("hfquilo.backupCount"), 7}};
    const uint32_t yellow = Kolor(255, 244, 68, 100).value();

    // The limits are tested on both sides where it matters, such as 25 and 26 for the digits or 8
    // and 9 for the rules. When a limit moves, move the pair together, or the case just past the
    // edge no longer tests the edge.
    const Case cases[] = {
        {"zoom 0", one("hfquilo.zoom", 0.0), zoom, 1.0},
        {"zoom 5", one("hfquilo.zoom", 5.0), zoom, 1.0},
        {"zoom 4", one("hfquilo.zoom", 4.0), zoom, 4.0},
        {"zoom -1", one("hfquilo.zoom", -1.0), zoom, 1.0},
        {"zoom not a number", one("hfquilo.zoom", std::nan("")), zoom, 1.0},
        {"zoom of the wrong kind", one("hfquilo.zoom", QStringLiteral("2")), zoom, 1.0},
        {"global zoom 0 stays off", one("hfquilo.globalZoom", 0.0), globalZoom, 0.0},
        {"global zoom 5", one("hfquilo.globalZoom", 5.0), globalZoom, 1.0},
        {"global zoom -0.5", one("hfquilo.globalZoom", -0.5), globalZoom, 1.0},
        {"global zoom 2.5", one("hfquilo.globalZoom", 2.5), globalZoom, 2.5},
        {"help zoom 0 stays off", one("hfquilo.helpZoom", 0.0), helpZoom, 0.0},
        {"help zoom 4.5", one("hfquilo.helpZoom", 4.5), helpZoom, 1.0},
        {"significant digits 0", one("hfquilo.significantDigits", 0), digits, 6ULL},
        {"significant digits 25", one("hfquilo.significantDigits", 25), digits, 25ULL},
        {"significant digits 26", one("hfquilo.significantDigits", 26), digits, 6ULL},
        {"significant digits -3", one("hfquilo.significantDigits", -3), digits, 6ULL},
        {"rules 9", one("hfquilo.rules", 9), rules, 0},
        {"rules -1", one("hfquilo.rules", -1), rules, 0},
        {"rules 8", one("hfquilo.rules", 8), rules, 8},
        {"backups never saved", one("hfquilo.backupCount", 9), backups, QVariantList{5ULL, 3}},
        {"backup frequency 1", with(backupSet, one("hfquilo.backupFrequency", 1)), backups,
         QVariantList{7ULL, 3}},
        {"backup frequency 2", with(backupSet, one("hfquilo.backupFrequency", 2)), backups,
         QVariantList{7ULL, 2}},
        {"the arrow keys are crossed", one("hfquilo.arrowStart", true), arrows, QVariantList{false, true}},
        {"one window in an older version", one("hfquilo.oneWindow", true), tabs, QVariantList{2LL, true, 2LL}},
        {"several windows in an older version", one("hfquilo.oneWindow", false), tabs, QVariantList{0LL, true, 0LL}},
        {"no window setting", version4, tabs, QVariantList{2LL, false, 2LL}},
        {"tab override wins", with(version4, one("hfquilo.tabOverride", 1)), tabs,
         QVariantList{1LL, false, 1LL}},
        {"PDF extraction of an older version",
         QVariantMap{{QStringLiteral("hfquilo.extractPDF"), true}, {QStringLiteral("hfquilo.pdfImport"), 2}}, pdf, 1},
        {"PDF import", one("hfquilo.pdfImport", 2), pdf, 2},
        {"section colour index without a colour", one("hfquilo.sectionColorIndex", 3), section,
         QVariantList{kNoKolor.value(), 10LL}},
        {"section colour without an index", one("hfquilo.sectionColor", QStringLiteral("{1, 2, 3}")), section,
         QVariantList{Kolor(1, 2, 3, 100).value(), 0LL}},
        {"last highlight of no colour", one("hfquilo.mostRecentHighlight", QStringLiteral("{1, 2, 3, 0}")), recent,
         yellow},
        {"zeros mean the defaults",
         QVariantMap{{QStringLiteral("hfquilo.iconSize"), 0}, {QStringLiteral("hfquilo.linkSize"), 0},
                     {QStringLiteral("hfquilo.defaultTab"), 0}, {QStringLiteral("hfquilo.pdfScale"), 0},
                     {QStringLiteral("hfquilo.recentPages"), 0}, {QStringLiteral("hfquilo.drawWidth"), 0.0}},
         sizes, QVariantList{128ULL, 12ULL, 457200, 100LL, 10ULL, 1.0}},
        {"an older version opens the format pane", one("hfquilo.workbench", false), workbench, QVariantList{true, 2}},
        {"this version keeps the workbench",
         with(version4, QVariantMap{{QStringLiteral("hfquilo.workbench"), false},
                                    {QStringLiteral("hfquilo.workbenchIndex"), 4}}),
         workbench, QVariantList{false, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the store below, which is built anew in each pass so that it sees this
        // case's file.
        writePrefs(c.stored);
        BWPreferences store;
        const NBPrefController controller(store);
        EXPECT_EQ(c.getter(controller), c.expected);
    }
}

// The second constructor argument asks for a safe start. The controller then ignores some stored
// settings, and this test makes sure that ignoring them does not erase them when the preferences
// are written.
TEST_F(NBPrefControllerTest, ASafeStartOpensTheWorkbenchAndKeepsTheFoldersItDidNotRead)
{
    const QString folder = scratchPath(QStringLiteral("Recordings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Folders are stored in the archived form that BWFileLocator produces and not as plain paths,
    // so the test has to store the same form.
    const QString archive = *BWFileLocator(folder).archive(false);
    writePrefs({{QStringLiteral("hfquilo.lastRunVersion"), 4},
                {QStringLiteral("hfquilo.recordingPath"), archive},
                {QStringLiteral("hfquilo.openNotePath"), archive},
                {QStringLiteral("hfquilo.workbenchIndex"), 5}});
    {
        BWPreferences store;
        // The file is current and stores function 5, so the open workbench with function 0 below
        // comes from the safe start and not from the adjustment for older files.
        NBPrefController controller(store, true);
        EXPECT_TRUE(controller.recordingPath().isNull());
        EXPECT_TRUE(controller.openNoteFilePath().isNull());
        EXPECT_TRUE(controller.workbenchOpen());
        EXPECT_EQ(controller.workbenchFunction(), 0);
        // Both folders read as null at this point, and a null folder is normally left out of the
        // file. The write has to keep the two stored entries all the same, which the ordinary
        // start below confirms.
        controller.writeIfChanged();
    }
    BWPreferences store;
    const NBPrefController controller(store);
    EXPECT_EQ(controller.recordingPath(), folder);
    EXPECT_EQ(controller.openNoteFilePath(), folder);

    // A folder that is gone is not taken.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The file still names the folder, so the null result comes from checking that the folder
    // exists and not from a missing key.
    BWPreferences later;
    EXPECT_TRUE(NBPrefController(later).recordingPath().isNull());
}

// Reads a file with keys of an older version and with a key this controller does not own, changes
// a few settings, writes, and checks which keys stay and which go.
TEST_F(NBPrefControllerTest, AFileWrittenByAnotherVersionKeepsWhatThisRunDoesNotChange)
{
    const QVariantList windows{QStringLiteral("GUID-A"), QStringLiteral("GUID-B")};
    writePrefs({{QStringLiteral("hfquilo.windowOrder"), windows},
                {QStringLiteral("hfquilo.favoriteColors"), QVariantList{QStringLiteral("{1, 2, 3}")}},
                {QStringLiteral("hfquilo.oneWindow"), false},
                {QStringLiteral("hfquilo.extractPDF"), true},
                {QStringLiteral("hfquilo.shortcuts"), QVariantList{QStringLiteral("Kind regards")}},
                {QStringLiteral("hfquilo.searchString"), QStringLiteral("needle")}});
    {
        BWPreferences store;
        NBPrefController controller(store);
        EXPECT_EQ(controller.shortcutForFkey(0), QStringLiteral("Kind regards"));
        // Only one shortcut is stored, so the remaining ones read as empty up to index 11. Index
        // 12 is past the last function key and gives no value at all, which callers can tell apart
        // from an empty shortcut.
        EXPECT_EQ(controller.shortcutForFkey(11), QString());
        EXPECT_EQ(controller.shortcutForFkey(12), std::nullopt);
        // Both new values differ from what the old keys mean: oneWindow false stands for 0 and
        // extractPDF true for 1. If the old keys survived the write, the second controller could
        // read those values instead of the 1 and 0 set here.
        controller.setTabOverride(1);
        controller.setPdfImportOption(0);
        controller.clearPrefHistory();
        EXPECT_TRUE(controller.writeIfChanged());
    }
    const QVariantMap file = FileDictionary(prefsFile());
    // Keys of other owners stay.
    EXPECT_EQ(file.value(QStringLiteral("hfquilo.windowOrder")), windows);
    EXPECT_TRUE(file.contains(QStringLiteral("hfquilo.favoriteColors")));
    // The single stored shortcut comes back as a list of full length, so that a position in the
    // list is the number of the key.
    EXPECT_EQ(file.value(QStringLiteral("hfquilo.shortcuts")).toList().size(), kShortcutCount);
    // Settings of older versions go once they are current keys, so that they
    // no longer override the user's choice.
    EXPECT_FALSE(file.contains(QStringLiteral("hfquilo.oneWindow")));
    EXPECT_FALSE(file.contains(QStringLiteral("hfquilo.extractPDF")));
    // A cleared value is cleared in the file too.
    EXPECT_FALSE(file.contains(QStringLiteral("hfquilo.searchString")));

    BWPreferences store;
    NBPrefController controller(store);
    EXPECT_EQ(controller.tabOverride(), 1);
    EXPECT_EQ(controller.pdfImportOption(), 0);
    EXPECT_TRUE(controller.searchString().isNull());
    // Reading the rewritten file and writing it again must find nothing to do. Otherwise each
    // start would rewrite the file even when the user changed nothing.
    EXPECT_FALSE(controller.writeIfChanged());
}

// Some keys exist in the file only while their value differs from the default. The test takes two
// of them away from the default and back, and expects them to appear and then to disappear.
TEST_F(NBPrefControllerTest, ConditionalKeysFollowTheirValuesAcrossWrites)
{
    BWPreferences store;
    NBPrefController controller(store);
    // Edited in place through the returned reference, without a setter, so the write has to pick
    // up the change by looking at the values themselves.
    controller.highlightDicts()[5].name = QStringLiteral("Cocoa");
    // The second argument is the note type and also the position in the stored list. A size for
    // type 8 is what gives text a default width.
    controller.setDefaultSize(QSizeF(300, 200), 8);
    EXPECT_TRUE(controller.textHasDefaultWidth());
    // A default size for type 4 rules out scaling pictures but leaves the scaling of PDFs as it
    // was.
    controller.setDefaultSize(QSizeF(100, 100), 4);
    EXPECT_FALSE(controller.mayScalePicture());
    EXPECT_TRUE(controller.mayScalePDF());
    ASSERT_TRUE(controller.writeIfChanged());
    QVariantMap file = FileDictionary(prefsFile());
    const QVariantList highlights = file.value(QStringLiteral("hfquilo.highlights")).toList();
    // One changed name is enough to store the whole list, including the entries that still have
    // their default. Entry 5 therefore carries its default colour next to the new name.
    ASSERT_EQ(highlights.size(), kHighlightCount);
    EXPECT_EQ(highlights[5].toMap(), (QVariantMap{{QStringLiteral("name"), QStringLiteral("Cocoa")},
                                                  {QStringLiteral("color"), QStringLiteral("{207, 133, 70}")}}));
    EXPECT_EQ(file.value(QStringLiteral("hfquilo.defaultSizes")).toList().at(8), QStringLiteral("{300, 200}"));

    // Back to the defaults: the keys leave the file again.
    controller.highlightDicts()[5].name = QStringLiteral("Brown");
    // A size of 0 by 0 means that there is no default size. The key can go only when no type has
    // one, which is why both types are reset.
    controller.setDefaultSize(QSizeF(0, 0), 8);
    controller.setDefaultSize(QSizeF(0, 0), 4);
    // Taking keys out counts as a change, so this write has to report true as well.
    ASSERT_TRUE(controller.writeIfChanged());
    file = FileDictionary(prefsFile());
    EXPECT_FALSE(file.contains(QStringLiteral("hfquilo.highlights")));
    EXPECT_FALSE(file.contains(QStringLiteral("hfquilo.defaultSizes")));
}

// A file may hold fewer highlights than the controller keeps. The stored ones fill the first
// places and the defaults supply the rest.
TEST_F(NBPrefControllerTest, ThreeStoredHighlightsAreFilledFromTheDefaults)
{
    const auto entry = [](const char *name, const char *color) {
        return QVariantMap{{QStringLiteral("name"), Key(name)}, {QStringLiteral("color"), Key(color)}};
    };
    writePrefs({{QStringLiteral("hfquilo.highlights"),
                 QVariantList{entry("Sky", "{1, 2, 3}"), entry("Sun", "{4, 5, 6}"), entry("Rose", "{7, 8, 9, 50}")}}});
    BWPreferences store;
    const NBPrefController controller(store);
    // Starts from the defaults and replaces the first three, so entries from index 3 onwards check
    // the filling.
    std::array<NBHighlight, kHighlightCount> expected = NBPrefController::defaultHighlights();
    // A colour stored with three numbers reads with 100 as its fourth; only "Rose" stores one of
    // its own, 50.
    expected[0] = {QStringLiteral("Sky"), Kolor(1, 2, 3, 100)};
    expected[1] = {QStringLiteral("Sun"), Kolor(4, 5, 6, 100)};
    expected[2] = {QStringLiteral("Rose"), Kolor(7, 8, 9, 50)};
    EXPECT_EQ(controller.highlightDicts(), expected);
    // With no mostRecentHighlight in the file the second highlight is taken, here "Sun" with {4,
    // 5, 6}, and not the yellow of a first run.
    EXPECT_EQ(controller.mostRecentHighlight(), Kolor(4, 5, 6, 100));
}

TEST_F(NBPrefControllerTest, SettersOnlyStoreButTheTitleDateTellsTheTitleNotes)
{
    BWPreferences store;
    NBPrefController controller(store);
    int notices = 0;
    // The observer is registered under this test object and counts into a local variable, so it
    // has to be removed before the function returns.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("hfquilo.pageBreak"), nullptr, [&notices](const platform::Notification &) { ++notices; });
    controller.setShowTitle(false);
    controller.setZoomValue(2.0);
    EXPECT_EQ(notices, 0);
    controller.setShowTitleDate(false);
    // The count is checked directly after the setter, with no event loop in between, so the
    // notification has to be delivered during the call.
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(controller.showTitleDate());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Building a controller copies the settings that the engine needs into its global configuration.
// Later changes are passed on by updateLumaret().
TEST_F(NBPrefControllerTest, TheEngineReadsItsSettingsFromThePreferences)
{
    writePrefs({{QStringLiteral("hfquilo.bookmark"), QStringLiteral("#")},
                {QStringLiteral("hfquilo.smartQuotes"), false},
                {QStringLiteral("hfquilo.gutterColor"), QStringLiteral("{1, 2, 3}")},
                {QStringLiteral("hfquilo.defaultUnits"), kUnitMillimetres}});
    // Starts from a blank configuration, since a controller in an earlier test may have left its
    // own values in this global.
    g_lumaretConfig = LumaretConfig();
    BWPreferences store;
    NBPrefController controller(store);
    EXPECT_EQ(g_lumaretConfig.bookmarkCharacter, u'#');
    EXPECT_EQ(g_lumaretConfig.smartQuotes, 0);
    // This key is not in the file, so the default has to reach the engine just as the stored
    // values do.
    EXPECT_EQ(g_lumaretConfig.smartLinks, 1);
    EXPECT_EQ(g_lumaretConfig.gutterKolor, Kolor(1, 2, 3, 100));
    EXPECT_EQ(g_lumaretConfig.distanceUnit, kUnitMillimetres);
    EXPECT_EQ(g_lumaretConfig.textMarginWidth, 12.0f);
    controller.setSmartQuotes(true);
    controller.updateLumaret();
    EXPECT_EQ(g_lumaretConfig.smartQuotes, 1);
    // Leaves the global as it would be in a fresh process, for the tests that run after this one.
    g_lumaretConfig = LumaretConfig();
}

// Follows the default font from the stored bytes into the character properties of the first style
// in the engine's styles document.
TEST_F(NBPrefControllerTest, TheFirstStyleTakesTheDefaultFontSizeAndColour)
{
    // The font is stored as the UTF-8 bytes of QFont::toString(), and not as a plain string value.
    writePrefs({{QStringLiteral("hfquilo.font"), QFont(QStringLiteral("DejaVu Serif"), 15).toString().toUtf8()},
                {QStringLiteral("hfquilo.fontColor"), QStringLiteral("{10, 20, 30}")}});
    BWPreferences store;
    NBPrefController controller(store);
    // Before the styles document exists there is nothing to change.
    controller.updateLumaretTextDefaults();

    TestHost host;
    // The engine is given its host before it starts. The host is a local object, so the pointer is
    // cleared again at the end of the test.
    SetLumaretHost(&host);
    ASSERT_TRUE(FinitLumaret());
    int notices = 0;
    // Observes only the one call below, so that notices sent while the engine starts do not enter
    // the count.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("lmb.stylePropChange"), nullptr, [&notices](const platform::Notification &) { ++notices; });
    controller.updateLumaretTextDefaults();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    const StyleEntry normal = StyleEntryAt(g_prefDoc, 0);
    // A style entry does not hold its properties itself. It refers through secondFormatting to a
    // stored record, which has the character properties.
    const CharProperties characters = StoredRecordAt(g_prefDoc, normal.secondFormatting).props.charProps;
    EXPECT_EQ(FontNamesSnapshot()->value(characters.fontIndex), QStringLiteral("DejaVu Serif"));
    // The size is kept in quarter points: 15 points times 4 gives 60.
    EXPECT_EQ(characters.quarto, 60);
    EXPECT_EQ(characters.textKolor, Kolor(10, 20, 30, 100));
    EXPECT_EQ(notices, 1);
    // The engine is shut down while its host is still set, and its state is reset last so that the
    // next test starts without a styles document.
    QuitLumaret();
    SetLumaretHost(nullptr);
    ResetEngineStateForTests();
}

// A file that does not parse must not stop the program or be lost. The controller starts on
// defaults, and the bad bytes are moved to a neighbouring file with the ending ".damaged".
TEST_F(NBPrefControllerTest, ADamagedFileStartsOnDefaultsAndIsKeptAside)
{
    // Breaks off within the zoom value, after the 2. A reader that kept what it had parsed so far
    // would give a zoom of 2, so the expected 1.0 shows that the whole file is given up.
    const QByteArray damaged("<?xml version=\"1.0\"?><plist><dict><key>hfquilo.zoom</key><real>2");
    ASSERT_TRUE(WriteTestFile(prefsFile(), damaged));
    // Has to exist before the store is built, since that is where the file is read and the message
    // may be logged.
    LogCapture capture;
    {
        BWPreferences store;
        NBPrefController controller(store);
        EXPECT_EQ(controller.zoomValue(), 1.0);
        EXPECT_TRUE(controller.writeIfChanged());
    }
    // One message for the whole run: writing the new file adds no second one.
    ASSERT_EQ(capture.records().size(), 1);
    EXPECT_TRUE(capture.records().front().endsWith(QStringLiteral("kept it as %1.damaged").arg(prefsFile())));
    // Compared byte for byte, so that the user can still recover settings by hand.
    EXPECT_EQ(ReadTestFile(prefsFile() + QStringLiteral(".damaged")), damaged);
    EXPECT_EQ(FileDictionary(prefsFile()).value(QStringLiteral("hfquilo.lastRunVersion")), 4);
}

// Every key of the table with a value other than a first run's, in the form
// the controller writes it.
QVariantMap NonDefaultPreferences(const QString &folderA, const QString &folderB)
{
    NBTemplate pageTemplate(QStringLiteral("Lined"));
    pageTemplate.setGroupName(QStringLiteral("Basic"));
    pageTemplate.setGuid(QStringLiteral("0F0E0D0C-0B0A-0908-0706-050403020100"));
    QVariantList highlights;
    // The colours are {0, 0, 0}, {10, 0, 0}, {20, 0, 0} and so on, so each entry can be told from
    // the others if the order is mixed up.
    for (int i = 0; i < kHighlightCount; ++i)
        highlights.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("H%1").arg(i)},
                                      {QStringLiteral("color"), QStringLiteral("{%1, 0, 0}").arg(i * 10)}});
    QVariantList shortcuts;
    QVariantList sizes;
    // Fills only some of the places, to check that gaps keep their position. Shortcuts are set at
    // 0, 3, 6 and so on, giving "F1 text" and "F4 text"; sizes are set at even places, so place 2
    // holds {102, 50.5}.
    for (int i = 0; i < kShortcutCount; ++i) {
        shortcuts.append(i % 3 == 0 ? QStringLiteral("F%1 text").arg(i + 1) : QString(QLatin1String("")));
        sizes.append(i % 2 == 0 ? QStringLiteral("{%1, 50.5}").arg(100 + i) : QStringLiteral("{0, 0}"));
    }
    const QVariantMap link{{QStringLiteral("name"), QStringLiteral("Plans")},
                           {QStringLiteral("guid"), QStringLiteral("AAAA")}};
    // The values must lie within the ranges the controller accepts, or they would come back as
    // defaults. Two keys keep a first run's value because others depend on them: without backupSet
    // the backup count is not believed, and without version 4 the closed workbench would read as
    // open. Likewise sectionColorIndex counts only because sectionColor is stored with it.
    QVariantMap values{
        {QStringLiteral("hfquilo.font"), QFont(QStringLiteral("DejaVu Serif"), 17).toString().toUtf8()},
        {QStringLiteral("hfquilo.color"), QStringLiteral("{10, 20, 30}")},
        {QStringLiteral("hfquilo.fontColor"), QStringLiteral("{1, 2, 3}")},
        {QStringLiteral("hfquilo.sectionColor"), QStringLiteral("{40, 50, 60}")},
        {QStringLiteral("hfquilo.sectionColorIndex"), 9},
        {QStringLiteral("hfquilo.sectionColorScheme"), 3},
        {QStringLiteral("hfquilo.frameColor"), QStringLiteral("{11, 12, 13}")},
        {QStringLiteral("hfquilo.floaterBG"), QStringLiteral("{200, 201, 202}")},
        {QStringLiteral("hfquilo.pdfBackground"), QStringLiteral("{100, 101, 102}")},
        {QStringLiteral("hfquilo.titleRowColor"), QStringLiteral("{5, 6, 7}")},
        {QStringLiteral("hfquilo.navHighlightColor"), QStringLiteral("{70, 80, 90, 50}")},
        {QStringLiteral("hfquilo.favoriteColors"), QVariantList{QStringLiteral("{255, 0, 0}"), QStringLiteral("{0, 0, 255, 50}")}},
        {QStringLiteral("hfquilo.gutterColor"), QStringLiteral("{9, 9, 9, 20}")},
        {QStringLiteral("hfquilo.highlights"), highlights},
        {QStringLiteral("hfquilo.mostRecentHighlight"), QStringLiteral("{1, 1, 1}")},
        {QStringLiteral("hfquilo.drawFill"), QStringLiteral("{2, 2, 2}")},
        {QStringLiteral("hfquilo.drawLine"), QStringLiteral("{3, 3, 3}")},
        {QStringLiteral("hfquilo.drawWidth"), 2.5},
        {QStringLiteral("hfquilo.recentPages"), 20},
        {QStringLiteral("hfquilo.zoom"), 1.5},
        {QStringLiteral("hfquilo.globalZoom"), 2.0},
        {QStringLiteral("hfquilo.helpZoom"), 0.75},
        {QStringLiteral("hfquilo.rules"), 6},
        {QStringLiteral("hfquilo.video"), 2},
        {QStringLiteral("hfquilo.audioInput"), QStringLiteral("microphone-1")},
        {QStringLiteral("hfquilo.videoInput"), QStringLiteral("camera-2")},
        {QStringLiteral("hfquilo.recordingPath"), *BWFileLocator(folderA).archive(false)},
        {QStringLiteral("hfquilo.openNotePath"), *BWFileLocator(folderB).archive(false)},
        {QStringLiteral("hfquilo.searchString"), QStringLiteral("needle")},
        {QStringLiteral("hfquilo.replaceString"), QStringLiteral("thread")},
        {QStringLiteral("hfquilo.searchTag"), QStringLiteral("TAG-GUID")},
        {QStringLiteral("hfquilo.searchStartDate2"), 20240101},
        {QStringLiteral("hfquilo.searchEndDate2"), 20241231},
        {QStringLiteral("hfquilo.searchScope"), 2},
        {QStringLiteral("hfquilo.searchSort"), 1},
        {QStringLiteral("hfquilo.printInfo"),
         PrintInfoData(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()))},
        {QStringLiteral("hfquilo.printScope"), 1},
        {QStringLiteral("hfquilo.printMargins"), QStringLiteral("{{36000, 72000}, {108000, 144000}}")},
        {QStringLiteral("hfquilo.backupSet"), true},
        {QStringLiteral("hfquilo.backupCount"), 9},
        {QStringLiteral("hfquilo.backupFrequency"), 2},
        {QStringLiteral("hfquilo.tabOverride"), 1},
        {QStringLiteral("hfquilo.favoriteLinks0"), QVariantList{link}},
        {QStringLiteral("hfquilo.favoriteLinks7"), QVariantList{link, link}},
        {QStringLiteral("hfquilo.importOption"), 2},
        {QStringLiteral("hfquilo.cmdNumFun"), 3},
        {QStringLiteral("hfquilo.defaultSub4"), 12700},
        {QStringLiteral("hfquilo.pictureScale"), 50},
        {QStringLiteral("hfquilo.iconSize"), 64},
        {QStringLiteral("hfquilo.linkSize"), 14},
        {QStringLiteral("hfquilo.floatingNote"), 7},
        {QStringLiteral("hfquilo.defaultTab"), 914400},
        {QStringLiteral("hfquilo.significantDigits"), 12},
        {QStringLiteral("hfquilo.defaultUnits"), kUnitMillimetres},
        {QStringLiteral("hfquilo.favoriteLinkOpenMask"), 5},
        {QStringLiteral("hfquilo.workbench"), false},
        {QStringLiteral("hfquilo.workbenchIndex"), 5},
        {QStringLiteral("hfquilo.openStatus"), QVariantMap{{QStringLiteral("para"), true}}},
        {QStringLiteral("hfquilo.pdfImport"), 2},
        {QStringLiteral("hfquilo.pdfScale"), 80},
        {QStringLiteral("hfquilo.pdfInterval"), 25400},
        {QStringLiteral("hfquilo.shortcuts"), shortcuts},
        {QStringLiteral("hfquilo.defaultTemplate3"), pageTemplate.xml()},
        {QStringLiteral("hfquilo.templateFlags"), QVariantMap{{QStringLiteral("Basic"), false}}},
        {QStringLiteral("hfquilo.defaultSizes"), sizes},
        {QStringLiteral("hfquilo.bookmark"), QStringLiteral("\u00A7")},
        {QStringLiteral("hfquilo.noteBorders"),
         QVariantList{QStringLiteral("<border name=\"Thin\" width=\"12700\"/>")}},
        {QStringLiteral("hfquilo.lastRunVersion"), 4},
        {QStringLiteral("hfquilo.prefPosition"), QStringLiteral("{120, 340.5}")},
        {QStringLiteral("hfquilo.emailOption"), 1},
        {QStringLiteral("hfquilo.plainPaste"), 1},
        {QStringLiteral("hfquilo.insertDay"), true},
        {QStringLiteral("hfquilo.dayFormat"), 1},
        {QStringLiteral("hfquilo.insertDate"), false},
        {QStringLiteral("hfquilo.dateFormat"), 6},
        {QStringLiteral("hfquilo.shortYear"), true},
        {QStringLiteral("hfquilo.insertTime"), false},
        {QStringLiteral("hfquilo.timeFormat"), 5},
        {QStringLiteral("hfquilo.upperTime"), true},
    };
    // Flags are stored as the opposite of their default, so a flag that is never read or never
    // written comes back changed.
    for (const char *key : kFlagsDefaultNo)
        values.insert(Key(key), true);
    for (const char *key : kFlagsDefaultYes)
        values.insert(Key(key), false);
    return values;
}

// The child half of the round trip, run by the parent in a process of its
// own: reads the preferences written in one folder and writes them, from the
// controller alone, into another.
TEST_F(NBPrefControllerTest, RoundTripChild)
{
    const QString in = qEnvironmentVariable("QUILO_PREFS_IN");
    const QString out = qEnvironmentVariable("QUILO_PREFS_OUT");
    // In an ordinary run of all tests these variables are not set, and the test skips itself. Only
    // the parent test below sets them.
    if (in.isEmpty() || out.isEmpty())
        GTEST_SKIP() << "run by EveryPreferenceRoundTripsThroughANewProcess";
    ScopedEnvironment environment;
    // Set before the store is built, so that the store finds the parent's file.
    environment.set("XDG_CONFIG_HOME", in);
    BWPreferences store;
    NBPrefController controller(store);
    // Switched before the second store is built. That one starts without the parent's file, so a
    // key that the controller does not write itself is missing from the result instead of being
    // carried over.
    environment.set("XDG_CONFIG_HOME", out);
    BWPreferences fresh;
    controller.savePreferencesInto(fresh);
    // The parent reads the file once this process has ended, so the writing has to be complete by
    // then.
    fresh.finishWriting();
}

// Writes a full set of changed preferences, has a second process read and rewrite them, and
// compares the two files. The separate process ensures that nothing held in globals or shared
// objects can stand in for a value that was not stored.
TEST_F(NBPrefControllerTest, EveryPreferenceRoundTripsThroughANewProcess)
{
    const QString folderA = scratchPath(QStringLiteral("Recordings"));
    const QString folderB = scratchPath(QStringLiteral("Opened notes"));
    // Both folders must exist, as a stored folder that is gone reads as null and would then be
    // missing from the second file.
    ASSERT_TRUE(QDir().mkpath(folderA));
    ASSERT_TRUE(QDir().mkpath(folderB));
    const QVariantMap values = NonDefaultPreferences(folderA, folderB);
    writePrefs(values);
    // The parent's own file is read back instead of using the map directly, so both sides of the
    // comparison have been through the same writer and parser.
    const QVariantMap written = FileDictionary(prefsFile());

    // Every value reads as something other than a first run's.
    {
        BWPreferences empty;
        // The file on disk is already filled at this point. An empty dictionary makes this
        // controller behave as on a first run without touching that file.
        empty.useDictionary({});
        const NBPrefController firstRun(empty);
        BWPreferences store;
        const NBPrefController controller(store);
        EXPECT_NE(controller.highlightDicts(), firstRun.highlightDicts());
        EXPECT_EQ(controller.recordingPath(), folderA);
        EXPECT_EQ(controller.defaultTemplate()->name(), QStringLiteral("Lined"));
        EXPECT_EQ(controller.noteBorderStyles().size(), 1u);
        EXPECT_EQ(controller.printInfo().orientation(), QPageLayout::Landscape);
        // The bottom margin is the last of the four stored numbers in {{36000, 72000}, {108000,
        // 144000}}.
        EXPECT_EQ(controller.marginBottom(), 144000);
        EXPECT_EQ(controller.defaultSizeForNoteType(2), QSizeF(102, 50.5));
    }

    const QString out = scratchPath(QStringLiteral("out"));
    QProcess child;
    // The child inherits the normal environment and gets just the two folders in addition, which
    // is also what keeps its test from skipping.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILO_PREFS_IN"), configFolder());
    environment.insert(QStringLiteral("QUILO_PREFS_OUT"), out);
    child.setProcessEnvironment(environment);
    // Starts this same test binary again, found through Linux's /proc, with a filter that lets
    // only the child test run.
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=NBPrefControllerTest.RoundTripChild")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // The exit code alone is not proof, because a skipped test also ends with 0. In that case
    // there would be no output file, and the comparison below would list the stored keys as
    // differing.
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    const QVariantMap reread = FileDictionary(out + QStringLiteral("/com.harrowfen.quilo.prefs.plist"));
    // Compares a list of names with an empty list, so a failure prints which keys were lost, added
    // or changed.
    EXPECT_EQ(DifferingKeys(written, reread), QStringList());
}
