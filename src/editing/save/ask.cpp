// The question before a save writes over files, and the save as agreed (ask.h).
#include "editing/save/ask.h"

#include "core/appcontext.h"
#include "core/velmm1.h"
#include "editing/editbase.h"
#include "editing/save/record.h"
#include "platform/map/shapeversion.h"
#include "platform/vb/paths.h"

namespace editing {

std::optional<Agreed> mayWriteOver(AppContext& cx, const ThemeRecord& t, const QString& targetBase,
                                   const std::optional<Agreed>& asked) {
    Agreed agreed = asked ? *asked : Agreed::of(cx.io, targetBase);
    if (!isOwnBase(cx.io, t, targetBase)) return agreed;
    agreed.files = ownFilesOf(cx.io, t);
    agreed.sinceEdit = true;
    agreed.began.assign(t.EditFrom.files.begin(), t.EditFrom.files.end());
    // A name the user confirmed is agreed where it was confirmed: the files and the folder seen then.
    // Else the files that were there when the edit began are expected within reach at the write,
    // and a new theme's files are written on the mount, in the folder, its place was chosen in.
    if (!asked) {
        agreed.chosen = false;
        agreed.expected.clear();
        for (size_t i = 0; i < t.EditFrom.files.size(); ++i)
            if (t.EditFrom.files[i].known()) agreed.expected << agreed.files[qsizetype(i)];
        agreed.folder = vb::folderOf(t.EditFrom.base);
        agreed.place = agreed.expected.isEmpty() ? t.EditFrom.folder : vb::Io::Stat::Version{};
    }
    // Files that cannot be reached now (a medium pulled, a share gone) were not written by anyone:
    // nothing is written, and the edit goes on. Only the files that were there when the edit began
    // are looked for (a theme created new may have none yet). The save looks again at the write
    // itself: the medium may go while the question below is up.
    if (const QString away = awayText(cx.io, agreed); !away.isEmpty()) {
        cx.dialogs->MsgBox(away, ui::vbOKOnly | ui::vbExclamation);
        return std::nullopt;
    }
    // A save of the set another run is making now ends first (the command's one wait): the question
    // is asked once, of the whole set as that save left it, not of the files it has renamed so far.
    // The versions the question is asked of, once that wait is over.
    save::SetHold::take(cx.io, save::recordOf(agreed.files.front()), cx.saveWait);
    agreed = agreed.now(cx.io);
    QStringList changed;
    for (size_t i = 0; i < t.EditFrom.files.size(); ++i)
        if (!gis::sameVersion(t.EditFrom.files[i], agreed.versions[i])) changed << agreed.files[i];
    if (changed.isEmpty()) return agreed;
    if (cx.dialogs->MsgBox(changedSinceEditText(changed), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                           QStringLiteral("ファイル上書き確認")) != ui::vbYes)
        return std::nullopt;
    return agreed;
}

bool saveAsAgreed(AppContext& cx, Agreed agreed, const std::function<void(const Agreed&)>& save) {
    for (;;) {
        try {
            save(agreed);
            return true;
        } catch (const WrittenSince& e) {
            tellSettled(cx, e.found);
            // Asked of as they are now: the user's はい agrees to these versions.
            const Agreed now = agreed.now(cx.io);
            QStringList changed = agreed.changedIn(now);
            if (changed.isEmpty()) changed = e.files;
            const QString question = agreed.sinceEdit ? changedSinceEditText(changed) : changedSinceAskedText(changed);
            if (cx.dialogs->MsgBox(question, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                                   QStringLiteral("ファイル上書き確認")) != ui::vbYes)
                return false;
            agreed.versions = now.versions;
        }
    }
}

QString changedSinceEditText(const QStringList& files) {
    QStringList lines{QStringLiteral("編集を始めた後に、次のファイルが書き換えられています：")};
    for (const QString& f : files) lines << vb::displayPath(f);
    lines << QStringLiteral("編集内容で上書きしますか？")
          << QStringLiteral("（いいえ：上書きせずに編集を続けます。名前を付けて保存で別のファイルに保存できます）");
    return lines.join(u'\n');
}

QString changedSinceAskedText(const QStringList& files) {
    QStringList lines{QStringLiteral("上書きを確かめた後に、次のファイルが書き換えられています：")};
    for (const QString& f : files) lines << vb::displayPath(f);
    lines << QStringLiteral("上書きしますか？") << QStringLiteral("（いいえ：何も書き込みません）");
    return lines.join(u'\n');
}

}  // namespace editing
