/*
 * Connects the engine's clipboard to the system clipboard for each test and takes it off again, in
 * reverse order of dependence. Its helpers find text, select it, and paste data made from a list
 * of flavours without using the system clipboard.
 */
#include "ClipboardTest.h"

#include "LBClipboard.h"
#include "PasteClassification.h"
#include "TestDocuments.h"
#include "bwPasteboard.h"
#include "host/engineState.h"
#include "host/pasteboard.h"

namespace {

const QString kInternalLinkType = QStringLiteral("hfquilo.clipboard.link3");

} // namespace

void ClipboardTest::SetUp()
{
    EditCommandTest::SetUp();
    BWAlertService::setSharedService(&alerts);
    general = LBPasteboard::general();
    ASSERT_TRUE(general);
    SetGeneralPasteboard(general.get());
    SetPasteboardExtraTypes(QLatin1String(kLumaretClipboardType), kInternalLinkType);
    InstallPasteClassification();
}

void ClipboardTest::TearDown()
{
    SetPasteboardExtraTypes({}, {});
    // The engine holds a bare pointer to this pasteboard, so it is cleared before the object goes.
    SetGeneralPasteboard(nullptr);
    general.reset();
    BWAlertService::setSharedService(nullptr);
    EditCommandTest::TearDown();
}

int32_t ClipboardTest::at(const std::u16string &text) const
{
    // A text that does not occur gives -1.
    return int32_t(DocumentText(doc()).find(text));
}

void ClipboardTest::SelectText(const std::u16string &text)
{
    const int32_t first = at(text);
    Select(first, first + int32_t(text.size()));
}

void ClipboardTest::PasteIntoBar(const Flavours &flavours)
{
    MakeDocument(u"|\n");
    const std::unique_ptr<QMimeData> data = MimeWith(flavours);
    LBPasteboard pasteboard(data.get());
    // Pasting in front of the bar keeps the bar as a marker of where the pasted content ends.
    Select(at(u"|"), at(u"|"));
    editor().paste(&pasteboard, false);
}

std::unique_ptr<QMimeData> MimeWith(const Flavours &flavours)
{
    auto data = std::make_unique<QMimeData>();
    for (const auto &[type, bytes] : flavours)
        data->setData(type, bytes);
    return data;
}
