#pragma once

#include "host/LumaretObject.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// The objects a picture entry holds: its name and path as texts, its image
// with the encoded bytes it was made from.

class LumaretText : public LumaretObject
{
public:
    explicit LumaretText(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

class LumaretImage : public LumaretObject
{
public:
    // data: the encoded bytes, type: their file extension; either may be empty.
    LumaretImage(QImage image, QByteArray data, QString type)
        : m_image(std::move(image)), m_data(std::move(data)), m_type(std::move(type))
    {
    }
    const QImage &image() const { return m_image; }
    const QByteArray &data() const { return m_data; }
    const QString &type() const { return m_type; }

private:
    QImage m_image;
    QByteArray m_data;
    QString m_type;
};

// The text of a text object; empty for null or another kind of object.
QString ObjectText(const LumaretObject *object);
// The image object, or null.
const LumaretImage *ObjectImage(const LumaretObject *object);

// A new text object (one reference, the caller's).
LumaretObject *NewTextObject(const QString &text);
