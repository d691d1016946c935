#pragma once

#include <string>

// How far below a listed folder a run searches. The folders table holds it as its text.
enum class SubfolderDepth { None, FirstLevel, All };

// Compares the whole text exactly: "第一层" and "所有" are the two deeper choices; any other text,
// an empty cell included, is the folder alone.
SubfolderDepth SubfolderDepthFromText(const std::string& text);

// "无", "第一层" or "所有", in the code page.
std::string SubfolderDepthText(SubfolderDepth depth);
