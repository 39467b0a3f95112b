// Makes the help notebook at build time: reads the help text (help.txt, its
// markup told at its top) and writes a notebook file of its sections, pages
// and text notes through the model and the container writer, under the help
// notebook's fixed GUID.
//
// The same text makes the same bytes: the sections, pages and notes take
// GUIDs made from their names and places, every other GUID is made from its
// turn in the making, every time recorded is SOURCE_DATE_EPOCH when the
// build sets it, and the author recorded is the maker.
//
//     quilo_make_help <help text> <notebook file to write>

#include "BWKernel.h"
#include "BWPreferences.h"
#include "bwStrings.h"
#include "Controllers/NBNotebookManager.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct HelpPage {
    QString name;
    QStringList notes;  // each note's paragraphs, one per line
};

struct HelpSection {
    QString name;
    std::vector<HelpPage> pages;
};

void Complain(const QString &message)
{
    std::fprintf(stderr, "quilo_make_help: %s\n", qPrintable(message));
}

const QString kAuthor = QStringLiteral("Harrowfen");

// A GUID made from the name, the same at every making.
QString NamedGuid(const QString &name)
{
    static const QUuid space(QString::fromLatin1(kHelpNotebookGuid));
    return QUuid::createUuidV5(space, name).toString(QUuid::WithoutBraces).toUpper();
}

// The sections of the text; false, with a complaint, on text outside a page.
bool ParseHelpText(const QString &text, std::vector<HelpSection> &sections)
{
    bool paragraphOpen = false;
    int lineNumber = 0;
    for (const QString &raw : text.split(u'\n')) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.startsWith(u'#'))
            continue;
        if (line.startsWith(QLatin1String("== "))) {
            if (sections.empty()) {
                Complain(QStringLiteral("line %1: a page before any section").arg(lineNumber));
                return false;
            }
            sections.back().pages.push_back({line.mid(3).trimmed(), {QString()}});
            paragraphOpen = false;
        } else if (line.startsWith(QLatin1String("= "))) {
            sections.push_back({line.mid(2).trimmed(), {}});
        } else if (line == QLatin1String("--")) {
            if (sections.empty() || sections.back().pages.empty()) {
                Complain(QStringLiteral("line %1: a note outside a page").arg(lineNumber));
                return false;
            }
            sections.back().pages.back().notes.append(QString());
            paragraphOpen = false;
        } else if (line.isEmpty()) {
            paragraphOpen = false;
        } else {
            if (sections.empty() || sections.back().pages.empty()) {
                Complain(QStringLiteral("line %1: text outside a page").arg(lineNumber));
                return false;
            }
            QString &note = sections.back().pages.back().notes.back();
            if (paragraphOpen)
                note += u' ';
            else if (!note.isEmpty())
                note += u'\n';
            note += line;
            paragraphOpen = true;
        }
    }
    if (sections.empty())
        Complain(QStringLiteral("no section"));
    return !sections.empty();
}

// Room for the text at about 80 characters a line of 16 points.
double NoteHeight(const QString &text)
{
    qsizetype lines = 0;
    for (const QString &paragraph : text.split(u'\n'))
        lines += 1 + paragraph.size() / 80;
    return 16.0 * double(lines + 1);
}

bool FillNotebook(NBNotebook &notebook, const std::vector<HelpSection> &sections)
{
    for (size_t sectionIndex = 0; sectionIndex < sections.size(); ++sectionIndex) {
        const HelpSection &part = sections[sectionIndex];
        const QString sectionPlace = QStringLiteral("%1 %2").arg(sectionIndex).arg(part.name);
        const std::shared_ptr<NBSection> section = notebook.createSection(NamedGuid(sectionPlace), part.name);
        for (size_t pageIndex = 0; pageIndex < part.pages.size(); ++pageIndex) {
            const HelpPage &sheet = part.pages[pageIndex];
            const QString pagePlace = QStringLiteral("%1/%2 %3").arg(sectionPlace).arg(pageIndex).arg(sheet.name);
            const std::shared_ptr<NBPage> page = section->createPage(NamedGuid(pagePlace), sheet.name, true);
            page->setDefaultOptions();
            double top = 100;
            for (qsizetype noteIndex = 0; noteIndex < sheet.notes.size(); ++noteIndex) {
                const QString &text = sheet.notes[noteIndex];
                if (text.isEmpty())
                    continue;
                const std::optional<QString> lumx = NBTextNote::lumxFromString(text);
                const auto note = std::dynamic_pointer_cast<NBTextNote>(
                    page->createNote(NamedGuid(QStringLiteral("%1/%2").arg(pagePlace).arg(noteIndex)), kNoteTypeText));
                if (!lumx || !note)
                    return false;
                note->setLumx(*lumx);
                const double height = NoteHeight(text);
                note->setFrame(QRectF(45, top, 520, height));
                top += height + 24;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // The help notebook's records name the version that made them.
    g_appVersionString = QStringLiteral(QUILO_VERSION);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        Complain(QStringLiteral("usage: quilo_make_help <help text> <notebook file>"));
        return 2;
    }
    if (qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH")) {
        bool isNumber = false;
        const qulonglong epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toULongLong(&isNumber);
        if (!isNumber) {
            Complain(QStringLiteral("SOURCE_DATE_EPOCH is not a number of seconds"));
            return 2;
        }
        FixElementTime(uint64_t(epoch));
    }
    std::atomic<uint64_t> turn = 0;
    SetGuidSource([&turn] { return NamedGuid(QStringLiteral("turn %1").arg(turn++)); });
    SetCurrentUserFullName(kAuthor);
    QFile source(arguments[1]);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Complain(QStringLiteral("can't read %1: %2").arg(arguments[1], source.errorString()));
        return 1;
    }
    std::vector<HelpSection> sections;
    if (!ParseHelpText(QString::fromUtf8(source.readAll()), sections))
        return 1;

    // Preferences, log and notebook folder of a throw-away home: the build
    // leaves the user's own alone.
    QTemporaryDir home;
    if (!home.isValid()) {
        Complain(QStringLiteral("no temporary folder"));
        return 1;
    }
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, home.path().toLocal8Bit());
    BWPreferences preferences;
    NBNotebookManager manager(preferences);

    const QString made = home.filePath(QStringLiteral("Help.HFquilo3"));
    const std::shared_ptr<NBNotebook> notebook = manager.createNotebookFile(made, kNotebookTypeUser);
    if (!notebook) {
        Complain(QStringLiteral("can't make the notebook"));
        return 1;
    }
    const std::shared_ptr<NBElement> untitled = notebook->children().front();
    const QString madeGuid = notebook->guid();
    notebook->replaceGuid(madeGuid, QString::fromLatin1(kHelpNotebookGuid), notebook);
    if (!FillNotebook(*notebook, sections)) {
        Complain(QStringLiteral("can't make the text notes"));
        return 1;
    }
    notebook->deleteSectionCore(std::static_pointer_cast<NBSection>(untitled));
    for (const std::shared_ptr<NBElement> &section : notebook->children())
        section->setParent(notebook);
    const bool saved = notebook->saveTo(QString(), false);
    notebook->prepareToClose(false);
    if (!saved) {
        Complain(QStringLiteral("can't save the notebook"));
        return 1;
    }
    QFile::remove(arguments[2]);
    if (!QFile::copy(made, arguments[2])) {
        Complain(QStringLiteral("can't write %1").arg(arguments[2]));
        return 1;
    }
    return 0;
}
