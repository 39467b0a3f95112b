#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Text cleaned for display and for the snippets of search results.

// White space, line ends and control characters trimmed from both ends; inside,
// runs of white space become one space, control characters go, punctuation goes
// when asked, and line ends become spaces (keepLines: a line feed, and a run of
// them one line feed). Nothing when nothing is left.
std::optional<QString> cleanUp(const QString &self, bool keepLines = false, bool stripPunctuation = false);

// A snippet of one line around the key at position (keyLength units long),
// starting one word before the key's word and cut at white space to at most
// maxLength units (0: 100), then cleaned up without line ends. Empty when no
// snippet is left.
QString extract(const QString &self, uint64_t position = 0, uint64_t keyLength = 0,
                uint64_t maxLength = 0, bool stripPunctuation = false);
