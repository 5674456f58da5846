#pragma once

namespace platform {

enum class BoxAnswer { OK, CANCEL };
enum class BoxIcon { NONE, STOP };

// True when no box can be shown, or when the answer is forced through KX_FATAL_ANSWER=ok|cancel
// (tests and unattended runs).
bool boxesHeadless();

// The answer headless boxes take: KX_FATAL_ANSWER, OK when it is unset.
BoxAnswer headlessAnswer();

// A modal OK/Cancel box without an owner window; title and text are UTF-8. Safe from any thread.
// Headless, or when the box cannot be shown, the title and text go to stderr and the headless
// answer is taken. Closing the box without a button counts as Cancel.
BoxAnswer showOkCancelBox(const char* title, const char* text, BoxIcon icon);

} // namespace platform
