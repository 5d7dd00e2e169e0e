// Program folders and paths: the path builder, the two data roots, the data
// folders, the database search and the collection's paths.
#include "app/paths.h"

#include "platform/platform.h"
#include "platform/regular_file.h"

#include <wx/debug.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <sys/stat.h>

wxString ExecutablePath;
wxString ProgramFolder;
bool PortableMode = false;
wxString CollectionPath;
wxString WorkingCopyPath;

wxString ProgramPaths::ms_AppDataPath;
wxString ProgramPaths::ms_UserDataPath;

namespace {

const char* const DatabaseFile = "Databases/english.movies.dat";

bool HoldsDatabase(const wxString& root)
{
    return !root.empty() && wxFileName::FileExists(root + DatabaseFile);
}

} // namespace

Path::Path(const wxString& basedir) : m_Path(basedir)
{
    wxASSERT_MSG(!basedir.empty(), "Base directory must be non-empty");
    // The root folder "/" keeps its only separator.
    if (m_Path.size() > 1 && (m_Path.EndsWith("/") || m_Path.EndsWith("\\")))
        m_Path.RemoveLast();
}

Path& Path::operator/(const wxString& component)
{
    const bool hasSeparator = component.Contains("/") || component.Contains("\\");
    wxASSERT_MSG(!hasSeparator, "Path component shouldn't include path separators");
    const bool namesEntry = !component.empty() && component != "." && component != "..";
    wxASSERT_MSG(namesEntry, "Path component must name a file or folder");
    if (hasSeparator || !namesEntry)
        return *this;
    if (!m_Path.empty() && !m_Path.EndsWith("/"))
        m_Path += "/";
    m_Path += component;
    return *this;
}

void ProgramPaths::Init(const wxString& appDataPath, const wxString& userDataPath)
{
    if (ms_AppDataPath != appDataPath)
        ms_AppDataPath = appDataPath;
    if (ms_UserDataPath != userDataPath)
        ms_UserDataPath = userDataPath;
    MakeDirs(ms_UserDataPath);
}

wxString ProgramPaths::GetUserData()
{
    wxASSERT_MSG(!ms_UserDataPath.empty(), "Forgot to initialize?");
    return ms_UserDataPath;
}

wxString ProgramPaths::GetAppData()
{
    wxASSERT_MSG(!ms_AppDataPath.empty(), "Forgot to initialize?");
    return ms_AppDataPath;
}

wxString FolderName(FolderKind kind)
{
    switch (kind) {
    case FolderKind::Databases: return "Databases";
    case FolderKind::Images: return "Images";
    case FolderKind::Backups: return "Backups";
    case FolderKind::Export: return "Export";
    case FolderKind::Skins: return "Skins";
    case FolderKind::Tmp: return "Tmp";
    }
    wxFAIL_MSG("unknown folder kind");
    return "Tmp";
}

Path GetDirPath(FolderKind kind)
{
    const bool shared = kind == FolderKind::Databases || kind == FolderKind::Images;
    const wxString root = shared ? ProgramPaths::GetAppData() : ProgramPaths::GetUserData();
    return Path(root) / FolderName(kind);
}

Path GetDir(FolderKind kind)
{
    Path dir = GetDirPath(kind);
    // Before the roots are set the path is relative: nothing is made then.
    if (wxFileName(dir).IsAbsolute())
        MakeDirs(dir);
    return dir;
}

Path GetPictureFolder() { return GetDir(FolderKind::Images) / "RivuzoDev"; }

bool MakeDirs(const wxString& folder)
{
    if (folder.empty()) {
        errno = ENOENT;
        return false;
    }
    // Each missing parent in turn, so that errno tells why the first one
    // that could not be made failed.
    std::string path(folder.fn_str());
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool IsAbsolutePath(const wxString& text)
{
    return text.Mid(1, 2) == ":\\" || text.Contains("\\\\") || text.Contains("//") || text.StartsWith("/");
}

void ExpandLeadingVariable(wxString& text)
{
    if (!text.StartsWith("%"))
        return;
    text.Remove(0, 1);
    int end = text.Find('%');
    if (end == wxNOT_FOUND)
        return;
    wxString value;
    if (!wxGetEnv(text.Left(end), &value))
        value.clear();
    text = value + text.Mid(end + 1);
}

DatabaseSearchResult DatabaseSearch(bool portable, const wxString& programFolder, const CPlatform& platform)
{
    DatabaseSearchResult result;
    std::vector<wxString> tried; // roots, in the order tried
    auto tryRoot = [&tried](const wxString& root) {
        if (std::find(tried.begin(), tried.end(), root) == tried.end())
            tried.push_back(root);
        return HoldsDatabase(root);
    };
    wxArrayString sharedRoots;
    for (wxString dir : platform.GetSharedDataFolders()) {
        ExpandLeadingVariable(dir);
        if (!dir.empty())
            sharedRoots.push_back(dir + (dir.EndsWith("/") ? "" : "/") + "Reelkeeper/");
    }

    wxString shared, user;
    if (portable) {
        shared = user = programFolder;
        tryRoot(shared);
    } else {
        wxString documents = platform.GetDocumentsFolder();
        ExpandLeadingVariable(documents);
        if (documents.empty())
            documents = wxGetHomeDir() + "/Documents";
        user = documents + (documents.EndsWith("/") ? "" : "/") + "Reelkeeper/";
        for (const wxString& root : sharedRoots) {
            if (tryRoot(root)) {
                shared = root;
                break;
            }
        }
    }
    // Last resort: the shared data folders not tried yet, so that a portable
    // program folder without a database still finds an installed one.
    if (!HoldsDatabase(shared)) {
        for (const wxString& root : sharedRoots) {
            if (std::find(tried.begin(), tried.end(), root) != tried.end())
                continue;
            shared = root;
            if (tryRoot(root))
                break;
        }
    }

    for (const wxString& root : tried)
        result.m_Searched.push_back(root + DatabaseFile);
    if (HoldsDatabase(shared)) {
        result.m_Found = true;
        result.m_AppDataPath = shared;
        result.m_UserDataPath = user;
        return result;
    }
    // The final candidate first, then the others in the order tried.
    if (shared.empty() && !tried.empty())
        shared = tried.back();
    result.m_Message = "ERROR: the file \"english.movies.dat\" couldn't be found\n\nSearched those locations:\n\n";
    // Whatever bears the name but is no file (a named pipe or device, never
    // opened, for it would hold the start for ever; a folder; a loop of
    // links) is listed with what it is.
    auto candidate = [](const wxString& path) {
        const std::string why = regularfile::WhyNotAFile(std::string(path.fn_str()));
        return why.empty() ? path : path + " (" + wxString::FromUTF8(why) + ")";
    };
    result.m_Message += candidate(shared + DatabaseFile);
    for (const wxString& root : tried) {
        if (root != shared)
            result.m_Message += "\n" + candidate(root + DatabaseFile);
    }
    return result;
}

wxString GetUpdaterFilePath() { return GetDir(FolderKind::Tmp) / kUpdaterFileName; }

void MakeStartFolders()
{
    GetDir(FolderKind::Databases);
    GetDir(FolderKind::Tmp);
    // The signature downloaded beside the updater file goes with it.
    const wxString updater = GetUpdaterFilePath();
    for (const wxString& file : {updater, updater + ".sig"}) {
        if (wxFileName::FileExists(file)) {
            wxLogNull quiet;
            wxRemoveFile(file);
        }
    }
}

wxString WorkingCopyName(const wxString& collectionPath)
{
    wxString name = collectionPath;
    name.Replace(":\\", "_");
    name.Replace("\\", "_");
    name.Replace("/", "_");
    name.Replace(" ", "_");
    // "." and ".." would name the Tmp folder or its parent.
    if (name.empty() || name == "." || name == "..")
        name = wxString('_', std::max<size_t>(name.size(), 1));
    // A file name holds at most 255 bytes: a longer one keeps its end (the
    // collection's own name) after a hash of the whole path.
    const std::string bytes(name.utf8_str());
    if (bytes.size() > kMaxFileNameBytes - kWorkingCopySuffixReserve) {
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ull;
        }
        wxString tail = name;
        while (std::string(tail.utf8_str()).size() > 150)
            tail.Remove(0, 1);
        name = wxString::Format("%016llx_", (unsigned long long)h) + tail;
    }
    return name;
}

void InitProgramFolder(const wxString& executablePath)
{
    ExecutablePath = executablePath;
    ProgramFolder = wxFileName(executablePath).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    // Anything of that name asks for portable mode: a named pipe, a folder or
    // a link that leads nowhere is then refused with its reason when the
    // settings are read, never taken for the absence of the file.
    const wxString portable = ProgramFolder + "Portable.txt";
    PortableMode = regularfile::IsNamed(std::string(portable.fn_str()));
}

void InitCollectionPaths(const std::vector<wxString>& args)
{
    // Linux has no short path forms: the argument is the long form already.
    // An empty argument names no file, so it counts as none.
    if (!args.empty() && !args[0].empty())
        CollectionPath = args[0];
    else
        CollectionPath = Path(ProgramPaths::GetUserData()) / "MyReelkeeping.reel";
    WorkingCopyPath = GetDir(FolderKind::Tmp) / WorkingCopyName(CollectionPath);
}
