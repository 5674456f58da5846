#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "core/resource.h"

namespace KX {

// Scopes of resources created while they are open. Nothing opens a scope, so every registered
// handle is deleted at once and its object stays with its manager.
class ResourceScopeStack {
public:
    static inline ResourceScopeStack* instance = nullptr;

    using Scope = std::vector<std::unique_ptr<IResource>>;

    ResourceScopeStack() { instance = this; }
    ~ResourceScopeStack();

    void registerResource(IResource* resource);

    std::size_t scopeCount() const { return mScopes.size(); }

private:
    std::deque<std::unique_ptr<Scope>> mScopes;
};

} // namespace KX
