// INI values through the platform's profile functions.
#include "machine/ini_routines.h"

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {
// The profile functions take native paths; stored paths are Windows-style.
std::string NativeIni(const char* file) {
    // A null file gives an empty path.
    if (file == nullptr) return std::string();
    return plat::PathForRead(file);
}

// The writes an open IniWriteBatch holds (a null value deletes the key).
struct HeldWrite {
    std::string section, key, value;
    // Marks a key removal; value is then empty.
    bool deletes = false;
};
// depth counts the owner plus every nested IniWriteBatch on the same file.
struct Batch {
    std::string file; // native path; empty: no batch open
    int depth = 0;
    std::vector<HeldWrite> writes;
};
Batch& OpenBatch() {
    // Function-local static: one batch exists for the whole process, so only one file can be
    // batched at a time.
    static Batch b;
    return b;
}
bool Batched(const char* file) {
    const Batch& b = OpenBatch();
    // True only while a batch is open and the given file maps to the batch's native path.
    return b.depth > 0 && file != nullptr && *file != '\0' && plat::NativePath(file) == b.file;
}
// A read of the batched file sees what the batch holds: the held writes go first.
void FlushBeforeReading(const char* file) {
    // Flushing clears the held writes but keeps the batch open.
    if (Batched(file) && !OpenBatch().writes.empty()) (void)FlushIniBatch();
}
} // namespace

// With no batch open, a null or empty file opens nothing. An owner sets depth to 1, and a
// same-file batch opened later only raises the depth.
IniWriteBatch::IniWriteBatch(const char* file) {
    Batch& b = OpenBatch();
    if (b.depth > 0) {
        // Another file's batch stays the open one; this one gathers nothing.
        owner_ = false;
        if (file != nullptr && plat::NativePath(file) == b.file) {
            ++b.depth;
            nested_ = true;
        }
        return;
    }
    if (file == nullptr || *file == '\0') return;
    b.file = plat::NativePath(file);
    b.depth = 1;
    owner_ = true;
}

// A nested batch only lowers the depth. The owner flushes, ignoring the result, and then resets
// the batch so another can open.
IniWriteBatch::~IniWriteBatch() {
    Batch& b = OpenBatch();
    if (nested_) {
        --b.depth;
        return;
    }
    if (!owner_) return;
    (void)FlushIniBatch();
    b = Batch{};
}

// Writes every held entry in one call, in the order held, and clears them even when the write
// fails.
bool FlushIniBatch() {
    Batch& b = OpenBatch();
    if (b.depth == 0 || b.writes.empty()) return true;
    std::vector<plat::ProfileEntry> entries;
    entries.reserve(b.writes.size());
    for (const HeldWrite& w : b.writes)
        entries.push_back({w.section.c_str(), w.key.c_str(), w.deletes ? nullptr : w.value.c_str()});
    const bool ok = plat::WriteProfileStrings(entries, plat::PathForWrite(b.file).c_str());
    b.writes.clear();
    return ok;
}

// Returns false when nothing is held. Otherwise it fills text with the file as it would read after
// the held writes, without writing.
bool IniTextWithHeldWrites(const char* file, std::string& text) {
    if (!Batched(file) || OpenBatch().writes.empty()) return false;
    std::vector<plat::ProfileEntry> entries;
    for (const HeldWrite& w : OpenBatch().writes)
        entries.push_back({w.section.c_str(), w.key.c_str(), w.deletes ? nullptr : w.value.c_str()});
    return plat::ProfileTextAfterWrites(entries, NativeIni(file).c_str(), text);
}

int32_t ReadIniInt(const char* section, const char* key, int32_t defaultValue, const char* file) {
    FlushBeforeReading(file);
    const std::string native = NativeIni(file);
    return plat::GetProfileInt(section, key, defaultValue, native.c_str());
}

double ReadIniDouble(const char* section, const char* key, double defaultValue, const char* file) {
    FlushBeforeReading(file);
    const std::string native = NativeIni(file);
    char buf[128];
    // The 128-byte buffer caps the text read; the empty default makes a missing key fall back to
    // defaultValue.
    plat::GetProfileString(section, key, "", buf, sizeof buf, native.c_str());
    std::string text(buf);
    if (text.empty()) return defaultValue;
    // Accepts a decimal comma: "1,5" becomes "1.5", which parses to 1.5.
    for (char& c : text)
        if (c == ',') c = '.';
    double v = 0.0;
    return plat::ParseDouble(text, v) ? v : defaultValue;
}

int IniSectionExists(const char* section, const char* file) {
    if (section == nullptr) return 0;
    FlushBeforeReading(file);
    const std::string native = NativeIni(file);
    // Counts the section's keys, so an absent or empty section gives 0.
    return static_cast<int>(plat::ReadProfileKeys(section, native.c_str()).size());
}

std::string ReadIniString(const char* section, const char* key, const char* defaultValue, std::size_t maxChars,
                          const char* file) {
    FlushBeforeReading(file);
    if (defaultValue == nullptr) defaultValue = "";
    // With no file, the default is cut to maxChars; for example, "abcdef" with 3 gives "abc".
    if (file == nullptr || *file == '\0') return std::string(defaultValue).substr(0, maxChars);
    // maxChars + 1 zeroed chars leave room for the terminator.
    std::vector<char> buf(maxChars + 1, '\0');
    const std::string native = NativeIni(file);
    plat::GetProfileString(section, key, defaultValue, buf.data(), static_cast<uint32_t>(buf.size()), native.c_str());
    return std::string(buf.data());
}

bool WriteIniString(const char* section, const char* key, const char* value, const char* file) {
    if (file == nullptr || *file == '\0') return false;
    // Writes with a null section or key are not held and go straight through; a null value is held
    // as a deletion.
    if (Batched(file) && section != nullptr && key != nullptr) {
        OpenBatch().writes.push_back({section, key, value != nullptr ? value : "", value == nullptr});
        return true;
    }
    return plat::WriteProfileString(section, key, value, plat::PathForWrite(file).c_str());
}

bool WriteIniInt(const char* section, const char* key, int32_t value, const char* file) {
    return WriteIniString(section, key, plat::StrFormatC("%d", static_cast<int>(value)).c_str(), file);
}

bool DeleteIniSection(const char* section, const char* file) {
    if (file == nullptr || *file == '\0') return false;
    FlushBeforeReading(file); // the held writes come before the removal
    // An empty result means the file does not exist.
    const std::string path = plat::FindExisting(file);
    if (path.empty()) return true; // nothing to remove
    return plat::WriteProfileString(section, nullptr, nullptr, path.c_str());
}
