#include "runtime/platform/database_image.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace rt::dbimage {
namespace {

constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero: 16 bytes
constexpr size_t kHeaderSize = 100;
constexpr uint32_t kWalMagic = 0x377f0682;  // the low bit says the checksum's byte order
constexpr uint32_t kWalVersion = 3007000;
constexpr size_t kWalHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
constexpr int kMaxTreeDepth = 40;  // far deeper than any real tree of these files

// Page types of the b-tree pages.
constexpr uint8_t kInteriorIndex = 2;
constexpr uint8_t kInteriorTable = 5;
constexpr uint8_t kLeafIndex = 10;
constexpr uint8_t kLeafTable = 13;

uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t get32Little(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
const uint8_t* bytesOf(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

bool validPageSize(uint32_t size) {
  return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// SQLite's variable-length integer at p, not reading at or past `end`. Returns the bytes
// it took, or 0 when it runs past the end.
int getVarint(const uint8_t* p, const uint8_t* end, uint64_t* value) {
  uint64_t v = 0;
  for (int i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    if (i == 8) {
      *value = v << 8 | p[i];
      return 9;
    }
    v = v << 7 | (p[i] & 0x7f);
    if (!(p[i] & 0x80)) {
      *value = v;
      return i + 1;
    }
  }
  return 0;
}

// The log's running checksum over `n` bytes (a multiple of 8), words in the log's order.
void walChecksum(bool bigEndian, const uint8_t* data, size_t n, uint32_t* s1, uint32_t* s2) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    uint32_t x0 = bigEndian ? get32(data + i) : get32Little(data + i);
    uint32_t x1 = bigEndian ? get32(data + i + 4) : get32Little(data + i + 4);
    *s1 += x0 + *s2;
    *s2 += x1 + *s1;
  }
}

// The committed frames of a log: page number to the frame's page, and the database's
// size in pages after the last commit (0 when the log commits nothing).
struct LogPages {
  std::map<uint32_t, std::string_view> pages;
  uint32_t databasePages = 0;
};

LogPages readLog(std::string_view wal, uint32_t pageSize) {
  LogPages out;
  if (wal.size() < kWalHeaderSize) return out;
  const uint8_t* h = bytesOf(wal);
  uint32_t magic = get32(h);
  if ((magic & ~1u) != kWalMagic || get32(h + 4) != kWalVersion || get32(h + 8) != pageSize)
    return out;
  bool bigEndian = magic & 1;
  uint32_t s1 = 0, s2 = 0;
  walChecksum(bigEndian, h, 24, &s1, &s2);
  if (s1 != get32(h + 24) || s2 != get32(h + 28)) return out;
  uint32_t salt1 = get32(h + 16), salt2 = get32(h + 20);

  std::map<uint32_t, std::string_view> pending;  // frames since the last commit
  size_t frameSize = kFrameHeaderSize + pageSize;
  for (size_t at = kWalHeaderSize; at + frameSize <= wal.size(); at += frameSize) {
    const uint8_t* f = h + at;
    uint32_t page = get32(f);
    uint32_t commitSize = get32(f + 4);
    if (page == 0 || get32(f + 8) != salt1 || get32(f + 12) != salt2) break;
    walChecksum(bigEndian, f, 8, &s1, &s2);
    walChecksum(bigEndian, f + kFrameHeaderSize, pageSize, &s1, &s2);
    if (s1 != get32(f + 16) || s2 != get32(f + 20)) break;
    pending[page] = wal.substr(at + kFrameHeaderSize, pageSize);
    if (commitSize != 0) {
      for (auto& [number, bytes] : pending) out.pages[number] = bytes;
      pending.clear();
      out.databasePages = commitSize;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Reading b-trees

class TreeReader {
 public:
  TreeReader(const Image& image, std::vector<Row>* rows, std::vector<bool>* reached)
      : image_(image), rows_(*rows), reached_(*reached), budget_(2 * image.bytes.size()) {
    reached_.resize(size_t(image.pageCount()) + 1, false);
  }

  void walk(uint32_t number, int depth) {
    if (depth > kMaxTreeDepth || !claim(number)) return;
    readPage(number, [&](uint32_t child) { walk(child, depth + 1); });
  }

  // The cells of one page, children not followed.
  void readAlone(uint32_t number) {
    if (!claim(number)) return;
    readPage(number, [](uint32_t) {});
  }

  bool isIndexPage(uint32_t number) const {
    std::string_view page = image_.page(number);
    size_t header = number == 1 ? kHeaderSize : 0;
    if (page.size() <= header) return false;
    uint8_t type = uint8_t(page[header]);
    return type == kInteriorIndex || type == kLeafIndex;
  }

 private:
  bool claim(uint32_t number) {
    if (number == 0 || number >= reached_.size() || reached_[number]) return false;
    reached_[number] = true;
    return true;
  }

  template <typename FollowChild>
  void readPage(uint32_t number, FollowChild&& follow) {
    std::string_view page = image_.page(number);
    const uint8_t* d = bytesOf(page);
    const uint32_t usable = image_.usableSize;
    const uint32_t header = number == 1 ? kHeaderSize : 0;
    if (header + 12 > usable) return;
    uint8_t type = d[header];
    // A page whose type byte is damaged is read as a leaf of a WITHOUT ROWID table, the
    // kind that holds the profile's rows: its cells may still be whole.
    if (type != kInteriorIndex && type != kInteriorTable && type != kLeafIndex &&
        type != kLeafTable)
      type = kLeafIndex;
    const bool interior = type == kInteriorIndex || type == kInteriorTable;
    const uint32_t pointers = header + (interior ? 12 : 8);
    uint32_t cells = get16(d + header + 3);
    if (pointers + 2 * cells > usable) cells = (usable - pointers) / 2;
    const uint32_t contentStart = pointers + 2 * cells;
    for (uint32_t i = 0; i < cells; ++i) {
      uint32_t offset = get16(d + pointers + 2 * i);
      if (offset < contentStart || offset >= usable) continue;
      const uint8_t* cell = d + offset;
      const uint8_t* end = d + usable;
      if (interior) {
        if (cell + 4 > end) continue;
        follow(get32(cell));
        cell += 4;
        if (type == kInteriorTable) continue;  // a rowid key only
      }
      uint64_t payloadSize = 0;
      int used = getVarint(cell, end, &payloadSize);
      if (used == 0) continue;
      cell += used;
      if (type == kLeafTable) {
        uint64_t rowid = 0;
        used = getVarint(cell, end, &rowid);
        if (used == 0) continue;
        cell += used;
      }
      std::string payload;
      Row row;
      if (assemblePayload(type, cell, end, payloadSize, &payload) && decodeRecord(payload, &row))
        rows_.push_back(std::move(row));
    }
    if (interior) follow(get32(d + header + 8));
  }

  // The payload whose local part starts at `local`: its first bytes in this page, the
  // rest along its chain of overflow pages.
  bool assemblePayload(uint8_t type, const uint8_t* local, const uint8_t* end, uint64_t size,
                       std::string* out) {
    const uint64_t usable = image_.usableSize;
    // In a sound file every byte belongs to one payload at most: cells that claim more in
    // all (overflow chains shared or looping) are damage, and are not followed.
    if (size > image_.bytes.size() || size > budget_ || usable < 480) return false;
    budget_ -= size;
    const uint64_t maxLocal = type == kLeafTable ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    const uint64_t minLocal = (usable - 12) * 32 / 255 - 23;
    uint64_t inPage = size;
    if (size > maxLocal) {
      uint64_t k = minLocal + (size - minLocal) % (usable - 4);
      inPage = k <= maxLocal ? k : minLocal;
    }
    if (local + inPage > end) return false;
    out->assign(reinterpret_cast<const char*>(local), size_t(inPage));
    if (inPage == size) return true;
    if (local + inPage + 4 > end) return false;
    uint32_t next = get32(local + inPage);
    // One page of the file at most once: a chain that loops runs out of pages.
    for (uint32_t hops = 0; out->size() < size; ++hops) {
      if (hops >= image_.pageCount() || next == 0 || next > image_.pageCount()) return false;
      if (next < reached_.size()) reached_[next] = true;
      const uint8_t* page = bytesOf(image_.page(next));
      size_t take = std::min<uint64_t>(usable - 4, size - out->size());
      out->append(reinterpret_cast<const char*>(page + 4), take);
      next = get32(page);
    }
    return true;
  }

  static bool decodeRecord(std::string_view record, Row* row) {
    const uint8_t* begin = bytesOf(record);
    const uint8_t* end = begin + record.size();
    uint64_t headerSize = 0;
    int used = getVarint(begin, end, &headerSize);
    if (used == 0 || headerSize < uint64_t(used) || headerSize > record.size()) return false;
    const uint8_t* type = begin + used;
    const uint8_t* typesEnd = begin + headerSize;
    const uint8_t* body = typesEnd;
    while (type < typesEnd) {
      uint64_t serial = 0;
      used = getVarint(type, typesEnd, &serial);
      if (used == 0) return false;
      type += used;
      Value v;
      uint64_t size = 0;
      switch (serial) {
        case 0:
          break;
        case 1:
          size = 1;
          break;
        case 2:
          size = 2;
          break;
        case 3:
          size = 3;
          break;
        case 4:
          size = 4;
          break;
        case 5:
          size = 6;
          break;
        case 6:
        case 7:
          size = 8;
          break;
        case 8:
        case 9:
          v.type = Value::Type::Integer;
          v.integer = int64_t(serial) - 8;
          break;
        case 10:
        case 11:
          return false;  // reserved
        default:
          size = (serial - 12) / 2;
          break;
      }
      if (size > uint64_t(end - body)) return false;
      if (serial >= 1 && serial <= 6) {
        uint64_t bits = 0;
        for (uint64_t i = 0; i < size; ++i) bits = bits << 8 | body[i];
        int shift = int(64 - 8 * size);  // sign-extends the big-endian integer
        v.type = Value::Type::Integer;
        v.integer = int64_t(bits << shift) >> shift;
      } else if (serial == 7) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | body[i];
        v.type = Value::Type::Real;
        std::memcpy(&v.real, &bits, sizeof bits);
      } else if (serial >= 12) {
        v.type = serial % 2 ? Value::Type::Text : Value::Type::Blob;
        v.bytes.assign(reinterpret_cast<const char*>(body), size_t(size));
      }
      body += size;
      row->push_back(std::move(v));
    }
    // SQLite writes a record as its header and exactly the values it announces: bytes
    // left over mean the cell is not a record (or its header is damaged).
    return body == end;
  }

  const Image& image_;
  std::vector<Row>& rows_;
  std::vector<bool>& reached_;
  uint64_t budget_;  // payload bytes this reader may still assemble
};

}  // namespace

std::string_view Image::page(uint32_t number) const {
  if (number == 0 || number > pageCount()) return {};
  return std::string_view(bytes).substr(size_t(number - 1) * pageSize, pageSize);
}

Image buildImage(std::string_view main, std::string_view wal) {
  Image image;
  const uint8_t* m = bytesOf(main);
  uint32_t pageSize = 0;
  if (main.size() >= 18) {
    pageSize = get16(m + 16);
    if (pageSize == 1) pageSize = 65536;
  }
  if (!validPageSize(pageSize) && wal.size() >= kWalHeaderSize) pageSize = get32(bytesOf(wal) + 8);
  if (!validPageSize(pageSize)) pageSize = 4096;
  image.pageSize = pageSize;

  size_t mainPages = (main.size() + pageSize - 1) / pageSize;
  image.bytes.assign(main);
  LogPages log = readLog(wal, pageSize);
  size_t pages = mainPages;
  if (log.databasePages) {
    // A commit names the database's size; it cannot hold more pages than the file and
    // the log could have written (a size beyond is damage, and would only add zeros).
    pages = std::min<size_t>(log.databasePages, mainPages + log.pages.size());
  }
  image.bytes.resize(pages * pageSize, '\0');
  for (auto& [number, bytes] : log.pages) {
    if (number > pages) continue;  // beyond the size of the last commit, or of the bytes
    image.bytes.replace(size_t(number - 1) * pageSize, pageSize, bytes);
  }
  image.logApplied = log.databasePages != 0;

  uint32_t reserved = image.bytes.size() > 20 ? uint8_t(image.bytes[20]) : 0;
  image.usableSize = pageSize - reserved >= 480 ? pageSize - reserved : pageSize;
  return image;
}

Header readHeader(std::string_view firstPage) {
  Header h;
  if (firstPage.size() < kHeaderSize) return h;
  const uint8_t* p = bytesOf(firstPage);
  h.magic = std::memcmp(p, kMagic, sizeof kMagic) == 0;
  h.writeVersion = p[18];
  h.readVersion = p[19];
  h.userVersion = get32(p + 60);
  h.applicationId = get32(p + 68);
  return h;
}

std::string forDeserialize(const Image& image) {
  std::string copy = image.bytes;
  if (copy.size() >= kHeaderSize) {
    for (size_t at : {18, 19}) {
      if (copy[at] == 2) copy[at] = 1;
    }
  }
  return copy;
}

void readTree(const Image& image, uint32_t root, std::vector<Row>* rows,
              std::vector<bool>* reached) {
  TreeReader(image, rows, reached).walk(root, 0);
}

void readStrayIndexPages(const Image& image, std::vector<Row>* rows, std::vector<bool>* reached) {
  TreeReader reader(image, rows, reached);
  for (uint32_t number = 1; number <= image.pageCount(); ++number) {
    if (!(*reached)[number] && reader.isIndexPage(number)) reader.readAlone(number);
  }
}

}  // namespace rt::dbimage
