// record_shapes <library folder> <output folder> <shape file>...: compiles every shape file through
// the shape compiler's own entry point, CompilaSpeciale3 of libvlk32_bc.so bound by name as the
// program binds it, for a few tool diameters, and writes per shape and diameter the program it
// appended ("<shape>.d<diameter>.ISO") and a summary line (result, line counter, messages) to
// "shapes.txt" in the output folder. scripts/record.sh uses it to record the compiler's outputs.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "shapecomp/vlk32_bc.h"

namespace {

std::string g_messages;

void Collect(void*, const char* text, const char* caption) {
    g_messages += std::string(" [") + (caption ? caption : "") + "] " + (text ? text : "");
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: record_shapes <library folder> <output folder> <shape file>...\n");
        return 2;
    }
    const std::string libPath = std::string(argv[1]) + "/libvlk32_bc.so";
    void* lib = ::dlopen(libPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::fprintf(stderr, "record_shapes: %s\n", ::dlerror());
        return 1;
    }
    auto compile = reinterpret_cast<CompilaSpeciale3Fn>(::dlsym(lib, "CompilaSpeciale3"));
    auto sink = reinterpret_cast<VlkSetMessageSinkFn>(::dlsym(lib, "VlkSetMessageSink"));
    if (compile == nullptr || sink == nullptr) {
        std::fprintf(stderr, "record_shapes: entry points missing in %s\n", libPath.c_str());
        return 1;
    }
    sink(&Collect, nullptr);
    const std::string out = argv[2];
    FILE* summary = std::fopen((out + "/shapes.txt").c_str(), "wb");
    if (summary == nullptr) return 1;
    // Tool diameters in thousandths of a millimetre, as the tool table gives them: a small, a
    // middle and a large cutter, so the tool-path offsets and the gouge refusals both show.
    const int32_t diameters[] = {3000, 6000, 12000, 30000};
    for (int i = 3; i < argc; ++i) {
        const std::string shape = argv[i];
        for (const int32_t d : diameters) {
            const std::string iso = out + "/" + BaseName(shape) + ".d" + std::to_string(d) + ".ISO";
            std::remove(iso.c_str());
            int32_t counter = 1;
            g_messages.clear();
            const int32_t rc = compile("", shape.c_str(), "BRE", 0, &counter, iso.c_str(), d);
            // The messages name the shape by the path given: only its name is kept.
            std::string messages = g_messages;
            for (size_t at; (at = messages.find(shape)) != std::string::npos;)
                messages.replace(at, shape.size(), BaseName(shape));
            std::fprintf(summary, "%s d=%d rc=%d lines=%d%s\n", BaseName(shape).c_str(), d, rc, counter,
                         messages.c_str());
        }
    }
    std::fclose(summary);
    ::dlclose(lib);
    return 0;
}
