#pragma once

#include "Model/NBTextNote.h"

// The one-line title of a page (note type 9): a text note whose text is the
// page's name. Typing into it renames the page, renaming the page elsewhere
// rewrites it. It lies at (45, 18), is neither moved nor resized by the user,
// has no default border, is never purged for being empty, never calculates
// and registers no pictures. Without a text of its own (no text, no file
// reference, or a missing stored element) its text is made from the page's
// name.
class NBTitleNote : public NBTextNote
{
public:
    explicit NBTitleNote(const QString &guid);

    std::shared_ptr<NBElement> copy() const override;
    // The title's text, then the page's date in grey.
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;
    // The text note's update without calculation; the change codes of typing,
    // deleting, pasting and replacing rename the page and post
    // "hfquilo.itemRename" (object: the notebook's window; "renamedItem": the page).
    void updateText(int32_t changeCode, Pane *typedIn) override;
    // The page was renamed elsewhere: the text becomes the name, with no undo step.
    void externalRename(const QString &name);
    // Changed on both sides of a sync, the newer copy wins: a title never
    // makes a conflict page.
    using NBNote::resolveConflict;
    int32_t resolveConflict(NBSyncRecord &local, NBSyncRecord &master, NBSyncRecord &copyFrom,
                            int32_t conflictType) override;

protected:
    std::optional<QString> fallbackLumx() override;
    bool isTitleText() const override { return true; }
};

// The text of a new title: the name ("Untitled" when empty) in the user's
// default font at 24 points, as Lumx; none when it cannot be made.
std::optional<QString> NewTitleLumx(const QString &name);
