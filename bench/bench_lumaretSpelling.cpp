// The background spelling check of a note of 100,000 words, one in a hundred
// misspelt, a hundred words a paragraph: the document's check from its start
// to its marks, beside hunspell listing the misspelt words of the same plain
// text ("hunspell -l -d en_US"), which includes starting its process (about a
// millisecond: /bin/true run the same way). Both read the English hunspell
// dictionary; making the note is not timed.
#include "LBBackgroundOperation.h"
#include "LBDocument.h"
#include "LBSpellChecker.h"
#include "TestDictionaries.h"
#include "benchProcess.h"
#include "document/LumaretDoc.h"
#include "edit/replaceRange.h"
#include "knots/knot.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace LumaretSpellingBench {

namespace {

constexpr int kWords = 100000;

QString NoteText()
{
    const QStringList right = QStringLiteral(
        "the quick brown fox jumps over a lazy dog while every river runs to open water and "
        "people write notes about their days in small books with pages of paper")
                                  .split(u' ');
    const QStringList wrong = QStringLiteral("teh recieve becuase seperate wich untill occured definately").split(u' ');
    QString text;
    for (int i = 0; i < kWords; ++i) {
        text += i % 100 == 50 ? wrong.at((i / 100) % wrong.size()) : right.at(i % right.size());
        text += i % 100 == 99 ? u'\n' : u' ';
    }
    return text;
}

// Checked in English alone, whatever the machine's languages.
class EnglishDocument : public LBDocument
{
public:
    static std::unique_ptr<LBDocument> create()
    {
        std::unique_ptr<EnglishDocument> document(new EnglishDocument);
        if (!document->init())
            return nullptr;
        return document;
    }
    LBSpellChecker *spellChecker() override { return &m_checker; }

private:
    EnglishDocument() = default;
    LBSystemSpellChecker m_checker{{QStringLiteral("en_US")}};
};

bool DictionariesReady(benchmark::State &state)
{
    QString why;
    if (UseTestDictionaries(&why))
        return true;
    state.SkipWithError(qUtf8Printable(why));
    return false;
}

void BM_LumaretBackgroundSpellCheck(benchmark::State &state)
{
    if (!DictionariesReady(state))
        return;
    std::unique_ptr<LBDocument> document = EnglishDocument::create();
    LumaretDoc *engine = document->lumaretDoc();
    const int32_t body = KnotLimitCp(engine, 0);
    ReplaceRangeSimpleWithString({engine, body, body}, nullptr, NoteText());
    document->setLoading(false);
    uint64_t marks = 0;
    for (auto _ : state) {
        document->clearSpelling();
        document->startBackgroundSpellCheck();
        while (document->runningOperation(LBOperationKind::Spelling))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        marks = engine->spellingLocations ? engine->spellingLocations->count() : 0;
    }
    state.counters["misspelt"] = double(marks);
    state.SetItemsProcessed(state.iterations() * kWords);
}

void BM_HunspellListMisspelt(benchmark::State &state)
{
    if (!DictionariesReady(state))
        return;
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("note.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(NoteText().toUtf8()) < 0) {
        state.SkipWithError("the text could not be written");
        return;
    }
    file.close();
    RunProcess(state, QStringLiteral("hunspell"), {QStringLiteral("-l"), QStringLiteral("-d"), QStringLiteral("en_US"),
                                                   file.fileName()});
    state.SetItemsProcessed(state.iterations() * kWords);
}

} // namespace

BENCHMARK(BM_LumaretBackgroundSpellCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HunspellListMisspelt)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace LumaretSpellingBench
