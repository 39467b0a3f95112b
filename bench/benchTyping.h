#pragma once

#include "bench_lumaretTexts.h"
#include "document/document.h"
#include "edit/insertText.h"
#include "properties/propertyFetch.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>

#include <benchmark/benchmark.h>

// Typing as the benchmarks do it: key presses sent one at a time, each
// followed by the window's pending update (layout, invalidation, painting).

// Puts the text (its last unit left out) at the start of the note's body, in
// the benchmarks' face.
inline void FillBenchNote(LumaretDoc *note, const QString &text)
{
    const int32_t body = FirstVisibleCp(note, CurrentPane(note));
    PropertyRecord record;
    FetchCharProps(note, body, nullptr, &record);
    DocRange range{note, body, body};
    InsertNewText(&range, CurrentPane(note), reinterpret_cast<const char16_t *>(text.utf16()),
                  int32_t(text.size() - 1), record.props.charProps, 0, false);
    SetTextFace(note, QStringLiteral("DejaVu Sans"));
}

// Types count keys into the widget: words of five letters and a space.
inline void TypeWords(QWidget *widget, int count)
{
    for (int i = 0; i < count; ++i) {
        const int letter = i % 26;
        QKeyEvent press = i % 6 == 5 ? QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "))
                                     : QKeyEvent(QEvent::KeyPress, Qt::Key_A + letter, Qt::NoModifier,
                                                 QString(QChar(u'a' + letter)));
        QApplication::sendEvent(widget, &press);
        QApplication::processEvents();
    }
}

// The peer: count keys typed at the offset into a QTextEdit window of the
// size showing the text in the benchmarks' face, laid out in full first.
inline void TimeQTextEditTyping(benchmark::State &state, const QString &text, int offset, QSize windowSize,
                                int count)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTextEdit edit;
        edit.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        edit.setPlainText(text.chopped(1));
        edit.resize(windowSize);
        edit.show();
        // The whole text laid out first, so no lazy layout runs while typing.
        edit.document()->documentLayout()->documentSize();
        QTextCursor cursor(edit.document());
        cursor.setPosition(offset);
        edit.setTextCursor(cursor);
        edit.setFocus();
        QApplication::processEvents();
        const int before = edit.document()->characterCount();
        state.ResumeTiming();
        TypeWords(&edit, count);
        state.PauseTiming();
        if (edit.document()->characterCount() != before + count) {
            state.SkipWithError("QTextEdit did not take every key");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
