#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/function.h"
#include "core/lex_binder.h"
#include "core/singleton.h"

namespace KX {

// A bound binder as a callable: what a script event is connected to.
class LexBindedFunction : public Function<LexBindedFunction> {
public:
    // Takes ownership of the binder.
    explicit LexBindedFunction(ILexBinder* binder);

    void invokeBinder();
    ILexBinder* binder() const { return mBinder.get(); }

private:
    std::unique_ptr<ILexBinder> mBinder;
};

// The named commands: the only way the user interface calls the game. Names are exact and
// case-sensitive; the first registration of a name stays for the life of the registry.
class LexBindedFunctionManager : public Singleton<LexBindedFunctionManager> {
public:
    LexBindedFunctionManager();
    ~LexBindedFunctionManager() override;

    // Takes ownership; a binder for a name already registered is deleted at once.
    void registerBinder(const std::string& name, ILexBinder* binder);
    // The registered binder, or null.
    ILexBinder* find(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<ILexBinder>> mBinders;
};

} // namespace KX
