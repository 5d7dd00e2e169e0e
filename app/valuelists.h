// Value lists (multi-valued texts whose items each end with the byte 0xA4) put
// in canonical order, and the lookup that turns a text into a vocabulary row.
#pragma once

#include <wx/string.h>

#include <vector>

class c4_View;

// The separator that ends every item of a value list.
constexpr wchar_t ValueListSeparator = 0xA4;

// Sorts the items of a value list by code unit (terminator included, so an
// item that begins another sorts by the character that follows), dropping
// repeated items and items that are a single blank. A last item without its
// separator is given one.
void SortValueList(wxString& list);

// Sorts two parallel value lists as pairs: by the second list's item, longer
// items first and among equal lengths greater ones first (descending numbers),
// then by the first list's item ascending; repeated pairs are dropped, and so
// are items of the second list beyond the first list's count. A first list of
// fewer than two items leaves both unchanged.
void SortPairedLists(wxString& first, wxString& second);

// Splits a value list into its items without their separators.
std::vector<wxString> SplitValueList(const wxString& list);

// The row of the vocabulary entry (a view of Text, Next rows whose row 0 heads
// an alphabetical chain) that matches the name by sort key; a missing name is
// added in the first free row after lastReserved (or a new row) and linked
// into the chain. An empty name gives 0. A damaged chain (a link out of the
// view or a loop) is never followed past the view: the walk stops there, the
// entry is added at that point, and no row already in the chain is reused.
int FindOrAddName(c4_View& vocabulary, const wxString& name, int lastReserved);
