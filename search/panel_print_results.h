// CPanelPrintResults, the export panel of a result list: the frame "Choose
// file name and type" (FrameKind 8, and every kind not listed) that the
// filter panels' "Print List" buttons open. The user types a file name and
// picks one output: "txt file" writes the list as one text file in the
// Export folder and opens it, "iPod notes" writes it as a series of linked
// notes there and opens the folder. The texts and the writing are plain code
// (search/print_text.h); this panel gathers the name and the choice.
#pragma once

#include "search/print_text.h"
#include "ui/panel.h"

#include <wx/string.h>

class CButton;
class CCombo;
class CCheckBox;
class wxCommandEvent;
class wxPaintEvent;

// PrintListKind: which list a frame of kind 8 writes (the frame's first
// value).
enum PrintListKind {
    PrintPersonList = 0, // the person filter panel's list
    PrintMovieList = 1,  // the movie filter panel's list (any value but 0)
};

// Opens the frame "Choose file name and type" over the main window for the
// list of that kind and shows it; every other window is disabled until it
// closes. What the "Print List" buttons of the two filter panels call.
CFrame* OpenPrintResults(int listKind);

// The text of the list of that kind as the export writes it: kind 0 the
// person filter panel's (CPanelPersonFilteredSearch::BuildPrintText), any
// other the movie filter panel's (MovieFilterListText).
wxString PrintListText(int listKind);

// The movie filter panel's shown list as text: its result sentence, then the
// movies of MovieFilterGrid in grid order, under borrowers and loan dates for
// the loaned list and under rating words for a "rated" or "positively rated"
// list. In videos mode each offer group's movie is written once. Reads only
// the rows the grid may read now.
wxString MovieFilterListText();

class CPanelPrintResults : public CPanel {
public:
    // Sizes the frame for a client area 120 high and as wide as the Export
    // folder's name needs (320 at least) and centres it on the work area;
    // the frame is shown by its opener.
    CPanelPrintResults(CFrame* frame, int listKind);

    // Tab moves the highlight between OK and Cancel, Enter presses the
    // highlighted one, Escape cancels; any other key edits the file name.
    void OnChar(int keyCode) override;

    // The OK action: keeps the typed name in ExportFileName and the "print"
    // setting, writes the chosen output into the Export folder and opens it
    // (the text file, or the folder of the notes), then closes the frame. A
    // refused name or a failed write is reported in a message and nothing is
    // opened.
    void Print();
    // Closes the frame without writing.
    void Cancel();
    // A click on one of the two output boxes: the other takes the opposite
    // state, so that exactly one stays ticked.
    void CheckBoxClicked(int id);

    // Paints the panel on any device context (the paint handler and tests).
    void Draw(wxDC& dc);

    // Whether OK (else Cancel) is highlighted.
    bool OkHighlighted() const;
    // Whether "txt file" (else "iPod notes") is chosen.
    bool TextFileChosen() const;

    CCombo* m_FileName = nullptr;  // ComboKind 901
    CCheckBox* m_TxtBox = nullptr;   // id 0, "txt file"
    CCheckBox* m_NotesBox = nullptr; // id 1, "iPod notes"
    CButton* m_Ok = nullptr;      // id 10
    CButton* m_Cancel = nullptr;  // id 11
    int m_ListKind = PrintPersonList;
    // Where the file-name box begins, after the folder's name.
    int m_FileNameX = ExportNameBoxLeast;

private:
    void SetHighlight(bool ok);
    void CloseFrame();
    void OnPaint(wxPaintEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
