#pragma once

#include <cstdint>
#include <optional>

// What the library asks of the application: settings that only the application
// knows. The application shell implements it and installs its instance at launch.
class BWAppDelegate
{
public:
    virtual ~BWAppDelegate() = default;

    // The user's distance unit code (0 to 11); none when the application keeps
    // no such setting.
    virtual std::optional<int32_t> currentDistanceUnit() const = 0;
};

// The process-wide application delegate; not owned, null until one is installed.
void SetAppDelegate(BWAppDelegate *delegate);
BWAppDelegate *AppDelegate();
