-- Where the goal flights go: a cleared layer or goal chip sends a trail from its cell up and over
-- to the level-goal counter, the flask at the right of the field (x 929 to 1024). The trail
-- passes the pivot above the flask and drops into its mouth at the destination. Virtual pixels.
FlyingEffects = {
    destination = { 976, 128 },
    pivot = { 976, 40 },
}
