/*
 * Easing wrappers that share one construction path: each factory calls make, which allocates the
 * wrapper, runs the matching initWithAction and keeps the result through ccKeepIfInitialised. The
 * rate, elastic and bounce families add one layer each between CCActionEase and the concrete
 * easings: a stored rate, a stored period, or the shared bounceTime helper. Subclasses change only
 * ease and reverse, and through ease the time handed to the wrapped action.
 */
#ifndef CCACTIONEASE_H
#define CCACTIONEASE_H

// Easing wrappers: each has the duration of the interval action it wraps
// (and owns) and hands it a remapped time f(t) in update. Single precision
// with the float maths functions throughout.

#include "actions/CCAction.h"

// The linear base. Its own factory gives a wrapper whose ease leaves t as it is, so the wrapped
// action plays at its own pace.
class CCActionEase : public CCActionInterval
{
public:
    ~CCActionEase() override;
    static CCActionEase* actionWithAction(CCActionInterval* action);
    bool initWithAction(CCActionInterval* action);

    // Overridden on the base only, so every easing subclass shares the base's start, stop and
    // update and differs only in ease.
    void startWithTarget(CCActionTarget* item) override;
    void stop() override;
    void update(float t) override;
    CCFiniteTimeAction* reverse() override;

    // The remapped time; the linear base hands t on unchanged.
    virtual float ease(float t);

protected:
    // The allocation and the initialiser stay together here: when initWithAction fails,
    // ccKeepIfInitialised deletes the half-built wrapper, along with what it already holds, and
    // the factory returns null. Callers must therefore check every factory result for null.
    template <class T>
    static T* make(CCActionInterval* action)
    {
        T* e = new T;
        return ccKeepIfInitialised(e, e->initWithAction(action));
    }
    // The same path with one extra argument for the initialiser, used by the rate and period
    // factories. Overload resolution picks the two-argument initWithAction of T.
    template <class T, class P>
    static T* make(CCActionInterval* action, P parameter)
    {
        T* e = new T;
        return ccKeepIfInitialised(e, e->initWithAction(action, parameter));
    }

    // Null until initWithAction succeeds.
    CCActionInterval* other = nullptr; // owned
};

// Stores the rate for the power easings below. The rate stays 0 unless the two-argument
// initialiser sets it.
class CCEaseRateAction : public CCActionEase
{
public:
    static CCEaseRateAction* actionWithAction(CCActionInterval* action, float rate) { return make<CCEaseRateAction>(action, rate); }
    using CCActionEase::initWithAction;
    // Without the using declaration above, this overload would hide the base one-argument
    // initWithAction in this class and every subclass, because C++ hides base overloads of the
    // same name.
    bool initWithAction(CCActionInterval* action, float rate);
    CCFiniteTimeAction* reverse() override;
    float getRate() const { return rate; }

protected:
    float rate = 0;
};

// Takes both the two-argument initialiser and reverse from CCEaseRateAction, since this class
// overrides only ease.
class CCEaseIn : public CCEaseRateAction
{
public:
    static CCEaseIn* actionWithAction(CCActionInterval* action, float rate) { return make<CCEaseIn>(action, rate); }
    float ease(float t) override;
};

class CCEaseOut : public CCEaseRateAction
{
public:
    static CCEaseOut* actionWithAction(CCActionInterval* action, float rate) { return make<CCEaseOut>(action, rate); }
    float ease(float t) override;
};

class CCEaseInOut : public CCEaseRateAction
{
public:
    static CCEaseInOut* actionWithAction(CCActionInterval* action, float rate) { return make<CCEaseInOut>(action, rate); }
    float ease(float t) override;
    // Unlike CCEaseIn and CCEaseOut, this class has its own reverse in place of the one in
    // CCEaseRateAction.
    CCFiniteTimeAction* reverse() override;
};

// This class declares both initialisers itself rather than a using declaration. The one-argument
// factory therefore reaches the overload that sets the period to 0.3, not the one in the base.
class CCEaseElastic : public CCActionEase
{
public:
    static CCEaseElastic* actionWithAction(CCActionInterval* action) { return make<CCEaseElastic>(action); }
    static CCEaseElastic* actionWithAction(CCActionInterval* action, float period) { return make<CCEaseElastic>(action, period); }
    // The period 0.3.
    bool initWithAction(CCActionInterval* action);
    bool initWithAction(CCActionInterval* action, float period);
    CCFiniteTimeAction* reverse() override;
    // The three elastic subclasses declare no initialiser, so they inherit both of these. Their
    // factories without a period get the 0.3 default.
    float getPeriod() const { return period; }

protected:
    float period = 0;
};

// Overrides neither ease nor reverse, so a plain CCEaseBounce plays linearly. The curve lives in
// bounceTime for the In, Out and InOut subclasses.
class CCEaseBounce : public CCActionEase
{
public:
    static CCEaseBounce* actionWithAction(CCActionInterval* action) { return make<CCEaseBounce>(action); }
    // Const and free of state, so one bounce curve serves all three subclasses.
    float bounceTime(float t) const;
};

class CCEaseElasticIn : public CCEaseElastic
{
public:
    static CCEaseElasticIn* actionWithAction(CCActionInterval* action) { return make<CCEaseElasticIn>(action); }
    static CCEaseElasticIn* actionWithAction(CCActionInterval* action, float period) { return make<CCEaseElasticIn>(action, period); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseElasticOut : public CCEaseElastic
{
public:
    static CCEaseElasticOut* actionWithAction(CCActionInterval* action) { return make<CCEaseElasticOut>(action); }
    static CCEaseElasticOut* actionWithAction(CCActionInterval* action, float period) { return make<CCEaseElasticOut>(action, period); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseElasticInOut : public CCEaseElastic
{
public:
    static CCEaseElasticInOut* actionWithAction(CCActionInterval* action) { return make<CCEaseElasticInOut>(action); }
    static CCEaseElasticInOut* actionWithAction(CCActionInterval* action, float period) { return make<CCEaseElasticInOut>(action, period); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

// From here on, each concrete easing overrides both ease and reverse. Each reverse returns a new
// action that the caller owns, or null.
class CCEaseExponentialIn : public CCActionEase
{
public:
    static CCEaseExponentialIn* actionWithAction(CCActionInterval* action) { return make<CCEaseExponentialIn>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseExponentialOut : public CCActionEase
{
public:
    static CCEaseExponentialOut* actionWithAction(CCActionInterval* action) { return make<CCEaseExponentialOut>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseExponentialInOut : public CCActionEase
{
public:
    static CCEaseExponentialInOut* actionWithAction(CCActionInterval* action) { return make<CCEaseExponentialInOut>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseSineIn : public CCActionEase
{
public:
    static CCEaseSineIn* actionWithAction(CCActionInterval* action) { return make<CCEaseSineIn>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseSineOut : public CCActionEase
{
public:
    static CCEaseSineOut* actionWithAction(CCActionInterval* action) { return make<CCEaseSineOut>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseSineInOut : public CCActionEase
{
public:
    static CCEaseSineInOut* actionWithAction(CCActionInterval* action) { return make<CCEaseSineInOut>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

// Reaches bounceTime through CCEaseBounce, which is also where its one-argument factory path comes
// from.
class CCEaseBounceIn : public CCEaseBounce
{
public:
    static CCEaseBounceIn* actionWithAction(CCActionInterval* action) { return make<CCEaseBounceIn>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseBounceOut : public CCEaseBounce
{
public:
    static CCEaseBounceOut* actionWithAction(CCActionInterval* action) { return make<CCEaseBounceOut>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseBounceInOut : public CCEaseBounce
{
public:
    static CCEaseBounceInOut* actionWithAction(CCActionInterval* action) { return make<CCEaseBounceInOut>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

// Like the exponential and sine easings, it derives from CCActionEase directly and carries no rate
// or period.
class CCEaseBackIn : public CCActionEase
{
public:
    static CCEaseBackIn* actionWithAction(CCActionInterval* action) { return make<CCEaseBackIn>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseBackOut : public CCActionEase
{
public:
    static CCEaseBackOut* actionWithAction(CCActionInterval* action) { return make<CCEaseBackOut>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

class CCEaseBackInOut : public CCActionEase
{
public:
    static CCEaseBackInOut* actionWithAction(CCActionInterval* action) { return make<CCEaseBackInOut>(action); }
    float ease(float t) override;
    CCFiniteTimeAction* reverse() override;
};

#endif // CCACTIONEASE_H
