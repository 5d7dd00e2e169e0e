// Readers of the desktop's MIME database and application entries: which type
// a file extension has, and which command a .desktop entry starts for a file.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// The text of a desktop file, read with the bound of its kind. The text is
// checked as strict UTF-8, as all text from files is; a file that is longer
// than its bound, is not UTF-8 or is no regular file is refused whole, said
// in the log, and reads as empty, as a missing file does. The globs of a
// whole MIME database (every type of every package) stay far below their
// bound, and so does an entry with the translations of every language.
constexpr long long kMimeGlobsLimitBytes = 4 * 1024 * 1024;
constexpr long long kDesktopEntryLimitBytes = 1024 * 1024;
wxString ReadMimeGlobsFile(const wxString& path);
wxString ReadDesktopEntryFile(const wxString& path);

// The MIME type that a shared-mime-info "globs2" text (lines of
// "weight:type:pattern") gives a file extension ("avi" or ".avi"): the
// heaviest "*.ext" pattern, compared without regard to case unless the line
// asks for case; empty when none matches.
wxString MimeTypeFromGlobs(const wxString& globs2Text, const wxString& extension);

// The value of the "Exec" key in a .desktop entry's [Desktop Entry] group, as
// written (its escapes still in it). Empty when the entry has no Exec key or
// is hidden.
wxString ExecFromDesktopEntry(const wxString& entryText);

// A desktop entry's command made ready to start for one file.
struct DesktopCommand {
    wxArrayString m_Argv;    // the program and its arguments; empty when refused
    int m_FileArgument = -1; // the (first) element that holds the file
    wxString m_Problem;      // why the command is refused, one sentence; empty when it may run
};

// The argument vector that an Exec value gives for one local file, for
// starting without a shell. The value's string escapes (\s \n \t \r \\) are
// undone first; then arguments are separated by spaces, and a double-quoted
// part keeps its spaces, with \" \` \$ \\ standing for the character. Field
// codes: %f and %u become the file's path, %F and %U (each an argument of its
// own) the file's path as one argument (a path rather than a file:// address:
// every player reads one, and no name needs encoding), %% a "%", and the
// codes of icon, name, entry location and the deprecated ones are dropped. A
// command without a file code gets the file as its last argument.
//
// Refused (m_Problem says why): a quote left open, a character of shell
// meaning outside quotes, an unknown field code, a file code inside quotes
// (the file would be pasted into a text its program reads as code), no
// program, and a command whose program would plainly be the file itself,
// also through "env" (a mistake, caught as such). What the program does with
// the file is the entry's choice: a shell or a wrapper that gets the file as
// an argument of its own ("sh -c '...' _ %f", "nice %f") runs, and no list of
// program names could tell every such one apart.
DesktopCommand CommandFromDesktopExec(const wxString& exec, const wxString& file);

// The program of a .desktop entry's command: the first element of
// CommandFromDesktopExec. Empty when the entry has no Exec key, is hidden or
// its command is refused.
wxString ProgramFromDesktopEntry(const wxString& entryText);
