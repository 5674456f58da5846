/*
 * Runs delayed field actions: update counts the delays down and runs each task once when due.
 * Tasks hold cell coordinates or a cell pointer, so they act on whatever the cell contains at that
 * moment.
 */
#include "field/task_manager.h"

#include "field/game_field.h"

void DestroyChipInCellTask::run()
{
    if (mRow < 1)
        return;
    if (GameFieldCell* cell = mField.cell(mColumn, mRow); cell && cell->mChip)
        mField.destroyChip(*cell->mChip, false, false);
}

void ShakeChips::run()
{
    mField.shakeChip(int(mColumn), int(mRow), mDx, mDy);
}

void SetFieldCellSolidityTask::run()
{
    GameFieldCell* cell = mField.cell(mColumn, mRow);
    // A cell that is already more solid stays as it is; an equal value skips the animation but
    // still recomputes the spawn map.
    if (!cell || mSolidity < cell->mSolidity)
        return;
    if (mSolidity > cell->mSolidity)
        mField.animateCellSolidityChange(*cell);
    cell->mSolidity = mSolidity;
    mField.computeSpawnMap();
}

void FreezeChipInCellTask::run()
{
    if (mRow < 1)
        return;
    if (GameFieldCell* cell = mField.cell(mColumn, mRow); cell && cell->mChip)
        mField.applyFreezeStep(*cell->mChip, mStrength);
}

void AddTimeTask::run()
{
    mField.addTime(mSeconds);
}

void SpawnCrossEffectsTask::run()
{
    if (mCell)
        mField.spawnCrossEffects(*mCell, mHorizontal);
}

TaskManager::TaskManager() = default;

TaskManager::~TaskManager() = default;

void TaskManager::add(std::unique_ptr<Task> task)
{
    if (task)
        mTasks.push_back(std::move(task));
}

void TaskManager::update(float dt)
{
    // List iterators stay valid while running tasks append more.
    for (auto at = mTasks.begin(); at != mTasks.end();) {
        Task& task = **at;
        // With steps of 0.1, a delay of 0.25 goes 0.15, 0.05, -0.05 and runs on the third update.
        task.mDelay -= dt;
        if (task.mDelay > 0.0f) {
            ++at;
            continue;
        }
        task.run();
        at = mTasks.erase(at);
    }
}

void TaskManager::clear()
{
    mTasks.clear();
}
