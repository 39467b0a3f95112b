#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class NBFormatBaseVC;
class NBLumaretDocument;
class NBPage;

// The inspector's panels by view number: the class of each, whether it is
// open until the user closes it, and its nib name, which also keys its
// remembered open state (two views share "FormatNoteFile" and so that state).

// Makes a panel for the page and document with the nib name.
using NBFormatPanelMaker = std::unique_ptr<NBFormatBaseVC> (*)(const QString &nibName, std::shared_ptr<NBPage> page,
                                                               NBLumaretDocument *document);

struct NBFormatViewDescriptor
{
    const char *className;
    bool openByDefault;
    const char *nibName;
    NBFormatPanelMaker make;
};

inline constexpr uint32_t kFormatViewCount = 47;

// The descriptor of a view number; null past the table.
const NBFormatViewDescriptor *FormatViewDescriptor(uint32_t view);

// A new panel of the view for the page and document; null for a view number
// past the table.
std::unique_ptr<NBFormatBaseVC> MakeFormatPanel(uint32_t view, std::shared_ptr<NBPage> page,
                                                NBLumaretDocument *document);
