// The one sink of the bar list's job records (see bar_list_events.h).
#include "machine/bar_list_events.h"

namespace {

BarListEvents* g_barListEvents = nullptr;

} // namespace

void SetBarListEvents(BarListEvents* sink) { g_barListEvents = sink; }
BarListEvents* GetBarListEvents() { return g_barListEvents; }
