#pragma once

#include "Model/NBModelSettings.h"

// The preferences the model reads, as a test sets them; installed while it lives.
class TestModelSettings : public NBModelSettings
{
public:
    TestModelSettings() { SetModelSettings(this); }
    ~TestModelSettings() override { SetModelSettings(nullptr); }
    TestModelSettings(const TestModelSettings &) = delete;
    TestModelSettings &operator=(const TestModelSettings &) = delete;

    uint64_t backupCount() const override { return count; }
    int32_t backupFrequency() const override { return frequency; }
    bool showDefaultTags() const override { return showDefaults; }
    int32_t commandNumFunction() const override { return commandNumber; }
    int64_t lastRunVersion() const override { return lastRun; }
    bool allowDarkMode() const override { return allowDark; }
    bool darkAppearance() const override { return dark; }
    Kolor floaterBackgroundKolor() const override { return floater; }
    QString shortcutForFkey(uint32_t index) const override { return index < 12 ? shortcuts[index] : QString(); }
    bool autoCalculate() const override { return calculate; }
    bool newTextDate() const override { return dated; }
    DateTextOptions dateTextOptions() const override { return dateText; }

    uint64_t count = 5;
    int32_t frequency = 3;
    bool showDefaults = true;
    int32_t commandNumber = 0;
    int64_t lastRun = 4;
    bool allowDark = false;
    bool dark = false;
    bool dated = false;
    DateTextOptions dateText;
    Kolor floater{0x64F0E0D0u};
    QString shortcuts[12];
    bool calculate = true;
};
