/*
 * Inspects a PDF through external command-line tools: the page count and whitespace-collapsed text
 * are parsed from a command's standard output, while the first page is rendered to a PNG beside
 * the PDF and read back as a picture whose non-white share can be measured.
 */
#include "support/PdfFile.h"

#include <cstdio>
#include <memory>

#include "video/PngImage.h"

namespace tervane::test {

namespace {

std::string Quoted(const std::filesystem::path& path)
{
    // Wraps the path in single quotes so spaces in it survive the shell.
    std::string quoted(1, '\'');
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// The standard output of a shell command; empty when it failed.
std::string Output(const std::string& command)
{
    // pclose runs when the pointer is destroyed, and error output is discarded so only standard
    // output is read.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return std::string();
    std::string text;
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, read);
    return text;
}

}  // namespace

int PdfPageCount(const std::filesystem::path& pdf)
{
    const std::string info = Output("pdfinfo " + Quoted(pdf));
    const size_t pages = info.find("Pages:");
    if (pages == std::string::npos) return 0;
    // Parses the number after the six-character "Pages:" label; atoi skips the spaces before it.
    return std::atoi(info.c_str() + pages + 6);
}

std::string PdfText(const std::filesystem::path& pdf)
{
    std::string text;
    for (const char c : Output("pdftotext " + Quoted(pdf) + " -")) {
        // Each run of spaces, newlines, tabs and form feeds becomes one space, and leading blanks
        // are dropped.
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f';
        if (!blank)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    return text;
}

std::optional<RgbPicture> PdfFirstPage(const std::filesystem::path& pdf)
{
    const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-page");
    // Renders only page 1 at 40 dpi; -singlefile makes the output exactly stem.png, for example
    // report-page.png for report.pdf.
    if (std::system(("pdftoppm -r 40 -f 1 -l 1 -singlefile -png " + Quoted(pdf) + " " + Quoted(stem)).c_str()) != 0)
        return std::nullopt;
    return ReadPng(stem.string() + ".png");
}

double InkShare(const RgbPicture& picture)
{
    if (picture.IsEmpty()) return 0;
    size_t ink = 0;
    // A pixel counts as ink unless its low 24 bits are all ones (white); the top byte is ignored.
    for (const uint32_t pixel : picture.pixels) ink += (pixel & 0xFFFFFF) != 0xFFFFFF;
    return static_cast<double>(ink) / static_cast<double>(picture.pixels.size());
}

}  // namespace tervane::test
