#include "Media/NBRecorder.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>

#include <algorithm>

namespace {

// Qt Multimedia's devices: microphones are PulseAudio sources, cameras
// video4linux devices, both named by Qt's id.
class MachineDevices : public NBCaptureDevices
{
public:
    QVariantList audioInputs() const override
    {
        return Dicts(QMediaDevices::defaultAudioInput(), QMediaDevices::audioInputs());
    }
    QVariantList videoInputs() const override
    {
        return Dicts(QMediaDevices::defaultVideoInput(), QMediaDevices::videoInputs());
    }
    NBCaptureSource audioSource(const QString &guid) const override
    {
        const QAudioDevice device = Chosen(guid, QMediaDevices::defaultAudioInput(), QMediaDevices::audioInputs());
        if (device.isNull())
            return NBCaptureSource();
        return NBCaptureSource{"pulsesrc", {{QStringLiteral("device"), QString::fromUtf8(device.id())}}};
    }
    NBCaptureSource videoSource(const QString &guid, bool *hasSound) const override
    {
        *hasSound = false;
        const QCameraDevice device = Chosen(guid, QMediaDevices::defaultVideoInput(), QMediaDevices::videoInputs());
        if (device.isNull())
            return NBCaptureSource();
        return NBCaptureSource{"v4l2src", {{QStringLiteral("device"), QString::fromUtf8(device.id())}}};
    }
    bool supportsSize(const QString &guid, QSizeF size) const override
    {
        const QCameraDevice device = Chosen(guid, QMediaDevices::defaultVideoInput(), QMediaDevices::videoInputs());
        const QList<QCameraFormat> formats = device.videoFormats();
        return std::any_of(formats.cbegin(), formats.cend(),
                           [&](const QCameraFormat &format) { return QSizeF(format.resolution()) == size; });
    }
    QSizeF largestSize(const QString &guid) const override
    {
        const QCameraDevice device = Chosen(guid, QMediaDevices::defaultVideoInput(), QMediaDevices::videoInputs());
        QSize largest(0, 0);
        for (const QCameraFormat &format : device.videoFormats()) {
            const QSize size = format.resolution();
            if (qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height())
                largest = size;
        }
        return QSizeF(largest);
    }

private:
    // The default device first; none without a default.
    template <typename Device>
    static QVariantList Dicts(const Device &fallback, const QList<Device> &devices)
    {
        QVariantList dicts;
        if (fallback.isNull())
            return dicts;
        QList<Device> ordered{fallback};
        for (const Device &device : devices)
            if (device.id() != fallback.id())
                ordered.append(device);
        for (const Device &device : ordered)
            dicts.append(QVariantMap{{QStringLiteral("name"), device.description()},
                                     {QStringLiteral("guid"), QString::fromUtf8(device.id())}});
        return dicts;
    }
    // The device of the GUID while it is connected, else the default.
    template <typename Device>
    static Device Chosen(const QString &guid, const Device &fallback, const QList<Device> &devices)
    {
        for (const Device &device : devices)
            if (!guid.isEmpty() && QString::fromUtf8(device.id()) == guid)
                return device;
        return fallback;
    }
};

NBCaptureDevices *g_devices = nullptr;

} // namespace

void SetCaptureDevices(NBCaptureDevices *devices)
{
    g_devices = devices;
}

NBCaptureDevices &CaptureDevices()
{
    static MachineDevices machine;
    return g_devices ? *g_devices : machine;
}
