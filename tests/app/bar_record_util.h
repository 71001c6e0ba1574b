// A bar record made in memory, as the list's reader would leave it, for the tests of the views
// and the selection that need bars without a list file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "machine/barlist.h"

inline std::unique_ptr<BarRecord> MakeBar(const char* series, const char* code, const char* colour, int32_t length,
                                          uint16_t reps) {
    auto b = std::make_unique<BarRecord>();
    std::snprintf(b->series, sizeof b->series, "%s", series);
    std::snprintf(b->code, sizeof b->code, "%s", code);
    std::snprintf(b->displayLabel, sizeof b->displayLabel, "%s", colour);
    b->length = length;
    b->repetitionsLeft = reps;
    return b;
}
