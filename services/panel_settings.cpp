// CPanelSettings, the price-display settings.
#include "services/panel_settings.h"

#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "services/price_displays.h"
#include "ui/bitmaps.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/frame.h"
#include "ui/globals.h"
#include "ui/message_panel.h"

#include <wx/dcclient.h>
#include <wx/font.h>

namespace {

constexpr int kWidth = SettingsPanelWidth;
constexpr int kHeight = 340;
const wxColour HeadingColour(19, 117, 215);

// The id serves three ends: window id, index into m_Boxes and, below 10, the key to a media type's
// name. A new id must therefore stay under that array's 14 entries.
struct BoxPlace {
    int id;
    const char* label;
    int x, y;
};
// The media types, then the best-price places; each label lies 20 pixels
// right of its box.
const BoxPlace kBoxes[] = {
    {1, "DVD R0", 21, 25},     {0, "BLU-RAY", 165, 25},        {2, "DVD R1", 21, 50},
    {4, "HD-DVD", 165, 50},    {3, "DVD R2", 21, 75},          {5, "UMD", 165, 75},
    {6, "VHS NTSC", 21, 100},  {10, "in movie panel", 21, 145}, {11, "in filmography", 165, 145},
    {12, "in movie search results", 21, 170}, {13, "in pack elements", 165, 170},
};

// The top is the y of the frame's upper edge, on which the heading is centred; the lower edge lies
// at top + height, so 131 and 60 give 191.
struct Group {
    const char* heading;
    int top, height;
};
const char* const kPriceSearchLine = "signal when price has changed during the last";

const Group kGroups[] = {{"Hide Existing Videos", 10, 110}, {"Display Best Price", 131, 60}, {"Price Search", 202, 60}};

} // namespace

// The program's own face: the places of the labels were made for its
// widths, and the system's default face (DejaVu Sans here) is so much wider
// that "in movie search results" runs into the next box and the price
// search's line past the frame.
wxFont SettingsPanelFont(bool bold) { return ProgramFont(8, bold); }

// Built afresh on each call, and Draw calls it on each paint. A box at x 21 gets its label at x
// 41, on the same y.
std::vector<SettingsLabel> SettingsLabels()
{
    std::vector<SettingsLabel> labels;
    for (const BoxPlace& place : kBoxes)
        labels.push_back({place.label, place.x + 20, place.y});
    labels.push_back({kPriceSearchLine, 54, 215});
    return labels;
}

namespace {

wxFont PanelFont(bool bold) { return SettingsPanelFont(bold); }

// The message comes by reference because callers fill it in the same argument list, through the
// write call: a copy could be made before the write had set it. A failure without a text shows
// nothing.
void Store(bool ok, const wxString& message)
{
    if (!ok && !message.empty())
        ShowMessageLines("Message", message);
}

} // namespace

wxString SettingsMediaTypeName(int boxId)
{
    // These spellings are what MediaTypeRow looks up in MediaTypeTable, so they must match its
    // text exactly, case included.
    static const char* const names[] = {"BLU-RAY", "DVD R0", "DVD R1", "DVD R2", "HD-DVD", "UMD"};
    return boxId >= 0 && boxId < 6 ? wxString(names[boxId]) : wxString("VHS NTSC");
}

int MediaTypeRow(const wxString& name)
{
    const std::string wanted(name.mb_str(wxConvISO8859_1));
    for (int i = 0; i < MediaTypeTable.GetSize(); ++i)
        if (wanted == static_cast<const char*>(col::Text(MediaTypeTable[i])))
            return i;
    return -1;
}

// The text holds one character per hidden type, and the character's code is the row itself, not
// its digit: hiding row 3 appends the character with code 3.
wxString WithMediaType(const wxString& hidden, int row, bool hide)
{
    // A row of -1 cast to unsigned would become a huge number that is no character code.
    if (row < 0)
        return hidden;
    const wxUniChar c(static_cast<unsigned>(row));
    wxString out = hidden;
    if (hide) {
        out += c;
    } else {
        const size_t at = out.find(c);
        if (at != wxString::npos)
            out.erase(at, 1);
    }
    return out;
}

// The plural starts at 2: 0 gives "0 day", 1 gives "1 day", 2 gives "2 days".
wxString PriceDaysText(int days) { return wxString::Format("%d day", days) + (days > 1 ? "s" : ""); }

// The Close button and the "in movie panel" box both bear id 10; the event types keep them apart.
wxBEGIN_EVENT_TABLE(CPanelSettings, CPanel)
    EVT_PAINT(CPanelSettings::OnPaint)
    EVT_CHECKBOX(wxID_ANY, CPanelSettings::OnCheckBox)
    EVT_BUTTON(10, CPanelSettings::OnClose)
wxEND_EVENT_TABLE()

CPanelSettings::CPanelSettings(CFrame* frame) : CPanel(frame, 0, 0, 0, 0)
{
    m_Width = kWidth;
    m_Height = kHeight;
    SetFont(PanelFont(true));
    FitFrameCentred();

    for (const BoxPlace& place : kBoxes) {
        auto* box = new CCheckBox(this, place.id, wxPoint(place.x, place.y));
        m_Boxes[place.id] = box;
        bool ticked = false;
        if (place.id < 10) {
            const int row = MediaTypeRow(SettingsMediaTypeName(place.id));
            // Ticked means hidden, read with the encoding WithMediaType writes. A type without a
            // row stays unticked.
            ticked = row >= 0 && PriceMediaFilter.find(wxUniChar(static_cast<unsigned>(row))) != wxString::npos;
        } else if (place.id == 10) {
            ticked = ShowPriceOnMoviePage;
        } else if (place.id == 11) {
            ticked = ShowPriceInFilmography;
        } else if (place.id == 12) {
            ticked = ShowPriceInResults;
        } else {
            ticked = ShowPriceInPacks;
        }
        box->SetValue(ticked);
    }
    m_DaysCombo = new CCombo(this, ComboPriceDays, PriceDaysText(PriceChangeDays), 124, 232, 64);
    m_CloseButton = new CButton(this, 10, "Close", true);
    m_CloseButton->Move((kWidth - m_CloseButton->m_Width) / 2, 300);
}

void CPanelSettings::OnCheckBox(wxCommandEvent& event) { BoxChanged(event.GetId(), event.IsChecked()); }

// The variable changes before the write, so a setting that could not be stored still holds for
// this run, and the displays are refreshed either way. The box itself is not touched here.
void CPanelSettings::BoxChanged(int id, bool ticked)
{
    wxString message;
    if (id < 10) {
        // The write call below is passed no filter text, so the new one must be in place first.
        PriceMediaFilter = WithMediaType(PriceMediaFilter, MediaTypeRow(SettingsMediaTypeName(id)), ticked);
        Store(WriteMediaFilterSetting(&message), message);
    } else if (id == 10) {
        ShowPriceOnMoviePage = ticked;
        Store(WriteBoolSetting("panel", ticked, &message), message);
    } else if (id == 11) {
        ShowPriceInFilmography = ticked;
        Store(WriteBoolSetting("filmo", ticked, &message), message);
    } else if (id == 12) {
        ShowPriceInResults = ticked;
        Store(WriteBoolSetting("results", ticked, &message), message);
    } else {
        ShowPriceInPacks = ticked;
        Store(WriteBoolSetting("packs", ticked, &message), message);
    }
    RefreshPriceDisplays();
}

void CPanelSettings::ComboChanged(CCombo&)
{
    // The combo stored "change" itself; the grids mark the changes anew.
    RefreshPriceDisplays();
}

// Enter and Escape do the same: changes are already applied, so there is nothing to confirm or
// cancel.
void CPanelSettings::OnChar(int keyCode)
{
    if (keyCode == 13 || keyCode == 27)
        m_Frame->Close(false);
}

void CPanelSettings::OnClose(wxCommandEvent&) { m_Frame->Close(false); }

void CPanelSettings::Draw(wxDC& dc)
{
    TileBackground(dc, BackgroundTile, m_Width, m_Height);
    dc.SetFont(PanelFont(true));
    dc.SetTextForeground(HeadingColour);
    dc.SetPen(wxPen(HeadingColour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // With a width of 312 the right edge falls on x 301, which leaves 10 pixels free on either
    // side.
    const int left = 10, right = kWidth - 11, middle = kWidth / 2;
    for (const Group& g : kGroups) {
        const wxSize text = dc.GetTextExtent(g.heading);
        const int textLeft = middle - text.GetWidth() / 2;
        const int bottom = g.top + g.height;
        // The ink's middle on the edge where Tahoma's stood (see TextTopShift).
        dc.DrawText(g.heading, textLeft, g.top - text.GetHeight() / 2 + TextTopShift(dc));
        // The upper edge is drawn in two pieces that stop 4 pixels short of the heading. A heading
        // 100 pixels wide starts at x 106, so the pieces end at 102 and resume at 210.
        dc.DrawLine(left, g.top, textLeft - 4, g.top);
        dc.DrawLine(textLeft + text.GetWidth() + 4, g.top, right + 1, g.top);
        dc.DrawLine(left, g.top, left, bottom);
        dc.DrawLine(right, g.top, right, bottom);
        // DrawLine leaves out its end point, hence right + 1; this line also fills the corners
        // where the two sides stop.
        dc.DrawLine(left, bottom, right + 1, bottom);
    }
    dc.SetFont(PanelFont(false));
    dc.SetTextForeground(*wxBLACK);
    // The shift is measured with the font now set, so it must follow the change to the plain face.
    const int shift = TextTopShift(dc);
    for (const SettingsLabel& label : SettingsLabels())
        dc.DrawText(label.m_Text, label.m_X, label.m_Y + shift);
}

void CPanelSettings::OnPaint(wxPaintEvent&)
{
    // A paint handler has to create a wxPaintDC, even when it draws nothing, or the window may go
    // on asking to be painted.
    wxPaintDC dc(this);
    Draw(dc);
}
