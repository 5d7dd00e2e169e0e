// The plain rules of linking a video file to a movie and of playing it: the
// media type and location a chosen file gives, which file or folder a linked
// video plays and with which file type's program, and the player's argument
// list (never a shell command).
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>

// What a file chosen in the file dialog gives the new video.
struct ChosenVideoFile {
    wxString m_Location;  // the file, or its folder for a DVD's ".vob"
    wxString m_MediaType; // the extension in lower case; "VIDEO_TS" for ".vob"; "file" without one
    wxString m_Folder;    // the file's folder, remembered as the last scan folder
};
ChosenVideoFile ChooseVideoFile(const wxString& path);

// What a linked video plays.
struct PlayTarget {
    wxString m_Target;    // the file or folder handed to the player
    wxString m_Extension; // ".ext" whose program plays it; empty: open with the default program
};
// findDiscIndex(folder) gives the full path of the DVD folder's
// "VIDEO_TS.IFO" (in any letter case), empty when it has none.
PlayTarget PlanVideoPlay(const wxString& location, const wxString& mediaType,
                         const std::function<wxString(const wxString& folder)>& findDiscIndex);

// The arguments that start the player with the target, full screen for the
// four players known to take an option: bsplayer (target, "-fs"), vlc ("-f"
// before the target), smplayer ("-fullscreen"), daplayer ("/fullscreen").
// A target that could pass for an option is given as "./" + target.
wxArrayString PlayerArguments(const wxString& player, const wxString& target);

// How the desktop's program for the target's type starts: its command line
// (a desktop entry's "Exec" value) made into an argument vector with the
// target in it (see CommandFromDesktopExec), and the full-screen option of
// the four players above when the command's program is one of them. A
// command that is refused gives no arguments and the reason.
struct PlayerStart {
    wxArrayString m_Argv;
    wxString m_Problem;
};
PlayerStart PlayerStartFromCommand(const wxString& commandLine, const wxString& target);
