#pragma once

#include "Model/NBEngineHost.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"

// The text engine started with the model as its host while it lives, as the
// program starts it: text zidir are laid out and drawn only with a host.
struct TextEngine {
    TextEngine()
    {
        SetLumaretHost(&host);
        if (!g_documentKeyDecoder)
            CreateLumaretXmlDecoder();
        started = FinitLumaret();
    }
    ~TextEngine()
    {
        QuitLumaret();
        ResetEngineStateForTests();
        SetLumaretHost(nullptr);
    }
    TextEngine(const TextEngine &) = delete;
    TextEngine &operator=(const TextEngine &) = delete;

    NBEngineHost host;
    bool started = false;
};
