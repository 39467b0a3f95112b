#pragma once

#include "BWColor.h"

#include <QColor>

#include <cstdint>
#include <functional>
#include <optional>

class QObject;

// The shared colour panel edits one thing at a time for one client: the
// client (g_colorPanelClient) and its tag (g_colorPanelTag) say what, and
// only the client's handler hears the panel's colours. While the panel is
// being set up the ready flag is off, so that setting its colour is not
// taken for the user's choice. Main thread only.

// Shows the panel for the client with the colour (none: the clear colour);
// from now on its colours go to the handler, until another client takes the
// panel or it closes.
void ShowColorPanelFor(QObject *client, int32_t tag, const std::optional<BWColor> &initialColor,
                       std::function<void(const QColor &)> changed);
// The panel closed: its client and tag are forgotten, nobody hears it.
void DismissColorPanel();
