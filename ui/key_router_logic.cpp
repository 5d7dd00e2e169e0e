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

int HeldKeyOf(int keyCode, unsigned hardwareKey)
{
    // Below every key code.
    return keyCode != WXK_NONE ? keyCode : -1 - static_cast<int>(hardwareKey & 0xFFFFu);
}

int CountedKey(int keyCode)
{
    if (keyCode == WXK_VOLUME_UP)
        return WXK_PAGEDOWN;
    if (keyCode == WXK_VOLUME_DOWN)
        return WXK_PAGEUP;
    return keyCode;
}

namespace {

// The base letters of Latin Extended-A, U+0100 to U+017F, one a code point
// ('ĳ' folds as 'i', as 'æ' does as 'a'; 'İ' and 'ı' as 'i').
constexpr char kLatinExtendedA[] =
    "aaaaaa"       // Ā ā Ă ă Ą ą
    "cccccccc"     // Ć ć Ĉ ĉ Ċ ċ Č č
    "dddd"         // Ď ď Đ đ
    "eeeeeeeeee"   // Ē ē Ĕ ĕ Ė ė Ę ę Ě ě
    "gggggggg"     // Ĝ ĝ Ğ ğ Ġ ġ Ģ ģ
    "hhhh"         // Ĥ ĥ Ħ ħ
    "iiiiiiiiii"   // Ĩ ĩ Ī ī Ĭ ĭ Į į İ ı
    "ii"           // Ĳ ĳ
    "jj"           // Ĵ ĵ
    "kkk"          // Ķ ķ ĸ
    "llllllllll"   // Ĺ ĺ Ļ ļ Ľ ľ Ŀ ŀ Ł ł
    "nnnnnnnnn"    // Ń ń Ņ ņ Ň ň ŉ Ŋ ŋ
    "oooooooo"     // Ō ō Ŏ ŏ Ő ő Œ œ
    "rrrrrr"       // Ŕ ŕ Ŗ ŗ Ř ř
    "ssssssss"     // Ś ś Ŝ ŝ Ş ş Š š
    "tttttt"       // Ţ ţ Ť ť Ŧ ŧ
    "uuuuuuuuuuuu" // Ũ ũ Ū ū Ŭ ŭ Ů ů Ű ű Ų ų
    "ww"           // Ŵ ŵ
    "yyy"          // Ŷ ŷ Ÿ
    "zzzzzz"       // Ź ź Ż ż Ž ž
    "s";           // ſ
static_assert(sizeof kLatinExtendedA == 0x80 + 1, "one letter for each code point");

// Pinyin's letters with the caron, U+01CD to U+01DC.
constexpr char kPinyinLetters[] = "aaiioouuuuuuuuuu"; // Ǎ ǎ Ǐ ǐ Ǒ ǒ Ǔ ǔ Ǖ ǖ Ǘ ǘ Ǚ ǚ Ǜ ǜ
static_assert(sizeof kPinyinLetters == 0x10 + 1, "one letter for each code point");

// The plain Latin letter of a letter beyond Latin-1 whose plain form is
// obvious; 0 for any other character.
int FoldLatinBeyondLatin1(int ch)
{
    if (ch >= 0x100 && ch <= 0x17F)
        return kLatinExtendedA[ch - 0x100];
    if (ch >= 0x1CD && ch <= 0x1DC)
        return kPinyinLetters[ch - 0x1CD];
    switch (ch) {
    case 0x1A0: case 0x1A1: return 'o'; // Ơ ơ
    case 0x1AF: case 0x1B0: return 'u'; // Ư ư
    case 0x218: case 0x219: return 's'; // Ș ș
    case 0x21A: case 0x21B: return 't'; // Ț ț
    case 0x1E9E: return 's';            // ẞ, as ß
    default: break;
    }
    // Vietnamese's letters with two marks, U+1EA0 to U+1EF9.
    if (ch >= 0x1EA0 && ch <= 0x1EB7)
        return 'a';
    if (ch >= 0x1EB8 && ch <= 0x1EC7)
        return 'e';
    if (ch >= 0x1EC8 && ch <= 0x1ECB)
        return 'i';
    if (ch >= 0x1ECC && ch <= 0x1EE3)
        return 'o';
    if (ch >= 0x1EE4 && ch <= 0x1EF1)
        return 'u';
    if (ch >= 0x1EF2 && ch <= 0x1EF9)
        return 'y';
    // The full-width forms an East Asian input method types.
    if (ch >= 0xFF10 && ch <= 0xFF19)
        return ch - 0xFF10 + '0';
    if (ch >= 0xFF21 && ch <= 0xFF3A)
        return ch - 0xFF21 + 'a';
    if (ch >= 0xFF41 && ch <= 0xFF5A)
        return ch - 0xFF41 + 'a';
    return 0;
}

} // namespace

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
    if (ch >= 0x100)
        return FoldLatinBeyondLatin1(ch);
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

bool IsRefusedLetter(int ch)
{
    // Every letter of Latin-1 folds; beyond it, the blocks of signs are
    // told from the blocks of letters (scripts, syllabaries, ideographs).
    if (ch < 0x100 || FoldSearchLetter(ch) != 0)
        return false;
    struct Range {
        int first, last;
    };
    static constexpr Range kSigns[] = {
        {0x02B0, 0x036F},   // modifier letters and combining marks
        {0x2000, 0x2BFF},   // punctuation, currency, arrows, mathematics, shapes, dingbats
        {0x2E00, 0x2E7F},   // supplemental punctuation
        {0x3000, 0x303F},   // CJK symbols and punctuation
        {0xD800, 0xF8FF},   // surrogates and private use
        {0xFE00, 0xFE6F},   // variation selectors, vertical and small forms
        {0xFF00, 0xFF65},   // full-width signs (the full-width letters fold)
        {0xFFF0, 0xFFFF},   // specials
        {0x1F000, 0x1FFFF}, // pictographs
        {0xE0000, 0x10FFFF},
    };
    for (const Range& r : kSigns)
        if (ch >= r.first && ch <= r.last)
            return false;
    return ch <= 0x10FFFF;
}

bool WantsLatinReading(int keyCode, bool control, bool alt)
{
    // The toolkit reads a key of another script as no key code at all.
    return (control || alt) && (keyCode == WXK_NONE || (keyCode > 127 && keyCode < WXK_START));
}

KeyDownDecision ClassifyShortcutKeyDown(int keyCode, bool control, bool alt, bool shift,
                                        const std::function<int()>& latinKey)
{
    const KeyDownDecision own = ClassifyKeyDown(keyCode, control, shift);
    if (own.m_Action != KeyDownAction::Other || !WantsLatinReading(keyCode, control, alt))
        return own;
    const int latin = latinKey ? latinKey() : 0;
    if (!latin)
        return own;
    const KeyDownDecision read = ClassifyKeyDown(latin, control, shift);
    // Only a shortcut takes the Latin reading: any other key stays the key
    // the group reads, so that its key up finds it.
    if (read.m_Action == KeyDownAction::LocationEdit || read.m_Action == KeyDownAction::LocationList)
        return read;
    return own;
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
