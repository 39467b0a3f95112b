#pragma once

#include <cstdint>

// The user preferences the model reads, kept by the preferences controller
// above the model. The controller installs itself at start (null removes
// it); until then, and in tests that install none, the preferences' own
// defaults answer.
class NBModelSettings
{
public:
    virtual ~NBModelSettings() = default;
    // How many backups to keep; 0 makes none.
    virtual uint64_t backupCount() const { return 5; }
    // 2 weekly, 3 daily, 4 hourly; below 2 no automatic backups.
    virtual int32_t backupFrequency() const { return 3; }
    // Whether the built-in tags are listed on tag menus.
    virtual bool showDefaultTags() const { return true; }
    // What Ctrl+number does in text; 4 applies tags.
    virtual int32_t commandNumFunction() const { return 0; }
    // The version of the application that ran last (4 is this one's).
    virtual int64_t lastRunVersion() const { return 4; }
    // The icon size of new file notes and the font size of new link notes, in points.
    virtual uint64_t fileIconSize() const { return 128; }
    virtual uint64_t defaultLinkSize() const { return 12; }
};

void SetModelSettings(const NBModelSettings *settings);
// The installed settings, or the defaults.
const NBModelSettings &ModelSettings();
