#pragma once

#include <QString>

// Spelling in tests: Enchant reads a temporary configuration folder, which
// orders the hunspell provider first and keeps the personal word lists, so
// that a test neither reads nor changes the user's own. Call before the first
// use of the spelling service in the process. Answers whether the English and
// German hunspell dictionaries are installed; the reason goes to why when not.
bool UseTestDictionaries(QString *why);

// The temporary configuration folder (ENCHANT_CONFIG_DIR).
QString TestDictionaryFolder();
