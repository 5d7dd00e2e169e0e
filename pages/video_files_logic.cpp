// Chosen video files, play targets and player arguments.
#include "pages/video_files_logic.h"

#include "app/textkeys.h"
#include "platform/desktop_files.h"

#include <wx/filename.h>

namespace {

// The separator a location uses: collections written on Windows hold "\".
wxUniChar SeparatorOf(const wxString& location)
{
    return location.Contains("/") || !location.Contains("\\") ? wxUniChar('/') : wxUniChar('\\');
}

// The location without a trailing folder of that name (in any case), or
// empty when it does not end with it.
wxString DropLastFolder(const wxString& location, const wxString& folder)
{
    wxString path = location;
    while (path.length() > 1 && (path.EndsWith("/") || path.EndsWith("\\")))
        path.RemoveLast();
    const size_t n = folder.length();
    if (path.length() <= n)
        return wxString();
    const wxUniChar sep = path[path.length() - n - 1];
    if ((sep != '/' && sep != '\\') || AsciiLower(path.Right(n)) != AsciiLower(folder))
        return wxString();
    wxString root = path.Left(path.length() - n - 1);
    return root.empty() ? wxString(sep) : root;
}

} // namespace

ChosenVideoFile ChooseVideoFile(const wxString& path)
{
    ChosenVideoFile chosen;
    const wxFileName name(path);
    chosen.m_Location = path;
    chosen.m_Folder = name.GetPath();
    wxString ext = AsciiLower(name.GetExt());
    if (ext == "vob") {
        chosen.m_MediaType = "VIDEO_TS";
        chosen.m_Location = chosen.m_Folder;
    } else {
        chosen.m_MediaType = ext.empty() ? wxString("file") : ext;
    }
    return chosen;
}

PlayTarget PlanVideoPlay(const wxString& location, const wxString& mediaType,
                         const std::function<wxString(const wxString& folder)>& findDiscIndex)
{
    PlayTarget plan;
    plan.m_Target = location;
    if (mediaType == "VIDEO_TS") {
        const wxString index = findDiscIndex ? findDiscIndex(location) : wxString();
        if (!index.empty()) {
            plan.m_Target = index;
            plan.m_Extension = ".ifo";
        } else {
            plan.m_Extension = ".vob";
        }
    } else if (mediaType == "BDMV" || mediaType == "AVCHD") {
        plan.m_Extension = ".m2ts";
        // The disc's root folder; a location that does not end with the
        // disc folder is played as it is.
        const wxString root = DropLastFolder(location, mediaType);
        if (!root.empty())
            plan.m_Target = root;
    } else {
        // The extension of the file's own name, not of a folder above it.
        const wxUniChar sep = SeparatorOf(location);
        const wxString fileName = location.AfterLast(sep);
        if (fileName.Contains("."))
            plan.m_Extension = "." + fileName.AfterLast('.');
    }
    return plan;
}

namespace {

wxString NotAnOption(const wxString& target) { return target.StartsWith("-") ? "./" + target : target; }

// The full-screen option of the known players, chosen by the program's name:
// bsplayer takes it after the file, the others before their arguments.
wxArrayString WithFullScreenOption(wxArrayString argv, size_t fileAt)
{
    const wxString lower = AsciiLower(argv[0]);
    if (lower.Contains("bsplayer")) {
        argv.Insert("-fs", fileAt + 1);
        return argv;
    }
    wxString option;
    if (lower.Contains("vlc"))
        option = "-f";
    else if (lower.Contains("smplayer"))
        option = "-fullscreen";
    else if (lower.Contains("daplayer"))
        option = "/fullscreen";
    if (!option.empty())
        argv.Insert(option, 1);
    return argv;
}

} // namespace

wxArrayString PlayerArguments(const wxString& player, const wxString& target)
{
    wxArrayString argv;
    argv.push_back(player);
    argv.push_back(NotAnOption(target));
    return WithFullScreenOption(argv, 1);
}

PlayerStart PlayerStartFromCommand(const wxString& commandLine, const wxString& target)
{
    PlayerStart start;
    const DesktopCommand command = CommandFromDesktopExec(commandLine, NotAnOption(target));
    if (!command.m_Problem.empty()) {
        start.m_Problem = command.m_Problem;
        return start;
    }
    start.m_Argv = WithFullScreenOption(command.m_Argv, static_cast<size_t>(command.m_FileArgument));
    return start;
}
