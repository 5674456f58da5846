#pragma once

#include "field/behavior_type.h"
#include "field/freezing_ring.h"
#include "math/vector2.h"

class Chip;
struct GameFieldCell;

// The field's operations that behaviours and actions call. Cell coordinates are columns and
// rows; the schedulers ignore row 0 and cells outside the grid. Pixel positions are virtual
// pixels on the configured grid origin.
class FieldOperations {
public:
    virtual ~FieldOperations() = default;

    // Delayed field tasks.
    virtual void addDestroyChipInCellTask(int column, int row, float delay) = 0;
    virtual void addShakeChipsTask(float delay, int column, int row, float dx, float dy) = 0;
    virtual void addSetFieldCellSolidityTask(float delay, int column, int row, int solidity) = 0;
    virtual void addFreezeChipInCellTask(float delay, int column, int row, float strength) = 0;
    virtual void addAddTimeTask(float delay, float seconds) = 0;
    virtual void addSpawnCrossEffectsTask(float delay, GameFieldCell* cell, bool horizontal) = 0;

    // Ice on the chip of a cell, at once.
    virtual void addSingleIce(int column, int row) = 0;
    virtual void addDoubleIce(int column, int row) = 0;

    // The push wave through the chips around a point in cell units.
    virtual void shakeWave(float radius, float strength, float x, float y) = 0;
    // Feeds the light source nearest to the cell.
    virtual void addLight(int column, int row, float amount) = 0;

    // Flights and effects.
    virtual void spawnCurved(const KX::Vector2& from, const KX::Vector2& to, float duration) = 0;
    virtual void spawnToGoal(const KX::Vector2& from) = 0;
    virtual void spawnGroupDestroyerEffect(Chip& chip) = 0;
    virtual void addFreezingRing(const FreezingRing& ring) = 0;

    // One hit on a chip, and the bookkeeping of every removed behaviour.
    virtual void destroyChip(Chip& chip, bool hitNeighbours, bool force) = 0;
    virtual void onBehaviorDestroyed(BehaviorType type) = 0;
};
