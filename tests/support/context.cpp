/*
 * Builds program folders for tests and the application contexts that run on them. A disk
 * TestContext owns a TempProgramFolder, which makes SPTEMP and temp and copies the twelve template
 * files from templateSource(). The in-memory constructor lays out the same folder under a root
 * that names nothing on the disk. Every constructor ends in build(), which registers the new
 * context in the live list. The destructor checks for unused dialog answers and unregisters the
 * context before freeing it.
 */
#include "support/context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/app.h"

namespace vtest {

namespace {

const char* const kTemplates[] = {"TEMPPNT", "TEMPLIN", "TEMPPOL", "TEMPPOL2"};
const char* const kTemplateExtensions[] = {".shp", ".shx", ".dbf"};

QStringList templateNames() {
    QStringList names;
    for (const char* base : kTemplates) {
        for (const char* ext : kTemplateExtensions) names << QLatin1String(base) + QLatin1String(ext);
    }
    return names;
}

// True only when all twelve template files exist in folder; a single missing one makes it false.
bool holdsTemplates(const QString& folder) {
    for (const QString& name : templateNames()) {
        if (!QFile::exists(folder + QLatin1Char('/') + name)) return false;
    }
    return true;
}

// A folder of the in-memory program folders: not a path on the disk, so a stray disk access fails.
const QString kMemoryRoot = QStringLiteral("/velms-memory");

// A function-local static, so the list exists however early a context is built.
std::vector<AppContext*>& contexts() {
    static std::vector<AppContext*> live;
    return live;
}

}  // namespace

const std::vector<AppContext*>& liveContexts() { return contexts(); }

QString TempProgramFolder::templateSource() {
    const QString built = QStringLiteral(VELMS_PROGRAM_DIR);
    // An empty built path, or a built folder lacking any template, falls back to the source
    // assets, which are not checked.
    if (!built.isEmpty() && holdsTemplates(built)) return built;
    return QStringLiteral(VELMS_SOURCE_DIR) + QStringLiteral("/assets");
}

TempProgramFolder::TempProgramFolder(const QString& name) : path_(dir_.path() + QLatin1Char('/') + name) {
    // path_ is already set from dir_, but on an invalid folder nothing is made or copied and the
    // test fails.
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot make a temporary folder: " << dir_.errorString().toStdString();
        return;
    }
    QDir root(dir_.path());
    // If SPTEMP cannot be made, the || skips making temp.
    if (!root.mkpath(name + QStringLiteral("/SPTEMP")) || !root.mkpath(name + QStringLiteral("/temp"))) {
        ADD_FAILURE() << "cannot make SPTEMP and temp in " << path_.toStdString();
    }
    const QString source = templateSource();
    // A failed copy fails the test but the loop goes on, so every missing template is reported.
    for (const QString& t : templateNames()) {
        const QString target = path_ + QLatin1Char('/') + t;
        if (!QFile::copy(source + QLatin1Char('/') + t, target)) {
            ADD_FAILURE() << "cannot copy the template " << t.toStdString() << " from " << source.toStdString();
            continue;
        }
        // The copies belong to the test, whatever the permissions of the originals.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

void layOutProgramFolder(vb::MemoryIo& io, const QString& path) {
    io.addFolder(path);
    io.addFolder(path + QStringLiteral("/SPTEMP"));
    io.addFolder(path + QStringLiteral("/temp"));
    const QString source = TempProgramFolder::templateSource();
    for (const QString& t : templateNames()) {
        QFile f(source + QLatin1Char('/') + t);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read the template " << t.toStdString() << " in " << source.toStdString();
            continue;
        }
        io.put(path + QLatin1Char('/') + t, f.readAll());
    }
}

// path_ and root_ are set before build(), which passes path_ to the AppContext.
TestContext::TestContext(const QString& folderName) : folder_(std::make_unique<TempProgramFolder>(folderName)) {
    path_ = folder_->path();
    root_ = folder_->root();
    build(vb::Io::disk());
}

TestContext::TestContext(vb::ForwardingIo& io, const QString& folderName)
    : folder_(std::make_unique<TempProgramFolder>(folderName)) {
    path_ = folder_->path();
    root_ = folder_->root();
    build(io);
}

TestContext::TestContext(vb::MemoryIo& io, const QString& folderName)
    : path_(kMemoryRoot + QLatin1Char('/') + folderName), root_(kMemoryRoot) {
    io.addFolder(root_);
    layOutProgramFolder(io, path_);
    build(io);
}

void TestContext::build(vb::Io& io) {
    ensureApp();
    dialogs_ = std::make_shared<ui::ScriptedDialogs>();
    // Any dialog that no test scripted fails the running test at once instead of blocking it.
    dialogs_->onUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    context_ = std::make_unique<AppContext>(path_, dialogs_, io);
    contexts().push_back(context_.get());
}

TestContext::~TestContext() {
    EXPECT_TRUE(dialogs_->allAnswered()) << "scripted answers nobody used: " << dialogs_->pending().toStdString();
    // Unregistering before the reset keeps checks over liveContexts() from seeing a freed context.
    std::erase(contexts(), context_.get());
    context_.reset();
}

QString TestContext::file(const QString& relative) const { return path_ + QLatin1Char('/') + relative; }

void TestContext::writeFile(const QString& relative, const QByteArray& bytes) {
    const QString path = file(relative);
    // Missing folders are made with QDir only on the disk; in memory no folder is made here.
    if (folder_) QDir().mkpath(QFileInfo(path).path());
    auto f = context_->io.open(path, "wb");
    // A short write or a failed close fails the test as a failed open does.
    if (!f || f->write(bytes.constData(), bytes.size()) != bytes.size() || !f->close()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
}

QByteArray TestContext::readFile(const QString& relative) {
    auto f = context_->io.open(file(relative), "rb");
    QByteArray bytes;
    // A file that cannot be opened gives no bytes, the same as an empty file.
    if (!f) return bytes;
    char buffer[4096];
    // Reads in 4096-byte blocks until read gives 0 or less, so an error part-way returns the bytes
    // read so far.
    for (int64_t n; (n = f->read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
}

bool TestContext::exists(const QString& relative) {
    // Any kind but None counts, so a folder exists as a file does.
    return context_->io.stat(file(relative)).kind != vb::Io::Kind::None;
}

}  // namespace vtest
