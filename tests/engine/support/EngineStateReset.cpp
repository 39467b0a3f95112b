#include "host/engineState.h"

#include <gtest/gtest.h>

namespace {

// Puts the engine back to its start state before and after every test, so no
// test sees what another left behind. It runs outside the fixture: after its
// members, documents among them, are gone.
class EngineStateReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { ResetEngineStateForTests(); }
    void OnTestEnd(const ::testing::TestInfo &) override { ResetEngineStateForTests(); }
};

[[maybe_unused]] const bool g_resetRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineStateReset);
    return true;
}();

} // namespace
