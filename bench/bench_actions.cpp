// Scheduler tick: 5,000 running actions on 1,000 sprites in a scene
// (sequences of moves, rotations, scalings and eases, repeated forever so
// that every action runs for the whole measurement). Prints the median and
// the slowest of the measured ticks; the target is 2 ms per tick.

#include "actions/CCActionEase.h"
#include "actions/CCActionManager.h"
#include "actions/CCCompositeActions.h"
#include "actions/CCIntervalActions.h"
#include "Items/GraphicItem.h"

#include <QApplication>
#include <QGraphicsScene>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Each sprite gets exactly this many actions, and the exit status checks for kSprites times
// kActionsPerSprite running ones: 1,000 × 5 = 5,000.
constexpr int kSprites = 1000;
constexpr int kActionsPerSprite = 5;
// The warm-up ticks are run but not timed, so the measured ticks start with every sequence already
// past its first phase.
constexpr int kWarmUpTicks = 60;
constexpr int kMeasuredTicks = 600;
// Each update advances every action by this step, about 1/30 of a second.
const float kTick = 0.033333335f;

// Chains two finite actions so that b starts when a ends; most of the five actions are built this
// way.
CCActionInterval* seq(CCFiniteTimeAction* a, CCFiniteTimeAction* b)
{
    return CCSequence::actionOneTwo(a, b);
}

// The five actions of sprite i, with durations spread so that phases switch
// on different ticks.
std::vector<CCAction*> actionsFor(int i)
{
    // Seven durations from 0.5 s to 2.0 s in steps of 0.25 s; sprite 10, for example, gets 0.5 + 3
    // × 0.25 = 1.25 s.
    const float d = 0.5f + (i % 7) * 0.25f;
    // Every entry is wrapped in CCRepeatForever, so none ever finishes and all 5,000 stay running
    // through the 660 ticks.
    return {
        CCRepeatForever::actionWithAction(seq(CCMoveBy::actionWithDuration(d, QPointF(20, 0)),
                                              CCMoveBy::actionWithDuration(d, QPointF(-20, 0)))),
        CCRepeatForever::actionWithAction(seq(CCRotateBy::actionWithDuration(d * 2, 90),
                                              CCRotateTo::actionWithDuration(d, 0))),
        CCRepeatForever::actionWithAction(CCEaseInOut::actionWithAction(
            seq(CCMoveBy::actionWithDuration(d, QPointF(0, 15)), CCMoveBy::actionWithDuration(d, QPointF(0, -15))), 2)),
        CCRepeatForever::actionWithAction(seq(CCEaseInOut::actionWithAction(CCScaleTo::actionWithDuration(d, 1.5f), 3),
                                              CCScaleTo::actionWithDuration(d, 1))),
        CCRepeatForever::actionWithAction(CCSpawn::actionOneTwo(
            CCEaseInOut::actionWithAction(CCRotateBy::actionWithDuration(d, 30), 2),
            seq(CCFadeOut::actionWithDuration(d), CCFadeIn::actionWithDuration(d)))),
    };
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QGraphicsScene scene;
    std::vector<GraphicItem*> sprites;
    for (int i = 0; i < kSprites; ++i) {
        GraphicItem* sprite = new GraphicItem(nullptr, nullptr);
        // Forty sprites per row, 25 units apart: sprite 85 stands at (125, 50).
        sprite->setPos((i % 40) * 25, (i / 40) * 25);
        scene.addItem(sprite);
        sprites.push_back(sprite);
    }
    // The manager is a shared instance taken with get() and released with destroy() before main
    // returns.
    CCActionManager* manager = CCActionManager::get();
    int actions = 0;
    for (int i = 0; i < kSprites; ++i) {
        for (CCAction* a : actionsFor(i)) {
            manager->addAction(a, sprites[i], false);
            ++actions;
        }
    }

    for (int i = 0; i < kWarmUpTicks; ++i)
        manager->update(kTick);
    std::vector<double> times;
    times.reserve(kMeasuredTicks);
    for (int i = 0; i < kMeasuredTicks; ++i) {
        // Only the update call lies between the two clock reads, so the time covers nothing but
        // the tick.
        const auto start = std::chrono::steady_clock::now();
        manager->update(kTick);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // After sorting, index 300 of the 600 times is the median and the last one is the slowest.
    std::sort(times.begin(), times.end());
    // Counted after all ticks; a total below 5,000 means some action stopped or was dropped, and
    // main then returns 1.
    int running = 0;
    for (GraphicItem* sprite : sprites)
        running += manager->numberOfRunningActionsInTarget(sprite);

    std::printf("scheduler: %d sprites, %d actions added, %d running after %d ticks\n", kSprites, actions, running,
                kWarmUpTicks + kMeasuredTicks);
    std::printf("tick median      %9.3f ms\n", times[times.size() / 2]);
    std::printf("tick slowest     %9.3f ms  (target 2 ms)\n", times.back());

    CCActionManager::destroy();
    return running == kSprites * kActionsPerSprite ? 0 : 1;
}
