#pragma once

#include "Model/NBNote.h"

#include <QStringList>

// Notes whose content this build cannot read itself, kept so that saving
// never loses them.

// A note of a kind whose own class is not written yet: the common record is
// read and written as for every note, while the kind's own children, its
// "data" included, are kept as they were read and written back unchanged.
class NBKeptNote : public NBNote
{
public:
    using NBNote::NBNote;
    std::shared_ptr<NBElement> copy() const override;
    const QStringList &keptElements() const { return m_kept; }
    // A link's reference stays marked as not in use, as the link kind wants.
    void markUsedFileRefs() override;

protected:
    void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    // The kept "data" is written with the other kept children.
    bool saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    bool loadData(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    bool hasData() const override { return m_keptData; }

private:
    QStringList m_kept;
    bool m_keptData = false;
};

// A child of a page that could not be read: a note of an unknown kind, or a
// record that is damaged. It keeps the record's text (or only the GUID, when
// the record itself is missing) and writes it back unchanged: as a separate
// record of the notebook file byte for byte, nested in a page's record as
// the element it was.
class NBOpaqueNote : public NBNote
{
public:
    // The record as stored (declaration included) or as nested in a page.
    NBOpaqueNote(const QString &guid, const QString &record);
    std::shared_ptr<NBElement> copy() const override;
    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    const QString &record() const { return m_record; }

private:
    QString m_record;
};
