// The self-erasing pause prompts and the masked date and telephone fields.
#pragma once

#include <cstdint>
#include <string>

namespace hostkit {

void PauseForKey();
void PromptGoOn();
void PromptMore();
// status: 0 complete and valid, -1 complete but not a date, 1 fewer than 8 characters.
void InputDate(std::string& text, int16_t& status);
void InputPhone(std::string& text);

}  // namespace hostkit
