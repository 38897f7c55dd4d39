#include "actions/CCActionTarget.h"

#include "actions/CCActionManager.h"

CCActionTarget::~CCActionTarget()
{
    // Running actions hold this target's address; nothing is put back on a
    // target that is going away.
    if (gSharedManager)
        gSharedManager->forgetTarget(this);
}

void CCActionTarget::restoreTarget(const QPointF& pos, qreal rotation, qreal opacity, qreal scale)
{
    setTargetPos(pos);
    setTargetRotation(rotation);
    setTargetOpacity(opacity);
    setTargetScale(scale);
}
