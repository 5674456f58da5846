#pragma once

#include <cstdint>
#include <string>

class GameLevel;

// A debug aid for the end-to-end tests (the switch --trace): whenever what a player sees has
// changed, the file is written again whole: the screen's mapping into the window, the state of
// the level, the button that closes a hint, and the grid once the field is at rest. The file is
// replaced in one step, so a reader never sees half of it.
//
//   frame N                 a number that grows with every write
//   mapping OX OY SCALE     window pixel = O + virtual pixel x SCALE
//   level TYPE EPISODE LEVEL
//   state PREVIEW CLICKABLE COMPLETE RECORDED   0 or 1 each
//   close X Y               the hint's close button (virtual pixels), or "close none"
//   stats X Y               the level-complete window's button (virtual pixels), or "stats none"
//   final F                 1 while the final statistics show
//   popup P                 1 while the achievement pop-up shows
//   movie E M               the background movie's episode playing, and 1 while it plays the
//                           transition after an episode's last level
//   grid W H ORIGINX ORIGINY CELL, or "grid moving" while the field is not at rest
//   H rows of W cells: the chip's colour group 0-5 (or "." for none), then the solidity 1-3
class LevelTrace {
public:
    explicit LevelTrace(std::string path) : mPath(std::move(path)) {}

    // Once a frame; writes when the description differs from the last one written.
    void update(GameLevel& level);
    // What the file would hold now, without the frame line.
    static std::string describe(GameLevel& level);
    static bool settled(const GameLevel& level);

private:
    std::string mPath;
    std::string mLast;
    std::uint32_t mFrame = 0;
};
