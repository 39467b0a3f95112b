/*
 * Starts the engine after the host is installed and stops it before removal.
 */
#include "EngineTest.h"

#include "lumaret.h"

void StartedEngineTest::SetUp()
{
    EngineTest::SetUp();
    ASSERT_TRUE(FinitLumaret());
}

void StartedEngineTest::TearDown()
{
    QuitLumaret();
    EngineTest::TearDown();
}
