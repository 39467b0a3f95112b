#pragma once

#include "../Views/PageViewFixture.h"

#include "FormatPanelControllers/NBFormatBaseVC.h"
#include "Model/NBNotebookNotices.h"

#include "BWUndoManager.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

// The model panels on the page canvas: a panel made for the page shown in
// the focused page view, woken and refreshed once as the format pane does.
class NotePanelTest : public FocusedPageViewTest
{
protected:
    template <class Panel>
    std::unique_ptr<Panel> makePanel(const QString &nibName = QStringLiteral("Panel"))
    {
        auto panel = std::make_unique<Panel>(nibName, page, nullptr);
        panel->view();
        QCoreApplication::processEvents();
        return panel;
    }
    // Selects the zidir alone and tells the panels, as the format pane does.
    void select(const std::vector<std::shared_ptr<NBNote>> &zidir)
    {
        pageView->unselectAll();
        for (const std::shared_ptr<NBNote> &note : zidir)
            note->setSelected(true);
        pageView->postSelectionNotification();
        refreshPanels();
    }
    void refreshPanels()
    {
        NotifyNotebookChange(notebook.get(), nullptr, QStringLiteral("lmb.selectionChange"), false);
        QCoreApplication::processEvents();
    }
    // Types the text over the field's text and ends the edit as Return does.
    static void typeInto(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    uint32_t steps() const { return notebook->undoManager()->inUseCount(); }
    QString currentUndoName() const
    {
        int32_t action = 0;
        int32_t descriptor = 0;
        notebook->undoManager()->dataForCurrentUndoAction(&action, &descriptor);
        return UndoName(descriptor);
    }
};
