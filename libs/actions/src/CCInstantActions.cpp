/*
 * Actions that take effect at once when started: showing, hiding or toggling the target's
 * visibility, setting its horizontal or vertical flip, and placing it at a position. Each does its
 * work in startWithTarget after the base start, and does nothing when there is no target.
 */
#include "actions/CCInstantActions.h"


CCShow* CCShow::action()
{
    return new CCShow;
}

void CCShow::startWithTarget(CCActionTarget* item)
{
    CCAction::startWithTarget(item);
    if (target)
        target->setTargetVisible(true);
}

CCFiniteTimeAction* CCShow::reverse()
{
    // Show and hide reverse to each other, each as a newly made action.
    return CCHide::action();
}

CCHide* CCHide::action()
{
    return new CCHide;
}

void CCHide::startWithTarget(CCActionTarget* item)
{
    CCAction::startWithTarget(item);
    if (target)
        target->setTargetVisible(false);
}

CCFiniteTimeAction* CCHide::reverse()
{
    return CCShow::action();
}

CCToggleVisibility* CCToggleVisibility::action()
{
    return new CCToggleVisibility;
}

void CCToggleVisibility::startWithTarget(CCActionTarget* item)
{
    CCAction::startWithTarget(item);
    // The toggle reads the target's visibility when it starts, so two toggles in a row restore it.
    if (target)
        target->setTargetVisible(!target->targetVisible());
}

CCFlipX* CCFlipX::actionWithFlipX(bool x)
{
    CCFlipX* action = new CCFlipX;
    return ccKeepIfInitialised(action, action->initWithFlipX(x));
}

bool CCFlipX::initWithFlipX(bool x)
{
    flipX = x;
    return true;
}

void CCFlipX::startWithTarget(CCActionTarget* item)
{
    CCAction::startWithTarget(item);
    if (target)
        target->setTargetFlipX(flipX);
}

CCFiniteTimeAction* CCFlipX::reverse()
{
    // The reverse sets the opposite flip, not the flip the target had before.
    return CCFlipX::actionWithFlipX(!flipX);
}

CCFlipY* CCFlipY::actionWithFlipY(bool y)
{
    CCFlipY* action = new CCFlipY;
    return ccKeepIfInitialised(action, action->initWithFlipY(y));
}

bool CCFlipY::initWithFlipY(bool y)
{
    flipY = y;
    return true;
}

void CCFlipY::startWithTarget(CCActionTarget* item)
{
    CCAction::startWithTarget(item);
    if (target)
        target->setTargetFlipY(flipY);
}

CCFiniteTimeAction* CCFlipY::reverse()
{
    return CCFlipY::actionWithFlipY(!flipY);
}

CCPlace* CCPlace::actionWithPosition(const QPointF& position)
{
    CCPlace* action = new CCPlace;
    return ccKeepIfInitialised(action, action->initWithPosition(position));
}

bool CCPlace::initWithPosition(const QPointF& p)
{
    position = p;
    return true;
}

void CCPlace::startWithTarget(CCActionTarget* item)
{
    CCAction::startWithTarget(item);
    // The position is absolute, and the target's earlier position is not kept.
    if (target)
        target->setTargetPos(position);
}
