// Linking a video file to the shown movie and playing a linked video.
#pragma once

#include <wx/string.h>

// Runs the file dialog in the last scan folder; on OK remembers the folder
// (the setting "scan"), and opens the new-video editor for the shown movie
// with the file as location and its type as media type. Cancel changes
// nothing.
void AssociateVideoFile();
// As AssociateVideoFile after the dialog, for the chosen path (tests).
void AssociateChosenVideoFile(const wxString& path);

// Plays the linked video at the location, of the collection media-type row
// mediaTypeId + 1: with the program the desktop associates with its file
// type, started from an argument list, else opened with its default
// program. False when nothing could be started.
bool PlayVideo(const wxString& location, int mediaTypeId);

// The location and media type that the next new-video editor starts with
// (set by AssociateVideoFile; the editor clears the location once it stored).
extern wxString EditLocation;
extern wxString EditMediaType;
