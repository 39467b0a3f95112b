#pragma once

#include "Controllers/NBNotebookManager.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"

#include <memory>

// The large notebook of the benchmarks: 10 sections of 100 pages, each page
// with 10 text notes.
inline constexpr int kSectionCount = 10;
inline constexpr int kPagesPerSection = 100;
inline constexpr int kNotesPerPage = 10;

// Writes the large notebook as a new file at the path; none when it can't.
inline std::shared_ptr<NBNotebook> MakeLargeNotebook(NBNotebookManager &manager, const QString &path)
{
    const std::shared_ptr<NBNotebook> notebook = manager.createNotebookFile(path, kNotebookTypeUser);
    if (!notebook)
        return nullptr;
    for (int section = 1; section < kSectionCount; ++section)
        notebook->createSection(QString(), QStringLiteral("Section %1").arg(section));
    for (const std::shared_ptr<NBElement> &child : notebook->children()) {
        auto &section = dynamic_cast<NBSection &>(*child);
        while (section.children().size() < size_t(kPagesPerSection)) {
            const std::shared_ptr<NBPage> page =
                section.createPage(QString(), QStringLiteral("Page %1").arg(section.children().size()), true);
            page->setDefaultOptions();
        }
        for (const std::shared_ptr<NBElement> &page : section.children())
            for (int index = 0; index < kNotesPerPage; ++index)
                std::dynamic_pointer_cast<NBPage>(page)
                    ->createNote(QString(), kNoteTypeText)
                    ->setFrame(QRectF(45, 20 + 70 * index, 400, 60));
    }
    return notebook->saveTo(QString(), false) ? notebook : nullptr;
}
