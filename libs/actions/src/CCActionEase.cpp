/*
 * Wraps an owned inner interval action and runs it along a curve. Each wrapper takes the inner
 * action's duration, so the inherited step works out t from the wrapper's own elapsed time. update
 * then hands the inner action ease(t) instead of t. A reverse builds a new wrapper around the
 * inner action's reverse, mostly swapping the In and Out forms.
 */
#include "actions/CCActionEase.h"

#include <math.h>

CCActionEase::~CCActionEase()
{
    delete other;
}

CCActionEase* CCActionEase::actionWithAction(CCActionInterval* action)
{
    return make<CCActionEase>(action);
}

// The inner action is stored before the null check, so the destructor deletes whatever was handed
// over. Init fails only for null; a null reverse therefore gives a failed wrapper.
bool CCActionEase::initWithAction(CCActionInterval* action)
{
    other = action;
    if (!action)
        return false;
    CCActionInterval::initWithDuration(action->getDuration());
    return true;
}

void CCActionEase::startWithTarget(CCActionTarget* item)
{
    CCActionInterval::startWithTarget(item);
    // The inner action is started on the same target, so it takes its start values at the same
    // moment as the wrapper.
    other->startWithTarget(target);
}

void CCActionEase::stop()
{
    // The inner action stops first, while the wrapper's own target is still set.
    other->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(float t)
{
    // Only the inner update is called, never its step, so the inner action's own elapsed time and
    // isDone play no part in timing.
    other->update(ease(t));
}

float CCActionEase::ease(float t)
{
    return t;
}

CCFiniteTimeAction* CCActionEase::reverse()
{
    return CCActionEase::actionWithAction(reverseAsInterval(other));
}

// --- Rate -------------------------------------------------------------------

bool CCEaseRateAction::initWithAction(CCActionInterval* action, float r)
{
    rate = r;
    return CCActionEase::initWithAction(action);
}

CCFiniteTimeAction* CCEaseRateAction::reverse()
{
    // The reversed curve uses the inverse rate: a rate of 2 becomes 0.5.
    return CCEaseRateAction::actionWithAction(reverseAsInterval(other), 1 / rate);
}

float CCEaseIn::ease(float t)
{
    // Rate 2 at t = 0.5 gives 0.25, a slow start.
    return powf(t, rate);
}

float CCEaseOut::ease(float t)
{
    // Rate 2 at t = 0.25 gives 0.5, a fast start.
    return powf(t, 1 / rate);
}

// Rate 2: t = 0.25 gives u = 0.5 and 0.125; t = 0.75 gives u = 1.5 and 1 - 0.5 * 0.25 = 0.875.
float CCEaseInOut::ease(float t)
{
    const float u = t * 2;
    if (u < 1)
        return 0.5f * powf(u, rate);
    // Mirrors the first half through (1, 1). Equal, bit for bit, to the signed
    // form for whole rates, and a real number for fractional ones too.
    return 1 - 0.5f * powf(2 - u, rate);
}

CCFiniteTimeAction* CCEaseInOut::reverse()
{
    return CCEaseInOut::actionWithAction(reverseAsInterval(other), rate);
}

// --- Elastic ------------------------------------------------------------------

bool CCEaseElastic::initWithAction(CCActionInterval* action)
{
    // The default period is 0.3.
    return initWithAction(action, 0.3f);
}

bool CCEaseElastic::initWithAction(CCActionInterval* action, float p)
{
    period = p;
    return CCActionEase::initWithAction(action);
}

CCFiniteTimeAction* CCEaseElastic::reverse()
{
    // The plain elastic wrapper has no reverse.
    return nullptr;
}

// --- Bounce -----------------------------------------------------------------

float CCEaseBounce::bounceTime(float t) const
{
    // Bounds compared in double, arithmetic in single precision.
    if (t < 1 / 2.75) {
        // Four parabolas with the same curvature, each pushed up to just under 1. t = 0 gives 0; t
        // = 1 falls in the last one, where t becomes 0.125/2.75 and 7.5625 * t * t + 0.984375 = 1.
        return 7.5625f * t * t;
    } else if (t < 2 / 2.75) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    } else if (t < 2.5 / 2.75) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// --- Curves -------------------------------------------------------------------

float CCEaseElasticIn::ease(float t)
{
    // The ends are fixed so the curve starts and ends exactly; at t = 0 the formula gives only a
    // tiny wobble rather than 0.
    if (t == 0 || t == 1)
        return t;
    // A quarter period of phase puts the sine at -1 when u = 0, so t = 1 comes out as -(1 * -1) =
    // 1.
    const float s = period / 4;
    const float u = t - 1;
    return -(powf(2, 10 * u) * sinf((u - s) * 3.1415927f * 2 / period));
}

CCFiniteTimeAction* CCEaseElasticIn::reverse()
{
    return CCEaseElasticOut::actionWithAction(reverseAsInterval(other), period);
}

float CCEaseElasticOut::ease(float t)
{
    if (t == 0 || t == 1)
        return t;
    const float s = period / 4;
    return powf(2, -10 * t) * sinf((t - s) * 3.1415927f * 2 / period) + 1;
}

CCFiniteTimeAction* CCEaseElasticOut::reverse()
{
    return CCEaseElasticIn::actionWithAction(reverseAsInterval(other), period);
}

float CCEaseElasticInOut::ease(float t)
{
    if (t == 0 || t == 1)
        return t;
    // A zero period would divide by zero in the sine argument, so 0.45 is used in its place.
    if (period == 0)
        period = 0.45f; // kept from here on
    const float s = period / 4;
    const float u = t * 2 - 1;
    if (u < 0)
        return -0.5f * powf(2, 10 * u) * sinf((u - s) * 3.1415927f * 2 / period);
    return powf(2, -10 * u) * sinf((u - s) * 3.1415927f * 2 / period) * 0.5f + 1;
}

CCFiniteTimeAction* CCEaseElasticInOut::reverse()
{
    return CCEaseInOut::actionWithAction(reverseAsInterval(other), period);
}

float CCEaseExponentialIn::ease(float t)
{
    // t = 0 is fixed at 0. Elsewhere 2^(10(t-1)) is shifted down by 0.001: t = 0.5 gives 0.03125 -
    // 0.001 = 0.03025, and t = 1 gives 0.999.
    return t == 0 ? 0 : powf(2, 10 * (t - 1)) - 0.001f;
}

CCFiniteTimeAction* CCEaseExponentialIn::reverse()
{
    return CCEaseExponentialOut::actionWithAction(reverseAsInterval(other));
}

float CCEaseExponentialOut::ease(float t)
{
    // t = 1 is fixed at 1, since the formula alone gives 1 - 2^-10, about 0.999.
    return t == 1 ? 1 : 1 - powf(2, -10 * t);
}

CCFiniteTimeAction* CCEaseExponentialOut::reverse()
{
    return CCEaseExponentialIn::actionWithAction(reverseAsInterval(other));
}

float CCEaseExponentialInOut::ease(float t)
{
    // The two halves meet at t = 0.5: u = 1 takes the second branch, 0.5 * (2 - 1) = 0.5.
    const float u = t / 0.5f;
    if (u < 1)
        return 0.5f * powf(2, 10 * (u - 1));
    return 0.5f * (2 - powf(2, -10 * (u - 1)));
}

CCFiniteTimeAction* CCEaseExponentialInOut::reverse()
{
    // The reversed wrapper is a plain CCActionEase, so it runs linearly and drops this curve.
    return CCActionEase::actionWithAction(reverseAsInterval(other));
}

float CCEaseSineIn::ease(float t)
{
    // A quarter cosine: t = 0 gives 0 and t = 1 gives about 1, starting slowly.
    return 1 - cosf(t * 1.5707964f);
}

CCFiniteTimeAction* CCEaseSineIn::reverse()
{
    return CCEaseSineOut::actionWithAction(reverseAsInterval(other));
}

float CCEaseSineOut::ease(float t)
{
    return sinf(t * 1.5707964f);
}

CCFiniteTimeAction* CCEaseSineOut::reverse()
{
    return CCEaseSineIn::actionWithAction(reverseAsInterval(other));
}

float CCEaseSineInOut::ease(float t)
{
    // t = 0.5 gives -0.5 * (0 - 1) = 0.5, the midpoint.
    return -0.5f * (cosf(t * 3.1415927f) - 1);
}

CCFiniteTimeAction* CCEaseSineInOut::reverse()
{
    return CCActionEase::actionWithAction(reverseAsInterval(other));
}

float CCEaseBounceIn::ease(float t)
{
    // bounceTime mirrored in both time and value, so the bounces come at the start.
    return 1 - bounceTime(1 - t);
}

CCFiniteTimeAction* CCEaseBounceIn::reverse()
{
    return CCEaseBounceOut::actionWithAction(reverseAsInterval(other));
}

float CCEaseBounceOut::ease(float t)
{
    return bounceTime(t);
}

CCFiniteTimeAction* CCEaseBounceOut::reverse()
{
    return CCEaseBounceIn::actionWithAction(reverseAsInterval(other));
}

float CCEaseBounceInOut::ease(float t)
{
    // The first half is the bounce-in curve squeezed into t 0..0.5 and values 0..0.5; the second
    // half is bounce-out moved up to 0.5..1.
    if (t < 0.5f)
        return (1 - bounceTime(1 - t * 2)) * 0.5f;
    return bounceTime(t * 2 - 1) * 0.5f + 0.5f;
}

CCFiniteTimeAction* CCEaseBounceInOut::reverse()
{
    return CCActionEase::actionWithAction(reverseAsInterval(other));
}

float CCEaseBackIn::ease(float t)
{
    // o sets the overshoot: t = 0.5 gives 0.25 * (2.70158 * 0.5 - 1.70158), about -0.088, a dip
    // below the start before moving on.
    const float o = 1.70158f;
    return t * t * ((o + 1) * t - o);
}

CCFiniteTimeAction* CCEaseBackIn::reverse()
{
    return CCEaseBackOut::actionWithAction(reverseAsInterval(other));
}

float CCEaseBackOut::ease(float t)
{
    const float o = 1.70158f;
    const float u = t - 1;
    return u * u * ((o + 1) * u + o) + 1;
}

CCFiniteTimeAction* CCEaseBackOut::reverse()
{
    return CCEaseBackIn::actionWithAction(reverseAsInterval(other));
}

float CCEaseBackInOut::ease(float t)
{
    // A larger overshoot is used for the in-out form, since each half runs over only half the
    // time.
    const float o = 1.70158f * 1.525f;
    const float u = t * 2;
    if (u < 1)
        return (u * u * ((o + 1) * u - o)) / 2;
    const float w = u - 2;
    return (w * w * ((o + 1) * w + o)) / 2 + 1;
}

CCFiniteTimeAction* CCEaseBackInOut::reverse()
{
    return CCActionEase::actionWithAction(reverseAsInterval(other));
}
