#include "Model/NBUndoElements.h"

#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"

std::shared_ptr<NBElement> NBModelUndoElementMaker::makeElement(int32_t type, const QString &guid,
                                                                BWXmlDecoder &record)
{
    switch (type) {
    case kElementSection:
        return std::make_shared<NBSection>(guid);
    case kElementPage:
        return std::make_shared<NBPage>(guid);
    case kElementNote: {
        // Only a kind the record names can be made: undo fails rather than
        // bring a note back as something else.
        const int32_t noteType = PeekNoteType(record);
        return noteType != 0 ? NBNote::createNote(guid, noteType) : nullptr;
    }
    default:
        return nullptr;
    }
}

NBUndoElementMaker &UndoElementsMaker()
{
    static NBModelUndoElementMaker maker;
    return maker;
}
