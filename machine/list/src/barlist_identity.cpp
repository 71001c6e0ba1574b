// The identity of an opened list: what the file was when it was opened to be read (one look at
// it: its size, its modification and change times at full resolution, its device and inode),
// and the check, before any write-back, removal or re-read, that the file under the list's path
// is still that list. One look costs the same whatever the list's size.
#include <cstdint>
#include <string>

#include "machine/barlist.h"
#include "machine/error_text.h"
#include "machine/settings_support.h"
#include "platform/paths.h"

void BarList::KeepIdentity() { identityKnown_ = plat::FileIdentityOf(listPath_, identity_); }

bool BarList::IsStillTheListRead() {
    if (!listChanged_) {
        // Renamed over: another inode; rewritten in place, even at the same size: other times;
        // truncated or grown: another size; removed: nothing there.
        plat::FileIdentity now;
        if (identityKnown_ && plat::FileIdentityOf(listPath_, now) && now == identity_ &&
            static_cast<std::size_t>(now.size) == fileSize_)
            return true;
        listChanged_ = true;
    }
    SetErrorText("%s %s", MsgError("ERR_LIST_CHANGED"), listName_.c_str());
    return false;
}
