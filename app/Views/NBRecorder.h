#pragma once

#include <QVariantList>

// The recording side's knowledge of the machine's capture devices.
class NBRecorder
{
public:
    // One dictionary per microphone, {"name", "guid"}, the guid being the
    // device's id; empty without a sound server or device.
    static QVariantList copyAudioInputDicts();
    // The same for cameras.
    static QVariantList copyVideoInputDicts();
};
