// The video editor's content and drawing without its window: the display
// texts of the view modes, the combo values of the edit modes, where every
// combo, button, the picture, the description box and the elements grid
// stand for a mode, the window's height and scroll bar, the list of
// primitives a paint handler draws, and the Tab/Enter highlight of the
// button row. The window creates its controls from a layout, paints a plan
// (media_editor_paint.h) and forwards its keys to the highlight.
#pragma once

#include "app/owned_media.h"

#include <wx/string.h>

#include <functional>
#include <map>
#include <vector>

using EditorTextMeasure = std::function<int(const wxString&)>;

// ---------------------------------------------------------------------------
// Geometry constants

constexpr int kEditorPanelWidth = 604;
constexpr int kEditorHalfWidth = 302;     // M
constexpr int kEditorRowStep = 54;        // a 43-pixel frame and an 11-pixel gap
constexpr int kEditorLineStep = 27;       // lines of a list
constexpr int kEditorComboHeight = 22;
constexpr int kEditorLeftX = 21, kEditorRightX = 318, kEditorColumnWidth = 265;
constexpr int kEditorFullWidth = 562;
constexpr int kEditorMaxListLines = 30;
constexpr int kEditorScrollBarWidth = 17;
// A value wider than this is wrapped.
constexpr int kEditorWrapWidth = 569;

// ---------------------------------------------------------------------------
// Display texts

// "season 3", "seasons 2 to 4", "complete series", "various episodes", or an
// episodes text unchanged.
wxString SeasonsDisplayText(const wxString& seasons);
// "2 x DVD"; the type alone for disc count 0.
wxString MediaTypeDisplayText(int discCount, const wxString& mediaType);
// The audio tracks: "A: English + French, B: German"; a blank language reads
// "silent", a blank sound "unspecified". A sound list shorter than the
// languages counts as unspecified for the tracks it misses.
wxString SoundDisplayText(const wxString& languageValues, const wxString& soundValues);
// A multi-valued text as "a, b, c".
wxString ListDisplayText(const wxString& values);
// Consecutive items of the same "prefix:" joined: "bonus: a, bonus: b" reads
// "bonus: a + b". Texts with one ":" or none are left as they are.
wxString MergeDetailPrefixes(const wxString& text);
// A video's details as shown: made into text, then merged.
wxString DetailsDisplayText(const wxString& detailValues);
// A pack's details as shown: empty for the single-blank list; "bonus:",
// "packaging:", "disc:" and "thx" upper-cased, then made into text and merged.
wxString PackDetailsDisplayText(const wxString& packDetails);
// "1 hour", "1 hour 01 minute", "2 hours 05 minutes", "45 minutes"; "" for 0.
wxString RunningTimeDisplayText(int minutes);
// "JAN 2005", "2005"; "" when the year is 0.
wxString ReleaseDateDisplayText(int releaseDate);

// Every display text of a view mode, from the content's buffers and its
// current edit row (row 0's running time in mode 1).
struct MediaEditorTexts {
    wxString m_Seasons;      // series only
    wxString m_MediaType;
    wxString m_Edition;
    wxString m_Image;
    wxString m_Sound;
    wxString m_Subtitles;
    wxString m_Details;
    wxString m_PackDetails;
    wxString m_RunningTime;
    wxString m_ReleaseDate;
    wxString m_Studio;
    wxString m_Location;
};
MediaEditorTexts MakeMediaEditorTexts(const CEditorContent& content);

// The list without its last item ("English¤French¤" gives "English¤"); a
// list of one item or none gives an empty text.
wxString DropLastListItem(const wxString& list);

// Combo values of the edit modes (empty when the number is 0).
wxString HoursComboText(int minutes);       // "%d" of minutes / 60
wxString MinutesComboText(int minutes);     // "%02d" of minutes % 60
wxString DiscComboText(int discCount);
wxString YearComboText(int releaseDate);
wxString MonthComboText(int releaseDate);   // "JAN" .. "DEC"
wxString SeasonsComboText(const wxString& seasons);   // after "S", else empty
wxString EpisodesComboText(const wxString& seasons);  // when no "S", else empty

// Frame titles: "%d-pack   %s", and a title whose count before "-pack" is
// replaced (unchanged when it holds no "-pack").
wxString PackFrameTitle(int elementCount, const wxString& packName);
wxString ReplacePackTitleCount(const wxString& title, int elementCount);

// ---------------------------------------------------------------------------
// Measured widths

// The labels whose bold widths the layout and the drawing use.
const std::vector<wxString>& MediaEditorLabels();

// Widths measured once per process in the panel's font.
struct MediaEditorMeasures {
    int m_HoursWidth = 0;     // Wh, "hours", normal weight
    int m_MinutesWidth = 0;   // Wm, "minutes"
    int m_TwoDigitWidth = 0;  // D2: "77" + 9
    int m_MonthWidth = 0;     // MW: "YYY" + 10
    int m_YearWidth = 0;      // YW: "7777" + 9
    int m_LabelHalfHeight = 0;
    std::map<wxString, int> m_Labels; // bold widths of MediaEditorLabels()
    // A label's bold width (0 for one not measured).
    int Label(const wxString& label) const;
};
MediaEditorMeasures MeasureMediaEditor(const EditorTextMeasure& normal, const EditorTextMeasure& bold,
                                       int boldLineHeight);

// ---------------------------------------------------------------------------
// Layout of a mode

enum class EditorControlKind { Combo, PictureButton, TextButton };

struct EditorControl {
    EditorControlKind m_Kind = EditorControlKind::Combo;
    int m_Id = 0;                  // window id; a combo's ComboKind
    int m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
    wxString m_Value;              // combos: the value given
    wxString m_Caption;            // combos: the text for no value; text buttons: the caption
    wxString m_SecondCaption;      // shop buttons: the price
    wxString m_ToolTip;            // picture buttons
    bool m_Enabled = true;
    bool m_Shown = true;           // shop buttons without an offer are hidden
    bool m_PackBand = false;       // a combo drawn on the pack band
};

enum class EditorFrameShape { FullWidth, LeftHalf, RightHalf, LeftList, RightList, AudioTracks };
// How a value is wrapped when it is too wide.
enum class EditorValueWrap { None, Sound, Subtitles, Details, PackDetails };

// One labelled frame of the drawing, with the value it holds in a view mode.
struct EditorFrame {
    EditorFrameShape m_Shape = EditorFrameShape::FullWidth;
    wxString m_Label;
    wxString m_SecondLabel;        // AudioTracks: "Sound" on the right half
    int m_Top = 0;                 // the top line's y
    int m_Height = 43;
    int m_X0 = 0;                  // full width: the picture offset (0 without)
    wxString m_Value;              // view modes; empty in the edit modes
    int m_ValueY = 0;              // top of a one-line value
    EditorValueWrap m_Wrap = EditorValueWrap::None;
};

struct EditorRect {
    int m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;
};

// What the layout asks of the window.
struct MediaEditorEnvironment {
    const MediaEditorMeasures* m_Measures = nullptr;
    // The width a text button takes for its id and captions.
    std::function<int(int id, const wxString& caption, const wxString& secondCaption)> m_ButtonWidth;
    // Mode 1 with a description: the description box's height laid out for
    // a width, at most maxHeight.
    std::function<int(int width, int maxHeight)> m_DescriptionHeight;
    // The picture's image size (modes 0 and 1); 0 when it holds none or the
    // picture index is not ready.
    int m_ImageWidth = 0, m_ImageHeight = 0;
    // The shops' prices in cents for the video or pack (modes 0 and 1); 0
    // when a shop has no offer. See ShopOfferRow for the bound.
    int m_Price12 = 0, m_Price13 = 0;
};

// The offer row for an edited row: the row when it is below the offer
// count, else -1 (no offer; both prices 0, the shop buttons do nothing).
int ShopOfferRow(int editedVideoRow, int offerCount);

struct MediaEditorLayout {
    int m_Mode = 0;
    bool m_ShowsPack = false;
    MediaEditorTexts m_Texts;      // view modes
    std::vector<EditorControl> m_Controls; // in creation order
    std::vector<EditorFrame> m_Frames;     // in drawing order

    bool m_HasPicture = false;     // modes 0 and 1
    EditorRect m_Picture;
    bool m_HasDescription = false; // mode 1 with a pack description
    EditorRect m_Description;

    bool m_HasGrid = false;        // the mode shows a pack
    bool m_GridShown = false;      // false for a pack not stored yet (row -1)
    EditorRect m_Grid;
    int m_GridVisibleRows = 0;
    int m_GridSelectedRow = -1;    // the element of EditorMovie, -1 none
    int m_PackBandBottom = 0;      // 0 without a pack band

    int m_FirstRowY = 21;
    int m_ContentBottom = 0;       // y of the last row
    int m_ButtonRowY = 0;          // ContentBottom + 75
    int m_PanelHeight = 0;

    // Edit modes: the number of lines of each list.
    int m_TrackLines = 0, m_SubtitleLines = 0, m_DetailLines = 0, m_PackDetailLines = 0;
    // The x of the "x" between the disc and media type combos (edit modes).
    int m_TimesX = 0, m_TimesY = 0;
    // The "hours" and "minutes" words (edit modes).
    int m_HoursX = 0, m_MinutesX = 0, m_HoursY = 0;

    // The highlighted button Enter presses first (11 in the view modes, 10
    // in the edit modes).
    int m_FirstHighlight = 0;

    // The measures the layout was made with (the drawing centres labels on
    // frame lines with them).
    const MediaEditorMeasures* m_Measures = nullptr;

    const EditorControl* Find(int id, EditorControlKind kind) const;
};

// The whole layout of the content's mode (content.m_Mode).
MediaEditorLayout LayOutMediaEditor(const CEditorContent& content, const MediaEditorEnvironment& env);

// PanelHeight for a content bottom: E = the smallest multiple of 4 above
// ContentBottom + 137, less 33.
int MediaEditorPanelHeight(int contentBottom);

// ---------------------------------------------------------------------------
// Window size and position

struct MediaEditorWindowSize {
    int m_PanelHeight = 0;
    int m_ContainerWidth = kEditorPanelWidth, m_ContainerHeight = 0;
    bool m_ScrollBar = false;
    int m_ScrollPosition = 0;      // the panel stands at (0, -position)
    EditorRect m_ScrollBarRect;    // in the frame
    int m_TrackLength = 0;         // the bar's height less its two arrows
    int m_VisibleHeight = 0;
    int m_ClientWidth = 0, m_ClientHeight = 0; // wanted client size of the frame
};
// usableScreenHeight: the work area's height less 5.
MediaEditorWindowSize SizeMediaEditorWindow(int contentBottom, int scrollPosition, int usableScreenHeight);
// The frame's position centred on the work area, never above or left of it.
void CentreMediaEditorFrame(int outerWidth, int outerHeight, int areaX, int areaY, int areaWidth,
                            int areaHeight, int* x, int* y);

// ---------------------------------------------------------------------------
// Paint plan

struct EditorColour {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const EditorColour& o) const { return r == o.r && g == o.g && b == o.b; }
};

enum class EditorPaintKind {
    Tile,   // a background bitmap at (x, y); m_Bitmap 0 the panel's, 1 the pack band's
    Fill,   // a rectangle (x, y) to (x2, y2) exclusive, in m_Colour (a tile that failed to load)
    Line,   // (x, y) to (x2, y2) with a pen of m_Colour, m_PenWidth wide
    Text,   // m_Text with its top left at (x, y) in m_Colour, bold or normal; (x, y) is where
            // Tahoma's top stood, the painter keeps its baseline (TextTopShift)
};

struct EditorPaintPrimitive {
    EditorPaintKind m_Kind = EditorPaintKind::Line;
    int m_X = 0, m_Y = 0, m_X2 = 0, m_Y2 = 0;
    int m_Bitmap = 0;
    EditorColour m_Colour;
    int m_PenWidth = 1;
    wxString m_Text;
    bool m_Bold = true;
};

struct MediaEditorPaintInput {
    bool m_Enabled = true;          // the frame is the active window
    int m_TileWidth = 0, m_TileHeight = 0; // the panel background's size, the tile step
    EditorTextMeasure m_ValueWidth;        // bold, as values and labels are drawn
};

extern const EditorColour kEditorFrameColour;      // (19, 117, 215): pens and labels
extern const EditorColour kEditorValueColour;      // black
extern const EditorColour kEditorUnitColour;       // (0, 35, 255): "hours", "minutes"
extern const EditorColour kEditorCornerColour;     // (238, 46, 104)
extern const EditorColour kEditorMissingTileColour; // fill for a background that did not load

// A value's lines and their tops for a frame whose top is t (wrapped at
// kEditorWrapWidth, the pack details at the room beside the picture).
struct WrappedEditorValue {
    std::vector<wxString> m_Lines;
    std::vector<int> m_Tops;
    std::vector<int> m_Xs;
};
WrappedEditorValue WrapEditorValue(const EditorFrame& frame, const EditorTextMeasure& width);

// Everything OnPaint draws, in order, for the layout.
std::vector<EditorPaintPrimitive> MakeMediaEditorPaintPlan(const MediaEditorLayout& layout,
                                                           const MediaEditorPaintInput& input);

// ---------------------------------------------------------------------------
// Tab and Enter on the button row

// The highlighted text button. Tab goes 10 -> 11 -> 12 -> 13 -> 10 among the
// buttons the mode has and shows (a hidden shop button is skipped); Enter
// presses the highlighted button, never a hidden one.
class MediaEditorHighlight {
public:
    // From a new layout: its shown text buttons and the first highlight.
    void Reset(const MediaEditorLayout& layout);
    void Reset(int firstHighlight, const std::vector<int>& shownButtons);
    int Highlighted() const { return m_Highlighted; }
    // Moves the highlight; returns the button that lost it (0 none), so
    // that the window redraws both.
    int Tab();
    // The button Enter presses, 0 for none.
    int EnterTarget() const;

private:
    std::vector<int> m_Shown; // ascending ids
    int m_Highlighted = 0;
};
