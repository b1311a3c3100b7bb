#include "support/ActingAsUser.h"

#include <sys/fsuid.h>
#include <unistd.h>

namespace {

// setfsuid and setfsgid answer the previous value; an invalid one changes nothing.
uid_t currentFsuid() {
    return uid_t(setfsuid(uid_t(-1)));
}

gid_t currentFsgid() {
    return gid_t(setfsgid(gid_t(-1)));
}

} // namespace

ActingAsUser::ActingAsUser() {
    if (geteuid() != 0)
        return;
    setfsgid(Gid);
    setfsuid(Uid);
    FActive = currentFsuid() == Uid && currentFsgid() == Gid;
}

ActingAsUser::~ActingAsUser() {
    setfsuid(0);
    setfsgid(0);
}
