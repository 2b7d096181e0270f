// PdfPages: the number of pages of a PDF file the program wrote, without a PDF reader.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace vek::test {

// Counts the page objects, not the page tree ("/Pages"); -1 when the file cannot be read or does not
// start as a PDF. Our writer (Cairo) leaves page dictionaries uncompressed, so this is enough.
inline int CountPdfPages(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    if (bytes.rfind("%PDF-", 0) != 0)
        return -1;
    int pages = 0;
    const std::string key = "/Type /Page";
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1))
        if (at + key.size() >= bytes.size() || bytes[at + key.size()] != 's')
            ++pages;
    return pages;
}

}  // namespace vek::test
