#pragma once

#include <sys/types.h>

// The file system calls of this thread are made as an ordinary user, not as root, while
// the object exists (setfsuid and setfsgid, which leave the rest of the process alone):
// permission bits apply, and a file can be given only to a group the user is in. Needs
// root; active() says whether it worked.
class ActingAsUser {
public:
    static constexpr uid_t Uid = 65534;
    static constexpr gid_t Gid = 65534;
    // A group the user is not in.
    static constexpr gid_t OtherGid = 4242;

    ActingAsUser();
    ~ActingAsUser();
    ActingAsUser(const ActingAsUser&) = delete;
    ActingAsUser& operator=(const ActingAsUser&) = delete;

    bool active() const { return FActive; }

private:
    bool FActive = false;
};
