#pragma once

namespace KX {

// A stored call with no arguments and no result (job bodies, callbacks, commands).
class IFunction {
public:
    virtual ~IFunction() = default;
    virtual void invoke() = 0;
};

} // namespace KX
