#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/function.h"
#include "core/string_utils.h"

namespace KX {

// A named command's binder. The registered one holds default arguments and is only a template:
// each use in a script binds its own arguments into a fresh binder with a copy of the callable.
class ILexBinder {
public:
    explicit ILexBinder(IFunction* function) : mFunction(function) {}
    virtual ~ILexBinder() = default;
    ILexBinder(const ILexBinder&) = delete;
    ILexBinder& operator=(const ILexBinder&) = delete;

    // Calls the callable with the bound arguments.
    virtual void invoke() = 0;
    // A new binder of the same kind (owned by the caller) with the arguments converted.
    virtual ILexBinder* bind(const std::vector<std::string>& arguments) const = 0;

protected:
    std::unique_ptr<IFunction> mFunction;
};

// No arguments: the ones given are ignored.
template <class T>
class LexBinder : public ILexBinder {
public:
    explicit LexBinder(Function<T>* function) : ILexBinder(function) {}

    void invoke() override { mFunction->invoke(); }
    ILexBinder* bind(const std::vector<std::string>&) const override
    {
        return new LexBinder(new Function<T>(function()));
    }

private:
    const Function<T>& function() const { return static_cast<const Function<T>&>(*mFunction); }
};

// One string: the first argument, or "" when there is none; further ones are ignored.
template <class A, class T>
class LexBinder1 : public ILexBinder {
public:
    explicit LexBinder1(Function1<A, T>* function, A argument = A())
        : ILexBinder(function), mArgument(std::move(argument))
    {
    }

    void invoke() override { static_cast<Function1<A, T>&>(*mFunction).call(mArgument); }
    ILexBinder* bind(const std::vector<std::string>& arguments) const override
    {
        return new LexBinder1(new Function1<A, T>(static_cast<const Function1<A, T>&>(*mFunction)),
                              arguments.empty() ? A() : A(arguments[0]));
    }

    const A& argument() const { return mArgument; }

private:
    A mArgument;
};

// Two integers, each 0 unless given; text that is not a number reads as 0.
template <class A1, class A2, class T>
class LexBinder2 : public ILexBinder {
public:
    explicit LexBinder2(Function2<A1, A2, T>* function, A1 argument1 = A1(), A2 argument2 = A2())
        : ILexBinder(function), mArgument1(argument1), mArgument2(argument2)
    {
    }

    void invoke() override { static_cast<Function2<A1, A2, T>&>(*mFunction).call(mArgument1, mArgument2); }
    ILexBinder* bind(const std::vector<std::string>& arguments) const override
    {
        A1 a1 = A1();
        A2 a2 = A2();
        if (arguments.size() >= 1)
            a1 = stringToInt(arguments[0]);
        if (arguments.size() >= 2)
            a2 = stringToInt(arguments[1]);
        return new LexBinder2(new Function2<A1, A2, T>(static_cast<const Function2<A1, A2, T>&>(*mFunction)), a1,
                              a2);
    }

    A1 argument1() const { return mArgument1; }
    A2 argument2() const { return mArgument2; }

private:
    A1 mArgument1;
    A2 mArgument2;
};

} // namespace KX
