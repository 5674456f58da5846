/*
 * Returns the animated values of a cell that has an animation, else its grid place: column 3, size
 * 40, offset 10 gives x 130.
 */
#include "field/cell_pose.h"

#include "field/game_field.h"

CellPose cellPose(const GameField& field, const GameFieldCell& cell)
{
    if (cell.mAnimation)
        return {cell.mAnimPos, cell.mAnimScale, cell.mAnimAngle, cell.mAnimColor};
    CellPose pose;
    pose.mPosition = {float(field.mCellSize * cell.mX + field.mGridOffsetX), float(field.mCellSize * cell.mY + field.mGridOffsetY)};
    return pose;
}
