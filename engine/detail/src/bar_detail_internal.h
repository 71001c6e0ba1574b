#pragma once
// Helpers the three files of the bar detail share: the detail loading (bar_detail.cpp), the
// record conversion (bar_record_convert.cpp) and the tool checks (bar_tool_checks.cpp).
// Declarations only: each is defined in the file named above it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bar_detail {

// bar_detail.cpp

// The list file, closed on every path.
struct ListFile {
    std::FILE* f = nullptr;
    ~ListFile();
};

// bar_record_convert.cpp

// A text field of a stored record, cut at its first NUL.
std::string Text(const uint8_t* p, int n);
// A tool name as the list gives it: cut at its first blank.
std::string ToolNameOf(const uint8_t* rec);
// Sets the error text to the message of key followed by the record's LDT name and id.
void SetLdtMessage(const char* key, const uint8_t* rec, bool spaced = false);
// A stored record's sizes that the engine relies on: tail length, parameter count and depth
// count. A record that does not hold together is refused before any of them is used.
bool RecordFitsSlots(const uint8_t* rec);
// The message of a record that does not hold together.
void SetBadRecordMessage(const uint8_t* rec);
// A text copied into a field of size bytes, cut to the field and always terminated.
void CopyText(char* dst, std::size_t size, const std::string& src);
// A place, depth, extent or length within what a list may hold (kMaxPlace).
bool PlaceHolds(int64_t v);

} // namespace bar_detail
