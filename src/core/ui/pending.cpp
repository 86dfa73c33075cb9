// Call points of the main window into subsystems that are not part of the core. Each block belongs
// to the subsystem named above it; its folder defines these members in their place, and the block
// then leaves this file. Until then each call does nothing.
#include "core/ui/velmf.h"

// ---- themes (subsystem 2) ------------------------------------------------------------------------
void VELMF::LayLstDraw() {}
void VELMF::LayLstDraw2() {}
void VELMF::ViewPChg() {}
void VELMF::ThemePChg(const QString&) {}
void VELMF::ProjTool_Click(int16_t) {}
void VELMF::ThemeTool_Click(int16_t) {}
void VELMF::Layer_Del2(const QString&) {}
void VELMF::ALLDEL_Theme() {}
void VELMF::NewTheme_Menu(int16_t) {}
void VELMF::Tree_AddQueued() {}

// ---- mapview (subsystem 3) -----------------------------------------------------------------------
void VELMF::MapTool_Click(int16_t) {}
void MAPF_SetBusy(MAPF*, bool) {}
void MAPF_SetText1(MAPF*, const QString&) {}
void MAPF_PrintMap(MAPF*, const QString&, const QString&, bool) {}
gis::MapControl* MAPF_Map1(MAPF*) { return nullptr; }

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
