// Start folder, test-run list and time logs of a bar-list opening.
#include "app/list_opening.h"
#include "app/unattended.h"

#include "machine/ui_services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"

namespace app {

namespace {
// Index just past the drive ("C:") of a Windows path, 0 without one.
std::size_t DriveEnd(const std::string& p) {
    // A second character of ':' is all that marks a drive, so "C:" or "C:x" yields 2, while
    // "\\server" or a one-character path yields 0.
    return p.size() >= 2 && p[1] == ':' ? 2 : 0;
}
bool IsSep(char c) { return c == '\\' || c == '/'; }
} // namespace

// Parent folder of the path, with its drive kept: "C:\A\B\x.lda" gives "C:\A\B", "C:\x.lda" keeps
// the root as "C:\", and "C:x.lda" with no separator gives just "C:".
std::string ListStartFolder(const std::string& dirLda) {
    const std::size_t drive = DriveEnd(dirLda);
    std::size_t lastSep = std::string::npos;
    for (std::size_t i = drive; i < dirLda.size(); ++i)
        if (IsSep(dirLda[i])) lastSep = i;
    std::string dir = lastSep == std::string::npos ? std::string() : dirLda.substr(drive, lastSep - drive + 1);
    // A lone root separator stays, so the drive root does not collapse to a bare drive.
    if (dir.size() > 1) dir.pop_back();
    return dirLda.substr(0, drive) + dir;
}

std::string TestListFolder(const std::string& dirLda) {
    std::string f = dirLda;
    if (!f.empty() && IsSep(f.back())) f.pop_back();
    return f;
}

// Returns 1 with the next list's path and line in path and name, or 2 when TestList.txt will not
// open or no list is left to run.
int NextTestListFile(const std::string& dirLda, const std::vector<std::string>& taken, std::string& path,
                     std::string& name) {
    const std::string folder = TestListFolder(dirLda);
    FILE* f = plat::OpenFile(folder + "\\TestList.txt", "rb");
    if (f == nullptr) return 2;
    // Whole lines of any length: a line longer than a read buffer is still one line.
    std::vector<std::string> lines;
    std::string line;
    bool any = false;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        any = true;
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        // Lines ending in CRLF and in LF read alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        line.clear();
        any = false;
    }
    std::fclose(f);
    // A last line with no newline still counts. A file ending in a newline adds no empty line.
    if (any) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    auto timesTaken = [&taken](const std::string& n) {
        return static_cast<std::size_t>(std::count(taken.begin(), taken.end(), n));
    };
    // With nothing taken yet, the first line is next.
    std::size_t next = lines.size();
    bool found = taken.empty();
    if (found) next = 0;
    if (!found) {
        // The line of the list taken last, by its appearance.
        const std::string& last = taken.back();
        // The same list may appear more than once: with lines A,B,A and taken {A,B,A}, last is the
        // second A, found at index 2, so next is 3 and no list is left.
        const std::size_t appearance = timesTaken(last);
        std::size_t seen = 0;
        for (std::size_t i = 0; i < lines.size() && !found; ++i)
            if (lines[i] == last && ++seen == appearance) {
                found = true;
                next = i + 1;
            }
    }
    if (!found) {
        // The file changed under the run: the first list not yet run as often as it appears.
        for (std::size_t i = 0; i < lines.size() && next == lines.size(); ++i) {
            const std::size_t appearance =
                static_cast<std::size_t>(std::count(lines.begin(), lines.begin() + static_cast<long>(i) + 1, lines[i]));
            if (appearance > timesTaken(lines[i])) next = i;
        }
    }
    if (next >= lines.size()) return 2;
    name = lines[next];
    path = folder + "\\" + name;
    return 1;
}

// The fifth byte of the file, or -1 when the file will not open or is shorter than five bytes.
int ReadListType(const std::string& listPath) {
    FILE* f = plat::OpenFile(listPath, "rb");
    if (f == nullptr) return -1;
    unsigned char header[5];
    const bool ok = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    return ok ? header[4] : -1;
}

bool TimeLogStartsAnew(int listType, int barsLeft, int barCount) {
    // Types up to 2 always start a fresh log, and the others only before any bar of the list is
    // done.
    return listType <= 2 || barsLeft == barCount;
}

const char kTimeLogHeader[] = "======================= Time Log File ======================\r\n"
                              "          Serie           Code           Name      Exec Time\r\n";

// Append mode keeps an existing log when fresh is false. Any failed open, short header write or
// failed close returns false.
bool OpenTimeLog(const std::string& path, bool fresh) {
    if (fresh) {
        const std::string existing = plat::FindExisting(path);
        if (!existing.empty()) std::remove(existing.c_str());
    }
    FILE* f = plat::OpenFile(path, "ab");
    if (f == nullptr) return false;
    bool ok = true;
    if (fresh) ok = std::fwrite(kTimeLogHeader, 1, std::strlen(kTimeLogHeader), f) == std::strlen(kTimeLogHeader);
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

// The extension is cut from the file name only: "D:\L.1\ABC.LST" gives programDir + "LOG\ABC.tmx".
// programDir must end in a separator.
std::string ListTimeLogPath(const std::string& programDir, const std::string& listPath) {
    std::size_t start = DriveEnd(listPath);
    for (std::size_t i = start; i < listPath.size(); ++i)
        if (IsSep(listPath[i])) start = i + 1;
    std::string name = listPath.substr(start);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return programDir + "LOG\\" + name + ".tmx";
}

std::string ListDisplayPath(const std::string& listPath) {
    std::string up = listPath;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up;
}

void ShowTimeLogOpenError() {
    // When TellUnattended returns true, no message box is shown.
    if (TellUnattended("time log", "Error Opening .TMX File")) return;
    MessageBoxRequest r;
    r.title = "Brelon";
    r.titleIsKey = false;
    r.text = "Error Opening .TMX File";
    r.icon = BoxIcon::Warning;
    r.taskModal = false;
    Ui().ShowMessageBox(r);
}

} // namespace app
