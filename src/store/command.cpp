/*
 * Brackets a scope with the policy's begin and end, exceptions included.
 */
#include "command.h"

#include "lockpolicy.h"

Command::Command(LockPolicy &policy) : policy(policy)
{
    policy.begin();
}

Command::~Command()
{
    policy.end();
}
