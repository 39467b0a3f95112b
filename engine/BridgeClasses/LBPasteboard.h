#pragma once

#include "host/pasteboard.h"

#include <QMetaObject>

#include <cstdint>
#include <memory>

class QClipboard;

// The data's flavours copied into a new set; an empty set for no data.
std::unique_ptr<QMimeData> CopyOfMimeData(const QMimeData *data);

// The engine's pasteboards on Qt: the general pasteboard over the system
// clipboard, and private pasteboards over data their caller owns (a drag's
// data, a test's). Main thread only.
//
// The system clipboard keeps no change count: the general pasteboard counts
// the clipboard's change signals from its making on, its own publishing
// included, so a count that still equals the one taken after a copy means no
// program has put anything else there since. A set of flavours for the system
// clipboard is gathered in a new QMimeData and handed over whole by publish,
// so other programs never see half a copy.
class LBPasteboard : public LumaretPasteboard
{
public:
    // The general pasteboard; null without a clipboard (no GUI application).
    static std::unique_ptr<LBPasteboard> general();
    // A private pasteboard over the data; its change count counts its publishing.
    explicit LBPasteboard(QMimeData *data);
    ~LBPasteboard() override;
    LBPasteboard(const LBPasteboard &) = delete;
    LBPasteboard &operator=(const LBPasteboard &) = delete;

    void declareTypes(const QStringList &types, bool add) override;
    void setString(const QString &string, const QString &type) override;
    void setData(const QByteArray &data, const QString &type) override;
    void publish() override;
    int32_t changeCount() const override { return m_changeCount; }
    const QMimeData *contents() override;

    // How many times the system clipboard's contents were asked for.
    int64_t readCount() const { return m_reads; }

private:
    explicit LBPasteboard(QClipboard *clipboard);
    QMimeData *writable();

    QClipboard *m_clipboard = nullptr;  // the general pasteboard's
    QMimeData *m_data = nullptr;        // a private pasteboard's, not owned
    std::unique_ptr<QMimeData> m_pending;
    QMetaObject::Connection m_changed;
    int32_t m_changeCount = 0;
    int64_t m_reads = 0;
};
