#pragma once

#include <QString>

#include <functional>

class QMenu;
class QWidget;

// The insert-code menu of the find fields: by item tag, 0 "^^" (a caret),
// 1 em dash, 2 en dash, 3 "^l" (line break), 4 non-breaking hyphen,
// 5 no-break space, 6 "^p" (paragraph end), 7 "^t" (tab), 8 "^-" (optional
// hyphen), 9 "^g" (any picture), 10 "^c" (any check box).
inline constexpr int kFindCodeCount = 11;

// The codes from this tag on find no text: they stand for the whole string.
inline constexpr int kFirstWholeFindCode = 9;

// The code of the tag; empty outside the table.
QString FindCode(int tag);

// A menu of the codes whose items call chosen with their tags.
QMenu *MakeFindCodeMenu(QWidget *parent, std::function<void(int tag)> chosen);
