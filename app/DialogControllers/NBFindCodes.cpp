/*
 * Keeps the table of find codes and serves it in two ways: as a lookup by tag and as a menu that
 * reports the chosen tag to a callback. The tag is the row number, so both ways agree only through
 * the table's order.
 */
#include "DialogControllers/NBFindCodes.h"

#include <QMenu>

#include <array>

namespace {

struct CodeItem {
    const char16_t *title;
    const char16_t *code;
};

// Moving a row changes its tag; the whole-string codes must stay last, from kFirstWholeFindCode
// on.
constexpr std::array<CodeItem, kFindCodeCount> kCodes = {{
    {u"Caret", u"^^"},
    {u"Em Dash", u"\u2014"},
    {u"En Dash", u"\u2013"},
    {u"Line Break", u"^l"},
    {u"Non-breaking Hyphen", u"\u2011"},
    {u"No-break Space", u"\u00A0"},
    {u"Paragraph End", u"^p"},
    {u"Tab", u"^t"},
    {u"Optional Hyphen", u"^-"},
    {u"Any Picture", u"^g"},
    {u"Any Check Box", u"^c"},
}};

} // namespace

QString FindCode(int tag)
{
    return tag >= 0 && tag < kFindCodeCount ? QString::fromUtf16(kCodes[size_t(tag)].code) : QString();
}

QMenu *MakeFindCodeMenu(QWidget *parent, std::function<void(int tag)> chosen)
{
    auto *menu = new QMenu(parent);
    for (int tag = 0; tag < kFindCodeCount; ++tag) {
        QAction *item = menu->addAction(QString::fromUtf16(kCodes[size_t(tag)].title));
        // Each item holds its own copy of chosen, so the callback outlives this call.
        QObject::connect(item, &QAction::triggered, menu, [chosen, tag] { chosen(tag); });
    }
    return menu;
}
