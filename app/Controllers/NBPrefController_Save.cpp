/*
 * Copies the controller's fields into a preferences store, one key at a time. savePreferencesInto
 * is the entry: it goes through the table of flags, hands the store to the colour, number and text
 * savers in turn, and finally strikes out the outdated keys. Many values are written whatever they
 * are, while optional ones are written when they hold something and otherwise have their key
 * removed, so that no earlier value lingers in the store. The key strings are the file format:
 * renaming one cuts it off from what is already saved.
 */
#include "Controllers/NBPrefController.h"
#include "Controllers/NBPrefController_Encodings.h"

#include "BWFileLocator.h"
#include "BWFavoriteColorManager.h"
#include "BWPreferences.h"
#include "bwGeometryText.h"
#include "bwKolorString.h"

namespace {

// Keys of older versions that loading turned into current ones: left in the
// file they would override the current keys at the next start.
const char *const kMigratedKeys[] = {"hfquilo.oneWindow", "hfquilo.extractPDF", "hfquilo.defaultTemplate"};

// Writes the value when due, else takes the key out of the file.
void WriteIf(BWPreferences &store, bool due, const QString &key, const QVariant &value)
{
    // Skipping the write alone would not do: a value saved earlier would stay and come back at the
    // next load.
    if (due)
        store.setObject(value, key);
    else
        store.removeObjectForKey(key);
}

// A text is written when there is one.
void WriteText(BWPreferences &store, const QString &key, const QString &text)
{
    // Tests for null, not for empty: a text that is empty but not null is still written, while a
    // null one loses its key.
    WriteIf(store, !text.isNull(), key, text);
}

} // namespace

void NBPrefController::savePreferencesInto(BWPreferences &store)
{
    // Has to come before saveTexts, which writes the panel position.
    rememberPanelPosition();
    // Each row pairs a key with a pointer to a bool member, so a flag added to the table is saved
    // without a change here. Rows marked storedAsInteger put 1 or 0 in the store in place of a
    // bool.
    for (const FlagRow &row : flagRows()) {
        const QString key = QString::fromLatin1(row.key);
        if (row.storedAsInteger)
            store.setInteger(this->*row.member ? 1 : 0, key);
        else
            store.setBool(this->*row.member, key);
    }
    saveColors(store);
    saveNumbers(store);
    saveTexts(store);
    m_dateTextOptions.store(store);
    // Current keys are untouched, since their names differ: hfquilo.defaultTemplate goes,
    // hfquilo.defaultTemplate3 stays.
    for (const char *key : kMigratedKeys)
        store.removeObjectForKey(QString::fromLatin1(key));
}

void NBPrefController::saveColors(BWPreferences &store) const
{
    BWFavoriteColorManager::saveColors(store);
    store.setFont(m_defaultFont, QStringLiteral("hfquilo.font"));
    // Mind the key names: hfquilo.color holds the background, and the default colour is under
    // hfquilo.fontColor.
    store.setKolor(m_backgroundKolor, QStringLiteral("hfquilo.color"));
    store.setKolor(m_defaultKolor, QStringLiteral("hfquilo.fontColor"));
    store.setKolor(m_defaultSectionKolor, QStringLiteral("hfquilo.sectionColor"));
    store.setInteger(m_defaultSectionColorIndex, QStringLiteral("hfquilo.sectionColorIndex"));
    store.setInteger(m_sectionColorScheme, QStringLiteral("hfquilo.sectionColorScheme"));
    // A casing colour equal to the default leaves no key behind, so setting it back to the default
    // also clears the stored choice.
    WriteIf(store, m_casingKolor != kDefaultCasingKolor, QStringLiteral("hfquilo.frameColor"), NewKolorString(m_casingKolor));
    store.setKolor(m_floaterBackgroundKolor, QStringLiteral("hfquilo.floaterBG"));
    store.setKolor(m_pdfBackgroundKolor, QStringLiteral("hfquilo.pdfBackground"));
    store.setKolor(m_titleRowKolor, QStringLiteral("hfquilo.titleRowColor"));
    // Two members take part: the optional tells whether there is a colour to save, the Kolor
    // supplies what is written. Code that sets one must keep the other in step.
    WriteIf(store, m_navHighlightColor.has_value(), QStringLiteral("hfquilo.navHighlightColor"),
            NewKolorString(m_navHighlightKolor));
    store.setKolor(m_gutterKolor, QStringLiteral("hfquilo.gutterColor"));

    // Highlights become a list of small maps with a name and a colour string, in the order the
    // controller keeps them.
    QVariantList highlights;
    for (const NBHighlight &highlight : m_highlights)
        highlights.append(QVariantMap{{QStringLiteral("name"), highlight.name},
                                      {QStringLiteral("color"), NewKolorString(highlight.kolor)}});
    // The list is compared as a whole. One renamed or recoloured highlight is enough to write them
    // all, the unchanged ones included.
    WriteIf(store, m_highlights != defaultHighlights(), QStringLiteral("hfquilo.highlights"), highlights);
    WriteIf(store, KolorIsValid(m_mostRecentHighlight), QStringLiteral("hfquilo.mostRecentHighlight"),
            NewKolorString(m_mostRecentHighlight));

    store.setKolor(m_fillKolor, QStringLiteral("hfquilo.drawFill"));
    store.setKolor(m_lineKolor, QStringLiteral("hfquilo.drawLine"));
    // Narrowed to a float, so about seven significant digits survive; a value read back may differ
    // slightly from the one in memory and should not be compared for exact equality.
    store.setFloat(float(m_lineWidth), QStringLiteral("hfquilo.drawWidth"));
}

// Saves more than numbers: device ids, folders, search texts, print setup and favourite links go
// here too. Counts and sizes are cast to int64_t to be stored as signed integers.
void NBPrefController::saveNumbers(BWPreferences &store) const
{
    store.setInteger(int64_t(m_countOfRecentPages), QStringLiteral("hfquilo.recentPages"));
    store.setFloat(float(m_zoomValue), QStringLiteral("hfquilo.zoom"));
    store.setFloat(float(m_globalZoom), QStringLiteral("hfquilo.globalZoom"));
    store.setFloat(float(m_helpZoom), QStringLiteral("hfquilo.helpZoom"));
    store.setInteger(m_ruleLine, QStringLiteral("hfquilo.rules"));

    store.setInteger(int64_t(m_videoSizeIndex), QStringLiteral("hfquilo.video"));
    WriteIf(store, !m_preferredAudioGuid.isEmpty(), QStringLiteral("hfquilo.audioInput"), m_preferredAudioGuid);
    WriteIf(store, !m_preferredVideoGuid.isEmpty(), QStringLiteral("hfquilo.videoInput"), m_preferredVideoGuid);
    // A safe start did not read the folders: what the file holds stays.
    const auto writeFolder = [this, &store](const QString &key, const QString &path) {
        // An empty path has nothing to archive. It then shares the branch below with a path whose
        // archive gave no result.
        const std::optional<QString> archive =
            path.isEmpty() ? std::nullopt : BWFileLocator(path).archive(false);
        // Three outcomes: an archive is stored; without one a normal run removes the key; without
        // one a safe start leaves the key alone. Dropping the m_safeStart test would make a single
        // safe start erase the user's folders.
        if (archive)
            store.setObject(*archive, key);
        else if (!m_safeStart)
            store.removeObjectForKey(key);
    };
    writeFolder(QStringLiteral("hfquilo.recordingPath"), m_recordingPath);
    writeFolder(QStringLiteral("hfquilo.openNotePath"), m_openNoteFilePath);

    WriteText(store, QStringLiteral("hfquilo.searchString"), m_searchString);
    WriteText(store, QStringLiteral("hfquilo.replaceString"), m_replaceString);
    WriteText(store, QStringLiteral("hfquilo.searchTag"), m_searchTagGuid);
    store.setInteger(m_searchStartDate, QStringLiteral("hfquilo.searchStartDate2"));
    store.setInteger(m_searchEndDate, QStringLiteral("hfquilo.searchEndDate2"));
    store.setInteger(m_searchScope, QStringLiteral("hfquilo.searchScope"));
    store.setInteger(m_searchSort, QStringLiteral("hfquilo.searchSort"));

    store.setObject(PrintInfoData(m_printInfo), QStringLiteral("hfquilo.printInfo"));
    store.setInteger(m_printScope, QStringLiteral("hfquilo.printScope"));
    // The rectangle is just a carrier for four numbers: width holds the right margin and height
    // the bottom one. Margins of 36 left, 40 top, 50 right and 60 bottom are stored as 36, 40, 50,
    // 60, so a reader must take width() as the right margin; right() would give 86.
    store.setObject(RectText(QRectF(m_marginLeft, m_marginTop, m_marginRight, m_marginBottom)),
                    QStringLiteral("hfquilo.printMargins"));

    // Written as true at each save, whatever the two backup values beside it are.
    store.setBool(true, QStringLiteral("hfquilo.backupSet"));
    store.setInteger(int64_t(m_backupCount), QStringLiteral("hfquilo.backupCount"));
    store.setInteger(m_backupFrequency, QStringLiteral("hfquilo.backupFrequency"));

    store.setInteger(m_tabOverride, QStringLiteral("hfquilo.tabOverride"));
    // Each group has its own numbered key, beginning with hfquilo.favoriteLinks0. Emptying one
    // group removes its key and leaves the numbers of the others as they are.
    for (int group = 0; group < kFavoriteLinkGroups; ++group) {
        const QVariantList &links = m_favoriteLinks[size_t(group)];
        WriteIf(store, !links.isEmpty(), QStringLiteral("hfquilo.favoriteLinks%1").arg(group), links);
    }

    // Some keys here do not match their members: the drop option is under importOption and the
    // default subscript under defaultSub4.
    store.setInteger(m_dropOption, QStringLiteral("hfquilo.importOption"));
    store.setInteger(m_commandNumFunction, QStringLiteral("hfquilo.cmdNumFun"));
    store.setInteger(m_defaultSubscript, QStringLiteral("hfquilo.defaultSub4"));
    store.setInteger(int64_t(m_pictureScale), QStringLiteral("hfquilo.pictureScale"));
    store.setInteger(int64_t(m_fileIconSize), QStringLiteral("hfquilo.iconSize"));
    store.setInteger(int64_t(m_defaultLinkSize), QStringLiteral("hfquilo.linkSize"));
    store.setInteger(int64_t(m_floatingNoteNumber), QStringLiteral("hfquilo.floatingNote"));
    store.setInteger(m_defaultTabWidth, QStringLiteral("hfquilo.defaultTab"));
    store.setInteger(int64_t(m_significantDigits), QStringLiteral("hfquilo.significantDigits"));
    store.setInteger(m_defaultUnits, QStringLiteral("hfquilo.defaultUnits"));
    store.setInteger(int64_t(m_favoriteLinkOpenMask), QStringLiteral("hfquilo.favoriteLinkOpenMask"));

    store.setBool(m_workbenchOpen, QStringLiteral("hfquilo.workbench"));
    store.setInteger(m_workbenchFunction, QStringLiteral("hfquilo.workbenchIndex"));
    WriteIf(store, !m_formatOpenStatus.isEmpty(), QStringLiteral("hfquilo.openStatus"), m_formatOpenStatus);

    store.setInteger(m_pdfImportOption, QStringLiteral("hfquilo.pdfImport"));
    store.setInteger(m_pdfScale, QStringLiteral("hfquilo.pdfScale"));
    store.setInteger(m_pdfInterval, QStringLiteral("hfquilo.pdfInterval"));
}

void NBPrefController::saveTexts(BWPreferences &store) const
{
    // A shortcut is known by its place in the list, so unset ones are written too. With just the
    // third one set, two blank entries precede it. If none has text, the whole key is removed.
    QVariantList shortcuts;
    bool anyShortcut = false;
    for (const QString &shortcut : m_shortcuts) {
        shortcuts.append(shortcut.isNull() ? QString(QLatin1String("")) : shortcut);
        anyShortcut = anyShortcut || !shortcut.isEmpty();
    }
    WriteIf(store, anyShortcut, QStringLiteral("hfquilo.shortcuts"), shortcuts);

    // The second test of m_defaultTemplate is needed: arguments are evaluated before WriteIf looks
    // at its condition, so an unguarded m_defaultTemplate->xml() would read an empty optional.
    WriteIf(store, m_defaultTemplate.has_value(), QStringLiteral("hfquilo.defaultTemplate3"),
            m_defaultTemplate ? m_defaultTemplate->xml() : QString());
    WriteIf(store, !m_templateOpenFlags.isEmpty(), QStringLiteral("hfquilo.templateFlags"), m_templateOpenFlags);

    // Works like the shortcuts: the place in the list matters, so unset sizes keep their entry.
    // QSizeF::isNull needs both sides to be zero, so 200 by 0 counts as set.
    QVariantList sizes;
    bool anySize = false;
    for (const QSizeF &size : m_defaultNoteSizes) {
        sizes.append(SizeText(size));
        anySize = anySize || !size.isNull();
    }
    WriteIf(store, anySize, QStringLiteral("hfquilo.defaultSizes"), sizes);

    store.setObject(QString(QChar(m_bookmarkCharacter)), QStringLiteral("hfquilo.bookmark"));
    QVariantList borders;
    for (const NBNoteBorderStyle &style : m_noteBorderStyles)
        borders.append(style.xml);
    WriteIf(store, !borders.isEmpty(), QStringLiteral("hfquilo.noteBorders"), borders);

    // A fixed number, not the version the controller loaded: after a save the store says 4,
    // whatever it said before.
    store.setInteger(4, QStringLiteral("hfquilo.lastRunVersion"));
    store.setObject(PointText(m_prefPanelPosition), QStringLiteral("hfquilo.prefPosition"));
}
