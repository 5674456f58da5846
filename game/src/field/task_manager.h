#pragma once

#include <list>
#include <memory>

class GameField;
struct GameFieldCell;

// Something that happens on the field a little later: it runs once its delay has run out.
class Task {
public:
    explicit Task(float delay) : mDelay(delay) {}
    virtual ~Task() = default;
    virtual void run() = 0;

    float mDelay; // seconds left
};

// Destroys whatever chip is in the cell when it runs.
class DestroyChipInCellTask : public Task {
public:
    DestroyChipInCellTask(float delay, GameField& field, int column, int row)
        : Task(delay), mField(field), mColumn(column), mRow(row)
    {
    }
    void run() override;

    GameField& mField;
    int mColumn;
    int mRow;
};

// Pushes the chip of a cell; part of a shock wave.
class ShakeChips : public Task {
public:
    ShakeChips(float delay, GameField& field, float dx, float dy, float column, float row)
        : Task(delay), mField(field), mDx(dx), mDy(dy), mColumn(column), mRow(row)
    {
    }
    void run() override;

    GameField& mField;
    float mDx;
    float mDy;
    float mColumn;
    float mRow;
};

// Raises a cell to a solidity (never lowers it).
class SetFieldCellSolidityTask : public Task {
public:
    SetFieldCellSolidityTask(float delay, int column, int row, int solidity, GameField& field)
        : Task(delay), mColumn(column), mRow(row), mSolidity(solidity), mField(field)
    {
    }
    void run() override;

    int mColumn;
    int mRow;
    int mSolidity;
    GameField& mField;
};

// One step of ice on the chip of a cell.
class FreezeChipInCellTask : public Task {
public:
    FreezeChipInCellTask(float delay, GameField& field, int column, int row, float strength)
        : Task(delay), mField(field), mColumn(column), mRow(row), mStrength(strength)
    {
    }
    void run() override;

    GameField& mField;
    int mColumn;
    int mRow;
    float mStrength;
};

class AddTimeTask : public Task {
public:
    AddTimeTask(float delay, GameField& field, float seconds) : Task(delay), mField(field), mSeconds(seconds) {}
    void run() override;

    GameField& mField;
    float mSeconds;
};

// The sweep picture of a cross over one cell. The cell array outlives every task: a new level
// clears the tasks first.
class SpawnCrossEffectsTask : public Task {
public:
    SpawnCrossEffectsTask(float delay, GameField& field, GameFieldCell* cell, bool horizontal)
        : Task(delay), mField(field), mCell(cell), mHorizontal(horizontal)
    {
    }
    void run() override;

    GameField& mField;
    GameFieldCell* mCell;
    bool mHorizontal;
};

// The field's pending tasks in the order they were scheduled.
class TaskManager {
public:
    TaskManager();
    virtual ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    void add(std::unique_ptr<Task> task);
    // Counts every delay down and runs the tasks that are due. Tasks scheduled while the list is
    // walked are reached in the same walk, so one scheduled with no delay runs this frame.
    void update(float dt);
    void clear();
    size_t size() const { return mTasks.size(); }
    const std::list<std::unique_ptr<Task>>& tasks() const { return mTasks; }

private:
    std::list<std::unique_ptr<Task>> mTasks;
};
