/*
 * Runs the background spelling check on bridge documents with fixed languages and reads back the
 * words it marked. Make puts a text into a SpellingDocument, RunCheck starts the check and drives
 * the event loop until it ends, and Marked then turns the stored locations into words. The
 * document has its own checker, so its languages do not depend on the user's settings.
 */
#pragma once

#include "BridgeTest.h"

#include "BWArrayCP.h"
#include "LBBackgroundOperation.h"
#include "LBSpellChecker.h"
#include "TestDictionaries.h"
#include "text/visibleText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

inline const QString kEnglish = QStringLiteral("en_US");
inline const QString kGerman = QStringLiteral("de_DE");

// A document checked in fixed languages, with checking on and correction as set.
class SpellingDocument : public LBDocument
{
public:
    static std::unique_ptr<LBDocument> create(const QStringList &languages, bool correct = false)
    {
        // Held as the derived type until init has succeeded, then handed over as a plain
        // LBDocument.
        std::unique_ptr<SpellingDocument> document(new SpellingDocument(languages, correct));
        if (!document->init())
            return nullptr;
        return document;
    }
    LBSpellChecker *spellChecker() override { return &m_checker; }
    bool shouldCheckSpelling() override { return true; }
    bool shouldCorrectSpelling() override { return m_correct; }

private:
    SpellingDocument(const QStringList &languages, bool correct) : m_checker(languages), m_correct(correct) {}

    LBSystemSpellChecker m_checker;
    bool m_correct;
};

// A bridge document checked with the test dictionaries; skipped without them.
class SpellingBridgeTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        // The base is set up before any skip, because TearDown runs for a skipped test too.
        BridgeTest::SetUp();
        QString why;
        if (!UseTestDictionaries(&why))
            GTEST_SKIP() << why.toStdString();
    }

    LBDocument *Make(const std::u16string &body, const QStringList &languages = {kEnglish}, bool correct = false)
    {
        return MakeDocument(body, SpellingDocument::create(languages, correct));
    }

    // Runs a background check to its end.
    void RunCheck()
    {
        document->startBackgroundSpellCheck();
        // Bounds the wait, so that a check that hangs fails the test after a minute instead of
        // blocking the run.
        QDeadlineTimer deadline(std::chrono::seconds(60));
        // The check needs the event loop to go forward; each turn handles events for at most about
        // 10 milliseconds.
        while (document->runningOperation(LBOperationKind::Spelling) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The loop also ends at the deadline, so this tells a finished check from one still
        // running.
        ASSERT_EQ(document->runningOperation(LBOperationKind::Spelling), nullptr) << "the check never ended";
        // A correction follows from the event loop.
        QCoreApplication::processEvents();
    }

    // The text under each mark, in order.
    QStringList Marked() const
    {
        QStringList words;
        LumaretDoc *doc = document->lumaretDoc();
        const BWArrayCP *marks = doc->spellingLocations;
        // A document without a table of marks gives an empty list. Each entry's cp is where a word
        // starts and its value is the word's length: cp 5 with value 4 covers 5 up to 9.
        for (uint64_t i = 0; marks && i < marks->count(); ++i) {
            const int32_t first = marks->cpAtIndex(i);
            words.append(ExtractPlainText({doc, first, first + int32_t(marks->valueAt<uint32_t>(i))}, false));
        }
        return words;
    }

    // The cp of the last paragraph mark, which is the insertion point after the last character of
    // the text.
    int32_t End() const { return document->lumaretDoc()->userLength - 1; }
};

