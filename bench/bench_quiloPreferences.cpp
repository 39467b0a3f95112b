// Loading and saving the full preferences store (every key of the
// preferences controller, written from a run that changed the conditional
// ones too) beside its peer, QSettings reading and writing the same keys and
// values in its INI file; loading beside QSettings both answering from the
// files it keeps and parsing the file again.

#include "BWPreferences.h"
#include "Controllers/NBPrefController.h"
#include "bwBundleIdentifier.h"
#include "bwLog.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace QuiloPreferencesBench {

namespace {

void Fail(const char *what)
{
    LogString("bench_quilo_ui: %s", what);
    std::abort();
}

// A preferences folder of its own holding the full store, and the same keys
// and values as an INI file.
struct Folder {
    QTemporaryDir folder;
    QString iniPath;
    QVariantMap values;

    Folder()
    {
        if (!folder.isValid())
            Fail("no temporary folder");
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
        SetBundleIdentifier(QStringLiteral("com.harrowfen.quilo"));
        BWPreferences store;
        NBPrefController controller(store);
        for (int i = 0; i < kHighlightCount; ++i)
            controller.highlightDicts()[size_t(i)].name = QStringLiteral("Highlight %1").arg(i);
        for (int type = 0; type < kNoteTypeSlots; ++type)
            controller.setDefaultSize(QSizeF(100 + type, 60), type);
        controller.setSearchString(QStringLiteral("needle"));
        controller.setDefaultTemplate(NBTemplate(QStringLiteral("Lined")));
        controller.favoriteLinks()[0].append(QVariantMap{{QStringLiteral("name"), QStringLiteral("Plans")}});
        if (!controller.writeIfChanged())
            Fail("nothing written");
        values = store.writingDict();

        iniPath = folder.filePath(QStringLiteral("peer.ini"));
        QSettings settings(iniPath, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
    }
};

Folder &TheFolder()
{
    static Folder folder;
    return folder;
}

void BM_LoadPreferences(benchmark::State &state)
{
    TheFolder();
    for (auto _ : state) {
        BWPreferences store;
        NBPrefController controller(store);
        benchmark::DoNotOptimize(controller.zoomValue());
    }
}
BENCHMARK(BM_LoadPreferences)->Unit(benchmark::kMicrosecond);

void LoadQSettings(const Folder &folder)
{
    QSettings settings(folder.iniPath, QSettings::IniFormat);
    QVariantMap read;
    for (const QString &key : settings.allKeys())
        read.insert(key, settings.value(key));
    benchmark::DoNotOptimize(read.size());
}

// QSettings keeps the files it has parsed and parses one again only when its
// time or size changed: here it mostly answers from what it kept.
void BM_LoadQSettings(benchmark::State &state)
{
    const Folder &folder = TheFolder();
    for (auto _ : state)
        LoadQSettings(folder);
}
BENCHMARK(BM_LoadQSettings)->Unit(benchmark::kMicrosecond);

// The file changed before each load, so that QSettings parses it, as a
// start of the program reads its preferences file.
void BM_LoadQSettingsChanged(benchmark::State &state)
{
    const Folder &folder = TheFolder();
    const QByteArray path = QFile::encodeName(folder.iniPath);
    time_t stamp = time(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        const struct timespec times[2] = {{--stamp, 0}, {stamp, 0}};
        if (utimensat(AT_FDCWD, path.constData(), times, 0) != 0)
            Fail("can't change the INI file's time");
        state.ResumeTiming();
        LoadQSettings(folder);
    }
}
BENCHMARK(BM_LoadQSettingsChanged)->Unit(benchmark::kMicrosecond);

void BM_SavePreferences(benchmark::State &state)
{
    TheFolder();
    BWPreferences store;
    NBPrefController controller(store);
    for (auto _ : state) {
        controller.savePreferences();
        store.finishWriting();
    }
}
BENCHMARK(BM_SavePreferences)->Unit(benchmark::kMicrosecond);

void BM_SaveQSettings(benchmark::State &state)
{
    const Folder &folder = TheFolder();
    for (auto _ : state) {
        QSettings settings(folder.iniPath, QSettings::IniFormat);
        for (auto it = folder.values.cbegin(); it != folder.values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
    }
}
BENCHMARK(BM_SaveQSettings)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace QuiloPreferencesBench
