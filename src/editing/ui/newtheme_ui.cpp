// The main window's new-theme commands: SINKI asks the kind (SUBF12) and, except for a memo theme,
// the file; SINKI2 takes the kind from its caller and always asks the file. Both leave their outcome
// in ReadErr: 0 a theme was created, 1 none.
#include <QFrame>

#include "core/selfiles.h"
#include "core/ui/velmf.h"
#include "editing/newtheme.h"
#include "editing/ui/subf12.h"
#include "platform/vb/error.h"

namespace {

// What the two commands share once the kind is known.
struct NewThemeAsk {
    int16_t kind = 0;
    bool memo = false;         // SINKI's memo theme: the fixed files, no file dialog
    bool resetBuffer = false;  // SINKI empties the vertex buffer for the new kind; SINKI2's caller filled it
    double maxScale = 0;
};

// Steps from the offered name on. A failure ends the command silently with ReadErr 1; a refusal
// that the user can act on says why.
void createNewTheme(VELMF& w, const NewThemeAsk& ask) {
    AppContext& cx = w.cx;
    VELMM1& m1 = cx.m1;
    const QString offered = editing::OfferedThemeName(m1);
    m1.ReadErr = 1;
    vb::trapSilently("SINKI", [&] {
        const int16_t v = w.ActiveView();
        if (v < 1) return;
        QString path;
        QString name;
        if (ask.memo) {
            path = cx.path(QString::fromUtf16(editing::MemoFileName));
            // The memo files are replaced; a theme still showing them would lose its file.
            if (editing::MemoFilesInUse(m1, cx.io, path)) {
                cx.dialogs->MsgBox(QStringLiteral("MEMOテーマのファイルは他のテーマで使用中です、そのテーマを削除してから作成してください"),
                                   ::ui::vbOKOnly | ::ui::vbInformation);
                return;
            }
            editing::DeleteMemoFiles(cx.io, path);
            name = QString::fromUtf16(editing::MemoThemeName);
        } else {
            w.CmDlog1.DialogTitle = QStringLiteral("新規ファイル名の設定");
            w.CmDlog1.Filter = QStringLiteral("All files(*.*)|*.*|SHP files (*.SHP)|*.SHP");
            w.CmDlog1.FilterIndex = 2;
            w.CmDlog1.CancelError = true;
            w.CmDlog1.FileName = offered;
            cx.dialogs->ShowOpen(w.CmDlog1);
            // A name without an extension (the offered one accepted as it stands) makes no theme.
            if (!editing::HasExtension(w.CmDlog1.FileName)) return;
            path = editing::NewThemeShapefile(w.CmDlog1.FileName);
            if (const QString why = cx.folder.workFolderRefusal(path); !why.isEmpty()) {
                cx.dialogs->MsgBox(why, ::ui::vbOKOnly | ::ui::vbExclamation);
                return;
            }
            if (editing::NewThemeFilesPresent(cx.io, path)) {
                cx.dialogs->MsgBox(QStringLiteral("指定されたファイルは既に存在します"), ::ui::vbOKOnly);
                return;
            }
            name = editing::NewThemeBaseName(path);
            if (name.isEmpty()) return;
        }

        m1.MapToolMode(v) = 0;
        if (ask.resetBuffer) {
            switch (ask.kind) {
            case 1: w.Point_Ini(); break;
            case 2: w.Line_Ini(); break;
            case 3: w.Poly_Ini(); break;
            default: break;
            }
        }
        editing::NewThemeRequest request;
        request.path = path;
        request.name = editing::NewThemeName(m1, v, name);
        request.kind = ask.kind;
        request.maxScale = ask.maxScale;
        switch (editing::InsertNewTheme(cx, v, request)) {
        case editing::NewThemeResult::Created: break;
        case editing::NewThemeResult::ViewFull:
            cx.dialogs->MsgBox(editing::ViewFullMessage(), ::ui::vbOKOnly | ::ui::vbInformation);
            return;
        default: return;
        }

        w.LayLstDraw();
        m1.ThemeAddQueue.Mode = 0;
        w.ViewP->setVisible(true);
        w.ThemeP->setVisible(false);
        w.ViewPChg();
        m1.ReadErr = 0;
    });
}

}  // namespace

void VELMF::SINKI() {
    SUBF12::ShowModal(cx, this);
    const int16_t kind = cx.m1.NewThemeKind;
    if (kind < 1 || kind > 3) return;
    createNewTheme(*this, {kind, kind == 1 && cx.m1.MemoTheme == 1, true, 1.0});
}

void VELMF::SINKI2(int16_t kind) {
    if (kind < 1 || kind > 3) {
        // No kind to make: nothing is offered and nothing created.
        cx.m1.ReadErr = 1;
        return;
    }
    createNewTheme(*this, {kind, false, false, 0});
}
