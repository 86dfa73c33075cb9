// Call points of the main window into subsystems that are not part of the core. Each block belongs
// to the subsystem named above it; its folder defines these members in their place, and the block
// then leaves this file. Until then each call is noted on the context and the status bar tells the
// user that the command is not available yet.
#include "core/ui/velmf.h"

namespace {

// The status panel beside the one that long operations write: the notice stays after they clear theirs.
constexpr int NoticePanel = 5;

void notYet(AppContext& cx, const char* subsystem, const char* member) {
    cx.pendingCalls.push_back({subsystem, member});
    if (cx.mainWindow) cx.mainWindow->setStatusPanel(NoticePanel, QStringLiteral("この機能はまだ使えません"));
}

}  // namespace

// ---- editing (subsystem 7) -----------------------------------------------------------------------
void VELMF::SINKI() { notYet(cx, "editing", "VELMF::SINKI"); }
void VELMF::SINKI2(int16_t) { notYet(cx, "editing", "VELMF::SINKI2"); }
void VELMF::Mnu_Theme(int16_t) { notYet(cx, "editing", "VELMF::Mnu_Theme"); }
void VELMF::DELTBL_CNV() { notYet(cx, "editing", "VELMF::DELTBL_CNV"); }
void VELMF::POINT_MOV() { notYet(cx, "editing", "VELMF::POINT_MOV"); }
void VELMF::ZUKEI_PNT(int16_t) { notYet(cx, "editing", "VELMF::ZUKEI_PNT"); }
void VELMF::CopySub2() { notYet(cx, "editing", "VELMF::CopySub2"); }
void VELMF::ZUKEI_DEL() { notYet(cx, "editing", "VELMF::ZUKEI_DEL"); }
void VELMF::POINT_DEL() { notYet(cx, "editing", "VELMF::POINT_DEL"); }
void VELMF::POINT_PNT() { notYet(cx, "editing", "VELMF::POINT_PNT"); }

