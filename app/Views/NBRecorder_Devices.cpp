/*
 * Turns the capture devices that Qt Multimedia reports at the time of the call into lists of name
 * and guid dictionaries, with one template serving both kinds since each device class has
 * description() and id().
 */
#include "Views/NBRecorder.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QMediaDevices>

namespace {

template <typename Device>
QVariantList DeviceDicts(const QList<Device> &devices)
{
    QVariantList dicts;
    for (const Device &device : devices)
        dicts.append(QVariantMap{{QStringLiteral("name"), device.description()},
                                 {QStringLiteral("guid"), QString::fromUtf8(device.id())}});
    return dicts;
}

} // namespace

QVariantList NBRecorder::copyAudioInputDicts()
{
    return DeviceDicts(QMediaDevices::audioInputs());
}

QVariantList NBRecorder::copyVideoInputDicts()
{
    return DeviceDicts(QMediaDevices::videoInputs());
}
