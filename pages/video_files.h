// Linking a video file to the shown movie and playing a linked video.
#pragma once

#include <wx/string.h>

#include <vector>

// Runs the file dialog in the last scan folder; on OK remembers the folder
// (the setting "scan"), and opens the new-video editor for the shown movie
// with the file as location and its type as media type. Cancel changes
// nothing.
void AssociateVideoFile();
// As AssociateVideoFile after the dialog, for the chosen path (tests).
void AssociateChosenVideoFile(const wxString& path);

// Plays the linked video at the location, of the collection media-type row
// mediaTypeId + 1: with the program the desktop associates with its file
// type, started from the argument list of its command, else opened with its
// default program. A command that cannot be run safely as it stands (see
// CommandFromDesktopExec) runs nothing and shows a message with the reason.
// False when nothing was started.
bool PlayVideo(const wxString& location, int mediaTypeId);

// The location and media type that the next new-video editor starts with
// (set by AssociateVideoFile; the editor clears the location once it stored).
extern wxString EditLocation;
extern wxString EditMediaType;

// A video file linked to a movie: the location of an owned video that is a
// full path, with the video's media type.
struct LinkedVideoFile {
    wxString m_Location;
    int m_MediaType = 0;
};
// The first `most` linked files of the movie record's owned videos, in
// their chain's order; none for a record that does not exist.
std::vector<LinkedVideoFile> LinkedVideoFiles(int movieRecord, size_t most);

// Play/pause over the list of playable movies: with the movie page's
// video-file icon showing a linked file, the shown movie's one linked file
// plays; with two or more the pointer moves onto the icon and the
// video-file menu opens there for the user to pick one.
void PlayShownMovie();
