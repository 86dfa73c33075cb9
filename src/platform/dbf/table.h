#pragma once
// One dBASE table as the engine holds it while recordsets are open on it: the header and the rows
// read from the file, value decoding and encoding, rows written through shapelib, and the pack of
// deleted rows when the last recordset lets go.
//
// File layout (dBASE III+/IV):
//   0      version byte (0x03; 0x83/0x8B with memo)
//   1-3    date of last update YY-1900, MM, DD
//   4-7    record count, LE uint32
//   8-9    header length, LE uint16 (32 + 32 * fields + 1, more in some writers)
//   10-11  record length, LE uint16 (1 + sum of the field widths)
//   29     language driver (0x13 Japanese and 0x57 the system's ANSI code page: both CP932 here)
//   32...  32-byte field descriptors: name (11 bytes, NUL-padded), type, 4 bytes, width, decimals
//   then 0x0D, the records (a deletion flag byte, then the fields), and 0x1A.
//
// Memo text lies in <base>.dbt beside the table, in blocks (512 bytes unless the memo file says
// otherwise); a memo field holds the number of its text's first block. The memo file of dBASE IV:
//   block 0   the number of the next free block (LE uint32), 4 bytes 0, the table's base name (8
//             bytes, blank-padded), 4 bytes 0, the block size (LE uint16) at 20, zeros to the block's end
//   a text    from the start of a block: FF FF 08 00, the length of text and these 8 bytes (LE
//             uint32), the text; the run of blocks filled with zeros to its end
// dBASE III's (tables of version byte 0x83): block 0 holds only the next free block; a text is ended
// by 1A 1A and blocks are 512 bytes.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vb/io.h"

namespace dbf {

struct FieldInfo {
    QString name;
    char type = 'C';      // C N F D L M
    int width = 0;
    int decimals = 0;
    int offset = 0;       // from the start of the record (the flag byte is at 0)
    int engineType = 10;  // engine type code
};

enum class TextCodec { Cp932, Utf8, Latin1 };

// Appended rows and the header's record count reach the file together each time this many bytes
// of new rows have gathered (and at close), so a program killed mid-way leaves a table that counts
// the rows written up to the last such point. Each sync is a flush to the device, hence not per row.
inline constexpr int64_t kAppendSyncBytes = int64_t(1) << 20;

class TableData {
public:
    // Parses a table image; throws vb::Error 3343 naming what is wrong. The image is kept. A file
    // that ends before the records its header counts gives the records that are whole, and says so
    // in damage().
    // cpg: the text of a .cpg file beside the table (its code page), when there is one.
    static std::shared_ptr<TableData> parse(QByteArray bytes, const QString& name, const QByteArray& cpg = {});
    // The same for an open file, of which only the header is read here: the records are read as
    // they are asked for (see record()). file is kept open while the table lives.
    static std::shared_ptr<TableData> parse(std::unique_ptr<vb::IoFile> file, const QString& name,
                                            const QByteArray& cpg = {});

    ~TableData();

    int rowCount() const { return rowCount_; }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const FieldInfo& field(int i) const { return fields_[static_cast<size_t>(i)]; }
    int fieldIndex(const QString& name) const;  // case-insensitive; -1 when absent
    int recordLength() const { return recordLength_; }
    // The bytes of a row. A table parsed from an open file reads its rows in blocks as they are
    // asked for, so a record's bytes stay valid only until rows of kCacheBlocks - 1 other blocks
    // have been asked for: take what is needed at once. Throws vb::Error 3051 when the file no
    // longer holds the row (it was cut short after the open).
    const char* record(int row) const {
        if (!source_) return image_.constData() + headerLength_ + qint64(row) * recordLength_;
        const auto at = static_cast<unsigned>(row - hotFirst_);  // in the block last asked for
        if (at < static_cast<unsigned>(hotRows_)) return hotBytes_ + qint64(at) * recordLength_;
        return lazyRecord(row);
    }
    // Reads every row into memory now (the first write does so), and lets go of the file.
    void readAllRows() const;
    QString name() const { return name_; }
    // Empty for a sound table; else what is wrong with it (English, for a message or a log). A
    // damaged table is read-only.
    QString damage() const { return damage_; }
    TextCodec codec() const { return codec_; }
    void setCodec(TextCodec c) { codec_ = c; }

    QVariant decode(const char* record, int field) const;
    // Stores v into the record's field: 3163 text too long, 3349 number too wide, 3421 wrong kind.
    // Memo text is written to the memo file at once, in blocks of its own, and the field takes their
    // number (a text replaced leaves its old blocks unused, as every dBASE does); blank text clears the
    // field. 3051 when the table has no memo file beside it.
    void encode(char* record, int field, const QVariant& v);
    // Numeric value of an N/F field for sorting; false for Null.
    bool number(const char* record, int field, double& out) const;
    QString text(const char* record, int field) const;
    QString decodeText(const QByteArray& bytes) const { return decodeText(bytes.constData(), static_cast<int>(bytes.size())); }
    QByteArray blankRecord() const;

    bool isDeleted(int row) const { return !deleted_.empty() && deleted_[static_cast<size_t>(row)]; }
    void markDeleted(int row);
    uint64_t deleteGeneration() const { return deleteGeneration_; }
    int deletedCount() const { return deletedCount_; }

    // The whole file as it stands with the deleted rows left out.
    QByteArray packedImage() const;

    // --- bound to a file (the engine's registry) ---
    QString path;
    vb::Io* io = nullptr;
    int holders = 0;
    uint32_t serial = 0;
    bool writable() const { return handle_ != nullptr; }
    // Opens the file for writing through shapelib; false when it cannot be written (or is damaged).
    bool openForWrite();
    // The first write of a session first cuts off what lies past the last counted record (rows
    // of a writer that was killed before it counted them, junk after the end mark).
    int appendRow(const QByteArray& rec);       // returns the new row number
    void writeRow(int row, const QByteArray& rec);
    // Flushes and closes the file, then rewrites it without the deleted rows (temporary file and
    // rename). Throws on a failed write; the table is then left as it was on disk.
    void finish();

    static constexpr int kCacheBlocks = 4;
    static constexpr int kBlockBytes = 256 * 1024;

private:
    friend std::shared_ptr<TableData> acquireTable(vb::Io& io, const QString& path, bool wantWrite);
    TableData() = default;
    // Validates the header (head holds at least its first headerLength bytes when the file has
    // them; size is the file's length; byteAt gives the byte at an offset past the header).
    template <typename ByteAt>
    static std::shared_ptr<TableData> parseHeader(const QByteArray& head, qint64 size, const QString& name,
                                                  const QByteArray& cpg, ByteAt byteAt);
    // The header, then (unless the rows are read from source_) every row.
    mutable QByteArray image_;
    // ---- rows read from the file as they are asked for: a few blocks of blockRows_ rows each,
    // the least recently used one replaced. Random access (a sort of a sorted order) would read
    // the file many times over: past as many out-of-sequence block reads as the file has blocks,
    // the rest of the rows are read whole.
    struct Block {
        int index = -1;
        int rows = 0;  // of the block, fewer than blockRows_ at the end of the table or of the file
        uint64_t used = 0;
        std::unique_ptr<char[]> bytes;  // room for blockRows_ rows, made at its first use
    };
    mutable std::unique_ptr<vb::IoFile> source_;
    mutable Block blocks_[kCacheBlocks];
    mutable uint64_t clock_ = 0;
    mutable int lastLoaded_ = -1;
    mutable int jumps_ = 0;
    int blockRows_ = 1;
    // The block last asked for (its rows from hotFirst_), which record() reads without a search;
    // hotRows_ is 0 while a block is being replaced.
    mutable const char* hotBytes_ = nullptr;
    mutable int hotFirst_ = 0;
    mutable int hotRows_ = 0;
    const char* lazyRecord(int row) const;
    bool loadAllRows(int* firstMissing) const;  // false (nothing changed) when the file lacks rows
    [[noreturn]] void rowsMissing(int row) const;
    QString name_;
    std::vector<FieldInfo> fields_;
    int headerLength_ = 0;
    int recordLength_ = 0;
    int rowCount_ = 0;
    QString damage_;
    bool deadBytes_ = false;  // the file holds more than its counted records and an end mark
    int64_t unsynced_ = 0;    // bytes of rows appended since the count last reached the file
    TextCodec codec_ = TextCodec::Cp932;
    // ---- the memo file: its bytes as this table wrote them or found them, and, once a text is
    // written, the file open for writing (its texts reach the device before the rows that name them)
    QByteArray memo_;
    bool hasMemoFile_ = false;
    int memoBlock_ = 512;
    QString memoPath_;
    int64_t memoNext_ = 1;  // the next free block
    std::unique_ptr<vb::IoFile> memoOut_;
    void loadMemoFile(const QString& dbtPath);
    void writeMemo(char* p, const FieldInfo& f, const QString& text);
    bool syncMemo();  // false when the memo file's texts did not reach the device
    std::vector<uint8_t> deleted_;
    int deletedCount_ = 0;
    uint64_t deleteGeneration_ = 0;
    void* handle_ = nullptr;  // DBFHandle
    bool appended_ = false;   // rows were appended: the end mark goes after them on close
    bool writeFailed_ = false;
    void repairCount();
    void beginWrite();
    void trimDeadBytes();
    void syncAppends();

    QString decodeText(const char* p, int n) const;
    // 3421 for a character that the table's code page cannot hold (never a silent "?").
    QByteArray encodeText(const QString& s, const FieldInfo& f) const;
    QVariant memoValue(const char* p, int width) const;
};

// The engine's tables: one TableData per file while any recordset holds it.
std::shared_ptr<TableData> acquireTable(vb::Io& io, const QString& path, bool wantWrite);
void releaseTable(const std::shared_ptr<TableData>& table);  // may throw from finish()

// Raises, for the table at dbfPath, the error that the engine's open of it would raise when the
// engine cannot read its header (3343, naming this table: a field type it does not know, a version
// it does not read); nothing when it can, or when the file does not open (what reads or copies it
// meets that error itself). A table is checked so before it is copied to be opened under another
// name: the engine opening the copy would name the copy (a temporary, the attribute window's
// DBTEMP.dbf), which means nothing to the user.
void requireReadable(vb::Io& io, const QString& dbfPath);
// The table at dbfPath as the engine's open of it reads it (the header; the rows that the file holds
// whole, what it lacks in damage()), or nullptr when the file does not open. Raises as
// requireReadable.
std::shared_ptr<TableData> readTable(vb::Io& io, const QString& dbfPath);

// Creates a table file through shapelib (temporary file in the folder, then rename). Temporary
// files of the engine are named ".~<table file name>.<8 hex digits>.dbf"; those of a table that a
// killed program left behind are removed when the table is next opened or created.
struct NewField {
    QByteArray name;  // CP932
    char type;
    int width;
    int decimals;
};
void createTableFile(vb::Io& io, const QString& path, const std::vector<NewField>& fields);

// ---- the table's code page for other programs
// GDAL and the other shapefile readers take a table's code page from the .cpg beside it, else from
// the language-driver byte. The .cpg beside the table at dbfPath (its base name with ".cpg", found
// without regard to case; "" when there is none):
QString cpgBeside(vb::Io& io, const QString& dbfPath);
// The memo file beside the table at dbfPath, the same way ("" when there is none).
QString dbtBeside(vb::Io& io, const QString& dbfPath);
// Sets the language-driver byte of the table at dbfPath to 0x13 (Japanese) when it names no code
// page (0) and the table is in CP932: every table that this program rewrites passes here, and none
// is to declare a code page that its texts are not in. cpg is the text of the .cpg that lies, or
// will lie, beside the table. A byte that names a code page is the statement of the table's writer
// and stays; so does the byte of a table whose .cpg names any code page but CP932 (the .cpg is its
// declaration). A table that declares nothing is taken for CP932, as a Japanese table without a
// declaration usually is, unless its texts read as UTF-8: a text holds a byte past ASCII and every
// such text (field names and text values) is UTF-8, which CP932 kana and kanji almost never are;
// such a table stays without a declaration, as it came. (This program reads it as CP932 all the
// same.) True when the byte was written; a file too short for a header is left alone. Raises the
// file's error when the byte cannot be written.
bool markCodePage(vb::Io& io, const QString& dbfPath, const QByteArray& cpg);
// The first 64 bytes of the .cpg at cpgPath ("" for none).
QByteArray readCpg(vb::Io& io, const QString& cpgPath);
// A table copied reads in the code page of its source: the .cpg beside sourceDbf copied beside
// targetDbf, or the one there removed when the source has none. Raises the copy's error.
void carryCpg(vb::Io& io, const QString& sourceDbf, const QString& targetDbf);

// The file named fileName in folder, matched without regard to case (an exact match wins, then
// the first in name order); empty when there is none. Through io's stat and list.
QString findInFolder(vb::Io& io, const QString& folder, const QString& fileName);

// A field value as text, the platform's default form: numbers with up to 15 significant digits,
// dates as yyyy/mm/dd, logical values as True and False; "" for Null.
QString valueText(const QVariant& value);

// The folder part of a path ("." for a bare name) and its last component.
QString folderOf(const QString& path);
QString fileNameOf(const QString& path);

// Engine error with its text.
[[noreturn]] void raiseEngine(int number, const QString& text);

}  // namespace dbf
