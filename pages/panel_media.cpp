// CPanelMedia, the video editor.
#include "pages/panel_media.h"

#include "app/collection.h"
#include "app/format.h"
#include "app/picture_requests.h"
#include "app/prices.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/textkeys.h"
#include "pages/item_description.h"
#include "pages/media_editor_layout.h"
#include "pages/media_editor_paint.h"
#include "pages/media_frames.h"
#include "pages/page_globals.h"
#include "pages/panel_item.h"
#include "pages/video_files.h"
#include "search/grid.h"
#include "ui/bitmaps.h"
#include "ui/button.h"
#include "ui/combo_popdown.h"
#include "ui/frame.h"
#include "ui/globals.h"
#include "ui/message_panel.h"
#include "ui/picture.h"
#include "ui/scrollbar.h"
#include "ui/scrolled_window.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/utils.h>

#include <algorithm>

// Drives one editor window whose content stays in m_Content while the controls showing it are
// thrown away and rebuilt. ShowMode is the hub: it destroys the combos and buttons, has
// BuildControls lay out the mode and SizeWindow fit the frame. Clicks, keys and grid selections
// change the content or pick a mode, then return to ShowMode. Since a rebuild destroys the combos,
// typed values must first be copied into m_Content with GatherFields. Storing and removing are
// done by free functions on m_Content, after which the movie page is shown again.
wxBEGIN_EVENT_TABLE(CPanelMedia, CPanel)
    EVT_PAINT(CPanelMedia::OnPaint)
    EVT_BUTTON(wxID_ANY, CPanelMedia::OnButton)
wxEND_EVENT_TABLE()

namespace {

// SizeWindow gives the panel this width in every mode; the height alone follows the content.
constexpr int kPanelWidth = 604;

// The navigation keys and the grid's scroll request codes they start.
int ScrollCodeOfKey(int keyCode)
{
    switch (keyCode) {
    case WXK_END: return -8;
    case WXK_HOME: return -7;
    case WXK_UP: return -3;
    case WXK_DOWN: return -4;
    case WXK_PAGEUP: return -5;
    case WXK_PAGEDOWN: return -6;
    default: return 0;
    }
}

// Accepts 1 to 64 ASCII letters and digits. The code points are compared directly, so an accented
// letter is refused whatever the locale: "AB12" passes, "AB-12" and an empty id do not.
bool IsPlainProductId(const wxString& id)
{
    if (id.empty() || id.length() > 64)
        return false;
    for (wxUniChar c : id) {
        const int v = static_cast<int>(c.GetValue());
        if (!((v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z')))
            return false;
    }
    return true;
}

} // namespace

wxString ShopProductAddress(int button, const wxString& productId)
{
    // The downloaded price database names the product: only an id of plain
    // letters and digits becomes part of an address.
    if (!IsPlainProductId(productId))
        return wxString();
    // Button 12 leads to the first shop; any other number falls through to the second.
    if (button == 12) {
        wxString base = ReadOptionalTextSetting("shop1", "https://www.cduniverse.com/");
        // This path is appended without a leading slash, so the base must end with one.
        if (!base.EndsWith("/"))
            base += "/";
        return base + "productinfo.asp?style=movie&frm=lk_rkepr&pid=" + productId;
    }
    wxString base = ReadOptionalTextSetting("shop2", "https://www.amazon.com");
    // The path added below starts with its own slash, so every trailing slash of the setting goes,
    // however many there are.
    while (base.EndsWith("/"))
        base.RemoveLast();
    wxString address = base + "/gp/product/" + productId;
    // The affiliate value is a setting too; letters, digits and '-' only.
    const wxString tag = ReadOptionalTextSetting("affiliate", wxString());
    // The hyphens are dropped for the check alone and the address gets the setting unchanged:
    // "my-tag-1" is tested as "mytag1" and added as "my-tag-1". An empty value, or one of hyphens
    // only, fails the test and adds no tag.
    wxString plain = tag;
    plain.Replace("-", "");
    if (IsPlainProductId(plain))
        address += "?tag=" + tag;
    return address;
}

// OpenShopPage and the F1 key both go through this variable and ignore its result, so a browser
// that fails to start is not reported.
std::function<bool(const wxString& address)> MediaEditorOpenAddress = [](const wxString& address) {
    return wxLaunchDefaultBrowser(address, wxBROWSER_NEW_WINDOW);
};

// SizeWindow calls this anew at each rebuild, so a changed work area counts from the next ShowMode
// on.
std::function<wxRect()> MediaEditorWorkArea = [] { return wxGetClientDisplayRect(); };

namespace {

// The label widths, measured once per process in the panel's font.
const MediaEditorMeasures& Measures(wxWindow& panel)
{
    static MediaEditorMeasures measures;
    static bool measured = false;
    if (!measured) {
        measured = true;
        const wxFont normal = ProgramFont(8);
        const wxFont bold = ProgramFont(8, true);
        int lineHeight = 0;
        panel.GetTextExtent("Ay", nullptr, &lineHeight, nullptr, nullptr, &bold);
        measures = MeasureMediaEditor(
            [&panel, normal](const wxString& text) {
                int w = 0;
                panel.GetTextExtent(text, &w, nullptr, nullptr, nullptr, &normal);
                return w;
            },
            [&panel, bold](const wxString& text) {
                int w = 0;
                panel.GetTextExtent(text, &w, nullptr, nullptr, nullptr, &bold);
                return w;
            },
            lineHeight);
    }
    return measures;
}

// The edit modes' combos show a value when their text is not their caption.
wxString ComboValue(const CCombo* combo)
{
    if (!combo || combo->m_Text == combo->m_DefaultText)
        return wxString();
    return combo->m_Text;
}

// A row outside the list, such as a negative one for no offer, gives the price 0 instead of
// reading the view.
int PriceOf(const c4_View& offers, int row)
{
    return InRange(row, offers.GetSize()) ? static_cast<int>(col::PriceCents(offers[row])) : 0;
}

wxString ProductIdOf(const c4_View& offers, int row)
{
    return InRange(row, offers.GetSize()) ? latin1::ToWx(static_cast<const char*>(col::PriceKey(offers[row])))
                                          : wxString();
}

// The wheel: a scrolled window under the pointer (the elements grid, the
// description) takes it first; over the rest of an editor too tall for the
// screen it moves the editor under its bar.
bool WheelOverEditor(wxWindow* underPointer, int notches)
{
    if (ScrollWheelAt(underPointer, notches))
        return true;
    // The pointer may be over a button or combo inside the editor, so the walk climbs the parents
    // until it meets an editor or a frame.
    for (wxWindow* w = underPointer; w; w = w->GetParent()) {
        if (auto* editor = dynamic_cast<CPanelMedia*>(w)) {
            // An editor that fits the screen has its bar hidden and nothing to scroll, so the
            // wheel is left to others.
            if (!editor->m_Scrollbar || !editor->m_Scrollbar->IsShown())
                return false;
            editor->m_Scrollbar->EditorWheel(notches);
            return true;
        }
        if (auto* frame = dynamic_cast<CFrame*>(w)) {
            // The bar itself, and the frame around the editor.
            auto* editor = frame->m_Kind == FrameMediaEditor ? dynamic_cast<CPanelMedia*>(frame->m_Panel) : nullptr;
            if (editor && editor->m_Scrollbar && editor->m_Scrollbar->IsShown()) {
                editor->m_Scrollbar->EditorWheel(notches);
                return true;
            }
            // The climb ends at the first frame, so the wheel over one frame does not move an
            // editor further up the parent chain.
            return false;
        }
    }
    return false;
}

} // namespace

// The order matters: the scrollbar and the loaded content must exist before ShowMode, which uses
// both, and the content's mode and window id are set before it registers or compares them.
CPanelMedia::CPanelMedia(wxWindow* host, CFrame* frame, int mode, int row, int pack)
    : CPanel(host, frame, wxID_ANY)
{
    m_Width = kPanelWidth;
    // The buffered paint context in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The hook is global and each editor sets it to the same function. That function finds its
    // editor from the window under the pointer, so it does not matter which editor set it last.
    WheelScrollHook = WheelOverEditor;
    // The bar is made on the frame, not on the panel: SizeWindow shifts the panel by the scroll
    // position, and the bar has to stay where it is.
    m_Scrollbar = new CScrollbar(frame, this);
    m_Scrollbar->Hide();
    SetFont(ProgramFont(8));
    Measures(*this);
    // A video file just associated gives a new video its location.
    const bool withFile = mode == AddNewVideo;
    LoadEditorContent(m_Content, mode, row, pack, CurrentMovie, withFile ? EditLocation : wxString(),
                      withFile ? EditMediaType : wxString());
    m_Content.m_Mode = mode;
    m_Content.m_WindowId = GetId();
    ShowMode(mode);
}

// The globals are cleared only when they refer to this editor, since another one may have become
// active meanwhile. A combo of this panel dies with it, so ActiveCombo must not outlast it.
CPanelMedia::~CPanelMedia()
{
    if (ActiveMediaEditor == this)
        ActiveMediaEditor = nullptr;
    if (ActiveCombo && ActiveCombo->GetParent() == this)
        ActiveCombo = nullptr;
}

// Null means that the mode shown has no such combo. GatherFields relies on this to leave alone the
// fields that are not on screen.
CCombo* CPanelMedia::Combo(int kind) const
{
    for (CCombo* combo : m_Combos)
        if (combo->m_Kind == kind)
            return combo;
    return nullptr;
}

CButton* CPanelMedia::Button(int id) const
{
    for (CButton* button : m_Buttons)
        if (button->m_Id == id)
            return button;
    return nullptr;
}

// ActiveCombo is cleared before its combo goes, because OnChar would otherwise send keys to a
// destroyed window. A combo's open list is destroyed separately, and the vectors are emptied so
// that Combo() cannot return a dead pointer.
void CPanelMedia::DestroyModeControls()
{
    for (CCombo* combo : m_Combos) {
        if (ActiveCombo == combo)
            ActiveCombo = nullptr;
        if (combo->m_PopDown)
            combo->m_PopDown->Destroy();
        combo->Destroy();
    }
    m_Combos.clear();
    for (CButton* button : m_Buttons)
        button->Destroy();
    m_Buttons.clear();
}

// Callers that want to keep typed values must run GatherFields first, because the combos holding
// them are destroyed here. The scroll position is settled before the new mode overwrites the old
// one, as it depends on comparing the two.
void CPanelMedia::ShowMode(int mode)
{
    // A rebuild queued by ElementChosen finds this flag cleared and does nothing, so the editor is
    // not built twice.
    m_RebuildPending = false;
    // The same mode keeps the place the user scrolled to; another starts at
    // the top.
    if (m_FirstShow || mode != m_Content.m_Mode)
        m_ScrollPosition = 0;
    else if (m_Scrollbar->IsShown())
        m_ScrollPosition = m_Scrollbar->ThumbPosition();
    // Painting is held back until Thaw, so the user does not see the panel with half its controls.
    Freeze();
    EndActiveComboEdit();
    m_Content.m_Mode = mode;
    m_Content.m_ShowsPack = ModeShowsPack(mode);
    // The first show skips this part, as the constructor has only just loaded the content.
    if (!m_FirstShow) {
        if (m_Content.m_IncompletePack)
            m_Frame->SetTitle(ReplacePackTitleCount(m_Frame->GetTitle(), m_Content.m_ElementCount));
        if (mode == EditVideoInPack || mode == AddNewVideoToPack) {
            // The value stays -1 when no other window had the pack, and the test below then leaves
            // every frame open.
            int takenOver = -1;
            ReRegisterForPack(m_Content, GetId(), &takenOver);
            if (takenOver != -1 && takenOver != wxID_ANY && takenOver != GetId()) {
                // Another editor showed the pack: this one takes it over.
                if (auto* other = dynamic_cast<CPanel*>(wxWindow::FindWindowById(takenOver)))
                    if (other->m_Frame)
                        other->m_Frame->Close(false);
            }
        }
    }
    // BuildControls must come before SizeWindow, because it sets m_ContentBottom, from which the
    // window's height is worked out.
    DestroyModeControls();
    BuildControls();
    SizeWindow();
    m_FirstShow = false;
    Thaw();
    // The background need not be erased first, since OnPaint draws the panel through a buffer.
    Refresh(false);
}

// The picture and the description are prepared first because the layout asks for their sizes. Then
// one layout call decides every position, and the windows are placed from its result.
void CPanelMedia::BuildControls()
{
    const int mode = m_Content.m_Mode;
    const bool store = mode == ViewStoreVideo || mode == ViewStorePack;

    // The picture of a video or pack known in stores.
    if (store) {
        // The picture window is made once and afterwards only hidden or shown, so returning to a
        // store mode reuses it.
        if (!m_Picture)
            m_Picture = new CPicture(this, m_Content.m_EditedPackRow > 0 ? 1 : 0);
        m_Picture->m_Id = m_Content.m_EditedVideoRow;
        m_Picture->SetPicture(false, false);
        m_Picture->Show();
    } else if (m_Picture) {
        m_Picture->Hide();
    }
    // The store pack's description, in mode 1 only.
    const bool describe = mode == ViewStorePack && !m_Content.m_PackDescription.empty();
    if (describe && !m_Description) {
        m_Description = new CItemDescription(this);
        m_Description->SetBackgroundColour(wxColour(193, 215, 240));
    }
    if (!describe && m_Description) {
        m_Description->Destroy();
        m_Description = nullptr;
    }
    // The text must be in place before the layout runs, because SetText, called from the height
    // callback below, receives only a width and a height limit.
    if (m_Description)
        m_Description->m_Text = m_Content.m_PackDescription;

    MediaEditorEnvironment env;
    env.m_Measures = &Measures(*this);
    // A button's width depends on its own font size, so the caption is measured in the font its id
    // calls for. Of the second caption only its presence counts.
    env.m_ButtonWidth = [this](int id, const wxString& caption, const wxString& second) {
        const wxFont font = ProgramFont(buttonrules::FontPoints(id), true);
        int w = 0;
        GetTextExtent(caption, &w, nullptr, nullptr, nullptr, &font);
        return buttonrules::Width(id, w, !second.empty());
    };
    env.m_DescriptionHeight = [this](int width, int maxHeight) {
        return m_Description ? m_Description->SetText(width, maxHeight) : 0;
    };
    // Without a ready index and a valid bitmap the image size keeps its initial value, and the
    // layout works without the picture's natural size.
    if (store && m_Picture && PictureIndexReady && m_Picture->m_Bitmap.IsOk()) {
        env.m_ImageWidth = m_Picture->m_NaturalWidth;
        env.m_ImageHeight = m_Picture->m_NaturalHeight;
    }
    if (mode == ViewStoreVideo) {
        const int offer = ShopOfferRow(m_Content.m_EditedVideoRow, VideoPriceCount);
        env.m_Price12 = PriceOf(VideoPrices1, offer);
        env.m_Price13 = PriceOf(VideoPrices2, offer);
    } else if (mode == ViewStorePack) {
        // The offer of a store pack is looked up by m_EditedVideoRow too, but bounded by the pack
        // price count. OpenShopPage repeats this lookup and has to stay in step with it.
        const int offer = ShopOfferRow(m_Content.m_EditedVideoRow, PackPriceCount);
        env.m_Price12 = PriceOf(PackPrices1, offer);
        env.m_Price13 = PriceOf(PackPrices2, offer);
    }
    m_Layout = LayOutMediaEditor(m_Content, env);

    if (m_Picture && m_Layout.m_HasPicture) {
        const EditorRect& r = m_Layout.m_Picture;
        m_Picture->SetPictureSize(r.m_X, r.m_Y, r.m_Width, r.m_Height);
    }
    if (m_Description && m_Layout.m_HasDescription) {
        const EditorRect& r = m_Layout.m_Description;
        m_Description->SetSize(r.m_X, r.m_Y, r.m_Width, r.m_Height);
        m_Description->Show();
    }

    // The elements grid: kept across modes while a pack is shown, so that a
    // selection it serves never destroys it.
    if (m_Layout.m_HasGrid) {
        if (!m_ElementGrid) {
            m_ElementGrid = new CGrid(this, true, false, false, true);
            m_ElementGrid->m_CellPen = wxPen(wxColour(179, 200, 236), 1, wxPENSTYLE_SOLID);
        }
        CGrid* grid = m_ElementGrid;
        grid->m_ShowPriceSignal = ShowPriceInPacks;
        // In these two modes ElementChosen refuses selections as well, so the grid is told not to
        // lead the editor.
        grid->m_NoEditorFollow = mode == EditVideoInPack || mode == AddNewVideoToPack;
        m_GridRows = c4_View();
        const int count = m_Layout.m_GridShown ? m_Content.m_ElementCount : 0;
        // Edit rows count from 1 and grid rows from 0: with three elements, edit rows 1 to 3
        // become grid rows 0 to 2. The second bound stops the loop if the count exceeds the rows
        // present.
        for (int r = 1; r <= count && r < static_cast<int>(m_Content.m_EditView.size()); ++r) {
            c4_Row row;
            col::RowId(row) = m_Content.m_EditView[r].m_LinkedRow;
            m_GridRows.Add(row);
        }
        grid->BindRows(m_GridRows, m_GridRows.GetSize());
        const EditorRect& g = m_Layout.m_Grid;
        grid->m_MaxHeight = g.m_Height;
        // The grid's own layout sizes the window from its client width, so
        // the width must be the layout's before it runs.
        grid->m_ClientWidth = g.m_Width;
        grid->SetSize(g.m_X, g.m_Y, g.m_Width, g.m_Height);
        const int selected = m_Layout.m_GridSelectedRow;
        const int visible = std::max(1, m_Layout.m_GridVisibleRows);
        // The selected row goes to the top unless that would leave blank space at the end. With 10
        // rows, 4 visible and row 8 selected, the first row is min(8, 6) = 6; with fewer rows than
        // fit, the negative limit becomes 0.
        grid->m_FirstRow = selected >= 0 ? std::max(0, std::min(selected, m_GridRows.GetSize() - visible)) : 0;
        grid->m_PixelOffset = 0;
        grid->m_DrawnFirstRow = -999;
        grid->m_Selection = selected;
        // The selection is a grid row, so one is added to reach its edit row; -1 stands for no
        // selection.
        grid->m_SelectedItem = selected >= 0 ? m_Content.m_EditView[selected + 1].m_LinkedRow : -1;
        grid->UpdateLayout(true);
        // The bar counts in pixels, not rows: first row 6 at a row height of 20 puts the thumb at
        // 120.
        if (grid->m_Scrollbar && grid->m_Scrollbar->IsShown())
            grid->m_Scrollbar->SetThumbPosition(grid->m_FirstRow * std::max(1, grid->m_RowHeight));
        grid->Show(m_Layout.m_GridShown);
        m_GridHeight = g.m_Height;
    } else if (m_ElementGrid) {
        // A null m_ElementGrid is what OnChar and OnButton test for, so the pointer is cleared
        // together with the window.
        m_ElementGrid->Destroy();
        m_ElementGrid = nullptr;
        m_GridHeight = 0;
    }
    m_PackBandBottom = m_Layout.m_PackBandBottom;
    m_ContentBottom = m_Layout.m_ContentBottom;

    // Combos and buttons, in the layout's order.
    for (const EditorControl& c : m_Layout.m_Controls) {
        switch (c.m_Kind) {
        case EditorControlKind::Combo: {
            // The layout's id becomes the combo's kind, the number by which GatherFields finds it
            // again.
            auto* combo = new CCombo(this, c.m_Id, c.m_Value, c.m_X, c.m_Y, c.m_Width);
            m_Combos.push_back(combo);
            break;
        }
        case EditorControlKind::PictureButton: {
            auto* button = new CButton(this, c.m_Id, c.m_X, c.m_Y);
            if (!c.m_ToolTip.empty())
                button->SetToolTip(c.m_ToolTip);
            button->Enable(c.m_Enabled);
            m_Buttons.push_back(button);
            break;
        }
        case EditorControlKind::TextButton: {
            // The button lit here must be the one the highlight state starts on, so both come from
            // the same layout.
            const bool lit = c.m_Id == m_Layout.m_FirstHighlight;
            auto* button = new CButton(this, c.m_Id, c.m_Caption, lit, c.m_SecondCaption);
            button->Move(c.m_X, c.m_Y);
            button->Show(c.m_Shown);
            m_Buttons.push_back(button);
            break;
        }
        }
    }
    // Tab and Enter work from this state, so it is reset for each new set of buttons.
    m_HighlightState.Reset(m_Layout);
    m_Highlighted = m_HighlightState.Highlighted();
}

void CPanelMedia::SizeWindow()
{
    const MediaEditorWindowSize size = SizeMediaEditorWindow(m_ContentBottom, m_ScrollPosition, UsableScreenHeight);
    // The sizing returns the position to use, which may differ from the one asked for when the
    // content's height has changed.
    m_ScrollPosition = size.m_ScrollPosition;
    m_Height = size.m_PanelHeight;
    wxWindow* host = GetParent();
    host->SetSize(0, 0, size.m_ContainerWidth, size.m_ContainerHeight);
    if (size.m_ScrollBar) {
        const EditorRect& r = size.m_ScrollBarRect;
        m_Scrollbar->SetSize(r.m_X, r.m_Y, r.m_Width, r.m_Height);
        m_Scrollbar->m_LineHeight = 1;
        m_Scrollbar->SetBarHeight(r.m_Height);
        // The range is the panel's full height and the page is the part that shows, both in
        // pixels.
        m_Scrollbar->SetScrollbar(m_ScrollPosition, size.m_VisibleHeight, m_Height);
        m_Scrollbar->Show();
    } else {
        m_Scrollbar->Hide();
    }
    // Scrolling moves the whole panel up inside its host: position 50 puts its top at -50.
    SetSize(0, -m_ScrollPosition, kPanelWidth, m_Height);
    // The client size is set first, so that the outer size read next includes the borders and
    // title bar and the frame is centred as a whole.
    m_Frame->SetClientSize(size.m_ClientWidth, size.m_ClientHeight);
    const wxSize outer = m_Frame->GetSize();
    const wxRect area = MediaEditorWorkArea();
    int x = 0, y = 0;
    CentreMediaEditorFrame(outer.GetWidth(), outer.GetHeight(), area.GetX(), area.GetY(), area.GetWidth(),
                           area.GetHeight(), &x, &y);
    m_Frame->Move(x, y);
}

// ---- Fields ------------------------------------------------------------------

void CPanelMedia::GatherFields()
{
    if (!ModeIsEditing(m_Content.m_Mode) || m_Combos.empty())
        return;
    CEditorContent& c = m_Content;
    const int mode = c.m_Mode;
    if (mode == EditOwnedPack || mode == AddStorePack) {
        if (CCombo* name = Combo(801))
            c.m_PackName = ComboValue(name).Strip(wxString::both);
    } else if (c.m_IsSeries) {
        c.m_SeasonsText = GatheredSeasons(ComboValue(Combo(216)), ComboValue(Combo(217)));
    } else if (CCombo* pack = Combo(211)) {
        const wxString name = ComboValue(pack);
        // An empty chooser means no pack, which is stored as an empty name and row 0.
        if (name.empty()) {
            c.m_PackName.clear();
            c.m_EditedPackRow = 0;
        } else {
            c.m_PackName = name;
            c.m_EditedPackRow = PackRowNamed(name);
        }
    }
    if (CCombo* discs = Combo(803)) {
        long n = 0;
        // Text that is not a whole number, including an empty field, gives 0 discs.
        c.m_DiscCount = ComboValue(discs).ToLong(&n) ? static_cast<int>(n) : 0;
    }
    // The text is taken as it stands, so a caption still showing is copied too, unlike in the
    // other fields.
    if (CCombo* type = Combo(212))
        c.m_MediaTypeText = type->m_Text;
    if (CCombo* studio = Combo(215))
        c.m_StudioText = ComboValue(studio);
    if (CCombo* location = Combo(802))
        c.m_LocationText = ComboValue(location);
    if (Combo(151) || Combo(806))
        c.m_ReleaseDate = GatheredReleaseDate(ComboValue(Combo(151)), ComboValue(Combo(806)));
    CEditorRow& row = c.Current();
    if (Combo(213))
        row.m_EditionValue = ComboValue(Combo(213));
    if (Combo(214))
        row.m_ImageType = ComboValue(Combo(214));
    // Collects the values of combos with consecutive ids and stops at the first missing one: 301,
    // 302 and 303 give three values. Blank lines are passed on as empty strings, and a gap in the
    // numbering would cut the list short.
    auto lines = [this](int first) {
        std::vector<wxString> values;
        for (int i = 0; CCombo* combo = Combo(first + i); ++i)
            values.push_back(ComboValue(combo));
        return values;
    };
    const std::vector<wxString> languages = lines(301);
    // When the edition combo is present the lists are written even without language lines, so an
    // emptied list replaces the old one. Languages and sounds are written together, as their lines
    // belong in pairs.
    if (!languages.empty() || Combo(213)) {
        row.m_LanguageValues = GatheredList(languages);
        row.m_SoundValues = GatheredList(lines(401));
    }
    const std::vector<wxString> subtitles = lines(501);
    if (!subtitles.empty())
        row.m_SubtitleValues = GatheredList(subtitles);
    const std::vector<wxString> details = lines(601);
    if (!details.empty())
        row.m_DetailValues = GatheredList(details);
    if (Combo(804) || Combo(805))
        row.m_RunningTime = GatheredRunningTime(ComboValue(Combo(804)), ComboValue(Combo(805)));
    // These details belong to the pack, so they go into the content and not into the current
    // element's row.
    if (c.m_ShowsPack) {
        const std::vector<wxString> packDetails = lines(701);
        if (!packDetails.empty())
            c.m_PackDetailsText = GatheredList(packDetails);
    }
}

// Reads the combos directly instead of the content, so StoreEdited can refuse before anything is
// gathered. Without language lines there is nothing to refuse.
bool CPanelMedia::CheckLanguages()
{
    std::vector<wxString> languages;
    for (int i = 0; CCombo* combo = Combo(301 + i); ++i)
        languages.push_back(ComboValue(combo));
    if (languages.empty() || !LanguagesMixSilentAndTalkie(GatheredList(languages)))
        return false;
    ShowMessageLines(MixedLanguagesTitle, MixedLanguagesLine1, MixedLanguagesLine2);
    return true;
}

void CPanelMedia::ComboChanged(CCombo& combo)
{
    const int mode = m_Content.m_Mode;
    if (combo.m_Kind == 211 && ModeIsEditing(mode)) {
        // The pack chooser: a pack, or "- part of no pack -".
        const bool picked = !ComboValue(&combo).empty();
        // The rebuild destroys the combos, the chooser included, so its value and the other fields
        // are saved first.
        GatherFields();
        ShowMode(ModeAfterPackChoice(mode, picked));
    }
}

bool CPanelMedia::MovieIsInPack(int packRow) const
{
    // Row 0 means no pack and cannot hold a movie.
    if (packRow <= 0 || packRow >= OwnedPackTable.GetSize())
        return false;
    // Pack elements refer to movie records, so the editor's movie is first turned into its record
    // number; 0 means that it has none.
    const int record = InRange(m_Content.m_EditorMovie, MovieRecordIndex.GetSize())
                           ? static_cast<int>(col::RowId(MovieRecordIndex[m_Content.m_EditorMovie]))
                           : 0;
    if (record <= 0)
        return false;
    const int size = OwnedPackElementTable.GetSize();
    int e = col::Ref(OwnedPackTable[packRow]);
    // Follows the pack's linked elements until index 0 ends the chain. A pack starting at element
    // 5, where 5 leads to 9 and 9 to 0, has two elements checked. The step count ends the walk
    // even if damaged links form a circle.
    for (int steps = 0; InRange(e, size) && e > 0 && steps < size; ++steps) {
        if (col::Ref(OwnedPackElementTable[e]) == record)
            return true;
        e = col::Next(OwnedPackElementTable[e]);
    }
    return false;
}

// ---- Buttons -----------------------------------------------------------------

void CPanelMedia::PressButton(int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(this);
    OnButton(event);
}

void CPanelMedia::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    const int mode = m_Content.m_Mode;
    // These buttons lead to a rebuild, so the typed values are saved first. Cancel must not save
    // them, and button 10 gathers in StoreEdited, after the language check.
    if (id < 300 && (id < 10 || id > 13))
        GatherFields();
    switch (id) {
    case 10:
        if (!ModeIsEditing(mode))
            ShowMode(ModeAfterEditButton(mode));
        else
            StoreEdited();
        return;
    case 11: {
        // A negative result means that there is no mode to go back to, and the editor closes.
        const int next = ModeAfterCancelButton(mode);
        if (next >= 0)
            ShowMode(next);
        else
            m_Frame->Close(false); // this editor is gone after it
        return;
    }
    case 12:
    case 13:
        if (mode == ViewStoreVideo || mode == ViewStorePack) {
            OpenShopPage(id);
        } else if (mode == ViewOwnedPack) {
            ShowMessage("No regrets ?", 4);
        } else {
            // The removal is prepared in the content before the question appears, because the
            // message panel later runs the removal on what the content holds.
            PrepareVideoRemoval(m_Content);
            ShowMessage("No regrets ?", 3);
        }
        return;
    default: break;
    }
    if (id >= 100 && id <= 103) {
        // The last digit selects the list: 102 adds a line to list 2, and 202 below drops one from
        // it.
        AddListLine(m_Content, static_cast<MediaListKind>(id - 100));
        ShowMode(mode);
    } else if (id >= 200 && id <= 203) {
        DropListLine(m_Content, static_cast<MediaListKind>(id - 200));
        ShowMode(mode);
    } else if (id < 300) {
        ShowMode(mode);
    } else {
        const int first = m_ElementGrid ? m_ElementGrid->m_FirstRow : 0;
        // Ids from 300 on belong to the visible grid rows, and the result is an edit row counted
        // from 1. With first row 4, button 301 gives 4 + 301 - 299 = 6, which is grid row 5.
        PrepareElementRemoval(m_Content, first + id - 299);
        ShowMessage("Remove element from pack", mode == AddStorePack ? 6 : 5);
    }
}

// A refusal leaves the mode and its combos as they are, so the user can correct the entry and try
// again.
void CPanelMedia::StoreEdited()
{
    if (CheckLanguages())
        return;
    GatherFields();
    EndActiveComboEdit();
    const CStoreOutcome outcome = StoreEditorContent(m_Content, true);
    if (!outcome.m_Stored) {
        // A refusal without a title shows nothing here.
        if (!outcome.m_RefusalTitle.empty()) {
            if (outcome.m_RefusalTitle == EmptyMediaTypeTitle)
                ShowMessageLines(outcome.m_RefusalTitle, outcome.m_RefusalLine1, wxString());
            else
                ShowMessageLines(outcome.m_RefusalTitle, outcome.m_RefusalLine1, outcome.m_RefusalLine2);
        }
        return;
    }
    // The constructor offers this location to the next new video, so it must not outlive the
    // store.
    EditLocation.clear();
    if (!outcome.m_FrameTitle.empty())
        m_Frame->SetTitle(outcome.m_FrameTitle);
    // The editor is now the editor of what it stored.
    const int id = GetId();
    // Old entries of this window go before the new one is added, or the editor would be listed
    // twice. Rows are visited from the end because removing one moves the later ones down.
    for (c4_View& list : OpenEditorLists)
        for (int r = list.GetSize() - 1; r >= 0; --r)
            if (col::WindowId(list[r]) == id)
                list.RemoveAt(r, 1);
    // A negative new mode leaves the choice to the content: the pack view if it shows a pack,
    // otherwise the video view.
    const int newMode = outcome.m_NewMode >= 0 ? outcome.m_NewMode
                                               : (m_Content.m_ShowsPack ? ViewOwnedPack : ViewOwnedVideo);
    c4_Row entry;
    col::WindowId(entry) = id;
    col::RowId(entry) = newMode == ViewOwnedPack ? m_Content.m_EditedPackRow : m_Content.m_EditedVideoRow;
    // List 3 holds pack rows and list 2 video rows, so the row stored above must match the list
    // chosen here.
    OpenEditorLists[newMode == ViewOwnedPack ? 3 : 2].Add(entry);
    ShowMode(newMode);
    RefreshMoviePage();
}

void CPanelMedia::OpenShopPage(int button)
{
    const bool video = m_Content.m_Mode == ViewStoreVideo;
    // The offer row is bounded as when the buttons were made.
    const int offer = ShopOfferRow(m_Content.m_EditedVideoRow, video ? VideoPriceCount : PackPriceCount);
    if (offer < 0)
        return;
    // Button 12 reads the first price list and 13 the second, each with a video and a pack
    // version. BuildControls takes the two buttons' prices from the same lists.
    const c4_View& offers = button == 12 ? (video ? VideoPrices1 : PackPrices1) : (video ? VideoPrices2 : PackPrices2);
    const wxString address = ShopProductAddress(button, ProductIdOf(offers, offer));
    if (address.empty()) {
        ShowMessageLines("The shop's page could not be opened", "The price list names this product strangely.");
        return;
    }
    MediaEditorOpenAddress(address);
}

// ---- Removals ----------------------------------------------------------------

bool CPanelMedia::UpdateOwnedRecord()
{
    // The leading :: calls the free function of the same name; without it the method would be
    // looked up instead. The movie page is shown again whether or not the operation succeeded.
    const bool done = ::UpdateOwnedRecord(m_Content);
    RefreshMoviePage();
    return done;
}

bool CPanelMedia::UpdateElementRecord(int extract)
{
    // Both results are set before the operation: the movie is the one the removal was prepared
    // for, and the extracted row stays 0 unless the operation fills it in.
    m_ElementMovieRow = m_Content.m_RemovalMovie;
    m_ExtractedVideoRow = 0;
    const bool done = ::UpdateElementRecord(m_Content, extract != 0, &m_ExtractedVideoRow);
    RefreshMoviePage();
    return done;
}

void CPanelMedia::RemoveElementFromPack(int how)
{
    const CElementRemovalOutcome outcome = ::RemoveElementFromPack(m_Content, how, CurrentMovie, m_Frame->GetTitle());
    // The title is set before ShowMode, which for an incomplete pack rewrites the count in
    // whatever title the frame has.
    if (!outcome.m_FrameTitle.empty())
        m_Frame->SetTitle(outcome.m_FrameTitle);
    if (outcome.m_ShowMovie >= 0)
        ShowElementMovie(outcome.m_ShowMovie);
    ShowMode(m_Content.m_Mode);
}

bool CPanelMedia::UpdateAllElements()
{
    const bool done = ::UpdateAllElements(m_Content);
    RefreshMoviePage();
    return done;
}

void CPanelMedia::ShowElementMovie(int movie)
{
    // The item panel is asked only when the movie changes. Without a panel, or with the same
    // movie, setting the global is enough.
    if (ItemPanel && movie != CurrentMovie)
        ItemPanel->ShowMovie(movie);
    else
        CurrentMovie = movie;
    if (FilmographyGrid)
        FilmographyGrid->SelectItem(movie);
    if (MovieFilterGrid)
        MovieFilterGrid->SelectItem(movie);
}

void CPanelMedia::RefreshMoviePage()
{
    // The movie page's boxes, header and icons show the collection as it is.
    if (ItemPanel)
        ItemPanel->ShowMovie(CurrentMovie);
}

// ---- The elements grid -------------------------------------------------------

bool CPanelMedia::ElementChosen(int s)
{
    const int mode = m_Content.m_Mode;
    if (mode == EditVideoInPack || mode == AddNewVideoToPack)
        return false;
    // Grid row s is edit row s + 1, and a row outside the edit view is refused before anything
    // changes.
    const int element = s + 1;
    if (element < 1 || element >= static_cast<int>(m_Content.m_EditView.size()))
        return false;
    // The values on screen belong to the element being left, so they are saved before
    // m_CurrentElement moves on.
    if (ModeIsEditing(mode))
        GatherFields();
    m_Content.m_CurrentElement = element;
    m_Content.m_EditorMovie = m_Content.m_EditView[element].m_LinkedRow;
    // A store pack's editor shows the pack, not the element: the grid goes
    // on serving, a held key walking on through the elements.
    if (mode == ViewStorePack)
        return false;
    m_Content.m_EditedVideoRow = m_Content.m_EditView[element].m_VideoChain;
    // A second selection before the rebuild only updates the content; the one queued call then
    // shows the latest element.
    if (m_RebuildPending)
        return true;
    // Rebuilt from the event loop: the grid is still serving its request.
    m_RebuildPending = true;
    CallAfter([this] {
        // ShowMode may have run in the meantime and cleared the flag, in which case the queued
        // call has nothing left to do.
        if (m_RebuildPending)
            ShowMode(m_Content.m_Mode);
    });
    return true;
}

// ---- Keys --------------------------------------------------------------------

void CPanelMedia::SetHighlight(int id)
{
    // Only buttons 10 to 13 take part, and only those whose state changes are redrawn.
    for (CButton* button : m_Buttons) {
        if (button->m_Id < 10 || button->m_Id > 13)
            continue;
        const bool lit = button->m_Id == id;
        if (button->m_Bold != lit) {
            button->m_Bold = lit;
            button->Redraw();
        }
    }
    m_Highlighted = id;
}

void CPanelMedia::OnChar(int keyCode)
{
    // A combo being edited gets the key first, Tab and Enter included, so typing in a field does
    // not press buttons or move the highlight.
    if (ActiveCombo && ActiveCombo->GetParent() == this) {
        ActiveCombo->OnChar(static_cast<unsigned>(keyCode));
        return;
    }
    if (keyCode == WXK_TAB) {
        m_HighlightState.Tab();
        SetHighlight(m_HighlightState.Highlighted());
        return;
    }
    if (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER) {
        // A target of 0 means that no button takes Enter.
        const int target = m_HighlightState.EnterTarget();
        if (target > 0)
            PressButton(target);
        return;
    }
    const int code = ScrollCodeOfKey(keyCode);
    if (code != 0 && m_ElementGrid && m_ElementGrid->IsShown() && m_ElementGrid->m_RowCount > 0) {
        // A held key repeats, but only its first press enters the set and starts a scroll. The
        // repeats are ignored until OnKeyUp removes the key.
        if (m_HeldKeys.insert(keyCode).second)
            RequestKeyScroll(m_ElementGrid, code);
    }
}

void CPanelMedia::OnKeyUp(int keyCode)
{
    if (keyCode == WXK_F1) {
        wxString site = WebSiteAddress;
        // The page name brings its own slash, so trailing ones are removed from the site address.
        while (site.EndsWith("/"))
            site.RemoveLast();
        MediaEditorOpenAddress(site + "/help2.html");
        return;
    }
    if (keyCode == WXK_F5) {
        if (PictureIndexReady && m_Picture)
            m_Picture->SetPicture(true, false);
        return;
    }
    const int code = ScrollCodeOfKey(keyCode);
    // A release counts only if the press was recorded here. It does not ask whether the grid still
    // exists, so a scroll is ended even when the grid went away while the key was down.
    if (code != 0 && m_HeldKeys.erase(keyCode) > 0)
        ReleaseKeyScroll(code);
}

// ---- Painting ----------------------------------------------------------------

std::vector<EditorPaintPrimitive> CPanelMedia::PaintPlan() const
{
    const wxFont bold = ProgramFont(8, true);
    MediaEditorPaintInput input;
    input.m_Enabled = m_Frame ? m_Frame->m_Active : true;
    // A size of 0 tells the plan that there is no background tile.
    input.m_TileWidth = BackgroundTile.IsOk() ? BackgroundTileWidth : 0;
    input.m_TileHeight = BackgroundTile.IsOk() ? BackgroundTileHeight : 0;
    // The values are measured in the same bold font that Draw hands to the painter, so the planned
    // widths match the text drawn.
    input.m_ValueWidth = [this, bold](const wxString& text) {
        int w = 0;
        GetTextExtent(text, &w, nullptr, nullptr, nullptr, &bold);
        return w;
    };
    return MakeMediaEditorPaintPlan(m_Layout, input);
}

void CPanelMedia::Draw(wxDC& dc)
{
    PaintMediaEditorPlan(dc, PaintPlan(), BackgroundTile, SearchBackgroundTile, ProgramFont(8, true),
                         ProgramFont(8));
}

void CPanelMedia::OnPaint(wxPaintEvent&)
{
    // Drawing goes to a buffer that reaches the screen when dc is destroyed, which avoids flicker.
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}
