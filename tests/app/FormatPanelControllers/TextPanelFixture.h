#pragma once

#include "../Views/TextActionsFixture.h"

#include "FormatPanelControllers/NBFormatBaseVC.h"
#include "FormatPanelControllers/NBFormatPanelTable.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "LBPaneEditor.h"
#include "bwMeasure.h"

#include <QApplication>
#include <QLineEdit>

#include <memory>

namespace NBNoteTextViewActionsTests {

inline constexpr measure kInch = kEmuPerInch;

// The format panels of a note's text, made as the format pane makes them
// (by view number) for a focused note of a notebook with its undo stack.
class TextPanelTest : public TextActionsTest
{
protected:
    void TearDown() override
    {
        m_panels.clear();
        NBPropertyCache::sharedInstance().releaseProperties();
        TextActionsTest::TearDown();
    }
    // The panel of the view for the note's document, woken and filled.
    template <class Panel>
    Panel &panel(uint32_t view, const std::shared_ptr<NBNote> &note)
    {
        std::unique_ptr<NBFormatBaseVC> made = MakeFormatPanel(view, page, &documentOf(note));
        auto *typed = dynamic_cast<Panel *>(made.get());
        EXPECT_TRUE(typed) << view;
        m_panels.push_back(std::move(made));
        typed->view();
        QApplication::processEvents();
        return *typed;
    }
    // What the format pane does when the selection changed.
    void selectionMoved(const std::shared_ptr<NBNote> &note)
    {
        NBPropertyCache::sharedInstance().releaseProperties();
        platform::Center().postNotification(QStringLiteral("lmb.selectionChange"),
                                            static_cast<LBDocument *>(&documentOf(note)),
                                            {{QStringLiteral("notebook"), QVariant::fromValue<void *>(notebook.get())}});
        QApplication::processEvents();
    }
    void select(const std::shared_ptr<NBNote> &note, int32_t first, int32_t length)
    {
        editorOf(note).setSelection(first, length);
        selectionMoved(note);
    }
    // Typing into a field and leaving it, as a person does.
    static void typeInto(QLineEdit *field, const QString &text)
    {
        field->setText(text);
        Q_EMIT field->textEdited(text);
        Q_EMIT field->editingFinished();
    }
    QVariant characterProperty(const std::shared_ptr<NBNote> &note, const QString &key)
    {
        NBPropertyCache::sharedInstance().releaseProperties();
        return documentOf(note).characterProperties(editorOf(note).pane(), true).value_or(QVariantMap()).value(key);
    }
    QVariant paragraphProperty(const std::shared_ptr<NBNote> &note, const QString &key)
    {
        NBPropertyCache::sharedInstance().releaseProperties();
        return documentOf(note).paragraphProperties(editorOf(note).pane(), true, false).value_or(QVariantMap()).value(key);
    }

    std::vector<std::unique_ptr<NBFormatBaseVC>> m_panels;
};

} // namespace NBNoteTextViewActionsTests
