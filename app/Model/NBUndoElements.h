#pragma once

#include "Model/NBUndo.h"

// The maker that lets undo re-create sections, pages and zidir of the model
// as their own classes (installed once with SetUndoElementMaker).
class NBModelUndoElementMaker : public NBUndoElementMaker
{
public:
    std::shared_ptr<NBElement> makeElement(int32_t type, const QString &guid, BWXmlDecoder &record) override;
};
NBUndoElementMaker &UndoElementsMaker();
