// The registry file beside the program: one class per line, "identifier<TAB>library<TAB>symbol".
// Lines starting with "#" and blank lines are ignored. This file is also compiled into the
// libraries that register themselves, so it uses nothing but Qt Core and the runtime error.
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>

#include "platform/com/com.h"
#include "platform/vb/error.h"

namespace com {
namespace {

const QString kRegistryFile = QStringLiteral("VelmsLt.reg");
// Written as the first line of every rewrite; its leading "#" makes readAll skip it.
const QByteArray kHeader = "# VelmsLt class registry: identifier, library file, factory symbol\n";

// Refuses an empty identifier, any white space (which takes in the tab that separates fields), "#"
// and control characters, so a stored identifier reads back as the first field of a line that is
// not a comment.
bool validProgId(const QString& id) {
    if (id.isEmpty()) return false;
    for (QChar c : id) {
        if (c.isSpace() || c == u'#' || c.unicode() < 0x20) return false;
    }
    return true;
}

// Only a plain file name: a registry line must not be able to load a library from elsewhere.
bool validLibraryFile(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u'\t' || c.unicode() < 0x20) return false;
    }
    return true;
}

// A C identifier in ASCII: letters, digits and "_", not starting with a digit. "make_Velm2"
// passes; "2make" and a non-ASCII letter do not.
bool validSymbol(const QString& symbol) {
    if (symbol.isEmpty() || symbol.front().isDigit()) return false;
    for (QChar c : symbol) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_') return false;
    }
    return true;
}

// A missing or unreadable file gives an empty list, so findClass finds nothing and a registration
// starts the file afresh. Only the identifier is checked here; CreateObject checks the library
// name again.
std::vector<Registration> readAll(const QString& programFolder) {
    std::vector<Registration> out;
    QFile file(registryPath(programFolder));
    if (!file.open(QIODevice::ReadOnly)) return out;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 3) continue;  // a damaged line registers nothing
        Registration r{parts[0].trimmed(), parts[1].trimmed(), parts[2].trimmed()};
        if (validProgId(r.progId)) out.push_back(r);
    }
    return out;
}

// QSaveFile writes to a temporary file that commit renames over the registry, so a failure leaves
// the old file whole; a failed write also makes commit fail. Comment lines and lines that readAll
// dropped are not written back.
void writeAll(const QString& programFolder, const std::vector<Registration>& regs) {
    QSaveFile file(registryPath(programFolder));
    auto failed = [&file] {
        // errno is read first, before building the message can change it. It was cleared before
        // open, so an older cause is not reported.
        const int cause = errno;
        vb::raise(vb::err::PathFileAccess, QStringLiteral("%1 に書き込めません：%2")
                                               .arg(file.fileName(), vb::osCauseText(file.error(), cause)));
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) failed();
    QByteArray text = kHeader;
    for (const auto& r : regs) {
        text += (r.progId + u'\t' + r.libraryFile + u'\t' + r.factorySymbol + u'\n').toUtf8();
    }
    file.write(text);
    if (!file.commit()) failed();
}

}  // namespace

QString registryPath(const QString& programFolder) { return programFolder + u'/' + kRegistryFile; }

std::optional<Registration> findClass(const QString& programFolder, const QString& progId) {
    for (const auto& r : readAll(programFolder)) {
        if (r.progId.compare(progId, Qt::CaseInsensitive) == 0) return r;
    }
    return std::nullopt;
}

void registerClass(const QString& programFolder, const QString& progId, const QString& libraryFile,
                   const QString& factorySymbol) {
    if (!validProgId(progId) || !validLibraryFile(libraryFile) || !validSymbol(factorySymbol)) {
        vb::raise(vb::err::InvalidProcedureCall,
                  QStringLiteral("登録の内容が正しくありません：") + progId + u' ' + libraryFile + u' ' + factorySymbol);
    }
    std::vector<Registration> regs = readAll(programFolder);
    // Registering an identifier again, in any case, replaces its line and takes the new spelling,
    // appended after the others. findClass returns the first match.
    std::erase_if(regs, [&](const Registration& r) { return r.progId.compare(progId, Qt::CaseInsensitive) == 0; });
    regs.push_back({progId, libraryFile, factorySymbol});
    writeAll(programFolder, regs);
}

void unregisterClass(const QString& programFolder, const QString& progId) {
    std::vector<Registration> regs = readAll(programFolder);
    const auto removed = std::erase_if(
        regs, [&](const Registration& r) { return r.progId.compare(progId, Qt::CaseInsensitive) == 0; });
    // Nothing is written when the identifier was not there, so an unknown identifier creates no
    // file.
    if (removed > 0) writeAll(programFolder, regs);
}

}  // namespace com
