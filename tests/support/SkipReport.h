#pragma once

#include <gtest/gtest.h>

// A test that needs rights the process may lack (mounting a small file system,
// an immutable flag, becoming another user) skips with this mark before its
// reason, so that the test script can tell a root run that skipped one of them.
inline constexpr const char *kNeedsPrivilege = "needs privilege: ";

#define QUILO_SKIP_WITHOUT_PRIVILEGE() GTEST_SKIP() << kNeedsPrivilege
