#pragma once

#include "PageViewFixture.h"

#include "Model/NBTextNote.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// What the tests of typing on a page share.

// Automatic lists on; new text neither widens, nor has a border, nor a
// default size.
inline void SetTypingPreferences()
{
    NBPrefController &preferences = TestPreferences();
    preferences.setAutoLists(true);
    preferences.setExpandNewText(false);
    preferences.setNewTextBorder(false);
    preferences.setDefaultSize(QSizeF(0, 0), kNoteTypeText);
}

// The text notes of the page, back to front.
inline std::vector<std::shared_ptr<NBTextNote>> TextNotesOf(const NBPage &page)
{
    std::vector<std::shared_ptr<NBTextNote>> found;
    for (const std::shared_ptr<NBNote> &note : page.notes()) {
        if (auto text = std::dynamic_pointer_cast<NBTextNote>(note))
            found.push_back(text);
    }
    return found;
}

// A 40 × 30 picture of one colour saved as PNG under the name in the folder;
// its path, or none when it cannot be saved.
inline QString SavePngPicture(const QTemporaryDir &folder, const QString &name, const QColor &colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(name);
    return image.save(path) ? path : QString();
}
