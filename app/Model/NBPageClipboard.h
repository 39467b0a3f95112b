#pragma once

#include <QString>

#include <memory>

class NBNotebook;
class NBPage;
class NBSection;

// Pages and sections on the general clipboard: each as its archive text under
// a private type of its own, the only type the clipboard then holds.
inline constexpr char kPageClipboardType[] = "hfquilo.clipboard.pages3";
inline constexpr char kSectionClipboardType[] = "hfquilo.clipboard.sections3";

// Put the element's archive on the clipboard; false (and the clipboard left
// alone) when there is none: a section locked by its password has none.
bool CopyPage(NBPage &page);
bool CopySection(NBSection &section);

// Add the archived page at the end of the section, or the archived section
// at the end of the notebook, under new GUIDs, as one undo step ("Add Page",
// "Add Section"); the navigator is updated and the new page, or the new
// section's first page, selected. None, and no undo step left, when the
// archive cannot be read.
std::shared_ptr<NBPage> PastePage(NBSection &section, const QString &archive);
std::shared_ptr<NBSection> PasteSection(NBNotebook &notebook, const QString &archive);
