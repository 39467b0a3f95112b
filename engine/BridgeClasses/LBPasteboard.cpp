/*
 * Collects flavours of data and hands them to the system clipboard or to a caller's own data
 * object. A writer calls declareTypes, then setString or setData, then publish; writable picks the
 * object that the setters fill. For the general pasteboard that is the pending set, which reaches
 * the clipboard only through publish.
 */
#include "LBPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString kPlainString = QStringLiteral("text/plain");

} // namespace

std::unique_ptr<QMimeData> CopyOfMimeData(const QMimeData *data)
{
    auto copy = std::make_unique<QMimeData>();
    if (data) {
        for (const QString &format : data->formats())
            copy->setData(format, data->data(format));
    }
    return copy;
}

std::unique_ptr<LBPasteboard> LBPasteboard::general()
{
    // The cast fails for a plain QCoreApplication or none at all, so the clipboard is not asked
    // for without a GUI.
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard)
        return nullptr;
    return std::unique_ptr<LBPasteboard>(new LBPasteboard(clipboard));
}

LBPasteboard::LBPasteboard(QClipboard *clipboard) : m_clipboard(clipboard)
{
    // The lambda holds this object but the connection lives as long as the clipboard, which is why
    // the destructor must disconnect it.
    m_changed = QObject::connect(clipboard, &QClipboard::changed, clipboard, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++m_changeCount;
    });
}

LBPasteboard::LBPasteboard(QMimeData *data) : m_data(data) {}

LBPasteboard::~LBPasteboard()
{
    QObject::disconnect(m_changed);
}

void LBPasteboard::declareTypes(const QStringList &, bool add)
{
    // QMimeData keeps its flavours in the order they are set, which the
    // writers follow; the declared list itself needs no keeping.
    if (m_clipboard) {
        m_pending = add ? CopyOfMimeData(m_clipboard->mimeData()) : std::make_unique<QMimeData>();
        return;
    }
    if (!add && m_data)
        m_data->clear();
}

QMimeData *LBPasteboard::writable()
{
    // A write with no declareTypes before it adds to a copy of what the clipboard holds.
    if (m_clipboard && !m_pending)
        m_pending = CopyOfMimeData(m_clipboard->mimeData());
    return m_clipboard ? m_pending.get() : m_data;
}

void LBPasteboard::setString(const QString &string, const QString &type)
{
    QMimeData *data = writable();
    if (!data)
        return;
    if (type == kPlainString)
        data->setText(string);
    else
        data->setData(type, string.toUtf8());
}

void LBPasteboard::setData(const QByteArray &bytes, const QString &type)
{
    if (QMimeData *data = writable())
        data->setData(type, bytes);
}

void LBPasteboard::publish()
{
    if (!m_clipboard) {
        ++m_changeCount;
        return;
    }
    // The clipboard takes ownership and the pending set is left empty, so a second publish with
    // nothing new written does nothing.
    if (m_pending)
        m_clipboard->setMimeData(m_pending.release(), QClipboard::Clipboard);
}

const QMimeData *LBPasteboard::contents()
{
    if (!m_clipboard)
        return m_data;
    ++m_reads;
    return m_clipboard->mimeData(QClipboard::Clipboard);
}
