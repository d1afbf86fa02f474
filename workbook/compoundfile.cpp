#include "workbook/compoundfile.h"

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

namespace {

constexpr int kDirectoryEntrySize = 128;
constexpr int kMiniSectorSize = 64;

quint16 Get16(const char *at) { return qFromLittleEndian<quint16>(at); }
quint32 Get32(const char *at) { return qFromLittleEndian<quint32>(at); }

// The sectors of one compound file, read with every number checked.
class SectorReader
{
public:
    SectorReader(const QByteArray &file, int shift)
        : m_file(file), m_size(qsizetype(1) << shift),
          m_count(file.size() / m_size - 1) // the first sector's worth is the header
    {
    }

    qsizetype Size() const { return m_size; }
    bool IsSector(quint32 n) const { return qsizetype(n) < m_count; }
    const char *Sector(quint32 n) const { return m_file.constData() + m_size * (qsizetype(n) + 1); }

    // The sectors of a chain, in order; false for a number outside the file or a chain longer
    // than the file has sectors (a loop).
    bool Chain(const std::vector<quint32> &table, quint32 start, std::vector<quint32> *chain) const
    {
        chain->clear();
        for (quint32 s = start; s != kEndOfChain;) {
            if (!IsSector(s) || s >= table.size() || qsizetype(chain->size()) >= m_count)
                return false;
            chain->push_back(s);
            s = table[s];
        }
        return true;
    }

    void Concatenate(const std::vector<quint32> &chain, QByteArray *bytes) const
    {
        bytes->clear();
        bytes->reserve(qsizetype(chain.size()) * m_size);
        for (const quint32 s : chain)
            bytes->append(Sector(s), m_size);
    }

private:
    const QByteArray &m_file;
    qsizetype m_size;
    qsizetype m_count;
};

} // namespace

CompoundStatus ReadCompoundStream(const QByteArray &file, const QString &name, QByteArray *stream)
{
    static constexpr char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    if (file.size() < kSectorSize || std::memcmp(file.constData(), kSignature, 8) != 0)
        return CompoundStatus::NotCompoundFile;
    const char *header = file.constData();
    const int shift = Get16(header + 30);
    if ((shift != 9 && shift != 12) || Get16(header + 32) != 6)
        return CompoundStatus::Damaged;
    const SectorReader sectors(file, shift);
    const qsizetype idsPerSector = sectors.Size() / 4;
    const qsizetype sectorCount = file.size() / sectors.Size() - 1;
    if (sectorCount <= 0)
        return CompoundStatus::Damaged;

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    const quint32 fatCount = Get32(header + 44);
    if (qsizetype(fatCount) > sectorCount)
        return CompoundStatus::Damaged;
    std::vector<quint32> fatSectors;
    for (quint32 i = 0; i < fatCount && i < quint32(kHeaderDifatEntries); ++i)
        fatSectors.push_back(Get32(header + 76 + 4 * i));
    quint32 difat = Get32(header + 68);
    for (qsizetype guard = 0; fatSectors.size() < fatCount; ++guard) {
        if (!sectors.IsSector(difat) || guard >= sectorCount)
            return CompoundStatus::Damaged;
        const char *sector = sectors.Sector(difat);
        for (qsizetype i = 0; i < idsPerSector - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(Get32(sector + 4 * i));
        difat = Get32(sector + 4 * (idsPerSector - 1));
    }
    std::vector<quint32> fat;
    fat.reserve(fatSectors.size() * idsPerSector);
    for (const quint32 s : fatSectors) {
        if (!sectors.IsSector(s))
            return CompoundStatus::Damaged;
        const char *sector = sectors.Sector(s);
        for (qsizetype i = 0; i < idsPerSector; ++i)
            fat.push_back(Get32(sector + 4 * i));
    }

    std::vector<quint32> chain;
    QByteArray directory;
    if (!sectors.Chain(fat, Get32(header + 48), &chain)
        || chain.empty())
        return CompoundStatus::Damaged;
    sectors.Concatenate(chain, &directory);

    const qsizetype entryCount = directory.size() / kDirectoryEntrySize;
    const char *root = directory.constData();
    if (root[66] != 5)
        return CompoundStatus::Damaged;
    const char *found = nullptr;
    for (qsizetype e = 1; e < entryCount && !found; ++e) {
        const char *entry = root + e * kDirectoryEntrySize;
        const int nameBytes = Get16(entry + 64);
        if (entry[66] != 2 || nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
            continue;
        QString entryName(nameBytes / 2 - 1, Qt::Uninitialized);
        for (qsizetype i = 0; i < entryName.size(); ++i)
            entryName[i] = QChar(Get16(entry + 2 * i));
        if (entryName.compare(name, Qt::CaseInsensitive) == 0)
            found = entry;
    }
    if (!found)
        return CompoundStatus::Missing;

    const quint32 start = Get32(found + 116);
    const qsizetype size = Get32(found + 120); // version 4's high half is beyond any file here
    if (size > file.size())
        return CompoundStatus::Damaged;
    QByteArray bytes;
    if (size < qsizetype(Get32(header + 56))) {
        // In the mini stream: 64-byte sectors inside the root entry's stream, chained by the
        // mini FAT.
        QByteArray container, miniFatBytes;
        if (!sectors.Chain(fat, Get32(root + 116), &chain))
            return CompoundStatus::Damaged;
        sectors.Concatenate(chain, &container);
        container.truncate(std::min<qsizetype>(container.size(), Get32(root + 120)));
        if (!sectors.Chain(fat, Get32(header + 60), &chain))
            return CompoundStatus::Damaged;
        sectors.Concatenate(chain, &miniFatBytes);
        std::vector<quint32> miniFat(miniFatBytes.size() / 4);
        for (size_t i = 0; i < miniFat.size(); ++i)
            miniFat[i] = Get32(miniFatBytes.constData() + 4 * i);
        const qsizetype miniCount = container.size() / kMiniSectorSize;
        const auto inContainer = [miniCount](quint32 s) { return qsizetype(s) < miniCount; };
        for (quint32 s = start; s != kEndOfChain && bytes.size() < size;) {
            if (!inContainer(s) || s >= miniFat.size())
                return CompoundStatus::Damaged;
            bytes.append(container.constData() + qsizetype(s) * kMiniSectorSize, kMiniSectorSize);
            s = miniFat[s];
        }
    } else {
        if (!sectors.Chain(fat, start, &chain))
            return CompoundStatus::Damaged;
        sectors.Concatenate(chain, &bytes);
    }
    if (bytes.size() < size)
        return CompoundStatus::Damaged;
    bytes.truncate(size);
    *stream = bytes;
    return CompoundStatus::Found;
}
