/*
 * Keeps, per Chipmunk space, two indexes of live items, one for shape items and one for constraint
 * items. Each item has one listing in a hash, holding a listing order and its one or two bodies,
 * and is mirrored into per-body maps keyed by that order. list() and unlist() keep the hash and
 * the per-body maps in step; the lookups read only the per-body maps, which iterate oldest first.
 * The registry is reached from a space through the space's user data, which attach() sets and
 * detach() clears.
 */
#include "Items/ItemRegistry.h"

#include "Items/ConstraintItem.h"
#include "Items/ShapeItem.h"

ItemRegistry::~ItemRegistry()
{
    // Clears the space's user data if it still points here, so the space is not left naming a
    // freed registry.
    detach();
}

void ItemRegistry::attach(cpSpace* space)
{
    // Drops the link to any previous space first, so one registry is never the user data of two
    // spaces.
    detach();
    m_space = space;
    if (m_space)
        cpSpaceSetUserData(m_space, this);
}

void ItemRegistry::detach()
{
    // Clears the link only while it is still this registry's, so detaching does not unhook a
    // registry attached to the space since.
    if (m_space && cpSpaceGetUserData(m_space) == this)
        cpSpaceSetUserData(m_space, nullptr);
    m_space = nullptr;
}

ItemRegistry* ItemRegistry::acquire(cpSpace* space)
{
    if (!space)
        return nullptr;
    // The space's user data is read as its registry, so nothing else may keep its own pointer
    // there.
    auto* registry = static_cast<ItemRegistry*>(cpSpaceGetUserData(space));
    if (!registry) {
        registry = new ItemRegistry;
        registry->m_madeOnDemand = true;
        registry->attach(space);
    }
    // Owned registries are counted too, but only one made here is deleted when the count returns
    // to 0.
    ++registry->m_users;
    return registry;
}

void ItemRegistry::release()
{
    if (--m_users == 0 && m_madeOnDemand)
        delete this;
}

template <typename Item>
void ItemRegistry::list(QHash<Item*, Listing>& listings, ByBody<Item>& byBody, Item* item, cpBody* a,
                        cpBody* b)
{
    // A body given twice is kept once, so the item sits once in that body's map and is erased
    // once.
    if (b == a)
        b = nullptr;
    auto found = listings.find(item);
    if (found == listings.end()) {
        Listing listing;
        // The order is given once and kept across relisting, so a relisted item keeps its place
        // among the oldest.
        listing.order = m_nextOrder++;
        found = listings.insert(item, listing);
    } else if (found->a == a && found->b == b) {
        // Same bodies as before: the per-body maps already hold the item.
        return;
    } else {
        // Takes the item off its old bodies, dropping a body's map once it is empty, so that
        // bodyUsed() reads false for that body.
        for (cpBody* body : {found->a, found->b}) {
            if (!body)
                continue;
            auto entry = byBody.find(body);
            if (entry != byBody.end()) {
                entry->erase(found->order);
                if (entry->empty())
                    byBody.erase(entry);
            }
        }
    }
    found->a = a;
    found->b = b;
    for (cpBody* body : {a, b}) {
        if (body)
            byBody[body].emplace(found->order, item);
    }
}

template <typename Item>
void ItemRegistry::unlist(QHash<Item*, Listing>& listings, ByBody<Item>& byBody, Item* item)
{
    auto found = listings.find(item);
    if (found == listings.end())
        return;
    for (cpBody* body : {found->a, found->b}) {
        if (!body)
            continue;
        auto entry = byBody.find(body);
        if (entry != byBody.end()) {
            entry->erase(found->order);
            if (entry->empty())
                byBody.erase(entry);
        }
    }
    listings.erase(found);
}

void ItemRegistry::listShape(ShapeItem* item)
{
    cpShape* shape = item->cpshape();
    // The second body is the one kept aside while glued, so an item can be listed under a body its
    // shape no longer uses.
    list(m_shapeListings, m_shapesByBody, item, shape ? cpShapeGetBody(shape) : nullptr, item->oldBody());
}

void ItemRegistry::unlistShape(ShapeItem* item)
{
    unlist(m_shapeListings, m_shapesByBody, item);
}

ShapeItem* ItemRegistry::firstShapeItemOn(cpBody* body, const ShapeItem* except) const
{
    auto entry = m_shapesByBody.constFind(body);
    if (entry == m_shapesByBody.constEnd())
        return nullptr;
    for (const auto& listed : *entry) {
        ShapeItem* item = listed.second;
        // The listing may be under the kept-aside body, so the shape's present body is checked
        // again.
        if (item != except && item->cpshape() && cpShapeGetBody(item->cpshape()) == body)
            return item;
    }
    return nullptr;
}

ShapeItem* ItemRegistry::itemOf(cpShape* shape) const
{
    // Only the map of the shape's own body is searched; a null shape finds nothing.
    auto entry = shape ? m_shapesByBody.constFind(cpShapeGetBody(shape)) : m_shapesByBody.constEnd();
    if (entry == m_shapesByBody.constEnd())
        return nullptr;
    for (const auto& listed : *entry) {
        if (listed.second->cpshape() == shape)
            return listed.second;
    }
    return nullptr;
}

ItemRegistry* ItemRegistry::of(cpSpace* space)
{
    return space ? static_cast<ItemRegistry*>(cpSpaceGetUserData(space)) : nullptr;
}

bool ItemRegistry::bodyUsed(cpBody* body) const
{
    // Also true for kept-aside bodies, since those are listed too.
    return m_shapesByBody.contains(body);
}

void ItemRegistry::listConstraint(ConstraintItem* item)
{
    cpConstraint* constraint = item->constraint();
    list(m_constraintListings, m_constraintsByBody, item,
         constraint ? cpConstraintGetBodyA(constraint) : nullptr,
         constraint ? cpConstraintGetBodyB(constraint) : nullptr);
}

void ItemRegistry::unlistConstraint(ConstraintItem* item)
{
    unlist(m_constraintListings, m_constraintsByBody, item);
}

QList<ConstraintItem*> ItemRegistry::constraintItemsNaming(cpBody* body) const
{
    QList<ConstraintItem*> items;
    auto entry = m_constraintsByBody.constFind(body);
    if (entry == m_constraintsByBody.constEnd())
        return items;
    for (const auto& listed : *entry)
        items.append(listed.second);
    return items;
}

QList<ConstraintItem*> ItemRegistry::constraintItems() const
{
    // The listings hash has no order, so a std::map keyed by listing order sorts them: orders 5,
    // 2, 9 come out as 2, 5, 9.
    std::map<quint64, ConstraintItem*> byOrder;
    for (auto it = m_constraintListings.constBegin(); it != m_constraintListings.constEnd(); ++it)
        byOrder.emplace(it.value().order, it.key());
    QList<ConstraintItem*> items;
    items.reserve(qsizetype(byOrder.size()));
    for (const auto& listed : byOrder)
        items.append(listed.second);
    return items;
}
