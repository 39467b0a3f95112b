#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// Resource forks and their AppleDouble companions, made by the tests that read them.

struct ForkResource {
    QByteArray type;  // four characters
    int16_t id;
    QByteArray data;
};

inline void AppendBig(QByteArray &bytes, uint64_t value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// A resource fork laid out as the format describes: a 16-byte header, the data
// section (each resource's length, then its bytes) and the map, whose type list
// is followed by the reference lists. Resources of one type must be adjacent.
inline QByteArray ResourceFork(const QList<ForkResource> &resources)
{
    QByteArray data;
    QList<uint32_t> dataOffsets;
    for (const ForkResource &resource : resources) {
        dataOffsets.append(uint32_t(data.size()));
        AppendBig(data, uint64_t(resource.data.size()), 4);
        data += resource.data;
    }
    QList<QByteArray> types;
    for (const ForkResource &resource : resources) {
        if (types.isEmpty() || types.last() != resource.type)
            types.append(resource.type);
    }
    QByteArray typeList;
    AppendBig(typeList, uint64_t(types.size() - 1) & 0xFFFF, 2);
    QByteArray references;
    const uint64_t referencesStart = 2 + 8 * uint64_t(types.size());
    for (const QByteArray &type : types) {
        qsizetype count = 0;
        const uint64_t listOffset = referencesStart + uint64_t(references.size());
        for (qsizetype i = 0; i < resources.size(); ++i) {
            if (resources[i].type != type)
                continue;
            ++count;
            AppendBig(references, uint16_t(resources[i].id), 2);
            AppendBig(references, 0xFFFF, 2);  // no name
            AppendBig(references, 0, 1);
            AppendBig(references, dataOffsets[i], 3);
            AppendBig(references, 0, 4);
        }
        typeList += type;
        AppendBig(typeList, uint64_t(count - 1), 2);
        AppendBig(typeList, listOffset, 2);
    }
    const uint32_t dataStart = 16;
    const uint32_t mapStart = dataStart + uint32_t(data.size());
    QByteArray map(24, '\0');
    AppendBig(map, 28, 2);  // the type list follows the map's own fields
    AppendBig(map, 0, 2);
    map += typeList + references;

    QByteArray fork;
    AppendBig(fork, dataStart, 4);
    AppendBig(fork, mapStart, 4);
    AppendBig(fork, uint64_t(data.size()), 4);
    AppendBig(fork, uint64_t(map.size()), 4);
    return fork + data + map;
}

// The AppleDouble companion that carries a fork: magic, version, filler, one
// entry (id 2, the resource fork) and the fork.
inline QByteArray AppleDouble(const QByteArray &fork)
{
    QByteArray file;
    AppendBig(file, 0x00051607, 4);
    AppendBig(file, 0x00020000, 4);
    file += QByteArray(16, '\0');
    AppendBig(file, 1, 2);
    AppendBig(file, 2, 4);
    AppendBig(file, 38, 4);
    AppendBig(file, uint64_t(fork.size()), 4);
    return file + fork;
}
