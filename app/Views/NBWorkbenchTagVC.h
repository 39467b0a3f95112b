#pragma once

#include "Views/NBWorkbenchSearchVC.h"

// The workbench's tag summary: the tagged zidir a tag search found, each
// with its tag's picture beside its extract, grouped by tag name, by date
// changed or by first letter. Choosing one shows its page with the note's
// text selected.
class NBWorkbenchTagVC : public NBWorkbenchSearchVC
{
public:
    explicit NBWorkbenchTagVC(NBWorkbenchOwner *owner, QWidget *parent = nullptr)
        : NBWorkbenchSearchVC(owner, NBResultList::Zidir, parent)
    {
    }
};
