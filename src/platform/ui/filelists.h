#pragma once
// The drive list and the folder list of the runtime.
//
// There are no drive letters here: the drive list holds "/" and the user's home folder, and a
// drive's folder is that folder itself. The folder list shows the folders from "/" down to its
// path, then the sub-folders of its path; choosing an entry (double click or Enter) moves the list
// there. Both raise Change when their value changes, also when code sets it.
#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include "platform/vb/io.h"

namespace ui {

namespace err {
inline constexpr int DeviceUnavailable = 68;
}  // namespace err

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);

    // "/" and the home folder (one entry when the home folder is "/").
    static QStringList drives();
    // The drive of a path: the home folder when the path lies in it, "/" otherwise.
    static QString driveOf(const QString& path);

    QString Drive() const { return currentText(); }
    // Raises DeviceUnavailable (68) for a drive that is not in the list; the list keeps its drive.
    void setDrive(const QString& drive);

signals:
    void Change();
};

class DirListBox : public QListWidget {
    Q_OBJECT
public:
    // Starts in the process's current folder.
    explicit DirListBox(QWidget* parent = nullptr, vb::Io& io = vb::Io::disk());

    QString Path() const { return path_; }
    // Moves to the folder (an existing name is found without regard to case; a trailing "/" and
    // "." or ".." steps are tidied). Raises PathNotFound (76) when it names no folder; the list then
    // stays where it was.
    void setPath(const QString& path);

    // The entries as the control numbers them: List(-1) is the folder itself, -2 its parent and so
    // on up to "/"; List(0) .. List(ListCount() - 1) are its sub-folders (without those whose names
    // begin with ".", as hidden folders are not listed), in name order without regard to case.
    int ListCount() const { return static_cast<int>(subFolders_.size()); }
    QString List(int index) const;

    // The sub-folder names of a folder, in the list's order.
    static QStringList subFolders(const QString& folder, vb::Io& io);

signals:
    void Change();

private:
    void fill();

    vb::Io& io_;
    QString path_;
    QStringList ancestors_;   // "/" first, the path itself last
    QStringList subFolders_;  // full paths
};

}  // namespace ui
