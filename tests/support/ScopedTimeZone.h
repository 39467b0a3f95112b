#pragma once

#include "ScopedEnvironment.h"

#include <QString>

#include <ctime>
#include <optional>

// Puts the process in a time zone (a TZ value), as a person's clock would
// be, while it lives, and back in the earlier one when it ends.
class ScopedTimeZone
{
public:
    ScopedTimeZone() = default;
    explicit ScopedTimeZone(const char *zone) { set(zone); }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

    ~ScopedTimeZone()
    {
        m_environment.reset();
        tzset();
    }

    void set(const char *zone)
    {
        m_environment->set("TZ", QString::fromLatin1(zone));
        tzset();
    }

private:
    // Ended before the zone is read again.
    std::optional<ScopedEnvironment> m_environment{std::in_place};
};
