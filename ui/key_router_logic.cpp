// The plain half of the main window's keyboard.
#include "ui/key_router_logic.h"

#include "app/schema.h"
#include "app/textkeys.h"
#include "ui/scroll_logic.h"

#include <wx/defs.h>

KeyDownDecision ClassifyKeyDown(int keyCode, bool control, bool shift)
{
    KeyDownDecision d;
    d.m_Key = CountedKey(keyCode);
    const int k = d.m_Key;
    if (k == WXK_MEDIA_STOP || k == WXK_MEDIA_PLAY_PAUSE) {
        d.m_Action = KeyDownAction::MediaKeys;
        d.m_Play = k == WXK_MEDIA_PLAY_PAUSE;
    } else if (k == WXK_TAB || k == WXK_MEDIA_PREV_TRACK || k == WXK_MEDIA_NEXT_TRACK) {
        d.m_Action = KeyDownAction::FilterCycle;
        d.m_Backward = k == WXK_MEDIA_PREV_TRACK || (k == WXK_TAB && shift);
    } else if (k == WXK_CONTROL) {
        d.m_Action = KeyDownAction::ControlDown;
    } else if (control && (k == 'L' || k == 'l')) {
        d.m_Action = KeyDownAction::LocationEdit;
    } else if (control && (k == 'P' || k == 'p')) {
        d.m_Action = KeyDownAction::LocationList;
    } else if (k == WXK_F1) {
        d.m_Action = KeyDownAction::Help;
    } else if (k == WXK_F5) {
        d.m_Action = KeyDownAction::ReloadPictures;
    } else if (k == '+' || k == 223 || k == WXK_NUMPAD_ADD) {
        d.m_Action = KeyDownAction::AddVideo;
    } else {
        if (k == WXK_DELETE)
            d.m_Key = WXK_BACK;
        if (d.m_Key == WXK_BACK || d.m_Key == WXK_ESCAPE) {
            d.m_Action = KeyDownAction::TextEdit;
            d.m_Escape = d.m_Key == WXK_ESCAPE;
            d.m_Tracked = false;
        } else if (const int code = ScrollCodeForKey(d.m_Key, true)) {
            d.m_Action = KeyDownAction::Navigation;
            d.m_ScrollCode = code;
        }
    }
    return d;
}

int CountedKey(int keyCode)
{
    if (keyCode == WXK_VOLUME_UP)
        return WXK_PAGEDOWN;
    if (keyCode == WXK_VOLUME_DOWN)
        return WXK_PAGEUP;
    return keyCode;
}

int FoldSearchLetter(int ch)
{
    // Windows-1252's letters at 138 to 159 arrive as their Unicode points.
    switch (ch) {
    case 0x160: ch = 138; break; // Š
    case 0x152: ch = 140; break; // Œ
    case 0x161: ch = 154; break; // š
    case 0x153: ch = 156; break; // œ
    case 0x178: ch = 159; break; // Ÿ
    default: break;
    }
    if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z'))
        return ch;
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 'a';
    if (ch >= 224 && ch <= 254)
        ch -= 32;
    if (ch >= 192 && ch <= 198)
        return 'a';
    if (ch == 199)
        return 'c';
    if (ch >= 200 && ch <= 203)
        return 'e';
    if (ch >= 204 && ch <= 207)
        return 'i';
    if (ch == 208)
        return 'd';
    if (ch == 209)
        return 'n';
    if ((ch >= 210 && ch <= 214) || ch == 216 || ch == 140 || ch == 156)
        return 'o';
    if ((ch >= 217 && ch <= 220) || ch == 181)
        return 'u';
    if (ch == 221 || ch == 255 || ch == 159)
        return 'y';
    if (ch == 222)
        return 'b';
    if (ch == 223 || ch == 138 || ch == 154)
        return 's';
    return 0;
}

int ReplaceInLocations(c4_View videos, int count, const wxString& from, const wxString& to)
{
    if (from.empty())
        return 0;
    int changed = 0;
    const int rows = std::min(count, videos.GetSize());
    for (int r = 1; r < rows; ++r) {
        wxString location = latin1::ToWx(static_cast<const char*>(col::Location(videos[r])));
        if (location.Replace(from, to, true) > 0) {
            col::Location(videos[r]) = latin1::FromWx(location).c_str();
            ++changed;
        }
    }
    return changed;
}

wxString LocationsModifiedText(int count)
{
    if (count == 1)
        return "1 location was modified";
    return wxString::Format("%d locations were modified", count);
}

std::string LocationListText(c4_View videos, int count, c4_View packs, int packCount)
{
    wxString text;
    // A pack stands on its shelf as a whole: its location is the pack's.
    for (auto [view, n] : {std::pair<c4_View&, int>{videos, count}, {packs, packCount}}) {
        const int rows = std::min(n, view.GetSize());
        for (int r = 1; r < rows; ++r) {
            const wxString location = latin1::ToWx(static_cast<const char*>(col::Location(view[r])));
            if (!location.empty())
                text << location << '\n';
        }
    }
    text.Trim(true);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}
