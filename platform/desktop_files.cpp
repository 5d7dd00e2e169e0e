// Parsing of the freedesktop MIME globs and desktop entries.
#include "platform/desktop_files.h"

#include <wx/arrstr.h>
#include <wx/tokenzr.h>

wxString MimeTypeFromGlobs(const wxString& globs2Text, const wxString& extension)
{
    wxString ext = extension;
    if (ext.StartsWith("."))
        ext.Remove(0, 1);
    if (ext.empty())
        return wxString();
    const wxString wanted = "*." + ext;
    wxString best;
    long bestWeight = -1;
    wxStringTokenizer lines(globs2Text, "\n");
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken();
        line.Trim();
        if (line.empty() || line.StartsWith("#"))
            continue;
        wxArrayString fields = wxSplit(line, ':', '\0');
        if (fields.size() < 3)
            continue;
        long weight = 0;
        if (!fields[0].ToLong(&weight))
            continue;
        bool caseSensitive = fields.size() > 3 && fields[3].Contains("cs");
        bool match = caseSensitive ? fields[2] == wanted : fields[2].CmpNoCase(wanted) == 0;
        if (match && weight > bestWeight) {
            best = fields[1];
            bestWeight = weight;
        }
    }
    return best;
}

wxString ProgramFromDesktopEntry(const wxString& entryText)
{
    bool inEntry = false;
    wxString exec;
    wxStringTokenizer lines(entryText, "\n");
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken();
        line.Trim().Trim(false);
        if (line.StartsWith("[")) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        wxString key = line.BeforeFirst('=').Trim();
        wxString value = line.AfterFirst('=').Trim(false);
        if (key == "Hidden" && value == "true")
            return wxString();
        if (key == "Exec" && exec.empty())
            exec = value;
    }
    if (exec.empty())
        return wxString();

    // The first word: a quoted word keeps its spaces, and inside quotes a
    // backslash escapes the next character.
    wxString word;
    if (exec.StartsWith("\"")) {
        for (size_t i = 1; i < exec.size(); ++i) {
            wxUniChar c = exec[i];
            if (c == '\\' && i + 1 < exec.size()) {
                word += exec[++i];
                continue;
            }
            if (c == '"')
                break;
            word += c;
        }
    } else {
        word = exec.BeforeFirst(' ');
    }
    return word;
}
