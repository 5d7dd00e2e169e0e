// Readers of the desktop's MIME database and application entries: which type
// a file extension has, and which executable a .desktop entry starts.
#pragma once

#include <wx/string.h>

// The MIME type that a shared-mime-info "globs2" text (lines of
// "weight:type:pattern") gives a file extension ("avi" or ".avi"): the
// heaviest "*.ext" pattern, compared without regard to case unless the line
// asks for case; empty when none matches.
wxString MimeTypeFromGlobs(const wxString& globs2Text, const wxString& extension);

// The program of a .desktop entry's "Exec" key in its [Desktop Entry] group:
// the first word of the command, with the entry's quoting undone. Empty when
// the entry has no Exec key or is hidden.
wxString ProgramFromDesktopEntry(const wxString& entryText);
