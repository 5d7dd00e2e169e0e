// CPanelMedia, the video editor: one video known in stores, or one owned
// video or pack, in a frame of FrameKind 1 that disables no other window.
// What it holds and every record operation are plain (app/owned_media.h);
// its geometry, display texts, paint plan and highlight are plain too
// (pages/media_editor_layout.h). This window builds the controls of a mode,
// forwards clicks and keys, asks for confirmations and paints.
#pragma once

#include "app/owned_media.h"
#include "pages/media_editor_layout.h"
#include "storage/mk4.h"
#include "ui/combo.h"
#include "ui/panel.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <set>
#include <vector>

class CButton;
class CGrid;
class CItemDescription;
class CPicture;
class CScrollbar;
class wxCommandEvent;
class wxPaintEvent;

class CPanelMedia : public CPanel, public CComboOwner {
public:
    // host: the plain window of the frame that parents the editor. pack -1
    // marks a series (kept as 0).
    CPanelMedia(wxWindow* host, CFrame* frame, int mode, int row, int pack);
    ~CPanelMedia() override;

    void OnChar(int keyCode) override;
    void OnKeyUp(int keyCode) override;

    // Rebuilds the editor for the mode: its controls, its texts, its size
    // and place on the screen.
    void ShowMode(int mode);
    // Copies the combos' values into the content's buffers and current row.
    void GatherFields();
    // True when the language lines mix silent and talkie tracks; the
    // message has then been shown.
    bool CheckLanguages();

    // The removal steps the message panel runs on the active editor; false
    // when the collection did not hold what the editor showed (nothing was
    // changed, the damage was reported).
    bool UpdateOwnedRecord();
    bool UpdateAllElements();
    bool UpdateElementRecord(int extract);
    void RemoveElementFromPack(int how);

    // CComboOwner: a changed value lays the editor out anew; the pack
    // chooser is refused for a pack that already holds the movie.
    void ComboChanged(CCombo& combo) override;
    bool MovieIsInPack(int packRow) const override;

    // The elements grid selected its row s (the editor follows it); true
    // when the editor rebuilds itself around the element, and so the grid.
    bool ElementChosen(int s);
    // Presses the button as a click would (Enter, tests).
    void PressButton(int id);
    // The highlighted text button (10, 11, 12), 0 when none.
    int HighlightedButton() const { return m_Highlighted; }
    // The held navigation keys and the release of the grid's request.
    const std::set<int>& HeldKeys() const { return m_HeldKeys; }

    // Paints the whole panel on any device context (the paint handler and
    // the tests).
    void Draw(wxDC& dc);
    // What Draw paints for the mode shown (the tests read its texts).
    std::vector<EditorPaintPrimitive> PaintPlan() const;

    CEditorContent m_Content;
    // Names the editors' callers and tests use, onto the content.
    int& m_Mode = m_Content.m_Mode;
    int& m_Row = m_Content.m_EditedVideoRow;
    int& m_Pack = m_Content.m_EditedPackRow;
    bool& m_ShowsPackElements = m_Content.m_ShowsPack;
    CGrid* m_ElementGrid = nullptr;
    // The movie of an element just extracted (its new editor's title).
    int m_ElementMovieRow = 0;
    // The row of the single video an extraction made, 0 none.
    int m_ExtractedVideoRow = 0;

    bool m_FirstShow = true;
    int m_ScrollPosition = 0;
    int m_ContentBottom = 0;
    int m_PackBandBottom = 0;
    int m_GridHeight = 0;
    int m_GridFirstElement = 0;     // edit row of the grid's first visible row, less 1
    CScrollbar* m_Scrollbar = nullptr;
    CPicture* m_Picture = nullptr;
    CItemDescription* m_Description = nullptr;
    std::vector<CCombo*> m_Combos;
    std::vector<CButton*> m_Buttons;
    // The layout of the mode shown (controls, frames, texts).
    MediaEditorLayout m_Layout;

private:
    void OnPaint(wxPaintEvent& event);
    void OnButton(wxCommandEvent& event);
    void DestroyModeControls();
    void BuildControls();
    void SizeWindow();
    CCombo* Combo(int kind) const;
    CButton* Button(int id) const;
    void StoreEdited();
    void OpenShopPage(int button);
    void ShowElementMovie(int movie);
    void RefreshMoviePage();
    void SetHighlight(int id);

    CEditorContentRegistration m_Registration{m_Content};
    MediaEditorHighlight m_HighlightState;
    c4_View m_GridRows;
    int m_Highlighted = 0;
    std::set<int> m_HeldKeys;
    bool m_RebuildPending = false;

    wxDECLARE_EVENT_TABLE();
};

// Opens a web address in the browser (the shops' pages, F1's help page);
// tests replace it.
extern std::function<bool(const wxString& address)> MediaEditorOpenAddress;

// The desktop's work area the editor is centred in (the screen less the
// desktop's panels, which may stand above or left of it); tests replace it.
extern std::function<wxRect()> MediaEditorWorkArea;

// The shops' product pages: the bases and the affiliate value are settings
// (docs/settings.md); the product id goes in only when it is plain letters and
// digits. Empty when the id is refused.
wxString ShopProductAddress(int button, const wxString& productId);
