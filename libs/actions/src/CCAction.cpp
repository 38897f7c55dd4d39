/*
 * Gives the base behaviour of the action hierarchy. A plain action is done at once and does
 * nothing. An interval action turns the time stepped so far into a fraction of its duration and
 * hands that to update. An instant action updates once with 1.
 */
#include "actions/CCAction.h"

CCAction::~CCAction() = default;

CCAction* CCAction::action()
{
    return new CCAction;
}

bool CCAction::isDone()
{
    return true;
}

void CCAction::startWithTarget(CCActionTarget* item)
{
    target = item;
}

void CCAction::stop()
{
    target = nullptr;
}

void CCAction::step(float)
{
}

void CCAction::update(float)
{
}

// Null means the action has no reverse; callers such as reverseAsInterval must handle it.
CCFiniteTimeAction* CCFiniteTimeAction::reverse()
{
    return nullptr;
}

CCActionInterval* CCActionInterval::actionWithDuration(float d)
{
    CCActionInterval* action = new CCActionInterval;
    return ccKeepIfInitialised(action, action->initWithDuration(d));
}

bool CCActionInterval::initWithDuration(float d)
{
    // A zero duration becomes 1e-6 so the division in step never divides by zero: the first step
    // gives 0/1e-6 = 0, and the next adds 1/30 and is clamped to 1.
    duration = d == 0 ? 0.000001f : d;
    elapsed = 0;
    firstTick = true;
    return true;
}

bool CCActionInterval::isDone()
{
    return elapsed >= duration;
}

void CCActionInterval::startWithTarget(CCActionTarget* item)
{
    CCAction::startWithTarget(item);
    elapsed = 0;
    firstTick = true;
}

void CCActionInterval::step(float dt)
{
    // The first step after a start reports t = 0 without adding dt, so the start state is shown
    // for one tick. With duration 0.1 and dt 1/30 the steps give 0, 1/3, 2/3 and then about 1.
    if (firstTick) {
        firstTick = false;
        elapsed = 0;
    } else {
        elapsed += dt;
    }
    const float r = elapsed / duration;
    // Written so that a quotient that is not a number also gives 1.
    update(1 > r ? r : 1);
}

bool CCActionInstant::isDone()
{
    return true;
}

void CCActionInstant::step(float)
{
    update(1.0f);
}

void CCActionInstant::update(float)
{
}

// Keeps the reverse only when it is an interval action and deletes any other kind, so nothing
// leaks. The action passed in stays with the caller.
CCActionInterval* reverseAsInterval(CCActionInterval* action)
{
    if (!action)
        return nullptr;
    CCFiniteTimeAction* reversed = action->reverse();
    CCActionInterval* interval = dynamic_cast<CCActionInterval*>(reversed);
    if (!interval)
        delete reversed;
    return interval;
}
