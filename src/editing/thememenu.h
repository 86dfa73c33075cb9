#pragma once
// What the theme menu decides without a window: how an edit ends, and the paste of copied features
// into the buffer of the theme under edit.
#include <cstdint>

#include "platform/vb/io.h"

struct ThemeRecord;
struct VELMM1;

namespace editing {

// A theme created new (no OrgPath: its record was made by the new-theme command) whose file does
// not exist yet ends its edit without the overwrite question: its working copy goes to the path
// chosen for it. A theme with an OrgPath always asks, even when its working copy is gone, so that
// nothing is copied over its own files unasked.
bool EndsWithoutQuestion(const ThemeRecord& t, vb::Io& io);

// Whether item 10 pastes into view v's current theme: under shape edit, a shape input mode (1 to 5)
// and the kind of the copied features.
bool CanPasteFeatures(const VELMM1& m1, int16_t v);

// Appends the copied features (VertexBackup) behind the buffer's features and counts them. Line and
// polygon features keep their own feature: a FeatureMark goes between the buffer's last feature and
// the first pasted one, and after the last pasted one, so the next digitised shape starts a feature
// of its own too. Nothing is written when it does not all fit (SubscriptOutOfRange, 9).
void PasteFeatures(VELMM1& m1, int16_t kind);

}  // namespace editing
