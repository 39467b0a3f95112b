#include "BWDragPasteboard.h"

#include <QUuid>

std::unique_ptr<BWDragPasteboard> BWDragPasteboard::dragPasteboard()
{
    return std::unique_ptr<BWDragPasteboard>(
        new BWDragPasteboard(QStringLiteral("bw.drag.") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

BWDragPasteboard::BWDragPasteboard(QString name) : m_name(std::move(name))
{
}

bool BWDragPasteboard::append(const QVariant &value, const QString &type)
{
    m_types.push_back({value, type});
    ++m_changeCount;
    return true;
}

bool BWDragPasteboard::setDataForType(const QByteArray &data, const QString &type)
{
    return append(QVariant(data), type);
}

bool BWDragPasteboard::setStringForType(const QString &string, const QString &type)
{
    return append(QVariant(string), type);
}

bool BWDragPasteboard::setPropertyListForType(const QVariant &propertyList, const QString &type)
{
    return append(propertyList, type);
}

const QVariant *BWDragPasteboard::latest(const QString &type) const
{
    for (auto entry = m_types.rbegin(); entry != m_types.rend(); ++entry) {
        if (entry->type == type)
            return &entry->data;
    }
    return nullptr;
}

std::optional<QByteArray> BWDragPasteboard::dataForType(const QString &type) const
{
    const QVariant *value = latest(type);
    if (!value || value->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value->toByteArray();
}

std::optional<QString> BWDragPasteboard::stringForType(const QString &type) const
{
    const QVariant *value = latest(type);
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

QVariant BWDragPasteboard::propertyListForType(const QString &type) const
{
    const QVariant *value = latest(type);
    return value ? *value : QVariant();
}

QStringList BWDragPasteboard::writableTypes() const
{
    QStringList types;
    for (const Entry &entry : m_types)
        types.append(entry.type);
    return types;
}

QStringList BWDragPasteboard::formats() const
{
    QStringList types = writableTypes();
    types.removeDuplicates();
    return types;
}

bool BWDragPasteboard::hasFormat(const QString &mimeType) const
{
    return latest(mimeType) != nullptr;
}

QVariant BWDragPasteboard::retrieveData(const QString &mimeType, QMetaType preferredType) const
{
    const QVariant *value = latest(mimeType);
    if (!value)
        return {};
    // Drop targets in other programs get bytes; a string goes as UTF-8.
    if (preferredType.id() == QMetaType::QByteArray && value->typeId() == QMetaType::QString)
        return value->toString().toUtf8();
    return *value;
}
