/*
 * Defines the action items of an editor tree. Each kind is a node whose numeric parameter rows are
 * made in its constructor and whose child action items nest inside it, with a per-kind cap on
 * children. Items are created by name through a factory registry, except the collision kind, which
 * needs a physics space. An item is written as an element: its parameters become attributes and
 * its nested actions become child elements, and reading peeks at element names to rebuild the
 * tree. createAction turns an item and its children into a running action of the action library,
 * returning null when a parameter or a required child is missing.
 */
#include "Actions/ActionItem.h"

#include "Actions/CollisionAction.h"
#include "IO/TextCodec.h"
#include "Scene/EditorScene.h"

#include "actions/CCActionEase.h"
#include "actions/CCCompositeActions.h"
#include "actions/CCIntervalActions.h"

#include <limits>

namespace {

const char* const actionIconPath = ":/images/action.png";

// Consumes one element that names no action kind, so that reading goes on with
// its next sibling instead of stopping or looking at it again.
class SkippedElement : public IONode
{
public:
    explicit SkippedElement(std::string name) : m_name(std::move(name)) {}
    void read(IOTransformer&) override {}
    void write(IOTransformer&) override {}
    std::string key() override { return m_name; }

private:
    std::string m_name;
};

// The space that "On Collision" items read from a file listen in: the canvas's,
// or without one the space of the model the node belongs to.
cpSpace* readingSpace(IOTransformer& transformer, const ActionModelNode* node)
{
    EditorContext* context = transformer.context();
    if (context && context->space())
        return context->space();
    // Without a canvas space, the code climbs to the top node. Only an ActionRootNode there
    // supplies a space; otherwise the result is null.
    while (node->parent())
        node = node->parent();
    const auto* root = dynamic_cast<const ActionRootNode*>(node);
    return root ? root->space() : nullptr;
}

} // namespace

// The registry and its factories share this file with makeActionItem: a
// static library's object that nothing references is left out by the linker,
// and the factories would then never register.
FactoryManager<AbstractActionItem> _actionFactory;
// Each factory registers its kind in _actionFactory under actionName() during static
// initialisation, and create looks kinds up by that name.
Factory<AbstractActionItem, SequenceActionItem> _sequenceFactory(_actionFactory, SequenceActionItem::actionName());
Factory<AbstractActionItem, RotateByActionItem> _rotateByFactory(_actionFactory, RotateByActionItem::actionName());
Factory<AbstractActionItem, RotateToActionItem> _rotateToFactory(_actionFactory, RotateToActionItem::actionName());
Factory<AbstractActionItem, EaseInOutActionItem> _easeInOutFactory(_actionFactory, EaseInOutActionItem::actionName());
Factory<AbstractActionItem, RepeatActionItem> _repeatFactory(_actionFactory, RepeatActionItem::actionName());
Factory<AbstractActionItem, RepeatForeverActionItem> _repeatForeverFactory(_actionFactory, RepeatForeverActionItem::actionName());
Factory<AbstractActionItem, DelayTimeActionItem> _delayTimeFactory(_actionFactory, DelayTimeActionItem::actionName());
Factory<AbstractActionItem, ScaleByActionItem> _scaleByFactory(_actionFactory, ScaleByActionItem::actionName());
Factory<AbstractActionItem, ScaleToActionItem> _scaleToFactory(_actionFactory, ScaleToActionItem::actionName());
Factory<AbstractActionItem, SpawnActionItem> _spawnFactory(_actionFactory, SpawnActionItem::actionName());
Factory<AbstractActionItem, MoveToActionItem> _moveToFactory(_actionFactory, MoveToActionItem::actionName());
Factory<AbstractActionItem, MoveByActionItem> _moveByFactory(_actionFactory, MoveByActionItem::actionName());

AbstractActionItem* makeActionItem(const QString& name, ActionModelNode* parent, cpSpace* space)
{
    // "On Collision" needs the space, so it has no factory.
    AbstractActionItem* item = name.compare(CollisionActionItem::actionName(), Qt::CaseInsensitive) == 0
        ? new CollisionActionItem(space, nullptr)
        : _actionFactory.create(name);
    // The item is built without a parent and attached afterwards, so a null result leaves the
    // parent untouched.
    if (item)
        item->setParent(parent);
    return item;
}

QString xmlize(const QString& name)
{
    // Builds element and attribute names: lower case, with spaces turned into underscores. For
    // example, "Ab Cd" becomes "ab_cd".
    return name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString deXmlize(const QString& name)
{
    // Only underscores are turned back into spaces; the case is not restored. For example, "ab_cd"
    // gives "ab cd".
    return QString(name).replace(QLatin1Char('_'), QLatin1Char(' '));
}

void readActionElements(IOTransformer& transformer, ActionModelNode* parent, cpSpace* space)
{
    // Sibling elements are read until peekNextNode returns an empty name. Each element is handed
    // to exactly one read, either into a new item or into a SkippedElement.
    for (std::string name = transformer.peekNextNode(); !name.empty(); name = transformer.peekNextNode()) {
        AbstractActionItem* item = makeActionItem(deXmlize(decodeText(name)), nullptr, space);
        // Names in the file are case-sensitive: "Move_By" is no kind.
        if (!item || item->key() != name) {
            delete item;
            SkippedElement skipped(name);
            if (!transformer.read(skipped))
                return;
            continue;
        }
        item->setParent(parent);
        // A failed read ends the whole list. The item is detached from the parent and then
        // deleted, so the parent keeps only the children read before it.
        if (!transformer.read(*item)) {
            item->setParent(nullptr);
            delete item;
            return;
        }
    }
}

// AbstractActionItem

AbstractActionItem::AbstractActionItem(const QString& name, ActionModelNode* parent, int maxChildren)
    : ActionModelNode(name, QLatin1String(actionIconPath), parent)
    , m_maxChildren(maxChildren)
{
}

Qt::ItemFlags AbstractActionItem::flags(Qt::ItemFlags flags)
{
    // Action rows can never be renamed in place, whatever flags the caller passes.
    return flags & ~Qt::ItemIsEditable;
}

Qt::ItemFlags AbstractActionItem::flags(Qt::ItemFlags flags, int column)
{
    Qt::ItemFlags result = ActionModelNode::flags(flags, column);
    // The cap counts parameter rows as well as actions. For example, Repeat's cap of 2 is its
    // times row plus one action. A negative cap means no limit. Sequence and Spawn pass no cap and
    // use the header's default.
    if (m_maxChildren >= 0 && count() >= m_maxChildren)
        result &= ~Qt::ItemIsDropEnabled;
    return result;
}

std::string AbstractActionItem::key()
{
    // For example, the name "Ab Cd" gives the element name "ab_cd" before encodeText.
    return encodeText(xmlize(name()));
}

void AbstractActionItem::write(IOTransformer& transformer)
{
    // Children are written in order: parameter rows become attributes and nested actions become
    // child elements. Any other node is not written.
    for (int i = 0; i < count(); ++i) {
        ActionModelNode* child = getChild(i);
        if (auto* parameter = dynamic_cast<ActionDataModelNode*>(child)) {
            const QVariant value = parameter->data();
            // Integers are written in decimal and everything else as a double with 15 significant
            // digits. For example, 0.1 writes "0.1" and 1e20 writes "1e+20".
            const QString text = value.typeId() == QMetaType::Int
                ? QString::number(value.toInt())
                : QString::number(value.toDouble(), 'g', 15);
            transformer.writeAttribute(encodeText(xmlize(parameter->name())), encodeText(text));
        } else if (auto* action = dynamic_cast<AbstractActionItem*>(child)) {
            transformer.write(*action);
        }
    }
}

void AbstractActionItem::read(IOTransformer& transformer)
{
    IOTransformer::Attributes attributes;
    transformer.readAttributes(attributes);
    for (const auto& attribute : attributes) {
        // An attribute that names no parameter, or is no number, is dropped.
        auto* parameter = dynamic_cast<ActionDataModelNode*>(getChildByName(decodeText(attribute.first)));
        if (parameter)
            parameter->setData(decodeText(attribute.second));
    }
    // Nested collision items receive the space from the canvas or from this item's root.
    readActionElements(transformer, this, readingSpace(transformer, this));
}

// The kinds. Parameters are made in the order they are stored.

DelayTimeActionItem::DelayTimeActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 0)
{
    new ActionDataModelNode(QStringLiteral("duration"), 1.0, this);
}

EaseInOutActionItem::EaseInOutActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 2)
{
    // Cap 2: the rate row plus one wrapped action.
    new ActionDataModelNode(QStringLiteral("rate"), 2.0, this);
}

MoveByActionItem::MoveByActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 0)
{
    new ActionDataModelNode(QStringLiteral("duration"), 1.0, this);
    new ActionDataModelNode(QStringLiteral("x"), 50.0, this);
    new ActionDataModelNode(QStringLiteral("y"), 50.0, this);
}

MoveToActionItem::MoveToActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 0)
{
    new ActionDataModelNode(QStringLiteral("duration"), 1.0, this);
    new ActionDataModelNode(QStringLiteral("x"), 50.0, this);
    new ActionDataModelNode(QStringLiteral("y"), 50.0, this);
}

RepeatActionItem::RepeatActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 2)
{
    // Cap 2: the times row plus one wrapped action. The count is stored as a double and narrowed
    // later by repeatCount.
    new ActionDataModelNode(QStringLiteral("times"), 2.0, this);
}

// Cap 1: no parameters and exactly one wrapped action.
RepeatForeverActionItem::RepeatForeverActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 1)
{
}

RotateByActionItem::RotateByActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 0)
{
    new ActionDataModelNode(QStringLiteral("duration"), 1.0, this);
    new ActionDataModelNode(QStringLiteral("rotation"), 90.0, this);
}

RotateToActionItem::RotateToActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 0)
{
    new ActionDataModelNode(QStringLiteral("duration"), 1.0, this);
    new ActionDataModelNode(QStringLiteral("rotation"), 90.0, this);
}

ScaleByActionItem::ScaleByActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 0)
{
    new ActionDataModelNode(QStringLiteral("duration"), 1.0, this);
    new ActionDataModelNode(QStringLiteral("scale"), 0.5, this);
}

ScaleToActionItem::ScaleToActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 0)
{
    new ActionDataModelNode(QStringLiteral("duration"), 1.0, this);
    new ActionDataModelNode(QStringLiteral("scale"), 0.5, this);
}

SequenceActionItem::SequenceActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent)
{
}

SpawnActionItem::SpawnActionItem(ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent)
{
}

CollisionActionItem::CollisionActionItem(cpSpace* space, ActionModelNode* parent)
    : AbstractActionItem(actionName(), parent, 5), m_space(space)
{
    // Cap 5: these four integer rows plus one wrapped action. The space is stored for
    // createAction.
    new ActionIntDataModelNode(QStringLiteral("type1"), 0, this);
    new ActionIntDataModelNode(QStringLiteral("type2"), 0, this);
    new ActionIntDataModelNode(QStringLiteral("uid1"), -1, this);
    new ActionIntDataModelNode(QStringLiteral("uid2"), -1, this);
}

// Building the running actions. Every parameter is read from its row; a missing
// row or one that holds no number makes the kind unbuildable.

namespace {

// Returns false when no child of that name is an ActionDataModelNode, or when its value does not
// convert to a number. In the second case *value has still been overwritten.
bool doubleParameter(ActionModelNode* item, const char* name, double* value)
{
    auto* parameter = dynamic_cast<ActionDataModelNode*>(item->getChildByName(QLatin1String(name)));
    if (!parameter)
        return false;
    bool ok = false;
    *value = parameter->data().toDouble(&ok);
    return ok;
}

bool intParameter(ActionModelNode* item, const char* name, int* value)
{
    auto* parameter = dynamic_cast<ActionDataModelNode*>(item->getChildByName(QLatin1String(name)));
    if (!parameter)
        return false;
    bool ok = false;
    *value = parameter->data().toInt(&ok);
    return ok;
}

// Times, angles and scales run in single precision; a double beyond its range
// becomes the largest float rather than an undefined conversion.
float toFloat(double value)
{
    const double limit = std::numeric_limits<float>::max();
    // For example, 1e300 becomes the largest float, about 3.4e38, and -1e300 becomes its negative.
    return float(qBound(-limit, value, limit));
}

// Fractions are truncated; a negative count is no repetition, a huge one the
// largest count.
unsigned repeatCount(double times)
{
    // The negated test also catches NaN. For example, 2.7 gives 2, -3 and 0 give 0, and any value
    // at or above the largest unsigned gives that maximum.
    if (!(times > 0))
        return 0;
    if (times >= double(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return unsigned(times);
}

// The one child action of a wrapping kind that holds exactly `children`
// children; null when the count differs or there is not exactly one action.
AbstractActionItem* soleInnerItem(const ActionModelNode* node, int children)
{
    // The count includes parameter rows, so Repeat passes 2. A parameter row with no action, or
    // any extra node, gives null.
    if (node->count() != children)
        return nullptr;
    AbstractActionItem* inner = nullptr;
    for (int i = 0; i < node->count(); ++i) {
        if (auto* action = dynamic_cast<AbstractActionItem*>(node->getChild(i))) {
            // A second action also gives null.
            if (inner)
                return nullptr;
            inner = action;
        }
    }
    return inner;
}

// The inner item's running action when it is an interval action; anything
// else it built is deleted.
CCActionInterval* innerInterval(AbstractActionItem* inner)
{
    if (!inner)
        return nullptr;
    // Only an interval action can be wrapped. Anything else the child builds is deleted here, so
    // the caller never receives it.
    CCAction* action = inner->createAction();
    auto* interval = dynamic_cast<CCActionInterval*>(action);
    if (!interval)
        delete action;
    return interval;
}

// The running actions of the child actions, in order, leaving out those that
// cannot be built.
QList<CCAction*> childActions(const ActionModelNode* node)
{
    QList<CCAction*> actions;
    for (int i = 0; i < node->count(); ++i) {
        if (auto* item = dynamic_cast<AbstractActionItem*>(node->getChild(i))) {
            // Children that build nothing are left out. If none are left, Sequence and Spawn
            // return null.
            if (CCAction* action = item->createAction())
                actions.append(action);
        }
    }
    return actions;
}

} // namespace

CCAction* DelayTimeActionItem::createAction()
{
    double duration;
    if (!doubleParameter(this, "duration", &duration))
        return nullptr;
    return CCDelayTime::actionWithDuration(toFloat(duration));
}

CCAction* EaseInOutActionItem::createAction()
{
    double rate;
    AbstractActionItem* inner = soleInnerItem(this, 2);
    // The parameter is checked before the inner action is built, so a failure leaves nothing to
    // delete.
    if (!inner || !doubleParameter(this, "rate", &rate))
        return nullptr;
    CCActionInterval* action = innerInterval(inner);
    return action ? CCEaseInOut::actionWithAction(action, toFloat(rate)) : nullptr;
}

CCAction* MoveByActionItem::createAction()
{
    double duration, x, y;
    if (!doubleParameter(this, "duration", &duration) || !doubleParameter(this, "x", &x)
        || !doubleParameter(this, "y", &y))
        return nullptr;
    // x and y keep double precision in the QPointF; only the duration is narrowed to float.
    return CCMoveBy::actionWithDuration(toFloat(duration), QPointF(x, y));
}

CCAction* MoveToActionItem::createAction()
{
    double duration, x, y;
    if (!doubleParameter(this, "duration", &duration) || !doubleParameter(this, "x", &x)
        || !doubleParameter(this, "y", &y))
        return nullptr;
    return CCMoveTo::actionWithDuration(toFloat(duration), QPointF(x, y));
}

CCAction* RepeatActionItem::createAction()
{
    double times;
    AbstractActionItem* inner = soleInnerItem(this, 2);
    if (!inner || !doubleParameter(this, "times", &times))
        return nullptr;
    CCActionInterval* action = innerInterval(inner);
    // The times value is truncated; for example, 2.5 repeats twice.
    return action ? CCRepeat::actionWithAction(action, repeatCount(times)) : nullptr;
}

CCAction* RepeatForeverActionItem::createAction()
{
    // A null from soleInnerItem passes through innerInterval as null.
    CCActionInterval* action = innerInterval(soleInnerItem(this, 1));
    return action ? CCRepeatForever::actionWithAction(action) : nullptr;
}

CCAction* RotateByActionItem::createAction()
{
    double duration, rotation;
    if (!doubleParameter(this, "duration", &duration) || !doubleParameter(this, "rotation", &rotation))
        return nullptr;
    return CCRotateBy::actionWithDuration(toFloat(duration), toFloat(rotation));
}

CCAction* RotateToActionItem::createAction()
{
    double duration, rotation;
    if (!doubleParameter(this, "duration", &duration) || !doubleParameter(this, "rotation", &rotation))
        return nullptr;
    return CCRotateTo::actionWithDuration(toFloat(duration), toFloat(rotation));
}

CCAction* ScaleByActionItem::createAction()
{
    double duration, scale;
    if (!doubleParameter(this, "duration", &duration) || !doubleParameter(this, "scale", &scale))
        return nullptr;
    // The single scale value is used for both axes.
    return CCScaleBy::actionWithDuration(toFloat(duration), toFloat(scale), toFloat(scale));
}

CCAction* ScaleToActionItem::createAction()
{
    double duration, scale;
    if (!doubleParameter(this, "duration", &duration) || !doubleParameter(this, "scale", &scale))
        return nullptr;
    // The single scale value is used for both axes.
    return CCScaleTo::actionWithDuration(toFloat(duration), toFloat(scale), toFloat(scale));
}

CCAction* SequenceActionItem::createAction()
{
    QList<CCAction*> actions = childActions(this);
    return actions.isEmpty() ? nullptr : CCSequence::actionsWithArray(actions);
}

CCAction* SpawnActionItem::createAction()
{
    QList<CCAction*> actions = childActions(this);
    return actions.isEmpty() ? nullptr : CCSpawn::actionsWithArray(actions);
}

CCAction* CollisionActionItem::createAction()
{
    int type1, type2, uid1, uid2;
    // A count of 5 means the four parameter rows plus exactly one action.
    AbstractActionItem* inner = soleInnerItem(this, 5);
    if (!inner || !intParameter(this, "type1", &type1) || !intParameter(this, "type2", &type2)
        || !intParameter(this, "uid1", &uid1) || !intParameter(this, "uid2", &uid2))
        return nullptr;
    CCActionInterval* action = innerInterval(inner);
    // Collision types are unsigned: -1 is the largest type, as a cast gives it.
    return action ? CollisionAction::actionWithAction(action, m_space, static_cast<unsigned long>(type1),
                                                      static_cast<unsigned long>(type2), uid1, uid2)
                  : nullptr;
}
