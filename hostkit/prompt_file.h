// The numbered lines of the prompt-text file, fetched on demand and cached.
#pragma once

#include <cstdint>
#include <string>

namespace hostkit {

// Line n (1-100) of the prompt-text file.
std::string FetchPromptLine(int16_t n);

// What start-up's one open of the prompt-text file found.
enum class PromptFileState { kLoaded, kMissing, kUnusable };

// Opens and reads the prompt-text file once, putting every line into the cache; why says what
// is wrong with a file that is there but cannot be used.
PromptFileState LoadPromptFile(std::string& why);

}  // namespace hostkit
