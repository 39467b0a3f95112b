#pragma once

#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Model/NBNotebook.h"

#include <map>

// An element's record as the notebook file keeps it.
inline QString ElementRecordText(NBElement &element, NBNotebook &notebook)
{
    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, &notebook, kSaveModeElement, false);
    saveInfo.storeForm = true;
    saveInfo.path = notebook.notebookPath();
    saveInfo.password = element.savePassword();
    BWXmlEncoder encoder;
    return element.saveToXml(encoder, saveInfo) ? encoder.xml() : QString();
}

// The records of every section, page and note of the notebook, by GUID.
inline std::map<QString, QString> ElementRecords(NBNotebook &notebook)
{
    std::map<QString, QString> records;
    for (const std::shared_ptr<NBElement> &section : notebook.children()) {
        records[section->guid()] = ElementRecordText(*section, notebook);
        for (const std::shared_ptr<NBElement> &page : section->children()) {
            records[page->guid()] = ElementRecordText(*page, notebook);
            for (const std::shared_ptr<NBElement> &note : page->children())
                records[note->guid()] = ElementRecordText(*note, notebook);
        }
    }
    return records;
}

// What a change of the notebook shows in: the records of every section, page
// and note, and for the notebook itself its modification time and dirty mark
// (its record also holds the moment it is written, which says nothing).
inline std::map<QString, QString> NotebookRecords(NBNotebook &notebook)
{
    std::map<QString, QString> records = ElementRecords(notebook);
    records[notebook.guid()] =
        QStringLiteral("modified %1, dirty %2").arg(notebook.modificationTime()).arg(notebook.dirty());
    return records;
}

// Hands every section, page and note of the notebook to its storage, as the
// edits that made them would have.
inline void StoreEveryElement(NBNotebook &notebook)
{
    for (const std::shared_ptr<NBElement> &section : notebook.children()) {
        for (const std::shared_ptr<NBElement> &page : section->children()) {
            for (const std::shared_ptr<NBElement> &note : page->children())
                notebook.storage()->saveElement(note);
            notebook.storage()->saveElement(page);
        }
        notebook.storage()->saveElement(section);
    }
}
