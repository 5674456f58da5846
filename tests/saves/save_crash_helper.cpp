// Saves the profile list and the current profile in a loop until it is killed. Each pass
// stores a counter in both files (the campaign score and the profile's name), so the
// parent can tell an old save from a new one. With "--once" it saves one pass and exits.
#include <cstring>
#include <string>
#include <unistd.h>

#include "player/game_properties.h"

int main(int argc, char** argv)
{
    const bool once = argc > 1 && std::strcmp(argv[1], "--once") == 0;
    const int readyFd = (!once && argc > 1) ? std::atoi(argv[1]) : -1;

    auto* properties = new GameProperties;
    properties->init(false);
    properties->init(true);
    if (readyFd >= 0) {
        const char ready = 'r';
        if (::write(readyFd, &ready, 1) != 1)
            return 2;
        ::close(readyFd);
    }
    for (;;) {
        std::int32_t& counter = properties->mCurrentRecord.mStats[0].mScore;
        ++counter;
        // The name grows and shrinks so that successive lists differ in length too.
        std::u16string name = u"P";
        for (char c : std::to_string(counter))
            name.push_back(char16_t(c));
        name.append(std::size_t(counter % 7) * 50, u'x');
        properties->currentProfile().mName = name;
        properties->writeProfileList();
        properties->writeProfile();
        if (once)
            break;
    }
    delete properties;
    return 0;
}
