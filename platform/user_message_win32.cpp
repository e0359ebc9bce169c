// The default way of telling the user something on Windows: a modal message box
// with an OK button, owned by no window, that blocks the calling thread (and the
// other windows of the task) until the user closes it.
#ifdef _WIN32
#include "platform/user_message.h"
#include "platform/windows_text.h"

namespace kolvane::platform {

void ShowSystemMessageBox(const char16_t* text, const char16_t* caption, void*) {
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text), reinterpret_cast<const wchar_t*>(caption),
              MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace kolvane::platform
#endif
