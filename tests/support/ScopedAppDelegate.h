#pragma once

#include "BWKernel.h"
#include "bwMeasure.h"

#include <optional>

// An application delegate with a chosen distance unit (none: the application
// keeps no such setting), installed while it lives. It also starts and ends
// with nothing parsed, so that one test's parse never rounds another's value.
class ScopedAppDelegate : public BWAppDelegate
{
public:
    explicit ScopedAppDelegate(std::optional<int32_t> unit)
        : m_unit(unit), m_previous(BWKernel::appDelegate())
    {
        BWKernel::setAppDelegate(this);
        g_parsedDistanceUnit = kUnitCurrent;
    }
    ~ScopedAppDelegate() override
    {
        BWKernel::setAppDelegate(m_previous);
        g_parsedDistanceUnit = kUnitCurrent;
    }
    ScopedAppDelegate(const ScopedAppDelegate &) = delete;
    ScopedAppDelegate &operator=(const ScopedAppDelegate &) = delete;

    std::optional<int32_t> currentDistanceUnit() const override { return m_unit; }

private:
    std::optional<int32_t> m_unit;
    BWAppDelegate *m_previous;
};
