// What the execution monitor's two files share: its status colours and the program code the
// bar's program was written with.
#pragma once

#include <cstdint>

#include "engine/iso_generator.h"

namespace exec_dialog {

inline constexpr uint32_t kRed = 0x0000FF; // colour values 0x00BBGGRR
inline constexpr uint32_t kBlue = 0xFF0000;

// The code the bar's program carries in R599 (9999 off-line and for a list that writes none).
inline int32_t IsoCodeOf(BarComputation* bc) {
    if (auto* gen = dynamic_cast<IsoProgramGenerator*>(bc)) return gen->IsoCode;
    return 9999;
}

} // namespace exec_dialog
