// CPanelSettings, the price-display settings (FrameKind 4): which media types
// of videos in stores are hidden, where the best price shows, and for how
// many days a price change is signalled. Every change is stored at once and
// shown at once in the open windows; the window itself only closes.
#pragma once

#include "ui/combo.h"
#include "ui/panel.h"

#include <wx/font.h>
#include <wx/string.h>

#include <vector>

class CButton;
class CCombo;
class CCheckBox;
class wxCommandEvent;
class wxPaintEvent;
class wxDC;

// The media type a box of the settings window stands for (its window id 0
// to 6; any other id is "VHS NTSC").
wxString SettingsMediaTypeName(int boxId);
// The row of a media type's name in MediaTypeTable, -1 when it has none.
int MediaTypeRow(const wxString& name);
// The hidden-types text with a media type's row added (ticked) or its first
// occurrence removed; a row of -1 changes nothing.
wxString WithMediaType(const wxString& hidden, int row, bool hide);
// "1 day", "10 days".
wxString PriceDaysText(int days);

// The font of the window's texts, bold for the group headings.
wxFont SettingsPanelFont(bool bold);
// The labels of the boxes and the price search's line, where they are drawn.
struct SettingsLabel {
    wxString m_Text;
    int m_X, m_Y;
};
std::vector<SettingsLabel> SettingsLabels();
// The window's width.
constexpr int SettingsPanelWidth = 312;

class CPanelSettings : public CPanel, public CComboOwner {
public:
    explicit CPanelSettings(CFrame* frame);

    void OnChar(int keyCode) override;
    void ComboChanged(CCombo& combo) override;
    // A box changed: stores its setting and applies it.
    void BoxChanged(int id, bool ticked);
    void Draw(wxDC& dc);

    // By window id: 0 to 6 the media types, 10 to 13 the best-price places.
    CCheckBox* m_Boxes[14] = {};
    CCombo* m_DaysCombo = nullptr;
    CButton* m_CloseButton = nullptr;

private:
    void OnPaint(wxPaintEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
