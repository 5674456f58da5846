#pragma once

#include <string>
#include <utility>

namespace KX {

// A member's name and address, built on the spot and handed to an archive by value.
template <class T>
class nvp : public std::pair<std::string, T*> {
public:
    nvp(std::string name, T& value) : std::pair<std::string, T*>(std::move(name), &value) {}
    virtual ~nvp() = default;
};

} // namespace KX
