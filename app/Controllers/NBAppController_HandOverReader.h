#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class QIODevice;

// Reads one hand-over message as its bytes arrive: the arguments of a later
// process as QDataStream writes a QStringList (a big-endian 32-bit count, then
// for each string a 32-bit byte length, all ones for a null string, and its
// UTF-16 in big-endian order). Each piece is taken once, when it is complete,
// so a message sent in many small writes costs one pass over its bytes, and a
// message larger than the bounds is refused before its bytes are kept.
class NBHandOverReader
{
public:
    // More than a desktop's launcher hands over in one request.
    static constexpr uint32_t kMaxArguments = 1024;
    static constexpr qint64 kMaxTextBytes = 1 << 20;

    enum class State { Reading, Complete, Refused };

    // Takes what the device has; the state after it.
    State take(QIODevice &device);

    State state() const { return m_state; }
    // The arguments, once complete.
    const QStringList &arguments() const { return m_arguments; }
    // Why the message was refused, for the log.
    const QString &refusal() const { return m_refusal; }

private:
    // Reads a big-endian 32-bit number once all four bytes are there.
    bool takeNumber(QIODevice &device, uint32_t &number);
    State refuse(const QString &why);

    State m_state = State::Reading;
    QStringList m_arguments;
    QString m_refusal;
    QByteArray m_number;                 // the bytes of a number not yet complete
    bool m_haveCount = false;
    uint32_t m_count = 0;
    bool m_haveLength = false;
    uint32_t m_length = 0;               // of the string being read
    QByteArray m_text;                   // its bytes so far
    qint64 m_textBytes = 0;              // of all strings
};
