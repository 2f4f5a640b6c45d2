#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "video/Picture.h"

namespace tervane::test {

// A PDF file as poppler's tools see it: its number of pages, the text of its text layer
// (every run of blanks and line breaks read as one blank, as the layer keeps no spacing)
// and its first page rasterised. Empty results when the tools are missing or fail.
int PdfPageCount(const std::filesystem::path& pdf);
std::string PdfText(const std::filesystem::path& pdf);
std::optional<RgbPicture> PdfFirstPage(const std::filesystem::path& pdf);

// The share of a picture's pixels that are not white, from 0 to 1.
double InkShare(const RgbPicture& picture);

}  // namespace tervane::test
