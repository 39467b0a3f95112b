#include "Model/NBTemplate.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/template.h"
#include "Core/xmlFileKeys.h"
#include "bwLog.h"

namespace {

// The encoder refuses a null value; an empty text writes an empty element.
QString Text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString DecodedPath(const QString &stored, int32_t domain)
{
    QString path = stored;
    EncodeTemplatePath(path, domain, false);
    return path;
}

} // namespace

NBTemplate::NBTemplate(const QString &name) : m_name(Text(name)) {}

NBTemplate NBTemplate::initWithDict(const QVariantMap &dictionary)
{
    NBTemplate record(dictionary.value(QStringLiteral("name")).toString());
    record.m_domain = dictionary.value(QStringLiteral("domain")).toInt();
    record.m_groupName = dictionary.value(QStringLiteral("group")).toString();
    const QString path = dictionary.value(QStringLiteral("path")).toString();
    if (!path.isEmpty())
        record.m_filePath = DecodedPath(path, record.m_domain);
    return record;
}

std::optional<NBTemplate> NBTemplate::initWithXml(const QString &record)
{
    const std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(record);
    if (!decoder)
        return std::nullopt;
    decoder->setKeyDecoder(NotebookKeyTable());
    if (!decoder->getNextTag() || decoder->key() != kNBKeyTemplate)
        return std::nullopt;
    NBTemplate result;
    while (decoder->getNextTag()) {
        switch (decoder->key()) {
        case kNBKeyGroup:
            result.m_groupName = decoder->value();
            break;
        case kNBKeyId:
            result.m_guid = decoder->value();
            break;
        case kNBKeyName:
            result.m_name = decoder->value();
            break;
        case kNBKeyPath:
            result.m_filePath = DecodedPath(decoder->value(), result.m_domain);
            break;
        case kNBKeyUser:
            result.m_domain = decoder->integerValue() != 0 ? kTemplateDomainUser : kTemplateDomainBuiltIn;
            break;
        case kNBKeyTemplate:
            return result;
        default:
            LogString("Unknown template node");
            break;
        }
    }
    return result;
}

QString NBTemplate::xml() const
{
    BWXmlEncoder encoder;
    encoder.openTag(QStringLiteral("template"));
    encoder.addTag(QStringLiteral("group"), Text(m_groupName));
    encoder.addTag(QStringLiteral("name"), Text(m_name));
    if (m_domain == kTemplateDomainUser)
        encoder.addTag(QStringLiteral("user"), int64_t(1));
    if (!m_guid.isEmpty()) {
        encoder.addTag(QStringLiteral("id"), m_guid);
    } else if (!m_filePath.isEmpty()) {
        QString stored = m_filePath;
        EncodeTemplatePath(stored, m_domain, true);
        encoder.addTag(QStringLiteral("path"), stored);
    }
    encoder.closeTag(QStringLiteral("template"));
    return encoder.xml();
}

QString NBTemplate::guid()
{
    if (m_guid.isEmpty() && !m_filePath.isEmpty())
        m_guid = GuidFromPageTemplatePath(m_filePath).value_or(QString());
    return m_guid;
}
