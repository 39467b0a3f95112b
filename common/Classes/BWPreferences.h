#pragma once

#include "BWFileLocator.h"
#include "bwKolor.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class QFont;

// The process-wide store of typed settings, kept in one property-list file:
// "<bundle identifier>.prefs.plist" in the user's preferences folder (a "/" of
// the identifier made "_"). The file is created owner-only (0600) and always
// rewritten whole in one step, so that it holds the old or the new dictionary
// also after a crash; a rewrite keeps its permissions.
//
// Reading and writing are separate. At start the file is read into the
// reading dictionary; owners take their values out with the typed getters,
// each with a fixed default for a missing value (a value of the wrong kind
// asserts and gives the default too), and the application then closes reading.
// A file that cannot be read, or holds no dictionary, is renamed to the same name
// with ".damaged" (and a number when that is taken) and the log says so once.
// When no file could be read, the application's user defaults stand in for it
// once, and the keys written from them are removed there after the first write.
//
// Owners put their values in with the typed setters, into the one writing
// dictionary, and finishWriting writes that whole dictionary as the file. The
// dictionary holds every value set since the store opened and is never emptied,
// so an owner that writes its own values between times leaves the others' in
// the file; a key that no owner set since the start is not written.
//
// Main thread only.
class BWPreferences
{
public:
    // The one store, opened on first use and never freed.
    static BWPreferences &sharedInstance();

    // Opens a store on the file of the current bundle identifier and user
    // folders: the application has the shared one; tests make their own.
    BWPreferences();
    BWPreferences(const BWPreferences &) = delete;
    BWPreferences &operator=(const BWPreferences &) = delete;

    // The raw value; invalid when missing.
    QVariant objectForKey(const QString &key) const;
    // Numbers ("Not a number" for another kind).
    bool boolForKey(const QString &key) const;               // missing: false
    bool defaultYesBoolForKey(const QString &key) const;     // missing: true
    int64_t integerForKey(const QString &key) const;         // missing: 0
    int64_t integerForKeyIfPresent(const QString &key) const;  // missing: kPreferenceNotFound
    float floatForKey(const QString &key) const;             // missing: 0
    // Text and collections; null or none when missing ("Not a string", "Not an
    // array", "Not a dictionary" for another kind).
    QString stringForKey(const QString &key) const;
    std::optional<QVariantList> arrayForKey(const QString &key) const;
    std::optional<QVariantMap> dictForKey(const QString &key) const;
    // As above, but empty when missing.
    QVariantList mutableArrayForKey(const QString &key) const;
    QVariantMap mutableDictForKey(const QString &key) const;
    // A colour from its stored text; the default when missing ("Not a string").
    Kolor kolorForKey(const QString &key, Kolor defaultKolor = kNoKolor) const;
    // A locator from its stored text archive; none when missing or unreadable.
    std::optional<BWFileLocator> locatorForKey(const QString &key) const;
    // A font from its stored description, at its own size; none when missing
    // or unreadable. In the graphics library (bramwick_graphics).
    std::optional<QFont> fontForKey(const QString &key) const;

    void setBool(bool value, const QString &key);
    void setInteger(int64_t value, const QString &key);
    void setFloat(float value, const QString &key);  // kept as a 32-bit float
    void setKolor(Kolor kolor, const QString &key);    // its text form
    void setLocator(const BWFileLocator &locator, const QString &key);  // its text archive
    // Any property-list value (bwPropertyList.h); an invalid value is ignored,
    // one of another kind asserts "Not a property list value" and is ignored.
    void setObject(const QVariant &object, const QString &key);
    // Every value of the dictionary under its key, as setObject puts each.
    void setObjects(const QVariantMap &objects);
    // The font's description; none stores nothing. In the graphics library.
    void setFont(const std::optional<QFont> &font, const QString &key);
    // Takes the key out of the writing dictionary: the next file lacks it.
    void removeObjectForKey(const QString &key);
    // What finishWriting would write now.
    const QVariantMap &writingDict() const { return m_saveDict; }

    // Reads from the given dictionary from now on (settings of another source).
    void useDictionary(const QVariantMap &dictionary);
    // Closes reading: the getters answer their defaults from now on.
    void finishReading();
    // Writes the writing dictionary as the file; asserts "Writing never
    // started" when nothing was set.
    void finishWriting();
    // Writes what was read, unchanged but for values set since, as the file (a
    // migration); nothing when reading is closed.
    void writeReadingDict();

    const std::optional<QVariantMap> &openDict() const { return m_openDict; }
    void setOpenDict(const std::optional<QVariantMap> &dictionary) { m_openDict = dictionary; }
    // The preferences file; empty when there is none.
    const QString &filePath() const { return m_filePath; }

private:
    QVariant valueForKey(const QString &key) const;
    bool hasNumber(const QString &key) const;
    std::optional<QVariant> valueOfType(const QString &key, int typeId, const char *complaint) const;
    std::optional<QVariantMap> readFile();
    void writeDictionary(const QVariantMap &dictionary);

    std::optional<QVariantMap> m_openDict;  // none once reading is closed
    QVariantMap m_saveDict;
    QString m_filePath;
    bool m_didReadPrefs = false;   // the file was read, or its folder made since
    bool m_didImportPrefs = false;  // read from the user defaults, not yet removed there
};

// What integerForKeyIfPresent answers for a missing key.
inline constexpr int64_t kPreferenceNotFound = INT64_MAX;
