#pragma once

#include "BWPreferences.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "Model/NBEngineHost.h"
#include "ScopedEnvironment.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

// The notebook manager of the model benchmarks, made once for the program,
// with HOME and the XDG folders in a temporary folder of its own, and the
// text engine started with the model as its host, as the program starts it.
struct BenchManager {
    BenchManager()
    {
        SetLumaretHost(&engineHost);
        CreateLumaretXmlDecoder();
        if (!FinitLumaret()) {
            std::fprintf(stderr, "bench_quilo_model: the text engine did not start\n");
            std::abort();
        }
        environment.set("HOME", folder.path());
        environment.set("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")));
        environment.set("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")));
        environment.set("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")));
        preferences = std::make_unique<BWPreferences>();
        manager = std::make_unique<NBNotebookManager>(*preferences);
        if (!manager->identifyNotebookFolder()) {
            std::fprintf(stderr, "bench_quilo_model: no notebook folder\n");
            std::abort();
        }
    }

    NBEngineHost engineHost;
    QTemporaryDir folder;
    ScopedEnvironment environment;
    std::unique_ptr<BWPreferences> preferences;
    std::unique_ptr<NBNotebookManager> manager;
};

inline BenchManager &SharedBenchManager()
{
    static BenchManager shared;
    return shared;
}
