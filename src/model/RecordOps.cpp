/*
 * Appends note and symbol records to a score, and deletes selected elements together with the
 * records they point at. The add functions refuse through IsFull; otherwise they push a record and
 * return its new index. DeleteSelectedElements sets DeleteMark on each selected element's record,
 * drops those elements from ScoreData, then calls PurgeDeletedRecords. The purge compacts each
 * typed array through PurgeArray and rewrites the matching index field of the remaining elements.
 * PurgeArray depends on the purge clearing DrawState first.
 */
#include "model/RecordOps.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <limits>
#include <set>

namespace tavrino::model {

namespace {

constexpr uint8_t kChordInputSource = 7;
constexpr int16_t kChordDialogConfirmed = 7;
constexpr uint8_t kAccompanimentOrigin = 7;

template <typename T> bool IsFull(const std::vector<T> &a)
{
    // Full once the last index has reached kMaxUpperBound, so an add is refused before the index
    // could pass it.
    return UpperBound(a) >= kMaxUpperBound;
}

// Marks the record that element e points at for the purge. Index 0 is the
// spare entry, which the purge never visits, so it is not marked.
void MarkRecordOf(Score &score, const ScoreElement &e)
{
    // Generic so one helper serves all four record types; an index of 0, or one for which ItemAt
    // gives no record, leaves nothing marked.
    auto mark = [](auto &array, int32_t index) {
        if (index >= 1)
            if (auto *record = ItemAt(array, index))
                record->DeleteMark = 1;
    };
    switch (e.Kind) {
    case kKindSymbol:
        mark(score.SymbolData, e.SymbolIndex);
        break;
    case kKindNote:
        mark(score.NoteData, e.NoteIndex);
        break;
    case kKindText:
        mark(score.StringData, e.TextIndex);
        break;
    case kKindGraphic:
        mark(score.GraphicData, e.GraphicIndex);
        break;
    default: // measure markers have no record
        break;
    }
}

// Purges one typed array and renumbers the index field of its elements.
template <typename T>
void PurgeArray(std::vector<T> &records, std::vector<int32_t> &map, std::vector<ScoreElement> &elements,
                uint8_t kind, int32_t ScoreElement::*indexField)
{
    const int upper = UpperBound(records);
    int32_t kept = 0;
    int32_t deleted = 0;
    // map[j] counts the kept records among 1..j, so a kept record gets its new index and a removed
    // one the index of the kept record before it; e.g. with record 2 of 4 marked, map becomes
    // 0,1,1,2,3.
    for (int j = 1; j <= upper; ++j) {
        if (records[std::size_t(j)].DeleteMark == 1)
            ++deleted;
        else
            ++kept;
        map[std::size_t(j)] = kept;
    }
    // With nothing removed the map is already the identity and no element needs renumbering.
    if (deleted == 0)
        return;

    // Entry 0 is the spare and stays where it is.
    const auto removed = std::stable_partition(records.begin() + 1, records.end(),
                                               [](const T &r) { return r.DeleteMark != 1; });
    records.erase(removed, records.end());

    const int mapUpper = UpperBound(map);
    for (std::size_t i = 1; i < elements.size(); ++i) {
        ScoreElement &e = elements[i];
        // DrawState 1 marks an element already renumbered in this purge, so none is mapped twice.
        if (e.Kind != kind || e.DrawState != 0)
            continue;
        const int32_t j = e.*indexField;
        if (j >= 1 && j <= mapUpper) {
            e.*indexField = map[std::size_t(j)];
            e.DrawState = 1;
        }
    }
}

} // namespace

int32_t NextTupletId(const Score &score)
{
    int32_t largest = 0;
    for (std::size_t i = 1; i < score.NoteData.size(); ++i)
        largest = std::max(largest, score.NoteData[i].TupletId);
    // The common case; the set search below runs only when the largest id is INT32_MAX and adding
    // one would overflow, e.g. ids {1, 2, INT32_MAX} give 3.
    if (largest < std::numeric_limits<int32_t>::max())
        return largest + 1;
    std::set<int32_t> used;
    for (std::size_t i = 1; i < score.NoteData.size(); ++i)
        used.insert(score.NoteData[i].TupletId);
    int32_t id = 1;
    while (used.count(id))
        ++id;
    return id;
}

int32_t AddNoteData(Score &score, ScoreView &view, int16_t code, float x, float y, uint8_t key,
                    uint8_t velocity, uint16_t duration, int16_t startTiming, uint8_t stemDown, uint8_t dots,
                    uint8_t sortPriority, uint8_t program, ControllerValues controller)
{
    if (IsFull(score.NoteData))
        return 0;

    if (IsControllerCode(code)) {
        dots = 0;
        stemDown = 0;
    }
    if (InCodeRange(code, SymGraceSharp, SymGraceRest64th))
        stemDown = 0;
    if (!InCodeRange(code, SymNoteWhole, SymRest64th) && !InCodeRange(code, SymGraceWhole, SymGraceRest64th))
        dots = 0;

    ScoreNote note; // a fresh record: zero apart from its seven empty chord slots
    note.Code = code;
    note.X = x;
    note.Y = y;
    note.Program = program;
    if (IsNoteCode(code) || IsGraceNoteCode(code))
        note.Velocity = velocity;
    else if (code == SymController)
        note.Velocity = Saturate<uint8_t>(controller.Value);
    else
        note.Velocity = 127;
    note.Key = code == SymController ? Saturate<uint8_t>(controller.Number) : key;
    note.Duration = duration;
    note.StartTiming = startTiming;
    note.StemDown = stemDown;
    note.Dots = dots;
    if (view.NewNoteOrigin == kAccompanimentOrigin)
        note.Origin = kAccompanimentOrigin;
    note.SortPriority = sortPriority;
    if (view.NewNoteStaccato != 0)
        note.Staccato = 1;
    if (view.NewNoteAccent != 0)
        note.Accent = 1;
    if (view.NewNoteTenuto != 0)
        note.Tenuto = 1;

    // The pushed record's position is its index, returned and also left in view.LastAddedNote; the
    // cap IsFull enforces keeps it within int16_t.
    score.NoteData.push_back(note);
    const int32_t n = UpperBound(score.NoteData);
    view.LastAddedNote = static_cast<int16_t>(n);
    return n;
}

int16_t AddSymbolRecord(Score &score, int16_t code, float x, float y, float argA, int32_t argB,
                        const DialogHandOver &dialogs)
{
    if (IsFull(score.SymbolData))
        return 0;

    ScoreSymbol sym;
    sym.Code = code;
    sym.X = x;
    sym.Y = y;
    sym.ArgA = argA;
    sym.ArgB = argB;
    // Any other DialogResult leaves the chord fields and Source at zero.
    if (dialogs.DialogResult == kChordDialogConfirmed) {
        sym.Source = kChordInputSource;
        sym.ChordType = Saturate<uint8_t>(dialogs.CurrentSymbolVariant);
        sym.ChordStart = dialogs.NewChordStart;
        sym.ChordBeats = dialogs.NewChordBeats;
        sym.ChordPattern = Saturate<uint8_t>(dialogs.NewChordPattern);
    }
    score.SymbolData.push_back(sym);
    return static_cast<int16_t>(UpperBound(score.SymbolData));
}

int32_t DeleteSelectedElements(Score &score, RecordIndexMaps *maps)
{
    auto &list = score.ScoreData;
    // Checked first because list.begin() + 1 is only valid on a non-empty list; element 0 is never
    // deleted.
    if (list.empty())
        return 0;
    const auto isSelected = [](const ScoreElement &e) { return e.Mark == 1; };
    const auto firstSelected = std::find_if(list.begin() + 1, list.end(), isSelected);
    if (firstSelected == list.end())
        return 0;

    // Records are flagged first; the purge also removes any record that already carried DeleteMark
    // 1 from elsewhere.
    for (auto it = firstSelected; it != list.end(); ++it)
        if (isSelected(*it))
            MarkRecordOf(score, *it);
    // Partitioning from the first selected element leaves those before it untouched and keeps the
    // rest in order; the selected ones end up in [removed, end).
    const auto removed = std::stable_partition(firstSelected, list.end(),
                                               [&](const ScoreElement &e) { return !isSelected(e); });
    const auto deleted = static_cast<int32_t>(list.end() - removed);
    list.erase(removed, list.end());

    RecordIndexMaps purged = PurgeDeletedRecords(score);
    if (maps)
        *maps = std::move(purged);
    return deleted;
}

RecordIndexMaps PurgeDeletedRecords(Score &score)
{
    RecordIndexMaps maps;
    maps.NoteIndexMap.assign(score.NoteData.size(), 0);
    maps.SymbolIndexMap.assign(score.SymbolData.size(), 0);
    maps.TextIndexMap.assign(score.StringData.size(), 0);
    maps.GraphicIndexMap.assign(score.GraphicData.size(), 0);

    // Clears the scratch flag PurgeArray tests, element 0 included, so every element can be
    // renumbered once.
    for (ScoreElement &e : score.ScoreData)
        e.DrawState = 0;

    PurgeArray(score.NoteData, maps.NoteIndexMap, score.ScoreData, kKindNote, &ScoreElement::NoteIndex);
    PurgeArray(score.SymbolData, maps.SymbolIndexMap, score.ScoreData, kKindSymbol,
               &ScoreElement::SymbolIndex);
    PurgeArray(score.StringData, maps.TextIndexMap, score.ScoreData, kKindText, &ScoreElement::TextIndex);
    PurgeArray(score.GraphicData, maps.GraphicIndexMap, score.ScoreData, kKindGraphic,
               &ScoreElement::GraphicIndex);
    return maps;
}

} // namespace tavrino::model
