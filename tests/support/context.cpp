#include "support/context.h"

#include <QDir>
#include <QFile>

#include "support/app.h"

namespace vtest {

namespace {

const char* const kTemplates[] = {"TEMPPNT", "TEMPLIN", "TEMPPOL", "TEMPPOL2"};
const char* const kTemplateExtensions[] = {".shp", ".shx", ".dbf"};

bool holdsTemplates(const QString& folder) {
    for (const char* base : kTemplates) {
        for (const char* ext : kTemplateExtensions) {
            if (!QFile::exists(folder + QLatin1Char('/') + QLatin1String(base) + QLatin1String(ext))) return false;
        }
    }
    return true;
}

}  // namespace

QString TempProgramFolder::templateSource() {
    const QString built = QStringLiteral(VELMS_PROGRAM_DIR);
    if (!built.isEmpty() && holdsTemplates(built)) return built;
    return QStringLiteral(VELMS_SOURCE_DIR) + QStringLiteral("/assets");
}

TempProgramFolder::TempProgramFolder() : path_(dir_.path()) {
    if (!dir_.isValid()) {
        ADD_FAILURE() << "cannot make a temporary program folder: " << dir_.errorString().toStdString();
        return;
    }
    const QString source = templateSource();
    for (const char* base : kTemplates) {
        for (const char* ext : kTemplateExtensions) {
            const QString name = QLatin1String(base) + QLatin1String(ext);
            if (!QFile::copy(source + QLatin1Char('/') + name, file(name))) {
                ADD_FAILURE() << "cannot copy the template " << name.toStdString() << " from "
                              << source.toStdString();
                continue;
            }
            // The copies belong to the test, whatever the permissions of the originals.
            QFile(file(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    QDir root(path_);
    if (!root.mkdir(QStringLiteral("SPTEMP")) || !root.mkdir(QStringLiteral("temp"))) {
        ADD_FAILURE() << "cannot make SPTEMP and temp in " << path_.toStdString();
    }
}

QString TempProgramFolder::file(const QString& name) const { return path_ + QLatin1Char('/') + name; }

TestContext::TestContext(vb::Io& io) : dialogs_(std::make_shared<ui::ScriptedDialogs>()) {
    ensureApp();
    dialogs_->onUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    context_ = std::make_unique<AppContext>(folder_.path(), dialogs_, io);
}

TestContext::~TestContext() {
    EXPECT_TRUE(dialogs_->allAnswered()) << "scripted answers nobody used: " << dialogs_->pending().toStdString();
    context_.reset();
}

}  // namespace vtest
