#ifndef PHYSICSSTEPPER_H
#define PHYSICSSTEPPER_H

#include <vector>

#include <chipmunk/chipmunk.h>

class EditorScene;
class QObject;

// The canvas's fixed-step simulation: the new space's settings, the tick that
// steps the space and places the items after it, and the stop of a body whose
// motion ran away. Owned by the canvas, beside the space it steps; the timer is
// the canvas's own, so its events reach the canvas as any other.
class PhysicsStepper
{
public:
    // The fixed physics step: 1/30 s rounded to single precision.
    static constexpr double step = 0.03333333507180214;
    // Interval of the physics timer in milliseconds.
    static constexpr int interval = 16;

    PhysicsStepper(QObject* timerOwner, EditorScene* scene);

    // Gives a new space the level's default settings and steps it from now on;
    // null when the space goes (the simulation has stopped before).
    void attach(cpSpace* space);
    void detach();

    // Both answer whether the simulation changed between running and stopped.
    bool start();
    bool stop();
    bool running() const { return m_timerId != 0; }
    bool isTimer(int timerId) const { return timerId != 0 && timerId == m_timerId; }

    // One step and the items placed after it; false when there is no space.
    bool tick();

private:
    QObject* m_timerOwner;
    EditorScene* m_scene;
    cpSpace* m_space = nullptr;
    int m_timerId = 0;
    // Kept between ticks, so that a tick allocates nothing.
    std::vector<cpBody*> m_bodies;
    std::vector<cpBody*> m_runaways;
    std::vector<QObject*> m_constraints;
    bool m_checkBeforeStep = true;
};

#endif // PHYSICSSTEPPER_H
