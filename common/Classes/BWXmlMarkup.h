#pragma once

#include <QLatin1String>

// The delimiters of comments and CDATA sections, which both the decoder's
// reading and its navigation look for.
namespace BWXmlMarkup {

inline constexpr QLatin1String kCommentStart("<!--");
inline constexpr QLatin1String kCommentEnd("-->");
inline constexpr QLatin1String kCDataStart("<![CDATA[");
inline constexpr QLatin1String kCDataEnd("]]>");

} // namespace BWXmlMarkup
