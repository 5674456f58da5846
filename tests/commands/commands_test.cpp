/*
 * Checks how callbacks are called, how script arguments are bound to them and how binders are kept
 * by name. Member callbacks append a tagged string to an Owner's call list, so one comparison
 * shows which ran, in what order and with which values; free callbacks write to globals instead.
 * The tests build up: bare functions, then binders that turn a list of strings into a new binder
 * holding its arguments, then the registry that owns binders and finds them by name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/function.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"

using namespace KX;

namespace {

struct Owner {
    std::vector<std::string> calls;
    void plain() { calls.push_back("plain"); }
    void text(const std::string& s) { calls.push_back("text:" + s); }
    void twoInts(int a, int b) { calls.push_back("ints:" + std::to_string(a) + "," + std::to_string(b)); }
};

int gFreeCalls = 0;
void freePlain() { ++gFreeCalls; }
std::string gFreeText;
void freeText(const std::string& s) { gFreeText = s; }

// Counts how many binders of this kind are alive.
template <class Base>
struct Counted : Base {
    // Each Base type has its own count. It is compared with absolute values, so no other binder of
    // the same Counted type may be alive during the test.
    static inline int alive = 0;
    template <class... Args>
    explicit Counted(Args... args) : Base(args...) { ++alive; }
    ~Counted() override { --alive; }
};

} // namespace

TEST(Function, CallRules)
{
    Owner owner;
    Function<Owner>(&owner, &Owner::plain).invoke();
    gFreeCalls = 0;
    Function<Owner>(&freePlain).invoke();
    EXPECT_EQ(gFreeCalls, 1);
    Function<Owner>().invoke();               // nothing set: nothing happens
    Function<Owner>(nullptr, &Owner::plain).invoke(); // no object, no free function

    Function1<std::string, Owner> text(&owner, &Owner::text);
    text.invoke(); // a default argument
    text.call("x");
    Function1<std::string, Owner>(&freeText).call("free");
    EXPECT_EQ(gFreeText, "free");

    // Held through the base class: both invoke() and delete must reach Function2 by virtual
    // dispatch.
    IFunction* two = new Function2<int, int, Owner>(&owner, &Owner::twoInts);
    two->invoke(); // two zeros
    delete two;
    // Four entries for four member calls; the free functions and the two empty calls leave none.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"plain", "text:", "text:x", "ints:0,0"}));
}

TEST(LexBinder, BindArgumentTable)
{
    Owner owner;
    const LexBinder2<int, int, Owner> ints(new Function2<int, int, Owner>(&owner, &Owner::twoInts));
    const LexBinder1<std::string, Owner> text(new Function1<std::string, Owner>(&owner, &Owner::text));
    const LexBinder<Owner> plain(new Function<Owner>(&owner, &Owner::plain));

    struct Case {
        std::vector<std::string> arguments;
        const char* twoInts;
        const char* oneString;
    };
    // Missing arguments become 0 or an empty string and surplus ones are ignored. An integer is
    // read from the leading digits: "12ab" gives 12 and "x" gives 0. " 7" gives 7, while the
    // string binder passes it on with its space.
    const Case cases[] = {
        {{"2", "5"}, "ints:2,5", "text:2"},
        {{"2"}, "ints:2,0", "text:2"},
        {{}, "ints:0,0", "text:"},
        {{"x", "y"}, "ints:0,0", "text:x"},
        {{" 7", "12ab", "9"}, "ints:7,12", "text: 7"},
        {{"main", "extra", "more"}, "ints:0,0", "text:main"},
    };
    for (const Case& c : cases) {
        owner.calls.clear();
        // bind() returns a heap object that the caller owns; the temporary unique_ptr deletes it
        // after invoke(), at the end of the statement.
        std::unique_ptr<ILexBinder>(ints.bind(c.arguments))->invoke();
        std::unique_ptr<ILexBinder>(text.bind(c.arguments))->invoke();
        std::unique_ptr<ILexBinder>(plain.bind(c.arguments))->invoke();
        EXPECT_EQ(owner.calls, (std::vector<std::string>{c.twoInts, c.oneString, "plain"}))
            << testing::PrintToString(c.arguments);
    }
    // Arguments are taken when bound, not at each call.
    std::unique_ptr<ILexBinder> bound(ints.bind({"3", "4"}));
    owner.calls.clear();
    bound->invoke();
    bound->invoke();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"ints:3,4", "ints:3,4"}));
}

TEST(LexBindedFunctionManager, FirstRegistrationWinsAndTheDuplicateIsFreedAtOnce)
{
    using CountedText = Counted<LexBinder1<std::string, Owner>>;
    Owner first, second;
    {
        LexBindedFunctionManager registry;
        EXPECT_EQ(LexBindedFunctionManager::instance, &registry);
        ILexBinder* original = new CountedText(new Function1<std::string, Owner>(&first, &Owner::text));
        registry.registerBinder("setState", original);
        // Same name but another owner, so the list that receives the text shows which binder was
        // kept.
        registry.registerBinder("setState", new CountedText(new Function1<std::string, Owner>(&second, &Owner::text)));
        // Two were created: a count of 1 here means the duplicate went during registration, not
        // with the registry.
        EXPECT_EQ(CountedText::alive, 1);
        EXPECT_EQ(registry.find("setState"), original);
        EXPECT_EQ(registry.find("setstate"), nullptr);
        EXPECT_EQ(registry.find("unknown"), nullptr);

        // What the UI does with a script event: bind, wrap, connect, invoke.
        std::unique_ptr<IFunction> connected(new LexBindedFunction(registry.find("setState")->bind({"GameLevel"})));
        connected->invoke();
        EXPECT_EQ(first.calls, (std::vector<std::string>{"text:GameLevel"}));
        EXPECT_TRUE(second.calls.empty());
    }
    EXPECT_EQ(CountedText::alive, 0); // the registry deletes what it holds
}
