#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// A format a recording's file can be saved in: one row of the save panel's
// format pop-up and of the conversion. The rows keep their names.
struct NBExportFormat {
    const char *fileType;   // what is written: "aiff", "m4a", "mov", "wav", "m4v", "mp4"
    const char *extension;
    const char *name;
    uint32_t minimumSystem; // 0: offered everywhere
    uint32_t audioFormat;   // four-character code of the sound's encoding
};

constexpr uint32_t FourCharCode(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// Sound: 16-bit PCM in AIFF (big-endian) and WAVE (little-endian), Apple
// Lossless in M4A, AAC in a QuickTime movie.
inline constexpr NBExportFormat kAudioExportFormats[] = {
    {"aiff", "aiff", "AIFF", 0, FourCharCode("lpcm")},
    {"m4a", "m4a", "Apple Lossless", 0, FourCharCode("alac")},
    {"mov", "mov", "QuickTime", 0, FourCharCode("aac ")},
    {"wav", "wav", "WAVE", 0, FourCharCode("lpcm")},
};
// Picture and sound: H.264 and AAC.
inline constexpr NBExportFormat kVideoExportFormats[] = {
    {"m4v", "m4v", "iTunes", 0, FourCharCode("aac ")},
    {"mp4", "mp4", "MPEG-4", 0, FourCharCode("aac ")},
    {"mov", "mov", "QuickTime", 0, FourCharCode("aac ")},
};

// How a conversion ended: the stage that failed ("setup", "reader" or
// "writer") and why; no stage on success.
struct NBExportResult {
    QString failedStage;
    QString reason;
    bool succeeded() const { return failedStage.isEmpty(); }
};

// Converts the file at source into the format at target on a GStreamer
// pipeline, running the main thread's events meanwhile: the first sound
// track as 16-bit stereo at 44,100 Hz in the row's encoding and, with
// picture, the first picture track as H.264 at its own size (a turned
// picture stays turned). It writes into a temporary file beside the target
// and replaces the target with it only once the file is whole, so a failure
// leaves whatever was at the target as it was and no partial file. Progress
// goes to the callback as fractions, once per whole percent, ending at 1.0
// on success. One conversion at a time; main thread only.
NBExportResult ConvertMovie(const QString &source, const NBExportFormat &format, bool withPicture,
                            const QString &target, const std::function<void(double)> &progress);

// For tests: the writer fails after the number of sound buffers (0: never).
void SetExportWriterFailureForTests(int buffers);
