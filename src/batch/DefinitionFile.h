#pragma once

#include "BatchDefinition.h"
#include "IniFile.h"

#include <cstdint>
#include <string>
#include <string_view>

// Definition files: one batch as an INI file in the code page, with the sections "Directories",
// "FileTypes", "ExcludeFileTypes", "Strings" and "Options", in that order.

// Larger files are not loaded, and a batch that would make a larger file is not saved, so that
// whatever a save writes a load reads back. Far beyond any batch typed by hand (find and replace
// texts of megabytes fit), and small enough that the worst a hostile file can do (a table entry for
// every short line, each entry a row of the table) stays near 125 MB of memory.
constexpr std::uint64_t MaxDefinitionFileBytes = 8ull << 20;

// Writes the batch to the file at path, replacing any earlier file only once the new one is complete.
// Gives the empty text on success, otherwise the error text "无法写入 " + path; the old file is then
// as it was.
std::string SaveDefinitionFile(const BatchDefinition& batch, const std::string& path);

// Replaces the four tables and the options of the batch with those of the file at path. Never fails:
// whatever the file lacks, or cannot be read, loads as empty tables and default options.
void LoadDefinitionFile(BatchDefinition& batch, const std::string& path);

// The batch as the five sections, and back; what SaveDefinitionFile and LoadDefinitionFile do
// between the bytes of the file and the batch.
void WriteDefinition(const BatchDefinition& batch, IniFile& ini);
void ReadDefinition(const IniFile& ini, BatchDefinition& batch);

// One table as one section: "GridWidth", "GridHeight", then one "Value" key per cell.
void WriteTableSection(IniFile& ini, const Table& table, std::string_view section);
// Replaces every row of the table with the entries of the section.
void ReadTableSection(const IniFile& ini, Table& table, std::string_view section);
