#include "layout/headerTabs.h"

namespace {

constexpr uint32_t kCentreTab = 1u << 29;
constexpr uint32_t kRightTab = 2u << 29;

bool LastTabBefore(const ParaProperties &paragraph, int64_t position)
{
    return paragraph.tabCount == 0
           || int64_t{paragraph.tabs[paragraph.tabCount - 1] & 0x1FFFFFF} < position;
}

void AppendTab(ParaProperties *paragraph, int64_t position, uint32_t alignment)
{
    paragraph->tabs[paragraph->tabCount++] =
        static_cast<uint32_t>(std::clamp<int64_t>(position, 0, 0x1FFFFFF)) | alignment;
}

} // namespace

void AddHeaderTabs(const LumaretDoc *document, const Pane *pane, int32_t textWidth,
                   ParaProperties *paragraph)
{
    if (paragraph->tabCount > kMaxTabs - 1)
        return;
    const DocProperties &properties = document->docProps;
    int64_t width = textWidth;
    if (!properties.ignoreMargins || (pane && pane->printing)) {
        width = int64_t{document->paperWidth} * kEmuPerPoint - properties.margins.left
                - properties.margins.right - (properties.mirrorLayout ? properties.gutterWidth : 0);
    }
    const int64_t centre = (int64_t{paragraph->leftIndent} + width - paragraph->rightIndent) / 2;
    if (LastTabBefore(*paragraph, centre))
        AppendTab(paragraph, centre, kCentreTab);
    const int64_t right = width - paragraph->rightIndent;
    if (paragraph->tabCount < kMaxTabs && LastTabBefore(*paragraph, right))
        AppendTab(paragraph, right, kRightTab);
}
