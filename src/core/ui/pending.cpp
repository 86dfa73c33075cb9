// Call points of the main window into subsystems that are not part of the core. Each block belongs
// to the subsystem named above it; its folder defines these members in their place, and the block
// then leaves this file. Until then each call does nothing.
#include "core/ui/velmf.h"

// ---- themes (subsystem 2) ------------------------------------------------------------------------
void VELMF::LayLstDraw() {}
void VELMF::LayLstDraw2() {}
void VELMF::ViewPChg() {}
void VELMF::ThemePChg(const QString&) {}
void VELMF::ThemeTool_Click(int16_t) {}
void VELMF::Layer_Del2(const QString&) {}
void VELMF::ALLDEL_Theme() {}
void VELMF::NewTheme_Menu(int16_t) {}
void VELMF::Tree_AddQueued() {}

// ---- project (subsystem 4) -----------------------------------------------------------------------
void VELMF::New_Proj() {}
void VELMF::RED_Proj() {}
void VELMF::REWRT_Proj() {}
void VELMF::WRT_Proj() {}

// ---- editing (subsystem 7) -----------------------------------------------------------------------
void VELMF::EditTool_Click(int16_t) {}
void VELMF::SINKI2(int16_t) {}
void VELMF::Mnu_Theme(int16_t) {}
void VELMF::DELTBL_CNV() {}
void VELMF::POINT_MOV() {}
void VELMF::ZUKEI_PNT(int16_t) {}

// ---- relief (subsystem 11) -----------------------------------------------------------------------
void VELMF::Menu3D_Dispatch(int16_t) {}
void VELMF::ThreeD_Cont() {}
