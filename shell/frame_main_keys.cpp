// CFrameMain's keyboard: no window of the program takes the focus, so every
// key typed while the main window is active reaches these three handlers.
// Key downs make the shortcuts, the navigation requests and the editing of
// the search text; characters make the type-ahead search and the choice of
// a suggested word; key ups end held keys. Which action a key asks for is
// plain logic (key_router_logic.h).
#include "shell/frame_main.h"

#include "shell/app.h"
#include "shell/menu_actions.h"
#include "app/collection.h"
#include "app/paths.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/file_ops.h"
#include "pages/panel_item.h"
#include "pages/panel_person.h"
#include "pages/video_files.h"
#include "platform/keyboard_groups.h"
#include "platform/platform.h"
#include "search/grid.h"
#include "search/input.h"
#include "search/input_popdown.h"
#include "search/panel_item_filtered_search.h"
#include "search/panel_item_string_search.h"
#include "search/panel_person_filtered_search.h"
#include "search/panel_person_string_search.h"
#include "search/nb_results.h"
#include "services/thread.h"
#include "ui/app_support.h"
#include "ui/combo.h"
#include "ui/context_menu.h"
#include "ui/frame.h"
#include "ui/globals.h"
#include "ui/message_panel.h"
#include "ui/panel.h"
#include "ui/picture.h"
#include "ui/picture_queue.h"
#include "ui/scrolled_window.h"
#include "search/search_globals.h"
#include "pages/page_globals.h"
#include "pages/media_frames.h"

#include <wx/msgdlg.h>
#include <wx/textdlg.h>

// The prompts of the location edit; tests put answers of their own here.
std::function<wxString(const wxString& message, const wxString& caption)> LocationPrompt;
std::function<void(const wxString& text)> LocationReport;

namespace {

// ---- Keys for the pop-up menu, the combo boxes and the pages' pictures --------
// The pop-up menu's rows, the combo boxes with their pop-down lists and the
// pages' pictures and video boxes come with their own windows. Every key
// that acts on them reaches one of these, which answer "not taken" until
// those windows are wired here; the keys then go on as the router says.
namespace PopupKeys {

// Navigation while the pop-up menu is shown: Up and Down move its highlight
// (by moving the pointer onto the row); the other keys are ignored while it
// is shown. True: the menu took the key.
bool MenuNavigation(int keyCode) { return ContextMenu && ContextMenu->IsShown() && ContextMenu->OnNavigationKey(keyCode); }

// Navigation in the pop-down list of the combo box being edited (a keyboard
// scroll request for the list). True: a combo box is being edited.
bool ComboNavigation(int keyCode) { return ActiveComboKeyDown(keyCode); }

// Tab and the track keys: the filter-box cycle of the shown filter panel.
// The movie or the person filter panel, whichever is shown.
void FilterCycle(bool backward)
{
    if (ItemFilteredSearchPanel && ItemFilteredSearchPanel->IsShown())
        CycleComboEdit(ItemFilteredSearchPanel->CycleBoxes(), backward);
    else if (PersonFilteredSearchPanel && PersonFilteredSearchPanel->IsShown())
        CycleComboEdit(PersonFilteredSearchPanel->FilterBoxes(), backward);
}

// Enter with no search box shown: the highlighted entry of the combo box
// being edited, else the selected file of the video-file menu (played only
// when its row holds a linked file). True: taken.
bool Enter()
{
    if (ActiveComboEnter())
        return true;
    return ContextMenu && ContextMenu->IsShown() && ContextMenu->OnEnterKey();
}

// Stop or play/pause while the video-file menu (MenuKind 10) is shown: the
// menu closes, and play plays the selected row's file when the row holds a
// linked file. True: the menu was shown.
bool VideoFileMenuMediaKey(bool play)
{
    return ContextMenu && ContextMenu->IsShown() &&
           ContextMenu->OnMediaKey(play ? WXK_MEDIA_PLAY_PAUSE : WXK_MEDIA_STOP);
}

// Play/pause over the list of playable movies: the shown movie's one linked
// file is played, or its video-file menu opens at the page's icon.
void PlayShownMovie() { ::PlayShownMovie(); }

// Control held: the pages' pictures show how to contribute a picture.
void SetContributeLook(bool contribute)
{
    for (CPicture* picture : {MoviePagePicture, PersonPagePicture})
        if (picture)
            picture->SetContributeLook(contribute);
}

// F5: the shown movie's and person's pictures are downloaded again.
void ReloadPagePictures() { RedownloadPagePictures(); }

// Ctrl and '+': the existing-videos menu of the shown movie (MenuKind 13).
// True when the page lists an existing video.
bool AddFromExistingVideo() { return ContextMenu && OpenAddFromExistingMenu(*ContextMenu); }

} // namespace PopupKeys

bool TypedTextEmpty(const CInput* box) { return !box || (box->m_Chosen.empty() && box->m_Typed.empty()); }

void StartTextSearch(bool movies, int letter)
{
    if (movies) {
        if (ItemStringSearchPanel)
            ItemStringSearchPanel->StartSearch(letter);
    } else if (PersonStringSearchPanel) {
        PersonStringSearchPanel->StartSearch(letter);
    }
}

wxString AskText(const wxString& message, const wxString& caption, wxWindow* parent)
{
    if (LocationPrompt)
        return LocationPrompt(message, caption);
    return wxGetTextFromUser(message, caption, wxString(), parent, wxDefaultCoord, wxDefaultCoord, true);
}

void Report(const wxString& text)
{
    if (LocationReport)
        LocationReport(text);
    else
        ShowTitledMessageBox(text, "Message", nullptr);
}

} // namespace

// ---- Key down ------------------------------------------------------------------

void CFrameMain::OnKeyDown(wxKeyEvent& event)
{
    // A shortcut typed in a keyboard group of another script is matched by
    // its key as the first Latin group reads it (GTK gives the hardware key
    // code as the event's raw flags).
    const unsigned hardwareKey = event.GetRawKeyFlags();
    const KeyDownDecision d =
        ClassifyShortcutKeyDown(event.GetKeyCode(), event.ControlDown(), event.AltDown(), event.ShiftDown(),
                                [hardwareKey] { return LatinShortcutKey(ReadingsOfHardwareKey(hardwareKey)); });
    m_LastKey = d.m_Key;
    switch (d.m_Action) {
    case KeyDownAction::MediaKeys:
        MediaKey(d.m_Play);
        return;
    case KeyDownAction::FilterCycle:
        PopupKeys::FilterCycle(d.m_Backward);
        return;
    case KeyDownAction::ControlDown:
        PopupKeys::SetContributeLook(true);
        HideContextMenu();
        return;
    case KeyDownAction::LocationEdit:
        EditLocations();
        HideContextMenu();
        return;
    case KeyDownAction::LocationList:
        ListLocations();
        return;
    case KeyDownAction::Help:
        Platform().OpenAddress(WebSiteAddress + "help2.html");
        HideContextMenu();
        return;
    case KeyDownAction::ReloadPictures:
        if (PictureIndexReady.load())
            PopupKeys::ReloadPagePictures();
        HideContextMenu();
        return;
    case KeyDownAction::AddVideo:
        AddVideoKey(event.ControlDown());
        return;
    default:
        break;
    }
    if (d.m_Tracked) {
        // An automatic repeat of a held key reaches neither the lists nor
        // the type-ahead.
        m_KeyRepeat = m_HeldKeys.Press(HeldKeyOf(d.m_Key, hardwareKey));
        if (m_KeyRepeat) {
            event.Skip();
            return;
        }
    }
    if (d.m_Action == KeyDownAction::Navigation) {
        NavigationKey(d.m_ScrollCode);
        return;
    }
    if (d.m_Action == KeyDownAction::TextEdit) {
        EditSearchText(d.m_Escape);
        return;
    }
    event.Skip(); // the character event follows
}

void CFrameMain::AddVideoKey(bool control)
{
    HidePictureZoom();
    // A menu open before the key closes first, so that the existing-videos
    // menu the key opens stays open.
    HideContextMenu();
    if (!control || !PopupKeys::AddFromExistingVideo())
        OpenItemVideo();
}

void CFrameMain::NavigationKey(int code)
{
    if (PopupKeys::MenuNavigation(m_LastKey))
        return;
    if (PopupKeys::ComboNavigation(m_LastKey)) {
        HideContextMenu();
        return;
    }
    if (CurrentList && CurrentList->m_RowCount > 0 && CurrentList->IsShownOnScreen()) {
        RequestKeyScroll(CurrentList, code);
        HideContextMenu();
    }
}

void CFrameMain::EditSearchText(bool escape)
{
    CInput* box = ActiveSearchInput;
    CInputPopdown* list = ActiveSearchPopdown;
    if (!box || !list || TypedTextEmpty(box))
        return;
    if (list->IsWaiting()) {
        // The match still waiting for the pass is given up: the key acts on
        // the text the box shows.
        list->Search().CancelPendingMatch();
    }
    list->TakeBack(escape);
}

void CFrameMain::MediaKey(bool play)
{
    if (PopupKeys::VideoFileMenuMediaKey(play))
        return;
    CPanelItemFilteredSearch* filter = ItemFilteredSearchPanel;
    if (filter && filter->IsShown() && filter->m_Sentence &&
        filter->m_Sentence->m_Sentence.Contains(" video file")) {
        if (play)
            PopupKeys::PlayShownMovie();
        return;
    }
    // The owned movies, as the movie-search menu's "Owned" lists them.
    if (filter) {
        filter->ResetFilters();
        filter->SetStatusFilter(StatusOwned, "owned", true);
        filter->Search(true);
    }
}

void CFrameMain::EditLocations()
{
    const wxString caption = "Edit the LOCATION field of all your owned videos";
    int changed = 0;
    const wxString from = AskText("Please input the substring to be replaced (case sensitive)", caption, this);
    if (!from.empty()) {
        const wxString to = AskText("Please input the new value", caption, this);
        if (!to.empty()) {
            changed = ReplaceInLocations(OwnedVideoTable, VideoRecordCount, from, to);
            if (changed > 0)
                SaveCollection();
        }
    }
    Report(LocationsModifiedText(changed));
}

bool CFrameMain::ListLocations(wxString* writtenPath)
{
    // The list goes to the Export folder (never the root of a drive) and is
    // written beside its name and renamed into place.
    const wxString path = (GetDir(FolderKind::Export) / "Locations.txt").GetString();
    wxString error;
    const ReplaceResult written =
        WriteFileAtomically(path, LocationListText(OwnedVideoTable, VideoRecordCount, OwnedPackTable, PackRecordCount),
                            &error);
    if (written == ReplaceResult::Failed) {
        ShowMessageLines("The list of locations could not be written", path, error);
        return false;
    }
    if (writtenPath)
        *writtenPath = path;
    Platform().OpenPath(path);
    return true;
}

// ---- Characters ------------------------------------------------------------------

void CFrameMain::OnChar(wxKeyEvent& event)
{
    if (m_KeyRepeat || CurrentScrollRequest != -1) {
        event.Skip();
        return;
    }
    const int k = static_cast<int>(event.GetUnicodeKey() != WXK_NONE ? event.GetUnicodeKey() : event.GetKeyCode());
    m_LastKey = k;
    if (ContextMenu && ContextMenu->IsShown() && ContextMenu->m_Kind != 10)
        HideContextMenu();
    // '+' comes as a character on layouts where it is a shifted key.
    if (k == '+') {
        AddVideoKey(event.ControlDown());
        return;
    }
    CInputPopdown* list = ActiveSearchPopdown;
    if (list && list->IsWaiting() && ActiveSearchInput) {
        // Typed while a match waits for the suggestion pass: in order, after it.
        const bool control = event.ControlDown();
        list->Defer([this, k, control] { TypedCharacter(k, control); });
        return;
    }
    TypedCharacter(k, event.ControlDown());
    event.Skip();
}

void CFrameMain::TypedCharacter(int k, bool /*control*/)
{
    CInput* box = ActiveSearchInput;
    CInputPopdown* list = ActiveSearchPopdown;
    // A letter the search has no letter for is refused with the ding, and
    // goes on as every other character that is no letter.
    if (IsRefusedLetter(k)) {
        ++SearchDingCount;
        PlayDingSound();
    }
    if (const int c = FoldSearchLetter(k)) {
        if (!box) {
            const bool movies = CurrentList == CastGrid || CurrentList == MovieFilterGrid;
            StartTextSearch(movies, c);
        } else if (TypedTextEmpty(box)) {
            StartTextSearch(ItemStringSearchPanel && ItemStringSearchPanel->IsShown(), c);
        } else if (list) {
            if (box->m_Typed == "spider" && c == 'm') {
                list->Choose(list->Selected());
                list->ShowSuggestions("m");
            } else {
                list->ShowSuggestions(box->m_Typed + wxUniChar(static_cast<unsigned>(c)));
            }
        }
        return;
    }
    // Both pages shown: no search covers one.
    const bool bothPages = ItemPanel && ItemPanel->IsShown() && PersonPanel && PersonPanel->IsShown();
    if (!PageCoveredBySearch && bothPages) {
        if (CurrentList == CastGrid && ItemFilteredSearchPanel)
            ItemFilteredSearchPanel->Activate();
        else if (LastPersonSearch != -1 && PersonFilteredSearchPanel)
            PersonFilteredSearchPanel->Activate();
        else if (PersonFilteredSearchPanel)
            PersonFilteredSearchPanel->Search(true);
        return;
    }
    if (box && list) {
        if (k == '&') {
            if (!CurrentList || !CurrentList->m_ListsMovies || box->m_WordCount == 0 || !box->m_Typed.empty())
                return;
            bool offered = false;
            WordSearch& search = list->Search();
            for (int i = 0; i < search.AvailableRows() && !offered; ++i)
                offered = box->m_WordCount == 1 ? search.EntryWordRef(i) == 46 : search.EntryText(i) == "and";
            if (offered)
                list->ShowSuggestions("and");
        } else if (k == ' ' || k == WXK_RETURN || k == WXK_NUMPAD_ENTER) {
            if (!box->m_Typed.empty() || !box->m_Completion.empty()) {
                list->Choose(list->Selected());
            } else {
                ++SearchDingCount;
                PlayDingSound();
            }
        } else if (box->m_Completion.empty() && !box->m_Typed.empty()) {
            list->Choose(list->Selected());
        }
        return;
    }
    if (k == WXK_RETURN || k == WXK_NUMPAD_ENTER)
        PopupKeys::Enter();
}

// ---- Key up ------------------------------------------------------------------------

void CFrameMain::OnKeyUp(wxKeyEvent& event)
{
    const int k = CountedKey(event.GetKeyCode());
    m_LastKey = k;
    if (k == WXK_CONTROL) {
        PopupKeys::SetContributeLook(false);
        return;
    }
    m_HeldKeys.Release(HeldKeyOf(k == WXK_DELETE ? WXK_BACK : k, event.GetRawKeyFlags()));
    m_KeyRepeat = false;
    ActiveComboKeyUp(k);
    if (CurrentScrollRequest != -1)
        if (const int code = ScrollCodeForKey(k, true))
            ReleaseKeyScroll(code);
    event.Skip();
}

void CFrameMain::KeyboardLost()
{
    // A key up may go to another window: none stays held, and no request
    // keeps repeating for a key that is no longer down.
    m_HeldKeys.Clear();
    m_KeyRepeat = false;
    for (int code = ScrollEnd; code <= ScrollLeft; ++code)
        ReleaseKeyScroll(code);
    // Nor Control: the pictures leave their contribute look.
    PopupKeys::SetContributeLook(false);
}
