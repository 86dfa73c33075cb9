// Every text that can reach a window is Japanese. The program's windows show the texts of its source
// (captions, messages, error descriptions that handlers show); this reads every string literal of
// src/ and fails on one that holds an English phrase (two words of Latin letters in a row) unless it
// is listed below as a text that stays English: a text the system itself gives in English, a name
// (a product, a font, a file format), a style sheet, a file filter, or a text that never reaches a
// window (the scripted dialogs of tests, a command-line tool, a file's own content).
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <set>

namespace {

struct Literal {
    QString file;
    int line = 0;
    QString text;  // adjacent literals joined, escapes left as written
};

// The string literals of a C++ source, comments and character literals passed over; literals that
// stand next to each other (blanks and comments between) are one text, as the compiler joins them.
std::vector<Literal> literalsOf(const QString& file, const QString& text) {
    const QStringView src(text);
    std::vector<Literal> out;
    const qsizetype n = src.size();
    int line = 1;
    bool joinable = false;  // nothing but blanks and comments since the last literal
    auto add = [&](int at, QStringView literal) {
        if (joinable && !out.empty()) out.back().text += literal;
        else out.push_back({file, at, literal.toString()});
        joinable = true;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = src[i];
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (src.mid(i, 2) == u"//") {
            while (i < n && src[i] != u'\n') ++i;
            continue;
        }
        if (src.mid(i, 2) == u"/*") {
            const qsizetype end = src.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += static_cast<int>(src.mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        if (src.mid(i, 8) == u"#include") {  // a file name, no text
            const qsizetype end = src.indexOf(u'\n', i);
            i = end < 0 ? n : end;
            continue;
        }
        if (c == u'"') {
            const bool raw = i > 0 && src[i - 1] == u'R';
            const int at = line;
            if (raw) {
                const qsizetype open = src.indexOf(u'(', i);
                const QString close = u')' + src.mid(i + 1, open - i - 1).toString() + u'"';
                const qsizetype end = src.indexOf(close, open);
                const QStringView body = src.mid(open + 1, end - open - 1);
                line += static_cast<int>(body.count(u'\n'));
                add(at, body);
                i = end + close.size();
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && src[j] != u'"') j += src[j] == u'\\' ? 2 : 1;
            add(at, src.mid(i + 1, j - i - 1));
            i = j + 1;
            continue;
        }
        joinable = false;
        if (c == u'\'') {
            // A digit separator (1'000, 0xFF'FF) stands inside a number; anything else opens a
            // character (u'x').
            qsizetype k = i;
            while (k > 0 && (src[k - 1].isLetterOrNumber() || src[k - 1] == u'\'' || src[k - 1] == u'_')) --k;
            if (k < i && src[k].isDigit()) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && src[j] != u'\'') j += src[j] == u'\\' ? 2 : 1;
            i = j + 1;
            continue;
        }
        ++i;
    }
    return out;
}

// Names and the system's own English words inside otherwise Japanese texts.
const QStringList kNames = {
    QStringLiteral("Velms Lt"),      QStringLiteral("Velms Pro"),       QStringLiteral("VElms Pro"),
    QStringLiteral("Point Shape"),   QStringLiteral("Line Shape"),      QStringLiteral("Polygon Shape"),
    QStringLiteral("dBASE IV"),      QStringLiteral("dBASE III"),       QStringLiteral("dBASE 5.0"),
    QStringLiteral("dBase IV"),      QStringLiteral("ESRI Geometric Symbols"),
    QStringLiteral("ESRI Transportation & Municipal"),
};

// Whole texts that stay as they are, with why.
const std::set<QString> kKept = {
    // The system's own English texts.
    QStringLiteral("Remove current labels from Map?"),
    QStringLiteral("Delete All Labels?"),
    QStringLiteral("VelmGeo Err "),
    QStringLiteral("MESH CODE INPUT"),
    QStringLiteral("ERR CLEAN_SEC"),
    QStringLiteral("DBL_CHECK ER"),
    QStringLiteral("Err (CLEAN_SUB1)"),
    QStringLiteral("Top Color "),
    QStringLiteral("Bottom Color"),
    // Items of the project file.
    QStringLiteral("(FORM-SIZE POSITION)"),
    QStringLiteral("(DozodAzo Ver2.0x Project File VPJ)"),
    // The first line of the edit journal and of the class registry (file content).
    QStringLiteral("VELMS ENDEDIT 1"),
    QStringLiteral("# VelmsLt class registry: identifier, library file, factory symbol\\n"),
    // Messages of compile-time checks and of the start-up's missing CP932 converter (no window yet).
    QStringLiteral("unsupported parameter type"),
    QStringLiteral("points are read by GEOS as pairs of doubles"),
    QStringLiteral("points go to GEOS as pairs of doubles"),
    QStringLiteral("iconv: CP932 not available"),
    // The registration step of the build prints to the terminal.
    QStringLiteral("VelmGeo: registration failed: %s\\n"),
    QStringLiteral("VelmGeo: unregistration failed: %s\\n"),
};

// Folders and files whose texts never reach a window of the program.
bool outsideTheWindows(const QString& relative) {
    return relative.startsWith(QLatin1String("platform/dialogs/scripted.")) ||  // the tests' dialogs
           relative.startsWith(QLatin1String("platform/com/regsvr/")) ||       // a command-line tool
           relative == QLatin1String("core/ui/dialogwords.h");  // Qt's source texts, keys of its lookup
}

// A Qt style sheet: rules ("QFrame { ... }") or declarations of the properties the windows set.
bool styleSheet(const QString& text) {
    static const QRegularExpression rules(QStringLiteral(R"(^\s*(Q\w+\s*\{[^}]*\}\s*)+$)"));
    static const QRegularExpression declarations(QStringLiteral(
        R"(^(\s*(color|background|background-color|border|border-radius|font-weight|padding|spacing|margin)\s*:)"
        R"(\s*[^;:]+;?)+\s*$)"));
    return rules.match(text).hasMatch() || declarations.match(text).hasMatch();
}

bool fileFilter(const QString& text) { return text.contains(QLatin1String("|*.")); }

// Two words of Latin letters in a row, as an English phrase has them.
bool english(QString text) {
    static const QRegularExpression phrase(QStringLiteral(R"([A-Za-z]{2,}[,.;:!?)'"]*\s+[("']*[A-Za-z]{2,})"));
    for (const QString& name : kNames) text.remove(name);
    return phrase.match(text).hasMatch();
}

std::vector<Literal> englishTexts(const QString& root) {
    std::vector<Literal> found;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        if (outsideTheWindows(relative)) continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        for (const Literal& l : literalsOf(relative, QString::fromUtf8(f.readAll()))) {
            if (kKept.count(l.text) || styleSheet(l.text) || fileFilter(l.text)) continue;
            if (english(l.text)) found.push_back(l);
        }
    }
    return found;
}

TEST(JapaneseTexts, TheScanFindsEnglishWhereverItStands) {
    const QString src = QStringLiteral(
        "// a comment in English is no text\n"
        "#include \"platform/vb/error.h\"\n"
        "void f() {\n"
        "    vb::raise(53, QStringLiteral(\"File not found\"));\n"
        "    g(u\"ファイルが見つかりません\", 1'000, 0xFF'FF, u'x', \"Velms Lt Ver1.00 \");\n"
        "    h(\"Could not write \"\n"
        "      /* joined */ \"the file\", R\"(raw text here)\");\n"
        "    s(\"background: black; border: 2px solid black\", \"All files(*.*)|*.*|SHP files (*.SHP)|*.SHP\");\n"
        "    t(\"Remove current labels from Map?\", \"Bottom\" \"Color\", \"HIT: %1\", 'a', \"dBASE IV;\");\n"
        "}\n");
    const std::vector<Literal> all = literalsOf(QStringLiteral("x.cpp"), src);
    QStringList flagged;
    for (const Literal& l : all)
        if (!kKept.count(l.text) && !styleSheet(l.text) && !fileFilter(l.text) && english(l.text))
            flagged << QStringLiteral("%1:%2").arg(l.line).arg(l.text);
    EXPECT_EQ(flagged, QStringList({QStringLiteral("4:File not found"),
                                    QStringLiteral("6:Could not write the file"),
                                    QStringLiteral("7:raw text here")}));
}

TEST(JapaneseTexts, NoEnglishPhraseInTheProgramsTexts) {
    const QString root = QStringLiteral(VELMS_SOURCE_DIR "/src");
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/platform/vb/error.cpp")));
    for (const Literal& l : englishTexts(root))
        ADD_FAILURE() << l.file.toStdString() << ':' << l.line << ": an English text that may reach a window: \""
                      << l.text.toStdString() << '"';
}

}  // namespace
