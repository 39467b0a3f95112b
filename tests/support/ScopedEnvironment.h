#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Sets environment variables (none: unsets them) while it lives and restores
// their earlier values when it ends.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            apply(it->first, it->second);
    }

    void set(const char *name, const std::optional<QString> &value)
    {
        std::optional<QByteArray> previous;
        if (qEnvironmentVariableIsSet(name))
            previous = qgetenv(name);
        m_saved.emplace_back(name, previous);
        apply(name, value ? std::optional<QByteArray>(value->toLocal8Bit()) : std::nullopt);
    }

private:
    static void apply(const char *name, const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};
