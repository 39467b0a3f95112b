#pragma once

#include <QCoreApplication>

#include <memory>

// The application object that main-thread completions (work orders, watch
// timers) need, made when the test program has none and dropped again.
class ScopedCoreApplication
{
public:
    ScopedCoreApplication()
    {
        if (QCoreApplication::instance())
            return;
        static int argc = 1;
        static char name[] = "quilo_model_tests";
        static char *argv[] = {name, nullptr};
        m_application = std::make_unique<QCoreApplication>(argc, argv);
    }

private:
    std::unique_ptr<QCoreApplication> m_application;
};
