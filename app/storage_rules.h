// The program's own storage-format rules: its type letters ('S' integer,
// 'I' string), the recognition of a stored collection or movie-database
// description on load, and the short collection layout written on save.
#pragma once

#include <string>

namespace storage_rules {

// Installs the three rules into the storage library's process-wide format
// hooks. Called once at start-up before any storage is opened, and by tests.
void Install();
// Puts back the library's standard Metakit rules (tests, tools that read
// foreign files).
void Uninstall();

// The load rule: the description to read a storage with, given its stored
// root description (no brackets). A collection description gives the full
// collection layout (the earlier one, without the owned videos' seasons
// column, unless the description is one of the current layouts), a
// movie-database description the full database layout
// (both without their outer brackets); anything else, and any description
// shorter than 26 characters, is returned unchanged.
std::string DescriptionForLoad(const std::string& stored);

// The save rule: the description to store for an in-memory root description.
// A collection gives the short collection layout; anything else is returned
// unchanged.
std::string DescriptionForSave(const std::string& inMemory);

// Which rule a stored description falls under.
enum class StoredKind { Collection, Database, Other };
StoredKind Recognize(const std::string& stored);

} // namespace storage_rules
