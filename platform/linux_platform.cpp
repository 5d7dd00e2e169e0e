// The Linux implementation of CPlatform: freedesktop folders and MIME
// database, xdg-open, the proxy from the environment, fork and exec.
#include "platform/platform.h"

#include "platform/desktop_files.h"
#include "platform/process.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <dlfcn.h>
#include <string>

namespace {

wxString EnvOrEmpty(const char* name)
{
    wxString value;
    if (!wxGetEnv(name, &value))
        return wxString();
    return value;
}

wxString HomeFolder()
{
    wxString home = EnvOrEmpty("HOME");
    if (home.empty())
        home = wxGetHomeDir();
    while (home.size() > 1 && home.EndsWith("/"))
        home.RemoveLast();
    return home;
}

wxString StripTrailingSlashes(wxString folder)
{
    while (folder.size() > 1 && folder.EndsWith("/"))
        folder.RemoveLast();
    return folder;
}

// A path handed to xdg-open must not look like one of its options.
wxString NotAnOption(const wxString& path)
{
    if (path.StartsWith("-"))
        return "./" + path;
    return path;
}

class CLinuxPlatform : public CPlatform {
public:
    wxString GetDocumentsFolder() const override
    {
        wxString output;
        wxArrayString argv;
        argv.push_back("xdg-user-dir");
        argv.push_back("DOCUMENTS");
        if (RunProcessForOutput(argv, output) == 0) {
            output.Trim();
            // xdg-user-dir answers the home folder itself when the user has
            // no documents folder configured; that is not a documents folder.
            if (!output.empty() && output.StartsWith("/") && StripTrailingSlashes(output) != HomeFolder())
                return StripTrailingSlashes(output);
        }
        return HomeFolder() + "/Documents";
    }

    wxArrayString GetSharedDataFolders() const override
    {
        wxString dirs = EnvOrEmpty("XDG_DATA_DIRS");
        if (dirs.empty())
            dirs = "/usr/local/share:/usr/share";
        wxArrayString result;
        for (const wxString& dir : wxSplit(dirs, ':', '\0')) {
            // Relative entries are invalid by the freedesktop rules.
            if (dir.StartsWith("/"))
                result.push_back(StripTrailingSlashes(dir));
        }
        return result;
    }

    wxString GetConfigFolder() const override
    {
        wxString dir = EnvOrEmpty("XDG_CONFIG_HOME");
        if (!dir.StartsWith("/"))
            dir = HomeFolder() + "/.config";
        return StripTrailingSlashes(dir);
    }

    wxString GetExecutablePath() const override { return wxStandardPaths::Get().GetExecutablePath(); }

    wxString GetSoundFolder() const override
    {
        wxFileName exe(GetExecutablePath());
        return exe.GetPath() + "/sounds";
    }

    wxString GetProxyAddress() const override
    {
        wxString proxy = EnvOrEmpty("http_proxy");
        if (proxy.empty())
            proxy = EnvOrEmpty("HTTP_PROXY");
        return proxy;
    }

    bool IsSupportedSystem() const override { return true; }

    void RingBell() override
    {
        // GDK's own functions, found in the toolkit the process has loaded:
        // this layer links no GUI library.
        using GetDefaultDisplay = void* (*)();
        using Beep = void (*)(void* display);
        static const auto defaultDisplay =
            reinterpret_cast<GetDefaultDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
        static const auto beep = reinterpret_cast<Beep>(dlsym(RTLD_DEFAULT, "gdk_display_beep"));
        if (!defaultDisplay || !beep)
            return;
        if (void* display = defaultDisplay())
            beep(display);
    }

    bool OpenPath(const wxString& path) override
    {
        if (path.empty())
            return false;
        wxArrayString argv;
        argv.push_back("xdg-open");
        argv.push_back(NotAnOption(path));
        return StartDetachedProcess(argv);
    }

    bool OpenAddress(const wxString& address) override
    {
        wxString lower = address.Lower();
        if (!lower.StartsWith("http://") && !lower.StartsWith("https://"))
            return false;
        // A NUL would hand the browser only the address before it; no other
        // control character belongs in an address either.
        for (wxUniChar c : address)
            if (c.GetValue() < 0x20 || (c.GetValue() >= 0x7F && c.GetValue() <= 0x9F))
                return false;
        wxArrayString argv;
        argv.push_back("xdg-open");
        argv.push_back(address);
        return StartDetachedProcess(argv);
    }

    wxString GetCommandForExtension(const wxString& extension) const override
    {
        wxArrayString dataDirs;
        wxString dataHome = EnvOrEmpty("XDG_DATA_HOME");
        dataDirs.push_back(dataHome.StartsWith("/") ? StripTrailingSlashes(dataHome) : HomeFolder() + "/.local/share");
        for (const wxString& dir : GetSharedDataFolders())
            dataDirs.push_back(dir);

        wxString mimeType;
        for (const wxString& dir : dataDirs) {
            mimeType = MimeTypeFromGlobs(ReadMimeGlobsFile(dir + "/mime/globs2"), extension);
            if (!mimeType.empty())
                break;
        }
        if (mimeType.empty())
            return wxString();

        wxArrayString argv;
        argv.push_back("xdg-mime");
        argv.push_back("query");
        argv.push_back("default");
        argv.push_back(mimeType);
        wxString desktopId;
        if (RunProcessForOutput(argv, desktopId) != 0)
            return wxString();
        desktopId = desktopId.BeforeFirst('\n').Trim().Trim(false);
        // A desktop id is a file name; anything else is not looked up.
        if (desktopId.empty() || desktopId.Contains("/") || !desktopId.EndsWith(".desktop"))
            return wxString();

        for (const wxString& dir : dataDirs) {
            wxString entry = ReadDesktopEntryFile(dir + "/applications/" + desktopId);
            if (entry.empty())
                continue;
            const wxString exec = ExecFromDesktopEntry(entry);
            if (exec.empty())
                return wxString();
            // An entry left behind by a removed player: the default opener
            // takes over. A command that is refused still goes to the
            // caller, which says why it does not run it.
            const wxString program = ProgramFromDesktopEntry(entry);
            if (!program.empty() && FindProgram(program).empty())
                return wxString();
            return exec;
        }
        return wxString();
    }

    bool StartProcess(const wxArrayString& argv) override { return StartDetachedProcess(argv); }
};

std::unique_ptr<CPlatform>& CurrentPlatform()
{
    static std::unique_ptr<CPlatform> platform;
    return platform;
}

} // namespace

std::unique_ptr<CPlatform> MakeLinuxPlatform() { return std::make_unique<CLinuxPlatform>(); }

CPlatform& Platform()
{
    auto& platform = CurrentPlatform();
    if (!platform)
        platform = MakeLinuxPlatform();
    return *platform;
}

std::unique_ptr<CPlatform> SetPlatform(std::unique_ptr<CPlatform> platform)
{
    auto previous = std::move(CurrentPlatform());
    CurrentPlatform() = std::move(platform);
    return previous;
}
