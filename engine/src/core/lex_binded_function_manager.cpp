/*
 * Keeps binders under their names and wraps a single binder as a callable without arguments.
 */
#include "core/lex_binded_function_manager.h"

namespace KX {

// The base stores this object as its own call target, so invoke() ends in invokeBinder().
LexBindedFunction::LexBindedFunction(ILexBinder* binder)
    : Function<LexBindedFunction>(this, &LexBindedFunction::invokeBinder), mBinder(binder)
{
}

void LexBindedFunction::invokeBinder()
{
    if (mBinder)
        mBinder->invoke();
}

LexBindedFunctionManager::LexBindedFunctionManager() = default;

LexBindedFunctionManager::~LexBindedFunctionManager() = default;

void LexBindedFunctionManager::registerBinder(const std::string& name, ILexBinder* binder)
{
    std::unique_ptr<ILexBinder> owned(binder);
    // When the name is taken, try_emplace leaves owned untouched, and it deletes the new binder on
    // return.
    mBinders.try_emplace(name, std::move(owned));
}

ILexBinder* LexBindedFunctionManager::find(const std::string& name) const
{
    auto it = mBinders.find(name);
    return it == mBinders.end() ? nullptr : it->second.get();
}

} // namespace KX
