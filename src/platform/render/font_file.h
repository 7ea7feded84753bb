#pragma once
// Checks a TrueType font file before a rasteriser is given it. Rasterisers
// trust the file's tables, offsets and glyph outlines; a damaged or hostile
// font must be refused here, with a reason, instead.

#include <cstddef>
#include <string>

// True when every table, glyph outline, composite glyph and Unicode character
// map of the font lies within the file and is consistent; false with a reason.
bool CheckFontFile(const unsigned char* data, size_t size, std::string& error);
