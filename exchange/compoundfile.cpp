#include "exchange/compoundfile.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr int kSectorSize = 512;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifatSector = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kHeaderDifatEntries = 109;
constexpr int kEntriesPerSector = kSectorSize / 4;          // 128 sector ids
constexpr int kDifatEntriesPerSector = kEntriesPerSector - 1; // the last one links on
constexpr int kMiniStreamCutoff = 4096;

void Put16(char *at, quint16 value) { qToLittleEndian(value, at); }
void Put32(char *at, quint32 value) { qToLittleEndian(value, at); }

qsizetype SectorsFor(qsizetype bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

// Offset of sector n in the file: the 512-byte header comes first.
qsizetype SectorOffset(qsizetype n) { return kSectorSize * (n + 1); }

void PutDirectoryEntry(char *at, const char16_t *name, quint8 type, quint32 child,
                       quint32 start, quint32 size)
{
    const qsizetype length = std::char_traits<char16_t>::length(name);
    for (qsizetype i = 0; i < length; ++i)
        Put16(at + 2 * i, static_cast<quint16>(name[i]));
    Put16(at + 64, static_cast<quint16>(2 * (length + 1))); // bytes, with the closing NUL
    at[66] = static_cast<char>(type);
    at[67] = 1; // black: a tree of one node is trivially red-black
    Put32(at + 68, kNoStream);
    Put32(at + 72, kNoStream);
    Put32(at + 76, child);
    Put32(at + 116, start);
    Put32(at + 120, size);
}

} // namespace

QByteArray CompoundFileWithWorkbook(const QByteArray &stream)
{
    const qsizetype streamSize = std::max<qsizetype>(stream.size(), kMiniStreamCutoff);
    const qsizetype streamSectors = SectorsFor(streamSize);
    constexpr qsizetype directorySectors = 1; // root, Workbook and two unused entries

    // The FAT covers itself and the DIFAT sectors too, so count until the numbers settle.
    qsizetype fatSectors = 0;
    qsizetype difatSectors = 0;
    for (;;) {
        const qsizetype total = fatSectors + difatSectors + directorySectors + streamSectors;
        const qsizetype fat = (total + kEntriesPerSector - 1) / kEntriesPerSector;
        const qsizetype difat = fat > kHeaderDifatEntries
            ? (fat - kHeaderDifatEntries + kDifatEntriesPerSector - 1) / kDifatEntriesPerSector
            : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const qsizetype firstDifat = fatSectors;
    const qsizetype directory = firstDifat + difatSectors;
    const qsizetype firstStream = directory + directorySectors;
    const qsizetype sectorCount = firstStream + streamSectors;

    QByteArray file(SectorOffset(sectorCount), '\0');
    char *data = file.data();

    // Header.
    static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(data, kSignature, sizeof kSignature);
    Put16(data + 24, 0x003E);  // minor version
    Put16(data + 26, 0x0003);  // major version 3: 512-byte sectors
    Put16(data + 28, 0xFFFE);  // little-endian
    Put16(data + 30, 9);       // sector size 2^9
    Put16(data + 32, 6);       // mini sector size 2^6
    Put32(data + 44, static_cast<quint32>(fatSectors));
    Put32(data + 48, static_cast<quint32>(directory));
    Put32(data + 56, kMiniStreamCutoff);
    Put32(data + 60, kEndOfChain); // no mini FAT
    Put32(data + 68, difatSectors ? static_cast<quint32>(firstDifat) : kEndOfChain);
    Put32(data + 72, static_cast<quint32>(difatSectors));
    for (int i = 0; i < kHeaderDifatEntries; ++i)
        Put32(data + 76 + 4 * i, i < fatSectors ? static_cast<quint32>(i) : kFreeSector);

    // DIFAT sectors: the FAT sector ids after the header's 109, each sector linking to the next.
    for (qsizetype d = 0; d < difatSectors; ++d) {
        char *sector = data + SectorOffset(firstDifat + d);
        for (int i = 0; i < kDifatEntriesPerSector; ++i) {
            const qsizetype fat = kHeaderDifatEntries + d * kDifatEntriesPerSector + i;
            Put32(sector + 4 * i, fat < fatSectors ? static_cast<quint32>(fat) : kFreeSector);
        }
        Put32(sector + 4 * kDifatEntriesPerSector,
              d + 1 < difatSectors ? static_cast<quint32>(firstDifat + d + 1) : kEndOfChain);
    }

    // FAT.
    auto setFat = [&](qsizetype sector, quint32 next) {
        Put32(data + SectorOffset(sector / kEntriesPerSector) + 4 * (sector % kEntriesPerSector), next);
    };
    for (qsizetype s = 0; s < fatSectors * kEntriesPerSector; ++s)
        setFat(s, kFreeSector);
    for (qsizetype s = 0; s < fatSectors; ++s)
        setFat(s, kFatSector);
    for (qsizetype s = firstDifat; s < directory; ++s)
        setFat(s, kDifatSector);
    setFat(directory, kEndOfChain);
    for (qsizetype s = firstStream; s < sectorCount; ++s)
        setFat(s, s + 1 < sectorCount ? static_cast<quint32>(s + 1) : kEndOfChain);

    // Directory: the root storage with the Workbook stream as its only child.
    char *entries = data + SectorOffset(directory);
    PutDirectoryEntry(entries, u"Root Entry", 5, 1, kEndOfChain, 0);
    PutDirectoryEntry(entries + 128, u"Workbook", 2, kNoStream, static_cast<quint32>(firstStream),
                      static_cast<quint32>(streamSize));
    for (int unused = 2; unused < 4; ++unused) {
        char *entry = entries + 128 * unused;
        Put32(entry + 68, kNoStream);
        Put32(entry + 72, kNoStream);
        Put32(entry + 76, kNoStream);
    }

    std::memcpy(data + SectorOffset(firstStream), stream.constData(), stream.size());
    return file;
}
