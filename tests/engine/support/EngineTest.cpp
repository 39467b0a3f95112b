#include "EngineTest.h"

#include "host/lumaret.h"

void StartedEngineTest::SetUp()
{
    EngineTest::SetUp();
    ASSERT_TRUE(FinitLumaret());
}
