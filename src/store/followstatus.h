#ifndef FOLLOWSTATUS_H
#define FOLLOWSTATUS_H

// How a step of following the file ended.
enum class FollowStatus {
    // Nothing committed elsewhere since the list was read.
    Unchanged,
    // Part of the file is read; more steps are needed.
    Reading,
    // The list now shows what the file held.
    Followed,
    // Another connection committed between two parts of the read: each part shows the file
    // as it was when that part was read; a later read of one moment makes the list whole.
    Interrupted,
    // Another connection holds the file locked; a later step goes on.
    Locked,
    // The file cannot be followed: the follower's failure says why.
    Failed,
};

#endif // FOLLOWSTATUS_H
