// Saving a package of many small pictures (1,000 and 10,000 of 8 × 8 pixels)
// after one of them changed, beside copying the same package with `cp -a`, in
// the same run. The save writes the text parts, the changed picture and the
// folder that takes the package's place; the pictures that did not change are
// linked into it, never written again. The peer runs as a program; starting
// one costs about a millisecond.
#include "BWArray.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "host/engineState.h"
#include "edit/replaceRange.h"
#include "host/lumaret.h"
#include "knots/picture.h"
#include "panes/display.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxWriter.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace LumaretPackagesBench {

namespace {

QByteArray PngOfColour(uint32_t colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour | 0xFF000000u);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return data;
}

LumaretImage *ImageOfColour(uint32_t colour)
{
    const QByteArray png = PngOfColour(colour);
    return new LumaretImage(QImage::fromData(png, "png"), png, QStringLiteral("png"));
}

const QString &Scratch()
{
    static QTemporaryDir folder;
    static const QString path = folder.path();
    return path;
}

qsizetype PictureFileCount(const QString &package)
{
    return QDir(package + QStringLiteral("/Images")).entryList(QDir::Files).size();
}

// The package of a note of that many pictures, saved once for the run, and
// the note that saved it (its pictures' files now known to it).
struct SavedNote
{
    LumaretDocPtr document;
    QString package;
};

SavedNote &NoteWithPictures(int count)
{
    static std::map<int, SavedNote> notes;
    auto found = notes.find(count);
    if (found != notes.end())
        return found->second;
    if (!g_documentKeyDecoder)
        CreateLumaretXmlDecoder();
    // Pictures go in at the selection, which each one moves past.
    static const bool started = FinitLumaret();
    if (!started)
        qFatal("The engine did not start");
    constexpr int32_t kBody = 14;  // the first cp after a new document's chapter knot
    SavedNote note{NewLumaretDoc(kDocClip), Scratch() + QStringLiteral("/note%1.HFscrivo").arg(count)};
    ReplaceRangeSimple({note.document.get(), kBody, kBody}, nullptr, u"\n", 1);
    SelectState &selection = CurrentPane(note.document.get())->selectState;
    selection.firstCp = selection.limitCp = kBody;
    for (int i = 0; i < count; ++i)
        InsertPicture(note.document.get(), CurrentPane(note.document.get()), ImageOfColour(uint32_t(i)),
                      QStringLiteral("picture%1").arg(i), 0);
    QString error;
    if (!SaveToNativeFile(note.document.get(), note.package, &error))
        qFatal("The first save failed: %s", qPrintable(error));
    return notes.emplace(count, std::move(note)).first->second;
}

void BM_PackageSaveAfterOneChange_Ours(benchmark::State &state)
{
    SavedNote &note = NoteWithPictures(int(state.range(0)));
    uint32_t colour = 0x800000;
    for (auto _ : state) {
        state.PauseTiming();
        auto *entry = static_cast<PictureEntry *>(note.document->pictureInfos->entryAtIndex(0));
        ReleaseObject(entry->image);
        entry->image = ImageOfColour(++colour);
        state.ResumeTiming();
        QString error;
        if (!SaveToNativeFile(note.document.get(), note.package, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["pictures"] = double(PictureFileCount(note.package));
}
BENCHMARK(BM_PackageSaveAfterOneChange_Ours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackageCopy_CpA(benchmark::State &state)
{
    const SavedNote &note = NoteWithPictures(int(state.range(0)));
    const QString copy = Scratch() + QStringLiteral("/copy.HFscrivo");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(copy).removeRecursively();
        state.ResumeTiming();
        QProcess process;
        process.start(QStringLiteral("cp"), {QStringLiteral("-a"), note.package, copy});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("cp -a failed");
    }
    state.counters["pictures"] = double(PictureFileCount(copy));
}
BENCHMARK(BM_PackageCopy_CpA)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

} // namespace LumaretPackagesBench
