// CPanelPerson, the person page in the main window's left slot. For now it
// shows the person's name on the page background; its header, picture and
// filmography grid come with the pages.
#pragma once

#include "ui/panel.h"

class wxPaintEvent;

class CPanelPerson : public CPanel {
public:
    CPanelPerson(CFrame* frame, int x, int y, int width, int height);
    ~CPanelPerson() override;

    // Shows the person row and makes it CurrentPerson.
    void ShowPerson(int row);
    void UpdateLayout();
    void LayoutGrid();
    void SetHeaderItem();
    // Orders the shown person's credits into the filmography grid by the
    // order of its sort box.
    void Fill();
    // Stores the person rating icon's value (after a click on it), moves
    // the counter, follows in the cast and person filter grids and saves.
    void UpdatePersonRating();
    // False until a person was shown.
    bool HasTitle() const { return !m_TitleLine.empty(); }
    bool HeaderIconsDimmed() const { return false; }
    void LightHeaderIcons() {}

    void Draw(wxDC& dc);

    wxString m_TitleLine;

private:
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
