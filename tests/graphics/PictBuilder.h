#pragma once

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <initializer_list>

// Assembles a QuickDraw picture opcode by opcode: big-endian words, version-1
// one-byte opcodes or version-2 two-byte opcodes at even offsets.
class PictBuilder
{
public:
    // Starts a picture of that version on the frame (left, top, right, bottom).
    PictBuilder(int version, int left, int top, int right, int bottom) : m_version(version)
    {
        word(0);
        rect(left, top, right, bottom);
        if (version == 1) {
            bytes({0x11, 0x01});
            return;
        }
        bytes({0x00, 0x11, 0x02, 0xFF});
        // The extended header: its resolution and frame are not read.
        word(0x0C00);
        for (int index = 0; index < 12; ++index)
            word(0);
    }

    PictBuilder &op(uint16_t code)
    {
        if (m_version == 2) {
            if (m_data.size() % 2)
                byte(0);
            word(code);
        } else {
            byte(uint8_t(code));
        }
        return *this;
    }
    PictBuilder &byte(uint8_t value)
    {
        m_data.append(char(value));
        return *this;
    }
    PictBuilder &bytes(std::initializer_list<uint8_t> values)
    {
        for (const uint8_t value : values)
            byte(value);
        return *this;
    }
    PictBuilder &raw(const QByteArray &data)
    {
        m_data.append(data);
        return *this;
    }
    PictBuilder &word(int value)
    {
        return byte(uint8_t(value >> 8)).byte(uint8_t(value));
    }
    PictBuilder &longWord(int64_t value)
    {
        return word(int(value >> 16)).word(int(value));
    }
    PictBuilder &rect(int left, int top, int right, int bottom)
    {
        return word(top).word(left).word(bottom).word(right);
    }
    PictBuilder &point(int h, int v)
    {
        return word(v).word(h);
    }
    // A Pascal string: its length byte, then its Latin letters.
    PictBuilder &text(const char *letters)
    {
        const QByteArray data(letters);
        byte(uint8_t(data.size()));
        return raw(data);
    }
    // The picture with its end opcode.
    QByteArray end()
    {
        op(0xFF);
        if (m_version == 2)
            byte(0);
        return m_data;
    }
    // The picture as far as assembled, without an end.
    QByteArray data() const { return m_data; }

private:
    int m_version;
    QByteArray m_data;
};
