// Binding of the shape compiler library by name.
#include "engine/shape_compiler.h"

#include "platform/dynlib.h"

// Binds the shape compiler's entry point, either by loading a library by name and looking up
// "CompilaSpeciale3" or from a function given directly. Calls go through the bound entry and
// return kNotFound when nothing is bound. Every bind first unbinds, freeing any library loaded
// before, and destruction unbinds too. TheShapeCompiler gives the one shared instance.
ShapeCompiler::~ShapeCompiler() { Unbind(); }

bool ShapeCompiler::Bind(const std::string& libraryName) {
    Unbind();
    plat::LibHandle lib = plat::LoadLibraryByName(libraryName);
    if (lib == nullptr) return false;
    void* sym = plat::GetProcAddress(lib, "CompilaSpeciale3");
    if (sym == nullptr) {
        // On a missing symbol the library is freed, so a failed bind leaves nothing bound.
        plat::FreeLibrary(lib);
        return false;
    }
    library_ = lib;
    entry_ = reinterpret_cast<Entry>(sym);
    return true;
}

void ShapeCompiler::BindFunction(Entry entry) {
    Unbind();
    entry_ = entry;
}

void ShapeCompiler::Unbind() {
    // The entry is cleared along with the library, so it never points into a freed library.
    entry_ = nullptr;
    if (library_ != nullptr) plat::FreeLibrary(library_);
    library_ = nullptr;
}

int32_t ShapeCompiler::CompilaSpeciale3(const char* workDirectory, const char* shapeFile, const char* suffix,
                                        int32_t unused, int32_t* lineCounter, const char* outputProgram,
                                        int32_t toolDiameter) const {
    if (entry_ == nullptr) return kNotFound;
    return entry_(workDirectory, shapeFile, suffix, unused, lineCounter, outputProgram, toolDiameter);
}

ShapeCompiler& TheShapeCompiler() {
    static ShapeCompiler compiler;
    return compiler;
}
