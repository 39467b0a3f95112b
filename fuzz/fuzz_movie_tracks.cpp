// Feeds any bytes to the reader of an ISO media file's video track headers.
// It gives the headers of the tracks it found whole, each with a size that
// is a number of 16.16 fixed point (0 to 65536), or none.

#include "FuzzSupport.h"
#include "Media/NBMovieTracks.h"

#include <QBuffer>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer file(&bytes);
    Check(file.open(QIODevice::ReadOnly));
    for (const NBVideoTrackHeader &track : ReadVideoTrackHeaders(file)) {
        Check(std::isfinite(track.width) && track.width >= 0 && track.width < 65536);
        Check(std::isfinite(track.height) && track.height >= 0 && track.height < 65536);
    }
    return 0;
}
