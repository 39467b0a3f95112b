#pragma once

#include <QString>

// An address that begins with "www." (in any case) with "http://" in front and
// its "www" in lower case; any other text unchanged.
QString NormalizeWwwLink(const QString &text);
