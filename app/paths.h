// The program's folders: the two data roots, the path builder, the data
// folders, the search for the movie database that fixes the roots at
// start-up, and the executable, collection and working-copy paths.
#pragma once

#include <wx/string.h>

#include <vector>

class CPlatform;

// A path built from a base folder and extended in place, one component at a
// time, with operator /. A component holding a separator ("/" or "\"), or
// being empty, "." or "..", is refused: the assertion reports it and the
// path stays as it was, so that outside input cannot leave the folder.
class Path {
public:
    // The base must not be empty (asserted); one trailing separator is dropped.
    explicit Path(const wxString& basedir);

    Path& operator/(const wxString& component);
    operator wxString() const { return m_Path; }
    const wxString& GetString() const { return m_Path; }

private:
    wxString m_Path;
};

// The two data roots, each a folder text ending with a separator, set once by
// Init at start-up: the shared root holds the databases and the pictures,
// the user root the default collection, backups, exports, skins and Tmp.
class ProgramPaths {
public:
    // Sets both roots and creates the user root with its missing parents.
    static void Init(const wxString& appDataPath, const wxString& userDataPath);
    // Each asserts "Forgot to initialize?" before Init, and returns the value anyway.
    static wxString GetUserData();
    static wxString GetAppData();
    // Whether Init ran (messages that name a folder ask first).
    static bool IsInitialized() { return !ms_UserDataPath.empty(); }

private:
    static wxString ms_AppDataPath;
    static wxString ms_UserDataPath;
};

// The data folders below the two roots.
enum class FolderKind : int {
    Databases = 0, // shared root
    Images = 1,    // shared root
    Backups = 2,   // user root
    Export = 3,    // user root
    Skins = 4,     // user root
    Tmp = 5,       // user root
};

wxString FolderName(FolderKind kind);
// The folder's path; nothing is created.
Path GetDirPath(FolderKind kind);
// The folder's path, after creating it with all missing parents when it is
// missing. A folder that cannot be made is no error here: its users check
// (MakeDirs) and report it, naming the folder.
Path GetDir(FolderKind kind);
// The root of the local picture store, "RivuzoDev" in the Images folder (the
// Images folder is created, the store's own folder is not).
Path GetPictureFolder();
// Creates the folder and every missing parent (permissions 0777 less the
// umask). True when the folder exists afterwards; else errno says why.
bool MakeDirs(const wxString& folder);

// True for a path that names a file rather than a free-text location: a drive
// path ("D:\..."), a network path (holding "\\"), a web address (holding
// "//") or a Linux absolute path ("/...").
bool IsAbsolutePath(const wxString& text);
// Replaces a leading "%NAME%" by the value of the environment variable NAME
// (unset: empty); a leading "%" without a closing one is only dropped.
void ExpandLeadingVariable(wxString& text);

// The outcome of the movie-database search of start-up: the roots to pass to
// ProgramPaths::Init when found, else the text of the message box that
// start-up shows before it fails.
struct DatabaseSearchResult {
    bool m_Found = false;
    wxString m_AppDataPath;
    wxString m_UserDataPath;
    wxString m_Message;
    std::vector<wxString> m_Searched; // every database path tried, in order
};

// Finds the folder that holds "Databases/english.movies.dat". In portable
// mode both roots are the program folder; otherwise the user root is
// "Reelkeeper" in the documents folder, and the shared root the first
// "Reelkeeper" folder of the shared data folders that holds the database.
// When the program folder lacks it in portable mode, the shared data folders
// are tried too. The failure message lists every location tried.
DatabaseSearchResult DatabaseSearch(bool portable, const wxString& programFolder, const CPlatform& platform);

// The file that receives the updater's downloads and the compacted
// collection at exit, in the Tmp folder, and its name there.
wxString GetUpdaterFilePath();
constexpr const char* kUpdaterFileName = "ReelkeeperUpdater.exe";

// Makes the Databases and Tmp folders and deletes a leftover updater file
// and its signature.
void MakeStartFolders();

// The working copy's file name for a collection path: every ":\", "\", "/"
// and " " becomes "_", so that collections at different places get
// different working copies. A name too long for a file name (with room for
// the suffixes the program adds to it) is a hash of the path followed by
// the path's end.
wxString WorkingCopyName(const wxString& collectionPath);
constexpr size_t kMaxFileNameBytes = 255;
constexpr size_t kWorkingCopySuffixReserve = 40;

// ---------------------------------------------------------------------------
// Process-wide path values, set during start-up and read everywhere after.

extern wxString ExecutablePath; // full path of the running executable
extern wxString ProgramFolder;  // its folder, with a trailing separator
extern bool PortableMode;       // "Portable.txt" lies in ProgramFolder
extern wxString CollectionPath; // the user's collection file
extern wxString WorkingCopyPath; // the collection's working copy in Tmp

// Sets ExecutablePath, ProgramFolder and PortableMode from the executable's path.
void InitProgramFolder(const wxString& executablePath);
// Sets CollectionPath from the first command-line argument (the later ones
// are ignored), else the default collection in the user root, and
// WorkingCopyPath from it. args excludes the program name.
void InitCollectionPaths(const std::vector<wxString>& args);
