#ifndef COMMAND_H
#define COMMAND_H

class LockPolicy;

// The span of one action of the user. While one lives, a lock held elsewhere is waited for,
// up to one deadline shared by everything the action does; nested ones share the outer one.
class Command
{
public:
    explicit Command(LockPolicy &policy);
    ~Command();

    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;

private:
    LockPolicy &policy;
};

#endif // COMMAND_H
