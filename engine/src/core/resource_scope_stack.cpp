/*
 * Hands each registered handle to the innermost scope, or deletes it when there is none to take
 * it.
 */
#include "core/resource_scope_stack.h"

namespace KX {

ResourceScopeStack::~ResourceScopeStack()
{
    if (instance == this)
        instance = nullptr;
}

void ResourceScopeStack::registerResource(IResource* resource)
{
    std::unique_ptr<IResource> handle(resource);
    if (!mScopes.empty() && mScopes.back())
        mScopes.back()->push_back(std::move(handle));
}

} // namespace KX
