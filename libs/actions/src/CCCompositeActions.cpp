/*
 * Builds compound actions out of others: a sequence of two, a spawn running two at once, a repeat
 * a set number of times, an endless repeat, time run backwards, and a speed change. Each composite
 * holds and deletes its inner actions and passes start and stop on to them. The interval
 * composites turn their own time t, from 0 to 1, into a time for each inner action in update().
 * Longer chains are folded pairwise from a list or an argument list, so three actions become a
 * composite of a composite and the third.
 */
#include "actions/CCCompositeActions.h"

#include "actions/CCIntervalActions.h"

#include <cstdarg>
#include <math.h>

namespace {

// The left fold of actionsWithArray, over either composite. The list's
// actions are taken over whatever the outcome, and the list is emptied.
template <class Composite>
CCFiniteTimeAction* foldActions(QList<CCAction*>& list)
{
    // The list is copied and cleared up front, so the caller's list never holds pointers that are
    // deleted here or folded into the result.
    const QList<CCAction*> parts = list;
    list.clear();
    if (parts.isEmpty())
        return nullptr;
    // Only the first part decides whether there is any result. If it is not a finite-time action,
    // every part is deleted and null is returned.
    CCFiniteTimeAction* result = dynamic_cast<CCFiniteTimeAction*>(parts.first());
    if (!result) {
        qDeleteAll(parts);
        return nullptr;
    }
    for (int i = 1; i < parts.size(); ++i) {
        CCFiniteTimeAction* next = dynamic_cast<CCFiniteTimeAction*>(parts.at(i));
        if (!next) {
            // No second part to combine with (an "On Collision" action, say).
            delete parts.at(i);
            continue;
        }
        // Each step wraps the result so far with the next part, so [a, b, c] becomes
        // Composite(Composite(a, b), c).
        result = Composite::actionOneTwo(result, next);
        if (!result) {
            // The parts after i were never handed on, so they are deleted here before giving up.
            qDeleteAll(parts.mid(i + 1));
            return nullptr;
        }
    }
    return result;
}

template <class Composite>
CCFiniteTimeAction* foldArguments(CCFiniteTimeAction* first, va_list args)
{
    QList<CCAction*> list;
    // The argument list ends at the first null pointer, which the caller must pass last.
    for (CCFiniteTimeAction* a = first; a; a = va_arg(args, CCFiniteTimeAction*))
        list.append(a);
    return foldActions<Composite>(list);
}

} // namespace

// --- Sequence ---------------------------------------------------------------

CCSequence::~CCSequence()
{
    delete m_actions[0];
    delete m_actions[1];
}

CCSequence* CCSequence::actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two)
{
    CCSequence* action = new CCSequence;
    return ccKeepIfInitialised(action, action->initOneTwo(one, two));
}

CCFiniteTimeAction* CCSequence::actionsWithArray(QList<CCAction*>& list)
{
    return foldActions<CCSequence>(list);
}

CCFiniteTimeAction* CCSequence::actions(CCFiniteTimeAction* first, ...)
{
    va_list args;
    va_start(args, first);
    CCFiniteTimeAction* result = foldArguments<CCSequence>(first, args);
    va_end(args);
    return result;
}

bool CCSequence::initOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two)
{
    // Held before the check, so that a failed init still deletes them.
    m_actions[0] = one;
    m_actions[1] = two;
    if (!one || !two)
        return false;
    // The sequence lasts as long as both halves together, so parts of 1 s and 3 s give 4 s.
    CCActionInterval::initWithDuration(one->getDuration() + two->getDuration());
    return true;
}

void CCSequence::startWithTarget(CCActionTarget* item)
{
    CCActionInterval::startWithTarget(item);
    // split is the share of the sequence's time given to the first half: 1 s and 3 s give 0.25. A
    // last of -1 means neither half has started.
    split = m_actions[0]->getDuration() / duration;
    last = -1;
}

void CCSequence::stop()
{
    m_actions[0]->stop();
    m_actions[1]->stop();
    CCActionInterval::stop();
}

void CCSequence::update(float t)
{
    int found;
    float newT;
    // t is mapped into the time of the half it falls in. With split 0.25, t = 0.5 gives the second
    // half (0.5 - 0.25) / 0.75 = 1/3, and t = 0.1 gives the first half 0.4. A split of 0 or 1
    // would divide by zero, so the empty half is given 1.
    if (t >= split) {
        found = 1;
        newT = split == 1 ? 1 : (t - split) / (1 - split);
    } else {
        found = 0;
        newT = split != 0 ? t / split : 1;
    }
    if (last == -1 && found == 1) {
        // The first phase was skipped entirely: run it to its end.
        m_actions[0]->startWithTarget(target);
        m_actions[0]->update(1);
        m_actions[0]->stop();
    }
    // On moving to the other half, the half that was running is first driven to its end and
    // stopped, so its final state holds before the next half starts.
    if (last != found) {
        if (last != -1) {
            m_actions[last]->update(1);
            m_actions[last]->stop();
        }
        m_actions[found]->startWithTarget(target);
    }
    m_actions[found]->update(newT);
    last = found;
}

CCFiniteTimeAction* CCSequence::reverse()
{
    // The reversed sequence runs the reverse of the second half first.
    return CCSequence::actionOneTwo(m_actions[1]->reverse(), m_actions[0]->reverse());
}

// --- Spawn ------------------------------------------------------------------

CCSpawn::~CCSpawn()
{
    delete one;
    delete two;
}

CCSpawn* CCSpawn::actionOneTwo(CCFiniteTimeAction* one, CCFiniteTimeAction* two)
{
    CCSpawn* action = new CCSpawn;
    return ccKeepIfInitialised(action, action->initOneTwo(one, two));
}

CCFiniteTimeAction* CCSpawn::actionsWithArray(QList<CCAction*>& list)
{
    return foldActions<CCSpawn>(list);
}

CCFiniteTimeAction* CCSpawn::actions(CCFiniteTimeAction* first, ...)
{
    va_list args;
    va_start(args, first);
    CCFiniteTimeAction* result = foldArguments<CCSpawn>(first, args);
    va_end(args);
    return result;
}

bool CCSpawn::initOneTwo(CCFiniteTimeAction* first, CCFiniteTimeAction* second)
{
    one = first;
    two = second;
    if (!one || !two)
        return false;
    // The spawn lasts as long as the longer part. With 2 s and 5 s it lasts 5 s, and the 2 s part
    // is padded into a sequence with a 3 s delay, so both parts take the same t.
    const float d1 = one->getDuration();
    const float d2 = two->getDuration();
    CCActionInterval::initWithDuration(d1 > d2 ? d1 : d2);
    // Both parts end together.
    if (d1 > d2)
        two = CCSequence::actionOneTwo(two, CCDelayTime::actionWithDuration(d1 - d2));
    else if (d2 > d1)
        one = CCSequence::actionOneTwo(one, CCDelayTime::actionWithDuration(d2 - d1));
    return true;
}

void CCSpawn::startWithTarget(CCActionTarget* item)
{
    CCActionInterval::startWithTarget(item);
    one->startWithTarget(target);
    two->startWithTarget(target);
}

void CCSpawn::stop()
{
    one->stop();
    two->stop();
    CCActionInterval::stop();
}

void CCSpawn::update(float t)
{
    if (one)
        one->update(t);
    if (two)
        two->update(t);
}

CCFiniteTimeAction* CCSpawn::reverse()
{
    return CCSpawn::actionOneTwo(one->reverse(), two->reverse());
}

// --- Repeat -----------------------------------------------------------------

CCRepeat::~CCRepeat()
{
    delete other;
}

CCRepeat* CCRepeat::actionWithAction(CCFiniteTimeAction* action, unsigned times)
{
    CCRepeat* repeat = new CCRepeat;
    return ccKeepIfInitialised(repeat, repeat->initWithAction(action, times));
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* action, unsigned count)
{
    other = action;
    if (!action)
        return false;
    // The repeat lasts count times the inner duration. A count of 0 gives a duration of 0 and an
    // action that is done from the start, since isDone compares total with times.
    CCActionInterval::initWithDuration(action->getDuration() * count);
    times = count;
    total = 0;
    return true;
}

bool CCRepeat::isDone()
{
    return total == times;
}

void CCRepeat::startWithTarget(CCActionTarget* item)
{
    // total is reset before the base start, so a restarted repeat counts its runs afresh.
    total = 0;
    CCActionInterval::startWithTarget(item);
    other->startWithTarget(target);
}

void CCRepeat::stop()
{
    other->stop();
    CCActionInterval::stop();
}

void CCRepeat::update(float t)
{
    // x is how many runs of the inner action have passed, and next is the end of the run in
    // progress. With times 3, if the last tick was in the first run and t is now 0.5, x is 1.5 and
    // crosses next = 1. The first run is then finished and the second is started and updated at
    // 0.5.
    const float x = t * times;
    const float next = float(total + 1);
    // Landing exactly on a boundary before the end counts as crossing it;
    // otherwise the inner action would show its start state for one tick.
    if (x > next || (x == next && x < float(times))) {
        // A single tick counts at most one finished run: it completes the current run, counts it
        // and restarts the inner action from the target's present state.
        other->update(1);
        ++total;
        other->stop();
        other->startWithTarget(target);
        if (total == times)
            other->update(0);
        else
            other->update(x - total);
    } else {
        // Within a run, the inner time is the fractional part of x. At t = 1 it is set to 1 and
        // the last run is counted, so total reaches times and isDone becomes true.
        float r = fmodf(x, 1.0f);
        if (t == 1.0f) {
            r = 1;
            ++total;
        }
        other->update(r < 1 ? r : 1);
    }
}

CCFiniteTimeAction* CCRepeat::reverse()
{
    return CCRepeat::actionWithAction(other->reverse(), times);
}

// --- Repeat forever -----------------------------------------------------------

CCRepeatForever::~CCRepeatForever()
{
    delete other;
}

CCRepeatForever* CCRepeatForever::actionWithAction(CCActionInterval* action)
{
    CCRepeatForever* repeat = new CCRepeatForever;
    return ccKeepIfInitialised(repeat, repeat->initWithAction(action));
}

bool CCRepeatForever::initWithAction(CCActionInterval* action)
{
    other = action;
    return action != nullptr;
}

bool CCRepeatForever::isDone()
{
    return false;
}

void CCRepeatForever::startWithTarget(CCActionTarget* item)
{
    CCActionInterval::startWithTarget(item);
    other->startWithTarget(target);
}

void CCRepeatForever::step(float dt)
{
    // The inner action is driven by this step rather than by update(), and is restarted from the
    // target's current state each time it reports done.
    other->step(dt);
    if (other->isDone()) {
        const float diff = (other->getDuration() + dt) - other->getElapsed();
        other->startWithTarget(target);
        // The restart's first tick applies the start state; diff has no effect.
        other->step(diff);
    }
}

CCFiniteTimeAction* CCRepeatForever::reverse()
{
    return CCRepeatForever::actionWithAction(reverseAsInterval(other));
}

// --- Reverse time ---------------------------------------------------------------

CCReverseTime::~CCReverseTime()
{
    delete other;
}

CCReverseTime* CCReverseTime::actionWithAction(CCFiniteTimeAction* action)
{
    CCReverseTime* reversed = new CCReverseTime;
    return ccKeepIfInitialised(reversed, reversed->initWithAction(action));
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction* action)
{
    // Re-initialising deletes an earlier inner action that differs from the new one; passing the
    // same one keeps it.
    if (other != action)
        delete other;
    other = action;
    if (!action)
        return false;
    CCActionInterval::initWithDuration(action->getDuration());
    return true;
}

void CCReverseTime::startWithTarget(CCActionTarget* item)
{
    CCActionInterval::startWithTarget(item);
    other->startWithTarget(target);
}

void CCReverseTime::stop()
{
    other->stop();
    CCActionInterval::stop();
}

void CCReverseTime::update(float t)
{
    // The inner action sees time backwards, so t = 0.25 here is 0.75 there, and it opens in its
    // end state.
    if (other)
        other->update(1 - t);
}

CCFiniteTimeAction* CCReverseTime::reverse()
{
    return nullptr;
}

// --- Speed ------------------------------------------------------------------

CCSpeed::~CCSpeed()
{
    delete other;
}

CCSpeed* CCSpeed::actionWithAction(CCActionInterval* action, float speed)
{
    CCSpeed* fast = new CCSpeed;
    return ccKeepIfInitialised(fast, fast->initWithAction(action, speed));
}

bool CCSpeed::initWithAction(CCActionInterval* action, float s)
{
    other = action;
    // speed scales each tick's dt, so with speed 2 a 1 s inner action ends after 0.5 s of steps.
    speed = s;
    return action != nullptr;
}

bool CCSpeed::isDone()
{
    // Done follows the inner action, and a speed without one counts as done.
    return !other || other->isDone();
}

void CCSpeed::startWithTarget(CCActionTarget* item)
{
    CCAction::startWithTarget(item);
    if (other)
        other->startWithTarget(target);
}

void CCSpeed::stop()
{
    if (other)
        other->stop();
    CCAction::stop();
}

void CCSpeed::step(float dt)
{
    if (other)
        other->step(speed * dt);
}

CCSpeed* CCSpeed::reverse()
{
    return CCSpeed::actionWithAction(reverseAsInterval(other), speed);
}

void CCSpeed::setInnerAction(CCActionInterval* action)
{
    if (action != other)
        other = action;
}
