#pragma once

#include "TestHost.h"

#include <gtest/gtest.h>

// Installs a TestHost for each test and removes it afterwards.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { SetLumaretHost(&host); }
    void TearDown() override { SetLumaretHost(nullptr); }

    TestHost host;
};

// As EngineTest, with the engine started (the preferences document made) for
// documents of notes, which take their defaults from it.
class StartedEngineTest : public EngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};
