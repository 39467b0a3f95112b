#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The data of a drag that starts in one of the program's own views: a private
// pasteboard that is also the drag's writer (a QDrag carries it as its data).
// Every value set is kept as an entry in the order set, a type set again adding
// another entry; reads answer the latest entry of a type. Main thread only.
class BWDragPasteboard : public QMimeData
{
    Q_OBJECT

public:
    // A new, empty drag pasteboard with a name no other has.
    static std::unique_ptr<BWDragPasteboard> dragPasteboard();

    const QString &name() const { return m_name; }

    // Each appends an entry and raises the change count; always true.
    bool setDataForType(const QByteArray &data, const QString &type);
    bool setStringForType(const QString &string, const QString &type);
    bool setPropertyListForType(const QVariant &propertyList, const QString &type);

    // The latest value of the type when it is data (a string); none otherwise.
    std::optional<QByteArray> dataForType(const QString &type) const;
    std::optional<QString> stringForType(const QString &type) const;
    // The latest value of the type, whatever it is; invalid when none.
    QVariant propertyListForType(const QString &type) const;

    // The types of all entries in the order set, repeats included.
    QStringList writableTypes() const;
    int64_t changeCount() const { return m_changeCount; }

    // What a drop target reads: the types without repeats, the latest values.
    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType preferredType) const override;

private:
    explicit BWDragPasteboard(QString name);
    bool append(const QVariant &value, const QString &type);
    const QVariant *latest(const QString &type) const;

    struct Entry
    {
        QVariant data;
        QString type;
    };

    QString m_name;
    std::vector<Entry> m_types;
    int64_t m_changeCount = 0;
};
