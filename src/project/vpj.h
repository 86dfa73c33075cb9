#pragma once
// The project file (.VPJ): the arrangement of the user's work, so that it can be rebuilt later.
// CP932 text with CR LF line ends (LF alone is read too), one statement a line, items separated by
// commas, strings in double quotes with no escape, numbers with "." whatever the locale. The reader
// takes the items one after the other: a line end separates items exactly as a comma does.
//
//   line  item                                        written  read
//   1     "(DozodAzo Ver2.0x Project File VPJ)"       S        first 9 characters "(DozodAzo", any case
//   2     ProjName                                    S        S
//   3     ProjPath (where the file was saved)         S        S (information only, see applyProject)
//   4     "(FORM-SIZE POSITION)"                      S        tag, any case
//   5-8   main window top, left, height, width        F        L (twips)
//   9     "(COLOR)"                                   S        tag
//   10-13 GlobalColors 1..4                           L        L
//   14-26 ToolbarColors 0..12                         L        L
//   27    "(MAPINFO)"                                 S        tag
//   28    view count N                                L        I
//   then N view blocks, in the order of the view tabs:
//   1     position of the view's tab, 1..N            I        L (not used)
//   2-5   map window left, top, width, height         F        L (twips within the work area)
//   6     ViewName                                    S        S
//   7     BackColor                                   L        L
//   8     CoordSys 0..3, -1 no entry picked           I        I
//   9     "(EXTENT)"                                  S        tag
//   10    top, bottom, left, right (one line)         D x 4    D x 4
//   11    "(CENTER)"                                  S        tag
//   12-13 centre X, centre Y of the map control       D        D (not used)
//   14    "(LAYLST)"                                  S        tag
//   15    theme count M (at most 121)                 I        L
//   then M theme lines of 27 items, slot 0 (the top of the theme tree) first:
//   SymColor L, Shown I, ThemeName S, WorkName S, FilePath S, OrgPath S, ShapeKind I, OutColor L,
//   SelFlags S, SelLayer S, SymSize I, SymStyle I, LabelBold I, LabelColor L, LabelFont S,
//   LabelItalic I, LabelField S, LabelSize I, GradOn I, GradField S, GradCount I, GradFile S,
//   TopColor L, BottomColor L, UniqueOn I, MinScale D, MaxScale D.
//
// S string, I 16-bit, L 32-bit, F single, D double. Nothing follows the last view block. Not kept:
// EditState, the class breaks, each view's current theme and modes, the naming counters.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/velmm1.h"
#include "platform/vb/error.h"
#include "platform/vb/io.h"

namespace project {

inline constexpr int MaxViews = 100;   // view numbers 1..100
inline constexpr int MaxThemes = 121;  // theme slots 0..120

inline constexpr const char16_t* Header = u"(DozodAzo Ver2.0x Project File VPJ)";
// The message of a refused header or a section tag out of place (OK button only).
inline constexpr const char16_t* InputErrorMessage = u"VPJファイル入力エラーです";

// A window's place and size in twips.
struct Place {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A map extent in map units, in the order the file holds it.
struct Extent {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

struct View {
    // How much of the block was read. A block the reader began is a view the open creates ("ADDDSP")
    // even when nothing of it could be read.
    enum class Stage {
        Begun,      // nothing of it was read whole
        Described,  // window place, name, background colour and coordinate system
        Complete,   // the extent, the centre and every theme line as well
    };
    Stage stage = Stage::Complete;
    Place window;                     // the map window within the main window's work area
    ViewRecord record;                // ViewName, BackColor, CoordSys
    Extent extent;                    // applied only to a complete view
    double centerX = 0, centerY = 0;  // written for the record; an open does not use them
    // Slots 0.. in tree order; on reading, the theme lines read whole. EditState is not kept and
    // reads as 0.
    std::vector<ThemeRecord> themes;
};

struct Project {
    QString ProjName;
    QString ProjPath;  // as stored: where the file was saved, not necessarily where it is now
    Place mainWindow;
    std::array<int32_t, 4> GlobalColors{};
    std::array<int32_t, 13> ToolbarColors{};
    std::vector<View> views;
};

// The lines before the view blocks that were read whole, in file order.
enum class Section { None, Names, MainWindow, Colors, ViewCount };

enum class Outcome {
    Complete,
    Refused,  // the header or a section tag is not the expected one
    Failed,   // anything else: a missing or short file, an item not of its kind or out of range
};

struct ReadResult {
    Project project;   // what was read before reading stopped
    Outcome outcome = Outcome::Failed;
    Section reached = Section::None;
    QString reason;    // where and why reading stopped; empty when complete
    bool complete() const { return outcome == Outcome::Complete; }
};

// Reads a project file. Never throws for anything in the file: what stopped the reader is in the
// result with everything read before it. Beyond the format's own checks a view count or theme
// count below 0, a coordinate system outside -1..3 and a shape kind other than 0, 1, 2, 4 stop
// reading (Failed); the 101st view block and the 122nd theme line stop it before they are read.
ReadResult read(vb::Io& io, const QString& path);

// A string item that the file cannot hold: one with a double quote or a line break, or a file name
// or path with a character that CP932 cannot hold (it would come back as another name).
struct Unwritable {
    QString field;  // as the shared state names it: "ProjPath", "ViewName", "FilePath", ...
    QString text;
    int view = 0;   // the view block (1..N), 0 for the project's own lines
    int slot = -1;  // the theme slot, -1 for the view's own items
    QString viewName, themeName;  // of the view and theme holding it
    // A message for the user that names the item ("VPJファイルに書けない文字があります：...").
    QString message() const;
};

// Raised by encode() and write() before anything is written.
class UnwritableText : public vb::Error {
public:
    explicit UnwritableText(Unwritable item);
    const Unwritable& item() const { return item_; }

private:
    Unwritable item_;
};

// The bytes of the file. Paths holding names kept as bytes (paths.h) are written in their CP932
// reading, which resolves back to the same file. Raises UnwritableText, or Overflow (6) for a
// number that is not finite.
QByteArray encode(const Project& p);

// Writes the file through a temporary file beside it that replaces the old one only when it is
// whole; a failure leaves an existing file as it was. Raises UnwritableText before touching
// anything, or the runtime error of the failed write.
void write(vb::Io& io, const QString& path, const Project& p);

}  // namespace project
