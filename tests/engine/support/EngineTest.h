#pragma once

#include "TestHost.h"

#include <gtest/gtest.h>

// Every test of the engine, with a fixture or without, starts and ends with
// the engine's start state (ResetEngineStateForTests, run around each test by
// EngineStateReset.cpp). EngineTest installs a TestHost for the test.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { SetLumaretHost(&host); }

    TestHost host;
};

// As EngineTest, with the engine started (the preferences document made) for
// documents of notes, which take their defaults from it.
class StartedEngineTest : public EngineTest
{
protected:
    void SetUp() override;
};
