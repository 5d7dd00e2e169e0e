// Opening the collection: the working copy, the repair of an existing
// collection or the seeding of a new one, the integrity check and the record
// pass with its indexes and counters.
#include "app/collection.h"

#include "app/collection_seams.h"
#include "app/paths.h"
#include "app/records.h"
#include "app/save_collection.h"
#include "app/schema.h"
#include "app/settings.h"
#include "app/shutdown.h"
#include "app/textkeys.h"
#include "app/utf8.h"
#include "platform/regular_file.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>



namespace {

const char* const kFatalCaption = "Fatal Error !";

// ---------------------------------------------------------------------------
// The vocabularies of a new collection, in row order from row 1.

const char* const kMediaTypes[] = {"DVD R0", "DVD R1", "DVD R2", "DVD R3", "DVD R4", "DVD R5", "DVD R6",
                                   "VHS NTSC", "VHS PAL", "VHS SECAM"};
const char* const kEditions[] = {"anniversary edition", "collector's edition", "deluxe edition", "director's cut",
                                 "extended edition", "limited edition", "rated version", "special edition",
                                 "superbit", "unrated version"};
const char* const kPictureFormats[] = {
    "full frame", "widescreen", "widescreen anamorphic", "pan & scan", "widescreen 1.78",
    "widescreen anamorphic 1.78", "widescreen 1.85", "widescreen anamorphic 1.85", "widescreen 2.35",
    "widescreen anamorphic 2.35", "widescreen 2.55", "widescreen anamorphic 2.55", "full frame 1.33",
    "full frame 1.37", "widescreen 1.66", "widescreen 1.75", "widescreen 2.00", "widescreen 2.20",
    "widescreen 2.40", "widescreen 2.66", "widescreen anamorphic 1.66", "widescreen anamorphic 1.75",
    "widescreen anamorphic 2.00", "widescreen anamorphic 2.20", "widescreen anamorphic 2.40",
    "widescreen anamorphic 2.66"};
const int kPictureFormatChain[] = {1, 13, 14, 4, 2, 15, 16, 5, 7, 17, 18, 9, 19,
                                   11, 20, 3, 21, 22, 6, 8, 23, 24, 10, 25, 12, 26};
const char* const kSoundFormats[] = {"mono", "stereo", "surround", "dolby", "dolby surround", "dts surround",
                                     "dolby mono", "dolby stereo", "dolby surround 3.0", "dolby surround 4.0",
                                     "dolby surround 4.1", "dolby surround 5.0", "dolby surround 5.1",
                                     "dolby surround 6.1", "dts surround 5.1", "dts surround 6.1"};
const int kSoundFormatChain[] = {4, 7, 8, 5, 9, 10, 11, 12, 13, 14, 6, 15, 16, 1, 2, 3};
const char* const kLanguages[] = {"english"};
const char* const kSubtitles[] = {"english", "english (closed captioned)", "english (sdh)"};
const char* const kDetails[] = {
    "bonus: additional footage", "bonus: additional scenes", "bonus: alternate scenes", "bonus: biographies",
    "bonus: booklet", "bonus: commentaries", "bonus: documentaries", "bonus: dvd-rom", "bonus: filmographies",
    "bonus: interactive menus", "bonus: interviews", "bonus: making of", "bonus: music videos", "bonus: photos",
    "bonus: production notes", "bonus: scene access", "bonus: trailers", "packaging: box set",
    "packaging: clamshell case", "packaging: digipak", "packaging: gift set", "packaging: jewel case",
    "packaging: keep case", "packaging: slip sleeve", "packaging: snap case", "thx certified"};
const char* const kStudios[] = {"20th century fox", "alpha", "anchor bay", "artisan", "brentwood", "buena vista",
                                "echo bridge", "first look", "goodtimes", "home vision", "image", "kino on video",
                                "koch", "laguna films", "lions gate", "mgm", "mti", "new concorde", "paramount",
                                "platinum disc", "sony", "tai seng", "trimark", "universal", "vanguard", "vci",
                                "ventura", "warner", "wellspring", "xenon"};

template <size_t N>
void SeedVocabulary(c4_View& view, const char* const (&texts)[N], const int* chain = nullptr)
{
    view.SetSize((int)N + 1);
    col::Text(view[0]) = "";
    for (size_t i = 0; i < N; ++i)
        col::Text(view[(int)i + 1]) = texts[i];
    if (!chain) {
        for (size_t r = 0; r <= N; ++r)
            col::Next(view[(int)r]) = r == N ? 0 : (int)r + 1;
        return;
    }
    int previous = 0;
    for (size_t i = 0; i < N; ++i) {
        col::Next(view[previous]) = chain[i];
        previous = chain[i];
    }
    col::Next(view[previous]) = 0;
}

void Tell(wxString* out, const wxString& text)
{
    if (Seams().ShowMessageBox)
        Seams().ShowMessageBox(kFatalCaption, text);
    if (out)
        *out = text;
}

std::string Native(const wxString& path)
{
    return std::string(path.fn_str());
}

// ---------------------------------------------------------------------------

void SeedNewCollection()
{
    CollectionInfoView.SetSize(kCollectionInfoRows);
    for (int i = 0; i < 3; ++i) {
        CurrentChangeStamps[i] = DrawChangeStamp(StampRandom());
        col::InfoValue(CollectionInfoView[kInfoStampRow + i]) = CurrentChangeStamps[i];
    }
    col::InfoValue(CollectionInfoView[kInfoLastMediaTypeRow]) = 2;
    col::InfoValue(CollectionInfoView[kInfoRecentLanguagesRow]) = 1;
    col::InfoValue(CollectionInfoView[kInfoRecentSubtitlesRow]) = 1;
    col::InfoValue(CollectionInfoView[kInfoRecentDetailsRow]) = 18;

    PersonRecordBlocks.SetSize(1);
    PersonLastBlock = col::Block(PersonRecordBlocks[0]);
    PersonLastBlock.SetSize(1);
    MovieRecordBlocks.SetSize(1);
    MovieLastBlock = col::Block(MovieRecordBlocks[0]);
    MovieLastBlock.SetSize(1);
    CollectionPersonCount = CollectionMovieCount = 1;

    OwnedPackTable.SetSize(1);
    OwnedPackLinkTable.SetSize(1);
    OwnedVideoTable.SetSize(1);
    OwnedPackElementTable.SetSize(1);
    PackRecordCount = PackLinkRecordCount = VideoRecordCount = PackElementRecordCount = 1;

    SeedVocabulary(UserMediaTypeTable, kMediaTypes);
    SeedVocabulary(UserEditionTable, kEditions);
    SeedVocabulary(UserPictureFormatTable, kPictureFormats, kPictureFormatChain);
    SeedVocabulary(UserSoundFormatTable, kSoundFormats, kSoundFormatChain);
    SeedVocabulary(UserLanguageTable, kLanguages);
    SeedVocabulary(UserSubtitleTable, kSubtitles);
    SeedVocabulary(UserDetailTable, kDetails);
    SeedVocabulary(UserStudioTable, kStudios);

    CollectionView17.SetSize(1);
    CollectionView18.SetSize(1);
}

// Record counts of a blocked table: (blocks - 1) * 1000 + rows of the last.
// A table without a block, or whose only block is empty, gets its placeholder.
int ReadBlockedTable(c4_View& blocks, c4_View& lastBlock)
{
    if (blocks.GetSize() == 0)
        blocks.SetSize(1);
    const int b = blocks.GetSize();
    lastBlock = col::Block(blocks[b - 1]);
    if (b == 1 && lastBlock.GetSize() == 0)
        lastBlock.SetSize(1);
    return (b - 1) * kRecordBlockSize + lastBlock.GetSize();
}

void ReadExistingCollection()
{
    if (CollectionInfoView.GetSize() < kCollectionInfoRows)
        CollectionInfoView.SetSize(kCollectionInfoRows);
    for (int i = 0; i < 3; ++i)
        CurrentChangeStamps[i] = col::InfoValue(CollectionInfoView[kInfoStampRow + i]);

    // Every table keeps its placeholder row 0, so that 0 never names a real row.
    c4_View* owned[] = {&OwnedPackLinkTable, &OwnedPackTable, &OwnedPackElementTable, &OwnedVideoTable,
                        &UserMediaTypeTable, &UserEditionTable, &UserPictureFormatTable, &UserSoundFormatTable,
                        &UserLanguageTable, &UserSubtitleTable, &UserDetailTable, &UserStudioTable};
    for (c4_View* v : owned)
        if (v->GetSize() == 0)
            v->SetSize(1);
    PackLinkRecordCount = OwnedPackLinkTable.GetSize();
    PackRecordCount = OwnedPackTable.GetSize();
    PackElementRecordCount = OwnedPackElementTable.GetSize();
    VideoRecordCount = OwnedVideoTable.GetSize();

    CollectionPersonCount = ReadBlockedTable(PersonRecordBlocks, PersonLastBlock);
    CollectionMovieCount = ReadBlockedTable(MovieRecordBlocks, MovieLastBlock);
}

bool CollectionHasNoRows()
{
    for (int i = 0; i < schema::kCollectionViewCount; ++i)
        if (CollectionView(i).GetSize() != 0)
            return false;
    return true;
}

// Reads the records of a blocked table block by block.
template <typename F>
void ForEachRecord(c4_View& blocks, int count, F&& f)
{
    const int nb = blocks.GetSize();
    for (int b = 0; b < nb; ++b) {
        c4_View block = col::Block(blocks[b]);
        const int rows = block.GetSize();
        for (int r = (b == 0 ? 1 : 0); r < rows; ++r) {
            const int id = b * kRecordBlockSize + r;
            if (id >= count)
                return;
            if (!f(id, block[r]))
                return;
        }
    }
}

// Damage text of an IdList whose rows leave the vocabulary.
bool IdListInside(const char* list, int size)
{
    for (int row : DecodeIdList(list ? std::string(list) : std::string()))
        if (row < 0 || row >= size)
            return false;
    return true;
}

bool ChainOfVocabularyValid(const c4_View& view)
{
    const int size = view.GetSize();
    std::vector<char> seen(size, 0);
    int row = size > 0 ? (int)col::Next(view[0]) : 0;
    while (row != 0) {
        if (!InRange(row, size) || seen[row])
            return false;
        seen[row] = 1;
        row = col::Next(view[row]);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

wxString OutdatedDatabaseMessage(const wxString& missingKind)
{
    return wxString("The program must stop because your movie database is outdated.\n\nYour reelkeeping contains some ") +
           missingKind +
           "s that are missing from this old database.\n\nPlease download the latest movie database from our "
           "website:\n\n" +
           WebSiteAddress;
}

void ResetCollectionState()
{
    for (auto& s : CurrentChangeStamps)
        s = 0;
    CollectionPersonCount = CollectionMovieCount = 0;
    PackRecordCount = VideoRecordCount = PackElementRecordCount = PackLinkRecordCount = 0;
    RatedPersonCount = OwnedMovieCount = FileLinkedMovieCount = 0;
    LoanedMovieCount = RatedMovieCount = WishedMovieCount = OrderedMovieCount = 0;
    CurrentMovieRecord = CurrentPersonRecord = 0;
    MovieLastBlock = PersonLastBlock = MovieBlockCursor = PersonBlockCursor = c4_View();
    MovieRecordIndex = PersonRecordIndex = c4_View();
}

wxString CheckCollectionIntegrity()
{
    const int M = CollectionMovieCount;
    const int V = OwnedVideoTable.GetSize();
    const int P = OwnedPackTable.GetSize();
    const int E = OwnedPackElementTable.GetSize();
    const int L = OwnedPackLinkTable.GetSize();
    const int media = UserMediaTypeTable.GetSize();
    const int editions = UserEditionTable.GetSize();
    const int pictures = UserPictureFormatTable.GetSize();
    const int sounds = UserSoundFormatTable.GetSize();
    const int languages = UserLanguageTable.GetSize();
    const int subtitles = UserSubtitleTable.GetSize();
    const int details = UserDetailTable.GetSize();
    const int studios = UserStudioTable.GetSize();

    // Ids are dense only when every block but the last is full.
    c4_View* tables[] = {&PersonRecordBlocks, &MovieRecordBlocks};
    for (c4_View* t : tables) {
        const int nb = t->GetSize();
        for (int b = 0; b < nb; ++b) {
            const int rows = c4_View(col::Block((*t)[b])).GetSize();
            if ((b < nb - 1 && rows != kRecordBlockSize) || rows > kRecordBlockSize)
                return wxString::Format("a block of %s records holds %d rows", t == tables[0] ? "person" : "movie", rows);
        }
    }

    wxString problem;
    ForEachRecord(PersonRecordBlocks, CollectionPersonCount, [&](int id, c4_RowRef rec) {
        if (col::DatabaseRow(rec) < 0)
            problem = wxString::Format("person record %d names no person", id);
        return problem.empty();
    });
    if (!problem.empty())
        return problem;

    std::vector<char> linkSeen(L, 0);
    ForEachRecord(MovieRecordBlocks, M, [&](int id, c4_RowRef rec) {
        const int fv = col::FirstVideo(rec);
        const int fl = col::FirstPackLink(rec);
        if (col::DatabaseRow(rec) < 0)
            problem = wxString::Format("movie record %d names no movie", id);
        else if (fv < 0 || fv >= V)
            problem = wxString::Format("movie record %d names video %d of %d", id, fv, V);
        else if (fl < 0 || fl >= L)
            problem = wxString::Format("movie record %d names pack link %d of %d", id, fl, L);
        else {
            for (int k = fl; k != 0; k = col::Next(OwnedPackLinkTable[k])) {
                if (!InRange(k, L) || linkSeen[k]) {
                    problem = wxString::Format("the pack links of movie record %d leave their table or loop", id);
                    break;
                }
                linkSeen[k] = 1;
            }
        }
        return problem.empty();
    });
    if (!problem.empty())
        return problem;

    for (int r = 1; r < V; ++r) {
        c4_RowRef v = OwnedVideoTable[r];
        const int ref = col::Ref(v);
        if (ref <= 0 || ref >= M)
            return wxString::Format("video %d names movie record %d of %d", r, ref, M);
        const int mt = col::MediaType(v) + 1;
        if (mt < 0 || mt >= media || col::Edition(v) < 0 || col::Edition(v) >= editions ||
            col::PictureFormat(v) < 0 || col::PictureFormat(v) >= pictures || col::Studio(v) < 0 ||
            col::Studio(v) >= studios)
            return wxString::Format("video %d names a vocabulary entry that does not exist", r);
        if (!IdListInside(col::Languages(v), languages) || !IdListInside(col::SoundFormats(v), sounds) ||
            !IdListInside(col::Subtitles(v), subtitles) || !IdListInside(col::Details(v), details))
            return wxString::Format("video %d lists a vocabulary entry that does not exist", r);
    }

    std::vector<char> elementSeen(E, 0);
    for (int p = 1; p < P; ++p) {
        c4_RowRef pack = OwnedPackTable[p];
        const int mt = col::MediaType(pack) + 1;
        if (mt < 0 || mt >= media || col::Studio(pack) < 0 || col::Studio(pack) >= studios ||
            !IdListInside(col::Details(pack), details))
            return wxString::Format("pack %d names a vocabulary entry that does not exist", p);
        for (int e = col::Ref(pack); e != 0; e = col::Next(OwnedPackElementTable[e])) {
            if (!InRange(e, E) || elementSeen[e])
                return wxString::Format("the elements of pack %d leave their table or loop", p);
            elementSeen[e] = 1;
        }
    }
    for (int e = 1; e < E; ++e) {
        // An element no pack reaches would be taken over by the next edit
        // that reuses or moves rows, and break that pack.
        if (!elementSeen[e])
            return wxString::Format("pack element %d belongs to no pack", e);
        c4_RowRef el = OwnedPackElementTable[e];
        const int ref = col::Ref(el);
        if (ref <= 0 || ref >= M)
            return wxString::Format("pack element %d names movie record %d of %d", e, ref, M);
        if (col::Edition(el) < 0 || col::Edition(el) >= editions || col::PictureFormat(el) < 0 ||
            col::PictureFormat(el) >= pictures || !IdListInside(col::Languages(el), languages) ||
            !IdListInside(col::SoundFormats(el), sounds) || !IdListInside(col::Subtitles(el), subtitles) ||
            !IdListInside(col::Details(el), details))
            return wxString::Format("pack element %d names a vocabulary entry that does not exist", e);
    }
    for (int k = 1; k < L; ++k) {
        const int p = col::PackRef(OwnedPackLinkTable[k]);
        if (!InRange(p, P))
            return wxString::Format("pack link %d names pack %d of %d", k, p, P);
    }
    if (P == 1 && col::Next(OwnedPackTable[0]) != 0)
        return "the order of the packs leaves its table";

    c4_View* vocabularies[] = {&UserMediaTypeTable, &UserEditionTable, &UserPictureFormatTable,
                               &UserSoundFormatTable, &UserLanguageTable, &UserSubtitleTable,
                               &UserDetailTable, &UserStudioTable};
    for (c4_View* v : vocabularies)
        if (!ChainOfVocabularyValid(*v))
            return "the order of a vocabulary leaves its table or loops";
    return wxString();
}

void RepairCollectionChains()
{
    const int P = OwnedPackTable.GetSize();
    if (P > 1) {
        // Packs are few; the insertion keeps rows that compare equal in row order.
        std::vector<int> next(P, 0);
        std::vector<wxString> names(P);
        for (int r = 1; r < P; ++r)
            names[r] = latin1::ToWx(static_cast<const char*>(col::Text(OwnedPackTable[r])));
        next[0] = 1;
        for (int r = 2; r < P; ++r) {
            const wxString key = MakeSortKey(names[r]);
            int prev = 0, cur = next[0];
            while (cur != 0 && CompareKeyToTitle(key, names[cur]) >= 0) {
                prev = cur;
                cur = next[cur];
            }
            next[prev] = r;
            next[r] = cur;
        }
        for (int r = 0; r < P; ++r)
            if (col::Next(OwnedPackTable[r]) != next[r])
                col::Next(OwnedPackTable[r]) = next[r];
    }

    const int V = OwnedVideoTable.GetSize();
    const int M = CollectionMovieCount;
    if (V > 1) {
        // One pass in row order links each movie's videos lowest row first.
        std::vector<int> first(M, 0), last(M, 0), next(V, 0);
        for (int r = 1; r < V; ++r) {
            const int m = col::Ref(OwnedVideoTable[r]);
            if (m <= 0 || m >= M)
                continue;
            if (first[m] == 0)
                first[m] = r;
            else
                next[last[m]] = r;
            last[m] = r;
        }
        for (int r = 1; r < V; ++r)
            if (col::Next(OwnedVideoTable[r]) != next[r])
                col::Next(OwnedVideoTable[r]) = next[r];
        ForEachRecord(MovieRecordBlocks, M, [&](int id, c4_RowRef rec) {
            if (col::FirstVideo(rec) != first[id])
                col::FirstVideo(rec) = first[id];
            return true;
        });
    }

    // Count texts that a wrapped count once cut short are rebuilt from the chains.
    const int media = UserMediaTypeTable.GetSize();
    std::vector<int> damaged;
    ForEachRecord(MovieRecordBlocks, M, [&](int id, c4_RowRef rec) {
        const char* vc = col::VideoMediaCounts(rec);
        const char* pc = col::PackMediaCounts(rec);
        if (!CountPairsValid(vc ? vc : "", media) || !CountPairsValid(pc ? pc : "", media))
            damaged.push_back(id);
        return true;
    });
    for (int id : damaged)
        RebuildMediaCounts(id);
}

bool RunRecordPass(wxString* missingKind)
{
    RatedPersonCount = OwnedMovieCount = FileLinkedMovieCount = 0;
    LoanedMovieCount = RatedMovieCount = WishedMovieCount = OrderedMovieCount = 0;
    wxString missing;

    PersonRecordIndex = c4_View();
    PersonRecordIndex.AddProperty(col::RowId);
    PersonRecordIndex.SetSize(DatabasePersonCount);
    ForEachRecord(PersonRecordBlocks, CollectionPersonCount, [&](int id, c4_RowRef rec) {
        const int p = col::DatabaseRow(rec);
        if (p < 0 || p >= DatabasePersonCount) {
            missing = "person";
            return false;
        }
        col::RowId(PersonRecordIndex[p]) = id;
        const int f = col::FlagWord(rec);
        if (f != 0 && f % 8 > 0)
            ++RatedPersonCount;
        return true;
    });

    MovieRecordIndex = c4_View();
    MovieRecordIndex.AddProperty(col::RowId);
    MovieRecordIndex.SetSize(DatabaseMovieCount);
    const int videos = OwnedVideoTable.GetSize();
    const int links = OwnedPackLinkTable.GetSize();
    const int packs = OwnedPackTable.GetSize();
    ForEachRecord(MovieRecordBlocks, CollectionMovieCount, [&](int id, c4_RowRef rec) {
        const int m = col::DatabaseRow(rec);
        if (m < 0 || m >= DatabaseMovieCount) {
            missing = "movie";
            return false;
        }
        col::RowId(MovieRecordIndex[m]) = id;
        int v = col::FirstVideo(rec);
        int k = col::FirstPackLink(rec);
        if (v != 0 || k != 0) {
            ++OwnedMovieCount;
            bool linked = false;
            for (int steps = 0; InRange(v, videos) && steps < videos && !linked; ++steps) {
                linked = LocationIsFile(col::Location(OwnedVideoTable[v]));
                v = col::Next(OwnedVideoTable[v]);
            }
            for (int steps = 0; InRange(k, links) && steps < links && !linked; ++steps) {
                const int p = col::PackRef(OwnedPackLinkTable[k]);
                linked = InRange(p, packs) && LocationIsFile(col::Location(OwnedPackTable[p]));
                k = col::Next(OwnedPackLinkTable[k]);
            }
            if (linked)
                ++FileLinkedMovieCount;
        }
        const int f = col::FlagWord(rec);
        if (f != 0) {
            if (f / 64 == 1)
                ++LoanedMovieCount;
            if (f % 8 > 0)
                ++RatedMovieCount;
            if ((f % 64) / 8 == 1)
                ++WishedMovieCount;
            else if ((f % 64) / 8 == 2)
                ++OrderedMovieCount;
        }
        return true;
    });
    if (missingKind)
        *missingKind = missing;
    return missing.empty();
}

CollectionOpenResult PrepareBoundCollection(const wxString& fileName, wxString* message)
{
    ResetCollectionState();
    CollectionOpenResult result = CollectionOpenResult::Opened;
    if (CollectionInfoView.GetSize() == 0) {
        // Only a collection without any row is new: seeding one that holds
        // records would write placeholders over them.
        if (!CollectionHasNoRows()) {
            Tell(message, wxString::Format("The program must stop because your reelkeeping\n\n%s\n\nholds records but "
                                           "not its information rows, so it cannot be opened safely. The file was "
                                           "left untouched.",
                                           fileName));
            return CollectionOpenResult::Refused;
        }
        SeedNewCollection();
        if (!WorkingCopy.Commit()) {
            Tell(message, wxString::Format("The program must stop because it could not write its working copy of "
                                           "your reelkeeping\n\n%s\n\n%s",
                                           fileName, wxString(WorkingCopy.ErrorText())));
            return CollectionOpenResult::CommitFailed;
        }
        result = CollectionOpenResult::Created;
    } else {
        ReadExistingCollection();
        const wxString damage = CheckCollectionIntegrity();
        if (!damage.empty()) {
            Tell(message, wxString::Format("The program must stop because your reelkeeping\n\n%s\n\nis damaged: "
                                           "%s.\n\nThe file was left untouched; an automatic backup in the Backups "
                                           "folder may hold an earlier copy.",
                                           fileName, damage));
            return CollectionOpenResult::Damaged;
        }
        RepairCollectionChains();
    }
    wxString missing;
    if (!RunRecordPass(&missing)) {
        Tell(message, OutdatedDatabaseMessage(missing));
        return CollectionOpenResult::Outdated;
    }
    return result;
}

bool IsCollectionStructure(c4_Storage& storage)
{
    // Loading replaces a recognised collection description by the full
    // layout; a storage of anything else keeps its own.
    // A file written before the owned videos' seasons column reads with
    // the earlier layout until its views are bound.
    const std::string& full = schema::FullCollectionLayout();
    const std::string& earlier = schema::EarlierFullCollectionLayout();
    const std::string description = storage.Description();
    return description == full.substr(1, full.size() - 2) || description == earlier.substr(1, earlier.size() - 2);
}

wxString CollectionFileProblem(const wxString& path)
{
    struct stat st {};
    if (::stat(Native(path).c_str(), &st) != 0) {
        if (errno == ENOENT)
            return wxString();
        return wxString(std::strerror(errno));
    }
    if (st.st_size == 0)
        return wxString();
    c4_Storage file(Native(path).c_str(), 0);
    if (!file.IsValid()) {
        // The storage's reason begins with the file's name, which every
        // message that tells it has named already.
        std::string why = file.ErrorText();
        const std::string named = Native(path) + ": ";
        if (why.compare(0, named.size(), named) == 0)
            why.erase(0, named.size());
        return "it is not a readable storage file: " + wxString(why.c_str());
    }
    if (!IsCollectionStructure(file))
        return "it is not a reelkeeping: its contents are of another kind";
    return wxString();
}

namespace {
bool IsReadableStorage(const wxString& path)
{
    return c4_Storage(Native(path).c_str(), 0).IsValid();
}
} // namespace

bool IsWholeCollectionFile(const wxString& path)
{
    struct stat st {};
    return ::stat(Native(path).c_str(), &st) == 0 && st.st_size > 0 && CollectionFileProblem(path).empty();
}

wxString ExitFailureNotePath(const wxString& workingCopyPath) { return workingCopyPath + ".unsaved.txt"; }

namespace {

wxString FolderOf(const wxString& path) { return wxFileName(path).GetPath(); }

// The note the last exit left when it could not save, read and removed:
// true when there was one, with its reason.
bool TakeExitFailureNote(const wxString& workingCopyPath, wxString& reason)
{
    const wxString note = ExitFailureNotePath(workingCopyPath);
    if (!wxFileName::FileExists(note))
        return false;
    {
        std::string bytes;
        regularfile::ReadAll(Native(note), bytes, 1 << 20);
        // Strictly: the toolkit's own decoding passes code points that no
        // message can show. The exit writes UTF-8; anything else is taken as
        // Latin-1, so that the reason is told all the same.
        if (!utf8::Decode(bytes.data(), bytes.size(), reason))
            reason = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    }
    ::unlink(Native(note).c_str());
    return true;
}

wxString KeptWorkingCopyName(const wxString& workingCopyPath)
{
    wxString kept = workingCopyPath + ".kept";
    for (int n = 2; wxFileName::Exists(kept); ++n)
        kept = wxString::Format("%s.kept%d", workingCopyPath, n);
    return kept;
}

// How many working copies kept aside stay: every crash answered with
// "open the file as it is" keeps one more, and they would pile up.
constexpr int kKeptWorkingCopies = 3;

// Removes the kept working copies beyond the newest kKeptWorkingCopies (by
// the time of their last change, then by number). The one just kept, which
// the message names, always stays: the others' times may come from another
// clock (a shared folder's server, a copy that kept its time).
void PruneKeptWorkingCopies(const wxString& workingCopyPath, const wxString& justKept)
{
    const wxString folder = FolderOf(workingCopyPath);
    const wxString prefix = wxFileName(workingCopyPath).GetFullName() + ".kept";
    DIR* dir = ::opendir(Native(folder).c_str());
    if (!dir)
        return;
    struct Kept {
        std::string path;
        long long time;
        long number;
    };
    std::vector<Kept> kept;
    const std::string start(prefix.utf8_str());
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, start.size(), start) != 0)
            continue;
        const std::string rest = name.substr(start.size());
        if (!rest.empty() && rest.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string path = Native(folder) + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        kept.push_back({path, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                        rest.empty() ? 1 : std::strtol(rest.c_str(), nullptr, 10)});
    }
    ::closedir(dir);
    // Named as the prefix is, so that the two compare alike.
    const std::string stays = Native(folder) + "/" + std::string(wxFileName(justKept).GetFullName().utf8_str());
    std::sort(kept.begin(), kept.end(), [&stays](const Kept& a, const Kept& b) {
        if ((a.path == stays) != (b.path == stays))
            return a.path == stays;
        return a.time != b.time ? a.time > b.time : a.number > b.number;
    });
    for (size_t i = kKeptWorkingCopies; i < kept.size(); ++i)
        ::unlink(kept[i].path.c_str());
}

// Where the kept working copies are, for the messages that keep one more.
wxString KeptCopiesNote(const wxString& workingCopyPath)
{
    return wxString::Format("\n\nThe newest %d working copies kept this way stay in\n\n%s\n\nolder ones are removed.",
                            kKeptWorkingCopies, FolderOf(workingCopyPath));
}

// The program's Backups folder; for tools and tests without the program's
// folders, one beside the collection.
wxString BackupsFolder(const wxString& collectionPath)
{
    return ProgramPaths::IsInitialized() ? wxString(GetDirPath(FolderKind::Backups))
                                         : FolderOf(collectionPath) + "/Backups";
}

// The working copy an earlier run left, next to the collection file as
// start-up finds it (after any cut rewrite of the file was finished).
enum class LeftWorkingCopy {
    Nothing, // none, or nothing the program could go on with
    Same,    // it holds what the collection file holds
    Ahead,   // it holds changes the file does not: a save or the exit failed
};

LeftWorkingCopy InspectLeftWorkingCopy(const wxString& collectionPath, const wxString& workingCopyPath,
                                       int32_t fileStamps[3])
{
    for (int i = 0; i < 3; ++i)
        fileStamps[i] = 0;
    if (!IsWholeCollectionFile(workingCopyPath))
        return LeftWorkingCopy::Nothing;
    int32_t kept[3];
    if (!ReadFileChangeStamps(workingCopyPath, kept))
        return LeftWorkingCopy::Nothing;
    // Every save draws new stamps into the working copy and puts them in the
    // file with the copy; a working copy whose stamps the file lacks holds a
    // change that never reached it. (A file that another user saved after
    // this run ended differs too: the question says so.)
    struct stat st {};
    if (::stat(Native(collectionPath).c_str(), &st) != 0) {
        // No file at all: a new collection is started, from nothing (the
        // file was removed, or moved away with what it holds).
        return LeftWorkingCopy::Nothing;
    }
    // An empty file is one whose first save failed.
    if (st.st_size == 0 || !ReadFileChangeStamps(collectionPath, fileStamps)) {
        for (int i = 0; i < 3; ++i)
            fileStamps[i] = 0;
        return LeftWorkingCopy::Ahead;
    }
    for (int i = 0; i < 3; ++i)
        if (kept[i] != fileStamps[i])
            return LeftWorkingCopy::Ahead;
    return LeftWorkingCopy::Same;
}

// Decides what becomes of the working copy an earlier run left, before it
// would be replaced by a copy of the collection file. One that holds more
// than the file is never lost: the user chooses between going on with it
// (`useIt`; the file gets a backup first) and opening the file, and then it
// is kept aside under a name of its own. False (and `message`) when it could
// be kept neither way: start-up must end.
bool SettleLeftWorkingCopy(const wxString& collectionPath, const wxString& workingCopyPath, bool& useIt,
                           int32_t fileStamps[3], wxString* message)
{
    useIt = false;
    wxString reason;
    const bool noted = TakeExitFailureNote(workingCopyPath, reason);
    const LeftWorkingCopy left = InspectLeftWorkingCopy(collectionPath, workingCopyPath, fileStamps);
    if (left != LeftWorkingCopy::Ahead && !noted)
        return true;
    const wxString kept = KeptWorkingCopyName(workingCopyPath);
    const wxString why = reason.empty() ? wxString()
                                        : wxString::Format("When the program closed last time, it could not save "
                                                           "them:\n\n%s\n\n",
                                                           reason);
    bool asked = false;
    if (left == LeftWorkingCopy::Ahead && Seams().ContinueWithWorkingCopy) {
        asked = true;
        useIt = Seams().ContinueWithWorkingCopy(wxString::Format(
            "The working copy of an earlier session\n\n%s\n\nholds changes that your reelkeeping\n\n%s\n\ndoes not "
            "hold (or another user saved the reelkeeping since).\n\n%sContinue with the working copy? Its changes are "
            "then saved to your reelkeeping, after a copy of the reelkeeping as it is now was added to the "
            "folder\n\n%s\n\nOtherwise your reelkeeping is opened as it is, and the working copy is kept as\n\n%s%s",
            workingCopyPath, collectionPath, why, BackupsFolder(collectionPath), kept, KeptCopiesNote(workingCopyPath)));
    }
    if (useIt) {
        struct stat st {};
        if (::stat(Native(collectionPath).c_str(), &st) != 0 || st.st_size == 0)
            return true; // nothing to back up
        wxString error;
        if (!AddBackup(collectionPath, BackupsFolder(collectionPath), &error).empty())
            return true;
        useIt = false;
        if (Seams().ShowMessageBox)
            Seams().ShowMessageBox("Message", wxString::Format("Your reelkeeping\n\n%s\n\ncould not be copied to the "
                                                               "backups, so it is opened as it is:\n\n%s\n\nThe "
                                                               "working copy of the earlier session is kept as\n\n%s",
                                                               collectionPath, error, kept));
        asked = true; // told
    }
    if (!wxFileName::FileExists(workingCopyPath)) {
        if (noted && Seams().ShowMessageBox)
            Seams().ShowMessageBox("Message", wxString::Format("When the program closed last time, it could not "
                                                               "save your reelkeeping\n\n%s\n\n%s\n\nThe file holds "
                                                               "what the last save before that put there.",
                                                               collectionPath, reason));
        return true;
    }
    if (::rename(Native(workingCopyPath).c_str(), Native(kept).c_str()) != 0) {
        Tell(message, wxString::Format("The program must stop because the working copy of an earlier "
                                       "session\n\n%s\n\nholds changes that your reelkeeping\n\n%s\n\ndoes not hold, "
                                       "and it could not be kept as\n\n%s\n\n%s",
                                       workingCopyPath, collectionPath, kept, wxString(std::strerror(errno))));
        return false;
    }
    PruneKeptWorkingCopies(workingCopyPath, kept);
    if (asked || !Seams().ShowMessageBox)
        return true;
    if (left == LeftWorkingCopy::Ahead) {
        Seams().ShowMessageBox("Message", wxString::Format("The working copy of an earlier session holds changes "
                                                           "that your reelkeeping\n\n%s\n\ndoes not hold. %sYour "
                                                           "reelkeeping was opened as it is; the working copy was "
                                                           "kept as\n\n%s%s",
                                                           collectionPath, why, kept, KeptCopiesNote(workingCopyPath)));
    } else {
        Seams().ShowMessageBox("Message", wxString::Format("When the program closed last time, it could not save "
                                                           "your reelkeeping\n\n%s\n\n%s\n\nThe file holds what the "
                                                           "last save before that put there. The working copy of "
                                                           "that session was kept as\n\n%s%s",
                                                           collectionPath, reason, kept, KeptCopiesNote(workingCopyPath)));
    }
    return true;
}

} // namespace

CollectionOpenResult OpenCollectionFiles(const wxString& collectionPath, const wxString& workingCopyPath,
                                         wxString* message)
{
    const wxString tmp = FolderOf(workingCopyPath);
    if (!MakeDirs(tmp)) {
        Tell(message, wxString::Format("The program must stop because it could not make its folder\n\n%s\n\n%s",
                                       tmp, wxString(std::strerror(errno))));
        return CollectionOpenResult::CopyFailed;
    }
    WorkingCopy = c4_Storage();
    RemoveLeftoverTempFiles(FolderOf(collectionPath), wxFileName(collectionPath).GetFullName());
    RemoveLeftoverTempFiles(tmp, wxFileName(workingCopyPath).GetFullName());

    struct stat st {};
    const bool exists = ::stat(Native(collectionPath).c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        Tell(message, wxString::Format("The program must stop because it could not read your "
                                       "reelkeeping\n\n%s\n\n%s",
                                       collectionPath, wxString(std::strerror(errno))));
        return CollectionOpenResult::CopyFailed;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // Never opened: a named pipe would hold the start in its open, and
        // no folder, device or socket is a reelkeeping.
        Tell(message, wxString::Format("The program must stop because your reelkeeping\n\n%s\n\ncannot be "
                                       "opened: %s.\n\nIt was left untouched.",
                                       collectionPath, wxString::FromUTF8(regularfile::ReasonFor(st.st_mode))));
        return CollectionOpenResult::OpenFailed;
    }
    CFileLock lock;
    if (exists) {
        wxString why;
        if (lock.Lock(collectionPath, CollectionLockTimeoutMs, &why) &&
            RecoverInterruptedRewrite(collectionPath, tmp, IsWholeCollectionFile, &why) == RecoveryResult::Failed) {
            Tell(message, wxString::Format("The program must stop because a save of your reelkeeping\n\n%s\n\nwas "
                                           "interrupted and cannot be completed:\n\n%s",
                                           collectionPath, why));
            return CollectionOpenResult::Damaged;
        }
        const wxString problem = CollectionFileProblem(collectionPath);
        if (!problem.empty()) {
            Tell(message, wxString::Format("The program must stop because your reelkeeping\n\n%s\n\ncannot be "
                                           "opened: %s.\n\nThe file was left untouched. The automatic backups in "
                                           "the folder\n\n%s\n\nmay hold an earlier copy.",
                                           collectionPath, problem, BackupsFolder(collectionPath)));
            return IsReadableStorage(collectionPath) ? CollectionOpenResult::Damaged
                                                     : CollectionOpenResult::OpenFailed;
        }
    }
    bool useWorkingCopy = false;
    int32_t fileStamps[3];
    if (!SettleLeftWorkingCopy(collectionPath, workingCopyPath, useWorkingCopy, fileStamps, message))
        return CollectionOpenResult::CopyFailed;
    if (useWorkingCopy) {
        // Opened as it is; its changes are saved below.
    } else if (exists) {
        // A failed copy must stop here: opening what an earlier run left
        // would show, and later save, stale data.
        wxString error;
        if (ReplaceFileWithCopy(collectionPath, workingCopyPath, &error) == ReplaceResult::Failed) {
            Tell(message, wxString::Format("The program must stop because it could not copy your "
                                           "reelkeeping\n\n%s\n\nto its working copy\n\n%s\n\n%s",
                                           collectionPath, workingCopyPath, error));
            return CollectionOpenResult::CopyFailed;
        }
    } else if (::unlink(Native(workingCopyPath).c_str()) != 0 && errno != ENOENT) {
        // A new collection starts from nothing, never from a stale copy.
        Tell(message, wxString::Format("The program must stop because it could not remove the old working "
                                       "copy\n\n%s\n\n%s",
                                       workingCopyPath, wxString(std::strerror(errno))));
        return CollectionOpenResult::CopyFailed;
    }
    lock.Unlock();

    WorkingCopy = c4_Storage(Native(workingCopyPath).c_str(), 1);
    if (!WorkingCopy.IsValid()) {
        const wxString why(WorkingCopy.ErrorText());
        WorkingCopy = c4_Storage();
        Tell(message, wxString::Format("The program must stop because your reelkeeping\n\n%s\n\ncannot be read: "
                                       "%s\n\nThe file was left untouched.",
                                       collectionPath, why));
        return CollectionOpenResult::OpenFailed;
    }
    BindCollectionViews(WorkingCopy);
    const CollectionOpenResult result = PrepareBoundCollection(collectionPath, message);
    if (useWorkingCopy && result == CollectionOpenResult::Opened) {
        // The file holds what it held: the save goes over those stamps.
        for (int i = 0; i < 3; ++i)
            CurrentChangeStamps[i] = fileStamps[i];
        SaveCollectionFiles(collectionPath, workingCopyPath);
    }
    return result;
}

CollectionOpenResult OpenCollection(wxString* message)
{
    GetDir(FolderKind::Tmp);
    return OpenCollectionFiles(CollectionPath, WorkingCopyPath, message);
}
