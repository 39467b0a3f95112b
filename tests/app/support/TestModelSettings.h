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

    uint64_t count = 5;
    int32_t frequency = 3;
    bool showDefaults = true;
    int32_t commandNumber = 0;
    int64_t lastRun = 4;
};
