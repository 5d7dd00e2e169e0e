// The process-wide window pointers and window state.
#include "ui/globals.h"

#include "ui/app_support.h"
#include "ui/bitmaps.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/frame_main_base.h"
#include "ui/picture_zoom.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/fontenum.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <map>
#include <string>
#include <tuple>

std::atomic<CFrameMainBase*> MainFrame{nullptr};
CContextMenu* ContextMenu = nullptr;
CPictureZoom* PictureZoom = nullptr;
CPictureZoom* PictureZoomSecond = nullptr;
int CurrentScrollRequest = -1;
bool MainLayoutSettled = true;
int PagePictureWidth = 0;
int PagePictureHeight = 0;
CPanelBackground PanelBackground(BackgroundTile);
CPanelBackground SearchPanelBackground(SearchBackgroundTile);

void EndActiveComboEdit()
{
    if (ActiveCombo)
        ActiveCombo->EndEdit();
}

void RedrawListTabs()
{
    if (CFrameMainBase* main = MainFrame.load())
        for (int i = 0; i < 3; ++i)
            if (main->m_TabButtons[i])
                main->m_TabButtons[i]->Refresh(false);
}

void HidePictureZoom()
{
    if (PictureZoom)
        PictureZoom->HideNow();
}

const char* const FallbackFontFace = "Liberation Sans";

const wxString& ProgramFontFace()
{
    RegisterProgramFonts(); // before the face is looked up, whoever asks first
    static const wxString face = wxFontEnumerator::IsValidFacename("Tahoma") ? "Tahoma" : FallbackFontFace;
    return face;
}

double DisplayTextDpi()
{
    // The resolution the toolkit gives its text contexts: the screen's, as
    // the desktop's font settings set it (found where the toolkit runs).
    using DefaultScreen = void* (*)();
    using ScreenResolution = double (*)(void*);
    using SetScreenResolution = void (*)(void*, double);
    static const auto screen = reinterpret_cast<DefaultScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    static const auto resolution =
        reinterpret_cast<ScreenResolution>(dlsym(RTLD_DEFAULT, "gdk_screen_get_resolution"));
    static const auto setResolution =
        reinterpret_cast<SetScreenResolution>(dlsym(RTLD_DEFAULT, "gdk_screen_set_resolution"));
    void* s = screen ? screen() : nullptr;
    const double dpi = s && resolution ? resolution(s) : -1;
    if (dpi > 0)
        return dpi;
    // A screen with no resolution (a Wayland session whose desktop settings
    // the toolkit cannot read) is given the toolkit's own default, which its
    // text contexts take then anyway: the toolkit's drawing would scale its
    // fonts by the unset value, a negative one, and warn of every text.
    if (s && setResolution)
        setResolution(s, 96.0);
    return 96.0;
}

double LayoutPoints(double points) { return points * 96.0 / DisplayTextDpi(); }

wxFont AtLayoutSize(wxFont font)
{
    if (font.IsOk())
        font.SetFractionalPointSize(LayoutPoints(font.GetFractionalPointSize()));
    return font;
}

int TextResolutionGeneration()
{
    static double known = 0;
    static int generation = 0;
    const double dpi = DisplayTextDpi();
    if (dpi != known) {
        known = dpi;
        ++generation;
    }
    return generation;
}

namespace {

wxFont FontOf(const wxString& face, int points, bool bold)
{
    wxFontInfo info(LayoutPoints(points));
    info.FaceName(face);
    if (bold)
        info.Bold();
    return wxFont(info);
}

// The dark pixels of a sample text drawn black on white in the font.
int InkPixels(const wxFont& font)
{
    // Its points as drawn at 96 dots an inch.
    const int points = static_cast<int>(std::lround(font.GetFractionalPointSize() * DisplayTextDpi() / 96.0));
    const int width = 40 * points, height = 3 * points;
    wxBitmap bitmap(width, height);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText("Owned Videos", 2, 2);
    }
    wxImage image = bitmap.ConvertToImage();
    const unsigned char* rgb = image.GetData();
    int dark = 0;
    for (int i = 0; i < width * height; ++i)
        dark += rgb[3 * i] < 128;
    return dark;
}

// Whether the program face's bold is drawn with thicker strokes than its
// regular at that size. Wine's Tahoma Bold is bold only in its small bitmap
// sizes; above them its outlines are the regular strokes spaced wider.
bool BoldRendersBold(int points)
{
    static std::map<int, bool> known;
    auto it = known.find(points);
    if (it != known.end())
        return it->second;
    const wxString& face = ProgramFontFace();
    bool thicker = InkPixels(FontOf(face, points, true)) * 10 > InkPixels(FontOf(face, points, false)) * 13;
    known[points] = thicker;
    return thicker;
}

} // namespace

int TextTopShift(wxDC& dc)
{
    const wxFont font = dc.GetFont();
    if (!font.IsOk())
        return 0;
    static std::map<wxString, int> known; // GUI thread only
    const wxString key = font.GetNativeFontInfoDesc();
    const auto found = known.find(key);
    if (found != known.end())
        return found->second;
    int width = 0, height = 0, descent = 0;
    dc.GetTextExtent("Hg", &width, &height, &descent);
    // The font's size in pixels, as the toolkit draws it.
    const int designed = static_cast<int>(std::lround(font.GetFractionalPointSize() * DisplayTextDpi() / 72.0));
    const int shift = std::max(0, designed - (height - descent));
    known[key] = shift;
    return shift;
}

wxFont ProgramFont(int points, bool bold)
{
    // One font object a size and weight: a window given the font that its
    // parent has (or had) finds it the same at once, where two objects of
    // one description are compared by their measures, through a screen
    // context each (some 60 microseconds a control). The face and the
    // text's dots an inch, which decide the font as well, are of the key:
    // a change of either makes fonts anew. GUI thread only.
    using Key = std::tuple<std::string, double, int, bool>;
    static std::map<Key, wxFont> made;
    const Key key{ProgramFontFace().utf8_string(), DisplayTextDpi(), points, bold};
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    wxFont font = bold && ProgramFontFace() != FallbackFontFace && !BoldRendersBold(points)
                      ? FontOf(FallbackFontFace, points, true)
                      : FontOf(ProgramFontFace(), points, bold);
    made.emplace(key, font);
    return font;
}
