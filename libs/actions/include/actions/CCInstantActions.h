/*
 * Declares the one-step actions that show, hide or toggle the target, set its horizontal or
 * vertical flip, or place it at a point. Each is built through its static factory; the flip and
 * place actions keep the value handed to their init method in a private field. Show, hide and the
 * two flips declare their own reverse, while the toggle and place actions do not.
 */
#ifndef CCINSTANTACTIONS_H
#define CCINSTANTACTIONS_H

// One-step actions; each does its work when it is started.

#include "actions/CCAction.h"

#include <QPointF>

class CCShow : public CCActionInstant
{
public:
    static CCShow* action();
    void startWithTarget(CCActionTarget* item) override;
    CCFiniteTimeAction* reverse() override;
};

class CCHide : public CCActionInstant
{
public:
    static CCHide* action();
    void startWithTarget(CCActionTarget* item) override;
    CCFiniteTimeAction* reverse() override;
};

class CCToggleVisibility : public CCActionInstant
{
public:
    static CCToggleVisibility* action();
    void startWithTarget(CCActionTarget* item) override;
};

// Sets the sprite's horizontal flip.
class CCFlipX : public CCActionInstant
{
public:
    static CCFlipX* actionWithFlipX(bool x);
    bool initWithFlipX(bool x);
    void startWithTarget(CCActionTarget* item) override;
    CCFiniteTimeAction* reverse() override;

private:
    // Set by initWithFlipX and written to the target on start.
    bool flipX = false;
};

// Sets the sprite's vertical flip.
class CCFlipY : public CCActionInstant
{
public:
    static CCFlipY* actionWithFlipY(bool y);
    bool initWithFlipY(bool y);
    void startWithTarget(CCActionTarget* item) override;
    CCFiniteTimeAction* reverse() override;

private:
    // Set by initWithFlipY and written to the target on start.
    bool flipY = false;
};

class CCPlace : public CCActionInstant
{
public:
    static CCPlace* actionWithPosition(const QPointF& position);
    bool initWithPosition(const QPointF& position);
    void startWithTarget(CCActionTarget* item) override;

private:
    // The point given to initWithPosition; it is absolute, not an offset from the target.
    QPointF position;
};

#endif // CCINSTANTACTIONS_H
