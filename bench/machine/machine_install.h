// The program directory the machine benchmarks run in: a temporary folder with CONF/, the path
// table's "CONFIG.PAR", program folder and "TOOLS.TXT" slots on it, machine variant 0 and a
// default settings record, all reached through the program's globals. Removed at the end.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "machine/globals.h"
#include "machine/path_table.h"
#include "machine/ralla_tools.h"
#include "machine/settings.h"

class MachineBenchInstall {
public:
    explicit MachineBenchInstall(const std::string& name) {
        dir = (std::filesystem::temp_directory_path() / ("brelon-" + name + "-bench-" + std::to_string(::getpid())))
                  .string();
        std::filesystem::create_directories(dir + "/CONF");
        std::snprintf(paths.slots[PathTable::kConfigPar], PathTable::kSlotSize, "%s/CONF/CONFIG.PAR", dir.c_str());
        std::snprintf(paths.slots[PathTable::kProgramDir], PathTable::kSlotSize, "%s/", dir.c_str());
        std::snprintf(paths.slots[PathTable::kToolsTxt], PathTable::kSlotSize, "%s/TOOLS.TXT", dir.c_str());
        g_pPathTable = &paths;
        ApplyMachineVariant(0);
        settings = std::make_unique<MachineSettings>();
        g_pSettings = settings.get();
    }
    ~MachineBenchInstall() {
        g_pRallaTools = nullptr;
        tools.reset();
        g_pSettings = nullptr;
        settings.reset();
        g_pPathTable = nullptr;
        std::filesystem::remove_all(dir);
    }
    MachineBenchInstall(const MachineBenchInstall&) = delete;
    MachineBenchInstall& operator=(const MachineBenchInstall&) = delete;

    // The ralla tool set (its constructor's argument), read from "TOOLS.TXT" when load is set.
    void UseTools(int set, bool load) {
        tools = std::make_unique<RallaToolSet>(set);
        g_pRallaTools = tools.get();
        if (load) tools->LoadTools();
    }

    std::string dir;
    PathTable paths;
    std::unique_ptr<MachineSettings> settings;
    std::unique_ptr<RallaToolSet> tools;
};
