// Chosen video files, play targets and player arguments.
#include "pages/video_files_logic.h"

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
    if ((sep != '/' && sep != '\\') || path.Right(n).CmpNoCase(folder) != 0)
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
    wxString ext = name.GetExt().Lower();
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

wxArrayString PlayerArguments(const wxString& player, const wxString& target)
{
    const wxString lower = player.Lower();
    const wxString file = target.StartsWith("-") ? "./" + target : target;
    wxArrayString argv;
    argv.push_back(player);
    if (lower.Contains("bsplayer")) {
        argv.push_back(file);
        argv.push_back("-fs");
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
        argv.push_back(option);
    argv.push_back(file);
    return argv;
}
