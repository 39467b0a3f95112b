// Feeds any bytes to the reader of the notebook record, as the first record
// of a notebook file, with sections stored under any GUID it names. A record
// it accepts must write again.

#include "FuzzSupport.h"
#include "NotebookFixture.h"

#include <cstdint>

namespace {

// Every section the record names is stored, as one small section record.
class AnySection : public TestStorage
{
public:
    std::optional<QString> copyString(const QString &) override { return SectionRecord(QStringLiteral("Work")); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static TestSectionReader sections;
    sections.passwords.clear();

    const QString record = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::unique_ptr<BWXmlDecoder> decoder = DecoderOn(record);
    if (!decoder)
        return 0;
    // The notebook the record names, so that reading goes past the identifier.
    const QString id = decoder->stringAttributeForTag(u"id");
    const auto notebook = std::make_shared<NBNotebook>(id);
    AnySection storage;
    notebook->setStorage(&storage);
    if (!notebook->loadFromXml(*decoder))
        return 0;
    SaveInfo saveInfo;
    SetupSaveInfo(saveInfo, notebook.get(), kSaveModeFull, true);
    saveInfo.storeForm = true;
    BWXmlEncoder encoder;
    Check(notebook->saveToXml(encoder, saveInfo).has_value());
    notebook->setStorage(nullptr);
    return 0;
}
