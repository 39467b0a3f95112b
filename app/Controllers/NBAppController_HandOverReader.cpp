/*
 * Parses a message in resumable steps, with all progress held in the members. Each take() call
 * goes on from the count, length or text where the last one ran short, and returns Reading until
 * more bytes come. Complete and Refused are final, since the loop runs only while Reading.
 */
#include "Controllers/NBAppController_HandOverReader.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

// The length QDataStream writes for a null string.
constexpr uint32_t kNullString = 0xFFFFFFFF;

} // namespace

NBHandOverReader::State NBHandOverReader::take(QIODevice &device)
{
    while (m_state == State::Reading) {
        if (!m_haveCount) {
            if (!takeNumber(device, m_count))
                break;
            if (m_count > kMaxArguments)
                return refuse(QStringLiteral("%1 arguments").arg(m_count));
            m_haveCount = true;
        }
        // Checked before a length is read, so a count of 0 completes at once and bytes after the
        // last string stay in the device.
        if (uint32_t(m_arguments.size()) == m_count) {
            m_state = State::Complete;
            break;
        }
        if (!m_haveLength) {
            if (!takeNumber(device, m_length))
                break;
            // Must precede the odd-length test: the null marker is itself odd and would be
            // refused.
            if (m_length == kNullString) {
                m_arguments.append(QString());
                continue;
            }
            if (m_length % 2 != 0)
                return refuse(QStringLiteral("a string of %1 bytes").arg(m_length));
            // The sum is 64-bit, so a huge length can't wrap past the bound.
            if (m_textBytes + m_length > kMaxTextBytes)
                return refuse(QStringLiteral("more than %1 bytes").arg(kMaxTextBytes));
            m_textBytes += m_length;
            m_haveLength = true;
        }
        // Only what is there: read() would first make room for all it is asked.
        m_text += device.read(std::min(qint64(m_length) - m_text.size(), device.bytesAvailable()));
        if (m_text.size() < qsizetype(m_length))
            break;
        // Two bytes make one UTF-16 unit: 00 48 00 69 has length 4 and gives "Hi".
        QString argument(m_text.size() / 2, Qt::Uninitialized);
        qFromBigEndian<char16_t>(m_text.constData(), argument.size(), argument.data());
        m_arguments.append(argument);
        m_text.clear();
        m_haveLength = false;
    }
    return m_state;
}

bool NBHandOverReader::takeNumber(QIODevice &device, uint32_t &number)
{
    // Asks only for the missing bytes: after 00 00, a later 00 03 completes the number 3.
    m_number += device.read(4 - m_number.size());
    if (m_number.size() < 4)
        return false;
    number = qFromBigEndian<uint32_t>(m_number.constData());
    m_number.clear();
    return true;
}

NBHandOverReader::State NBHandOverReader::refuse(const QString &why)
{
    m_refusal = why;
    m_state = State::Refused;
    return m_state;
}
