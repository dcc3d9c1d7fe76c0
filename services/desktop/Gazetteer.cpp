/*
 * Answers place-name searches and nearest-place lookups from a read-only binary file mapped into
 * memory. The constructor checks the header, the checksum and every offset and index a lookup will
 * follow, so the readers later index the mapping without further bounds checks. search folds the
 * query with foldForSearch, looks names up in a sorted, prefix-compressed name index split into
 * blocks, and keeps the best few in Best. nearest scans one-degree grid cells around a point.
 * Country names are folded and cached per locale in countryNames_.
 */
#include "services/desktop/Gazetteer.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// All numbers are copied straight out of the mapping in native byte order, so only little-endian
// machines read them correctly.
static_assert(std::endian::native == std::endian::little, "the gazetteer file is read in place, little-endian");

namespace {

constexpr char magic[4] = {'O', 'G', 'A', 'Z'};
constexpr std::uint32_t formatVersion = 2;
// Every section must start at or after this offset; the header fields read below reach up to byte
// 84.
constexpr std::size_t headerSize = 88;
// A place is latitude, longitude, population, name offset and the packed word, four bytes each.
constexpr std::size_t placeSize = 20;
// The grid has one-degree cells, 180 × 360 = 64800 of them. The cell table holds cellCount + 1
// place starts, so cell c holds the places [start(c), start(c + 1)).
constexpr std::uint32_t cellRows = 180;
constexpr std::uint32_t cellColumns = 360;
constexpr std::uint32_t cellCount = cellRows * cellColumns;
// A place's last four bytes: zone (10 bits), country (8), whether it is a section of a bigger place (1),
// region number (13; 0 for none), from the lowest bit up.
constexpr unsigned zoneBits = 10;
constexpr unsigned countryBits = 8;
// With 10 zone bits and 8 country bits, the section flag is bit 18 and the region takes bits 19 to
// 31. That gives 1024 zones and regions numbered 1 to 8191, with 0 meaning none.
constexpr unsigned sectionBit = zoneBits + countryBits;
constexpr unsigned regionShift = sectionBit + 1;
constexpr std::uint32_t maxZones = 1u << zoneBits;
constexpr std::uint32_t maxRegions = (1u << (32 - regionShift)) - 1;
constexpr double earthRadiusKm = 6371.0088;

// memcpy because places and fields in the mapping need not be aligned.
std::uint32_t readU32(const std::uint8_t* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

[[noreturn]] void damaged(const std::string& what)
{
    throw GazetteerError("The gazetteer file is damaged: " + what + ".");
}

// A bounded reader of the name index: every read past its end means a damaged file, never a wild read.
struct Reader {
    const std::uint8_t* at;
    const std::uint8_t* end;

    bool atEnd() const { return at >= end; }

    // Reads 7 bits per byte, lowest first, while the top bit says more follow; for example, 0x96
    // 0x01 gives 0x16 | 1 << 7 = 150. A fifth byte may carry only 4 bits, or the value would not
    // fit 32, and a fifth byte that still says more follow is refused.
    std::uint32_t varint()
    {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at >= end) {
                damaged("the name index ends in the middle of an entry");
            }
            const std::uint8_t byte = *at++;
            if (shift == 28 && (byte & 0x70) != 0) {
                damaged("a number in the name index is too large");
            }
            value |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        damaged("a number in the name index is too long");
    }

    // The view points into the mapping and lives as long as the Gazetteer.
    std::string_view bytes(std::uint32_t count)
    {
        if (count > static_cast<std::size_t>(end - at)) {
            damaged("a name runs past the end of the index");
        }
        const std::string_view result(reinterpret_cast<const char*>(at), count);
        at += count;
        return result;
    }
};

// Tab to carriage return, every Unicode space, line and paragraph separator, and every dash count
// as separators, so "Saint-Denis" and "Saint Denis" fold alike.
bool isSeparator(UChar32 c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: return true;
    default: break;
    }
    switch (u_charType(c)) {
    case U_SPACE_SEPARATOR: case U_LINE_SEPARATOR: case U_PARAGRAPH_SEPARATOR: case U_DASH_PUNCTUATION: return true;
    default: return false;
    }
}

// Only ASCII spaces are trimmed, the only separator folded text can hold.
std::string_view trimSpace(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace

// ---- the mapped file ----

struct Gazetteer::Mapping {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    std::uint32_t placeCount = 0;
    std::uint32_t keyCount = 0;
    std::uint32_t blockCount = 0;
    std::uint32_t zoneCount = 0;
    std::uint32_t countryCount = 0;
    std::uint32_t regionCount = 0;
    const std::uint8_t* places = nullptr;
    const std::uint8_t* cells = nullptr;
    const std::uint8_t* blocks = nullptr;
    const std::uint8_t* zones = nullptr;
    const char* countries = nullptr;
    const std::uint8_t* regions = nullptr;
    const char* texts = nullptr;
    std::uint32_t textSize = 0;
    const std::uint8_t* keys = nullptr;
    std::uint32_t keySize = 0;

    Mapping() = default;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    // Owns the mapping and unmaps it once; copying is deleted so no second owner can unmap it
    // again.
    ~Mapping()
    {
        if (data != nullptr) {
            ::munmap(const_cast<std::uint8_t*>(data), size);
        }
    }

    // The first place of the cell; the constructor has checked these starts are in order and
    // within the places.
    std::uint32_t cellStart(std::uint32_t cell) const { return readU32(cells + 4 * std::size_t {cell}); }
};

namespace {

// Where a section of `count` items of `itemSize` bytes starts, after checking that it lies in the file.
const std::uint8_t* section(const std::uint8_t* data, std::size_t size, std::uint32_t offset, std::uint64_t count,
                            std::uint64_t itemSize, const char* name)
{
    // The length is computed in 64 bits, and size - offset is only formed once offset <= size, so
    // neither can wrap.
    const std::uint64_t length = count * itemSize;
    if (offset < headerSize || offset > size || length > size - offset) {
        damaged(std::string("the ") + name + " lie outside the file");
    }
    return data + offset;
}

} // namespace

Gazetteer::Gazetteer(const std::filesystem::path& file) : mapping_(std::make_unique<Mapping>())
{
    // O_CLOEXEC keeps the descriptor out of started programs; it is closed right after mapping,
    // which the mapping outlives.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw GazetteerError("The gazetteer file " + file.string() + " cannot be opened: " + std::strerror(errno) + ".");
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw GazetteerError("The gazetteer file " + file.string() + " is not a readable file.");
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // Offsets and the recorded size are 32-bit, so a larger file cannot be described by its own
    // header.
    if (size < headerSize || size > std::numeric_limits<std::uint32_t>::max()) {
        ::close(fd);
        damaged("it is " + std::to_string(size) + " bytes long");
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) {
        throw GazetteerError("The gazetteer file " + file.string() + " cannot be mapped: " + std::strerror(errno) + ".");
    }
    // From here on mapping_ owns the pages, and any throw below unmaps them when the member is
    // destroyed.
    Mapping& m = *mapping_;
    m.data = static_cast<const std::uint8_t*>(data);
    m.size = size;
    const std::uint8_t* h = m.data;

    if (std::memcmp(h, magic, sizeof magic) != 0) {
        damaged("it is not a gazetteer");
    }
    // A different format is reported as such, not as damage.
    if (readU32(h + 4) != formatVersion) {
        throw GazetteerError("The gazetteer file has format " + std::to_string(readU32(h + 4)) + "; this version reads "
                             + std::to_string(formatVersion) + ".");
    }
    // The recorded length must match the real one, which catches truncated or extended files.
    if (readU32(h + 8) != size) {
        damaged("it is " + std::to_string(size) + " bytes long instead of " + std::to_string(readU32(h + 8)));
    }
    // The checksum covers everything after itself; reading it also brings the file into memory once.
    const uLong checksum = ::crc32_z(::crc32_z(0L, Z_NULL, 0), h + 16, size - 16);
    if (static_cast<std::uint32_t>(checksum) != readU32(h + 12)) {
        damaged("its checksum does not match");
    }

    m.placeCount = readU32(h + 16);
    m.keyCount = readU32(h + 20);
    m.blockCount = readU32(h + 24);
    m.zoneCount = readU32(h + 28);
    m.countryCount = readU32(h + 32);
    const std::uint32_t blockKeys = readU32(h + 36);
    m.regionCount = readU32(h + 40);
    // Countries must fit 8 bits and zones 10, and the block count must be the key count divided by
    // keys per block, rounded up; for example, 1000 keys at 64 a block need 16 blocks.
    if (m.countryCount > (1u << countryBits) || m.zoneCount > maxZones || m.regionCount > maxRegions || blockKeys == 0
        || m.blockCount != (m.keyCount + blockKeys - 1) / blockKeys) {
        damaged("its counts do not agree");
    }
    m.places = section(m.data, size, readU32(h + 44), m.placeCount, placeSize, "places");
    m.cells = section(m.data, size, readU32(h + 48), cellCount + 1, 4, "cells");
    m.blocks = section(m.data, size, readU32(h + 52), m.blockCount, 4, "name blocks");
    m.zones = section(m.data, size, readU32(h + 56), m.zoneCount, 4, "zones");
    m.countries = reinterpret_cast<const char*>(section(m.data, size, readU32(h + 60), m.countryCount, 2, "countries"));
    m.regions = section(m.data, size, readU32(h + 64), m.regionCount, 4, "regions");
    m.textSize = readU32(h + 72);
    m.texts = reinterpret_cast<const char*>(section(m.data, size, readU32(h + 68), m.textSize, 1, "names"));
    m.keySize = readU32(h + 80);
    m.keys = section(m.data, size, readU32(h + 76), m.keySize, 1, "name index");
    // Every text ends with a NUL, so a text read from any offset inside the section ends inside it.
    if (m.textSize == 0 || m.texts[m.textSize - 1] != '\0') {
        damaged("its names do not end");
    }

    // Everything a lookup follows without further checks: the cells, the blocks, the zones, the places.
    std::uint32_t previous = 0;
    // The starts must never decrease and never pass placeCount, and the last, the end of cell
    // 64799, must equal placeCount.
    for (std::uint32_t cell = 0; cell <= cellCount; ++cell) {
        const std::uint32_t start = m.cellStart(cell);
        if (start < previous || start > m.placeCount) {
            damaged("its grid of places is out of order");
        }
        previous = start;
    }
    if (previous != m.placeCount) {
        damaged("its grid misses places");
    }
    previous = 0;
    // Block offsets must rise and each must fall inside the name index, so a block reader always
    // starts within it.
    for (std::uint32_t block = 0; block < m.blockCount; ++block) {
        const std::uint32_t offset = readU32(m.blocks + 4 * std::size_t {block});
        if (offset < previous || offset >= m.keySize) {
            damaged("its name blocks are out of order");
        }
        previous = offset;
    }
    for (std::uint32_t zone = 0; zone < m.zoneCount; ++zone) {
        if (readU32(m.zones + 4 * std::size_t {zone}) >= m.textSize) {
            damaged("a zone lies outside the names");
        }
    }
    for (std::uint32_t region = 0; region < m.regionCount; ++region) {
        if (readU32(m.regions + 4 * std::size_t {region}) >= m.textSize) {
            damaged("a region lies outside the names");
        }
    }
    for (std::uint32_t index = 0; index < m.placeCount; ++index) {
        const PlaceRecord p = place(index);
        // Region may equal regionCount because regions are numbered from 1; coordinates are in
        // 1e-5 degrees, so ±90° is 9,000,000.
        if (p.nameOffset >= m.textSize || p.zone >= m.zoneCount || p.country >= m.countryCount
            || p.region > m.regionCount
            || std::abs(p.latitudeE5) > 9'000'000 || std::abs(p.longitudeE5) > 18'000'000) {
            damaged("place " + std::to_string(index) + " is malformed");
        }
    }
}

Gazetteer::~Gazetteer() = default;

std::size_t Gazetteer::placeCount() const
{
    return mapping_->placeCount;
}

Gazetteer::PlaceRecord Gazetteer::place(std::uint32_t index) const
{
    const std::uint8_t* at = mapping_->places + placeSize * std::size_t {index};
    PlaceRecord record {};
    std::memcpy(&record.latitudeE5, at, 4);
    std::memcpy(&record.longitudeE5, at + 4, 4);
    std::memcpy(&record.population, at + 8, 4);
    std::memcpy(&record.nameOffset, at + 12, 4);
    const std::uint32_t packed = readU32(at + 16);
    // The zone is the low 10 bits, the uint8 cast keeps the next 8 for the country, and the region
    // is whatever lies above the section bit.
    record.zone = static_cast<std::uint16_t>(packed & (maxZones - 1));
    record.country = static_cast<std::uint8_t>(packed >> zoneBits);
    record.section = ((packed >> sectionBit) & 1u) != 0;
    record.region = static_cast<std::uint16_t>(packed >> regionShift);
    return record;
}

std::string_view Gazetteer::text(std::uint32_t offset) const
{
    return std::string_view(mapping_->texts + offset);
}

std::string Gazetteer::countryCode(std::uint8_t country) const
{
    // Two bytes per country, with no terminator.
    return std::string(mapping_->countries + 2 * std::size_t {country}, 2);
}

namespace {

// The country's name in the locale; none when ICU knows no name for the code.
std::optional<std::string> countryName(const std::string& code, const icu::Locale& locale)
{
    icu::UnicodeString name;
    icu::Locale("", code.c_str()).getDisplayCountry(locale, name);
    std::string result = utf8(name);
    // ICU returns the code itself when it knows no name, so that counts as none, as does an empty
    // name.
    if (result.empty() || result == code) {
        return std::nullopt;
    }
    return result;
}

} // namespace

Placemark Gazetteer::placemark(std::uint32_t index, const std::string& locale) const
{
    const PlaceRecord p = place(index);
    Placemark mark;
    mark.name = std::string(text(p.nameOffset));
    mark.locality = mark.name;
    // Region numbers are 1-based, hence the - 1 when indexing the table.
    if (p.region != 0) {
        mark.administrativeArea = std::string(text(readU32(mapping_->regions + 4 * std::size_t {p.region - 1u})));
    }
    const std::string code = countryCode(p.country);
    mark.country = countryName(code, icu::Locale(locale.c_str()));
    // Falls back from the requested locale to English, then to the bare two-letter code.
    if (!mark.country) {
        mark.country = countryName(code, icu::Locale::getEnglish());
    }
    if (!mark.country) {
        mark.country = code;
    }
    mark.latitude = p.latitudeE5 / 1e5;
    mark.longitude = p.longitudeE5 / 1e5;
    mark.timeZoneID = std::string(text(readU32(mapping_->zones + 4 * std::size_t {p.zone})));
    return mark;
}

// ---- folding ----

std::optional<std::string> Gazetteer::foldForSearch(std::string_view text)
{
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // A first pass with no buffer only measures the UTF-16 length; an overflow status is its
    // normal answer, and invalid UTF-8 ends in none.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return std::nullopt;
    }
    status = U_ZERO_ERROR;
    icu::UnicodeString source;
    UChar* buffer = source.getBuffer(length);
    u_strFromUTF8(buffer, length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    source.releaseBuffer(U_SUCCESS(status) ? length : 0);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }

    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    const icu::UnicodeString decomposed = nfkd->normalize(source, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    icu::UnicodeString bare;
    // After NFKD, non-spacing and enclosing marks and format characters are dropped, so "São"
    // becomes "Sao" and zero-width joiners vanish.
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        const int8_t type = u_charType(c);
        if (type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK && type != U_FORMAT_CHAR) {
            bare.append(c);
        }
    }
    bare.toLower(icu::Locale::getRoot());
    icu::UnicodeString folded;
    bool space = false;
    // Runs of separators become one space, and leading or trailing ones disappear, because a
    // pending space is written only before a later character and only once something is written. ß
    // becomes "ss" and final sigma becomes σ; for example, "  São-Paulo " folds to "sao paulo".
    for (int32_t i = 0; i < bare.length();) {
        const UChar32 c = bare.char32At(i);
        i += U16_LENGTH(c);
        if (isSeparator(c)) {
            space = !folded.isEmpty();
            continue;
        }
        if (space) {
            folded.append(static_cast<UChar>(u' '));
            space = false;
        }
        if (c == 0x00DF) {
            folded.append(u"ss", 2);
        } else if (c == 0x03C2) {
            folded.append(static_cast<UChar>(0x03C3));
        } else {
            folded.append(c);
        }
    }
    // NFC recomposes what stayed, so the result matches names folded the same way in the file.
    const icu::UnicodeString composed = nfc->normalize(folded, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return utf8(composed);
}

// ---- search ----

struct Gazetteer::Candidate {
    int tier = 0; // 0: a whole name, 1: the start of one
    std::uint32_t population = 0;
    std::uint32_t index = 0;

    // Whole names beat name starts, then larger population, then lower index; indices are unique,
    // so no two candidates of different places tie.
    bool operator<(const Candidate& other) const
    {
        if (tier != other.tier) {
            return tier < other.tier;
        }
        if (population != other.population) {
            return population > other.population;
        }
        return index < other.index;
    }
};

// The best few candidates, each place once, best first.
class Gazetteer::Best {
public:
    enum class Offer { taken, known, tooWeak };

    explicit Best(std::size_t limit) : limit_(limit) {}

    // A place already held keeps its better candidate and the list is re-sorted. When full, a
    // candidate no better than the worst is refused, and otherwise the worst is evicted and the
    // new one is inserted in order.
    Offer offer(const Candidate& candidate)
    {
        for (Candidate& held : held_) {
            if (held.index == candidate.index) {
                if (candidate < held) {
                    held = candidate;
                    std::sort(held_.begin(), held_.end());
                }
                return Offer::known;
            }
        }
        if (held_.size() == limit_) {
            if (!(candidate < held_.back())) {
                return Offer::tooWeak;
            }
            held_.pop_back();
        }
        held_.insert(std::upper_bound(held_.begin(), held_.end(), candidate), candidate);
        return Offer::taken;
    }

    // Whether nothing of this tier could enter any more.
    bool closedTo(int tier) const { return held_.size() == limit_ && held_.back().tier < tier; }

    const std::vector<Candidate>& held() const { return held_; }

private:
    std::size_t limit_;
    std::vector<Candidate> held_;
};

void Gazetteer::collect(std::string_view key, const std::vector<bool>* countries, Best& best) const
{
    const Mapping& m = *mapping_;
    if (key.empty() || m.blockCount == 0) {
        return;
    }
    // A block's offset is where it starts, but the reader's end is the end of the whole index, so
    // a scan may run on into the following blocks.
    auto blockReader = [&](std::uint32_t block) {
        return Reader {m.keys + readU32(m.blocks + 4 * std::size_t {block}), m.keys + m.keySize};
    };
    auto firstKey = [&](std::uint32_t block) {
        Reader reader = blockReader(block);
        // Each block's first entry shares nothing with its predecessor, which lets a scan start
        // there and lets its name be compared whole.
        if (reader.varint() != 0) {
            damaged("a block of the name index does not start with a whole name");
        }
        return reader.bytes(reader.varint());
    };
    // The last block whose first name is not after the key: the key's place, if any, is in it or later.
    std::uint32_t low = 0;
    std::uint32_t high = m.blockCount;
    // Keeps low at a block whose first name is at or before the key, or at 0, and ends with the
    // last such block.
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (firstKey(middle) <= key) {
            low = middle;
        } else {
            high = middle;
        }
    }

    Reader reader = blockReader(low);
    std::string name;
    // Each entry holds a shared-prefix length, a suffix length and the suffix bytes, then a
    // carrier count followed by that many place indices.
    while (!reader.atEnd()) {
        const std::uint32_t shared = reader.varint();
        const std::uint32_t rest = reader.varint();
        if (shared > name.size()) {
            damaged("a name in the index shares more than its predecessor has");
        }
        name.resize(shared);
        name.append(reader.bytes(rest));
        const std::uint32_t carriers = reader.varint();
        const std::string_view current(name);
        // Names before the key are skipped, carriers included, to keep the reader on entry
        // boundaries.
        if (current < key) {
            for (std::uint32_t i = 0; i < carriers; ++i) {
                reader.varint();
            }
            continue;
        }
        // Names are sorted, so the first one not starting with the key ends every match; for key
        // "par", "par" is tier 0 and "paris" tier 1.
        if (!current.starts_with(key)) {
            return;
        }
        const int tier = current.size() == key.size() ? 0 : 1;
        if (best.closedTo(tier)) {
            return;
        }
        bool full = false;
        for (std::uint32_t i = 0; i < carriers; ++i) {
            const std::uint32_t index = reader.varint();
            // Once full, the remaining carriers are still read so the reader reaches the next
            // entry.
            if (full) {
                continue;
            }
            if (index >= m.placeCount) {
                damaged("the name index points past the places");
            }
            const PlaceRecord p = place(index);
            // The mask has countryCount entries, and every place's country was checked to be below
            // that.
            if (countries != nullptr && !(*countries)[p.country]) {
                continue;
            }
            // The carriers come most populous first: once one is too weak, so are the rest.
            full = best.offer(Candidate {tier, p.population, index}) == Best::Offer::tooWeak;
        }
    }
}

const std::map<std::string, std::vector<std::uint8_t>>& Gazetteer::countryNames(const std::string& locale) const
{
    // Each locale's table is built once and kept; the returned reference stays valid because map
    // nodes do not move.
    auto found = countryNames_.find(locale);
    if (found != countryNames_.end()) {
        return found->second;
    }
    std::map<std::string, std::vector<std::uint8_t>> names;
    const icu::Locale user(locale.c_str());
    auto add = [&](const std::optional<std::string>& name, std::uint8_t country) {
        if (!name) {
            return;
        }
        if (auto folded = foldForSearch(*name); folded && !folded->empty()) {
            // One folded name may belong to several countries; each is listed once.
            std::vector<std::uint8_t>& list = names[*folded];
            if (std::find(list.begin(), list.end(), country) == list.end()) {
                list.push_back(country);
            }
        }
    };
    for (std::uint32_t i = 0; i < mapping_->countryCount; ++i) {
        const auto country = static_cast<std::uint8_t>(i);
        const std::string code = countryCode(country);
        // The code itself, its English name and its name in the user's locale all lead to the
        // country, so "fr" and "france" both work.
        add(code, country);
        add(countryName(code, icu::Locale::getEnglish()), country);
        add(countryName(code, user), country);
    }
    return countryNames_.emplace(locale, std::move(names)).first->second;
}

std::vector<bool> Gazetteer::countriesNamed(std::string_view folded, const std::string& locale) const
{
    const auto& names = countryNames(locale);
    const auto found = names.find(std::string(folded));
    if (found == names.end()) {
        // An empty mask means the text names no country.
        return {};
    }
    std::vector<bool> countries(mapping_->countryCount, false);
    for (const std::uint8_t country : found->second) {
        countries[country] = true;
    }
    return countries;
}

std::vector<Placemark> Gazetteer::search(std::string_view query, const std::string& locale) const
{
    if (query.size() > longestQuery) {
        return {};
    }
    const std::optional<std::string> folded = foldForSearch(query);
    if (!folded || folded->empty()) {
        return {};
    }
    const std::string_view whole(*folded);
    Best best(searchLimit);
    // With a comma, the city is the text before the first comma and the country the text after the
    // last; an empty or unknown country searches the city alone.
    if (const std::size_t comma = whole.find(','); comma != std::string_view::npos) {
        // "City, Country": the country narrows the city when it names one; otherwise the city alone counts.
        const std::string_view city = trimSpace(whole.substr(0, comma));
        const std::string_view country = trimSpace(whole.substr(whole.rfind(',') + 1));
        const std::vector<bool> countries = country.empty() ? std::vector<bool> {} : countriesNamed(country, locale);
        collect(city, countries.empty() ? nullptr : &countries, best);
    } else {
        // "City Country": every way of reading the last words as a country, beside the text as one name.
        collect(whole, nullptr, best);
        // Without a comma, every split at a space is tried, with a country filter where the tail
        // names one. For "san jose costa rica" this includes "san jose" within "costa rica"; all
        // matches share best, which keeps each place once.
        for (std::size_t space = whole.find(' '); space != std::string_view::npos; space = whole.find(' ', space + 1)) {
            const std::vector<bool> countries = countriesNamed(whole.substr(space + 1), locale);
            if (!countries.empty()) {
                collect(whole.substr(0, space), &countries, best);
            }
        }
    }
    std::vector<Placemark> placemarks;
    placemarks.reserve(best.held().size());
    for (const Candidate& candidate : best.held()) {
        placemarks.push_back(placemark(candidate.index, locale));
    }
    return placemarks;
}

// ---- nearest ----

std::optional<Placemark> Gazetteer::nearest(double latitude, double longitude) const
{
    // NaN, infinities and out-of-range coordinates find nothing.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0
        || std::fabs(longitude) > 180.0) {
        return std::nullopt;
    }
    const Mapping& m = *mapping_;
    const double lat = radians(latitude);
    const double lon = radians(longitude);
    const double cosLat = std::cos(lat);
    // The haversine of the largest central angle that still counts.
    const double limitAngle = nearestLimitKm / earthRadiusKm;
    const double limit = std::pow(std::sin(limitAngle / 2.0), 2);
    const double spanLatitude = limitAngle * 180.0 / std::numbers::pi;

    // A point's row is floor(latitude + 90), clamped to 0 to 179; for example, latitude 48.85 lies
    // in row 138.
    const int firstRow = std::max(0, static_cast<int>(std::floor(latitude - spanLatitude + 90.0)));
    const int lastRow = std::min(static_cast<int>(cellRows) - 1, static_cast<int>(std::floor(latitude + spanLatitude + 90.0)));
    // Rows near a pole cover every longitude; elsewhere only the columns the distance can reach.
    const double nearestPole = std::min(90.0, std::fabs(latitude) + spanLatitude);
    const double cosEdge = std::cos(radians(nearestPole));
    // Degrees of longitude shrink by the cosine of the latitude, so the span is widened for the
    // latitude nearest the pole that can be reached. When that reaches the pole, or the span
    // reaches 180°, every column is scanned.
    const double spanLongitude = cosEdge > 1e-6 ? spanLatitude / cosEdge : 360.0;
    int firstColumn = 0;
    int lastColumn = static_cast<int>(cellColumns) - 1;
    const bool allColumns = spanLongitude >= 180.0;
    if (!allColumns) {
        firstColumn = static_cast<int>(std::floor(longitude - spanLongitude + 180.0));
        lastColumn = static_cast<int>(std::floor(longitude + spanLongitude + 180.0));
    }

    std::optional<std::uint32_t> best;
    double bestValue = limit;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            // Columns past ±180° wrap around to the other side of the date line.
            const int wrapped = (column % static_cast<int>(cellColumns) + static_cast<int>(cellColumns))
                                % static_cast<int>(cellColumns);
            const std::uint32_t cell = static_cast<std::uint32_t>(row) * cellColumns + static_cast<std::uint32_t>(wrapped);
            const std::uint32_t end = m.cellStart(cell + 1);
            for (std::uint32_t index = m.cellStart(cell); index < end; ++index) {
                const PlaceRecord p = place(index);
                // Places that are sections of a bigger place are never the nearest.
                if (p.section) {
                    continue;
                }
                const double pLat = radians(p.latitudeE5 / 1e5);
                const double pLon = radians(p.longitudeE5 / 1e5);
                const double dLat = std::sin((pLat - lat) / 2.0);
                const double dLon = std::sin((pLon - lon) / 2.0);
                const double value = dLat * dLat + cosLat * std::cos(pLat) * dLon * dLon;
                // A place exactly at the limit still counts, and among equal values the lowest
                // index wins.
                if (value <= bestValue) {
                    if (value < bestValue || !best || index < *best) {
                        bestValue = value;
                        best = index;
                    }
                }
            }
        }
    }
    if (!best) {
        return std::nullopt;
    }
    // The nearest place is always described in English.
    return placemark(*best, "en");
}

} // namespace platform
