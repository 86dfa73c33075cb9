#pragma once
// Generate text (.gen): the geometry of a sketch layer as lines of text, printed from the vertex
// buffer and read back by the converters into a shapefile. ASCII, one item a line, CR LF.
//
// Point kind (1):                       Line (2) and polygon (3) kinds:
//   <index>  <X>   <Y>   one a point      <first id>           "1" ("0" from the save-as writers)
//   END                                     <X>   <Y>       one a vertex (two blanks, X, three, Y)
//   END                                 END, <next id>       a feature ends, the next begins
//                                         END, -99999          a further part (ring) of the feature
//                                         END, END             the end of the data
//
// Numbers are printed as the runtime prints them (vb::numToText): at most 15 significant digits,
// "." whatever the locale, exponent form ("1E-05", "1.5E+15") for very small and very large
// magnitudes. Ids and point indexes are layout only; nobody reads their values.
//
// Reading is strict: a line that is not what its place in the file calls for, or a file that ends
// before its closing END, raises a vb::Error naming the file and the line, so a garbled or cut-off
// file never turns into a shapefile. A part break before any vertex of its part (at the start of a
// feature, or straight after another break) opens no part: every part written holds a vertex.
//
// Records without shape (null records) pass through as the vertex buffer holds them (velmm1.h): a
// line or polygon feature that holds a part break and no vertex ("END", "-99999", "END"), and a point
// line at the PartMark (88888888, 0), each become a null record of the shapefile with its row.
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/vb/io.h"

namespace shpwrite {

class ForwardFile;

enum class GenKind : int16_t { Point = 1, Line = 2, Polygon = 3 };

// Which window's copy reads the file: the map window's compares "END" exactly, the main window's
// without regard to case.
enum class Window { Map, Main };

// Prints entries 0 .. count - 1 of the vertex buffer (x, y) as a generate file of the kind, replacing
// the file. Lines and polygons: FeatureMark (99999999, 0) ends a feature and PartMark (88888888, 0)
// starts a further part; the first id is firstId and each further feature counts on by one. Points:
// every entry is a point, whatever its value (X = 0 included), its index the entry's. The count says
// where the data ends, never a (0, 0) entry. Raises on a failed write.
void printGen(vb::Io& io, const QString& genPath, GenKind kind, const double* x, const double* y, int64_t count,
              int64_t firstId = 1);

// Rec_hen: the numbers of a coordinate line (leading blanks and a trailing CR taken off). Tokens are
// separated by blanks; lines and polygons take X and Y from the first two, points pass over the index
// and take the next two; further tokens are ignored. A token is a number when it is one whole:
// optional sign, digits with an optional "." part, an optional exponent ("E", sign, digits). A line
// without the numbers its kind needs raises TypeMismatch (13).
struct GenXY {
    double x = 0, y = 0;
};
GenXY Rec_hen(std::string_view line, GenKind kind);

// What FileLenG finds in a generate file: the counts, the extent and the length of the shapefile to
// come, exactly as the converter will write it.
struct GenScan {
    GenKind kind = GenKind::Point;
    int64_t coords = 0;     // GenCoords: coordinate lines (a null point's line not among them)
    int64_t features = 0;   // GenFeatures: records (and table rows); 0 for a file without coordinates
                            // or null records
    int64_t nulls = 0;      // records without shape, among the features
    int64_t parts = 0;      // GenParts: parts beyond the first of each feature
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // GenXMin ... of all coordinates, each bound
                                                     // padded outward by 0.0001 of its absolute value;
                                                     // 0 for a file without coordinates
    int64_t shpWords = 50;  // ShpWords: the .shp's length in 16-bit words, header included
    int64_t largestFeature = 0;  // vertices of the largest feature (lines and polygons)
};

// FileLenG: reads the generate file once. Raises FileNotFound (53) for a missing file, InputPastEnd
// (62) for a file cut off before its closing END, TypeMismatch (13) for a line out of place.
GenScan FileLenG(vb::Io& io, const QString& genPath, GenKind kind, Window window = Window::Map);

// Generate text as a series of events, for the scan and the converter alike: read from a file
// (GenReader) or taken from the vertex buffer that was printed (PrintedGen).
class GenEvents {
public:
    enum Event { Vertex, PartBreak, FeatureEnd, End };
    virtual ~GenEvents() = default;
    // The next event; Vertex sets xy. Points give Vertex events (a null record's at the PartMark,
    // see isNullRecordEntry) and End. Lines and polygons give Vertex, PartBreak and FeatureEnd, then
    // End after the last FeatureEnd.
    virtual Event next() = 0;
    GenXY xy;
};

// FileLenG's scan of events of the kind.
GenScan scanGen(GenEvents& events, GenKind kind);

// A vertex buffer printed as printGen prints it, and the events that reading the text back gives,
// taken from the buffer without reading it: every number reads back as the value printed, but for
// the few whose text holds fewer digits than the value (beyond 15 significant digits, subnormal),
// noted as they are printed. The buffer must stay as it is while the events are taken.
class PrintedGen {
public:
    PrintedGen(GenKind kind, const double* x, const double* y, int64_t count);
    PrintedGen(PrintedGen&&) noexcept;
    ~PrintedGen();

    // Prints the text into genPath, replacing the file, and with sync starts its flush to the device
    // (finishPrint waits for it); without, it is left to the system. With an empty path prints
    // nothing and only notes how the numbers read back.
    void print(vb::Io& io, const QString& genPath, int64_t firstId, bool sync = true);
    // Waits for the flush of the printed file; raises as printGen does when its bytes did not reach
    // the device.
    void finishPrint();

    GenKind kind() const { return kind_; }
    // False when a number's text does not read back as a number at all (a value so near the largest
    // that its 15 digits round past it): only reading the file tells how the text fails then.
    bool readsBack() const { return readsBack_; }
    // The events of the printed text, while readsBack().
    std::unique_ptr<GenEvents> events() const;

    // An entry whose text reads back otherwise than its values.
    struct ReadBack {
        int64_t entry;
        GenXY xy;
    };

private:
    GenKind kind_;
    const double* x_;
    const double* y_;
    int64_t count_;
    std::vector<ReadBack> changed_;  // the entries whose text reads back otherwise, in order
    bool readsBack_ = true;
    std::unique_ptr<ForwardFile> flushing_;
};

// The file as a series of events.
class GenReader : public GenEvents {
public:
    GenReader(vb::Io& io, const QString& genPath, GenKind kind, Window window);
    ~GenReader() override;
    GenReader(const GenReader&) = delete;
    GenReader& operator=(const GenReader&) = delete;

    Event next() override;

private:
    bool readLine(std::string_view& line);
    bool isEnd(std::string_view item) const;
    [[noreturn]] void garbled(const char16_t* what) const;
    [[noreturn]] void cutOff() const;
    void expectNothingMore();

    struct Lines;
    std::unique_ptr<Lines> lines_;
    QString path_;
    GenKind kind_;
    Window window_;
    int64_t lineNo_ = 0;
    bool started_ = false;
    bool ended_ = false;
};

// One feature as the converter assembles it from the events: its vertices and the start of each
// part. With keep false only the counts are kept (the scan).
class FeatureParts {
public:
    explicit FeatureParts(bool keep) : keep_(keep) {}
    void add(double x, double y);
    // A part break: the next vertex opens a part, if the current part holds one.
    void breakPart() {
        pending_ = vertices_ > 0;
        broken_ = true;
    }
    void clear();
    void reserve(int64_t vertices);

    int64_t vertices() const { return vertices_; }
    // A part break and no vertex: a record without shape.
    bool isNull() const { return vertices_ == 0 && broken_; }
    int64_t parts() const { return vertices_ == 0 ? 1 : static_cast<int64_t>(1 + extraParts_); }
    const std::vector<double>& xy() const { return xy_; }             // X, Y pairs
    const std::vector<int32_t>& starts() const { return starts_; }    // first vertex of each part
    // Record content in 16-bit words: type, box, counts, part starts, vertices.
    int64_t contentWords() const { return (44 + 4 * parts() + 16 * vertices_) / 2; }

private:
    bool keep_;
    bool pending_ = false;
    bool broken_ = false;
    int64_t vertices_ = 0;
    int64_t extraParts_ = 0;
    std::vector<double> xy_;
    std::vector<int32_t> starts_{0};
};

}  // namespace shpwrite
