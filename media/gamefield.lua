-- The field's tuning, read again for every level. Every level has this grid: 21 columns and 15
-- rows of 43-pixel cells below the spawn row, so rows 1 to 15 cover y 103 to 748.
Parameters = {
    gridWidth = 21,
    gridHeight = 15,
    cellSize = 43,
    chipInitialMovingSpeed = 7.5,
    estimateSuspendTime = 0,
    shakingAttenuation = 1.75,
    chipAcceleration = 20,
    drawBehaviors = 1,
    gridOffsetX = 26,
    gridOffsetY = 60,
    maxChipOffset = 0.5,
    -- The chip hotspot sweeps the whole grid within one period:
    -- (columns - 1 + rows) * 0.5 * speed * delay + speed = 35 * 0.5 * 0.25 + 1 = 5.375 <= 6.
    chipHotspotPeriod = 6,
    chipHotspotAnimationSpeed = 1,
    chipHotspotDelayCoeff = 0.25,
    cellHotspotPeriod = 5,
    progressbarFlaskHeight = 440,
    hintPeriod = 5,
    comboTimerAttenuation = 1,
    comboTimerInitialValue = 1,
}
