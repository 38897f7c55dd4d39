/*
 * Runs actions on targets from one process-wide QObject timer. get makes the scheduler lazily, and
 * start must be called before any tick runs. A map holds one element per target: addAction creates
 * it with a snapshot of the target, update steps and later deletes finished actions and empty
 * elements, and deleting an element restores the snapshot. Removals made outside a tick go through
 * dropTarget, which bumps a counter; the tick watches that counter, with per-element serials, to
 * skip elements freed while it runs.
 */
#include "actions/CCActionManager.h"

#include "actions/CCAction.h"

#include <QTimerEvent>
#include <QVector>

CCActionManager* gSharedManager = nullptr;

ActionsElement::ActionsElement(CCActionTarget* t, CCAction* action)
    : target(t)
{
    actions.append(action);
}

// dropTarget clears saved for a target being destroyed, so a target that is going is never touched
// here.
ActionsElement::~ActionsElement()
{
    if (!saved)
        return;
    target->restoreTarget(savedPosition, savedRotation, savedOpacity, savedScale);
}

void ActionsElement::save()
{
    saved = true;
    savedPosition = target->targetPos();
    savedRotation = target->targetRotation();
    savedOpacity = target->targetOpacity();
    savedScale = target->targetScale();
}

CCActionManager* CCActionManager::get()
{
    if (!gSharedManager) {
        gSharedManager = new CCActionManager;
        // When init fails the global stays null, and the next get tries again.
        if (!gSharedManager->init()) {
            delete gSharedManager;
            gSharedManager = nullptr;
        }
    }
    return gSharedManager;
}

void CCActionManager::destroy()
{
    // The global is cleared before the delete, so code run from the destructor cannot reach the
    // manager being deleted through gSharedManager.
    CCActionManager* manager = gSharedManager;
    gSharedManager = nullptr;
    delete manager;
}

CCActionManager::~CCActionManager()
{
    removeAllActions();
}

bool CCActionManager::init()
{
    targets.clear();
    return true;
}

void CCActionManager::start()
{
    // Stopping first keeps a second start from running two timers.
    stop();
    timerId = startTimer(16);
}

void CCActionManager::stop()
{
    if (timerId != 0)
        killTimer(timerId);
    timerId = 0;
}

void CCActionManager::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId)
        update(0.033333335f);
    QObject::timerEvent(event);
}

bool CCActionManager::isLive(CCActionTarget* target, const ActionsElement* element, quint64 serial) const
{
    // The pointer alone is not enough, because a new element may get a freed element's address;
    // its serial then differs.
    const auto it = targets.constFind(target);
    return it != targets.cend() && it.value() == element && element->serial == serial;
}

void CCActionManager::update(float dt)
{
    struct Entry
    {
        CCActionTarget* target;
        ActionsElement* element;
        quint64 serial;
    };
    // The walk goes over a copy: a step may remove elements (a sprite
    // destroyed meanwhile), and such an element is never touched again.
    QVector<Entry> entries;
    entries.reserve(targets.size());
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        entries.append({ it.key(), it.value(), it.value()->serial });
    // While nothing has been removed since the tick began, every copied entry is still valid and
    // no map lookup is needed.
    const quint64 removalsAtStart = removals;
    auto stillLive = [&](const Entry& e) {
        return removals == removalsAtStart || isLive(e.target, e.element, e.serial);
    };

    QVector<Entry> elementsToRemove;
    QList<CCAction*> actionsToRemove;
    for (const Entry& e : entries) {
        if (!stillLive(e))
            continue;
        ActionsElement* element = e.element;
        if (element->paused)
            continue;
        // The list is copied, so an action added during a step runs from the next tick on.
        const QList<CCAction*> actions = element->actions;
        bool gone = false;
        for (CCAction* action : actions) {
            // Duration 0.05: the ticks give elapsed 0, 1/30 and then t clamped to 1; the tick
            // after that finds it done and deletes it.
            if (action->isDone()) {
                // Finished in the tick before: deleted, not stepped again.
                actionsToRemove.append(action);
            } else {
                action->step(dt);
                if (!stillLive(e)) {
                    gone = true;
                    break;
                }
            }
        }
        // The element and its actions were deleted during the step, so the pending pointers are
        // dropped, not deleted.
        if (gone) {
            actionsToRemove.clear();
            continue;
        }
        // Tested before this tick's finished actions are removed: a target whose last action is
        // deleted on tick N is removed and restored on tick N + 1.
        if (element->actions.isEmpty())
            elementsToRemove.append(e);
        for (CCAction* action : std::as_const(actionsToRemove)) {
            // removeOne fails for an action no longer in the list, so it is never deleted twice.
            if (element->actions.removeOne(action))
                delete action;
        }
        actionsToRemove.clear();
    }
    for (const Entry& e : std::as_const(elementsToRemove)) {
        // A step of a later element may have dropped this one.
        if (!stillLive(e))
            continue;
        targets.remove(e.target);
        // Deleting the element puts the target's snapshot back.
        delete e.element;
    }
}

void CCActionManager::addAction(CCAction* action, CCActionTarget* target, bool)
{
    if (!action)
        return;
    if (!target) {
        delete action; // owned from here on, and nothing to run it on
        return;
    }
    auto it = targets.find(target);
    if (it != targets.end()) {
        // No new snapshot: the target keeps the state saved before its first action.
        it.value()->actions.append(action);
    } else {
        ActionsElement* element = new ActionsElement(target, action);
        element->serial = ++nextSerial;
        // The snapshot is taken before startWithTarget, so an instant action's change on start is
        // not saved as the original state.
        element->save();
        targets.insert(target, element);
    }
    action->startWithTarget(target);
}

void CCActionManager::removeAllActionsFromTarget(CCActionTarget* target)
{
    dropTarget(target, true);
}

void CCActionManager::removeAllActions()
{
    const QList<CCActionTarget*> all = targets.keys();
    for (CCActionTarget* target : all)
        removeAllActionsFromTarget(target);
    targets.clear();
}

void CCActionManager::pauseTarget(CCActionTarget* target)
{
    if (ActionsElement* element = targets.value(target))
        element->paused = true;
}

void CCActionManager::resumeTarget(CCActionTarget* target)
{
    if (ActionsElement* element = targets.value(target))
        element->paused = false;
}

int CCActionManager::numberOfRunningActionsInTarget(CCActionTarget* target) const
{
    const ActionsElement* element = targets.value(target);
    return element ? int(element->actions.size()) : 0;
}

void CCActionManager::forgetTarget(CCActionTarget* target)
{
    dropTarget(target, false);
}

void CCActionManager::dropTarget(CCActionTarget* target, bool restore)
{
    auto it = targets.find(target);
    if (it == targets.end())
        return;
    ActionsElement* element = it.value();
    // Out of the map first, so that nothing run by a deleted action finds it.
    targets.erase(it);
    ++removals;
    // With saved false the element's destructor skips restoreTarget.
    if (!restore)
        element->saved = false; // the sprite is going: nothing to put back
    // The list is emptied before the actions are deleted, so the element holds no freed pointers
    // while their destructors run.
    const QList<CCAction*> actions = element->actions;
    element->actions.clear();
    qDeleteAll(actions);
    delete element;
}
