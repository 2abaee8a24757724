// A database file read page by page without SQLite, for the profile databases' open
// check and salvage (ProfileDatabase.h): the pages as SQLite would see them (the main
// file with the committed frames of its write-ahead log laid over it), and the rows of a
// b-tree read as far as they can still be read when the file is damaged.
//
// Nothing here writes or creates a file, and nothing trusts the bytes: every offset and
// length is checked against the page it lies in, every chain of pages is bounded, and a
// cell that does not decode is skipped, so any input gives some rows (maybe none) and
// never a crash or a loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::dbimage {

// One column value as stored in a record.
struct Value {
  enum class Type { Null, Integer, Real, Text, Blob };
  Type type = Type::Null;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;  // Text and Blob

  friend bool operator==(const Value&, const Value&) = default;
};
using Row = std::vector<Value>;

// The file's pages in one buffer.
struct Image {
  uint32_t pageSize = 4096;
  uint32_t usableSize = 4096;  // page size less the bytes reserved at each page's end
  std::string bytes;           // pageCount() pages
  bool logApplied = false;     // committed frames of a write-ahead log were laid over the file

  uint32_t pageCount() const { return uint32_t(bytes.size() / pageSize); }
  // Page `number` (from 1); empty when there is none.
  std::string_view page(uint32_t number) const;
};

// The database that `main` (the file's bytes) and `wal` (its -wal file's bytes, maybe
// empty) hold. The log is used as SQLite uses it: its header and every frame's checksum
// must hold, frames count up to the last commit frame, and that frame's database size
// cuts or extends the file. A log of another page size than the file's is ignored.
Image buildImage(std::string_view main, std::string_view wal);

// The database header's fields that the open check reads (0 where the file is too short).
struct Header {
  bool magic = false;          // begins with "SQLite format 3\0"
  uint8_t writeVersion = 0;    // 1 rollback journal, 2 WAL, more: SQLite refuses writes
  uint8_t readVersion = 0;     // the same; more than 2: SQLite refuses to read the file
  uint32_t userVersion = 0;    // PRAGMA user_version
  uint32_t applicationId = 0;  // PRAGMA application_id
};
Header readHeader(std::string_view firstPage);

// An in-memory copy of the image that SQLite can open (sqlite3_deserialize): the
// header's WAL mode is changed to the rollback journal's, which an in-memory database
// needs. The rest is the image byte for byte.
std::string forDeserialize(const Image& image);

// Rows of the b-tree rooted at page `root`, in key order as far as the tree can be
// followed, appended to *rows. Table trees (rowid tables such as the schema) give their
// records, index trees (WITHOUT ROWID tables) their entries, interior cells included.
// Every page reached (overflow pages too) is marked in *reached (sized pageCount() + 1).
void readTree(const Image& image, uint32_t root, std::vector<Row>* rows,
              std::vector<bool>* reached);

// Entries of index pages that no tree reached (pages cut off from their tree by damage),
// page by page; their overflow pages are marked in *reached as well.
void readStrayIndexPages(const Image& image, std::vector<Row>* rows, std::vector<bool>* reached);

}  // namespace rt::dbimage
