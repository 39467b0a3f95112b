/*
 * Runs a dialog as a sheet on a host window and tells the asker once how it ended, then disposes
 * of the dialog. The buttons lead to accept or reject, both of which emit finished, and runSheet
 * hangs the asker's callback on that signal. Two helpers pack a page point into the 32-bit context
 * an asker may pass along.
 */
#include "DialogControllers/NBSheetDialog.h"

#include "Controllers/NBAppController.h"
#include "DialogControllers/NBDialogHelpDialog.h"

#include <QDialogButtonBox>
#include <QPointF>
#include <QPushButton>

uint32_t PackSheetPoint(const QPointF &point)
{
    // Clamps to the signed 16-bit range and drops the fraction. Going through uint16_t keeps a
    // negative x from spilling sign bits into y's half: (-2, 3) packs to 0x0003FFFE.
    const auto half = [](double value) { return uint32_t(uint16_t(int16_t(qBound(-32768.0, value, 32767.0)))); };
    return half(point.x()) | half(point.y()) << 16;
}

QPointF UnpackSheetPoint(uint32_t context)
{
    // The int16_t casts bring the sign back: 0xFFFE becomes -2.
    return QPointF(int16_t(context & 0xFFFF), int16_t(context >> 16));
}

QWidget *NBSheetDialog::currentHostWindow()
{
    const NBAppController *application = NBAppController::current();
    return application ? application->currentWindow() : nullptr;
}

NBSheetDialog::NBSheetDialog(const QString &helpKey, const QString &helpName)
    : m_helpKey(helpKey), m_helpName(helpName)
{
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { ok(); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &NBSheetDialog::cancel);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this,
            [this] { NBDialogHelpDialog::giveHelp(m_helpKey, m_helpName); });
}

QPushButton *NBSheetDialog::okButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

void NBSheetDialog::runSheet(QWidget *host, const QObject *target, std::function<void(bool success)> finished)
{
    m_hostWindow = host;
    // The Qt::Dialog flag must be passed, as setParent without flags would turn the dialog into a
    // plain child widget inside the host.
    if (host)
        setParent(host, Qt::Dialog);
    setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
    const QPointer<const QObject> guard(target);
    // A null guard alone could mean that no target was given or that it has gone; this flag tells
    // the two apart, and just the second silences the callback.
    const bool guarded = target != nullptr;
    connect(this, &QDialog::finished, this, [this, guard, guarded, finished = std::move(finished)](int result) {
        hide();
        if (!guarded || guard)
            finished(result == QDialog::Accepted);
        // Deferred deletion keeps the dialog alive while finished reads its results and while the
        // signal is still being delivered.
        deleteLater();
    });
    open();
}
