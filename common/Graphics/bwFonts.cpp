/*
 * Finds installed fonts by name and builds QFont objects from them. Fontconfig's list is read once
 * into a shared catalogue keyed by case-folded names, which is only read afterwards. Exact lookups
 * go straight to it; MapFontName also tries families with a similar name and ends at the user's
 * font. That font comes from the application delegate, asked anew each time, or from a face
 * settled on once. A shared 72 dpi image serves as the device for measuring text.
 */
#include "bwFonts.h"

#include "BWKernel.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace {

// One installed face.
struct Face
{
    QString name;  // the PostScript name, else the full name
    QString family;
    QString style;
    int weight = 400;  // OpenType weight, as QFont takes it
    bool italic = false;
};

// The standard PostScript names and the URW faces that share their metrics;
// documents from other systems name fonts this way.
struct StandardName
{
    const char *name;
    const char *installed;  // a PostScript name of the URW base 35 set
};
// An entry takes effect only when its URW face is installed; it then replaces whatever face the
// name gave before.
constexpr StandardName kStandardNames[] = {
    {"AvantGarde-Book", "URWGothic-Book"},
    {"AvantGarde-BookOblique", "URWGothic-BookOblique"},
    {"AvantGarde-Demi", "URWGothic-Demi"},
    {"AvantGarde-DemiOblique", "URWGothic-DemiOblique"},
    {"Bookman-Demi", "URWBookman-Demi"},
    {"Bookman-DemiItalic", "URWBookman-DemiItalic"},
    {"Bookman-Light", "URWBookman-Light"},
    {"Bookman-LightItalic", "URWBookman-LightItalic"},
    {"Courier", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "NimbusMonoPS-Bold"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"Courier-Oblique", "NimbusMonoPS-Italic"},
    {"Helvetica", "NimbusSans-Regular"},
    {"Helvetica-Bold", "NimbusSans-Bold"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Helvetica-Oblique", "NimbusSans-Italic"},
    {"Helvetica-Narrow", "NimbusSansNarrow-Regular"},
    {"Helvetica-Narrow-Bold", "NimbusSansNarrow-Bold"},
    {"Helvetica-Narrow-BoldOblique", "NimbusSansNarrow-BoldOblique"},
    {"Helvetica-Narrow-Oblique", "NimbusSansNarrow-Oblique"},
    {"NewCenturySchlbk-Bold", "C059-Bold"},
    {"NewCenturySchlbk-BoldItalic", "C059-BdIta"},
    {"NewCenturySchlbk-Italic", "C059-Italic"},
    {"NewCenturySchlbk-Roman", "C059-Roman"},
    {"Palatino-Bold", "P052-Bold"},
    {"Palatino-BoldItalic", "P052-BoldItalic"},
    {"Palatino-Italic", "P052-Italic"},
    {"Palatino-Roman", "P052-Roman"},
    {"Symbol", "StandardSymbolsPS"},
    {"Times-Bold", "NimbusRoman-Bold"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"Times-Italic", "NimbusRoman-Italic"},
    {"Times-Roman", "NimbusRoman-Regular"},
    {"ZapfChancery-MediumItalic", "Z003-MediumItalic"},
    {"ZapfDingbats", "D050000L"},
    // Family names of the same faces.
    {"Times", "NimbusRoman-Regular"},
    {"Palatino", "P052-Roman"},
    {"Bookman", "URWBookman-Light"},
    {"Avant Garde", "URWGothic-Book"},
    {"New Century Schoolbook", "C059-Roman"},
    {"Zapf Chancery", "Z003-MediumItalic"},
    {"Zapf Dingbats", "D050000L"},
    {"Helvetica Narrow", "NimbusSansNarrow-Regular"},
};

// Every installed name, case folded, with the face it gives: face and
// PostScript names give their face, a family name the family's regular face.
// The families, sorted ignoring case, list their faces' names regular first.
struct Family
{
    QString name;
    QStringList members;
};

struct Catalogue
{
    // Keys are PostScript names, full names, family plus style, family names and the standard
    // names, so every lookup must case-fold its name first.
    QHash<QString, Face> faces;
    QHash<QString, QString> families;  // case-folded name -> family
    std::vector<Family> familyList;
};

// Gives an empty string when the pattern has no value at this index, which ends the callers' loops
// over names. The text is copied, so it outlives the pattern.
QString FcText(FcPattern *pattern, const char *object, int index)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

// The regular face of a family is the one of lowest weight distance from
// regular, upright before slanted.
int RegularDistance(FcPattern *pattern)
{
    // Both defaults stand when the pattern gives no such number, so a face without them counts as
    // regular and upright.
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    // The factor 4 makes any step in weight count more than the slant: a regular italic is at 1,
    // while an upright bold (200 against 80) is at 480.
    return std::abs(weight - FC_WEIGHT_REGULAR) * 4 + (slant == FC_SLANT_ROMAN ? 0 : 1);
}

Catalogue ReadCatalogue()
{
    Catalogue catalogue;
    FcConfig *config = FcInitLoadConfigAndFonts();
    // The empty catalogue is kept for the whole run, so every lookup then fails and names map to
    // the user's font.
    if (!config)
        return catalogue;
    FcPattern *pattern = FcPatternCreate();
    // The listed fonts carry only the properties named here; one that is read below must be in
    // this set. The empty pattern matches every font.
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_POSTSCRIPT_NAME,
                                            FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet *fonts = FcFontList(config, pattern, objects);
    QHash<QString, int> regularDistance;
    QHash<QString, std::vector<std::pair<int, QString>>> members;  // family -> (distance, name)
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern *font = fonts->fonts[i];
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        QString name = FcText(font, FC_POSTSCRIPT_NAME, 0);
        if (name.isEmpty())
            name = FcText(font, FC_FULLNAME, 0);
        // Fontconfig has its own weight scale: its 80 for regular becomes 400 and its 200 for bold
        // becomes 700.
        const Face face{name, FcText(font, FC_FAMILY, 0), FcText(font, FC_STYLE, 0), FcWeightToOpenType(weight),
                        slant != FC_SLANT_ROMAN};
        if (face.family.isEmpty() || face.family.startsWith(QLatin1Char('.')))
            continue;
        // The first face to claim a name keeps it; later faces with the same name do not replace
        // it here.
        const auto addFace = [&catalogue, &face](const QString &name) {
            if (!name.isEmpty() && !catalogue.faces.contains(name.toCaseFolded()))
                catalogue.faces.insert(name.toCaseFolded(), face);
        };
        addFace(FcText(font, FC_POSTSCRIPT_NAME, 0));
        // A font can have several full names, for example one per language.
        for (int n = 0; !FcText(font, FC_FULLNAME, n).isEmpty(); ++n)
            addFace(FcText(font, FC_FULLNAME, n));
        addFace(face.family + QLatin1Char(' ') + face.style);
        const int distance = RegularDistance(font);
        // A face without a name cannot be listed as a member, but can still be found by its family
        // and style.
        if (!name.isEmpty())
            members[face.family].emplace_back(distance, name);
        // Every family name of the font, translations included, leads to the first one.
        for (int n = 0; !FcText(font, FC_FAMILY, n).isEmpty(); ++n) {
            const QString key = FcText(font, FC_FAMILY, n).toCaseFolded();
            catalogue.families.insert(key, face.family);
            // The test looks at regularDistance, not at faces, because a face name may already
            // hold the key and must give way to the family's regular face. A bold read first at
            // 480 is replaced by the regular at 0; at equal distance the first one stays.
            if (!regularDistance.contains(key) || distance < regularDistance.value(key)) {
                regularDistance.insert(key, distance);
                catalogue.faces.insert(key, face);
            }
        }
    }
    // This must follow the scan, since it looks up the URW faces the scan entered.
    for (const StandardName &standard : kStandardNames) {
        const QString installed = QString::fromLatin1(standard.installed).toCaseFolded();
        if (catalogue.faces.contains(installed)) {
            const Face face = catalogue.faces.value(installed);
            catalogue.faces.insert(QString::fromLatin1(standard.name).toCaseFolded(), face);
            catalogue.families.insert(QString::fromLatin1(standard.name).toCaseFolded(), face.family);
        }
    }
    for (auto family = members.begin(); family != members.end(); ++family) {
        // Pairs sort by distance and then by name, so the member nearest to regular comes first.
        std::sort(family->begin(), family->end());
        Family entry{family.key(), {}};
        for (const auto &[distance, name] : *family) {
            // The same face can be installed more than once; its first place in the order counts.
            if (!entry.members.contains(name))
                entry.members.push_back(name);
        }
        catalogue.familyList.push_back(std::move(entry));
    }
    // The hash gives families in no fixed order. Sorting makes the first match in
    // _MapFontNameFromFamily the same in every run.
    std::sort(catalogue.familyList.begin(), catalogue.familyList.end(), [](const Family &a, const Family &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return catalogue;
}

// Threads that arrive during the first read wait for it. The catalogue does not change afterwards,
// so references and iterators into it stay valid; fonts installed later are not seen.
const Catalogue &SharedCatalogue()
{
    static std::once_flag once;
    static Catalogue catalogue;
    std::call_once(once, [] { catalogue = ReadCatalogue(); });
    return catalogue;
}

QFont FontOfFace(const Face &face, double size)
{
    QFont font(face.family);
    // QFont takes weights from 1 to 1000 only.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(face.weight, 1, 1000)));
    font.setItalic(face.italic);
    font.setStyleName(face.style);
    // QFont refuses a point size of 0 or less, so such a size becomes 12.
    font.setPointSizeF(size > 0 ? size : 12.0);
    // Unhinted outlines keep fractional advances, so widths do not depend on the size's pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The family and style of the system's general font.
Face SystemFace()
{
    // Qt's font database needs a QGuiApplication; without one a fixed face is named instead.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {QStringLiteral("DejaVuSans"), QStringLiteral("DejaVu Sans"), QString(), 400, false};
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The family the system's font resolves to ("Sans Serif" is an alias).
    const QString family = QFontInfo(system).family();
    const Catalogue &catalogue = SharedCatalogue();
    const auto installed = catalogue.faces.constFind(family.toCaseFolded());
    // The family's regular face supplies the name; a family missing from the catalogue stands in
    // for its own face name.
    const QString name = installed != catalogue.faces.cend() ? installed->name : family;
    return {name, family, system.styleName(), system.weight(), system.italic()};
}

// The user font's face before the application's choice: "HelveticaNeue" when
// installed, else the system's general font; settled on once.
const Face &SettledUserFace()
{
    static std::once_flag once;
    static Face settled;
    std::call_once(once, [] {
        const Catalogue &catalogue = SharedCatalogue();
        // The key is written in lower case because the catalogue's keys are case-folded. The
        // nested call_once in SharedCatalogue uses a flag of its own, so the two do not block each
        // other.
        const auto neue = catalogue.faces.constFind(QStringLiteral("helveticaneue"));
        settled = neue != catalogue.faces.cend() ? *neue : SystemFace();
    });
    return settled;
}

// The application delegate's default font when installed, else the settled one.
Face UserFace()
{
    // The delegate is asked at each call, so a new choice takes effect at once; a name that is not
    // installed falls through to the settled face.
    if (const BWAppDelegate *delegate = BWKernel::appDelegate()) {
        if (const std::optional<QString> name = delegate->defaultFontName()) {
            const Catalogue &catalogue = SharedCatalogue();
            if (const auto face = catalogue.faces.constFind(name->toCaseFolded()); face != catalogue.faces.cend())
                return *face;
        }
    }
    return SettledUserFace();
}

} // namespace

bool FontExists(const QString &name)
{
    return !name.isEmpty() && SharedCatalogue().faces.contains(name.toCaseFolded());
}

// Unlike MapFontName this never substitutes: an empty or unknown name gives nothing.
std::optional<QFont> InstalledFont(const QString &name, double size)
{
    const Catalogue &catalogue = SharedCatalogue();
    const auto found = catalogue.faces.constFind(name.toCaseFolded());
    if (name.isEmpty() || found == catalogue.faces.cend())
        return std::nullopt;
    return FontOfFace(*found, size);
}

QString InstalledFamily(const QString &name)
{
    const Catalogue &catalogue = SharedCatalogue();
    // Family and standard names are tried first; a PostScript or full name then gives its face's
    // family, and an unknown name an empty string.
    if (const auto family = catalogue.families.constFind(name.toCaseFolded());
        family != catalogue.families.cend())
        return *family;
    const auto face = catalogue.faces.constFind(name.toCaseFolded());
    return face == catalogue.faces.cend() ? QString() : face->family;
}

QFont UserFont(double size)
{
    return FontOfFace(UserFace(), size);
}

// Leaves out the delegate's choice, which UserFont follows.
QFont DefaultUserFontOfSize(double size)
{
    return FontOfFace(SettledUserFace(), size);
}

// Splits a font name into lower-case words at other characters than letters and digits and at
// capitals: "HelveticaNeue-Bold" gives helvetica, neue, bold. A capital after a digit starts no
// word, so "Univers55Bold" stays whole.
QStringList _FontNameComponents(const QString &name)
{
    QStringList words;
    QString word;
    const auto endWord = [&words, &word] {
        if (!word.isEmpty())
            words.push_back(word.toLower());
        word.clear();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!c.isLetterOrNumber()) {
            endWord();
            continue;
        }
        if (c.isUpper() && i > 0) {
            const QChar before = name[i - 1];
            const bool afterLower = before.isLower();
            // The last capital of a run belongs to the word after it: "ITCGaramond" gives itc and
            // garamond.
            const bool endsCapitals = before.isUpper() && i + 1 < name.size() && name[i + 1].isLower();
            if (afterLower || endsCapitals)
                endWord();
        }
        word.push_back(c);
    }
    endWord();
    return words;
}

// Scores how well a candidate fits: 5 for each of its words found anywhere in the wanted name, 1
// when the wanted word at the same place merely begins with it, less the difference in word count.
// Wanted helvetica, neue, bold against helvetica, neue gives 5 + 5 - 1 = 9.
int _MatchFontNameComponents(const QStringList &wanted, const QStringList &candidate)
{
    int score = -std::abs(int(wanted.size()) - int(candidate.size()));
    for (qsizetype k = 0; k < candidate.size(); ++k) {
        const QString &word = candidate[k];
        if (wanted.contains(word))
            score += 5;
        else if (k < wanted.size() && wanted[k].startsWith(word))
            score += 1;
    }
    return score;
}

// Drops everything from the first hyphen and puts a space where a capital follows a small letter:
// "HelveticaNeue-Bold" gives "Helvetica Neue" with split set, "Garamond-Bold" gives "Garamond"
// without it.
QString ReducedFontName(const QString &name, bool *split)
{
    QString reduced = name.section(QLatin1Char('-'), 0, 0);
    bool inserted = false;
    for (qsizetype i = 1; i < reduced.size(); ++i) {
        if (reduced[i].isUpper() && reduced[i - 1].isLower()) {
            reduced.insert(i, QLatin1Char(' '));
            inserted = true;
            // The capital has moved one place on; the scan goes on behind it.
            ++i;
        }
    }
    if (split)
        *split = inserted;
    return reduced;
}

QString _MapFontNameFromFamily(const QString &name)
{
    bool split = false;
    const QString reduced = ReducedFontName(name, &split);
    const Catalogue &catalogue = SharedCatalogue();
    // The spaced name is returned as it stands, so the result can be a family name rather than a
    // face's.
    if (split && FontExists(reduced))
        return reduced;
    const bool changed = reduced != name;
    for (const Family &family : catalogue.familyList) {
        // The first family whose name contains the whole or the reduced name is taken. An empty
        // string is contained in every name, hence the check for names such as "-Bold" that reduce
        // to nothing; the caller keeps out an empty name.
        if (!family.name.contains(name, Qt::CaseInsensitive)
            && !(changed && !reduced.isEmpty() && family.name.contains(reduced, Qt::CaseInsensitive)))
            continue;
        if (family.members.isEmpty())
            return {};
        for (const QString &member : family.members) {
            if (member.compare(name, Qt::CaseInsensitive) == 0)
                return member;
        }
        // No member has the wanted name, so the one nearest to regular stands for the family.
        return family.members.front();
    }
    return {};
}

// Maps a requested name to an installed face: the catalogue's own entry first, then a similar
// family, then the user's font. Only the last counts as substituted; substituted may be null.
QString MapFontName(const QString &name, bool *substituted)
{
    if (substituted)
        *substituted = false;
    QString mapped;
    if (FontExists(name)) {
        const Face &face = *SharedCatalogue().faces.constFind(name.toCaseFolded());
        // A PostScript name matches in any case, a family name only in its exact spelling.
        if (face.name.compare(name, Qt::CaseInsensitive) == 0 || name == face.family) {
            mapped = face.name;
        } else {
            // The name is another face's alias: a family that holds the name may fit it better.
            const QStringList wanted = _FontNameComponents(name);
            const QString candidate = _MapFontNameFromFamily(name);
            // The candidate must score higher; a tie keeps the alias's face. For "Helvetica",
            // NimbusSans-Regular scores -2 and an installed HelveticaNeue 5 - 1 = 4, so the latter
            // wins.
            mapped = !candidate.isEmpty()
                             && _MatchFontNameComponents(wanted, _FontNameComponents(candidate))
                                    > _MatchFontNameComponents(wanted, _FontNameComponents(face.name))
                         ? candidate
                         : face.name;
        }
    } else if (!name.isEmpty()) {
        mapped = _MapFontNameFromFamily(name);
    }
    if (mapped.isEmpty()) {
        mapped = UserFace().name;
        if (substituted)
            *substituted = true;
    }
    return mapped;
}

// At 72 dpi a point is one pixel, so font metrics come out in points whatever the screen. The
// image is shared and stays alive to the end of the program; callers must not delete it.
QPaintDevice *TypesettingDevice()
{
    static QImage *device = [] {
        auto *image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        // The exact value is about 2834.65, but the image holds whole dots per metre.
        constexpr int kDotsPerMeterAt72Dpi = 2835;  // 72 / 0.0254, as the image keeps it
        image->setDotsPerMeterX(kDotsPerMeterAt72Dpi);
        image->setDotsPerMeterY(kDotsPerMeterAt72Dpi);
        return image;
    }();
    return device;
}
