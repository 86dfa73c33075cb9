/*
 * Implements the drive list and the folder list on top of the runtime's file access. The drive
 * list offers "/" and the home folder and raises Change on every index change. The folder list
 * keeps a current path and rebuilds all of its entries from that path in fill(). setPath checks
 * the new folder before it stores anything, so a failed move leaves path_, ancestors_ and
 * subFolders_ as they were. List() reads the two lists that fill() builds, so fill() must run
 * after every change of path_.
 */
#include "platform/ui/filelists.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <algorithm>

#include "platform/vb/error.h"
#include "platform/vb/paths.h"

namespace ui {

namespace {

// Each folder entry stores its full path under this role, because the text it shows is indented
// and cut down to the last name.
constexpr int PathRole = Qt::UserRole + 1;
constexpr int InvalidPropertyArrayIndex = 381;

QString homeFolder() { return QDir::cleanPath(QDir::homePath()); }

}  // namespace

// ---- DriveListBox ---------------------------------------------------------------------------------

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
    addItems(drives());
    // findText gives -1 when the current folder's drive is not an entry, and max turns that into
    // 0, the "/" entry.
    setCurrentIndex(std::max(0, findText(driveOf(QDir::currentPath()))));
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
}

QStringList DriveListBox::drives() {
    QStringList out{QStringLiteral("/")};
    const QString home = homeFolder();
    if (home != QLatin1String("/")) out << home;
    return out;
}

QString DriveListBox::driveOf(const QString& path) {
    const QString p = QDir::cleanPath(path);
    const QString home = homeFolder();
    // Comparing with home + "/" keeps a sibling out: with a home of "/h/a", the path "/h/ab" gets
    // "/". With a home of "/", every path gets "/".
    if (home != QLatin1String("/") && (p == home || p.startsWith(home + QLatin1Char('/')))) return home;
    return QStringLiteral("/");
}

void DriveListBox::setDrive(const QString& drive) {
    const int i = findText(drive, Qt::MatchExactly);
    // The raise comes before setCurrentIndex, so the current drive stays as it was.
    if (i < 0) vb::raise(err::DeviceUnavailable, QStringLiteral("ドライブを使用できません"));
    setCurrentIndex(i);
}

// ---- DirListBox -----------------------------------------------------------------------------------

DirListBox::DirListBox(QWidget* parent, vb::Io& io) : QListWidget(parent), io_(io) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    path_ = QDir::cleanPath(QDir::currentPath());
    fill();
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        try {
            // setPath raises when the stored path is no longer a folder. The catch then rebuilds
            // the list from path_, which setPath left unchanged.
            setPath(item->data(PathRole).toString());
        } catch (const vb::Error&) {
            // The folder went away since the list was made: show what is there now.
            fill();
        }
    });
}

void DirListBox::setPath(const QString& path) {
    if (path.isEmpty()) vb::raise(vb::err::PathNotFound);
    // A relative path is taken against path_, not against the process's folder, and cleanPath
    // folds the dot steps: path_ "/a/b" with ".." gives "/a".
    const QString absolute = QDir::cleanPath(QDir(path_).absoluteFilePath(path));
    const QString resolved = QDir::cleanPath(io_.resolve(absolute));
    if (io_.stat(resolved).kind != vb::Io::Kind::Folder) vb::raise(vb::err::PathNotFound);
    // Moving to the folder already shown neither refills the list nor raises Change.
    if (resolved == path_) return;
    path_ = resolved;
    fill();
    emit Change();
}

QString DirListBox::List(int index) const {
    if (index >= 0 && index < ListCount()) return subFolders_[index];
    // Negative indexes count up from the end: with ancestors_ ["/", "/a", "/a/b"], List(-1) gives
    // element 3 + (-1) = 2, "/a/b", and List(-4) falls through to the raise.
    if (index < 0 && -index <= ancestors_.size()) return ancestors_[ancestors_.size() + index];
    vb::raise(InvalidPropertyArrayIndex, QStringLiteral("プロパティ配列のインデックスが正しくありません"));
}

QStringList DirListBox::subFolders(const QString& folder, vb::Io& io) {
    QStringList names;
    for (const QString& name : io.list(folder)) {
        if (name.startsWith(QLatin1Char('.'))) continue;
        if (io.stat(vb::joinPath(folder, name)).kind == vb::Io::Kind::Folder) names << name;
    }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case still get a fixed order, which comes from comparing code
        // units: "B" comes before "b".
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

void DirListBox::fill() {
    ancestors_.clear();
    // Walks up by "/.." and prepends each step, so "/a/b" gives ["/", "/a", "/a/b"]. The loop
    // stops at "/" or at an empty path.
    for (QString p = path_;; p = QDir::cleanPath(p + QStringLiteral("/.."))) {
        ancestors_.prepend(p);
        if (p == QLatin1String("/") || p.isEmpty()) break;
    }
    subFolders_.clear();
    for (const QString& name : subFolders(path_, io_)) subFolders_ << vb::joinPath(path_, name);

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [&](const QString& full, int depth, const QIcon& icon) {
        // section(-1) would give an empty name for "/", so the root is shown as it is.
        const QString name = full == QLatin1String("/") ? full : full.section(QLatin1Char('/'), -1);
        auto* item = new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(PathRole, full);
        item->setToolTip(full);
        return item;
    };
    for (int i = 0; i < ancestors_.size(); ++i) {
        QListWidgetItem* item = add(ancestors_[i], i, open);
        if (i == ancestors_.size() - 1) setCurrentItem(item);
    }
    // Sub-folders are indented one level deeper than the current folder, which is the last
    // ancestor.
    for (const QString& full : subFolders_) add(full, static_cast<int>(ancestors_.size()), closed);
}

}  // namespace ui
