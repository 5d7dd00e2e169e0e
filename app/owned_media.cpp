// The video editor's records: loading, storing, list lines, removals with
// every moved row followed, and the whole-collection check.
#include "app/owned_media.h"

#include "app/collection_seams.h"
#include "app/collection_state.h"
#include "app/paths.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/textkeys.h"
#include "app/valuelists.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Moves videos and packs between the collection tables and the editors' contents, and keeps both
// in step when rows go away. LoadEditorContent fills a content, the Gathered functions turn typed
// fields into values, and StoreEditorContent writes the content back. A removal is first prepared
// in the m_Removal fields and then carried out by UpdateOwnedRecord, UpdateElementRecord or
// UpdateAllElements. Rows are linked by number with 0 as the end, and the last row of a table
// fills a freed one, so links, open editors and OpenEditorLists have to follow each move.
wxString Item(const wxString& text)
{
    return text + wxString(kListItemEnd);
}

// The index entry comes back unchecked, and 0 stands for a row outside the index. Code that goes
// on to read the record tests the number with ValidMovieRecord first.
int RecordOfMovie(int movieRow)
{
    if (movieRow < 0 || movieRow >= MovieRecordIndex.GetSize())
        return 0;
    return col::RowId(MovieRecordIndex[movieRow]);
}

// The way back from a record to its movie row. An invalid record gives 0, which callers treat as
// no movie, so they test for a result above 0 before they take it over.
int MovieOfRecord(int record)
{
    return ValidMovieRecord(record) ? (int)col::DatabaseRow(MovieRecord(record)) : 0;
}

// The text of a vocabulary row; empty outside the view.
wxString VocabularyText(const c4_View& vocabulary, int row)
{
    if (row < 0 || row >= vocabulary.GetSize())
        return wxString();
    return FieldWxText(col::Text(vocabulary[row]));
}

// LoadMedia orders the elements of a pack by this key. A row outside the movie table gives an
// empty key instead of failing, so an element whose movie can't be found still gets a place in the
// list.
std::string TitleKey(int movieRow)
{
    if (movieRow < 0 || movieRow >= MovieTable.GetSize())
        return std::string();
    return latin1::MakeSortKey(FieldText(col::Title(MovieTable[movieRow])));
}

// A row that was not written yet reads as 0, the same value that marks an empty place in the
// recent lists. A collection with a short info view therefore behaves as if those places were
// empty.
int InfoValueAt(int row)
{
    if (row < 0 || row >= CollectionInfoView.GetSize())
        return 0;
    return col::InfoValue(CollectionInfoView[row]);
}

// Writing past the end grows the view just far enough to hold the row, so callers need not prepare
// the view. A negative row is ignored.
void SetInfoValue(int row, int value)
{
    if (row < 0)
        return;
    if (row >= CollectionInfoView.GetSize())
        CollectionInfoView.SetSize(row + 1);
    col::InfoValue(CollectionInfoView[row]) = value;
}

// Walks a chain of `table` rows linked by `next` from `head`; calls f(row)
// for each (f returns false to stop). False when the chain leaves the table
// or runs longer than the table (a cycle); the damage is then reported.
template <typename F>
bool WalkChain(const c4_View& table, const c4_IntProp& next, int head, const char* what, F f)
{
    const int size = table.GetSize();
    int row = head;
    for (int steps = 0; row != 0; ++steps) {
        if (!InRange(row, size)) {
            ReportCollectionDamage(wxString::Format("%s links to row %d, outside its table of %d rows", what, row,
                                                    size));
            return false;
        }
        // A sound chain visits a row once and does not visit row 0, so a table of 4 rows allows at
        // most 3 steps. Reaching a further row after as many steps as the table has rows proves a
        // repetition.
        if (steps >= size) {
            ReportCollectionDamage(wxString::Format("%s runs in a circle", what));
            return false;
        }
        // A stop asked for by f counts as success, although the rest of the chain was not looked
        // at. True therefore means that no damage was met so far, not that the whole chain is
        // sound.
        if (!f(row))
            return true;
        // The link is read after f has run, so f must leave the current row and its link in place
        // unless it stops the walk.
        row = next(table[row]);
    }
    return true;
}

// The link that names `row` in a chain: the head (at = 0) or the row whose
// next is it. Found: *at = that row (0 = the head). False when not in the
// chain or the chain is damaged.
bool FindInChain(const c4_View& table, const c4_IntProp& next, int head, int row, const char* what, int* at)
{
    if (head == row) {
        *at = 0;
        return true;
    }
    bool found = false;
    // The walk looks one link ahead and stops at the predecessor, so the row itself is not
    // visited. The caller needs that predecessor to relink the chain around the row. When nothing
    // is found, *at keeps the value it had.
    WalkChain(table, next, head, what, [&](int r) {
        if ((int)next(table[r]) == row) {
            *at = r;
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

// The IdList of a value list, every item looked up or added.
std::string ListToIds(const wxString& list, c4_View& vocabulary, int lastReserved)
{
    std::string ids;
    for (const wxString& item : SplitValueList(list)) {
        // An empty or blank item becomes row 0 and is not added to the vocabulary. It still takes
        // its place in the list, which keeps languages and their sound formats paired by position.
        const int row = (item.empty() || item == " ") ? 0 : FindOrAddName(vocabulary, item, lastReserved);
        AppendIdListRow(ids, row);
    }
    return ids;
}

// The last item of a value list dropped (the one before its final separator).
void DropLastItem(wxString& list)
{
    if (list.empty())
        return;
    size_t end = list.length();
    if (list[end - 1] == kListItemEnd)
        --end;
    // With | as the separator, "A|B|" has its end at 3; the search from 2 finds the separator at
    // 1, and "A|" remains. A list of one item has no earlier separator and becomes empty.
    const size_t before = end == 0 ? wxString::npos : list.rfind(kListItemEnd, end - 1);
    list.erase(before == wxString::npos ? 0 : before + 1);
}

// Row 0 is the single video or, in a pack, the pack's own level; the elements follow from row 1.
// Code that reads row 0 calls this first, because a content may come without rows.
CEditorRow& EnsureRow(CEditorContent& c)
{
    if (c.m_EditView.empty())
        c.m_EditView.emplace_back();
    return c.m_EditView[0];
}

bool PackRowValid(int pack)
{
    return InRange(pack, OwnedPackTable.GetSize());
}

// Counts along the chain instead of trusting the stored size. In a damaged chain the count ends
// where the walk broke off, and an invalid pack counts as 0.
int CountPackElements(int pack)
{
    int n = 0;
    if (PackRowValid(pack))
        WalkChain(OwnedPackElementTable, col::Next, col::Ref(OwnedPackTable[pack]), "A pack's element chain",
                  [&](int) {
                      ++n;
                      return true;
                  });
    return n;
}

// In these modes m_EditedVideoRow is a row of OwnedVideoTable. In pack or store modes the same
// field can hold a row of another table, so a moved video may be followed in these modes alone.
bool ModeHoldsOwnedVideo(int mode)
{
    return mode == ViewOwnedVideo || mode == EditOwnedVideo || mode == EditVideoInPack;
}

// While a pack is still being chosen, the last two of these modes can have a pack row of 0 or -1.
// Code that goes on to use the row has to check it as well.
bool ModeHoldsOwnedPack(int mode)
{
    return mode == ViewOwnedPack || mode == EditOwnedPack || mode == EditVideoInPack || mode == AddNewVideoToPack;
}

std::vector<wxString>& DamageReports()
{
    static std::vector<wxString> reports;
    return reports;
}

// Files the editor of a window in one list under the key, out of every other.
void FileEditor(int windowId, int list, int key)
{
    if (windowId == kNoEditorWindow)
        return;
    // The old entry goes before the new one is added, as an editor can change from a single video,
    // filed in list 2 by video row, to a pack, filed in list 3 by pack row. Otherwise the window
    // would stand in both lists.
    for (c4_View& l : OpenEditorLists) {
        const int at = l.Find(col::WindowId[windowId]);
        if (at >= 0)
            l.RemoveAt(at);
    }
    c4_Row entry;
    col::WindowId(entry) = windowId;
    col::RowId(entry) = key;
    OpenEditorLists[list].Add(entry);
}

} // namespace

// ---------------------------------------------------------------------------
// Modes

bool ModeShowsPack(int mode)
{
    // Rests on the numbers of the modes: below 6 the odd ones show a pack, from 6 on the even ones
    // do. Mode 3 gives true == true, mode 6 false == false, mode 7 true == false. A mode that is
    // added or renumbered has to fit this pattern.
    return (mode % 2 == 1) == (mode < 6);
}

// The store modes lead to an Add mode because store rows are not written over: storing them makes
// a new owned video or pack. -1 means that the mode has no such step.
int ModeAfterEditButton(int mode)
{
    switch (mode) {
    case ViewStoreVideo: return AddStoreVideo;
    case ViewStorePack: return AddStorePack;
    case ViewOwnedVideo: return EditOwnedVideo;
    case ViewOwnedPack: return EditOwnedPack;
    default: return -1;
    }
}

// EditVideoInPack goes back to the single video, since the move into the pack happens on storing
// and until then the video is still one of its own.
int ModeAfterCancelButton(int mode)
{
    switch (mode) {
    case EditOwnedVideo:
    case EditVideoInPack: return ViewOwnedVideo;
    case EditOwnedPack: return ViewOwnedPack;
    default: return -1;
    }
}

// Keeps apart a video that already exists and one that is new: EditOwnedVideo and EditVideoInPack
// lead to each other, while the remaining modes end in AddNewVideoToPack or AddNewVideo.
int ModeAfterPackChoice(int mode, bool pickedPack)
{
    if (pickedPack)
        return mode == EditOwnedVideo ? EditVideoInPack : AddNewVideoToPack;
    return mode == EditVideoInPack ? EditOwnedVideo : AddNewVideo;
}

// ---------------------------------------------------------------------------
// Content

CEditorRow& CEditorContent::Current()
{
    EnsureRow(*this);
    // Index 5 with three rows becomes 2 and a negative one becomes 0; the corrected index is kept
    // in the content. The returned reference points into the vector, so it ends with the next
    // insertion or removal of a row.
    m_CurrentElement = std::max(0, std::min(m_CurrentElement, (int)m_EditView.size() - 1));
    return m_EditView[m_CurrentElement];
}

// A constant content can't be repaired, so a bad index reads row 0 here, and a content without
// rows reads one shared empty row. The index itself stays as it was.
const CEditorRow& CEditorContent::Current() const
{
    static const CEditorRow none;
    if (m_CurrentElement < 0 || m_CurrentElement >= (int)m_EditView.size())
        return m_EditView.empty() ? none : m_EditView[0];
    return m_EditView[m_CurrentElement];
}

// Holds plain pointers that it does not own. The removal and repointing code goes through this
// list to correct row numbers in editors other than the one that asked for the change.
std::vector<CEditorContent*>& OpenEditorContents()
{
    static std::vector<CEditorContent*> contents;
    return contents;
}

// The registration keeps the content's address, so the content must stay at that place and live at
// least as long as the registration.
CEditorContentRegistration::CEditorContentRegistration(CEditorContent& content) : m_Content(&content)
{
    OpenEditorContents().push_back(m_Content);
}

CEditorContentRegistration::~CEditorContentRegistration()
{
    auto& all = OpenEditorContents();
    all.erase(std::remove(all.begin(), all.end(), m_Content), all.end());
}

// ---------------------------------------------------------------------------
// Loading

namespace {

// A store video's or store pack element's shared values into an edit row.
template <typename Row>
void StoreTracksInto(CEditorRow& r, const Row& v)
{
    // Store rows number their values in the store vocabularies, owned rows in the user's. The row
    // numbers don't carry over from one to the other, so the editor holds texts, and storing looks
    // them up again.
    r.m_ImageType = VocabularyText(PictureFormatTable, col::PictureFormat(v));
    r.m_LanguageValues = IdListToText(FieldText(col::Languages(v)), LanguageTable);
    r.m_SoundValues = IdListToText(FieldText(col::SoundFormats(v)), SoundFormatTable);
    r.m_SubtitleValues = IdListToText(FieldText(col::Subtitles(v)), SubtitleTable);
}

// Fills row 0, which LoadEditorContent has put in place before the call. A row outside the store
// table gives false before anything is written.
bool LoadStoreVideo(CEditorContent& c)
{
    CEditorRow& r = c.m_EditView[0];
    const int row = c.m_EditedVideoRow;
    if (row < 0 || row >= ExistingVideoTable.GetSize())
        return false;
    c4_RowRef v = ExistingVideoTable[row];
    // A store video of a series keeps its seasons or episodes text in its
    // shop-code column, as the video menus read it.
    if (c.m_IsSeries)
        c.m_SeasonsText = FieldWxText(col::ShopCode(v));
    c.m_DiscCount = col::DiscCount(v);
    // The stored media type is one lower than its vocabulary row: a stored 0 shows row 1, and a
    // stored -1 shows row 0.
    c.m_MediaTypeText = VocabularyText(MediaTypeTable, col::MediaType(v) + 1);
    c.m_StudioText = VocabularyText(StudioTable, col::Studio(v));
    c.m_ReleaseDate = col::ReleaseMonth(v);
    r.m_EditionValue = VocabularyText(EditionTable, col::Edition(v));
    r.m_RunningTime = col::RunningTime(v);
    StoreTracksInto(r, v);
    r.m_DetailValues = IdListToText(FieldText(col::Details(v)), DetailTable);
    return true;
}

bool LoadStorePack(CEditorContent& c)
{
    const int pack = c.m_EditedPackRow, row = c.m_EditedVideoRow;
    if (pack < 0 || pack >= ExistingPackTable.GetSize() || row < 0 || row >= ExistingPackVideoTable.GetSize())
        return false;
    c4_RowRef p = ExistingPackTable[pack];
    c4_RowRef v = ExistingPackVideoTable[row];
    c.m_PackName = c.m_PackNameAsLoaded = FieldWxText(col::Text(p));
    c.m_PackDescription = FieldWxText(col::Description(p));
    c.m_DiscCount = col::DiscCount(v);
    c.m_MediaTypeText = VocabularyText(MediaTypeTable, col::MediaType(v) + 1);
    c.m_StudioText = VocabularyText(StudioTable, col::Studio(v));
    c.m_ReleaseDate = col::ReleaseMonth(v);
    c.m_PackDetailsText = IdListToText(FieldText(col::Details(v)), DetailTable);
    // The running time is that of the whole pack, so it goes to row 0. The other rows are copies
    // of one element with the shared picture, language, sound and subtitle values, as the store
    // keeps these once for the pack.
    CEditorRow row0;
    row0.m_RunningTime = col::RunningTime(v);
    row0.m_LinkedRow = c.m_EditorMovie;
    row0.m_Lower = TitleKey(c.m_EditorMovie);
    c.m_EditView.assign(1, row0);
    CEditorRow element;
    StoreTracksInto(element, v);
    const bool sound = WalkChain(PackLinkTable, col::NextOfPack, col::Ref(p), "A store pack's member chain", [&](int m) {
        CEditorRow r = element;
        r.m_LinkedRow = col::Ref(PackLinkTable[m]);
        r.m_Lower = TitleKey(r.m_LinkedRow);
        c.m_EditView.push_back(r);
        return true;
    });
    c.m_ElementCount = (int)c.m_EditView.size() - 1;
    // The editor opens on the first member, or on the pack's own level when the chain gave no
    // member.
    c.m_CurrentElement = c.m_ElementCount > 0 ? 1 : 0;
    // The store's stated size can differ from the number of members linked to movies. The flag
    // records that difference; it is not treated as damage.
    c.m_IncompletePack = col::PackSize(p) != c.m_ElementCount;
    return sound;
}

// An owned video's or pack element's own values into an edit row, in the
// user's vocabularies.
template <typename Row>
void OwnedValuesInto(CEditorRow& r, const Row& v)
{
    r.m_EditionValue = VocabularyText(UserEditionTable, col::Edition(v));
    r.m_ImageType = VocabularyText(UserPictureFormatTable, col::PictureFormat(v));
    r.m_RunningTime = col::RunningTime(v);
    r.m_LanguageValues = IdListToText(FieldText(col::Languages(v)), UserLanguageTable);
    r.m_SoundValues = IdListToText(FieldText(col::SoundFormats(v)), UserSoundFormatTable);
    r.m_SubtitleValues = IdListToText(FieldText(col::Subtitles(v)), UserSubtitleTable);
    r.m_DetailValues = IdListToText(FieldText(col::Details(v)), UserDetailTable);
}

bool LoadOwnedVideo(CEditorContent& c)
{
    CEditorRow& r = c.m_EditView[0];
    const int row = c.m_EditedVideoRow;
    if (!InRange(row, OwnedVideoTable.GetSize())) {
        ReportCollectionDamage(wxString::Format("the owned video %d does not exist", row));
        return false;
    }
    c4_RowRef v = OwnedVideoTable[row];
    c.m_DiscCount = col::DiscCount(v);
    // The row is kept beside its text because FillEditedRecord passes it on as the previous media
    // type when the video is stored again.
    c.m_LoadedMediaTypeRow = col::MediaType(v) + 1;
    c.m_MediaTypeText = VocabularyText(UserMediaTypeTable, c.m_LoadedMediaTypeRow);
    c.m_LoadedStudio = col::Studio(v);
    c.m_StudioText = VocabularyText(UserStudioTable, c.m_LoadedStudio);
    c.m_ReleaseDate = c.m_LoadedReleaseDate = col::ReleaseMonth(v);
    c.m_LocationText = FieldWxText(col::Location(v));
    c.m_BarcodeText = FieldWxText(col::BarcodeText(v));
    // Shown for a series only, but kept for any video so that an edit never
    // drops it.
    c.m_SeasonsText = FieldWxText(col::Seasons(v));
    OwnedValuesInto(r, v);
    // The video names its movie; an editor opened for it from elsewhere
    // (an extracted element) still edits that movie's video.
    const int movie = MovieOfRecord(col::Ref(v));
    // A record that leads to no movie leaves the movie the editor was opened for, so the row keeps
    // a title key and a link.
    if (movie > 0) {
        r.m_LinkedRow = c.m_EditorMovie = movie;
        r.m_Lower = TitleKey(movie);
    }
    return true;
}

void LoadNewVideo(CEditorContent& c, const wxString& editLocation, const wxString& editMediaType)
{
    c.m_DiscCount = 1;
    const int lastMediaType = UserMediaTypeTable.GetSize() - 1;
    // The remembered media type may lie past the end of the user's table. It is pulled back to the
    // last row before it is used: with 4 rows, a remembered 9 becomes 3. An empty table gives 0.
    if (InfoValueAt(kRecentMediaTypeInfoRow) > lastMediaType)
        SetInfoValue(kRecentMediaTypeInfoRow, std::max(0, lastMediaType));
    // A given location brings its own media type, so the remembered one applies just when no
    // location was passed.
    if (!editLocation.empty()) {
        c.m_LocationText = editLocation;
        c.m_MediaTypeText = editMediaType;
    } else {
        c.m_MediaTypeText = VocabularyText(UserMediaTypeTable, InfoValueAt(kRecentMediaTypeInfoRow));
    }
    // An empty place in the recent languages gives -1 here, which is raised to 0 so that the list
    // starts with vocabulary row 0.
    const int language = std::max(0, RecentEntryRow(InfoValueAt(kRecentLanguagesInfoRow)));
    c.m_EditView[0].m_LanguageValues = Item(VocabularyText(UserLanguageTable, language));
}

} // namespace

bool LoadEditorContent(CEditorContent& c, int mode, int videoRow, int packRow, int currentMovie,
                       const wxString& editLocation, const wxString& editMediaType)
{
    // Everything in the content is reset, m_WindowId included, so a caller has to set the window
    // after this call and not before it.
    c = CEditorContent();
    c.m_Mode = mode;
    c.m_ShowsPack = ModeShowsPack(mode);
    c.m_EditorMovie = currentMovie;
    c.m_EditedVideoRow = videoRow;
    // A pack row of -1 is not a row but the mark of a series. It has to be set before the loading
    // below, as LoadStoreVideo reads m_IsSeries to decide about the seasons text.
    if (packRow == -1)
        c.m_IsSeries = true;
    else
        c.m_EditedPackRow = packRow;
    CEditorRow row;
    row.m_LinkedRow = currentMovie;
    row.m_VideoChain = videoRow;
    row.m_Lower = TitleKey(currentMovie);
    c.m_EditView.assign(1, row);

    bool ok = true;
    switch (mode) {
    case ViewOwnedPack:
        // Row 0 stands for the pack and not for the current movie, so it is emptied. m_EditorMovie
        // still names the movie, and LoadMedia uses that to select its element.
        c.m_EditView[0] = CEditorRow();
        ok = LoadMedia(c);
        break;
    case ViewStoreVideo:
    case AddStoreVideo: ok = LoadStoreVideo(c); break;
    case ViewStorePack:
    case AddStorePack: ok = LoadStorePack(c); break;
    case ViewOwnedVideo: ok = LoadOwnedVideo(c); break;
    case AddNewVideo: LoadNewVideo(c, editLocation, editMediaType); break;
    default: break;
    }
    // A failed load may have left some rows behind. They are replaced by the starting row, so that
    // the editor has one consistent row to show along with the false result.
    if (!ok) {
        c.m_EditView.assign(1, row);
        c.m_ElementCount = c.m_CurrentElement = 0;
    }
    return ok;
}

bool LoadMedia(CEditorContent& c)
{
    EnsureRow(c);
    // Row 0 stays and the element rows are rebuilt. That matters when a video is being added to a
    // pack: row 0 is then the video with its typed values, and only the pack's values and elements
    // around it change.
    c.m_EditView.resize(1);
    c.m_ElementCount = 0;
    const int pack = c.m_EditedPackRow;
    if (!PackRowValid(pack)) {
        ReportCollectionDamage(wxString::Format("the pack %d does not exist", pack));
        c.m_CurrentElement = 0;
        return false;
    }
    c4_RowRef p = OwnedPackTable[pack];
    c.m_DiscCount = col::DiscCount(p);
    c.m_PackName = c.m_PackNameAsLoaded = FieldWxText(col::Text(p));
    c.m_MediaTypeText = VocabularyText(UserMediaTypeTable, col::MediaType(p) + 1);
    c.m_StudioText = VocabularyText(UserStudioTable, col::Studio(p));
    c.m_PackDetailsText = IdListToText(FieldText(col::Details(p)), UserDetailTable);
    c.m_ReleaseDate = col::ReleaseMonth(p);
    c.m_LocationText = FieldWxText(col::Location(p));
    // A video being added to the pack keeps its own values as loaded.
    if (c.m_Mode != EditVideoInPack && c.m_Mode != AddNewVideoToPack) {
        c.m_LoadedMediaTypeRow = col::MediaType(p) + 1;
        c.m_LoadedStudio = col::Studio(p);
        c.m_LoadedDetailIds = FieldText(col::Details(p));
        c.m_LoadedReleaseDate = c.m_ReleaseDate;
    }

    const bool sound = WalkChain(OwnedPackElementTable, col::Next, col::Ref(p), "A pack's element chain", [&](int e) {
        c4_RowRef el = OwnedPackElementTable[e];
        ++c.m_ElementCount;
        CEditorRow r;
        OwnedValuesInto(r, el);
        r.m_VideoChain = e;
        r.m_LinkedRow = MovieOfRecord(col::Ref(el));
        r.m_Lower = TitleKey(r.m_LinkedRow);
        int at = c.m_ElementCount;
        // Sorts by insertion on the title key, from position 1. Keys b, a, c go to 1, then 1
        // (moving b to 2), then 3. Equal titles keep their chain order, because just a smaller key
        // is put in front.
        for (int q = 1; q < c.m_ElementCount; ++q) {
            if (latin1::CompareFolded(r.m_Lower, c.m_EditView[q].m_Lower) < 0) {
                at = q;
                break;
            }
        }
        c.m_EditView.insert(c.m_EditView.begin() + at, r);
        // The selection goes to the element of the editor's movie. For other elements, one
        // inserted at or before the selected row moves the selection on by one, so that it stays
        // with the same element.
        if (r.m_LinkedRow == c.m_EditorMovie)
            c.m_CurrentElement = at;
        else if (c.m_CurrentElement >= at)
            ++c.m_CurrentElement;
        return true;
    });
    // The old selection may come from a longer list; with two elements, a leftover index of 5
    // becomes 2.
    c.m_CurrentElement = std::max(0, std::min(c.m_CurrentElement, c.m_ElementCount));
    return sound;
}

bool ReRegisterForPack(CEditorContent& c, int windowId, int* takenOver)
{
    if (takenOver)
        *takenOver = -1;
    EnsureRow(c);
    // The single video is noted before the pack is loaded, since it has to leave its movie's own
    // chain when it moves into the pack. FillEditedRecord later takes the moved row from these
    // fields.
    if (c.m_Mode == EditVideoInPack) {
        c.m_RemovalMovie = c.m_EditView[0].m_LinkedRow;
        c.m_RemovalRecord = RecordOfMovie(c.m_RemovalMovie);
        c.m_RemovalRow = c.m_EditView[0].m_VideoChain;
    }
    // Both 0 and -1 mean that no existing pack is chosen, so there is nothing to load or to file
    // the window under.
    if (c.m_EditedPackRow <= 0)
        return true;
    c4_View& packs = OpenEditorLists[3];
    for (int i = 0; i < packs.GetSize(); ++i) {
        const int other = col::WindowId(packs[i]);
        // A different window on the same pack is just reported through takenOver; its entry stays
        // in the list. What happens to that window is left to the caller.
        if (col::RowId(packs[i]) == c.m_EditedPackRow && other != windowId) {
            if (takenOver)
                *takenOver = other;
            break;
        }
    }
    FileEditor(windowId, 3, c.m_EditedPackRow);
    return LoadMedia(c);
}

// ---------------------------------------------------------------------------
// Gathering and checking

namespace {

int Decimal(const wxString& text)
{
    long value = 0;
    // The text is copied because Trim changes the string it is called on. ToLong accepts the text
    // only when the whole of it is a number, so "12a" and an empty field both give 0.
    return wxString(text).Trim(true).Trim(false).ToLong(&value) ? (int)value : 0;
}

} // namespace

// Hours "1" and minutes "45" give 105. Each field may be empty and minutes may exceed 59, so ""
// and "105" give the same result.
int GatheredRunningTime(const wxString& hours, const wxString& minutes)
{
    return Decimal(hours) * 60 + Decimal(minutes);
}

int GatheredReleaseDate(const wxString& month, const wxString& year)
{
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    int m = 0;
    for (int i = 0; i < 12; ++i)
        if (month == months[i])
            m = i + 1;
    // Thirteen values to a year leave room for month 0, a year without a known month. MAR and 1999
    // give 1999 * 13 + 3 = 25990, from which 25990 / 13 and 25990 % 13 return the two parts. The
    // month must match in capitals.
    return Decimal(year) * 13 + m;
}

// The leading S tells a number of seasons from an episodes text within the same field. Seasons "3"
// give "S3", and they win when both fields are filled.
wxString GatheredSeasons(const wxString& seasons, const wxString& episodes)
{
    if (!seasons.empty())
        return "S" + seasons;
    return episodes;
}

// An empty line becomes a blank item instead of being dropped, so the number of items equals the
// number of lines, and sound lines stay beside their language lines.
wxString GatheredList(const std::vector<wxString>& lineValues)
{
    wxString list;
    for (const wxString& v : lineValues)
        list += Item(v.empty() ? wxString(" ") : v);
    return list;
}

// Compares the Latin-1 bytes, so capitals matter. The results differ in meaning: 0 for no name at
// all, -1 for a name that no pack has yet. The search starts at 1, as row 0 is the head of the
// name order.
int PackRowNamed(const wxString& name)
{
    if (name.empty())
        return 0;
    const std::string bytes = latin1::FromWx(name);
    for (int r = 1; r < OwnedPackTable.GetSize(); ++r)
        if (FieldText(col::Text(OwnedPackTable[r])) == bytes)
            return r;
    return -1;
}

const char* const MixedLanguagesTitle = "Problem with Languages";
const char* const MixedLanguagesLine1 = "There can't be at the same time";
const char* const MixedLanguagesLine2 = "SILENT and TALKIE tracks";
const char* const EmptyMediaTypeTitle = "ABORTED: media type is empty";
const char* const EmptyMediaTypeLine1 = "You MUST enter a media type";

// A blank item counts as silent and any named language as talkie. Several blanks alone or several
// names alone are accepted; just the mixture is refused.
bool LanguagesMixSilentAndTalkie(const wxString& languageValues)
{
    bool silent = false, talkie = false;
    for (const wxString& item : SplitValueList(languageValues)) {
        if (item.empty() || item == " ")
            silent = true;
        else
            talkie = true;
    }
    return silent && talkie;
}

// ---------------------------------------------------------------------------
// Storing

void FillEditedRecord(const CEditorContent& c, CEditedRecord& e)
{
    e = CEditedRecord();
    const int mode = c.m_Mode;
    // AddStoreVideo and AddNewVideo both fall to the default: a video taken from the store is
    // stored like a typed one, as a new owned video.
    switch (mode) {
    case EditOwnedVideo: e.m_StoreMode = kStoreEditedVideo; break;
    case EditVideoInPack: e.m_StoreMode = kStoreMoveVideoIntoPack; break;
    case EditOwnedPack: e.m_StoreMode = kStoreEditedPack; break;
    case AddNewVideoToPack: e.m_StoreMode = kStoreAddVideoToPack; break;
    case AddStorePack: e.m_StoreMode = kStoreNewPack; break;
    default: e.m_StoreMode = kStoreNewVideo; break;
    }
    e.m_IsPack = ModeShowsPack(mode);
    // A typed name that names no pack yet (-1) makes a new pack of that name.
    if (mode == EditVideoInPack || mode == AddNewVideoToPack || mode == EditOwnedPack)
        e.m_PackRow = std::max(0, c.m_EditedPackRow);
    e.m_ElementCount = e.m_IsPack ? c.m_ElementCount : 0;
    // A pack without a row has no stored elements yet, so a count left from an earlier choice must
    // not count. AddStorePack is the exception: it has no row either, but its rows are the
    // elements to be created.
    if (e.m_IsPack && e.m_PackRow == 0 && mode != AddStorePack)
        e.m_ElementCount = 0;
    e.m_DiscCount = c.m_DiscCount;
    e.m_MediaTypeText = c.m_MediaTypeText;
    e.m_StudioText = c.m_StudioText;
    e.m_PackDetailsText = c.m_PackDetailsText;
    e.m_PackName = c.m_PackName;
    e.m_OpeningPackName = c.m_PackNameAsLoaded;
    if (e.m_IsPack && e.m_PackRow == 0)
        e.m_OpeningPackName.clear(); // a new pack's name is made unique
    e.m_Location = c.m_LocationText;
    e.m_BarcodeText = mode == EditOwnedVideo ? c.m_BarcodeText : wxString();
    // A pack keeps no seasons; a single video keeps what the editor holds.
    e.m_SeasonsText = e.m_IsPack ? wxString() : c.m_SeasonsText;
    e.m_ReleaseMonth = c.m_ReleaseDate;
    if (mode == EditOwnedVideo || mode == EditVideoInPack || mode == EditOwnedPack)
        e.m_PreviousMediaTypeRow = c.m_LoadedMediaTypeRow;
    // The row noted for removal comes first, as FollowMovedOwnedVideo keeps it up to date when
    // other videos are removed. Row 0's own link serves when nothing was noted.
    if (mode == EditVideoInPack)
        e.m_MovedVideoRow = c.m_RemovalRow > 0 ? c.m_RemovalRow : (c.m_EditView.empty() ? 0 : c.m_EditView[0].m_VideoChain);

    // A pack passes row 0 and its elements, so an element count of 3 means 4 rows; a single video
    // passes row 0 alone. The second bound in the loop covers a view with fewer rows than the
    // count says.
    const size_t rows = e.m_IsPack ? (size_t)e.m_ElementCount + 1 : 1;
    for (size_t i = 0; i < rows && i < c.m_EditView.size(); ++i) {
        const CEditorRow& r = c.m_EditView[i];
        CEditedElement el;
        el.m_Ref = r.m_LinkedRow;
        // Only owned rows are written over; a store row or a new video is new.
        if ((i == 0 && (mode == EditOwnedVideo || mode == EditVideoInPack)) ||
            (i > 0 && mode != AddStorePack))
            el.m_FirstVideo = r.m_VideoChain;
        el.m_EditionValue = r.m_EditionValue;
        el.m_ImageType = r.m_ImageType;
        el.m_LanguageValues = r.m_LanguageValues;
        el.m_SoundValues = r.m_SoundValues;
        el.m_SubtitleValues = r.m_SubtitleValues;
        el.m_DetailValues = r.m_DetailValues;
        el.m_RunningTime = r.m_RunningTime;
        e.m_Elements.push_back(el);
    }
    // StoreEditorContent reads element 0 after storing, so the record has to have at least one.
    if (e.m_Elements.empty())
        e.m_Elements.emplace_back();
}

CStoreOutcome StoreEditorContent(CEditorContent& c, bool save)
{
    CStoreOutcome out;
    EnsureRow(c);
    // Both refusals come before anything is written: they return with m_Stored false and with
    // texts for the user. The language test looks at the currently selected row.
    if (LanguagesMixSilentAndTalkie(c.Current().m_LanguageValues)) {
        out.m_RefusalTitle = MixedLanguagesTitle;
        out.m_RefusalLine1 = MixedLanguagesLine1;
        out.m_RefusalLine2 = MixedLanguagesLine2;
        return out;
    }
    // The test works on a trimmed copy, so a media type made of blanks is refused while the
    // content keeps the text as typed.
    if (wxString(c.m_MediaTypeText).Trim(true).Trim(false).empty()) {
        out.m_RefusalTitle = EmptyMediaTypeTitle;
        out.m_RefusalLine1 = EmptyMediaTypeLine1;
        return out;
    }
    const int mode = c.m_Mode;
    const bool pack = ModeShowsPack(mode);
    const bool growing = mode == EditVideoInPack || mode == AddNewVideoToPack;
    CEditedRecord e;
    FillEditedRecord(c, e);
    // SaveVideoRecord also fails on a text that can't be stored, which is no damage to the
    // collection. The report is made just when FirstUnstorableText finds no such text.
    if (!SaveVideoRecord(e)) {
        if (FirstUnstorableText(e).empty())
            ReportCollectionDamage("a row the video names lies outside its table; it was not stored whole");
        return out;
    }
    out.m_Stored = true;

    // What storing produced.
    int mediaRow = 0;
    std::string languages, subtitles, details;
    // A video that was added to a pack is element 0. In a plain pack edit it is the selected
    // element, and selecting the pack's own level gives -1, so that no languages or subtitles
    // reach the recent lists.
    int storedElement = growing ? 0 : (pack ? c.m_CurrentElement : 0);
    if (pack && !growing && storedElement == 0)
        storedElement = -1; // the pack level: no element of its own
    if (pack) {
        c.m_EditedPackRow = e.m_PackRow;
        // The values are read back from the stored row, because the recent lists and the m_Loaded
        // fields need the vocabulary row numbers while the editor holds texts.
        c4_RowRef p = OwnedPackTable[e.m_PackRow];
        mediaRow = col::MediaType(p) + 1;
        c.m_LoadedStudio = col::Studio(p);
        c.m_LoadedDetailIds = details = FieldText(col::Details(p));
        c.m_LoadedReleaseDate = col::ReleaseMonth(p);
        if (storedElement >= 0 && storedElement < (int)e.m_Elements.size()) {
            const int row = e.m_Elements[storedElement].m_FirstVideo;
            if (InRange(row, OwnedPackElementTable.GetSize())) {
                languages = FieldText(col::Languages(OwnedPackElementTable[row]));
                subtitles = FieldText(col::Subtitles(OwnedPackElementTable[row]));
            }
        }
    } else {
        const int row = e.m_Elements[0].m_FirstVideo;
        if (InRange(row, OwnedVideoTable.GetSize())) {
            c4_RowRef v = OwnedVideoTable[row];
            mediaRow = col::MediaType(v) + 1;
            c.m_LoadedStudio = col::Studio(v);
            c.m_LoadedReleaseDate = col::ReleaseMonth(v);
            languages = FieldText(col::Languages(v));
            subtitles = FieldText(col::Subtitles(v));
            details = FieldText(col::Details(v));
        }
    }
    c.m_LoadedMediaTypeRow = mediaRow;
    SetInfoValue(kRecentMediaTypeInfoRow, mediaRow);
    // For languages an id of 0 is a real choice, the silent one, so it enters the recent list. For
    // subtitles and details it means nothing was chosen and is skipped.
    PushRecentIds(kRecentLanguagesInfoRow, languages, false);
    PushRecentIds(kRecentSubtitlesInfoRow, subtitles, true);
    PushRecentIds(kRecentDetailsInfoRow, details, true);
    c.m_PackName = c.m_PackNameAsLoaded = e.m_PackName;

    if (pack) {
        // The mode has to change before LoadMedia runs: in the two modes that add a video to a
        // pack, LoadMedia leaves the m_Loaded fields alone, and they would not take the pack's
        // values.
        if (mode != EditOwnedPack) {
            c.m_Mode = ViewOwnedPack; // the pack's own values as loaded
            LoadMedia(c);
        } else {
            // The rows stay; new elements of a store pack have their rows now.
            for (size_t i = 1; i < c.m_EditView.size() && i < e.m_Elements.size(); ++i)
                c.m_EditView[i].m_VideoChain = e.m_Elements[i].m_FirstVideo;
        }
        out.m_NewMode = ViewOwnedPack;
        // Row 0 is not an element, so 4 rows give a title that starts with "3-pack".
        out.m_FrameTitle = wxString::Format("%d-pack   %s", (int)c.m_EditView.size() - 1, c.m_PackName);
        FileEditor(c.m_WindowId, 3, c.m_EditedPackRow);
    } else {
        // A new video gets its row number from the storing, and both fields that name it must
        // agree, as later removals look for either. An edited video keeps its row.
        if (mode != EditOwnedVideo)
            c.m_EditedVideoRow = c.m_EditView[0].m_VideoChain = e.m_Elements[0].m_FirstVideo;
        out.m_NewMode = ViewOwnedVideo;
        FileEditor(c.m_WindowId, 2, c.m_EditedVideoRow);
    }
    c.m_Mode = out.m_NewMode;
    c.m_ShowsPack = ModeShowsPack(c.m_Mode);
    if (save) {
        const SaveResult saved = SaveCollection();
        // A result of SavedNotFlushed counts as saved too. Without the save argument m_Saved keeps
        // its default, while m_Stored already tells that the tables changed.
        out.m_Saved = saved == SaveResult::Saved || saved == SaveResult::SavedNotFlushed;
    }
    return out;
}

// An info row that was not written reads as 0, so 0 has to mean an empty place. Vocabulary row 0
// is therefore kept as -1: entry 7 gives row 7, entry -1 gives row 0, and entry 0 gives -1 for
// none.
int RecentEntryRow(int entry)
{
    if (entry > 0)
        return entry;
    return entry == -1 ? 0 : -1;
}

std::vector<int> RecentEntries(int firstInfoRow)
{
    std::vector<int> entries;
    for (int i = 0; i < kRecentEntries; ++i)
        entries.push_back(InfoValueAt(firstInfoRow + i));
    return entries;
}

void PushRecentIds(int firstInfoRow, const std::string& ids, bool skipUnset)
{
    // At most the first ten bytes of the list are used. p is the place for the next id, so the ids
    // of one list end up at the front in their own order rather than reversed.
    std::vector<int> rows = DecodeIdList(ids.substr(0, 10));
    int p = 0;
    for (int id : rows) {
        if (p >= kRecentEntries)
            break;
        if (skipUnset && id <= 0)
            continue;
        const int entry = id == 0 ? -1 : id;
        if (InfoValueAt(firstInfoRow + p) == entry) {
            ++p;
            continue;
        }
        int found = kRecentEntries - 1;
        // With four places holding 5, 3, 8, 2, an 8 is found at place 2; 5 and 3 move down and the
        // result is 8, 5, 3, 2. A new 9 is not found, so the last place is given up: 9, 5, 3, 8.
        // That default is why the search can leave out the last place.
        for (int q = p + 1; q < kRecentEntries - 1; ++q) {
            if (InfoValueAt(firstInfoRow + q) == entry) {
                found = q;
                break;
            }
        }
        for (int k = found; k > p; --k)
            SetInfoValue(firstInfoRow + k, InfoValueAt(firstInfoRow + k - 1));
        SetInfoValue(firstInfoRow + p, entry);
        ++p;
    }
}

// ---------------------------------------------------------------------------
// Lines

namespace {

// Pairs a kind of list with the user's vocabulary it draws from and the info row where its recent
// entries start. It points to the global view and does not own it.
struct ListPlace {
    const c4_View* vocabulary;
    int recentRow;
};

// The default serves both the details of an element and those of the pack, which share one
// vocabulary and one recent list.
ListPlace PlaceOf(MediaListKind kind)
{
    switch (kind) {
    case LanguageList: return {&UserLanguageTable, kRecentLanguagesInfoRow};
    case SubtitleList: return {&UserSubtitleTable, kRecentSubtitlesInfoRow};
    default: return {&UserDetailTable, kRecentDetailsInfoRow};
    }
}

const wxString& ListOf(const CEditorContent& c, MediaListKind kind)
{
    const CEditorRow& r = c.Current();
    switch (kind) {
    case LanguageList: return r.m_LanguageValues;
    case SubtitleList: return r.m_SubtitleValues;
    case DetailList: return r.m_DetailValues;
    default: return c.m_PackDetailsText;
    }
}

// Current() is called for its effect: it corrects the index, so the constant version below picks
// the same row. The cast is allowed because the content itself is not constant. The reference
// lasts until the rows change.
wxString& ListOf(CEditorContent& c, MediaListKind kind)
{
    EnsureRow(c);
    c.Current();
    return const_cast<wxString&>(ListOf(static_cast<const CEditorContent&>(c), kind));
}

} // namespace

// Offers the value for a new line: first the recent entries in their order, then the vocabulary
// from its start, skipping whatever already stands on a line. If all of them are in use the result
// is empty.
wxString ListLineCandidate(const CEditorContent& c, MediaListKind kind)
{
    const ListPlace place = PlaceOf(kind);
    const std::vector<wxString> lines = SplitValueList(ListOf(c, kind));
    // A line shows a blank (its caption) for an empty item too.
    auto shown = [](const wxString& text) { return text.empty() ? wxString(" ") : text; };
    auto onLine = [&](const wxString& text) {
        for (const wxString& l : lines)
            if (shown(l) == shown(text))
                return true;
        return false;
    };
    for (int entry : RecentEntries(place.recentRow)) {
        const int row = RecentEntryRow(entry);
        if (row < 0)
            break; // the entries after an empty one are empty too
        // An entry can point past the end of the vocabulary. It is skipped rather than ending the
        // search, as entries after it may still be good.
        if (row >= place.vocabulary->GetSize())
            continue;
        const wxString text = row == 0 ? wxString(" ") : VocabularyText(*place.vocabulary, row);
        if (!text.empty() && !onLine(text))
            return text;
    }
    // Row 0 is left out here, so a blank is proposed just when the recent list holds it.
    for (int row = 1; row < place.vocabulary->GetSize(); ++row) {
        const wxString text = VocabularyText(*place.vocabulary, row);
        if (!text.empty() && !onLine(text))
            return text;
    }
    return wxString();
}

// A language and its sound format belong together by position, so a new language line brings a
// blank sound item with it. Without that, the following sounds would stand beside the wrong
// language.
void AddListLine(CEditorContent& c, MediaListKind kind)
{
    const wxString candidate = ListLineCandidate(c, kind);
    ListOf(c, kind) += Item(candidate);
    if (kind == LanguageList)
        c.Current().m_SoundValues += Item(" ");
}

// The counterpart of AddListLine: the sound item that belongs to the last language goes too, which
// keeps both lists equally long.
void DropListLine(CEditorContent& c, MediaListKind kind)
{
    DropLastItem(ListOf(c, kind));
    if (kind == LanguageList)
        DropLastItem(c.Current().m_SoundValues);
}

// ---------------------------------------------------------------------------
// Removals

void PrepareVideoRemoval(CEditorContent& c)
{
    EnsureRow(c);
    // Row 0 may have no movie link of its own; the movie the editor was opened for then stands in.
    // The movie is what the record is looked up from again when the removal is carried out.
    c.m_RemovalMovie = c.m_EditView[0].m_LinkedRow > 0 ? c.m_EditView[0].m_LinkedRow : c.m_EditorMovie;
    c.m_RemovalRecord = RecordOfMovie(c.m_RemovalMovie);
    c.m_RemovalRow = c.m_EditView[0].m_VideoChain;
}

void PrepareElementRemoval(CEditorContent& c, int index)
{
    // An index above 0 says that m_RemovalRow is a pack element's row, 0 that it is a single
    // video's. The two tables number their rows separately, so code that follows moved rows needs
    // this to tell a video 5 from an element 5. A bad index clears the other fields, and the
    // removal is then refused.
    c.m_RemovalIndex = index;
    if (index < 1 || index >= (int)c.m_EditView.size()) {
        c.m_RemovalMovie = c.m_RemovalRecord = c.m_RemovalRow = 0;
        return;
    }
    c.m_RemovalMovie = c.m_EditView[index].m_LinkedRow;
    c.m_RemovalRecord = RecordOfMovie(c.m_RemovalMovie);
    c.m_RemovalRow = c.m_EditView[index].m_VideoChain;
}

// To be called when an owned video's row has moved in the table. Besides the shown video it
// corrects a removal that was prepared but not yet confirmed, which would otherwise hit whichever
// video has the old number.
void FollowMovedOwnedVideo(int fromRow, int toRow)
{
    for (CEditorContent* c : OpenEditorContents()) {
        if (!ModeHoldsOwnedVideo(c->m_Mode))
            continue;
        if (c->m_EditedVideoRow == fromRow)
            c->m_EditedVideoRow = toRow;
        if (!c->m_EditView.empty() && c->m_EditView[0].m_VideoChain == fromRow)
            c->m_EditView[0].m_VideoChain = toRow;
        if (c->m_RemovalRow == fromRow && c->m_RemovalIndex == 0)
            c->m_RemovalRow = toRow;
    }
}

namespace {

// A removal confirmed after another one moved the movie's record: the
// record is looked up again from the movie.
void RefreshRemovalRecord(CEditorContent& c)
{
    // Removing a record can give another record a new number, while the movie's row stays the
    // same. If the lookup gives no valid record, the prepared one is kept and faces the checks of
    // the caller.
    const int record = RecordOfMovie(c.m_RemovalMovie);
    if (c.m_RemovalMovie > 0 && ValidMovieRecord(record))
        c.m_RemovalRecord = record;
}

} // namespace

bool UpdateOwnedRecord(CEditorContent& c)
{
    RefreshRemovalRecord(c);
    const int row = c.m_RemovalRow, record = c.m_RemovalRecord;
    // The row must still name the same record, which turns away a removal whose row has since been
    // given to another movie's video. This case is not damage and returns false without a report.
    if (!ValidMovieRecord(record) || !InRange(row, OwnedVideoTable.GetSize()) ||
        (int)col::Ref(OwnedVideoTable[row]) != record)
        return false;
    int at = 0;
    // The chain is searched before anything is removed. A video that names its movie but is
    // missing from the movie's chain is reported, and nothing is unlinked.
    if (!FindInChain(OwnedVideoTable, col::Next, col::FirstVideo(MovieRecord(record)), row, "A movie's video chain",
                     &at)) {
        ReportCollectionDamage(wxString::Format("the owned video %d is missing from its movie's chain", row));
        return false;
    }
    return RemoveOwnedVideo(record, row, true);
}

namespace {

// Every reference to element row `from` now names `to`: the chain link of
// its pack (found through its movie's memberships) and the editors of it.
void RepointElement(int from, int to)
{
    // The moved row has already been copied to its new place, so the movie is read there. An
    // element does not name its pack, so the packs of its movie are searched for a chain that
    // still leads to the old number.
    const int record = col::Ref(OwnedPackElementTable[to]);
    if (!ValidMovieRecord(record))
        return;
    int fixedPack = 0;
    WalkChain(OwnedPackLinkTable, col::Next, col::FirstPackLink(MovieRecord(record)), "A movie's pack chain",
              [&](int link) {
                  const int pack = col::PackRef(OwnedPackLinkTable[link]);
                  if (!PackRowValid(pack))
                      return true;
                  c4_RowRef p = OwnedPackTable[pack];
                  if ((int)col::Ref(p) == from) {
                      col::Ref(p) = to;
                      fixedPack = pack;
                      return false;
                  }
                  int before = 0;
                  // Finds the row whose link names the old number. A result of 0 would mean the
                  // head, which was dealt with above, and row 0 is no element that could be
                  // relinked.
                  if (FindInChain(OwnedPackElementTable, col::Next, col::Ref(p), from, "A pack's element chain",
                                  &before) &&
                      before != 0) {
                      col::Next(OwnedPackElementTable[before]) = to;
                      fixedPack = pack;
                      return false;
                  }
                  return true;
              });
    for (CEditorContent* c : OpenEditorContents()) {
        // Just editors of the corrected pack are touched. If no chain was corrected, the editors
        // keep their numbers too.
        if (fixedPack <= 0 || !ModeHoldsOwnedPack(c->m_Mode) || c->m_EditedPackRow != fixedPack)
            continue;
        for (size_t i = 1; i < c->m_EditView.size(); ++i)
            if (c->m_EditView[i].m_VideoChain == from)
                c->m_EditView[i].m_VideoChain = to;
        // A pack editor's video row is its current element's row.
        if ((c->m_Mode == ViewOwnedPack || c->m_Mode == EditOwnedPack) && c->m_EditedVideoRow == from)
            c->m_EditedVideoRow = to;
        if (c->m_RemovalIndex > 0 && c->m_RemovalRow == from)
            c->m_RemovalRow = to;
    }
    if (Seams().PackElementRowMoved)
        Seams().PackElementRowMoved(from, to);
}

// Every reference to membership row `from` now names `to`: the movie whose
// chain holds it, found through the elements of its pack.
void RepointMembership(int from, int to)
{
    // A membership names its pack but not its movie, so the way leads through the pack's elements
    // to their movies and on to the chain that holds the old number. The pack chains must be right
    // by then, which is why the elements are repointed first.
    const int pack = col::PackRef(OwnedPackLinkTable[to]);
    if (!PackRowValid(pack))
        return;
    WalkChain(OwnedPackElementTable, col::Next, col::Ref(OwnedPackTable[pack]), "A pack's element chain", [&](int e) {
        const int record = col::Ref(OwnedPackElementTable[e]);
        if (!ValidMovieRecord(record))
            return true;
        c4_RowRef rec = MovieRecord(record);
        if ((int)col::FirstPackLink(rec) == from) {
            col::FirstPackLink(MovieRecord(record)) = to;
            return false;
        }
        int before = 0;
        if (FindInChain(OwnedPackLinkTable, col::Next, col::FirstPackLink(rec), from, "A movie's pack chain",
                        &before) &&
            before != 0) {
            col::Next(OwnedPackLinkTable[before]) = to;
            return false;
        }
        return true;
    });
}

} // namespace

bool UpdateElementRecord(CEditorContent& c, bool extract, int* newVideoRow)
{
    if (newVideoRow)
        *newVideoRow = 0;
    RefreshRemovalRecord(c);
    // The three numbers are copied out of the content because the moves further down may correct
    // the fields in it.
    const int pack = c.m_EditedPackRow, row = c.m_RemovalRow, record = c.m_RemovalRecord;
    // The checks and both chain searches come before the first write, so a false result leaves the
    // tables as they were. A stale removal ends here silently, while a broken link is reported.
    if (!PackRowValid(pack) || !InRange(row, OwnedPackElementTable.GetSize()) || !ValidMovieRecord(record) ||
        (int)col::Ref(OwnedPackElementTable[row]) != record)
        return false;
    int elementBefore = 0;
    if (!FindInChain(OwnedPackElementTable, col::Next, col::Ref(OwnedPackTable[pack]), row, "A pack's element chain",
                     &elementBefore)) {
        ReportCollectionDamage(wxString::Format("the pack element %d is missing from its pack's chain", row));
        return false;
    }
    int link = 0, linkBefore = 0;
    // Looks for the movie's membership in this pack and remembers the row before it. linkBefore
    // stays 0 when the membership is the first, and the movie's record then has to be relinked
    // instead of another membership.
    WalkChain(OwnedPackLinkTable, col::Next, col::FirstPackLink(MovieRecord(record)), "A movie's pack chain",
              [&](int l) {
                  if ((int)col::PackRef(OwnedPackLinkTable[l]) == pack) {
                      link = l;
                      return false;
                  }
                  linkBefore = l;
                  return true;
              });
    if (link == 0) {
        ReportCollectionDamage(wxString::Format("the movie of the pack element %d is not linked to its pack", row));
        return false;
    }
    const int movieRow = MovieOfRecord(record);
    // Taken before any change, as the videos and packs of the movie decide it. The same question
    // is asked again at the end, and FileLinkedMovieCount moves just when the answers differ.
    const bool wasLinked = MovieRecordIsFileLinked(record);

    // 1. The pack's values.
    c4_RowRef p = OwnedPackTable[pack];
    const int packMediaRow = col::MediaType(p) + 1;
    const int packStudio = col::Studio(p);

    // 2. The element as a single video of its own.
    if (extract) {
        c4_RowRef el = OwnedPackElementTable[row];
        CVideoRowValues v;
        v.m_Record = record;
        v.m_BarcodeText = FieldWxText(col::BarcodeText(el));
        // In a pack, medium, studio, location and release date belong to the pack, so the new
        // single video takes them from there. Edition, tracks and running time come from the
        // element.
        v.m_MediaTypeRow = packMediaRow;
        v.m_Edition = col::Edition(el);
        v.m_PictureFormat = col::PictureFormat(el);
        v.m_Studio = packStudio;
        v.m_Languages = FieldText(col::Languages(el));
        v.m_SoundFormats = FieldText(col::SoundFormats(el));
        v.m_Subtitles = FieldText(col::Subtitles(el));
        v.m_Location = FieldWxText(col::Location(p));
        v.m_ReleaseMonth = col::ReleaseMonth(p);
        v.m_RunningTime = col::RunningTime(el);
        // The pack has no seasons of its own in the collection: the text is
        // the one the pack's editor holds, empty when it shows none.
        v.m_SeasonsText = c.m_SeasonsText;
        const std::string own = FieldText(col::Details(el)), packs = FieldText(col::Details(p));
        if (own.empty()) {
            v.m_Details = packs;
        } else if (packs.empty()) {
            v.m_Details = own;
        } else {
            // Both lists are joined as text so that they can be sorted by value, and are then
            // turned back into ids. When one side is empty the other is taken over as it is,
            // without this detour.
            wxString merged = IdListToText(own, UserDetailTable) + IdListToText(packs, UserDetailTable);
            SortValueList(merged);
            v.m_Details = ListToIds(merged, UserDetailTable, kReservedDetails);
        }
        c4_RowRef rec = MovieRecord(record);
        std::string counts = FieldText(col::VideoMediaCounts(rec));
        // The record counts its media apart for single videos and for packs. The extracted element
        // is added to the first count here and taken from the second in step 3;
        // CheckOwnedMediaRecords compares both with the actual rows.
        IncrementCountPair(counts, packMediaRow, UserMediaTypeTable);
        col::VideoMediaCounts(MovieRecord(record)) = counts;
        const int added = SaveMediaRecord(v, 0, true);
        if (newVideoRow)
            *newVideoRow = added;
    }

    // 3. The movie's pack count and membership.
    {
        c4_RowRef rec = MovieRecord(record);
        std::string counts = FieldText(col::PackMediaCounts(rec));
        DecrementCountPair(counts, packMediaRow);
        col::PackMediaCounts(rec) = counts;
        const int after = col::Next(OwnedPackLinkTable[link]);
        if (linkBefore == 0)
            col::FirstPackLink(MovieRecord(record)) = after;
        else
            col::Next(OwnedPackLinkTable[linkBefore]) = after;
    }
    c4_RowRef rec = MovieRecord(record);
    // Asked once the membership is out and an extracted video is in, so it tells what remains. The
    // record itself is removed last, as the steps between still need it.
    const bool nothingOwned = col::FirstVideo(rec) == 0 && col::FirstPackLink(rec) == 0;

    // 4. Out of the pack's chain.
    {
        // The successor is read before the relinking: for a chain 4, 7, 2 without 7, row 4 gets
        // link 2, and without 4 the pack itself starts at 7.
        const int after = col::Next(OwnedPackElementTable[row]);
        if (elementBefore == 0)
            col::Ref(OwnedPackTable[pack]) = after;
        else
            col::Next(OwnedPackElementTable[elementBefore]) = after;
        col::PackSize(OwnedPackTable[pack]) = std::max(0, (int)col::PackSize(OwnedPackTable[pack]) - 1);
    }

    // 5. The last element takes the freed row.
    {
        const int last = OwnedPackElementTable.GetSize() - 1;
        // The table stays without gaps. When row 2 of rows 0 to 6 is freed, row 6 is copied into
        // it, references to 6 become 2 and the table is cut to 6 rows. The freed row must already
        // be out of its chain, since the copy overwrites it.
        if (row != last) {
            OwnedPackElementTable[row] = OwnedPackElementTable[last];
            RepointElement(last, row);
        }
        // The cut comes after the repointing, which still walks chains that lead to the old last
        // row and needs it to be inside the table. The record count has to follow the table's
        // size.
        OwnedPackElementTable.SetSize(last);
        PackElementRecordCount = last;
    }

    // 6. The last membership takes the freed one.
    {
        const int last = OwnedPackLinkTable.GetSize() - 1;
        // Same procedure for the memberships. If the freed row is itself the last one, nothing has
        // moved and cutting the table is enough.
        if (link != last) {
            OwnedPackLinkTable[link] = OwnedPackLinkTable[last];
            RepointMembership(last, link);
        }
        OwnedPackLinkTable.SetSize(last);
        PackLinkRecordCount = last;
    }

    const bool isLinked = MovieRecordIsFileLinked(record);
    if (isLinked != wasLinked) {
        FileLinkedMovieCount += isLinked ? 1 : -1;
        if (movieRow == CurrentMovie && Seams().VideoFileIconChanged)
            Seams().VideoFileIconChanged(movieRow);
    }
    // 7. A movie left with nothing owned.
    if (nothingOwned && ToggleItemFlag(false, movieRow, record))
        RemoveCollectionItemRow(record);
    // 8. The page shows the change.
    if (movieRow == CurrentMovie && Seams().OwnedVideosChanged)
        Seams().OwnedVideosChanged(movieRow);
    return true;
}

// The editor's side of a removal: it drops the row from the list, chooses the next selection and
// says which movie the page should show and how the frame is titled. Except for the pack's size,
// the tables are left alone; unlinking the element is the work of UpdateElementRecord.
CElementRemovalOutcome RemoveElementFromPack(CEditorContent& c, int how, int currentMovie, const wxString& frameTitle)
{
    CElementRemovalOutcome out;
    const int index = c.m_RemovalIndex;
    if (index < 1 || index >= (int)c.m_EditView.size())
        return out;
    c.m_EditView.erase(c.m_EditView.begin() + index);
    c.m_ElementCount = (int)c.m_EditView.size() - 1;
    // Removing the selected element lets the next one move up into its place. With three elements,
    // removing a selected 2 keeps index 2, now the former third, while removing a selected 3 goes
    // back to 2.
    if (index == c.m_CurrentElement) {
        if (c.m_CurrentElement > c.m_ElementCount)
            --c.m_CurrentElement;
        const int movie = c.m_EditView[c.m_CurrentElement].m_LinkedRow;
        if (movie > 0)
            c.m_EditorMovie = movie;
        // With the selected element gone the page follows the new selection, unless it shows that
        // movie already. After an extraction this branch asks for no change of page.
        if (how != ElementExtracted && c.m_EditorMovie != currentMovie)
            out.m_ShowMovie = c.m_EditorMovie;
    } else {
        // Rows behind the removed one have moved up, so a selection behind it goes down by one to
        // stay on its element.
        if (index < c.m_CurrentElement)
            --c.m_CurrentElement;
        const int movie = c.m_EditView[c.m_CurrentElement].m_LinkedRow;
        if (movie > 0)
            c.m_EditorMovie = movie;
        if (how == ElementExtracted && c.m_RemovalMovie != currentMovie)
            out.m_ShowMovie = c.m_RemovalMovie;
    }
    // The pack's size is what its chain holds (another removal may have run
    // on it), never a count the editor kept.
    if (how != ElementNotStored && PackRowValid(c.m_EditedPackRow))
        col::PackSize(OwnedPackTable[c.m_EditedPackRow]) = CountPackElements(c.m_EditedPackRow);
    if (c.m_Mode != EditVideoInPack && c.m_Mode != AddNewVideoToPack) {
        // Just the number in front is replaced: "4-pack   Name" becomes "3-pack   Name". A title
        // without that text gives no new title.
        const int at = frameTitle.Find("-pack");
        if (at != wxNOT_FOUND)
            out.m_FrameTitle = wxString::Format("%d%s", c.m_ElementCount, frameTitle.Mid(at));
    }
    return out;
}

// Removes a whole pack: first its elements one by one, then its place in the name order and its
// window entry, and at last its row, which the last pack fills. The caller gets false as soon as
// an element can't be removed; elements removed before that stay removed.
bool UpdateAllElements(CEditorContent& c)
{
    const int pack = c.m_EditedPackRow;
    if (!PackRowValid(pack))
        return false;
    // The chain, not the editor's rows, says what the pack holds.
    for (int guard = OwnedPackElementTable.GetSize(); guard > 0; --guard) {
        // The head is read anew in each round, because the removal unlinks it and may also move
        // another element into its row. The bound is the table's size at the start, more rounds
        // than a sound chain can need.
        const int head = col::Ref(OwnedPackTable[pack]);
        if (head == 0)
            break;
        if (!InRange(head, OwnedPackElementTable.GetSize())) {
            ReportCollectionDamage(wxString::Format("the pack %d starts with an element outside its table", pack));
            return false;
        }
        c.m_RemovalIndex = 0;
        c.m_RemovalRow = head;
        c.m_RemovalRecord = col::Ref(OwnedPackElementTable[head]);
        c.m_RemovalMovie = MovieOfRecord(c.m_RemovalRecord);
        if (!UpdateElementRecord(c, false))
            return false;
    }
    if (col::Ref(OwnedPackTable[pack]) != 0) {
        ReportCollectionDamage(wxString::Format("the elements of the pack %d run in a circle", pack));
        return false;
    }

    // Out of the name order.
    int before = -1;
    {
        // The name order is a chain that starts at row 0, so a predecessor of 0 is a real one, and
        // -1 is used for not found.
        int row = col::Next(OwnedPackTable[0]);
        int previous = 0;
        for (int steps = 0; row != 0 && InRange(row, OwnedPackTable.GetSize()) && steps < OwnedPackTable.GetSize();
             ++steps) {
            if (row == pack) {
                before = previous;
                break;
            }
            previous = row;
            row = col::Next(OwnedPackTable[row]);
        }
    }
    // The pack is unlinked while its row still holds its own link; the copy of the last pack
    // further down overwrites it.
    if (before >= 0)
        col::Next(OwnedPackTable[before]) = (int)col::Next(OwnedPackTable[pack]);
    else
        ReportCollectionDamage(wxString::Format("the pack %d is missing from the packs' name order", pack));

    // The removed pack's own entry goes (its editor closes).
    {
        c4_View& packs = OpenEditorLists[3];
        // Runs from the end, because removing an entry moves the later ones down and a forward run
        // would skip the next.
        for (int i = packs.GetSize() - 1; i >= 0; --i)
            if (col::RowId(packs[i]) == pack)
                packs.RemoveAt(i);
    }
    // The last pack takes the freed row.
    const int last = OwnedPackTable.GetSize() - 1;
    // The moved pack is known by its number in five places: the name order, its movies'
    // memberships, the open editors, the list of pack windows and whoever set PackRowMoved. All of
    // them are changed before the table is cut.
    if (pack != last) {
        OwnedPackTable[pack] = OwnedPackTable[last];
        int row = 0;
        // Finds the pack that links to the old last row, starting from the head in row 0. The
        // number of steps is limited to the number of rows, so a circle can't hold the loop.
        for (int steps = 0; steps < last + 1; ++steps) {
            const int next = col::Next(OwnedPackTable[row]);
            if (next == last) {
                col::Next(OwnedPackTable[row]) = pack;
                break;
            }
            if (!InRange(next, last + 1))
                break;
            row = next;
        }
        // Memberships name the pack by row but can't be reached from it directly. Each element
        // leads to its movie, whose pack chain is searched for the one membership that still names
        // the old row.
        WalkChain(OwnedPackElementTable, col::Next, col::Ref(OwnedPackTable[pack]), "A pack's element chain",
                  [&](int e) {
                      const int record = col::Ref(OwnedPackElementTable[e]);
                      if (!ValidMovieRecord(record))
                          return true;
                      WalkChain(OwnedPackLinkTable, col::Next, col::FirstPackLink(MovieRecord(record)),
                                "A movie's pack chain", [&](int l) {
                                    if ((int)col::PackRef(OwnedPackLinkTable[l]) == last) {
                                        col::PackRef(OwnedPackLinkTable[l]) = pack;
                                        return false;
                                    }
                                    return true;
                                });
                      return true;
                  });
        for (CEditorContent* other : OpenEditorContents())
            if (ModeHoldsOwnedPack(other->m_Mode) && other->m_EditedPackRow == last)
                other->m_EditedPackRow = pack;
        c4_View& packs = OpenEditorLists[3];
        for (int i = 0; i < packs.GetSize(); ++i)
            if (col::RowId(packs[i]) == last)
                col::RowId(packs[i]) = pack;
        if (Seams().PackRowMoved)
            Seams().PackRowMoved(last, pack);
    }
    OwnedPackTable.SetSize(last);
    PackRecordCount = last;
    return true;
}

// ---------------------------------------------------------------------------
// Checking

std::vector<wxString> CheckOwnedMediaRecords()
{
    std::vector<wxString> faults;
    auto fault = [&](const wxString& text) { faults.push_back(text); };
    // The check just reads and collects its findings; nothing is repaired. The counters are
    // compared first, with table sizes that include row 0.
    const int videos = OwnedVideoTable.GetSize(), packs = OwnedPackTable.GetSize(),
              elements = OwnedPackElementTable.GetSize(), links = OwnedPackLinkTable.GetSize();
    if (VideoRecordCount != videos)
        fault(wxString::Format("VideoRecordCount %d, the table holds %d rows", VideoRecordCount, videos));
    if (PackRecordCount != packs)
        fault(wxString::Format("PackRecordCount %d, the table holds %d rows", PackRecordCount, packs));
    if (PackElementRecordCount != elements)
        fault(wxString::Format("PackElementRecordCount %d, the table holds %d rows", PackElementRecordCount, elements));
    if (PackLinkRecordCount != links)
        fault(wxString::Format("PackLinkRecordCount %d, the table holds %d rows", PackLinkRecordCount, links));

    // A bounded walk that marks each row once.
    auto walk = [&](const c4_View& table, int head, std::vector<char>& seen, const wxString& what, auto each) {
        const int size = table.GetSize();
        int row = head;
        for (int steps = 0; row != 0; ++steps) {
            if (!InRange(row, size)) {
                fault(wxString::Format("%s links to row %d outside its table", what, row));
                return;
            }
            // The marks are shared by the chains of one table, so this catches a row in two chains
            // as well as a circle: a video 4 in the chains of records 2 and 3 is reported on the
            // second visit.
            if (steps >= size || seen[row]) {
                fault(wxString::Format("%s reaches row %d twice", what, row));
                return;
            }
            seen[row] = 1;
            each(row);
            row = col::Next(table[row]);
        }
    };

    std::vector<char> seenVideo(std::max(videos, 1)), seenLink(std::max(links, 1)), seenPack(std::max(packs, 1)),
        seenElement(std::max(elements, 1));
    // One set is filled from the movies' side, the other from the packs' side. Being multisets,
    // they also differ when a pair occurs twice on one side and once on the other.
    std::multiset<std::pair<int, int>> memberships, elementPairs; // (record, pack)
    int owned = 0, linked = 0;
    for (int r = 1; r < CollectionMovieCount; ++r) {
        if (!ValidMovieRecord(r)) {
            fault(wxString::Format("the movie record %d lies outside its block", r));
            continue;
        }
        c4_RowRef rec = MovieRecord(r);
        const int movie = col::DatabaseRow(rec);
        const int head = col::FirstVideo(rec), packHead = col::FirstPackLink(rec);
        // The comparisons give 0 or 1, so a movie with both videos and packs counts once.
        owned += head != 0 || packHead != 0;
        linked += MovieRecordIsFileLinked(r);
        if (RecordOfMovie(movie) != r)
            fault(wxString::Format("the movie %d does not name its record %d", movie, r));
        walk(OwnedVideoTable, head, seenVideo, wxString::Format("the videos of record %d", r), [&](int v) {
            if ((int)col::Ref(OwnedVideoTable[v]) != r)
                fault(wxString::Format("the video %d in the chain of record %d names record %d", v, r,
                                       (int)col::Ref(OwnedVideoTable[v])));
        });
        std::set<int> packsOfMovie;
        walk(OwnedPackLinkTable, packHead, seenLink, wxString::Format("the packs of record %d", r), [&](int l) {
            const int p = col::PackRef(OwnedPackLinkTable[l]);
            if (!InRange(p, packs))
                fault(wxString::Format("the membership %d of record %d names the pack %d", l, r, p));
            if (!packsOfMovie.insert(p).second)
                fault(wxString::Format("record %d is linked twice to the pack %d", r, p));
            memberships.insert({r, p});
        });
        const std::string videoCounts = FieldText(col::VideoMediaCounts(MovieRecord(r)));
        const std::string packCounts = FieldText(col::PackMediaCounts(MovieRecord(r)));
        // The stored counts are compared as whole strings with freshly computed ones, so a
        // difference in the order of the pairs counts as a fault too.
        if (videoCounts != OwnedMediaCounts(r, false))
            fault(wxString::Format("the video counts of record %d differ from its videos", r));
        if (packCounts != OwnedMediaCounts(r, true))
            fault(wxString::Format("the pack counts of record %d differ from its packs", r));
    }
    if (owned != OwnedMovieCount)
        fault(wxString::Format("OwnedMovieCount %d, %d movies own a video or pack", OwnedMovieCount, owned));
    if (linked != FileLinkedMovieCount)
        fault(wxString::Format("FileLinkedMovieCount %d, %d movies have a video file", FileLinkedMovieCount, linked));
    // The marks made here serve the loop below, which reports packs that the name order does not
    // reach. An empty table has no row 0 to start from, hence the test.
    walk(OwnedPackTable, packs > 0 ? (int)col::Next(OwnedPackTable[0]) : 0, seenPack, "the packs' name order",
         [](int) {});
    for (int p = 1; p < packs; ++p) {
        if (!seenPack[p])
            fault(wxString::Format("the pack %d is missing from the name order", p));
        int count = 0;
        walk(OwnedPackElementTable, col::Ref(OwnedPackTable[p]), seenElement,
             wxString::Format("the elements of pack %d", p), [&](int e) {
                 ++count;
                 const int record = col::Ref(OwnedPackElementTable[e]);
                 if (!ValidMovieRecord(record))
                     fault(wxString::Format("the element %d of pack %d names record %d", e, p, record));
                 elementPairs.insert({record, p});
             });
        if (count != col::PackSize(OwnedPackTable[p]))
            fault(wxString::Format("the pack %d holds %d elements, its size says %d", p, count,
                                   (int)col::PackSize(OwnedPackTable[p])));
    }
    // The walks above marked the rows that some chain reaches; what is left unmarked belongs to
    // nobody. Row 0 is left out, as 0 ends a chain and is not visited.
    for (int v = 1; v < videos; ++v)
        if (!seenVideo[v])
            fault(wxString::Format("the video %d is in no movie's chain", v));
    for (int e = 1; e < elements; ++e)
        if (!seenElement[e])
            fault(wxString::Format("the pack element %d is in no pack", e));
    for (int l = 1; l < links; ++l)
        if (!seenLink[l])
            fault(wxString::Format("the membership %d is in no movie's chain", l));
    if (memberships != elementPairs)
        fault("the movies' pack memberships differ from the packs' elements");

    for (const CEditorContent* c : OpenEditorContents()) {
        if (ModeHoldsOwnedVideo(c->m_Mode)) {
            const int v = c->m_EditedVideoRow;
            if (!InRange(v, videos))
                fault(wxString::Format("an editor shows the video %d, which does not exist", v));
            else if (!c->m_EditView.empty() &&
                     MovieOfRecord(col::Ref(OwnedVideoTable[v])) != c->m_EditView[0].m_LinkedRow)
                fault(wxString::Format("an editor shows the video %d as another movie's", v));
        }
        if (ModeHoldsOwnedPack(c->m_Mode) && c->m_EditedPackRow > 0) {
            const int p = c->m_EditedPackRow;
            if (!InRange(p, packs)) {
                fault(wxString::Format("an editor shows the pack %d, which does not exist", p));
                continue;
            }
            // The editor sorts its elements by title while the chain has its own order, so the
            // rows are compared as sets and not by position.
            std::multiset<int> shown, stored;
            for (size_t i = 1; i < c->m_EditView.size(); ++i)
                shown.insert(c->m_EditView[i].m_VideoChain);
            int row = col::Ref(OwnedPackTable[p]);
            // This walk reports nothing itself, since the pack's chain was already checked above;
            // the step limit just keeps a circle from going on.
            for (int steps = 0; InRange(row, elements) && steps < elements; ++steps) {
                stored.insert(row);
                row = col::Next(OwnedPackElementTable[row]);
            }
            if (shown != stored)
                fault(wxString::Format("an editor of the pack %d shows other elements than it holds", p));
        }
    }
    // The heading is added just when there are findings, so an empty result means that no check
    // failed.
    if (!faults.empty())
        faults.insert(faults.begin(), wxString::Format("Your reelkeeping %s is not consistent:", CollectionPath));
    return faults;
}

void ReportCollectionDamage(const wxString& what)
{
    const wxString text = wxString::Format(
        "Your reelkeeping %s is damaged: %s. Nothing more was changed; a copy of the file kept elsewhere "
        "may hold it whole.",
        CollectionPath, what);
    // The report is kept before it is shown, so it can still be fetched with
    // TakeCollectionDamageReports when neither display function is set. The special damage display
    // is preferred to the plain message box.
    DamageReports().push_back(text);
    if (Seams().ShowCollectionDamage)
        Seams().ShowCollectionDamage("Damaged reelkeeping", text);
    else if (Seams().ShowMessageBox)
        Seams().ShowMessageBox("Message", text);
}

// The swap hands over the reports and leaves the store empty in one step, so each report is
// delivered once and a second call returns none until new damage is found.
std::vector<wxString> TakeCollectionDamageReports()
{
    std::vector<wxString> out;
    out.swap(DamageReports());
    return out;
}
