// The program's few needs of the operating system, behind one small interface:
// a Linux implementation for the program and a fake that tests install.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>

// What the program asks of the system. Every member is safe to call from the
// GUI thread; none shows a window. Folder texts come without a trailing
// separator; an empty text means the system has no such folder.
//
// Processes are always started from an argument vector: no member runs a
// shell, so no file name, address or downloaded text can change a command.
class CPlatform {
public:
    virtual ~CPlatform() = default;

    // The user's documents folder: `xdg-user-dir DOCUMENTS`, else ~/Documents.
    virtual wxString GetDocumentsFolder() const = 0;
    // The shared data folders in search order ($XDG_DATA_DIRS, by default
    // /usr/local/share and /usr/share).
    virtual wxArrayString GetSharedDataFolders() const = 0;
    // The per-user configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    virtual wxString GetConfigFolder() const = 0;
    // Full path of the running executable.
    virtual wxString GetExecutablePath() const = 0;
    // The program's own sound folder, "sounds" beside the executable.
    virtual wxString GetSoundFolder() const = 0;
    // The system proxy: $http_proxy, else $HTTP_PROXY, else empty.
    virtual wxString GetProxyAddress() const = 0;
    // Whether the crash handler counts this system as supported.
    virtual bool IsSupportedSystem() const = 0;
    // Rings the desktop's bell on the display the windows show on (the
    // toolkit's, as its wxBell does); nothing while no display is open.
    virtual void RingBell() = 0;

    // Opens a file or folder with its default program (xdg-open). True when
    // the opener was started, which says nothing about what it then did.
    virtual bool OpenPath(const wxString& path) = 0;
    // Opens an http or https address in the browser; any other text is refused.
    virtual bool OpenAddress(const wxString& address) = 0;
    // The command line of the program the desktop associates with a file
    // extension (".avi" or "avi"): the "Exec" value of its desktop entry, to
    // be made into an argument vector by CommandFromDesktopExec
    // (platform/desktop_files.h). Empty when there is none or its program is
    // not installed; a command that cannot be run as it stands is given all
    // the same, for the caller to refuse with its reason.
    virtual wxString GetCommandForExtension(const wxString& extension) const = 0;
    // Starts argv[0] with the other elements as its arguments, without
    // waiting and without a shell; a program name without "/" is looked up
    // on PATH. False when it could not be started.
    virtual bool StartProcess(const wxArrayString& argv) = 0;
};

// The process's platform. Until a test installs its own, this is the Linux
// implementation.
CPlatform& Platform();
// Installs the platform that Platform() returns from now on and gives the
// previous one back (tests restore it when they finish).
std::unique_ptr<CPlatform> SetPlatform(std::unique_ptr<CPlatform> platform);

std::unique_ptr<CPlatform> MakeLinuxPlatform();
