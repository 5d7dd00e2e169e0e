// The file dialog of a new video file and the start of its player.
#include "pages/video_files.h"

#include "app/collection.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/textkeys.h"
#include "pages/icon.h"
#include "pages/panel_item.h"
#include "pages/video_files_logic.h"
#include "platform/platform.h"
#include "ui/context_menu.h"
#include "ui/frame.h"
#include "ui/frame_main_base.h"
#include "ui/globals.h"
#include "ui/message_panel.h"
#include "pages/page_globals.h"
#include "pages/media_frames.h"

#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

// Links a chosen video file to a movie and plays files already linked. A path from the dialog is
// split into location, media type and folder; the first two wait in these shared variables for the
// media frame. Playing starts at PlayShownMovie, which collects the movie's files by walking a
// chain of table rows and either hands a single one to PlayVideo or opens a menu. PlayVideo
// prefers the player command found for the extension and falls back to the desktop's opener.
wxString EditLocation;
wxString EditMediaType;

void AssociateChosenVideoFile(const wxString& path)
{
    const ChosenVideoFile chosen = ChooseVideoFile(path);
    // Both values must be set before OpenMediaFrame, whose arguments do not carry them.
    EditLocation = chosen.m_Location;
    EditMediaType = chosen.m_MediaType;
    // The setting is written only when the folder differs from the last one.
    if (chosen.m_Folder != LastScanFolder) {
        LastScanFolder = chosen.m_Folder;
        WriteTextSetting("scan", LastScanFolder);
    }
    const wxString title = ItemPanel ? ItemPanel->TitleLine() : wxString();
    OpenMediaFrame(title, 7, 0, CurrentSeriesId != 0 ? -1 : 0);
}

void AssociateVideoFile()
{
    wxFileDialog dialog(MainFrame.load(), "Select the video file you want to associate with this movie",
                        LastScanFolder, wxString(), "*.*", wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    dialog.Centre(wxBOTH);
    // Cancelling leaves the last folder and the edit values as they were.
    if (dialog.ShowModal() != wxID_OK)
        return;
    AssociateChosenVideoFile(dialog.GetPath());
}

namespace {

// The DVD folder's index file in whatever letter case the disc has it.
wxString FindDiscIndex(const wxString& folder)
{
    // Checked first because wxDir reports an error when it is made for a folder that cannot be
    // opened.
    if (!wxDir::Exists(folder))
        return wxString();
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        if (AsciiLower(name) == "video_ts.ifo")
            return wxFileName(folder, name).GetFullPath();
    return wxString();
}

} // namespace

bool PlayVideo(const wxString& location, int mediaTypeId)
{
    wxString mediaType;
    // The table is read one row above the id, so id 0 means row 1. An id without a row leaves the
    // type's name empty and the file can still be played.
    if (InRange(mediaTypeId + 1, UserMediaTypeTable.GetSize()))
        mediaType = latin1::ToWx(col::Text(UserMediaTypeTable[mediaTypeId + 1]));
    const PlayTarget plan = PlanVideoPlay(location, mediaType, FindDiscIndex);
    const wxString command =
        plan.m_Extension.empty() ? wxString() : Platform().GetCommandForExtension(plan.m_Extension);
    // No extension, or none with a command, leaves the choice of program to the desktop.
    if (command.empty())
        return Platform().OpenPath(plan.m_Target);
    const PlayerStart start = PlayerStartFromCommand(command, plan.m_Target);
    if (!start.m_Problem.empty()) {
        // Nothing else is tried: the desktop's opener would run the same entry.
        ShowMessageLines("The video could not be played", "Its player's command is refused:", start.m_Problem);
        return false;
    }
    return Platform().StartProcess(start.m_Argv);
}

std::vector<LinkedVideoFile> LinkedVideoFiles(int movieRecord, size_t most)
{
    std::vector<LinkedVideoFile> files;
    if (movieRecord <= 0 || movieRecord >= CollectionMovieCount)
        return files;
    const int size = OwnedVideoTable.GetSize();
    int v = col::FirstVideo(MovieRecord(movieRecord));
    // The step limit ends the walk even if the rows' links form a circle: with 5 rows it stops
    // after 5 steps. An index outside the table marks the chain's end.
    for (int steps = 0; InRange(v, size) && steps < size && files.size() < most; ++steps) {
        c4_RowRef video = OwnedVideoTable[v];
        const wxString location = latin1::ToWx(static_cast<const char*>(col::Location(video)));
        // A location that is not an absolute path is passed over without counting towards the
        // limit, and the walk goes on.
        if (IsAbsolutePath(location))
            files.push_back({location, static_cast<int>(col::MediaType(video))});
        v = col::Next(video);
    }
    return files;
}

void PlayShownMovie()
{
    CIcon* icon = ItemPanel ? ItemPanel->Icon(IconKindVideoFile) : nullptr;
    if (!icon || icon->m_Value != IconValueFileLinked)
        return;
    // Two are enough to tell a single file from several, so longer chains are not read to the end.
    const std::vector<LinkedVideoFile> files = LinkedVideoFiles(CurrentMovieRecord, 2);
    if (files.size() == 1) {
        PlayVideo(files[0].m_Location, files[0].m_MediaType);
        return;
    }
    if (!ContextMenu)
        return;
    const wxPoint centre(icon->m_Width / 2, icon->m_Height / 2);
    icon->WarpPointer(centre.x, centre.y);
    const wxPoint at = icon->ClientToScreen(centre);
    // Popup is not told which menu is wanted, so the kind is set before it.
    ContextMenu->m_Kind = 10;
    ContextMenu->Popup(at.x, at.y, false);
}
