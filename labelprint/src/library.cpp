// Library-wide state: message table, message sink, file places.
#include "labelprint/library.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>
#include <cstdio>
#include <cstring>
#include <vector>

#include "msgtable/Dictavo.h"
#include "labelprint/field_data.h"
#include "labelprint/print_utils.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace labelprint {

namespace {

class StderrSink final : public tagrix::MessageSink {
public:
    void Show(const char* text, const char* caption, int) override {
        std::fprintf(stderr, "Tagrix: %s: %s\n", caption ? caption : "", text ? text : "");
    }
};

StderrSink g_defaultSink;
tagrix::MessageSink* g_sink = &g_defaultSink;
Dictavo* g_table = nullptr;

} // namespace

tagrix::MessageSink* SetMessageSink(tagrix::MessageSink* sink) {
    tagrix::MessageSink* old = g_sink == &g_defaultSink ? nullptr : g_sink;
    g_sink = sink ? sink : &g_defaultSink;
    return old;
}

void ShowMessage(const char* text, const char* caption, int icon) { g_sink->Show(text, caption, icon); }

Dictavo* MessageTable() { return g_table; }

void SetMessageTable(Dictavo* table) {
    if (g_table == table) return;
    delete g_table;
    g_table = table;
}

const char* Text(const char* key) { return g_table ? g_table->Message(key) : key; }

void ShowNoComm() { ShowMessage(Text("ID_NO_COMM"), Text("ID_ERROR"), tagrix::kBoxPlain); }

std::string IniPath() { return plat::ProgramDirectory() + "TAGRIX.INI"; }

std::string MessageFilePath() { return plat::ProgramDirectory() + "MSG/TAGRIX.msg"; }

} // namespace labelprint

namespace labelprint {

namespace {

// One field of a template, read as the printer reads it: its data from just after its "^FD"
// (or "^FV") to the template's next command character (its "^FS" as a rule), what the
// template declares for it, and where its own commands stand.
//
// What "the field" spans, when a value its barcode cannot carry leaves it out of the label:
// the field's own commands from the first after the previous "^FS" (or the label's "^XA") to
// its "^FS": its origin ("^FO", "^FT"), its font ("^A"), its "^FH", "^FB", "^FP", "^FR", "^FN",
// "^FM", "^FX", "^SN", "^SF", the barcode command, the data and the "^FS"; and its "^BY" when
// that belongs to it alone (the next barcode command of the label comes after another "^BY", or
// none comes): a "^BY" that a later barcode still takes its module width from stays. Commands
// whose effect outlasts the field stay too: "^FW", "^CI", "^CF", "^LH", any other label command.
struct TemplateField {
    size_t fd = 0;              // where its "^FD" stands
    size_t start = 0, end = 0;  // its data
    FieldSpec spec;             // its kind, by its last barcode command
    char indicator = '\0';      // its "^FH" indicator ('\0': none)
    bool block = false;         // a text block ("^FB")
    CodePage codePage = CodePage::None;
    std::string declaration;    // the template's "^CI" in force at the field ("" when none)
    bool addFh = false;         // a value placed in it needs "^FH"
    bool declare = false;       // a value placed in it needs "^CI27" before it
    bool dropped = false;       // left out of the label: its barcode cannot carry its value
    std::vector<std::pair<size_t, size_t>> commands; // its own commands [from, to)
    std::vector<std::pair<size_t, size_t>> defaults; // its "^BY" commands [from, to)
};

std::string Upper2(const std::string& text, size_t at) {
    std::string cmd = text.substr(at, 2);
    for (char& c : cmd)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return cmd;
}

// A command that belongs to the field it stands in (see TemplateField).
bool FieldCommand(const std::string& cmd) {
    static const char* const kField[] = {"FO", "FT", "FH", "FB", "FP", "FR", "FN", "FM", "FX",
                                         "SN", "SF", "FD", "FV", "FS"};
    if (cmd[0] == 'A' || (cmd[0] == 'B' && cmd != "BY")) return true;
    return std::any_of(std::begin(kField), std::end(kField), [&cmd](const char* c) { return cmd == c; });
}

// The template's fields, read as the printer reads them: "^FH" gives the field its indicator
// (the character after it, '_' when none is given); "^CI" stays in force, over the labels of
// the file, until the next one; the last barcode command of a field makes it a barcode field.
std::vector<TemplateField> FieldsOf(const std::string& text) {
    std::vector<TemplateField> fields;
    TemplateField current;
    int open = -1; // the field whose data was met, until its "^FS"
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '^' || at + 2 >= text.size()) continue;
        const std::string cmd = Upper2(text, at + 1);
        size_t argsEnd = text.find_first_of("^~", at + 3);
        if (argsEnd == std::string::npos) argsEnd = text.size();
        const std::string args = text.substr(at + 3, argsEnd - (at + 3));
        if (FieldCommand(cmd)) (open >= 0 ? fields[open] : current).commands.emplace_back(at, argsEnd);
        if (cmd == "BY") (open >= 0 ? fields[open] : current).defaults.emplace_back(at, argsEnd);
        if (cmd == "FS" || cmd == "XA") {
            const std::string declaration = current.declaration;
            const CodePage page = current.codePage;
            current = TemplateField{};
            current.declaration = declaration;
            current.codePage = page;
            open = -1;
        } else if (cmd == "FH") {
            const char c = args.empty() ? '\0' : args[0];
            current.indicator = c == '\0' || c == ',' || c == '\r' || c == '\n' || c == ' ' ? '_' : c;
        } else if (cmd == "FB") {
            current.block = true;
        } else if (cmd == "CI") {
            current.codePage = CodePageOf(args);
            std::string declaration = "^CI" + args;
            while (!declaration.empty() && (declaration.back() == '\r' || declaration.back() == '\n'))
                declaration.pop_back();
            current.declaration = declaration;
        } else if (cmd[0] == 'B' && cmd != "BY") {
            current.spec = FieldSpecOf(cmd, args);
        } else if (cmd == "FD" || cmd == "FV") {
            TemplateField f = current;
            f.fd = at;
            f.start = at + 3;
            f.end = argsEnd;
            fields.push_back(f);
            open = static_cast<int>(fields.size()) - 1;
            current.commands.clear();
            current.defaults.clear();
            at = argsEnd - 1;
        }
    }
    return fields;
}

// Whether the next barcode command of the label after `from` takes its module width from a
// "^BY" before `from` (it comes before any other "^BY" and before the label's "^XZ"); the
// commands of fields left out (cut) are not on the label.
bool LaterBarcodeTakesDefault(const std::string& text, size_t from, const std::vector<std::pair<size_t, size_t>>& cut) {
    for (size_t at = text.find('^', from); at != std::string::npos && at + 2 < text.size(); at = text.find('^', at + 1)) {
        if (std::any_of(cut.begin(), cut.end(), [at](const auto& c) { return c.first <= at && at < c.second; }))
            continue;
        const std::string cmd = Upper2(text, at + 1);
        if (cmd == "BY" || cmd == "XZ") return false;
        if (cmd[0] == 'B') return true;
    }
    return false;
}

// The template's own text of a field's data as the printer takes it: escapes of the field's
// indicator decoded.
std::string Decoded(const std::string& text, size_t from, size_t to, char indicator) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        if (indicator != '\0' && text[i] == indicator && i + 2 < to && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A key found in the template: where, its length, which key.
struct Hit {
    size_t at, length;
    int key;
};

// A barcode field that holds keys is printed only when its whole data, the template's own
// text around the values included, reads back as written (FieldReadsAsWritten); otherwise the
// field is marked to be left out of the label whole, and each value of it that is not empty
// is told (an empty value loses nothing of the list). A barcode of the template's own, without
// a key, is as its designer wrote it.
template <typename ValueOf>
void LeaveOutUncarriedFields(const std::string& text, std::vector<TemplateField>& fields, const std::vector<Hit>& hits,
                             const char* const* keys, const ValueOf& value, std::vector<NotCarried>* notCarried) {
    for (TemplateField& f : fields) {
        if (f.spec.kind == FieldKind::Text) continue;
        std::string data;
        bool holdsKey = false, characters = true;
        size_t from = f.start;
        for (const Hit& h : hits) {
            if (h.at < f.start || h.at >= f.end) continue;
            holdsKey = true;
            const std::string v = value(h.key);
            characters = characters && CarriesCharacters(f.spec.kind, v);
            data += Decoded(text, from, h.at, f.indicator) + BarcodeData(f.spec.kind, v);
            from = h.at + h.length;
        }
        if (!holdsKey) continue;
        data += Decoded(text, from, f.end, f.indicator);
        if (characters && FieldReadsAsWritten(f.spec, data)) continue;
        f.dropped = true;
        for (const Hit& h : hits)
            if (h.at >= f.start && h.at < f.end && !value(h.key).empty() && notCarried)
                notCarried->push_back({keys[h.key], value(h.key)});
    }
}

// The spans of the template the fields left out take with them (see TemplateField).
std::vector<std::pair<size_t, size_t>> CommandsLeftOut(const std::string& text, const std::vector<TemplateField>& fields) {
    std::vector<std::pair<size_t, size_t>> cut;
    for (const TemplateField& f : fields)
        if (f.dropped) cut.insert(cut.end(), f.commands.begin(), f.commands.end());
    std::vector<std::pair<size_t, size_t>> defaults;
    for (const TemplateField& f : fields) {
        const size_t last = f.commands.empty() ? f.end : f.commands.back().second;
        if (f.dropped && !LaterBarcodeTakesDefault(text, last, cut))
            defaults.insert(defaults.end(), f.defaults.begin(), f.defaults.end());
    }
    cut.insert(cut.end(), defaults.begin(), defaults.end());
    return cut;
}

} // namespace

std::string SubstituteKeys(std::string text, int count, const char* const* keys, const char* const* values,
                           std::vector<NotCarried>* notCarried) {
    if (!keys || count <= 0) return text;
    // Every key is found in the template's own text, in one walk (at each place the first key
    // of the list that stands there); a value is never searched for keys: a list's text that
    // looks like a key prints as written.
    std::vector<Hit> hits;
    auto value = [values](int i) { return std::string(values && values[i] ? values[i] : ""); };
    for (size_t at = 0; at < text.size();) {
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i)
            if (keys[i] && *keys[i] && text.compare(at, std::strlen(keys[i]), keys[i]) == 0) found = i;
        if (found < 0) {
            ++at;
            continue;
        }
        const size_t length = std::strlen(keys[found]);
        hits.push_back({at, length, found});
        at += length;
    }
    if (hits.empty()) return text;

    // Each value is written for its field: its kind, the template's indicator and the code
    // page in force there. A field whose value needs escapes and that has no "^FH" is given
    // one (default '_', so its own '_' are written as escapes too). A value beyond ASCII on a
    // code page the writer does not write in gets "^CI27" right before its field's data, and the
    // template's own declaration back after it; a template that declares none gets "^CI27"
    // after the "^XA" of each label (as its own bytes beyond ASCII are Windows-1252 too). A
    // value outside any field goes as a text would, with escapes, and never acts.
    std::vector<TemplateField> fields = FieldsOf(text);
    auto fieldOf = [&fields](size_t at) -> TemplateField* {
        for (TemplateField& f : fields)
            if (f.start <= at && at < f.end) return &f;
        return nullptr;
    };
    bool declared = false; // the template declares a code page of its own
    for (size_t at = text.find('^'); at != std::string::npos && !declared; at = text.find('^', at + 1))
        declared = at + 2 < text.size() && Upper2(text, at + 1) == "CI";
    bool labelPage = !declared && std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
    });
    LeaveOutUncarriedFields(text, fields, hits, keys, value, notCarried);
    for (const Hit& h : hits) {
        TemplateField* f = fieldOf(h.at);
        if (f && f->dropped) continue;
        const std::string v = value(h.key);
        const ZplField z = f ? ZplFieldValue(v, f->spec.kind, f->indicator, f->codePage, f->block)
                             : ZplFieldValue(v, FieldKind::Text);
        if (f && z.needsIndicator) f->addFh = true;
        if (z.needsCodePage) {
            if (f && declared) f->declare = true;
            else labelPage = true;
        }
    }
    // The commands of the fields left out.
    const std::vector<std::pair<size_t, size_t>> cut = CommandsLeftOut(text, fields);
    auto cutAt = [&cut](size_t at) -> size_t {
        for (const auto& [from, to] : cut)
            if (from == at) return to;
        return 0;
    };
    std::string out;
    size_t hit = 0;
    for (size_t at = 0; at < text.size();) {
        if (const size_t to = cutAt(at); to > at) {
            while (hit < hits.size() && hits[hit].at < to) ++hit;
            at = to;
            continue;
        }
        // The template's own declaration again after the field's "^FS"; then what the next
        // field needs.
        for (const TemplateField& g : fields)
            if (g.declare && !g.declaration.empty() && at == g.end + 3 && Upper2(text, g.end + 1) == "FS")
                out += g.declaration;
        for (const TemplateField& g : fields) {
            if (g.declare && g.fd == at) out += kZplCodePage;
            if (g.addFh && g.fd == at) out += "^FH";
        }
        TemplateField* f = fieldOf(at);
        if (hit < hits.size() && hits[hit].at == at) {
            const std::string v = value(hits[hit].key);
            const char indicator = f ? (f->indicator != '\0' ? f->indicator : f->addFh ? '_' : '\0') : '\0';
            const CodePage page = f ? (f->declare ? CodePage::Cp1252 : f->codePage) : CodePage::None;
            out += ZplFieldValue(v, f ? f->spec.kind : FieldKind::Text, indicator, page, f && f->block).data;
            at += hits[hit].length;
            ++hit;
            continue;
        }
        if (f && f->addFh && text[at] == '_') out += "_5F";
        else out += text[at];
        ++at;
    }
    for (const TemplateField& g : fields) // a field that ends the file
        if (g.declare && !g.declaration.empty() && g.end + 3 == text.size() && Upper2(text, g.end + 1) == "FS")
            out += g.declaration;
    // A label that carries text beyond ASCII on no declaration of the template's says its code
    // page, right after its "^XA".
    if (labelPage) {
        for (size_t at = out.find("^XA"); at != std::string::npos; at = out.find("^XA", at + 3))
            out.insert(at + 3, kZplCodePage);
    }
    return out;
}

} // namespace labelprint
