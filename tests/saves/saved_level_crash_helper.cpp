// Saves a level in progress in a loop until it is killed, as the field writes it. Each pass
// stores a counter as the score, going on from the file's, and a chip count that changes with
// it, so successive files differ in length and the parent can tell an old save from a new one.
// With "--once" it saves one pass and exits.
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "field/saved_level.h"
#include "player/save_file.h"

int main(int argc, char** argv)
{
    const bool once = argc > 1 && std::strcmp(argv[1], "--once") == 0;
    const int readyFd = (!once && argc > 1) ? std::atoi(argv[1]) : -1;

    const std::string name = SavedLevel::fileName(GAME_TYPE_CAMPAIGN, 7);
    std::vector<std::uint8_t> payload(SaveFile::MAX_PAYLOAD_SIZE);
    const int size = SaveFile::read(name, payload.data(), payload.size());
    SavedLevel level;
    std::int32_t counter = 0;
    if (size > 0 && SavedLevel::parse(payload.data(), std::size_t(size), level))
        counter = level.mScore;
    level = SavedLevel();
    level.mLevel.mEpisode = 4;
    level.mLevel.mLevel = 2;
    level.mWidth = 21;
    level.mHeight = 15;
    level.mCells.resize(21 * 16);
    if (readyFd >= 0) {
        const char ready = 'r';
        if (::write(readyFd, &ready, 1) != 1)
            return 2;
        ::close(readyFd);
    }
    for (++counter;; ++counter) {
        level.mScore = counter;
        level.mChips.resize(std::size_t(counter % 300));
        for (SavedChip& chip : level.mChips)
            chip.mBehaviors.assign(std::size_t(counter % 9), BT_WALL_CENTER);
        if (!level.write(payload))
            return 3;
        SaveFile::write(name, payload.data(), payload.size());
        if (once)
            break;
    }
    return 0;
}
