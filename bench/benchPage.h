#pragma once

#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"

#include <memory>

// A new page of the size in a new section of the notebook, both registered
// with it: the page the page-canvas benchmarks show.
inline std::shared_ptr<NBPage> AddBenchPage(const std::shared_ptr<NBNotebook> &notebook, QSizeF size)
{
    auto section = std::make_shared<NBSection>();
    section->setParent(notebook);
    notebook->children().push_back(section);
    notebook->registerElement(section);
    auto page = std::make_shared<NBPage>();
    page->setParent(section);
    section->children().push_back(page);
    notebook->registerElement(page);
    page->setSize(size);
    return page;
}
