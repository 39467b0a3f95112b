/*
 * Hands the one shared colour panel from client to client. Showing it cuts the previous client's
 * connections, sets the panel up with the ready flag off and then connects the new handler;
 * dismissing it undoes all this.
 */
#include "colorPanelClient.h"

#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "NotificationCenter.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"

#include <QColorDialog>

void ShowColorPanelFor(QObject *client, int32_t tag, const std::optional<BWColor> &initialColor,
                       std::function<void(const QColor &)> changed)
{
    QColorDialog *panel = SharedColorPanel();
    // A null receiver cuts every connection to the signal, whoever made it, so handlers don't pile
    // up from one showing to the next.
    QObject::disconnect(panel, &QColorDialog::currentColorChanged, nullptr, nullptr);
    QObject::disconnect(panel, &QDialog::finished, nullptr, nullptr);
    QObject::connect(panel, &QDialog::finished, panel, [] { DismissColorPanel(); });
    g_colorPanelReady = false;
    panel->setOption(QColorDialog::ShowAlphaChannel);
    panel->setCurrentColor(QColorFromColor(initialColor.value_or(BWColor::clearColor())));
    g_colorPanelClient = client;
    g_colorPanelTag = tag;
    g_colorPanelReady = true;
    // Connected after the initial colour is set, so the handler doesn't hear that one. With the
    // client as context, Qt drops the connection when the client is destroyed.
    QObject::connect(panel, &QColorDialog::currentColorChanged, client, std::move(changed));
    // Other colour wells let go of the panel; the client names itself.
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.deactColor"), client);
    panel->show();
    panel->raise();
}

void DismissColorPanel()
{
    g_colorPanelClient = nullptr;
    g_colorPanelTag = 0;
    // Checked before asking for the panel, as there is nothing to disconnect or hide without one.
    if (!SharedColorPanelExists())
        return;
    QColorDialog *panel = SharedColorPanel();
    QObject::disconnect(panel, &QColorDialog::currentColorChanged, nullptr, nullptr);
    QObject::disconnect(panel, &QDialog::finished, nullptr, nullptr);
    if (panel->isVisible())
        panel->hide();
}
