#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// One page or notebook template as the lists, menus and section defaults refer
// to it. Its text form is the record "template" of the notebook XML:
//   "group", "name", "user" (1, for the user's templates), then "id" (the GUID)
//   or, without one, "path" (the file path in its stored form).
class NBTemplate
{
public:
    explicit NBTemplate(const QString &name = QString());
    // From the property-list form: "name", "domain", "group" and "path" (in
    // its stored form, decoded for the domain).
    static NBTemplate initWithDict(const QVariantMap &dictionary);
    // From the record text; none unless its first element is "template". A
    // "path" is decoded for the domain known when it is read.
    static std::optional<NBTemplate> initWithXml(const QString &record);
    QString xml() const;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &groupName() const { return m_groupName; }
    void setGroupName(const QString &groupName) { m_groupName = groupName; }
    // The template page's GUID; when none is set, the one the file path names,
    // which is then kept.
    QString guid();
    void setGuid(const QString &guid) { m_guid = guid; }
    // The GUID as set, none derived.
    const QString &storedGuid() const { return m_guid; }
    const QString &filePath() const { return m_filePath; }
    void setFilePath(const QString &filePath) { m_filePath = filePath; }
    int32_t domain() const { return m_domain; }
    void setDomain(int32_t domain) { m_domain = domain; }

private:
    QString m_name;
    QString m_groupName;
    QString m_guid;
    QString m_filePath;
    int32_t m_domain = 0;
};

// One named group of templates.
struct NBTemplateGroup {
    QString name;
    std::vector<NBTemplate> templates;
    bool userTemplates = false;  // the group holds the user's templates
};
