// Where the bar list sends its job records: an interface the list calls and the controller link
// implements, so that neither needs the other's header.
#pragma once

#include <cstdint>

// Where the job records of the event log go: the controller link connects its event log here.
// Without a sink nothing is recorded.
class BarListEvents {
public:
    virtual ~BarListEvents() = default;
    // The job record: list path (or null), first and second count (see the event log).
    virtual void LogJob(const char* listPath, int32_t firstCount, int32_t secondCount) = 0;
};
void SetBarListEvents(BarListEvents* sink); // null: no sink
BarListEvents* GetBarListEvents();
