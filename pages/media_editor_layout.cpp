// The video editor's display texts, its layout for every mode, its window
// size and the Tab/Enter highlight (the paint plan is in
// media_editor_paint_plan.cpp).
#include "pages/media_editor_layout.h"

#include "app/format.h"
#include "app/valuelists.h"

#include <algorithm>
#include <utility>

namespace {

// The x formulas below centre things with these: the left half has its middle at M / 2 and the
// right half at 3 * M / 2, so a group of width w starts near (M - w) / 2 or (3 * M - w) / 2.
constexpr int W = kEditorPanelWidth;
constexpr int M = kEditorHalfWidth;

// Mode 1 gives true == true and mode 6 gives false == false, so both show a pack; mode 2 gives
// false == true and mode 7 true == false, so neither does. A mode inserted in the middle of the
// enumeration would flip the answer for those after it.
bool ShowsPackFor(int mode)
{
    // The pack modes are the odd ones below 6 and the even ones from 6 on.
    return (mode % 2 == 1) == (mode < 6);
}

// Relies on the order of the mode values: the view modes come first and end with ViewOwnedPack.
// TextButtons uses the same border for its "Close" caption.
bool IsEditing(int mode)
{
    return mode > ViewOwnedPack;
}

// An index outside the list yields a shared empty row, so callers can read fields without a check
// of their own. Otherwise the reference points into m_EditView and lasts only as long as that
// vector is left unchanged.
const CEditorRow& RowOf(const CEditorContent& content, int index)
{
    static const CEditorRow kEmpty;
    if (index < 0 || index >= static_cast<int>(content.m_EditView.size()))
        return kEmpty;
    return content.m_EditView[index];
}

const CEditorRow& CurrentRow(const CEditorContent& content)
{
    return RowOf(content, content.m_CurrentElement);
}

// The running time the mode shows: the store pack's own (row 0) in mode 1.
int ShownRunningTime(const CEditorContent& content)
{
    return content.m_Mode == ViewStorePack ? RowOf(content, 0).m_RunningTime : CurrentRow(content).m_RunningTime;
}

// Each item of a value list ends with the separator, so a list holding just the blank item is
// exactly two characters: a space and the separator.
bool IsOneBlankList(const wxString& list)
{
    return list.length() == 2 && list[0] == ' ' && list[1] == ValueListSeparator;
}

void ReplaceAll(wxString& text, const wxString& from, const wxString& to)
{
    text.Replace(from, to, true);
}

}  // namespace

// ---------------------------------------------------------------------------
// Display texts

wxString SeasonsDisplayText(const wxString& seasons)
{
    // An empty text, "all" and the "S" forms get words of their own: "S3" becomes "season 3" and
    // "S1-3" becomes "seasons 1 to 3". Anything else, a lone "S" included, is returned as it is.
    if (seasons.empty())
        return "various episodes";
    if (seasons == "all")
        return "complete series";
    if (seasons[0] == 'S' && seasons.length() == 2)
        return "season " + seasons.Mid(1);
    if (seasons[0] == 'S' && seasons.length() > 2) {
        wxString rest = seasons.Mid(1);
        ReplaceAll(rest, "-", " to ");
        return "seasons " + rest;
    }
    return seasons;
}

wxString MediaTypeDisplayText(int discCount, const wxString& mediaType)
{
    // A count of zero or less means no known number and leaves the bare type; 2 with "DVD" gives
    // "2 x DVD".
    if (discCount > 0)
        return wxString::Format("%d x ", discCount) + mediaType;
    return mediaType;
}

// Pairs the two lists by position and groups neighbours that share a sound. Languages English,
// French, German with sounds A, A, B give "A: English + French, B: German". Only adjacent tracks
// are joined, so the order of the tracks is kept. The language list sets the number of tracks;
// surplus sounds are ignored.
wxString SoundDisplayText(const wxString& languageValues, const wxString& soundValues)
{
    const std::vector<wxString> languages = SplitValueList(languageValues);
    const std::vector<wxString> sounds = SplitValueList(soundValues);
    wxString text;
    wxString previous;
    for (size_t i = 0; i < languages.size(); ++i) {
        const wxString language = languages[i] == " " ? wxString("silent") : languages[i];
        // A sound list shorter than the language list is filled up with the blank item, which the
        // next step turns into "unspecified".
        wxString sound = i < sounds.size() ? sounds[i] : wxString(" ");
        if (sound == " ")
            sound = "unspecified";
        // The test of i keeps the first track out of this branch: previous is still empty then,
        // and an empty first sound would match it and start the text with " + ".
        if (i > 0 && sound == previous) {
            text += " + " + language;
        } else {
            if (!text.empty())
                text += ", ";
            text += sound + ": " + language;
        }
        // Remembers the sound after the blank was replaced, so that two tracks without a sound are
        // grouped as well.
        previous = sound;
    }
    return text;
}

wxString ListDisplayText(const wxString& values)
{
    // "No subtitle" and "no detail" are stored as one blank item: nothing to show.
    if (IsOneBlankList(values))
        return wxString();
    // The final separator goes before the others are replaced; otherwise the text would end in a
    // dangling ", ". Items A and B thus give "A, B". Last() needs a non-empty text, hence the
    // order of the two tests.
    wxString text = values;
    if (!text.empty() && text.Last() == ValueListSeparator)
        text.RemoveLast();
    ReplaceAll(text, wxString(ValueListSeparator), ", ");
    return text;
}

// Joins successive items with the same prefix before the colon: "BONUS: a, BONUS: b" becomes
// "BONUS: a + b". It works on display text, where items are parted by a comma and a space, so
// ListDisplayText has to run first.
wxString MergeDetailPrefixes(const wxString& input)
{
    wxString text = input;
    // With fewer than two colons there cannot be two prefixes to compare.
    if (text.Freq(':') <= 1)
        return text;
    size_t start = 0;
    wxString previous;
    bool havePrevious = false;
    size_t i = 1;
    while (i < text.length()) {
        // A comma followed by a space ends an item; start moves to the first character of the next
        // one, which is where its prefix begins.
        if (text[i] == ',' && i + 1 < text.length() && text[i + 1] == ' ') {
            i += 2;
            start = i;
            continue;
        }
        if (text[i] == ':') {
            const wxString candidate = text.Mid(start, i - start);
            // start >= 2 guarantees that the comma and space before the item exist, so that start
            // - 2 cannot wrap around as an unsigned number.
            if (havePrevious && candidate == previous && start >= 2) {
                size_t end = i + 1;
                if (end < text.length() && text[end] == ' ')
                    ++end;
                // Cuts the ", " before the item and its prefix with the colon and one space. In
                // "BONUS: a, BONUS: b" start is 10 and end is 17, so the first 8 characters, " + "
                // and "b" remain.
                text = text.Left(start - 2) + " + " + text.Mid(end);
                // The text has become shorter, so the scan resumes at the first character after
                // the inserted " + ": it stands at (start - 2) + 3. previous stays as it is, which
                // lets a third item with the same prefix join too.
                i = start + 1;
                continue;
            }
            previous = candidate;
            havePrevious = true;
        }
        ++i;
    }
    return text;
}

wxString DetailsDisplayText(const wxString& detailValues)
{
    return MergeDetailPrefixes(ListDisplayText(detailValues));
}

wxString PackDetailsDisplayText(const wxString& packDetails)
{
    if (IsOneBlankList(packDetails))
        return wxString();
    wxString text = packDetails;
    // The prefixes are put in capitals before the merge, which compares and shows them as they
    // then stand. The replacement is case-sensitive and works anywhere in the text, not just at
    // the start of an item.
    ReplaceAll(text, "bonus:", "BONUS:");
    ReplaceAll(text, "packaging:", "PACKAGING:");
    ReplaceAll(text, "disc:", "DISC:");
    ReplaceAll(text, "thx", "THX");
    return MergeDetailPrefixes(ListDisplayText(text));
}

// Examples: 125 gives "2 hours 05 minutes", 61 gives "1 hour 01 minute", 60 gives "1 hour". Zero
// or less gives an empty text, which the view layout takes as no row at all.
wxString RunningTimeDisplayText(int minutes)
{
    if (minutes <= 0)
        return wxString();
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    wxString text;
    if (hours == 1)
        text = "1 hour";
    else if (hours >= 2)
        text = wxString::Format("%d hours", hours);
    if (rest > 0)
        text += wxString::Format(" %02d minute", rest) + (rest > 1 ? "s" : "");
    // The minutes part begins with a space to part it from the hours; under one hour that space
    // would lead the text, as in " 45 minutes", so it is trimmed from the left.
    text.Trim(false);
    return text;
}

// A date is stored as year * 13 + month, where month 0 means that only the year is known. 26057
// splits into 2004 and 5 and shows the fifth month's abbreviation with 2004; 26052 shows just
// "2004".
wxString ReleaseDateDisplayText(int releaseDate)
{
    if (releaseDate <= 0)
        return wxString();
    const int year = releaseDate / 13;
    const int month = releaseDate % 13;
    // Values 1 to 12 hold a month without a year and show nothing.
    if (year == 0)
        return wxString();
    if (month >= 1 && month <= 12)
        return wxString::Format("%s %d", MonthAbbreviations[month - 1], year);
    return wxString::Format("%d", year);
}

// Gathers the texts for the view modes. Edition, image, sound, subtitles and details come from the
// current row, the rest from the content as a whole. An empty text is meaningful: ViewContentRows
// and ViewFrames both leave out the rows of empty texts, apart from the media type and the sound.
MediaEditorTexts MakeMediaEditorTexts(const CEditorContent& content)
{
    const CEditorRow& row = CurrentRow(content);
    MediaEditorTexts t;
    if (content.m_IsSeries)
        t.m_Seasons = SeasonsDisplayText(content.m_SeasonsText);
    t.m_MediaType = MediaTypeDisplayText(content.m_DiscCount, content.m_MediaTypeText);
    t.m_Edition = row.m_EditionValue;
    t.m_Image = row.m_ImageType;
    t.m_Sound = SoundDisplayText(row.m_LanguageValues, row.m_SoundValues);
    t.m_Subtitles = ListDisplayText(row.m_SubtitleValues);
    t.m_Details = DetailsDisplayText(row.m_DetailValues);
    t.m_PackDetails = PackDetailsDisplayText(content.m_PackDetailsText);
    t.m_RunningTime = RunningTimeDisplayText(ShownRunningTime(content));
    t.m_ReleaseDate = ReleaseDateDisplayText(content.m_ReleaseDate);
    t.m_Studio = content.m_StudioText;
    t.m_Location = content.m_LocationText;
    return t;
}

wxString DropLastListItem(const wxString& list)
{
    // The last item ends at the final separator (or at the end of a list
    // whose last item lost it); what is kept ends at the separator before.
    if (list.length() < 2)
        return wxString();
    // Starts on the last character of the last item, then walks back to the separator before it.
    // For "A" and "B", each with its separator, i starts at 2 and stops at 1, and the first two
    // characters are kept, so the remaining list still ends with a separator. A single item runs i
    // down to -1 and leaves an empty list.
    int i = static_cast<int>(list.length()) - (list.Last() == ValueListSeparator ? 2 : 1);
    while (i >= 0 && list[i] != ValueListSeparator)
        --i;
    return i < 0 ? wxString() : list.Left(i + 1);
}

// The hours and minutes combos split one stored number: 125 gives "2" and "05", 45 gives "0" and
// "45". With no running time both are empty rather than zero.
wxString HoursComboText(int minutes)
{
    return minutes > 0 ? wxString::Format("%d", minutes / 60) : wxString();
}

wxString MinutesComboText(int minutes)
{
    return minutes > 0 ? wxString::Format("%02d", minutes % 60) : wxString();
}

wxString DiscComboText(int discCount)
{
    return discCount > 0 ? wxString::Format("%d", discCount) : wxString();
}

// Year and month are read from the same year * 13 + month value as in ReleaseDateDisplayText.
// Either half may be missing on its own: 26052 fills the year with 2004 and leaves the month
// empty.
wxString YearComboText(int releaseDate)
{
    const int year = releaseDate > 0 ? releaseDate / 13 : 0;
    return year > 0 ? wxString::Format("%d", year) : wxString();
}

wxString MonthComboText(int releaseDate)
{
    const int month = releaseDate > 0 ? releaseDate % 13 : 0;
    return month >= 1 && month <= 12 ? wxString(MonthAbbreviations[month - 1]) : wxString();
}

// This and EpisodesComboText share out one stored text, so at most one of the two combos has a
// value. "S1-3" puts "1-3" into the seasons and nothing into the episodes; a text without the
// leading "S", such as "all", goes whole into the episodes.
wxString SeasonsComboText(const wxString& seasons)
{
    return seasons.StartsWith("S") ? seasons.Mid(1) : wxString();
}

wxString EpisodesComboText(const wxString& seasons)
{
    return seasons.StartsWith("S") ? wxString() : seasons;
}

wxString PackFrameTitle(int elementCount, const wxString& packName)
{
    return wxString::Format("%d-pack   ", elementCount) + packName;
}

// Exchanges whatever stands before the first "-pack" for the new count and keeps the rest, spaces
// and name included: "3-pack   X" with 4 becomes "4-pack   X". A title without "-pack" is returned
// unchanged.
wxString ReplacePackTitleCount(const wxString& title, int elementCount)
{
    const int at = title.Find("-pack");
    if (at == wxNOT_FOUND)
        return title;
    return wxString::Format("%d", elementCount) + title.Mid(at);
}

// ---------------------------------------------------------------------------
// Measures

const std::vector<wxString>& MediaEditorLabels()
{
    // MeasureMediaEditor measures just these texts. A label whose width the layout asks for, as
    // ListButtons does, must be listed here with the same spelling, or its width comes back as 0
    // and the buttons beside it land on the text.
    static const std::vector<wxString> labels = {
        "Seasons", "Episodes", "Pack Name", "Pack", "Pack Media Type", "Pack Studio", "Pack Location",
        "Pack Release Date", "Pack Running Time", "Pack Elements", "Other Pack Elements",
        "(Identified) Pack Elements", "Media Type", "Edition", "Image", "Sound: Language(s)", "Language(s)",
        "Sound", "Subtitle(s)", "Detail(s)", "Location", "Running Time", "Release Date", "Studio",
        "Pack Detail(s)",
    };
    return labels;
}

int MediaEditorMeasures::Label(const wxString& label) const
{
    const auto it = m_Labels.find(label);
    // An unlisted label counts as zero wide instead of being an error.
    return it == m_Labels.end() ? 0 : it->second;
}

// Takes the fonts as two measuring callbacks, so the layout needs no window or device context. The
// combo widths are those of sample texts plus a fixed margin; labels are measured with the bold
// callback.
MediaEditorMeasures MeasureMediaEditor(const EditorTextMeasure& normal, const EditorTextMeasure& bold,
                                       int boldLineHeight)
{
    MediaEditorMeasures m;
    m.m_HoursWidth = normal("hours");
    m.m_MinutesWidth = normal("minutes");
    m.m_TwoDigitWidth = normal("77") + 9;
    m.m_MonthWidth = normal("YYY") + 10;
    m.m_YearWidth = normal("7777") + 9;
    m.m_LabelHalfHeight = boldLineHeight / 2;
    for (const wxString& label : MediaEditorLabels())
        m.m_Labels[label] = bold(label);
    return m;
}

// ---------------------------------------------------------------------------
// Layout

int ShopOfferRow(int editedVideoRow, int offerCount)
{
    // Turns any row outside 0 to offerCount - 1 into -1, so callers have a single value to test
    // for "no offer".
    return editedVideoRow >= 0 && editedVideoRow < offerCount ? editedVideoRow : -1;
}

// The kind is part of the key because ids are unique only within a kind: 301 is the first
// language's combo and also the picture button of the second grid row. The pointer leads into
// m_Controls and is valid only while that vector is not changed; a missing control gives null.
const EditorControl* MediaEditorLayout::Find(int id, EditorControlKind kind) const
{
    for (const EditorControl& c : m_Controls)
        if (c.m_Id == id && c.m_Kind == kind)
            return &c;
    return nullptr;
}

// The height plus 33 is always a multiple of 4: the sum p + 1 is rounded up to the next one. A
// content bottom of 100 gives p = 237, e = 240 and a height of 207. SizeMediaEditorWindow adds the
// same 33 back, so the two numbers must stay equal.
int MediaEditorPanelHeight(int contentBottom)
{
    const int p = contentBottom + 137;
    const int e = (p + 1 + 3) / 4 * 4;
    return e - 33;
}

namespace {

// Builds one mode's layout; each step appends its controls and frames.
class LayoutBuilder {
public:
    // Keeps references to both arguments, which therefore have to outlive the builder. Without
    // measures in the environment the formulas run on the default ones in m_NoMeasures.
    LayoutBuilder(const CEditorContent& content, const MediaEditorEnvironment& env)
        : m_Content(content), m_Env(env), m_M(env.m_Measures ? *env.m_Measures : m_NoMeasures)
    {
    }

    MediaEditorLayout Build();

private:
    // A control of the kind at (x, y) with that size, appended to the layout.
    EditorControl& Control(EditorControlKind kind, int id, int x, int y, int width, int height)
    {
        EditorControl c;
        c.m_Kind = kind;
        c.m_Id = id;
        c.m_X = x;
        c.m_Y = y;
        c.m_Width = width;
        c.m_Height = height;
        m_L.m_Controls.push_back(c);
        // The reference leads into the vector and would dangle if a later push_back moved the
        // storage. Build reserves room for that reason; callers finish setting the control's
        // fields before they add another.
        return m_L.m_Controls.back();
    }

    EditorControl& Combo(int id, int x, int y, int width, const wxString& caption, const wxString& value,
                         bool packBand)
    {
        EditorControl& c = Control(EditorControlKind::Combo, id, x, y, width, kEditorComboHeight);
        c.m_Caption = caption;
        c.m_Value = value;
        c.m_PackBand = packBand;
        return c;
    }

    EditorControl& PictureButton(int id, int x, int y, const wxString& toolTip, bool enabled)
    {
        EditorControl& c = Control(EditorControlKind::PictureButton, id, x, y, 16, 16);
        c.m_ToolTip = toolTip;
        c.m_Enabled = enabled;
        return c;
    }

    // Rows follow each other every 54 pixels, so the usual height of 43 leaves a gap of 11. In the
    // edit modes the combo of a frame stands 11 below the frame's top.
    EditorFrame& Frame(EditorFrameShape shape, const wxString& label, int top, int height = 43, int x0 = 0)
    {
        EditorFrame f;
        f.m_Shape = shape;
        f.m_Label = label;
        f.m_Top = top;
        f.m_Height = height;
        f.m_X0 = x0;
        f.m_ValueY = top + 14;
        m_L.m_Frames.push_back(f);
        return m_L.m_Frames.back();
    }

    // A view-mode frame across the panel holding a value.
    void ValueFrame(const wxString& label, const wxString& value, int top, int x0,
                    EditorValueWrap wrap = EditorValueWrap::None)
    {
        EditorFrame& f = Frame(EditorFrameShape::FullWidth, label, top, 43, x0);
        f.m_Value = value;
        f.m_Wrap = wrap;
    }

    void Picture();
    void ViewFrames();
    int ViewContentRows();
    void EditFirstPart();
    void Grid(int y);
    void EditRest(int y);
    void ListButtons(int removeId, int addId, const wxString& label, int centre, int y, int lines,
                     const wxString& removeTip, const wxString& addTip);
    void ReleaseDateCombos(int y, bool packBand);
    void TextButtons();

    const CEditorContent& m_Content;
    const MediaEditorEnvironment& m_Env;
    const MediaEditorMeasures m_NoMeasures;
    const MediaEditorMeasures& m_M;
    MediaEditorLayout m_L;
    int m_PictureOffset = 0; // x0
    int m_PictureBottom = 0; // P
    int m_NextRowY = 0;      // the row after the pack section
};

// Sets how far the view frames are moved right and down to which y. Other modes return early and
// leave both at 0, so their frames take the full width. It reads m_ShowsPack and m_Texts, which
// Build has to fill before.
void LayoutBuilder::Picture()
{
    const int mode = m_Content.m_Mode;
    if (mode != ViewStoreVideo && mode != ViewStorePack)
        return;
    m_L.m_HasPicture = true;
    // Keeps the proportions of the known image, else 3 : 4. The multiplication comes before the
    // integer division so as not to lose the fraction: a height of 98 gives 73 without an image.
    auto widthFor = [this](int height) {
        if (m_Env.m_ImageWidth > 0 && m_Env.m_ImageHeight > 0)
            return height * m_Env.m_ImageWidth / m_Env.m_ImageHeight;
        return height * 3 / 4;
    };
    int height = 0;
    int width = 0;
    if (mode == ViewStorePack && !m_Content.m_PackDescription.empty() && m_Env.m_DescriptionHeight) {
        // Text height and picture width depend on each other: the picture is as high as the text
        // plus 60, and a wider picture leaves less width for the text. So the text is measured at
        // a guessed width, the picture sized from it, and the text measured again beside that
        // picture.
        int box = m_Env.m_DescriptionHeight(W - 150, 150);
        height = box + 60;
        width = widthFor(height);
        const int again = m_Env.m_DescriptionHeight(W - width - 30, 150);
        // Only one correction is made. The last measurement sets the box but not the picture
        // again, which ends the circle even if the heights would keep changing.
        if (again != box) {
            height = again + 60;
            width = widthFor(height);
            box = m_Env.m_DescriptionHeight(W - width - 30, 150);
        }
        m_L.m_HasDescription = true;
        m_L.m_Description = {width + 20, 10, W - width - 30, box};
        // The first row's y is 11 below the top of its frame, which ViewFrames puts at the box
        // height plus 25.
        m_L.m_FirstRowY = box + 36;
    } else {
        const MediaEditorTexts& t = m_L.m_Texts;
        // The lower picture spans one frame, the higher one two: from y 10, 44 reaches 54 and 98
        // reaches 108, while frames stand at 10 to 53 and 64 to 107. A pack with none of these
        // texts has just its media type beside the picture.
        const bool nothingBeside = m_L.m_ShowsPack && t.m_PackDetails.empty() && t.m_Studio.empty() &&
                                   t.m_ReleaseDate.empty() && t.m_RunningTime.empty();
        height = nothingBeside ? 44 : 98;
        width = widthFor(height);
    }
    m_L.m_Picture = {10, 10, width, height};
    m_PictureOffset = width + 10;
    m_PictureBottom = height + 10;
}

// Places the frames from top to bottom. Once dropped is set, every later frame starts at the left
// edge, even if the picture still reaches down to it. ViewContentRows counts the same rows on its
// own, so a row added or removed here must be changed there as well.
void LayoutBuilder::ViewFrames()
{
    const MediaEditorTexts& t = m_L.m_Texts;
    const int mode = m_Content.m_Mode;
    bool dropped = false;
    // Frames stand beside the picture while it reaches down past their top.
    auto offset = [&](int top) { return !dropped && top < m_PictureBottom ? m_PictureOffset : 0; };

    int b = 10;
    if (!t.m_Seasons.empty()) {
        EditorFrame& f = Frame(EditorFrameShape::FullWidth, "Episodes", 10, 43, offset(10));
        f.m_Value = t.m_Seasons;
        b = 64;
    } else if (m_L.m_HasDescription) {
        b = m_L.m_Description.m_Height + 25;
    }
    ValueFrame(m_L.m_ShowsPack ? "Pack Media Type" : "Media Type", t.m_MediaType, b, offset(b));

    int top = b + 54;
    if (m_L.m_ShowsPack) {
        // With a description the picture ends at the box height plus 70, and the media type frame
        // at box plus 25 is the only one beside it.
        if (m_L.m_HasDescription)
            dropped = true;
        if (!t.m_PackDetails.empty()) {
            ValueFrame("Pack Detail(s)", t.m_PackDetails, top, offset(top), EditorValueWrap::PackDetails);
            dropped = true;
            top += 54;
        }
        if (!t.m_Studio.empty()) {
            ValueFrame("Pack Studio", t.m_Studio, top, offset(top));
            dropped = true;
            top += 54;
        }
        if (!t.m_Location.empty()) {
            ValueFrame("Pack Location", t.m_Location, top, 0);
            top += 54;
        }
        if (!t.m_ReleaseDate.empty()) {
            ValueFrame("Pack Release Date", t.m_ReleaseDate, top, offset(top));
            dropped = true;
            top += 54;
        }
        if (mode == ViewStorePack && !t.m_RunningTime.empty()) {
            ValueFrame("Pack Running Time", t.m_RunningTime, top, offset(top));
            top += 54;
        }
        dropped = true;
        if (m_L.m_GridShown) {
            // The grid's height was set by Grid during ViewContentRows, which therefore has to run
            // first.
            const int g = m_L.m_Grid.m_Height;
            const wxString label = m_Content.m_IncompletePack ? "(Identified) Pack Elements" : "Pack Elements";
            Frame(EditorFrameShape::FullWidth, label, top, g + 19, 0);
            // The steps of g + 44, or 14 without a grid, match the distance from Grid's y to its
            // m_NextRowY; otherwise the frames would drift away from the counted rows.
            top += g + 44;
        } else {
            top += 14;
        }
    }

    if (m_Content.m_IsSeries)
        dropped = true;
    if (!t.m_Edition.empty()) {
        ValueFrame("Edition", t.m_Edition, top, offset(top));
        dropped = true;
        top += 54;
    }
    if (!t.m_Image.empty()) {
        ValueFrame("Image", t.m_Image, top, offset(top));
        top += 54;
    }
    if (m_PictureBottom < top)
        dropped = true;
    // The sound frame is made even when its text is empty, and ViewContentRows counts on that.
    ValueFrame("Sound: Language(s)", t.m_Sound, top, offset(top), EditorValueWrap::Sound);
    dropped = true;
    top += 54;
    auto tail = [&](const wxString& label, const wxString& value, EditorValueWrap wrap = EditorValueWrap::None) {
        if (value.empty())
            return;
        ValueFrame(label, value, top, 0, wrap);
        top += 54;
    };
    tail("Subtitle(s)", t.m_Subtitles, EditorValueWrap::Subtitles);
    tail("Detail(s)", t.m_Details, EditorValueWrap::Details);
    // A store pack has shown its running time among the pack's rows already.
    if (mode != ViewStorePack)
        tail("Running Time", t.m_RunningTime);
    if (!m_L.m_ShowsPack) {
        tail("Studio", t.m_Studio);
        tail("Location", t.m_Location);
        tail("Release Date", t.m_ReleaseDate);
    }
}

// The y of the last view row, counted row by row; the grid is placed on the way.
int LayoutBuilder::ViewContentRows()
{
    const MediaEditorTexts& t = m_L.m_Texts;
    const int mode = m_Content.m_Mode;
    // The added 54 is the step from the media type to the sound row, which is always there. Each
    // further text pushes the last row down by one step. The sum does not depend on the order,
    // except that everything standing above the grid must be counted before Grid is called.
    int y = m_L.m_FirstRowY + 54;
    auto count = [&y](const wxString& text) {
        if (!text.empty())
            y += 54;
    };
    if (m_L.m_ShowsPack)
        count(t.m_PackDetails);
    if (mode == ViewStorePack)
        count(t.m_RunningTime);
    count(t.m_ReleaseDate);
    count(t.m_Studio);
    count(t.m_Location);
    if (m_L.m_ShowsPack) {
        Grid(y);
        y = m_NextRowY;
    }
    count(t.m_Seasons);
    count(t.m_Edition);
    count(t.m_Image);
    count(t.m_Subtitles);
    count(t.m_Details);
    if (mode != ViewStorePack)
        count(t.m_RunningTime);
    return y;
}

// Places the element grid at y and sets where the next row goes. The height is 27 per row plus 2,
// for at most three rows: 0, 1, 2 and 3 elements give 2, 29, 56 and 83; with more, three rows are
// visible.
void LayoutBuilder::Grid(int y)
{
    m_L.m_HasGrid = true;
    const int mode = m_Content.m_Mode;
    if (m_Content.m_EditedPackRow == -1) {
        // A pack named in the chooser that does not exist yet: no elements.
        m_L.m_GridShown = false;
        m_L.m_Grid = {21, y, kEditorFullWidth, 0};
        m_L.m_PackBandBottom = y - 11;
        m_NextRowY = m_L.m_PackBandBottom + 25;
        return;
    }
    const int n = std::max(0, m_Content.m_ElementCount);
    m_L.m_GridShown = true;
    m_L.m_GridVisibleRows = std::min(n, 3);
    const int height = n < 3 ? 27 * n + 2 : 83;
    // The buttons need a column of their own at x 566, so the grid is narrowed to end at 556. A
    // single element gets none.
    const bool rowButtons = n >= 2 && mode != ViewStorePack;
    m_L.m_Grid = {21, y, rowButtons ? 535 : kEditorFullWidth, height};
    // Starts at 1 because row 0 stands for the pack itself; the grid counts its rows from 0, hence
    // r - 1. The first match wins, and both limits are needed since m_ElementCount and the
    // vector's size are independent.
    for (int r = 1; r <= n && r < static_cast<int>(m_Content.m_EditView.size()); ++r)
        if (m_Content.m_EditView[r].m_LinkedRow == m_Content.m_EditorMovie) {
            m_L.m_GridSelectedRow = r - 1;
            break;
        }
    // One button for each visible line, not for each element, so the ids stop at 302.
    if (rowButtons)
        for (int i = 0; i < std::min(n, 3); ++i)
            PictureButton(300 + i, 566, y + 6 + 27 * i, wxString(), true);
    m_L.m_PackBandBottom = height + y + 19;
    m_NextRowY = m_L.m_PackBandBottom + 25;
}

// Puts the two buttons on either side of a label centred at centre / 2. With centre 300 and a
// label 60 wide, the text runs from 120 to 180, the remove button from 99 to 115, and the add
// button starts at 184. Removing needs more than one line, so one is always left; adding stops at
// kEditorMaxListLines.
void LayoutBuilder::ListButtons(int removeId, int addId, const wxString& label, int centre, int y, int lines,
                                const wxString& removeTip, const wxString& addTip)
{
    // centre: M for the left half, 3M for the right half.
    const int l = m_M.Label(label);
    PictureButton(removeId, (centre - l - 42) / 2, y, removeTip, lines > 1);
    PictureButton(addId, (centre + l + 8) / 2, y, addTip, lines < kEditorMaxListLines);
}

// Month and year stand as a group about the middle of the right half, 9 pixels apart: the year
// starts mw + 29 after the month, whose combo is mw + 20 wide.
void LayoutBuilder::ReleaseDateCombos(int y, bool packBand)
{
    const int mw = m_M.m_MonthWidth;
    const int yw = m_M.m_YearWidth;
    Combo(151, (3 * M - 33 - mw - yw) / 2, y, mw + 20, "???", MonthComboText(m_Content.m_ReleaseDate), packBand);
    Combo(806, (3 * M - yw + mw + 25) / 2, y, yw, "????", YearComboText(m_Content.m_ReleaseDate), packBand);
}

// Lays out the top rows and leaves in m_NextRowY the y at which EditRest goes on. The first row
// depends on what is edited: the pack's own name, the seasons and episodes of a series, or the
// pack that a single video belongs to.
void LayoutBuilder::EditFirstPart()
{
    const int mode = m_Content.m_Mode;
    const bool pack = m_L.m_ShowsPack;
    const int y0 = 21;
    if (mode == EditOwnedPack || mode == AddStorePack) {
        Combo(801, kEditorLeftX, y0, kEditorFullWidth, "a pack with no name", m_Content.m_PackName, true);
        Frame(EditorFrameShape::FullWidth, "Pack Name", 10);
    } else if (m_Content.m_IsSeries) {
        Combo(216, kEditorLeftX, y0, kEditorColumnWidth, "- unspecified -", SeasonsComboText(m_Content.m_SeasonsText),
              false);
        Combo(217, kEditorRightX, y0, kEditorColumnWidth, "- unspecified -",
              EpisodesComboText(m_Content.m_SeasonsText), false);
        Frame(EditorFrameShape::LeftHalf, "Seasons", 10);
        Frame(EditorFrameShape::RightHalf, "Episodes", 10);
    } else {
        Combo(211, kEditorLeftX, y0, kEditorFullWidth, "- part of no pack -", m_Content.m_PackName, pack);
        Frame(EditorFrameShape::FullWidth, "Pack", 10);
    }

    const int d2 = m_M.m_TwoDigitWidth;
    Combo(803, kEditorLeftX, y0 + 54, d2, "??", DiscComboText(m_Content.m_DiscCount), pack);
    // Whatever the width of the disc count, this combo ends at W - 21: d2 + 32 plus W - d2 - 53.
    Combo(212, d2 + 32, y0 + 54, W - d2 - 53, wxString(), m_Content.m_MediaTypeText, false);
    Frame(EditorFrameShape::FullWidth, pack ? "Pack Media Type" : "Media Type", 64);
    m_L.m_TimesX = d2 + 24;
    m_L.m_TimesY = 64 + 13;

    if (!pack) {
        m_NextRowY = y0 + 108;
        return;
    }
    const int y1 = y0 + 108;
    std::vector<wxString> details = SplitValueList(m_Content.m_PackDetailsText);
    // An empty list still gets one blank line, so there is a combo to choose the first detail in.
    if (details.empty())
        details.push_back(" ");
    const int n = static_cast<int>(details.size());
    m_L.m_PackDetailLines = n;
    for (int i = 0; i < n; ++i)
        Combo(701 + i, kEditorLeftX, y1 + 27 * i, kEditorColumnWidth, "- none -", details[i], true);
    ListButtons(203, 103, "Pack Detail(s)", M, y0 + 89, n, "remove pack detail", "add pack detail");
    Combo(215, kEditorRightX, y1, kEditorColumnWidth, "- unspecified -", m_Content.m_StudioText, true);
    ReleaseDateCombos(y0 + 162, true);
    // The location follows below the details, while studio and release date keep fixed places on
    // the right. With one detail y2 is 183, level with the release date; each further line adds
    // 27. As n is at least 1, the grid at y2 + 54 always clears the right column.
    const int y2 = y0 + 135 + 27 * n;
    Combo(802, kEditorLeftX, y2, kEditorColumnWidth, "- unspecified -", m_Content.m_LocationText, true);

    // 27 * n + 16 gives the usual 43 for one line.
    Frame(EditorFrameShape::LeftList, "Pack Detail(s)", y1 - 11, 27 * n + 16);
    Frame(EditorFrameShape::RightHalf, "Pack Studio", y1 - 11);
    Frame(EditorFrameShape::RightHalf, "Pack Release Date", y1 + 43);
    Frame(EditorFrameShape::LeftHalf, "Pack Location", y2 - 11);

    const int gridY = y2 + 54;
    Grid(gridY);
    if (m_L.m_GridShown) {
        const wxString label = mode == AddNewVideoToPack ? "Other Pack Elements"
                               : m_Content.m_IncompletePack ? "(Identified) Pack Elements"
                                                            : "Pack Elements";
        Frame(EditorFrameShape::FullWidth, label, gridY - 11, m_L.m_Grid.m_Height + 19, 0);
    }
}

// Lays out the fields of the current element from y down. After the tracks, the left and right
// columns grow independently with the number of subtitles and details, and the lower end of the
// two becomes the content's bottom.
void LayoutBuilder::EditRest(int y)
{
    const CEditorRow& row = CurrentRow(m_Content);
    const bool pack = m_L.m_ShowsPack;

    Combo(213, kEditorLeftX, y, kEditorColumnWidth, "- basic edition -", row.m_EditionValue, false);
    Combo(214, kEditorRightX, y, kEditorColumnWidth, "- unspecified -", row.m_ImageType, false);
    Frame(EditorFrameShape::LeftHalf, "Edition", y - 11);
    Frame(EditorFrameShape::RightHalf, "Image", y - 11);
    y += 54;

    const std::vector<wxString> languages = SplitValueList(row.m_LanguageValues);
    const std::vector<wxString> sounds = SplitValueList(row.m_SoundValues);
    const int tracks = static_cast<int>(languages.size());
    m_L.m_TrackLines = tracks;
    // Each track is one line of two combos whose ids differ by 100. A missing sound is passed as
    // the blank item.
    for (int i = 0; i < tracks; ++i) {
        Combo(301 + i, kEditorLeftX, y + 27 * i, kEditorColumnWidth, "- silent -", languages[i], false);
        Combo(401 + i, kEditorRightX, y + 27 * i, kEditorColumnWidth, "- unspecified -",
              i < static_cast<int>(sounds.size()) ? sounds[i] : wxString(" "), false);
    }
    ListButtons(200, 100, "Language(s)", M, y - 19, tracks, "remove language", "add language");
    EditorFrame& audio = Frame(EditorFrameShape::AudioTracks, "Language(s)", y - 11, 27 * tracks + 16);
    audio.m_SecondLabel = "Sound";
    const int ly = y + 27 * tracks + 27;

    auto linesOf = [](const wxString& list) {
        std::vector<wxString> items = SplitValueList(list);
        if (items.empty())
            items.push_back(" ");
        return items;
    };
    const std::vector<wxString> subtitles = linesOf(row.m_SubtitleValues);
    const std::vector<wxString> details = linesOf(row.m_DetailValues);
    const int subLines = static_cast<int>(subtitles.size());
    const int detLines = static_cast<int>(details.size());
    m_L.m_SubtitleLines = subLines;
    m_L.m_DetailLines = detLines;
    for (int i = 0; i < subLines; ++i)
        Combo(501 + i, kEditorLeftX, ly + 27 * i, kEditorColumnWidth, "- none -", subtitles[i], false);
    for (int i = 0; i < detLines; ++i)
        Combo(601 + i, kEditorRightX, ly + 27 * i, kEditorColumnWidth, "- none -", details[i], false);
    ListButtons(201, 101, "Subtitle(s)", M, ly - 19, subLines, "remove subtitle language", "add subtitle language");
    ListButtons(202, 102, "Detail(s)", 3 * M, ly - 19, detLines, "remove detail", "add detail");
    Frame(EditorFrameShape::LeftList, "Subtitle(s)", ly - 11, 27 * subLines + 16);
    Frame(EditorFrameShape::RightList, "Detail(s)", ly - 11, 27 * detLines + 16);

    // Each column goes on below its own list. With one subtitle, three details and no pack, the
    // running time stands at ly + 108 and the release date at ly + 162, and the latter is the
    // content's bottom.
    int yl = ly + 27 * subLines + 27;
    if (!pack) {
        Combo(802, kEditorLeftX, yl, kEditorColumnWidth, "- unspecified -", m_Content.m_LocationText, false);
        Frame(EditorFrameShape::LeftHalf, "Location", yl - 11);
        yl += 54;
    }
    const int d2 = m_M.m_TwoDigitWidth;
    const int wh = m_M.m_HoursWidth;
    const int wm = m_M.m_MinutesWidth;
    const int minutes = row.m_RunningTime;
    Combo(804, (M - wm - wh - 33) / 2 - d2, yl, d2, "??", HoursComboText(minutes), false);
    Combo(805, (wh + M - wm + 25) / 2, yl, d2, "??", MinutesComboText(minutes), false);
    Frame(EditorFrameShape::LeftHalf, "Running Time", yl - 11);
    m_L.m_HoursX = (M - d2 - d2 - wm - wh + 22) / 2;
    m_L.m_MinutesX = m_L.m_HoursX + d2 + wh + 30;
    m_L.m_HoursY = yl - 11 + 15;

    int rightEnd = 0;
    if (!pack) {
        const int yr = ly + 27 * detLines + 27;
        Combo(215, kEditorRightX, yr, kEditorColumnWidth, "- unspecified -", m_Content.m_StudioText, false);
        ReleaseDateCombos(yr + 54, false);
        Frame(EditorFrameShape::RightHalf, "Studio", yr - 11);
        Frame(EditorFrameShape::RightHalf, "Release Date", yr + 43);
        rightEnd = yr + 54;
    } else {
        // In a pack the studio, location and date are in the pack's part above, so the right
        // column ends with its last detail line.
        rightEnd = ly + 27 * (detLines - 1);
    }
    m_L.m_ContentBottom = std::max(yl, rightEnd);
}

void LayoutBuilder::TextButtons()
{
    const int mode = m_Content.m_Mode;
    wxString caption10 = "Add as Owned";
    wxString caption11 = "Cancel";
    if (mode <= ViewOwnedPack)
        caption11 = "Close";
    if (mode == ViewOwnedVideo || mode == ViewOwnedPack)
        caption10 = "Edit";
    else if (mode >= EditOwnedVideo && mode <= EditOwnedPack)
        caption10 = "Apply";

    // Without a measuring callback the buttons get a width of 0 but still exist with their ids.
    auto width = [this](int id, const wxString& caption, const wxString& second) {
        return m_Env.m_ButtonWidth ? m_Env.m_ButtonWidth(id, caption, second) : 0;
    };
    auto button = [this](int id, const wxString& caption, const wxString& second, int x, int y, int w) {
        EditorControl& c = Control(EditorControlKind::TextButton, id, x, y, w, 20);
        c.m_Caption = caption;
        c.m_SecondCaption = second;
        return &c;
    };

    const int y = m_L.m_ButtonRowY;
    const int w10 = width(10, caption10, wxString());
    const int w11 = width(11, caption11, wxString());
    // Centres buttons 10 and 11 as a pair with 10 pixels between them: widths of 90 and 60 start
    // at (W - 160) / 2.
    const int x10 = (W - w10 - w11 - 10) / 2;
    button(10, caption10, wxString(), x10, y, w10);
    button(11, caption11, wxString(), x10 + w10 + 10, y, w11);

    if (mode == ViewOwnedVideo || mode == ViewOwnedPack) {
        const int w12 = width(12, "Remove from Owned", wxString());
        button(12, "Remove from Owned", wxString(), W - w12 - 10, y, w12);
    } else if (mode == ViewStoreVideo || mode == ViewStorePack) {
        // A negative price counts as none. Both shop buttons are created in any case and the one
        // without a price is only marked as not shown, so Find still returns it while the
        // highlight skips it.
        const int p12 = std::max(0, m_Env.m_Price12);
        const int p13 = std::max(0, m_Env.m_Price13);
        const wxString s12 = FormatCents(p12);
        const wxString s13 = FormatCents(p13);
        const int w12 = width(12, "CDuniverse", s12);
        const int w13 = width(13, "Amazon", s13);
        int y12 = y;
        int y13 = y;
        // Two shown buttons would cover each other at the right edge, so one is raised by 30, from
        // 75 to 45 below the content. Prices of 999 and 1299 raise button 12; with a single price
        // the button stays in the row.
        if (p12 > 0 && p13 > 0) {
            // The cheaper stands above the row; on equal prices the second shop.
            if (p12 < p13)
                y12 = m_L.m_ContentBottom + 45;
            else
                y13 = m_L.m_ContentBottom + 45;
        }
        button(12, "CDuniverse", s12, W - w12 - 10, y12, w12)->m_Shown = p12 > 0;
        button(13, "Amazon", s13, W - w13 - 10, y13, w13)->m_Shown = p13 > 0;
    }
    m_L.m_FirstHighlight = IsEditing(mode) ? 10 : 11;
}

// The order of the steps matters: the texts come before Picture and the view rows, ViewContentRows
// before ViewFrames because it sizes the grid, and m_ButtonRowY before TextButtons. The edit modes
// fill their combos from the raw values and need no texts.
MediaEditorLayout LayoutBuilder::Build()
{
    const int mode = m_Content.m_Mode;
    m_L.m_Mode = mode;
    m_L.m_Measures = m_Env.m_Measures;
    // Room for every line of the longest lists, so that no control is copied.
    m_L.m_Controls.reserve(32 + 5 * kEditorMaxListLines);
    m_L.m_Frames.reserve(24);
    m_L.m_ShowsPack = ShowsPackFor(mode);
    if (!IsEditing(mode))
        m_L.m_Texts = MakeMediaEditorTexts(m_Content);
    Picture();
    if (IsEditing(mode)) {
        EditFirstPart();
        EditRest(m_NextRowY);
    } else {
        m_L.m_ContentBottom = ViewContentRows();
        ViewFrames();
    }
    m_L.m_ButtonRowY = m_L.m_ContentBottom + 75;
    TextButtons();
    m_L.m_PanelHeight = MediaEditorPanelHeight(m_L.m_ContentBottom);
    // Moves the result out, so a builder serves for one layout only.
    return std::move(m_L);
}

}  // namespace

MediaEditorLayout LayOutMediaEditor(const CEditorContent& content, const MediaEditorEnvironment& env)
{
    return LayoutBuilder(content, env).Build();
}

// ---------------------------------------------------------------------------
// Window size

MediaEditorWindowSize SizeMediaEditorWindow(int contentBottom, int scrollPosition, int usableScreenHeight)
{
    // If the panel plus 33 exceeds the screen, the window is cut to the screen's height less 33
    // and widened by the scroll bar. Otherwise the scroll fields keep their defaults and the given
    // position is ignored.
    MediaEditorWindowSize s;
    s.m_PanelHeight = MediaEditorPanelHeight(contentBottom);
    const int e = s.m_PanelHeight + 33;
    if (e > usableScreenHeight) {
        const int visible = std::max(0, usableScreenHeight - 33);
        s.m_ScrollBar = true;
        s.m_ContainerHeight = visible;
        s.m_VisibleHeight = visible;
        int position = std::max(0, scrollPosition);
        // Keeps the view from running past the panel's end, for instance after lines were removed.
        // A panel of 747 with 567 visible allows at most 180, so a position of 300 becomes 180.
        if (s.m_PanelHeight < position + visible)
            position = std::max(0, s.m_PanelHeight - visible);
        s.m_ScrollPosition = position;
        s.m_TrackLength = std::max(0, usableScreenHeight - 69);
        s.m_ScrollBarRect = {kEditorPanelWidth, 0, kEditorScrollBarWidth, visible};
        s.m_ClientWidth = kEditorPanelWidth + kEditorScrollBarWidth;
        s.m_ClientHeight = visible;
    } else {
        s.m_ContainerHeight = s.m_PanelHeight;
        s.m_VisibleHeight = s.m_PanelHeight;
        s.m_ClientWidth = kEditorPanelWidth;
        s.m_ClientHeight = s.m_PanelHeight;
    }
    return s;
}

// A frame larger than the area is set to the area's top left corner instead of beyond it, since
// the negative half difference is raised to 0.
void CentreMediaEditorFrame(int outerWidth, int outerHeight, int areaX, int areaY, int areaWidth, int areaHeight,
                            int* x, int* y)
{
    *x = areaX + std::max(0, (areaWidth - outerWidth) / 2);
    *y = areaY + std::max(0, (areaHeight - outerHeight) / 2);
}

// ---------------------------------------------------------------------------
// Highlight

void MediaEditorHighlight::Reset(const MediaEditorLayout& layout)
{
    // Only text buttons take part, and only the shown ones, so Tab never stops on a shop without a
    // price.
    std::vector<int> shown;
    for (const EditorControl& c : layout.m_Controls)
        if (c.m_Kind == EditorControlKind::TextButton && c.m_Shown)
            shown.push_back(c.m_Id);
    Reset(layout.m_FirstHighlight, shown);
}

void MediaEditorHighlight::Reset(int firstHighlight, const std::vector<int>& shownButtons)
{
    // Tab searches with upper_bound and needs the ids sorted and without duplicates. A first
    // highlight that is not among the shown buttons becomes 0, which means none.
    m_Shown = shownButtons;
    std::sort(m_Shown.begin(), m_Shown.end());
    m_Shown.erase(std::unique(m_Shown.begin(), m_Shown.end()), m_Shown.end());
    m_Highlighted = std::find(m_Shown.begin(), m_Shown.end(), firstHighlight) != m_Shown.end() ? firstHighlight : 0;
}

// Moves to the next higher id and from the last back to the first: with 10, 11 and 13 shown, 11
// goes to 13 and 13 to 10. Returns the id highlighted before, 0 if there was none.
int MediaEditorHighlight::Tab()
{
    const int old = m_Highlighted;
    if (m_Shown.empty()) {
        m_Highlighted = 0;
        return old;
    }
    const auto next = std::upper_bound(m_Shown.begin(), m_Shown.end(), old);
    m_Highlighted = old == 0 || next == m_Shown.end() ? m_Shown.front() : *next;
    return old;
}

// Gives 0 when no shown button is highlighted, so the caller has to treat 0 as nothing to press.
int MediaEditorHighlight::EnterTarget() const
{
    return std::find(m_Shown.begin(), m_Shown.end(), m_Highlighted) != m_Shown.end() ? m_Highlighted : 0;
}
