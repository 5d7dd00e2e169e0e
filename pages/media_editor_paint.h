// Draws a video editor's paint plan (media_editor_layout.h) on a device
// context: the paint handler of the editor's panel calls it.
#pragma once

#include "pages/media_editor_layout.h"

#include <vector>

class wxBitmap;
class wxDC;
class wxFont;

// panelTile and bandTile: the panel's and the pack band's backgrounds.
// bold: the panel's font at weight bold (labels and values); normal: at the
// normal weight ("hours", "minutes").
void PaintMediaEditorPlan(wxDC& dc, const std::vector<EditorPaintPrimitive>& plan, const wxBitmap& panelTile,
                          const wxBitmap& bandTile, const wxFont& bold, const wxFont& normal);
