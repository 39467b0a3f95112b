/*
 * Builds one "notebook" XML element from a property map and puts its record at the front of the
 * context's directory. ConvertToc settles the notebook GUID first, then walks the map and hands
 * the accepted keys to WriteTocValue, which chooses the XML shape from the kind listed in
 * kTocKeys. The finished XML goes to WriteNotebookXmlFromToc, which stores it and then moves its
 * directory entry. Both share the ConversionContext, whose directory must already exist and hold a
 * first entry.
 */
#include "Controllers/Q3ConversionContext.h"

#include "BWArray.h"
#include "BWXmlEncoder.h"
#include "Core/Q3DB.h"
#include "Core/xmlFileKeys.h"
#include "bwLog.h"

// The old table of contents (a property list) becomes the notebook record.

namespace {

// How a value is read from its QVariant and which XML it becomes; WriteTocValue has a case for
// each.
enum class TocValue { kText, kTextIfString, kMaster, kInteger, kLongInteger, kExpanded, kSections, kSpelling,
                      kTemplateMap };

struct TocKey {
    const char *name;
    TocValue value;
};

// A key must be listed here and also in NotebookKeyTable, or ConvertToc leaves it out without
// logging it.
constexpr TocKey kTocKeys[] = {
    {"frame", TocValue::kText},          {"lastPath", TocValue::kText},
    {"lastPage", TocValue::kText},       {"modifiedBy", TocValue::kText},
    {"name", TocValue::kText},           {"masterAlias", TocValue::kTextIfString},
    {"master", TocValue::kMaster},       {"hide", TocValue::kInteger},
    {"locked", TocValue::kInteger},      {"navWidth", TocValue::kInteger},
    {"simpleSync", TocValue::kInteger},  {"nopreview", TocValue::kInteger},
    {"workbench", TocValue::kInteger},   {"lastBackup", TocValue::kLongInteger},
    {"lastSectionSave", TocValue::kLongInteger}, {"lastSave", TocValue::kLongInteger},
    {"lastSync", TocValue::kLongInteger}, {"expanded", TocValue::kExpanded},
    {"sections", TocValue::kSections},   {"spelling", TocValue::kSpelling},
    {"templateMap", TocValue::kTemplateMap},
};

// The match is exact, including case. The result points into the static table, so nobody frees it,
// and it is null for a key not listed.
const TocKey *FindTocKey(const QString &name)
{
    for (const TocKey &key : kTocKeys)
        if (name == QLatin1String(key.name))
            return &key;
    return nullptr;
}

// A value that is not a list gives an empty one, so the outer tag is still written, with no
// entries in it.
void WriteList(BWXmlEncoder &encoder, const QString &tag, const QString &entryTag, const QVariant &value)
{
    encoder.openTag(tag);
    for (const QVariant &entry : value.toList())
        encoder.addTag(entryTag, entry.toString());
    encoder.closeTag(tag);
}

void WriteTocValue(ConversionContext &context, BWXmlEncoder &encoder, const QString &name, TocValue kind,
                   const QVariant &value)
{
    switch (kind) {
    case TocValue::kText:
        encoder.addTag(name, value.toString());
        break;
    case TocValue::kTextIfString:
        // Other types are left out altogether, where toString would write converted or empty text.
        if (value.typeId() == QMetaType::QString)
            encoder.addTag(name, value.toString());
        break;
    case TocValue::kMaster:
        encoder.addTag(name, value.toString());
        // The key's presence alone sets this, even when its text is empty.
        context.master = true;
        break;
    case TocValue::kInteger:
        // toInt gives 32 bits, and 0 for text that is no number; a key whose values can pass
        // 2,147,483,647 belongs under kLongInteger.
        encoder.addTag(name, int64_t(value.toInt()));
        break;
    case TocValue::kLongInteger:
        encoder.addTagWithLongNumber(name, value.toLongLong());
        break;
    case TocValue::kExpanded: {
        encoder.openTag(name);
        const QVariantMap expanded = value.toMap();
        for (auto entry = expanded.cbegin(); entry != expanded.cend(); ++entry) {
            // The attribute is given before the tag that carries it, so this order matters. An
            // entry "A" with value 1 becomes an "expand" element with id "A" and content 1.
            // QVariantMap iterates in key order, which keeps the output stable.
            encoder.addAttribute(QStringLiteral("id"), entry.key());
            encoder.addTag(QStringLiteral("expand"), int64_t(entry.value().toInt()));
        }
        encoder.closeTag(name);
        break;
    }
    case TocValue::kSections:
        WriteList(encoder, name, QStringLiteral("section"), value);
        break;
    case TocValue::kSpelling:
        WriteList(encoder, name, QStringLiteral("word"), value);
        break;
    case TocValue::kTemplateMap: {
        encoder.openTag(name);
        const QVariantMap map = value.toMap();
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
            encoder.addAttribute(QStringLiteral("id"), entry.key());
            encoder.addTag(QStringLiteral("template"), entry.value().toString());
        }
        encoder.closeTag(name);
        break;
    }
    }
}

// Returns false so that callers can return its result directly. A failure message set earlier is
// kept, so the first cause is the one reported.
bool FailIdentity(ConversionContext &context, const char *log)
{
    LogString(QString::fromLatin1(log));
    if (context.failure.message.isEmpty())
        context.failure = {QStringLiteral("The notebook identity could not be determined."), true};
    return false;
}

} // namespace

bool ConvertToc(ConversionContext &context, const QVariantMap &toc)
{
    const QString guid = toc.value(QStringLiteral("id")).toString();
    if (guid.isEmpty())
        return FailIdentity(context, "_ConvertToc: No GUID in TOC");
    // An empty GUID in the context means none is known yet, and the one found here is then
    // adopted.
    if (!context.notebookGuid.isEmpty() && context.notebookGuid != guid)
        return FailIdentity(context, "_ConvertToc: GUIDs don't match");
    context.notebookGuid = guid;

    const BWXmlKeyTable &known = NotebookKeyTable();
    BWXmlEncoder encoder;
    encoder.addAttribute(QStringLiteral("version"), int64_t{5});
    encoder.addAttribute(QStringLiteral("id"), guid);
    encoder.openTag(QStringLiteral("notebook"));
    for (auto entry = toc.cbegin(); entry != toc.cend(); ++entry) {
        const TocKey *key = FindTocKey(entry.key());
        if (key && known.contains(entry.key()))
            WriteTocValue(context, encoder, entry.key(), key->value, entry.value());
    }
    // Read back, the mark makes the notebook save itself whole.
    encoder.addTag(QStringLiteral("v1v2"), int64_t{1});
    encoder.closeTag(QStringLiteral("notebook"));
    return WriteNotebookXmlFromToc(context, encoder.xml(), guid);
}

// The record just written is the directory's last entry. It is copied over entry 0 and its old
// place is then removed: first, A, B, notebook becomes notebook, A, B. Entry 0 is overwritten, not
// shifted, so it must be one that can be given up.
bool WriteNotebookXmlFromToc(ConversionContext &context, const QString &xml, const QString &guid)
{
    if (!WriteStringElement(context, xml, kQ3TypeNotebook, kQ3FormatXml, guid))
        return false;
    // The notebook record is written after the sections it lists, but
    // readers find it first.
    BWArray &directory = *context.directory;
    directory.replaceEntryAtIndex(0, directory.lastEntry());
    directory.deleteEntryAtIndex(directory.count() - 1);
    return true;
}
