// The user settings: the process-wide values read at start-up, the two
// stores they live in ("Portable.txt" beside the executable in portable mode,
// else the configuration file under the XDG config folder), the writers of
// single keys and the writer that runs at exit.
//
// Settings are read and written on the GUI thread only; ProxyAddress is set
// before any worker starts and only read afterwards.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Process-wide values, filled by ReadSettings. A window that changes one
// assigns it and then calls the writer of its key (see below).

extern wxString PriceMediaFilter;   // "filter": one character per media type left out of prices, its code the type's row
extern int MovieListMode;           // "mode": 0 encyclopedia, 1 owned, 2 available in stores, -1 none chosen
extern wxString ExportFileName;     // "print": the last name used by the list export
extern int PriceChangeDays;         // "change": a price changed within this many days is signalled
extern wxString LastScanFolder;     // "scan": the last folder scanned or used for a video file
extern bool ShowPriceOnMoviePage;   // "panel"
extern bool ShowPriceInFilmography; // "filmo"
extern bool ShowPriceInResults;     // "results"
extern bool ShowPriceInPacks;       // "packs"
extern bool AutoUpdateCheck;        // "auto": check for updates at start
extern int CurrentMovie;            // "movies.item": the movie last shown
extern int CurrentPerson;           // "movies.person": the person last shown
extern wxString ProxyAddress;       // the system's proxy, empty for none
// "site": the address of the program's web site (the outdated-database
// message names it). An endpoint, not a user choice: it is read when present
// so that tests and mirrors can point it elsewhere, but never added to
// "Portable.txt".
extern wxString WebSiteAddress;
extern const char* const DefaultWebSiteAddress;
// The update centre, endpoints as "site" is: "update1" to "update3", the
// mirrors' base addresses (ending in "/"), tried in that order; "updatepage",
// a public page that tells a dead connection from a down update service;
// "updatekey", the publisher's Ed25519 public key (64 hex digits) that every
// installer's signature must verify against.
extern wxString UpdateMirrors[3];
extern wxString UpdatePublicPage;
extern wxString UpdatePublicKey;
extern const char* const DefaultUpdateMirrors[3];
extern const char* const DefaultUpdatePublicPage;
extern const char* const DefaultUpdatePublicKey;

// "filter" is stored as the hidden rows in decimal, separated by commas
// ("3,5,11"); the older form, one raw character per row, is still read.
wxString EncodeMediaFilter(const wxString& hidden);
wxString DecodeMediaFilter(const wxString& stored);
// Stores PriceMediaFilter under "filter".
bool WriteMediaFilterSetting(wxString* message = nullptr);

// The main window's geometry: read at start-up ("maximized", "width",
// "height", "x", "y"), handed to the exit writer by the main window.
struct WindowGeometry {
    bool m_Maximized = true;
    int m_Width = 795;
    int m_Height = 550;
    int m_X = 0;
    int m_Y = 0;
};
extern WindowGeometry StartWindowGeometry;

// The grids' settings sets; the "Size.", "Columns." and "Style." keys of a
// set end with its suffix ("Item", "Person.Filtered", ...).
enum class GridSettingsSet : int { Item, Person, ItemFiltered, PersonFiltered, ItemString, PersonString };
constexpr int GridSettingsSetCount = 6;
wxString GridSettingsSuffix(GridSettingsSet set);

struct GridSettingsEntry {
    int m_Size = 52;    // thumbnail size
    int m_Columns = 5;
    int m_Style = -1;   // -1 automatic, else 0 to 2
};
struct GridSettingsValues {
    GridSettingsEntry m_Sets[GridSettingsSetCount];
    int m_PriceSize = 52; // "Size.Price": the thumbnail size of the videos mode

    GridSettingsEntry& operator[](GridSettingsSet set) { return m_Sets[static_cast<int>(set)]; }
    const GridSettingsEntry& operator[](GridSettingsSet set) const { return m_Sets[static_cast<int>(set)]; }
};
extern GridSettingsValues GridSettings;

// A grid style outside 0 to 2 means automatic (-1).
int ClampGridStyle(int style);

// ---------------------------------------------------------------------------
// Portable mode's settings text: the whole "Portable.txt" in memory, lines of
// key, " = " and value, each ended by a line feed. A key counts only at the
// start of a line, and its first line counts. Lines the program does not
// know are kept as they are. Text values are stored in an escape form: a
// control character or "|" is written as "|" and two hex digits, so that no
// value can break or add a line; "|" cannot occur in a Windows file name, so
// files written before the escape form read as they always did.

extern wxString SettingsText;

// A stretch between line ends of a "Portable.txt" that is not all UTF-8:
// its text, as read, and its bytes.
struct ForeignSettingsLine {
    wxString m_Text;
    std::string m_Bytes;
};

// Decodes "Portable.txt": a byte-order mark selects UTF-8, UTF-16 or UTF-32;
// without one the bytes are UTF-8. A file that is not valid UTF-8 is read a
// line at a time (lines ending at a CR or an LF): a line that is valid UTF-8
// is read so, any other as Latin-1, and `foreign`, when given, receives the
// file's lines in order.
wxString DecodeSettingsBytes(const std::string& bytes, std::vector<ForeignSettingsLine>* foreign = nullptr);
// The bytes of "Portable.txt" for its text: UTF-8 without a byte-order mark,
// except in the lines the program does not read (every line but the first
// of each of the `knownKeys`): there a stretch between line ends that is
// the text of one of the `foreign` lines gets that line's bytes back (the
// next one in the file's order when several read alike), so that a line of
// another program, or of the user in another encoding, keeps its bytes.
std::string EncodeSettingsText(const wxString& text, const std::vector<ForeignSettingsLine>& foreign,
                               const std::vector<wxString>& knownKeys);
// The line ends of a settings file become LF, and nothing else changes: in a
// file of CR or CRLF line ends, CR, LF and CRLF each end a line; in a file
// of LF line ends (some line feed without a carriage return before it) LF
// and a bare CR do, but a CR before an LF stays part of its value, and so
// does a bare CR in an old raw "filter" value unless a key and " = " follow
// it.
wxString NormalizeLineEnds(const wxString& text);
// Where the key's line starts in the text, or wxNOT_FOUND.
int FindSettingLine(const wxString& text, const wxString& key);
// The stored form of the key's value (up to the line feed); false when absent.
bool FindSettingValue(const wxString& text, const wxString& key, wxString& stored);
wxString EncodeSettingValue(const wxString& value);
wxString DecodeSettingValue(const wxString& stored);
// The C library's decimal reading: optional white space and sign, then
// digits; no digits, or a number beyond int, gives 0.
int ParseSettingInt(const wxString& stored);

// Replaces the key's line by key, " = " and the value (in its stored form).
// Only that one line changes. False, and nothing changes, when the text has
// no line for the key. Nothing is written to disk.
bool ReplaceSettingLine(wxString& text, const wxString& key, const wxString& value);
bool ReplaceSettingLine(const wxString& key, const wxString& value); // on SettingsText

// ---------------------------------------------------------------------------
// Reading and writing. In portable mode (PortableMode, ProgramFolder) the
// store is SettingsText; otherwise the configuration file ConfigStorePath().

// "<XDG config folder>/Reelkeeper/Reelkeeper.conf".
wxString ConfigStorePath();

// The longest settings file read ("Portable.txt", the configuration file);
// a longer one is refused as unreadable.
constexpr long long kSettingsFileLimitBytes = 1024 * 1024;

// Reads every key into its process-wide value (with its default when absent),
// clamps the styles and reads the proxy. In portable mode it leaves a line
// for every key in SettingsText. False, with the text of a message for the
// user, when the store cannot be used (its folder cannot be created, or
// "Portable.txt" cannot be read; the values then hold the defaults), or when
// the settings file is read-only (no write permission at all): it is read
// but never written, and this message is the only one that says so. The
// temporary files that a killed settings write left are removed first.
bool ReadSettings(int workAreaWidth, int workAreaHeight, wxString* message = nullptr);

// One key, read with its default. In portable mode a missing key gets its
// line with the default appended (so that its writer finds it later).
wxString ReadTextSetting(const wxString& key, const wxString& defaultValue);
int ReadIntSetting(const wxString& key, int defaultValue);
bool ReadBoolSetting(const wxString& key, bool defaultValue);
// A text key read with its default, never added to either store.
wxString ReadOptionalTextSetting(const wxString& key, const wxString& defaultValue);

// The writers of single keys: in portable mode they replace the key's line in
// SettingsText (adding it when missing) and the file is written at exit;
// otherwise the key is written to the configuration file at once. False, with
// a message for the user, when that write failed.
bool WriteTextSetting(const wxString& key, const wxString& value, wxString* message = nullptr);
bool WriteIntSetting(const wxString& key, int value, wxString* message = nullptr);
bool WriteBoolSetting(const wxString& key, bool value, wxString* message = nullptr);

// The exit writer, run by the main window before it waits for any thread:
// the window's geometry as given, MovieListMode (-1 becomes 0),
// CurrentMovie, CurrentPerson and every grid setting; in portable mode it
// then writes SettingsText whole to "Portable.txt" (as UTF-8, replacing the
// file only once the new one is complete). False, with a message for the
// user, when the settings could not be saved.
bool WriteSettingsAtExit(const WindowGeometry& window, wxString* message = nullptr);

// Releases the configuration file object (the values written are on disk
// already); the next access opens it again.
void CloseSettingsStore();
