#include "Views/PhysicsStepper.h"

#include <QGraphicsItem>
#include <QList>
#include <QObject>

#include <typeinfo>

#include "Items/ConstraintItem.h"
#include "Items/ShapeItem.h"
#include "Scene/EditorScene.h"
#include "Toolkit/cpSupport.h"
#include "cpSpaceSerializer/cpCompat.h"

namespace {

// Chipmunk's iterators lock the space, so they only collect; the bodies are
// checked and their items placed after the iteration has ended.
void eachMovingBody(cpBody* body, void* data)
{
    // Static bodies do not move; the space's own static body is never visited.
    if (cpBodyGetType(body) != CP_BODY_TYPE_STATIC)
        static_cast<std::vector<cpBody*>*>(data)->push_back(body);
}

void eachConstraint(cpConstraint* constraint, void* data)
{
    if (QObject* object = static_cast<QObject*>(cpConstraintGetUserData(constraint)))
        static_cast<std::vector<QObject*>*>(data)->push_back(object);
}

// Casts through the object's own type information: qobject_cast asks the
// meta-object, which lives in the QObject's private part, a block of memory the
// placement never touches otherwise. A dynamic_cast walks the class tree on
// each call, a tenth of the placement; the exact types it has once found to be
// a Target are kept, and an object of one of them is cast statically. An
// object that is no Target (user data a stranger set) still casts to null.
template <typename Target>
Target* castKnown(QObject* object)
{
    static std::vector<const std::type_info*> known;
    if (!object)
        return nullptr;
    const std::type_info* type = &typeid(*object);
    for (const std::type_info* seen : known) {
        if (seen == type)
            return static_cast<Target*>(object);
    }
    Target* target = dynamic_cast<Target*>(object);
    if (target)
        known.push_back(type);
    return target;
}

ShapeItem* bodyItem(cpBody* body)
{
    return castKnown<ShapeItem>(static_cast<QObject*>(cpBodyGetUserData(body)));
}

// A body whose motion has run away (a spring far too stiff for its bodies, a
// very light body on a strong joint, an elasticity of thousands) grows by a
// factor each step until its state is infinite or no number, on which the
// engine aborts, and a file holding it could not be read back. So a body past
// the shared bound is stopped where its item last showed it (the origin when
// that is no help), leaves the simulation, and the joints on it leave the space.
void stopRunaway(cpSpace* space, cpBody* body)
{
    const QList<cpConstraint*> constraints = getConstraintsOnBody(body);
    // The physics pointer's joint has no item; its tool frees it.
    for (cpConstraint* constraint : constraints)
        ConstraintItem::takeOut(space, constraint);

    ShapeItem* item = bodyItem(body);
    cpVect place = cpvzero;
    cpFloat angle = 0;
    const QGraphicsItem* shown = dynamic_cast<const QGraphicsItem*>(item);
    if (shown && !shown->parentItem()) {
        const QPointF p = shown->pos();
        const double a = radiansFromDegrees(shown->rotation());
        if (isSaneMagnitude(p.x()) && isSaneMagnitude(p.y()))
            place = cpv(p.x(), p.y());
        if (isSaneMagnitude(a))
            angle = a;
    }
    settleBody(body, place, angle);
    if (cpSpaceContainsBody(space, body))
        cpSpaceRemoveBody(space, body);
    if (item)
        item->adjust();
}

} // namespace

PhysicsStepper::PhysicsStepper(QObject* timerOwner, EditorScene* scene)
    : m_timerOwner(timerOwner)
    , m_scene(scene)
{
}

void PhysicsStepper::attach(cpSpace* space)
{
    m_space = space;
    m_checkBeforeStep = true;
    if (!space)
        return;
    cpSpaceSetIterations(space, 25);
    cpSpaceSetGravity(space, cpv(0, -10));
    cpSpaceSetDamping(space, 0.98);
}

void PhysicsStepper::detach()
{
    m_space = nullptr;
}

// While the simulation runs, every body's item moves each tick, and the scene's
// tree index would take each one out and put it back; without an index a tick
// costs less, and hit tests scan the items until the simulation stops and the
// index is built again in one pass. The scene's rectangle is held too: a pile
// that settles nudges its edge out nearly every tick, and each time both views
// lay out their scroll bars again and repaint whole.
bool PhysicsStepper::start()
{
    const bool wasRunning = running();
    if (wasRunning)
        m_timerOwner->killTimer(m_timerId);
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_scene->holdSceneRect(true);
    m_checkBeforeStep = true;
    m_timerId = m_timerOwner->startTimer(interval);
    return !wasRunning;
}

bool PhysicsStepper::stop()
{
    if (m_timerId == 0)
        return false;
    m_timerOwner->killTimer(m_timerId);
    m_timerId = 0;
    m_scene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    m_scene->holdSceneRect(false);
    return true;
}

bool PhysicsStepper::tick()
{
    if (!m_space)
        return false;

    // Between ticks bodies change only through the editor's setters, which keep
    // to the same bound as the check below; a space not stepped yet is checked
    // once before its first step.
    if (m_checkBeforeStep) {
        m_bodies.clear();
        cpSpaceEachBody(m_space, eachMovingBody, &m_bodies);
        for (cpBody* body : m_bodies) {
            if (!bodyMotionSane(body))
                stopRunaway(m_space, body);
        }
        m_checkBeforeStep = false;
    }

    cpSpaceStep(m_space, step);

    m_bodies.clear();
    cpSpaceEachBody(m_space, eachMovingBody, &m_bodies);
    // The space is unlocked again here, so an item may touch it while it
    // adjusts; placing items deletes none. A body past the bound is never
    // shown: it is stopped once the others are placed.
    m_runaways.clear();
    for (cpBody* body : m_bodies) {
        if (!bodyMotionSane(body))
            m_runaways.push_back(body);
        else if (ShapeItem* item = bodyItem(body))
            item->adjust();
    }
    for (cpBody* body : m_runaways)
        stopRunaway(m_space, body);

    m_constraints.clear();
    cpSpaceEachConstraint(m_space, eachConstraint, &m_constraints);
    for (QObject* object : m_constraints) {
        if (ConstraintItem* item = castKnown<ConstraintItem>(object))
            item->adjust();
    }
    return true;
}
