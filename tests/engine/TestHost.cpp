#include "TestHost.h"

#include "fontNames.h"
#include "lumaret.h"

int32_t TestHost::SetDefaultFont(CharProperties &properties)
{
    calls << "SetDefaultFont";
    properties.fontIndex = static_cast<uint16_t>(IndexOfFont(defaultFontName));
    properties.quarto = defaultQuarto;
    return defaultQuarto;
}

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
