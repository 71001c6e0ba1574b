#pragma once
// Library-wide state of the label library: its message table, the message sink and the
// place of its files beside the main program.
#include <string>
#include <vector>

#include "labelprint/message_sink.h"

class Dictavo;

namespace labelprint {

// Installs a sink (null restores the default) and returns the one it replaces.
tagrix::MessageSink* SetMessageSink(tagrix::MessageSink* sink);
void ShowMessage(const char* text, const char* caption, int icon);

// The library's message table (owned here; null when none is loaded).
Dictavo* MessageTable();
// Replaces the table: deletes the one held, takes ownership of table (may be null).
void SetMessageTable(Dictavo* table);
// Text of a key in the library's table; the key itself when the table lacks it or none is loaded.
const char* Text(const char* key);
// Shows ID_NO_COMM titled ID_ERROR: the printer could not be reached.
void ShowNoComm();

// "TAGRIX.INI" and "MSG/TAGRIX.msg" in the program directory.
std::string IniPath();
std::string MessageFilePath();

} // namespace labelprint

namespace labelprint {
// A value a template's barcode field could not carry: the key of its field and the value.
struct NotCarried {
    std::string key;
    std::string value;
};
// Template key substitution, each value written for its field (see tagrix::SubstituteKeys in
// Tagrix.h). Null or empty keys are skipped; null values read as empty. A barcode field whose
// whole data, with the values in place of its keys, would not read back as written is left
// out of the label whole (the spans are in library.cpp, TemplateField), and each value of it
// that is not empty is added to notCarried.
std::string SubstituteKeys(std::string text, int count, const char* const* keys, const char* const* values,
                           std::vector<NotCarried>* notCarried = nullptr);
} // namespace labelprint
