#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <cstring>
#include <initializer_list>

// Assembles an enhanced metafile record by record: a header record that
// names the object handle count, the records given, and the end-of-file
// record. Numbers are little-endian; each record's size is filled in when it
// is closed.
class EmfBuilder
{
public:
    explicit EmfBuilder(uint16_t handles = 8)
    {
        begin(1);
        for (int index = 0; index < 8; ++index)
            u32(0);  // bounds and frame: not read
        u32(0x464D4520);  // " EMF"
        u32(0x00010000);
        u32(0);  // bytes
        u32(0);  // records
        u16(handles);
        u16(0);
        for (int index = 0; index < 7; ++index)
            u32(0);  // description, palette, device and millimetre sizes
        // The header is padded so that every metafile is long enough to be
        // recognised by its first bytes.
        for (int index = 0; index < 8; ++index)
            u32(0);
        close();
    }

    // Starts a record of the type; the following values are its fields.
    EmfBuilder &begin(uint32_t type)
    {
        m_start = m_data.size();
        u32(type);
        u32(0);
        return *this;
    }
    // Ends the record begun last, writing its size.
    EmfBuilder &close()
    {
        const uint32_t size = uint32_t(m_data.size() - m_start);
        std::memcpy(m_data.data() + m_start + 4, &size, 4);
        return *this;
    }
    EmfBuilder &record(uint32_t type, std::initializer_list<int32_t> values)
    {
        begin(type);
        for (const int32_t value : values)
            u32(uint32_t(value));
        return close();
    }

    EmfBuilder &u8(uint8_t value)
    {
        m_data.append(char(value));
        return *this;
    }
    EmfBuilder &u16(uint16_t value) { return u8(uint8_t(value)).u8(uint8_t(value >> 8)); }
    EmfBuilder &u32(uint32_t value) { return u16(uint16_t(value)).u16(uint16_t(value >> 16)); }
    EmfBuilder &f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return u32(bits);
    }
    EmfBuilder &raw(const QByteArray &bytes)
    {
        m_data.append(bytes);
        return *this;
    }
    EmfBuilder &utf16(const QString &text)
    {
        for (const QChar character : text)
            u16(character.unicode());
        return *this;
    }

    // Common records.
    EmfBuilder &brush(uint32_t index, uint32_t colorRef, uint32_t style = 0)
    {
        return record(39, {int32_t(index), int32_t(style), int32_t(colorRef), 0});
    }
    EmfBuilder &pen(uint32_t index, uint32_t style, int32_t width, uint32_t colorRef)
    {
        return record(38, {int32_t(index), int32_t(style), width, 0, int32_t(colorRef)});
    }
    EmfBuilder &select(uint32_t index) { return record(37, {int32_t(index)}); }
    EmfBuilder &rectangle(int left, int top, int right, int bottom) { return record(43, {left, top, right, bottom}); }
    EmfBuilder &ellipse(int left, int top, int right, int bottom) { return record(42, {left, top, right, bottom}); }
    EmfBuilder &transform(uint32_t type, std::initializer_list<float> xform, int32_t mode = -1)
    {
        begin(type);
        for (const float value : xform)
            f32(value);
        if (mode >= 0)
            u32(uint32_t(mode));
        return close();
    }
    // A polygon or polyline (type 3 or 4) of 32-bit points.
    EmfBuilder &poly(uint32_t type, std::initializer_list<QPoint> points)
    {
        begin(type);
        for (int index = 0; index < 4; ++index)
            u32(0);
        u32(uint32_t(points.size()));
        for (const QPoint &point : points)
            u32(uint32_t(point.x())).u32(uint32_t(point.y()));
        return close();
    }
    // A font of the face at the height (in logical units), weight and
    // character set.
    EmfBuilder &font(uint32_t index, int32_t height, const QString &face, int32_t weight = 400, uint8_t charSet = 0)
    {
        begin(82).u32(index);
        u32(uint32_t(height)).u32(0).u32(0).u32(0).u32(uint32_t(weight));
        u8(0).u8(0).u8(0).u8(charSet).u8(0).u8(0).u8(0).u8(0);
        QByteArray name(64, '\0');
        for (int unit = 0; unit < face.size() && unit < 31; ++unit) {
            name[2 * unit] = char(face[unit].unicode());
            name[2 * unit + 1] = char(face[unit].unicode() >> 8);
        }
        raw(name);
        return close();
    }
    // EMR_EXTTEXTOUTW of the text at the reference point.
    EmfBuilder &text(int x, int y, const QString &text)
    {
        begin(84);
        for (int index = 0; index < 4; ++index)
            u32(0);
        u32(1).f32(1).f32(1);
        u32(uint32_t(x)).u32(uint32_t(y)).u32(uint32_t(text.size())).u32(76).u32(0);
        for (int index = 0; index < 4; ++index)
            u32(0);
        u32(0);
        utf16(text);
        while ((m_data.size() - m_start) % 4)
            u8(0);
        return close();
    }
    // EMR_STRETCHDIBITS of a DIB (info header and bits) at the destination.
    EmfBuilder &stretchDib(QRect destination, int32_t width, int32_t height, uint16_t bitCount, uint32_t compression,
                           const QByteArray &bits, const QByteArray &afterHeader = QByteArray(), uint32_t usage = 0)
    {
        constexpr uint32_t kHeaderAt = 80;
        const uint32_t headerBytes = 40 + uint32_t(afterHeader.size());
        begin(81);
        for (int index = 0; index < 4; ++index)
            u32(0);
        u32(uint32_t(destination.x())).u32(uint32_t(destination.y()));
        u32(0).u32(0).u32(uint32_t(width)).u32(uint32_t(std::abs(height)));
        u32(kHeaderAt).u32(headerBytes).u32(kHeaderAt + headerBytes).u32(uint32_t(bits.size()));
        u32(usage).u32(0x00CC0020).u32(uint32_t(destination.width())).u32(uint32_t(destination.height()));
        u32(40).u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(bitCount).u32(compression);
        u32(uint32_t(bits.size())).u32(0).u32(0).u32(0).u32(0);
        raw(afterHeader);
        raw(bits);
        while ((m_data.size() - m_start) % 4)
            u8(0);
        return close();
    }

    // The metafile with its end record.
    QByteArray end()
    {
        record(14, {0, 16, 20});
        return m_data;
    }
    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
    qsizetype m_start = 0;
};
