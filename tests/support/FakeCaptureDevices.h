#pragma once

#include "Media/NBRecorder.h"

#include <QList>
#include <QSizeF>

// GStreamer's live test sources in place of the machine's devices while it
// lives: a tone for the microphone, bars for the camera; either can be taken
// away (a null source) or broken (a source that does not exist).
class FakeCaptureDevices : public NBCaptureDevices
{
public:
    FakeCaptureDevices() { SetCaptureDevices(this); }
    ~FakeCaptureDevices() override { SetCaptureDevices(nullptr); }
    FakeCaptureDevices(const FakeCaptureDevices &) = delete;
    FakeCaptureDevices &operator=(const FakeCaptureDevices &) = delete;

    QVariantList audioInputs() const override { return {}; }
    QVariantList videoInputs() const override { return {}; }
    NBCaptureSource audioSource(const QString &) const override { return microphone; }
    NBCaptureSource videoSource(const QString &, bool *hasSound) const override
    {
        *hasSound = false;
        return camera;
    }
    bool supportsSize(const QString &, QSizeF size) const override { return sizes.contains(size); }
    QSizeF largestSize(const QString &) const override
    {
        QSizeF largest(0, 0);
        for (const QSizeF &size : sizes)
            if (size.width() * size.height() > largest.width() * largest.height())
                largest = size;
        return largest;
    }

    NBCaptureSource microphone{"audiotestsrc", {{QStringLiteral("is-live"), true}, {QStringLiteral("freq"), 440}}};
    NBCaptureSource camera{"videotestsrc", {{QStringLiteral("is-live"), true}}};
    QList<QSizeF> sizes{QSizeF(320, 240)};
};
