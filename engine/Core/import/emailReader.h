#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

// Saved e-mail messages (Internet message format with MIME parts) as note
// text: a block of the main header lines, the body (formatted when it is HTML
// and plain e-mail is not asked for), then the message's pictures. A tolerant
// scanner, not a full MIME parser: header fields are found in the header
// block (up to its first empty line), parts by their boundary lines, and each
// part's transfer encoding and character set are decoded. Everything it reads
// stays inside the text; nested parts are followed kMaxEmailNesting deep.

inline constexpr int kMaxEmailNesting = 16;

struct EmailContent
{
    // The body with the header block in front: formatted (rich) or plain.
    std::unique_ptr<QTextDocument> rich;
    QString plain;
    // The encoded pictures (images or PDF documents) in the order they are
    // added after the text: octet-stream parts (those with a file name),
    // then TIFF, PNG, JPEG, JPG and PDF parts, each kind in message order.
    std::vector<QByteArray> pictures;

    EmailContent();
    ~EmailContent();
    EmailContent(EmailContent &&) noexcept;
};

// The message in the file's bytes (UTF-8, else as text of unknown encoding);
// none when it holds none of the header fields From, Subject, Date, To, Cc
// and Bcc, so that it is no e-mail message.
std::optional<EmailContent> ReadEmailMessage(const QByteArray &bytes, bool plainEmail);

// Encoded words ("=?charset?B?...?=", "=?charset?Q?...?=") decoded in place;
// one of an unknown charset becomes nothing, a broken one ends decoding.
void _DecodeString(QString &text);

// A copy without leading and trailing spaces and line feeds, runs of empty
// lines cut to one; none when nothing is left.
std::optional<QString> _CleanUpString(const QString &text);
