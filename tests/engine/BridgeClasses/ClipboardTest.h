#pragma once

#include "EditCommandTest.h"

#include "AlertRecorder.h"
#include "LBPasteboard.h"

#include <QMimeData>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A bridge document with the engine's clipboard installed as the application
// installs it: the general pasteboard over the system clipboard, the paste
// types and their classification. Alerts are recorded.
class ClipboardTest : public EditCommandTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The cp of the first occurrence of the text in the document.
    int32_t at(const std::u16string &text) const;
    // Selects the first occurrence of the text.
    void SelectText(const std::u16string &text);
    // Makes the document "|" and pastes the flavours, as another program's,
    // at the bar.
    void PasteIntoBar(const std::vector<std::pair<QString, QByteArray>> &flavours);

    std::unique_ptr<LBPasteboard> general;
    AlertRecorder alerts;
};

using Flavours = std::vector<std::pair<QString, QByteArray>>;

// Data offering the flavours in order.
std::unique_ptr<QMimeData> MimeWith(const Flavours &flavours);
