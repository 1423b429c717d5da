// For a target whose inputs each reach thousands of features: the entropic schedule keeps a
// count per feature of every input, and that bookkeeping can take half the run or more. Including
// this header (once, in the target's own source) runs the plain schedule instead; it goes first
// among the flags, so that an -entropic on the command line still overrides it.
#pragma once

#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char plain_schedule[] = "-entropic=0";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + (args.empty() ? 0 : 1), plain_schedule);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  return 0;
}
