#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QIODevice;

// The picture of one video track as the file's track header gives it: the
// stored size and whether its matrix turns it by 90 or 270 degrees (a zero
// first coefficient).
struct NBVideoTrackHeader {
    double width = 0;
    double height = 0;
    bool turned = false;
    // The matrix as stored (nine 32-bit fixed-point numbers) and where in
    // the file it lies.
    std::array<uint32_t, 9> matrix{};
    qint64 matrixOffset = -1;
};

// The video tracks' headers of an ISO media file (MP4, QuickTime, M4V...);
// none for any other file or a damaged one. Players report a picture's size
// without its turn, so the size a portrait recording shows comes from here.
std::vector<NBVideoTrackHeader> ReadVideoTrackHeaders(const QString &path);
// The same from an open device, read from its start.
std::vector<NBVideoTrackHeader> ReadVideoTrackHeaders(QIODevice &file);
// Gives the first video track of the file the matrix (how its picture is
// turned), in place; false when the file has no video track or cannot be
// written.
bool WriteFirstVideoTrackMatrix(const QString &path, const std::array<uint32_t, 9> &matrix);
